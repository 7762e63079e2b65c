#pragma once
// The sample game's levels, made from game/levels/*.txt: each source gives its scene
// (game/scenes/levelN.json) and its walked scenario (game/scenarios/walk_levelN.json).
#include <filesystem>
#include <map>
#include <string>

namespace gv::levels {

// Every file the sources make, by path relative to the game folder, with its text. Throws
// SourceError for a bad source (file, line, column) or a build file that lacks a level.
std::map<std::string, std::string> made_files(const std::filesystem::path& game_dir);

}  // namespace gv::levels
