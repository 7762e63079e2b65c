#pragma once
// The short human summary of a run (`glintvale run --summary`), written after the last step: the
// scenes visited, the running coin sum, the stars each level shows on the map (from its saved
// coins and the map's own thresholds), and the record files of the data folder with their member
// texts, each marked by whether this run wrote it. The coin sum and the map's judgement come from
// the game's class-level queries, so that the runner needs no game area's code.
//
//   const RecordSnapshot before = record_snapshot(game.data());  // before the first frame
//   ... the steps ...
//   write_summary(game, before, "first_run.json", code, std::cerr);
#include <filesystem>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace gv {
class DataFolder;
class Game;
}  // namespace gv

namespace gv::scenario {

// Each record file present, by file name: its bytes and time of last write.
struct FileMark {
  std::string bytes;
  std::filesystem::file_time_type written;
  bool operator==(const FileMark&) const = default;
};
using RecordSnapshot = std::map<std::string, FileMark>;

RecordSnapshot record_snapshot(const DataFolder& data);

// What the game answers to a class-level query of its registry (Registry::add_class_query), or
// null when its registry has no such query.
nlohmann::json ask_class(Game& game, std::string_view query, const nlohmann::json& args = nlohmann::json::array());

// Never throws; what cannot be read is said in the summary.
void write_summary(Game& game, const RecordSnapshot& before, const std::string& scenario, int code, std::ostream& out);

}  // namespace gv::scenario
