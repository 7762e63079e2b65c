/*
 * Loads JSON by reading a bounded text, checking its bracket depth and only then parsing it, and
 * writes text out to a path. File and parse failures surface as JsonFileError carrying the path or
 * source name. Writing takes one of two routes, chosen by what the resolved path is: replacement
 * through DataFolder, or a plain descriptor loop for pipes and character devices.
 */
#include "platform/engine/json_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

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
      // Skips the escaped character, so the quote in "a\"[" does not end the string and the
      // bracket stays uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      // Stray closers can take this below zero; the parser rejects such text anyway.
      --depth;
    }
  }
  return deepest;
}

}  // namespace

nlohmann::json parse_json_text(std::string_view text, const std::string& source) {
  // Must precede the parse: 64 levels pass, 65 throw before any value is built.
  if (nesting_depth(text) > kMaxJsonDepth)
    throw JsonFileError(source + ": values nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw JsonFileError(source + ": not valid JSON: " + e.what());
  }
}

std::string read_text_file(const std::string& path, const std::string& what) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  const auto too_large = [&] {
    throw JsonFileError(what + " \"" + path + "\" is larger than the " + std::to_string(kMaxInputFileBytes >> 20) +
                        " MiB such a file may hold");
  };
  // On failure file_size returns the largest uintmax_t, so without the ec test an unknown size
  // would be reported as too large.
  if (std::filesystem::file_size(path, ec) > kMaxInputFileBytes && !ec) too_large();
  std::ifstream in(path, std::ios::binary);
  if (!in) throw JsonFileError("cannot open " + what + " \"" + path + "\"");
  // Read in pieces up to the cap: the file may have grown since its size was asked.
  std::string text;
  char piece[1 << 16];
  // The last short read fails yet still delivers bytes, hence gcount: 100000 bytes arrive as
  // 65536, then 34464.
  while (in.read(piece, sizeof piece) || in.gcount() > 0) {
    text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxInputFileBytes) too_large();
  }
  if (in.bad()) throw JsonFileError("cannot read " + what + " \"" + path + "\"");
  return text;
}

nlohmann::json read_json_file(const std::string& path, const std::string& what) {
  return parse_json_text(read_text_file(path, what), path);
}

void write_named_file(const std::string& path, std::string_view text) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Links are resolved first, so the replacement lands on the link's target and the link survives.
  const fs::path target = fs::weakly_canonical(fs::absolute(path), ec);
  const auto fail = [&](const std::string& why) -> void { throw JsonFileError("cannot write " + quoted_text(path) + ": " + why); };
  if (ec) fail(ec.message());
  const fs::file_status st = fs::status(target, ec);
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
  // Without O_CREAT, a pipe that has vanished since the status check gives an error, not a new
  // regular file.
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) fail(std::strerror(errno));
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first because close may overwrite errno.
      const int error = errno;
      ::close(fd);
      fail(std::strerror(error));
    }
    // A write may accept only part of the text; the loop continues with the remainder.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) fail(std::strerror(errno));
}

}  // namespace gv
