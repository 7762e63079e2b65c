// The sample game keeps the sprite sheet and asset list its tool draws, and the asset list cuts
// every sprite the scenes name from the rectangle the tool drew it in.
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

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(SpriteSheet, TheKeptSheetAndAssetListAreWhatTheToolMakes) {
  const Texture drawn = art::draw_sprite_sheet();
  EXPECT_EQ(encode_png(drawn), encode_png(art::draw_sprite_sheet())) << "two drawings differ";
  const Texture kept = decode_png(read(kGame + "/art/sheet.png"), "sheet");
  ASSERT_EQ(kept.width, drawn.width);
  ASSERT_EQ(kept.height, drawn.height);
  EXPECT_TRUE(kept.pixels == drawn.pixels) << "game/art/sheet.png is stale: make it again with make_sprite_sheet game";
  EXPECT_EQ(read(kGame + "/assets.json"), art::asset_list())
      << "game/assets.json is stale: make it again with make_sprite_sheet game";
  // Every sprite holds a picture.
  for (const auto& s : art::sheet_sprites()) {
    int opaque = 0;
    for (int y = 0; y < s.rect.height; ++y)
      for (int x = 0; x < s.rect.width; ++x) opaque += (drawn.rgba(s.rect.x + x, s.rect.y + y) & 0xff) > 0;
    EXPECT_GT(opaque, s.rect.width * s.rect.height / 10) << s.name;
  }
}

TEST(SpriteSheet, TheAssetListNamesEverySpriteOfTheGame) {
  const AssetTable assets = AssetTable::from_json(read_json_file(kGame + "/assets.json", "asset list"), kGame);
  for (const auto& s : art::sheet_sprites()) {
    SCOPED_TRACE(s.name);
    const Sprite& sprite = assets.get<Sprite>(s.name);
    EXPECT_EQ(sprite.texture, "sheet");
    EXPECT_EQ(sprite.rect, s.rect);
  }
  // The names the level scenes and menus draw with.
  std::istringstream promised(
      "hero_idle hero_walk_0 hero_walk_1 hero_walk_2 hero_walk_3 hero_jump coin diamond chest "
      "chest_open key door gate enemy_walker enemy_flyer boss spikes flag platform tile_zone1 "
      "tile_zone2 tile_zone3 background_zone1 background_zone2 background_zone3 ui_panel "
      "ui_button ui_button_disabled star star_empty lock heart dust bullet");
  for (std::string name; promised >> name;) EXPECT_NE(assets.find<Sprite>(name), nullptr) << name;
  EXPECT_NE(assets.find<Material>("dust"), nullptr);
}

}  // namespace
}  // namespace gv
