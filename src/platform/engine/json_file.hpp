#pragma once
// Reads a JSON file that a person wrote (scene, build, scenario). Nesting is limited: far deeper
// than any such file needs, and shallow enough that copying or printing a value never runs out of
// stack on hostile input.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace gv {

constexpr int kMaxJsonDepth = 64;
// Files a person hands the engine (scenes, builds, scenarios, settings, asset lists and the images
// they name) are far smaller than this; a larger one is refused before any of it is read, so a
// stray disk image costs neither the memory nor the time of reading it.
constexpr std::uintmax_t kMaxInputFileBytes = std::uintmax_t{64} << 20;

struct JsonFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where something begins in a text: line and column from 1, columns counted in characters.
struct TextPlace {
  std::size_t line = 0, column = 0;
  bool known() const { return line != 0; }
};

// "FILE:LINE:COL", the form editors jump to; the file alone when the place is not known.
std::string place_text(const std::string& file, TextPlace place);

// Where each value of a document begins, by JSON pointer: "/steps/2" is the third step, and
// "/steps/2/count" is where its key "count" is written.
class JsonPlaces {
 public:
  TextPlace at(const std::string& pointer) const {
    const auto it = places_.find(pointer);
    return it == places_.end() ? TextPlace{} : it->second;
  }
  void set(const std::string& pointer, TextPlace place) { places_[pointer] = place; }

 private:
  std::unordered_map<std::string, TextPlace> places_;
};

// A pointer's next part: "/" and the key with '~' and '/' escaped as JSON pointers write them.
std::string pointer_part(std::string_view key);

// Throws JsonFileError naming the file: missing, unreadable, too large, not JSON (with the line and column
// where reading stopped, never the text read there), a key given twice in one object, or nested
// too deep. `places`, when given, receives where every value begins.
nlohmann::json read_json_file(const std::string& path, const std::string& what, JsonPlaces* places = nullptr);
// The same for a text already in memory; `source` names it in messages.
nlohmann::json parse_json_text(std::string_view text, const std::string& source, JsonPlaces* places = nullptr);
// The text of such a file, with the errors of read_json_file for a missing or unreadable one, or
// one of more than kMaxInputFileBytes.
std::string read_text_file(const std::string& path, const std::string& what);

// Writes a file that a person named (a state dump, a report). A regular file, or none yet, is
// replaced crash-safely, through a link if the name is one; a pipe or a character device
// (/dev/stdout, /dev/null) is written straight, never replaced by a file; anything else (a
// folder, a block device) is refused. Throws JsonFileError naming the file.
void write_named_file(const std::string& path, std::string_view text);

}  // namespace gv
