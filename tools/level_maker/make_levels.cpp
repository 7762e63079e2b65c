/*
 * Collects the text of the generated level files in memory and writes nothing itself. The build
 * list is read first, for the scene indices, then the level sources are parsed in sorted order,
 * checked against each other and against the build list, and turned into a scene and a scenario
 * each. A fault in one source throws before the map is returned, so a caller gets all the files or
 * none.
 */
#include "make_levels.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "level_scene.hpp"

namespace gv::levels {
namespace fs = std::filesystem;
namespace {

// Holds for the build file and the arena files as well, since read_json reads through read_text.
constexpr std::uintmax_t kMaxSourceBytes = 1 << 20;

std::string read_text(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec) throw SourceError(path.string() + ": cannot be read: " + ec.message());
  if (size > kMaxSourceBytes) throw SourceError(path.string() + ": larger than the 1 MiB a level's file may hold");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) throw SourceError(path.string() + ": cannot be read");
  return text.str();
}

nlohmann::ordered_json read_json(const fs::path& path) {
  try {
    // Only faults in the JSON's syntax are renamed here; a key missing later, at at(), throws the
    // library's own exception.
    return nlohmann::ordered_json::parse(read_text(path));
  } catch (const nlohmann::json::exception& e) {
    throw SourceError(path.string() + ": not JSON: " + e.what());
  }
}

BuildIndices indices(const fs::path& game_dir) {
  const auto build = read_json(game_dir / "build.json");
  BuildIndices out;
  // The array starts as zeros, and 0 is a real scene index, so absent levels must be marked -1.
  // Slot 0 stays unused.
  std::fill(std::begin(out.levels), std::end(out.levels), -1);
  const auto& scenes = build.at("scenes");
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    // A scene's index is its position in the list. Whole paths are compared, so level1 is not
    // taken for level10.
    const std::string s = scenes[i].get<std::string>();
    if (s == "scenes/level_map.json") out.map = static_cast<int>(i);
    for (int n = 1; n <= 15; ++n)
      if (s == "scenes/level" + std::to_string(n) + ".json") out.levels[n] = static_cast<int>(i);
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> made_files(const fs::path& game_dir) {
  const BuildIndices build = indices(game_dir);
  if (build.map < 0) throw SourceError((game_dir / "build.json").string() + ": lists no scenes/level_map.json");
  std::vector<fs::path> sources;
  for (const auto& e : fs::directory_iterator(game_dir / "levels"))
    if (e.path().extension() == ".txt") sources.push_back(e.path());
  // Directory order is unspecified; sorting fixes which of two clashing sources is named as the
  // second.
  std::sort(sources.begin(), sources.end());
  std::map<std::string, std::string> out;
  std::map<int, std::string> numbers;
  for (const fs::path& src : sources) {
    const std::string shown = "game/levels/" + src.filename().string();
    const LevelSource level = parse_level(shown, read_text(src));
    // Two sources with one number would overwrite each other's output. When emplace finds the
    // number taken, `it` points at the earlier source.
    if (auto [it, fresh] = numbers.emplace(level.number, shown); !fresh)
      throw SourceError(shown + ": level " + std::to_string(level.number) + " is also made by " + it->second);
    if (level.name != "Level" + std::to_string(level.number))
      throw SourceError(shown + ": level " + std::to_string(level.number) + " is to be named \"Level" +
                        std::to_string(level.number) + "\", the name its map entry and the saved name expect");
    // parse_level has already held the number to 1 to 15, so the index stays inside the array.
    if (build.levels[level.number] < 0)
      throw SourceError((game_dir / "build.json").string() + ": lists no scenes/level" + std::to_string(level.number) +
                        ".json for " + shown);
    const auto arena = level.arena.empty() ? nlohmann::ordered_json::array()
                                           : read_json(game_dir / "levels" / level.arena).at("objects");
    const auto scene = level_scene(level, build, arena);
    const std::string stem = "level" + std::to_string(level.number);
    out["scenes/" + stem + ".json"] = scene_text(scene, "objects");
    out["scenarios/walk_" + stem + ".json"] = scene_text(walked_scenario(level), "steps");
  }
  return out;
}

}  // namespace gv::levels
