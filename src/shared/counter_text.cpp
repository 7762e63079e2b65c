/*
 * Converts coin numbers between label text and 32-bit integers and keeps their sums in range.
 * Parsing and adding both work in 64 bits and check the limits before narrowing.
 */
#include "shared/counter_text.hpp"

#include <charconv>
#include <iterator>
#include <limits>

#include "platform/engine/log.hpp"

namespace gv {
namespace {
// Unlike std::isspace, this does not depend on the locale and accepts negative char values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::int32_t parse_counter(std::string_view text) {
  const auto fail = [&]() -> std::int32_t {
    throw FormatError("input string " + quoted_text(text) + " was not in a correct format");
  };
  std::size_t i = 0, end = text.size();
  while (i < end && is_space(text[i])) ++i;
  while (end > i && is_space(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Catches empty text, white space alone and a lone sign.
  if (i == end) return fail();
  std::int64_t value = 0;
  for (; i < end; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return fail();
    value = value * 10 + (c - '0');
    // Checked at each digit, so the 64-bit value cannot overflow however long the text is. The
    // extra 1 lets 2147483648 through, the magnitude of the lowest negative value; the check after
    // the loop refuses it without a minus sign.
    if (value > std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1) {
      throw FormatError("value " + quoted_text(text) + " was either too large or too small for a 32-bit integer");
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    throw FormatError("value " + quoted_text(text) + " was either too large or too small for a 32-bit integer");
  return static_cast<std::int32_t>(value);
}

void ShownNumber::write(Watched<std::string>& text, std::int32_t value) {
  if (value != value_) {
    value_ = value;
    size_ = static_cast<std::uint8_t>(std::to_chars(std::begin(digits_), std::end(digits_), value).ptr - digits_);
  }
  // The digits may be new while the label already reads them, in which case it is left alone.
  if (!reads(text)) text = std::string(digits_, size_);
}

std::string counter_text(std::int32_t value) {
  // to_chars adds no terminator, so the end pointer it returns sets the length.
  char digits[11];  // "-2147483648"
  return {digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr};
}

std::int32_t add_coins(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace gv
