/*
 * Makes text fit for a single log line and hands out the newest log entries. Quoting cuts long
 * text first and then escapes its control bytes, so the shown form can be longer than the cut. A
 * reader of since() passes a running entry number, and asking for entries already dropped throws
 * instead of skipping them silently.
 */
#include "platform/engine/log.hpp"

#include <algorithm>

namespace gv {

// Bytes from 0x80 up do not count as controls, so UTF-8 text passes unchanged.
bool has_controls(std::string_view text) {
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
      // Two hex digits, high half first: byte 0x1b becomes \x1b.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  return out;
}

namespace {

std::string quoted_in(std::string_view text, char quote) {
  const std::string q(1, quote);
  if (text.size() <= kQuotedBytes) return q + escape_controls(text) + q;
  std::size_t cut = kQuotedBytes;
  // Back up over UTF-8 continuation bytes, so no character is shown half.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return q + escape_controls(text.substr(0, cut)) + "..." + q + " (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace

std::string quoted_text(std::string_view text) { return quoted_in(text, '"'); }
std::string quoted_name(std::string_view name) { return quoted_in(name, '\''); }

std::vector<LogEntry> Log::since(std::uint64_t from) const {
  if (from < first_)
    throw LogWindowExceeded(std::to_string(written() - from) + " log entries were written since, more than the " +
                            (entries_.size() == kept_ ? std::to_string(kept_) + " the log keeps"
                                                      : std::to_string(entries_.size()) + " the log keeps within its " +
                                                            std::to_string(kept_bytes_) + " bytes of text"));
  // With first_ at 10 and five entries kept, from 12 skips two and returns three; a number past
  // the end gives an empty list.
  const std::uint64_t skip = std::min<std::uint64_t>(from - first_, entries_.size());
  return {entries_.begin() + static_cast<std::ptrdiff_t>(skip), entries_.end()};
}

}  // namespace gv
