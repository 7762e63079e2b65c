#pragma once
// The sample game's sprite sheet, drawn by code: eight 16 x 16 pictures (coin, diamond, star, key,
// chest, heart, dust, bullet) in a 64 x 32 texture, shapes filled with 4 x 4 samples a pixel.
// `make_sprite_sheet` writes it as game/art/sheet.png; game/assets.json cuts the sprites from it.
#include <string>
#include <vector>

#include "platform/engine/assets.hpp"

namespace gv::art {

constexpr int kCell = 16;

struct SheetSprite {
  std::string name;
  int column, row;  // cell from the lower left
};

// The sprites in sheet order, with their cells.
const std::vector<SheetSprite>& sheet_sprites();
// The whole sheet, named "sheet".
Texture draw_sprite_sheet();

}  // namespace gv::art
