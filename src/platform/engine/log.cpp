/*
 * Makes text fit for one-line messages and reads back the kept log window. quoted_text cuts the
 * raw bytes before escape_controls expands them, so the quoted result can exceed kQuotedBytes.
 */
#include "platform/engine/log.hpp"

#include <algorithm>

namespace gv {

bool has_controls(std::string_view text) {
  // Read as unsigned, because with a signed char UTF-8 bytes from 0x80 up would be negative and
  // count as controls.
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (const auto* end = p + text.size(); p != end; ++p)
    if (*p < 0x20 || *p == 0x7f) return true;
  return false;
}

std::string escape_controls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  if (!has_controls(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += ch;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

std::string quoted_text(std::string_view text) {
  if (text.size() <= kQuotedBytes) return "\"" + escape_controls(text) + "\"";
  // text[cut] is the first byte dropped. If a three-byte character starts at 199, cut moves from
  // 200 to 199 and the whole character is left out.
  std::size_t cut = kQuotedBytes;
  // Back up over UTF-8 continuation bytes, so no character is shown half.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return "\"" + escape_controls(text.substr(0, cut)) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::vector<LogEntry> Log::since(std::uint64_t from) const {
  if (from < first_)
    throw LogWindowExceeded(std::to_string(written() - from) + " log entries were written since, more than the " +
                            std::to_string(kept_) + " the log keeps");
  // A number past the end gives an empty result: with entries 5 to 7 kept, from = 9 skips min(4,
  // 3) = 3.
  const std::uint64_t skip = std::min<std::uint64_t>(from - first_, entries_.size());
  return {entries_.begin() + static_cast<std::ptrdiff_t>(skip), entries_.end()};
}

}  // namespace gv
