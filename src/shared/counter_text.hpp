#pragma once
// Counter texts: every coin number of the game lives as the text of a label. Storage, the
// collectibles, the map, the shop's purchases and the ad rewards all read and write them here.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/errors.hpp"
#include "platform/engine/watched.hpp"

namespace gv {

// A label text that is not a 32-bit decimal integer.
struct FormatError : GameError {
  using GameError::GameError;
};

// Optional white space, an optional sign, decimal digits, optional white space; the value must fit
// a signed 32-bit integer. Anything else throws FormatError naming the text.
std::int32_t parse_counter(std::string_view text);
// Plain decimal: no leading zeros, no group separators, no plus sign.
std::string counter_text(std::int32_t value);
// The same text written into `text`, which is left untouched when it already reads so: a label
// shown every frame costs no allocation and tells the screen of no change.
void write_counter_text(Watched<std::string>& text, std::int32_t value);
// Coin addition that stays at the range's limit instead of wrapping into a corrupt total.
std::int32_t add_coins(std::int32_t a, std::int32_t b);

}  // namespace gv
