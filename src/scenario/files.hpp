#pragma once
// The data folder as scenarios name it: file names, bytes written as hex, and the record files a
// scenario lays before its first frame (its "files" key), so a damaged or old save needs no
// outside tool to prepare.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/steps.hpp"

namespace gv::scenario {

// A name in the data folder as the game writes it: "/" and a relative path with no ".." part and
// no control character.
std::string data_file_name(StepArgs& a, const char* key);

// Bytes as lower-case hex pairs, "0001ff".
std::string hex_of(std::string_view bytes);
// Hex pairs, either case; spaces may stand between pairs.
std::string bytes_of_hex(StepArgs& a, const char* key);

struct LaidFile {
  std::string name;   // "/Level1.fun"
  std::string bytes;  // what goes into it
};

// Reads one entry of "files": {"file": NAME, "bytes": HEX} or {"file": NAME, "texts": [...]}
// with "type" and "names" optional (by default the record type of the file's name). A text may be
// null (a null member) or {"ref": N} (a reference to the string of member N, from 1).
LaidFile read_laid_file(StepArgs& a);

// Writes them, each replacing the file whole.
void lay_files(DataFolder& data, const std::vector<LaidFile>& files);

// Copies every regular file below `folder` (a saved game: record files, picture folders) into the
// data folder under the same name, each replacing the file whole; the folder itself is not changed.
// A folder beyond the caps is refused (ScenarioError) before anything is copied.
inline constexpr std::size_t kMaxSavedGameEntries = 10'000, kMaxSavedGameFiles = 1'000;
inline constexpr std::uintmax_t kMaxSavedGameBytes = std::uintmax_t{64} << 20;
void copy_saved_game(DataFolder& data, const std::string& folder);

}  // namespace gv::scenario
