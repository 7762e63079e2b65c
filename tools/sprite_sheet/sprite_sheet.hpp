#pragma once
// The sample game's art, drawn by code: every sprite is a few vector shapes filled by Cairo into
// one sheet, packed in rows in the order of `sheet_sprites()`. `make_sprite_sheet GAME_FOLDER`
// writes the sheet as art/sheet.png and the asset list naming its sprites as assets.json; a test
// fails while the kept files differ from what this draws.
#include <string>
#include <vector>

#include "platform/engine/assets.hpp"

namespace gv::art {

struct SheetSprite {
  std::string name;
  PixelRect rect;  // within the sheet, from the lower left as the asset list has it
};

// The sprites in drawing order, with their rectangles.
const std::vector<SheetSprite>& sheet_sprites();
// The whole sheet, named "sheet".
Texture draw_sprite_sheet();
// The text of game/assets.json: the sheet, its sprites, and the materials drawn with it.
std::string asset_list();

}  // namespace gv::art
