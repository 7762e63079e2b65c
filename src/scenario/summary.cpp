/*
 * Writes a plain-text account of a finished run by comparing two snapshots of its record files.
 * The caller takes record_snapshot before the first frame and hands it to write_summary, which
 * takes the second one itself and labels each file by the difference. Both the map lines and the
 * file list decode the bytes kept in that second snapshot, so they describe one state of the
 * folder. Coins and stars are asked for through ask_class, and a null answer to the coin sum or
 * the level count becomes a phrase in the text.
 */
#include "scenario/summary.hpp"

#include <ostream>
#include <vector>

#include "platform/engine/game.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/registry.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"
#include "shared/counter_text.hpp"
#include "storage/save_folder_tool.hpp"

namespace gv::scenario {
namespace {

namespace fs = std::filesystem;

// A code other than the two tested lands in the last line, so a new exit code needs its own case
// here or it is reported as malformed.
std::string outcome(int code) {
  if (code == exit_passed) return "passed";
  if (code == exit_failed) return "an expectation failed";
  return "stopped: malformed";
}

std::string quoted(const Record_texts& texts) {
  std::string s;
  for (const std::string& text : texts) s += (s.empty() ? "" : ", ") + show(text);
  return s;
}

// "2-15", "3, 5-7": the levels of a sorted list, contiguous ones as a range.
std::string level_ranges(const std::vector<int>& levels) {
  // Needs ascending input. For 2, 3, 4, 7 the first pass runs j from index 0 to 2 and adds "2-4";
  // the second starts at index 3, finds no neighbour and adds "7".
  std::string s;
  for (std::size_t i = 0; i < levels.size();) {
    std::size_t j = i;
    while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
    s += (s.empty() ? "" : ", ") + std::to_string(levels[i]) + (j > i ? "-" + std::to_string(levels[j]) : "");
    i = j + 1;
  }
  return s;
}

// What the map shows for one saved level, as the map entry judges it.
std::string map_line(Game& game, int level, const std::string& bytes) {
  const Save_System::Reading r = saves::read(Save_System::level_file(level).name, bytes);
  if (!r.texts) return "unreadable: " + r.reason;
  const std::string& text = r.texts->front();
  std::int32_t count = 0;
  // Caught here so that one saved text that is no number spoils its own level's line and the rest
  // of the summary still comes out.
  try {
    count = parse_counter(text);
  } catch (const std::exception&) {
    return "coins " + show(text) + " do not read as a number";
  }
  const int stars = ask_class(game, "LevelMap.stars", {level, count}).get<int>();
  const std::string saved = " (" + counter_text(count) + " coins saved)";
  if (stars == 0)
    return "not opened" + saved + ": it opens above " + ask_class(game, "LevelMap.opens_above", {level}).dump();
  return std::to_string(stars) + (stars == 1 ? " star" : " stars") + saved;
}

}  // namespace

nlohmann::json ask_class(Game& game, std::string_view query, const nlohmann::json& args) {
  const Registry::ClassQuery* ask = game.registry().class_query(query);
  return ask ? (*ask)(game, args) : nlohmann::json();
}

// The names come from record_files(), and one that is absent from the folder gets no entry, which
// write_summary takes as "not there".
RecordSnapshot record_snapshot(const DataFolder& data) {
  RecordSnapshot s;
  for (const Record_file& f : record_files()) {
    const std::string path = data.file(f.name);
    if (!data.exists(path)) continue;
    try {
      // The error_code form does not throw, so a file whose time cannot be read still keeps its
      // bytes.
      std::error_code ec;
      s[std::string(f.name)] = {data.read(path), fs::last_write_time(path, ec)};
    } catch (const std::exception&) {
      // An empty mark keeps the name in the list, where the file would otherwise look absent.
      s[std::string(f.name)] = {};
    }
  }
  return s;
}

void write_summary(Game& game, const RecordSnapshot& before, const std::string& scenario, int code, std::ostream& out) {
  const RecordSnapshot after = record_snapshot(game.data());
  out << "summary of " << escape_controls(scenario) << " (" << outcome(code) << ")\n";

  std::string scenes;
  for (const std::string& s : game.scenes_entered()) scenes += (scenes.empty() ? "" : " -> ") + s;
  out << "  scenes visited:   " << (scenes.empty() ? "none" : escape_controls(scenes)) << "\n";
  const nlohmann::json sum = ask_class(game, "coinsaddition.cointsum");
  out << "  running coin sum: " << (sum.is_null() ? "not kept by this game" : sum.dump());
  if (game.scene_index() >= 0) out << " at the end, in " << escape_controls(game.scene_name());
  out << "\n";

  const nlohmann::json levels = ask_class(game, "LevelMap.levels");
  out << "  map:              " << (levels.is_null() ? "none in this game\n" : "");
  std::vector<int> unsaved;
  const char* indent = "";
  // The type is tested before get<int>(), so a null answer skips the loop. With 15 levels and only
  // level 1 saved, one map line is printed and 2 to 15 are gathered into a single "levels 2-15"
  // line.
  for (int level = 1; levels.is_number_integer() && level <= levels.get<int>(); ++level) {
    const auto it = after.find(std::string(Save_System::level_file(level).name));
    if (it == after.end()) {
      unsaved.push_back(level);
      continue;
    }
    out << indent << "level " << level << ": " << map_line(game, level, it->second.bytes) << "\n";
    // The first entry follows the "map:" label on its own line; later ones are padded to the same
    // column.
    indent = "                    ";
  }
  if (!unsaved.empty())
    out << indent << (unsaved.size() == 1 ? "level " : "levels ") << level_ranges(unsaved)
        << ": locked, no coins saved\n";

  out << "  record files in " << escape_controls(game.data().path()) << ":\n";
  if (after.empty()) out << "    none\n";
  for (const auto& [name, mark] : after) {
    // Equality covers bytes and write time, so a file written again with the same content still
    // counts as rewritten. A file removed during the run is not listed, since the loop walks the
    // later snapshot.
    const auto was = before.find(name);
    const char* origin = was == before.end()   ? "written by this run"
                         : was->second == mark ? "there before, untouched"
                                               : "rewritten by this run";
    const Save_System::Reading r = saves::read(name, mark.bytes);
    const std::string content = r.texts ? r.record->class_name + " " + quoted(*r.texts) : "unreadable: " + r.reason;
    // A file laid from outside may have any name, and its class name is the file's own bytes.
    out << "    " << escape_controls(name) << std::string(name.size() < 18 ? 18 - name.size() : 1, ' ')
        << escape_controls(content) << "  (" << origin << ")\n";
  }
}

}  // namespace gv::scenario
