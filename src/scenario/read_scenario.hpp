#pragma once
// Reading a scenario file, all of it before anything runs: the head (build, first scene, files to
// lay, default delivery), every step through the step table, and the check of when each step
// takes effect (see docs/scenarios.md, "When things happen").
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/clock.hpp"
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
  json source;            // as written
  bool expects = false;   // an expectation
};

struct Scenario {
  Build build;
  int first_scene = 0;
  std::vector<LaidFile> files;  // laid in the data folder before the first frame
  std::vector<Step> steps;
  std::vector<Watch> watch;     // values shown over frames in the report, beside the running coin sum
  std::optional<LocalTime> local_time;  // where the local clock starts; else at the machine's time
};

Scenario read_scenario(const std::string& file, const StepTable& table, const Registry& registry);

// "step 3 (frames)"
std::string step_name(std::size_t number, const std::string& kind);

}  // namespace gv::scenario
