#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/engine/errors.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "scenario/scenario.hpp"
#include "scenario/state.hpp"
#include "scenario/steps.hpp"
#include "scenario/summary.hpp"

namespace gv::scenario {

namespace {

namespace fs = std::filesystem;

// Ends the run with exit code 2; the message is complete (it names the file, and the step if any).
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Step {
  std::string kind;
  std::string note;
  Action action;
};

struct Scenario {
  std::string build_file;
  json first_scene;
  std::vector<Step> steps;
};

json read_json(const std::string& path, const char* what) {
  try {
    return read_json_file(path, what);
  } catch (const JsonFileError& e) {
    throw Malformed(e.what());
  }
}

std::string step_name(std::size_t number, const std::string& kind) {
  return "step " + std::to_string(number) + (kind.empty() ? "" : " (" + kind + ")");
}

// The top of the file: which build, which scene first, the list of steps (read later, once the
// build is known, so that scene names in steps are checked against it).
Scenario read_head(const std::string& file, const json& doc) {
  auto fail = [&](const std::string& reason) -> void { throw Malformed(file + ": " + reason); };
  if (!doc.is_object()) fail("a scenario is one JSON object: {\"build\": ..., \"scene\": ..., \"steps\": [...]}");
  for (const auto& [key, value] : doc.items())
    if (key != "build" && key != "scene" && key != "steps" && key != "description") fail("unknown key \"" + key + "\"");
  if (!doc.contains("build") || !doc["build"].is_string()) fail("\"build\" must name the build file (relative to the scenario)");
  if (!doc.contains("scene") || !(doc["scene"].is_string() || doc["scene"].is_number_integer()))
    fail("\"scene\" must name the first scene, or give its build index");
  if (!doc.contains("steps") || !doc["steps"].is_array()) fail("\"steps\" must be a list of steps");
  if (doc.contains("description") && !doc["description"].is_string()) fail("\"description\" must be a text");
  Scenario s;
  s.build_file = (fs::path(file).parent_path() / doc["build"].get<std::string>()).string();
  s.first_scene = doc["scene"];
  return s;
}

int first_scene_index(const std::string& file, const json& scene, const Build& build) {
  if (scene.is_string()) {
    const int index = build.index_of(scene.get<std::string>());
    if (index < 0) throw Malformed(file + ": the first scene " + brief(scene) + " is not in the build");
    return index;
  }
  const bool in_range = scene.is_number_unsigned() && scene.get<std::uint64_t>() < build.scenes.size();
  if (!in_range) throw Malformed(file + ": the first scene's build index " + brief(scene) + " is not in the build");
  return static_cast<int>(scene.get<std::uint64_t>());
}

void read_steps(const std::string& file, const json& list, const StepTable& table, const Registry& registry, const Build& build,
                Scenario& s) {
  // What is queued for the next frame and not yet delivered: 0 is the first scene's load.
  std::optional<std::size_t> pending = 0;
  const std::string add_frame = "; add {\"do\": \"frames\", \"count\": 1} before this step";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::size_t number = i + 1;
    const json& j = list[i];
    std::string kind;
    auto fail = [&](const std::string& reason) { throw Malformed(file + ": " + step_name(number, kind) + ": " + reason); };
    if (!j.is_object()) fail("a step is a JSON object such as {\"do\": \"frames\", \"count\": 1}, found " + brief(j));
    if (!j.contains("do") || !j["do"].is_string()) fail("missing \"do\": the kind of step, such as \"frames\"");
    const StepKind* k = table.find(j["do"].get<std::string>());
    if (!k) {
      std::string known;
      for (const std::string& n : table.names()) known += (known.empty() ? "" : ", ") + n;
      fail("unknown step " + brief(j["do"]) + " (steps: " + known + ")");
    }
    kind = k->name;
    if (j.contains("note") && !j["note"].is_string()) fail("\"note\" must be a text");
    Step step{kind, j.value("note", ""), nullptr};
    try {
      StepArgs args(j, registry, build);
      step.action = k->parse(args);
      args.finish();
    } catch (const ScenarioError& e) {
      fail(e.what());
    }
    switch (k->timing) {
      case Timing::queued:
        if (!pending) pending = number;
        break;
      case Timing::frames:
        pending.reset();
        break;
      case Timing::expects:
        if (pending == 0u) fail("no frame has run yet, so the first scene has not been entered" + add_frame);
        if (pending)
          fail("step " + std::to_string(*pending) + " queued events for the next frame and no frame has run since" + add_frame);
        break;
      case Timing::now:
        break;
    }
    s.steps.push_back(std::move(step));
  }
  if (pending == 0u) throw Malformed(file + ": no step runs a frame, so the first scene is never entered");
  if (pending)
    throw Malformed(file + ": step " + std::to_string(*pending) +
                    " queues events for the next frame, but no step after it runs a frame");
}

std::string prepare_data_folder(const std::optional<std::string>& wanted) {
  if (wanted) {
    std::error_code ec;
    fs::create_directories(*wanted, ec);
    if (!fs::is_directory(*wanted, ec)) throw Malformed("cannot use \"" + *wanted + "\" as the data folder: it is not a folder");
    // Once, here: components quote the folder's path (the store's "Error" line), and that is the full one.
    return fs::absolute(*wanted).lexically_normal().string();
  }
  std::string pattern = (fs::temp_directory_path() / "glintvale-run-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw Malformed("cannot make a fresh data folder in " + fs::temp_directory_path().string());
  return pattern;
}

// Crash-safe, like every write of the data folder: a temporary file beside it, renamed over it.
void write_state(Game& game, const std::string& path) {
  const std::string full = fs::absolute(path).lexically_normal().string();
  const std::string text = game_state(game).dump(2, ' ', false, json::error_handler_t::replace) + "\n";
  DataFolder(fs::path(full).parent_path().string()).replace(full, text);
}

int play(const Registry& registry, const StepTable& table, const Options& o, std::ostream& out, std::ostream& err) {
  const std::string& file = o.scenario;
  const json doc = read_json(file, "scenario file");
  Scenario s = read_head(file, doc);
  Build build = [&] {
    try {
      return load_build(registry, s.build_file);
    } catch (const SceneFileError& e) {
      throw Malformed(e.what());
    }
  }();
  const int first = first_scene_index(file, s.first_scene, build);
  read_steps(file, doc["steps"], table, registry, build, s);

  const std::string data = prepare_data_folder(o.data);
  Game game(registry, std::move(build), data);
  const RecordSnapshot files_before = o.summary ? record_snapshot(game.data()) : RecordSnapshot{};
  game.log().set_sink([&](const LogEntry& e) {
    if (o.quiet) return;
    if (o.frames) out << '[' << e.frame << "] ";
    out << log_line(e) << '\n';
  });
  game.load_scene(first);

  Run run(game);
  int code = exit_passed;
  std::string report;
  for (std::size_t i = 0; i < s.steps.size() && code == exit_passed; ++i) {
    const Step& step = s.steps[i];
    run.begin_step(i + 1);
    try {
      step.action(run);
    } catch (const ExpectationFailed& e) {
      code = exit_failed;
      report = file + ": " + step_name(i + 1, step.kind) + " failed at frame " + std::to_string(game.frame_count()) + "\n";
      // Each part escaped, so a text with a line break cannot pass for a line of its own.
      if (!step.note.empty()) report += "  note:     " + escape_controls(step.note) + "\n";
      report += "  what:     " + escape_controls(e.subject) + "\n  expected: " + escape_controls(e.expected) +
                "\n  found:    " + escape_controls(e.found) + "\n";
    } catch (const std::exception& e) {
      code = exit_malformed;
      report = file + ": " + step_name(i + 1, step.kind) + " at frame " + std::to_string(game.frame_count()) + ": " + escape_controls(e.what()) + "\n";
    }
  }
  out.flush();
  if (!report.empty()) err << "glintvale run: " << report;
  if (o.summary) write_summary(game, files_before, file, code, err);
  if (o.state) {
    try {
      write_state(game, *o.state);
    } catch (const std::exception& e) {
      err << "glintvale run: cannot write the state to " << quoted_text(*o.state) << ": " << escape_controls(e.what()) << "\n";
      code = exit_malformed;
    }
  }
  if (!o.data) err << "data folder: " << data << "\n";
  return code;
}

}  // namespace

int run(const Registry& registry, const StepTable& steps, const Options& options, std::ostream& out, std::ostream& err) {
  try {
    return play(registry, steps, options, out, err);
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
  return exit_malformed;
}

int run(const Registry& registry, const Options& options, std::ostream& out, std::ostream& err) {
  return run(registry, default_steps(), options, out, err);
}

}  // namespace gv::scenario
