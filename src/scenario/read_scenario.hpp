#pragma once
// Reading a scenario file, all of it before anything runs: the head (build, first scene, files to
// lay, default delivery), every step through the step table, and the check of when each step
// takes effect (see docs/scenarios.md, "When things happen").
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/clock.hpp"
#include "platform/engine/json_file.hpp"
#include "scenario/files.hpp"
#include "scenario/observer.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

// Ends the run with exit code 2; the message is complete (it names the file, and the step if any).
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Step {
  std::string kind;
  std::string note;
  Action action;
  json source;           // as written
  bool expects = false;  // an expectation
  TextPlace place;       // where it is written in the scenario file
};

struct Scenario {
  std::shared_ptr<const Build> build;
  int first_scene = 0;
  std::string saved_game;       // a folder whose files are copied into the data folder first; empty for none
  std::vector<LaidFile> files;  // laid in the data folder before the first frame, after the saved game
  std::vector<Step> steps;
  std::vector<Watch> watch;             // values shown over frames in the report, beside the running coin sum
  std::optional<LocalTime> local_time;  // where the local clock starts; else at the machine's time
};

// `builds` gives the checked build of a build file (Options::builds); unset, it is loaded here.
Scenario read_scenario(const std::string& file, const StepTable& table, const Registry& registry,
                       const std::function<std::shared_ptr<const Build>(const std::string&)>& builds = {});

// "step 3 (frames)"
std::string step_name(std::size_t number, const std::string& kind);
// "FILE:LINE:COL: step 3 (frames)", the head of every message about one step.
std::string step_head(const std::string& file, std::size_t number, const Step& step);

}  // namespace gv::scenario
