#pragma once
// Record presence flags: for most record files the file's existence is the whole message, and
// its contents are never read.
#include <string_view>

namespace gv {

class Game;

// Whether the record file ("/Level14.fun") is in the persistent data folder.
bool record_present(Game& game, std::string_view file);
// The same, writing "Data not found." when it is missing.
bool record_found(Game& game, std::string_view file);
// Deletes the record file and writes "Deleted"; a missing file is left alone, with no line.
void delete_record(Game& game, std::string_view file);

}  // namespace gv
