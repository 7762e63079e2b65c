// A renderer that keeps its picture while the screen version stays must never miss a change: every
// scenario of the sample game is played, and after each frame whose version equals the last
// frame's, the draw list made afresh must equal the one kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "game/registry.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/observer.hpp"
#include "scenario/scenario.hpp"
#include "support/test_game.hpp"

namespace gv::report {
namespace {

namespace fs = std::filesystem;

class KeptPicture : public scenario::Observer {
 public:
  void frame(Game& game) override {
    const ScreenVersion now = screen_version(game);
    DrawList list;
    draw_list(game, 1920, 1080, list);
    if (have_ && now == version_) {
      ++stayed_;
      if (list.items != kept_.items || !(list.background == kept_.background)) {
        if (!missed_++) first_miss_ = game.scene_name() + " frame " + std::to_string(game.frame_count());
      }
    }
    have_ = true;
    version_ = now;
    kept_ = std::move(list);
  }
  std::uint64_t stayed_ = 0, missed_ = 0;
  std::string first_miss_;

 private:
  bool have_ = false;
  ScreenVersion version_;
  DrawList kept_;
};

TEST(ScreenVersion, StaysOnlyWhileTheDrawListStaysInEverySampleScenario) {
  std::uint64_t stayed = 0;
  for (const auto& entry : fs::directory_iterator(GLINTVALE_GAME_DIR "/scenarios")) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    KeptPicture kept;
    testing::TempFolder data;
    scenario::Options o;
    o.scenario = entry.path().string();
    o.data = data.path();
    o.quiet = true;
    o.observer = &kept;
    std::ostringstream out, err;
    scenario::run(game_registry(), o, out, err);
    EXPECT_EQ(kept.missed_, 0u) << "first at " << kept.first_miss_;
    stayed += kept.stayed_;
  }
  EXPECT_GT(stayed, 1000u) << "frames at rest are kept";
}

}  // namespace
}  // namespace gv::report
