
/*
 * Plays one scenario from its file to an exit code. `run` is the outer shell: it calls `play` and
 * turns whatever that throws into a message on `err` and exit code 2. `play` reads the whole
 * scenario, prepares the data folder, makes the `Game` on it, puts the saved game and the laid
 * files in, loads the first scene and then carries out the steps one by one. Reports pile up
 * during the steps and are printed after the last one, followed by the optional summary and state
 * file.
 */
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/log.hpp"
#include "scenario/observer.hpp"
#include "scenario/read_scenario.hpp"
#include "scenario/scenario.hpp"
#include "scenario/state.hpp"
#include "scenario/steps.hpp"
#include "scenario/summary.hpp"

namespace gv::scenario {

namespace {

namespace fs = std::filesystem;

// Gives the path of a usable folder or throws `Malformed`, whether the folder was asked for or is
// a fresh one.
std::string prepare_data_folder(const std::optional<std::string>& wanted) {
  if (wanted) {
    if (const std::string why = folder_problem(*wanted); !why.empty())
      throw Malformed("cannot use \"" + *wanted + "\" as the data folder: " + why);
    // Once, here: components quote the folder's path (the store's "Error" line), and that is the full one.
    return fs::absolute(*wanted).lexically_normal().string();
  }
  try {
    return make_fresh_folder("run");
  } catch (const std::runtime_error& e) {
    // Thrown on as `Malformed`, since `run` would announce a plain runtime_error as an "unexpected
    // failure".
    throw Malformed(e.what());
  }
}

std::string failure_report(const std::string& file, std::size_t number, const Step& step, std::uint64_t frame,
                           const ExpectationFailed& e) {
  std::string report = step_head(file, number, step) + " failed at frame " + std::to_string(frame) + "\n";
  // Each part escaped, so a text with a line break cannot pass for a line of its own.
  if (!step.note.empty()) report += "  note:     " + escape_controls(step.note) + "\n";
  return report + "  what:     " + escape_controls(e.subject) + "\n  expected: " + escape_controls(e.expected) +
         "\n  found:    " + escape_controls(e.found) + "\n";
}

// `fresh` is set to the folder made for the run when none was asked for, as soon as it exists.
int play(const Registry& registry, const StepTable& table, const Options& o, std::ostream& out, std::ostream& err,
         std::string& fresh) {
  const std::string& file = o.scenario;
  // Read before the data folder is prepared, so a scenario that is refused here gets no fresh
  // folder.
  Scenario s = read_scenario(file, table, registry, o.builds);

  const std::string data = prepare_data_folder(o.data);
  // Set before the game is made: if anything below throws, `run` can still tell where the folder
  // is.
  if (!o.data) fresh = data;
  // The build is handed over here, so `s.build` must not be read further down.
  Game game(registry, std::move(s.build), data);
  if (s.local_time) game.clock().set(*s.local_time);
  try {
    if (!s.saved_game.empty()) copy_saved_game(game.data(), s.saved_game);
  } catch (const std::exception& e) {
    throw Malformed(file + ": cannot copy the saved game " + quoted_text(s.saved_game) +
                    " into the data folder: " + e.what());
  }
  try {
    lay_files(game.data(), s.files);
  } catch (const std::exception& e) {
    throw Malformed(file + ": cannot lay the scenario's files in the data folder: " + e.what());
  }
  // The run's folder is its own: nothing but the game changes it while the steps run.
  game.data().remember_presence(true);
  // Taken after the saved game and the laid files are in, so these count as the starting point and
  // not as the game's own changes.
  const RecordSnapshot files_before = o.summary ? record_snapshot(game.data()) : RecordSnapshot{};
  Observer* watcher = o.observer;
  // In place before load_scene, so what is logged from there on reaches it. The watcher hears of
  // entries in a quiet run too; only the printing stops.
  if (!o.quiet || watcher)
    game.log().set_sink([&](const LogEntry& e) {
      if (watcher) watcher->log(e);
      if (o.quiet) return;
      if (o.frames) out << '[' << e.frame << "] ";
      out << log_line(e) << '\n';
    });
  game.load_scene(s.first_scene);

  Run run(game);
  if (watcher) {
    std::vector<StepInfo> infos;
    for (const Step& step : s.steps)
      infos.push_back({step.kind, step.note, step.source, step.expects, place_text(file, step.place)});
    watcher->begin(game, file, infos, s.watch);
    run.on_frame([&] { watcher->frame(game); });
  }
  int code = exit_passed;
  std::vector<std::string> reports;
  // A step that cannot be carried out ends the loop even with `keep_going`. With it, a failure in
  // step 2 and a pass in step 3 still give exit code 1; an error in step 4 then raises that to 2.
  for (std::size_t i = 0; i < s.steps.size() && code != exit_malformed; ++i) {
    const Step& step = s.steps[i];
    run.begin_step(i + 1);
    Outcome outcome = Outcome::passed;
    try {
      step.action(run);
    } catch (const StopRun&) {
      // Leaves the loop with the code the earlier steps gave, and without a step_done for this
      // step.
      break;
    } catch (const ExpectationFailed& e) {
      // Caught ahead of std::exception, its base: the other way round every failed expectation
      // would count as an error.
      code = exit_failed;
      outcome = Outcome::failed;
      reports.push_back(failure_report(file, i + 1, step, game.frame_count(), e));
    } catch (const std::exception& e) {
      code = exit_malformed;
      outcome = Outcome::error;
      reports.push_back(step_head(file, i + 1, step) + " at frame " + std::to_string(game.frame_count()) + ": " +
                        escape_controls(e.what()) + "\n");
    }
    // Both failing branches above add a report, so the last one belongs to this step.
    if (watcher) watcher->step_done(game, i + 1, outcome, outcome == Outcome::passed ? std::string() : reports.back());
    if (outcome == Outcome::failed && !o.keep_going) break;
  }
  if (watcher) watcher->end(game, code);
  if (o.frames_run) *o.frames_run = game.frame_count();
  // Log lines go out before the reports, also when both streams end in the same place.
  out.flush();
  for (const std::string& report : reports) err << "glintvale run: " << report;
  if (o.summary) write_summary(game, files_before, file, code, err);
  if (o.state) {
    try {
      write_state(game, *o.state);
    } catch (const std::exception& e) {
      err << "glintvale run: cannot write the state to " << quoted_text(*o.state) << ": " << escape_controls(e.what())
          << "\n";
      // A state file that cannot be written turns even a passed run into exit code 2.
      code = exit_malformed;
    }
  }
  return code;
}

}  // namespace

std::string folder_problem(const std::string& path) {
  // Two error codes, so that looking at the path does not wipe out the reason why making it
  // failed.
  std::error_code made, looked;
  fs::create_directories(path, made);
  const fs::file_status there = fs::status(path, looked);
  // What is at the path decides, not whether create_directories complained.
  if (fs::is_directory(there)) return {};
  if (fs::exists(there) || !made) return "it is not a folder";
  return made.message();
}

int run(const Registry& registry, const StepTable& steps, const Options& options, std::ostream& out,
        std::ostream& err) {
  // Kept out here because `play` may throw after making the folder and then returns nothing.
  std::string fresh;
  // Told whenever one was made, also when the run ends in an error.
  auto tell_folder = [&] {
    if (!fresh.empty()) err << "data folder: " << escape_controls(fresh) << "\n";
  };
  try {
    const int code = play(registry, steps, options, out, err, fresh);
    tell_folder();
    return code;
  } catch (const Malformed& e) {
    out.flush();
    err << "glintvale run: " << escape_controls(e.what()) << "\n";
  } catch (const std::exception& e) {
    out.flush();
    err << "glintvale run: unexpected failure: " << escape_controls(e.what()) << "\n";
  } catch (...) {
    out.flush();
    err << "glintvale run: unexpected failure\n";
  }
  tell_folder();
  return exit_malformed;
}

int run(const Registry& registry, const Options& options, std::ostream& out, std::ostream& err) {
  return run(registry, default_steps(), options, out, err);
}

}  // namespace gv::scenario
