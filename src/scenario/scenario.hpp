#pragma once
// Plays a scenario: a build, its first scene and a list of steps on the virtual clock, with the
// debug log printed as it is written. docs/scenarios.md describes the file format and every step.
//
//   gv::scenario::Options o;
//   o.scenario = "level1.json";
//   int code = gv::scenario::run(gv::game_registry(), o, std::cout, std::cerr);
//
// Exit codes: 0 every expectation held, 1 a failed expectation (reported on `err`; the run stops
// there unless `keep_going`),
// 2 a malformed scenario or scene, a missing file, or a step the running game cannot carry out.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace gv {
class Registry;
struct Build;
}  // namespace gv

namespace gv::scenario {

class StepTable;
class Observer;

struct Options {
  std::string scenario;              // the scenario file
  std::optional<std::string> data;   // persistent data folder; a fresh one under the temp folder when unset
  std::optional<std::string> state;  // where the final state goes, as JSON
  bool quiet = false;                // no log lines
  bool frames = false;               // each log line behind its frame number: "[12] text"
  bool summary = false;              // a short human summary on `err` at the end (summary.hpp)
  bool keep_going = false;           // go on after a failed expectation and report each (exit code still 1)
  Observer* observer = nullptr;      // told of every log entry, frame and step (observer.hpp)
  // Gives the checked build of a build file; unset, the run loads and checks its own. A suite
  // keeps each build it loaded for all its runs.
  std::function<std::shared_ptr<const Build>(const std::string& build_file)> builds;
  std::uint64_t* frames_run = nullptr;  // when set, receives the number of frames the run played
};

inline constexpr int exit_passed = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_malformed = 2;

// Makes the folder and any missing above it. Empty when a folder is there then; else why not, by
// the real cause: the system's reason (a read-only file system, no permission) or "it is not a
// folder" when something else is at the path.
std::string folder_problem(const std::string& path);

// Never throws: every failure becomes a message on `err` and exit code 2.
int run(const Registry& registry, const Options& options, std::ostream& out, std::ostream& err);
int run(const Registry& registry, const StepTable& steps, const Options& options, std::ostream& out, std::ostream& err);

}  // namespace gv::scenario
