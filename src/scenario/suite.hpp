#pragma once
// Many scenarios at once, for CI: `glintvale run` with several files or folders. Each scenario runs
// on a fresh data folder of its own, on as many threads as asked; the results come in a fixed order
// (the order of the list, whatever the scheduling): one line per scenario, then "N passed, N failed",
// and optionally a JUnit XML report. `shard` picks the K-th of N fixed, balanced slices of the list,
// so that parallel CI jobs spread a suite over machines and their reports merge into one.
//
//   SuiteOptions o;
//   o.inputs = {"game/scenarios"};
//   o.jobs = 8;
//   o.junit = "report.xml";
//   int code = run_suite(game_registry(), default_steps(), o, std::cout, std::cerr);
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gv {
class Registry;
}

namespace gv::scenario {

class StepTable;
class Observer;

struct SuiteOptions {
  std::vector<std::string> inputs;          // scenario files, and folders: every *.json below them, in path order
  unsigned jobs = 0;                        // threads; 0: one per core of the machine
  std::optional<std::string> junit;         // where the JUnit XML report goes
  unsigned shard = 1, shards = 1;           // run the shard-th of `shards` slices (from 1)
  bool keep_going = false;                  // as for one run: report every failed expectation of a scenario
  std::vector<std::string> filters;         // run only the scenarios a pattern matches (selection.hpp); none: all
  std::optional<std::string> rerun_failed;  // run only those that failed or erred in this earlier JUnit report
  bool list = false;                        // print the scenarios that would run, one a line, and run none
  bool junit_stable = false;                // the JUnit report without the times, the same bytes from run to run
  // Gives the observer of the i-th scenario of the slice (from 0), called on the thread that runs it.
  std::function<Observer*(std::size_t index, const std::string& file)> observer_for;
  // Told of each scenario's result, in the order of the list, on the calling thread: its exit code
  // and what it wrote on its error stream.
  std::function<void(std::size_t index, int code, const std::string& report)> on_result;
};

// The scenario files of the inputs, in order; a folder gives its *.json files, recursively, sorted
// by path. Throws std::runtime_error for an input that is neither a file nor a folder.
std::vector<std::string> scenario_files(const std::vector<std::string>& inputs);
// The shard-th of `shards` slices: every shards-th file, starting at the shard-th.
std::vector<std::string> shard_of(const std::vector<std::string>& files, unsigned shard, unsigned shards);

// Exit code 0 when every scenario passed, 1 when one failed, 2 when one was malformed or the
// options are (a message on `err`). Never throws.
int run_suite(const Registry& registry, const StepTable& steps, const SuiteOptions& options, std::ostream& out,
              std::ostream& err);

}  // namespace gv::scenario
