#pragma once
// Reading UTF-8 one character at a time, for texts that must come out well-formed whatever came in
// (XML, pictures): a scene, a file name or a network message may hold any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gv {

struct Utf8Char {
  char32_t code;       // kNotUtf8 when the bytes at the place are no valid UTF-8
  std::size_t length;  // bytes taken: 1 for a byte that is not UTF-8
};
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The character at `at` (< text.size()). Overlong forms, surrogates and values past U+10FFFF are
// not valid UTF-8 either.
inline Utf8Char utf8_at(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  const std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  char32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  bool ok = len != 0 && at + len <= text.size();
  for (std::size_t k = 1; ok && k < len; ++k) {
    const auto cc = static_cast<unsigned char>(text[at + k]);
    ok = (cc >> 6) == 0x2;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  ok = ok && cp >= least[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  return ok ? Utf8Char{cp, len} : Utf8Char{kNotUtf8, 1};
}

// U+FDD0..U+FDEF and the last two of every plane (U+FFFE, U+10FFFF): valid, but meant for no
// text, so some libraries (the PNG pictures' Cairo among them) refuse them.
inline bool is_noncharacter(char32_t c) { return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

}  // namespace gv
