#pragma once
// Watching a run from outside, for the report and for pictures at a frame: the runner tells an
// observer what the scenario holds, every log entry, every frame and every step's outcome.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/codec.hpp"
#include "platform/engine/game.hpp"

namespace gv::scenario {

// One value the scenario watches over frames: a label's text, or a component's field.
struct Watch {
  std::string object;
  std::string component;  // empty for a label
  std::string field;
  std::string title() const { return component.empty() ? "label " + object : object + "." + component + "." + field; }
};

struct StepInfo {
  std::string kind;
  std::string note;
  json source;           // the step as written
  bool expects = false;  // an expectation: it looks at the game
  std::string place;     // "FILE:LINE:COL" where it is written
};

enum class Outcome { passed, failed, error };

// Thrown by an observer to end the run where it is, as passed so far (a picture at frame N).
struct StopRun {};

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void begin(Game&, const std::string& /*scenario*/, const std::vector<StepInfo>&, const std::vector<Watch>&) {}
  virtual void log(const LogEntry&) {}
  virtual void frame(Game&) {}
  // `number` from 1; `report` says what failed.
  virtual void step_done(Game&, std::size_t /*number*/, Outcome, const std::string& /*report*/) {}
  virtual void end(Game&, int /*code*/) {}
};

}  // namespace gv::scenario
