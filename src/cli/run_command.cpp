/*
 * Plays scenarios from the command line, either one file or a suite. The runner first decides
 * which: exactly one input that is not a folder, with no suite option, goes to scenario::run, and
 * everything else goes to scenario::run_suite. Options that fit only a single run are refused for
 * a suite. With --report, a single run writes one page, while a suite feeds SuiteReport through
 * two hooks and has it write the index after the last scenario; a report that cannot be written
 * replaces the run's own exit code.
 */
#include <charconv>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <tuple>

#include "cli/commands.hpp"
#include "game/registry.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "report/run_report.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"
#include "scenario/suite.hpp"

namespace gv::cli {

namespace {

// "2/4" -> {2, 4}; {0, 0} for anything else: digits only on each side (no sign, space or
// "0x"), and a number too large for `unsigned` is refused, not wrapped.
std::pair<unsigned, unsigned> shard(const std::string& s) {
  const auto number = [](std::string_view t, unsigned& out) {
    // from_chars stops quietly at the first character it cannot use, so the end pointer is checked
    // as well: "4x" reads 4 but is refused.
    const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
  };
  const std::size_t slash = s.find('/');
  unsigned k = 0, n = 0;
  // The split is at the first slash, so "2/4/6" leaves "4/6" for the second number and is refused.
  if (slash == std::string::npos || !number(std::string_view(s).substr(0, slash), k) ||
      !number(std::string_view(s).substr(slash + 1), n))
    return {0, 0};
  return {k, n};
}

// One page per scenario, made on the thread that runs it, and the index of them all at the end.
class SuiteReport {
 public:
  explicit SuiteReport(std::string dir) : dir_(std::move(dir)) {}
  scenario::Observer* observer_for(std::size_t index, const std::string& file) {
    // Scenarios start on several threads, and each call may insert into the map.
    std::lock_guard lock(m_);
    auto& [name, r] = recorders_[index];
    name = file;
    // The recorder is held by pointer, so the address returned stays valid while other scenarios
    // add their entries.
    r = std::make_unique<report::RunRecorder>((std::filesystem::path(dir_) / report::page_name(index, file)).string());
    return r.get();
  }
  // What a scenario said when it did not pass, for the index row of one that never began.
  void on_result(std::size_t index, int code, const std::string& report) {
    constexpr std::string_view command = "glintvale run: ";
    // Drops the command's own prefix, so "glintvale run: no such file" is listed as "no such
    // file". Passed scenarios leave no entry.
    if (code != scenario::exit_passed)
      reasons_[index] = report::one_line(report.starts_with(command) ? report.substr(command.size()) : report);
  }
  // The exit code after writing the index: 2 when a page or the index could not be written.
  int finish(int code) {
    std::vector<report::RunSummary> runs;
    // The map is ordered by index, so the rows follow the suite's order and not the order in which
    // scenarios finished.
    for (const auto& [index, run] : recorders_) {
      const auto& [file, r] = run;
      // The first page that could not be written ends the work: no index is made, and the failure
      // code replaces the suite's.
      if (!r->error().empty()) return failed(r->error());
      if (!r->written()) {  // malformed before its first step, or cut short: no page of its own
        report::RunSummary malformed;
        malformed.scenario = file;
        malformed.code = scenario::exit_malformed;
        // Where no reason was recorded, the lookup yields an empty string.
        malformed.reason = reasons_[index];
        runs.push_back(std::move(malformed));
        continue;
      }
      runs.push_back(r->summary());
    }
    const std::string index = (std::filesystem::path(dir_) / "index.html").string();
    try {
      write_named_file(index, report::index_html(runs));
    } catch (const std::exception& e) {
      return failed(std::string("cannot write the report's index: ") + e.what());
    }
    std::cerr << "report: " << escape_controls(index) << "\n";
    return code;
  }

