#pragma once
// A scenario made from a timeline of inputs: what a recorded play session or a shrunk exploration
// hands back. The inputs are event steps (hold_keys, keys, tap, pointer, the ad player's choices)
// placed at the frame in which they take effect; the writer puts "frames" steps between them, so
// `glintvale run` replays them in the same frames.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace gv::scenario {

struct TimedInput {
  std::uint64_t frame = 1;  // the frame that delivers it, from 1
  nlohmann::json step;      // an event step as a scenario writes it: {"do": "hold_keys", "keys": [...]}
};

struct ScenarioOutline {
  std::string build;  // as the scenario file names it: relative to where the scenario is written
  std::string scene;
  std::string description;
  std::optional<std::string> local_time;                  // the top-level "local_time", when the run fixed its clock
  nlohmann::json files = nlohmann::json::array();         // the scenario's "files", laid before the first frame
  std::vector<TimedInput> inputs;                         // in the order delivered; frames never decrease
  std::uint64_t frames = 0;                               // frames played in all, at least the last input's frame
  nlohmann::json expectations = nlohmann::json::array();  // expect_* steps, checked after the last frame
};

// The scenario as JSON. Inputs of one frame keep their order. An input placed before an earlier
// one's frame, or at frame 0, is a std::invalid_argument: the timeline would not replay as played.
nlohmann::json scenario_json(const ScenarioOutline& outline);
// The same as text, one step a line so a person can read and edit it.
std::string scenario_text(const ScenarioOutline& outline);
// Writes the scenario crash-safe (a temporary file beside `path`, renamed over it), so a reader
// never sees half of one.
void write_scenario_file(const std::string& path, const ScenarioOutline& outline);

}  // namespace gv::scenario
