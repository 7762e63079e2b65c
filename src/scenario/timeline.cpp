/*
 * Turns inputs stamped with frame numbers into a scenario whose steps replay them in order.
 * scenario_json checks the timeline and fills the gaps with "frames" steps, scenario_text lays
 * that JSON out as text, and write_scenario_file passes the text on to be written. A timeline out
 * of order therefore throws before the file is touched.
 */
#include "scenario/timeline.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/json_file.hpp"

namespace gv::scenario {

namespace {

// The runner takes at most this many frames in one step.
constexpr std::uint64_t kMaxFramesPerStep = 1'000'000;

// 2,500,000 frames become steps of 1,000,000, 1,000,000 and 500,000; a count of 0 adds no step.
void add_frames(nlohmann::json& steps, std::uint64_t count) {
  for (; count > 0;) {
    const std::uint64_t n = std::min(count, kMaxFramesPerStep);
    steps.push_back({{"do", "frames"}, {"count", n}});
    count -= n;
  }
}

}  // namespace

nlohmann::json scenario_json(const ScenarioOutline& outline) {
  nlohmann::json steps = nlohmann::json::array();
  std::uint64_t played = 0;  // frames before the next input's frame
  for (const TimedInput& input : outline.inputs) {
    // Zero is tested first because the frame is unsigned and 0 - 1 would wrap to a huge number.
    if (input.frame == 0 || input.frame - 1 < played)
      throw std::invalid_argument("input at frame " + std::to_string(input.frame) + " comes after frame " +
                                  std::to_string(played + 1));
    // Stops one frame short, so the input is queued before the frame that delivers it. Inputs at
    // frames 3, 3 and 10 give 2 frames, two inputs, 7 frames, one input.
    add_frames(steps, input.frame - 1 - played);
    played = input.frame - 1;
    steps.push_back(input.step);
  }
  // Queued inputs need the frame that delivers them before anything looks at the game.
  const std::uint64_t last = outline.inputs.empty() ? 0 : outline.inputs.back().frame;
  // Taking the larger count keeps the subtraction from wrapping and leaves at least one frame
  // after the last input.
  add_frames(steps, std::max(outline.frames, last) - played);
  for (const nlohmann::json& e : outline.expectations) steps.push_back(e);

  nlohmann::json s = nlohmann::json::object();
  if (!outline.description.empty()) s["description"] = outline.description;
  s["build"] = outline.build;
  s["scene"] = outline.scene;
  if (outline.local_time) s["local_time"] = *outline.local_time;
  if (!outline.files.empty()) s["files"] = outline.files;
  s["steps"] = std::move(steps);
  return s;
}

std::string scenario_text(const ScenarioOutline& outline) {
  const nlohmann::json s = scenario_json(outline);
  // Keys in the order a scenario is read: what, where from, then what happens.
  static constexpr const char* kOrder[] = {"description", "build", "scene", "local_time", "files", "steps"};
  std::string out = "{\n";
  bool first = true;
  // A key missing from kOrder is dropped without an error, so a key added in scenario_json must be
  // added there too.
  for (const char* key : kOrder) {
    const auto it = s.find(key);
    if (it == s.end()) continue;
    out += first ? "  " : ",\n  ";
    first = false;
    out += nlohmann::json(key).dump() + ": ";
    if (it->is_array()) {
      out += "[";
      for (std::size_t i = 0; i < it->size(); ++i) out += (i ? ",\n    " : "\n    ") + (*it)[i].dump();
      out += it->empty() ? "]" : "\n  ]";
    } else {
      out += it->dump();
    }
  }
  out += "\n}\n";
  return out;
}

void write_scenario_file(const std::string& path, const ScenarioOutline& outline) {
  write_named_file(path, scenario_text(outline));
}

}  // namespace gv::scenario
