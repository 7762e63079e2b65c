/*
 * Reads text files under a size cap, parses them as JSON while tracking line and column, and
 * writes text out to a path the caller names. read_json_file feeds read_text_file into
 * parse_json_text, which bounds the nesting first and then runs the parser with a DocumentBuilder
 * receiving its events. The builder walks the same text with its own cursor, so each value, key
 * and closing bracket event must take exactly one token. Failures found here are thrown as
 * JsonFileError, whose message names the file.
 */
#include "platform/engine/json_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/log.hpp"

namespace gv {
namespace {

// The deepest nesting of brackets outside strings, in one pass. The parser's own depth callback
// rescans each closed object's parent, which makes a long list quadratic.
int nesting_depth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The escaped character is skipped, so in "a\"[" the inner quote does not end the string and
      // the bracket is not counted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // A stray closer can take this below zero and hide later depth, but the parser stops at that
      // closer anyway.
      --depth;
    }
  }
  return deepest;
}

// Builds the document from the parser's events as json::parse does, and refuses a key given twice
// in one object (json::parse keeps the last value silently). A cursor walks the text beside the
// parser, one token per event, so that every value and key is known by line and column.
class DocumentBuilder {
 public:
  DocumentBuilder(std::string_view text, JsonPlaces* places) : text_(text), places_(places) {}

  bool null() { return scalar(nullptr); }
  bool boolean(bool b) { return scalar(b); }
  bool number_integer(nlohmann::json::number_integer_t n) { return scalar(n); }
  bool number_unsigned(nlohmann::json::number_unsigned_t n) { return scalar(n); }
  bool number_float(nlohmann::json::number_float_t n, const std::string&) { return scalar(n); }
  bool string(std::string& s) { return scalar(std::move(s)); }
  // Only the binary formats report such values, not JSON text.
  bool binary(nlohmann::json::binary_t&) { return false; }
  bool start_object(std::size_t) { return open(nlohmann::json::object()); }
  bool start_array(std::size_t) { return open(nlohmann::json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }
  bool key(std::string& k) {
    const TextPlace at = next_token();
    Level& level = levels_.back();
    // The member starts as null and is filled by the next value. From here on the key is read
    // through it->first, since k may have been moved from.
    auto [it, added] = level.value->get_ref<nlohmann::json::object_t&>().emplace(std::move(k), nullptr);
    // Cuts off the previous member's part: after /a/b, the key c of the same object gives /a/c.
    pointer_.resize(level.pointer_size);
    if (places_) pointer_ += pointer_part(it->first);
    if (!added) {
      duplicate_ = it->first;
      error_at_ = at;
      return false;
    }
    if (places_) places_->set(pointer_, at);
    // place() hands this out for the value that follows. Map nodes stay put, so the pointer holds
    // while the value is built.
    slot_ = &it->second;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    // The start of the token the parser stopped in: past the last one taken, at most where it stopped.
    const std::size_t stopped = position == 0 ? 0 : position - 1;
    // In {"a": x} the cursor rests at offset 4 after the key and the parser stopped at offset 6,
    // so the place becomes column 7. A zero byte is tested apart because strchr would match it as
    // the end of its list.
    std::size_t at = cursor_;
    while (at < stopped && text_[at] != 0 && std::strchr(" \t\n\r,:", text_[at])) ++at;
    error_at_ = place_of(std::min(at, stopped));
    reason_ = e.what();
    return false;
  }

  nlohmann::json& document() { return root_; }
  TextPlace error_place() const { return error_at_; }
  const std::optional<std::string>& duplicate() const { return duplicate_; }
  // The parser's reason without its "last read" part, which quotes the file's text.
  std::string reason() const {
    std::string r = reason_;
    // Drops the library's tag and position up to the first colon and space; the message already
    // begins with the builder's own place.
    if (const auto colon = r.find(": "); r.rfind("[json.exception", 0) == 0 && colon != std::string::npos)
      r.erase(0, colon + 2);
    if (const auto quoted = r.find("; last read: '"); quoted != std::string::npos) {
      // Searched from the end, because the quoted text may itself contain these words.
      const auto expected = r.rfind("; expected ");
      r = r.substr(0, quoted) + (expected != std::string::npos && expected > quoted ? r.substr(expected) : "");
    }
    return r;
  }

 private:
  struct Level {
    // Stays valid while the level is open: a parent list grows only once its open child has been
    // closed.
    nlohmann::json* value;
    std::size_t pointer_size;  // the length of the pointer naming this list or object
    std::size_t items = 0;
  };

  // Where the next value goes: the root, the next item of a list, or the member whose key came last.
  nlohmann::json& place(TextPlace at) {
    if (levels_.empty()) {
      if (places_) places_->set("", at);
      return root_;
    }
    Level& level = levels_.back();
    // In an object, key() has already set the slot and recorded the place.
    if (!level.value->is_array()) return *slot_;
    if (places_) {
      pointer_.resize(level.pointer_size);
      // items still counts only the earlier values, so the first one is named /0.
      pointer_ += '/' + std::to_string(level.items);
      places_->set(pointer_, at);
    }
    ++level.items;
    return level.value->emplace_back();
  }
  template <class V>
  bool scalar(V&& v) {
    place(next_token()) = std::forward<V>(v);
    return true;
  }
  bool open(nlohmann::json empty) {
    // The place is taken before the new level is pushed, so the value lands in its parent and
    // pointer_ names it. Without places the pointer stays empty and the stored sizes are 0.
    nlohmann::json& value = place(next_token());
    value = std::move(empty);
    levels_.push_back({&value, pointer_.size()});
    return true;
  }
  bool close() {
    // The closing bracket is a token too; leaving it would put each later place one token behind.
    next_token();
    levels_.pop_back();
    if (!levels_.empty()) pointer_.resize(levels_.back().pointer_size);
    return true;
  }

  // Moves the cursor over the next token (already checked by the parser) and says where it began.
  TextPlace next_token() {
    // Commas and colons are skipped like blanks, since the parser reports no event for them.
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ',' || c == ':'; };
    while (cursor_ < text_.size() && is_space(text_[cursor_])) step();
    const TextPlace start{line_, column_};
    if (cursor_ >= text_.size()) return start;
    const char c = text_[cursor_];
    step();
    if (c == '"') {
      // A backslash takes the next character with it, so an escaped quote does not end the token.
      while (cursor_ < text_.size() && text_[cursor_] != '"') {
        if (text_[cursor_] == '\\') step();
        step();
      }
      step();
    } else if (c != '{' && c != '}' && c != '[' && c != ']') {
      // Covers numbers such as -1.5e+3 and the words true, false and null.
      while (cursor_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[cursor_])) ||
                                        text_[cursor_] == '+' || text_[cursor_] == '-' || text_[cursor_] == '.'))
        step();
    }
    return start;
  }
  void step() {
    if (cursor_ >= text_.size()) return;
    const auto c = static_cast<unsigned char>(text_[cursor_++]);
    // Columns count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) do not advance, so
    // a two-byte letter is one column.
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++column_;
    }
  }
  // Counts as step() does, so parse errors and duplicate keys give comparable places. It rescans
  // from the start, which happens once, on failure.
  TextPlace place_of(std::size_t offset) const {
    TextPlace p{1, 1};
    for (std::size_t i = 0; i < offset && i < text_.size(); ++i) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '\n')
        p = {p.line + 1, 1};
      else if ((c & 0xC0) != 0x80)
        ++p.column;
    }
    return p;
  }

  std::string_view text_;
  JsonPlaces* places_;
  std::size_t cursor_ = 0, line_ = 1, column_ = 1;
  nlohmann::json root_;
  std::vector<Level> levels_;
  nlohmann::json* slot_ = nullptr;
  std::string pointer_;
  TextPlace error_at_;
  std::string reason_;
  std::optional<std::string> duplicate_;
};

}  // namespace

