// The sample game ships the sprite sheet its tool draws, and its asset list cuts the sprites from
// the cells the tool drew them in.
#include "sprite_sheet.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/json_file.hpp"
#include "platform/engine/png.hpp"

namespace gv {
namespace {

const std::string kGame = GLINTVALE_GAME_DIR;

TEST(SpriteSheet, TheShippedSheetIsWhatTheToolDraws) {
  std::ifstream in(kGame + "/art/sheet.png", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const Texture shipped = decode_png(bytes.str(), "sheet");
  const Texture drawn = art::draw_sprite_sheet();
  ASSERT_EQ(shipped.width, drawn.width);
  ASSERT_EQ(shipped.height, drawn.height);
  int differ = 0;
  for (std::size_t i = 0; i < drawn.pixels.size(); ++i) differ += std::abs(shipped.pixels[i] - drawn.pixels[i]) > 1;
  EXPECT_EQ(differ, 0) << "game/art/sheet.png is stale: make it again with make_sprite_sheet";
  // Every cell holds a picture.
  for (const auto& s : art::sheet_sprites()) {
    int opaque = 0;
    for (int y = 0; y < art::kCell; ++y)
      for (int x = 0; x < art::kCell; ++x)
        opaque += (drawn.rgba(s.column * art::kCell + x, s.row * art::kCell + y) & 0xff) > 0;
    EXPECT_GT(opaque, 20) << s.name;
  }
}

TEST(SpriteSheet, TheAssetListCutsEachSpriteFromItsCell) {
  const AssetTable assets = AssetTable::from_json(read_json_file(kGame + "/assets.json", "asset list"), kGame);
  for (const auto& s : art::sheet_sprites()) {
    SCOPED_TRACE(s.name);
    const Sprite& sprite = assets.get<Sprite>(s.name);
    EXPECT_EQ(sprite.texture, "sheet");
    EXPECT_EQ(sprite.rect, (PixelRect{s.column * art::kCell, s.row * art::kCell, art::kCell, art::kCell}));
  }
  EXPECT_EQ(assets.get<Texture>("sheet").pixels.size(), art::draw_sprite_sheet().pixels.size());
}

}  // namespace
}  // namespace gv
