#pragma once
// The short human summary of a run (`glintvale run --summary`), written after the last step: the
// scenes visited, the running coin sum, the stars each level shows on the map (from its saved
// coins and the map's own thresholds), and the record files of the data folder with their member
// texts, each marked by whether this run wrote it.
//
//   const RecordSnapshot before = record_snapshot(game.data());  // before the first frame
//   ... the steps ...
//   write_summary(game, before, "first_run.json", code, std::cerr);
#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>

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

// Never throws; what cannot be read is said in the summary.
void write_summary(Game& game, const RecordSnapshot& before, const std::string& scenario, int code, std::ostream& out);

}  // namespace gv::scenario
