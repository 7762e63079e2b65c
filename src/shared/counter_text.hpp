#pragma once
// Counter texts: every coin number of the game lives as the text of a label. Storage, the
// collectibles, the map, the shop's purchases and the ad rewards all read and write them here.
#include <cstddef>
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
// Coin addition that stays at the range's limit instead of wrapping into a corrupt total.
std::int32_t add_coins(std::int32_t a, std::int32_t b);

// A number a component shows in a label's text every frame, in counter text. Others may write the
// label in between, so the text is compared each time; the number's digits are made again only
// when it changes, and the text is written only when it no longer reads them.
class ShownNumber {
 public:
  void show(Watched<std::string>& text, std::int32_t value) {
    if (value != value_ || !reads(text)) write(text, value);
  }

 private:
  // Out of line: the steady frame then keeps to the few registers of the comparison.
  [[gnu::noinline]] void write(Watched<std::string>& text, std::int32_t value);
  bool reads(const std::string& text) const {
    if (text.size() != size_) return false;
    // By hand: a library compare costs more than these few characters.
    for (std::size_t i = 0; i < size_; ++i)
      if (text[i] != digits_[i]) return false;
    return true;
  }
  std::int32_t value_ = 0;
  std::uint8_t size_ = 1;
  char digits_[11] = {'0'};  // "-2147483648" at most
};

}  // namespace gv