 private:
  // Prints the reason and returns the code for finish to pass on, so a lost report is not taken
  // for a passing suite.
  static int failed(const std::string& why) {
    std::cerr << "glintvale run: " << escape_controls(why) << "\n";
    return scenario::exit_malformed;
  }
  std::string dir_;
  std::map<std::size_t, std::string> reasons_;
  std::mutex m_;
  // Keyed by the scenario's index in the suite; each entry pairs the file name with its recorder,
  // because a scenario without a page still needs its name in the index.
  std::map<std::size_t, std::pair<std::string, std::unique_ptr<report::RunRecorder>>> recorders_;
};

// The report's folder, made if missing; false with a message when it cannot be.
bool report_folder(const std::string& dir) {
  // An empty answer means that the folder can be used.
  const std::string why = scenario::folder_problem(dir);
  if (why.empty()) return true;
  std::cerr << "glintvale run: cannot use \"" << escape_controls(dir) << "\" as the report's folder: " << why << "\n";
  return false;
}

}  // namespace

Runner add_run_command(CLI::App& app) {
  auto* cmd =
      app.add_subcommand("run",
                         "play scenarios headless: their build, first scene and steps (docs/scenarios.md); several "
                         "files or folders run as a suite, in parallel");
  // These objects are shared between the parser, which fills them after this function returns, and
  // the runner, which reads them afterwards.
  auto o = std::make_shared<scenario::Options>();
  auto inputs = std::make_shared<std::vector<std::string>>();
  auto data = std::make_shared<std::string>();
  auto state = std::make_shared<std::string>();
  auto suite = std::make_shared<scenario::SuiteOptions>();
  auto shard_text = std::make_shared<std::string>();
  cmd->add_option("scenario", *inputs, "scenario files (JSON), or folders of them");
  auto* data_opt = cmd->add_option(
      "--data", *data, "persistent data folder, made if missing (default: a fresh one, printed at the end)");
  auto* state_opt = cmd->add_option("--state", *state, "write the final state of the game to this JSON file");
  cmd->add_flag("--quiet", o->quiet, "print no log lines");
  auto* frames = cmd->add_flag("--frames", o->frames, "print each log line behind its frame number");
  cmd->add_flag("--keep-going", o->keep_going,
                "go on after a failed expectation and report each (the exit code is still 1)");
  auto* summary =
      cmd->add_flag("--summary", o->summary,
                    "end with a short summary on stderr: scenes visited, coins, stars per level, record files written");
  // Said plainly: the library's own check answers 0 with the range of a double, 300 digits long.
  const CLI::Validator whole_from_one(
      [](std::string& text) {
        // Signs, spaces and decimal points are not digits, so "-2" and "1.5" are refused here.
        const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        // At least one digit must not be zero: "000" is refused, "08" passes. An empty string
        // tells the library that the value is accepted.
        return digits && text.find_first_not_of('0') != std::string::npos
                   ? std::string()
                   : "a whole number of 1 or more is wanted, found \"" + escape_controls(text) + "\"";
      },
      "N >= 1");
  auto* jobs = cmd->add_option("--jobs", suite->jobs, "suite: scenarios run at once (default: the machine's cores)")
                   ->check(whole_from_one);
  auto* junit = cmd->add_option("--junit", suite->junit, "suite: write a JUnit XML report to this file");
  auto* shard_opt =
      cmd->add_option("--shard", *shard_text, "suite: run only the K-th of N fixed, balanced slices (K/N)");
  auto* filter = cmd->add_option(
      "--filter", suite->filters,
      "suite: run only scenarios whose path or name a pattern matches (a glob, found anywhere; repeatable)");
  auto rerun = std::make_shared<std::string>();
  auto* rerun_opt = cmd->add_option(
      "--rerun-failed", *rerun,
      "suite: run the scenarios that failed or erred in this earlier JUnit report (among the inputs, if given)");
  auto* list =
      cmd->add_flag("--list", suite->list, "suite: print the scenarios that would run, one a line, and run none");
  auto* stable = cmd->add_flag("--junit-stable", suite->junit_stable,
                               "suite: write the JUnit report without times, the same bytes from run to run");
  auto report_dir = std::make_shared<std::string>();
  auto* report_opt = cmd->add_option(
      "--report", *report_dir,
      "write an HTML report to this folder (index.html; for a suite, a page per scenario and an index)");
  // Holds the option pointers by value; they belong to app, which must still exist when the runner
  // is called.
  return [=] {
    // One file and no suite option: one run, its log printed as it is written.
    if (inputs->empty() && !*rerun_opt) {
      std::cerr << "glintvale run: name the scenario files or folders to run (or --rerun-failed REPORT.xml)\n";
      return scenario::exit_malformed;
    }
    bool suite_option = false;
    // --report and --keep-going are not in this list, so a single file given with either is still
    // a single run.
    for (const CLI::Option* option : {jobs, junit, shard_opt, filter, rerun_opt, list, stable})
      suite_option = suite_option || *option;
    // A folder is a suite even when it contains just one scenario.
    const bool one = inputs->size() == 1 && !suite_option && !std::filesystem::is_directory(inputs->front());
    if (one) {
      o->scenario = inputs->front();
      if (*data_opt) o->data = *data;
      if (*state_opt) o->state = *state;
      if (!*report_opt) return scenario::run(game_registry(), *o, std::cout, std::cerr);
      // Checked before playing, so an unusable folder is reported at once and not after a long
      // run.
      if (!report_folder(*report_dir)) return scenario::exit_malformed;
      const report::RecordedRun r = report::run_with_report(
          game_registry(), *o, (std::filesystem::path(*report_dir) / "index.html").string(), std::cout, std::cerr);
      // A page that could not be written outranks the result: even a passed scenario then returns
      // exit_malformed.
      if (!r.error.empty()) {
        std::cerr << "glintvale run: " << escape_controls(r.error) << "\n";
        return scenario::exit_malformed;
      }
      if (r.written) std::cerr << "report: " << escape_controls(r.summary.page) << "\n";
      return r.code;
    }
    // Refused instead of ignored, so that nobody waits for a state file or a summary that a suite
    // would not produce.
    for (const CLI::Option* single : {data_opt, state_opt, frames, summary})
      if (*single) {
        std::cerr << "glintvale run: " << single->get_name()
                  << " is for one scenario; a suite gives each its own fresh data folder\n";
        return scenario::exit_malformed;
      }
    suite->inputs = *inputs;
    // --keep-going is parsed into the single run's options, so it has to be carried over to the
    // suite.
    suite->keep_going = o->keep_going;
    if (*rerun_opt) suite->rerun_failed = *rerun;
    if (*shard_opt) {
      std::tie(suite->shard, suite->shards) = shard(*shard_text);
      // Catches both malformed text, which gives {0, 0}, and a slice count of zero such as "1/0".
      if (suite->shards == 0) {
        std::cerr << "glintvale run: --shard is K/N, the K-th of N slices, such as 2/4; found \""
                  << escape_controls(*shard_text) << "\"\n";
        return scenario::exit_malformed;
      }
    }
    // Listing plays nothing, so --list skips the report folder and the pages even when --report is
    // given.
    if (!*report_opt || suite->list)
      return scenario::run_suite(game_registry(), scenario::default_steps(), *suite, std::cout, std::cerr);
    if (!report_folder(*report_dir)) return scenario::exit_malformed;
    // The hooks below refer to this local object, which lives until the return statement has
    // finished, past the run_suite call that uses them.
    SuiteReport pages(*report_dir);
    suite->observer_for = [&pages](std::size_t i, const std::string& file) { return pages.observer_for(i, file); };
    suite->on_result = [&pages](std::size_t i, int code, const std::string& report) {
      pages.on_result(i, code, report);
    };
    // The suite runs first, as the argument; finish then receives its exit code and returns it
    // unchanged unless writing the report fails.
    return pages.finish(scenario::run_suite(game_registry(), scenario::default_steps(), *suite, std::cout, std::cerr));
  };
}

}  // namespace gv::cli