std::string place_text(const std::string& file, TextPlace place) {
  if (!place.known()) return file;
  return file + ":" + std::to_string(place.line) + ":" + std::to_string(place.column);
}

// One step of a JSON pointer: the key a/b~c becomes /a~1b~0c, so a slash in a key is not taken for
// a separator.
std::string pointer_part(std::string_view key) {
  std::string out = "/";
  for (const char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

nlohmann::json parse_json_text(std::string_view text, const std::string& source, JsonPlaces* places) {
  if (nesting_depth(text) > kMaxJsonDepth)
    throw JsonFileError(source + ": values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  DocumentBuilder builder(text, places);
  if (nlohmann::json::sax_parse(text, &builder)) return std::move(builder.document());
  const std::string where = place_text(source, builder.error_place()) + ": ";
  // A duplicate key stops the parser from key(), without a parse_error call, so there is no reason
  // text to show for it.
  if (builder.duplicate())
    throw JsonFileError(where + "the key " + quoted_text(*builder.duplicate()) + " is given twice in one object");
  throw JsonFileError(where + "not valid JSON: " + builder.reason());
}

std::string read_text_file(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  const auto too_large = [&] {
    throw JsonFileError(what + " \"" + path + "\" is larger than the " + std::to_string(kMaxInputFileBytes >> 20) +
                        " MiB such a file may hold");
  };
  // On failure file_size returns the largest value, so ec is checked too, lest an unreadable size
  // be reported as too large.
  if (std::filesystem::file_size(path, ec) > kMaxInputFileBytes && !ec) too_large();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  // Read in pieces up to the cap: the file may have grown since its size was asked.
  std::string text;
  char piece[1 << 16];
  // The last piece is usually short, which fails the read but leaves gcount above 0: 100000 bytes
  // arrive as 65536 and then 34464.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxInputFileBytes) too_large();
  }
  // Reaching the end of the file also ends the loop; only bad() marks a real read error.
  if (in.bad()) throw JsonFileError("cannot read " + what + " \"" + path + "\"");
  return text;
}

nlohmann::json read_json_file(const std::string& path, const std::string& what, JsonPlaces* places) {
  return parse_json_text(read_text_file(path, what), path, places);
}

void write_named_file(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Links are resolved first, so a replacement lands on the file a link points to and leaves the
  // link in place.
  const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
  // Always throws, so nothing after a call to it runs.
  const auto fail = [&](const std::string& why) -> void {
    throw JsonFileError("cannot write " + quoted_text(path) + ": " + why);
  };
  if (ec) fail(ec.message());
  const fs::file_status st = fs::status(target, ec);
  // A missing or regular file is replaced through DataFolder; pipes and character devices are
  // written in place below.
  if (!fs::exists(st) || fs::is_regular_file(st)) {
    try {
      DataFolder(target.parent_path().string()).replace(target.string(), text);
    } catch (const IoError& e) {
      fail(e.what());
    }
    return;
  }
  if (!fs::is_character_file(st) && !fs::is_fifo(st))
    fail(fs::is_directory(st) ? "it is a folder" : "it is neither a regular file, a pipe nor a character device");
  // No O_CREAT: the target must still exist. O_NOCTTY keeps a terminal from becoming the process's
  // controlling one.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(std::strerror(errno));
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    // Interrupted before any byte was written, so the same rest is tried again. A short write only
    // moves the rest forward.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may change errno.
      const int error = errno;
      ::close(fd);
      fail(std::strerror(error));
    }
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some write errors are reported only on closing.
  if (::close(fd) != 0) fail(std::strerror(errno));
}

}  // namespace gv
