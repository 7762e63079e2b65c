// The sample level's picture against the one kept in the repository. After an intended change to
// the pictures or the level, make it again with
//   build/debug/src/cli/glintvale snapshot game/scenes/level1.json --diagram -o tests/report/level1.png
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/registry.hpp"
#include "platform/engine/png.hpp"
#include "report/snapshot.hpp"

namespace gv::report {
namespace {

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ReferencePicture, TheSampleLevelLooksAsKept) {
  const Texture kept = decode_png(file_bytes(GLINTVALE_REPORT_DATA "/level1.png"), "kept");
  const Texture made = decode_png(to_png(snapshot(game_registry(), GLINTVALE_GAME_DIR "/scenes/level1.json", std::nullopt)), "made");
  ASSERT_EQ(made.width, kept.width);
  ASSERT_EQ(made.height, kept.height);
  // Font rendering may shift a few edge pixels between machines; a moved or missing object does not stay below this.
  std::size_t differing = 0;
  for (std::size_t i = 0; i < made.pixels.size(); i += 4) {
    int most = 0;
    for (std::size_t k = 0; k < 4; ++k) most = std::max(most, std::abs(int(made.pixels[i + k]) - int(kept.pixels[i + k])));
    differing += most > 16;
  }
  const std::size_t pixels = made.pixels.size() / 4;
  EXPECT_LE(differing, pixels / 500) << differing << " of " << pixels << " pixels differ; if the change was meant, make the "
                                     << "picture again (see the top of this file)";
}

}  // namespace
}  // namespace gv::report
