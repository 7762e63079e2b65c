#pragma once
// The step set of scenarios: a table from step name (the step's "do") to its kind. A kind reads its
// step's keys once, before anything runs, and returns the action the runner carries out in turn.
// Families of steps add themselves in default_steps() (steps.cpp); a family for the ad network or
// the phone is one more add_*_steps function there.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/game.hpp"
#include "platform/engine/registry.hpp"

namespace gv::scenario {

// A value as JSON text for messages and reports; never throws, even for texts that are not UTF-8.
std::string show(const json& j);
// The same, cut after 80 characters, for a value quoted in an error.
std::string brief(const json& j);
// A number as people write it: 0.5, 2 (not 2.0).
std::string number_text(double v);

// A scenario that cannot be carried out: malformed, or naming what the running game lacks.
struct ScenarioError : std::runtime_error {
  explicit ScenarioError(const std::string& what, std::string at_key = {})
      : std::runtime_error(what), key(std::move(at_key)) {}
  std::string key;  // the step's key at fault, when it is one key's value (or an unknown key)
};

// An expectation that did not hold: what was looked at, what the scenario expected, what was found.
struct ExpectationFailed : std::runtime_error {
  ExpectationFailed(std::string subject, std::string expected, std::string found);
  std::string subject, expected, found;
};

// Throws ExpectationFailed showing both values as JSON when they differ.
void expect_value(const std::string& subject, const json& expected, const json& found);

// When a step takes effect. Checked before anything runs: an expectation may not look at the game
// while events queued for the next frame are still waiting, and a scenario may not end that way.
enum class Timing {
  now,      // at once (settings, set_label, mark_log)
  queued,   // in the next frame (contacts, calls, presses, input, scene loads)
  frames,   // runs frames, delivering what was queued
  expects,  // looks at the game
  enters,   // enters the first scene before the first frame (start)
};

// Where a queued event lands in the next frame, in the engine's frame order. Within one frame the
// engine delivers by phase, so a scenario that writes them in another order is refused.
enum class Phase {
  none,          // not an event
  handoff,       // the ad network's events: handed to the main thread before anything else
  scene_change,  // load_scene: first in the frame; drops what was queued in the old scene
  contacts,
  calls,  // routine calls and button presses, in the order written
  input,  // keys and pointer: held state that the frame's routines read
};

// The keys of one step, read by type. Every getter names the key in its error; finish() refuses
// keys that no getter asked for, so a misspelt optional key is an error rather than ignored.
class StepArgs {
 public:
  StepArgs(const json& step, const Registry& registry, const Build& build);

  const Registry& registry() const { return registry_; }
  const Build& build() const { return build_; }

  bool has(const char* key) const {
    asked_.insert(key);
    return step_.contains(key);
  }
  std::string text(const char* key);
  std::optional<std::string> optional_text(const char* key);
  bool boolean(const char* key);
  std::optional<bool> optional_boolean(const char* key);
  std::int64_t integer(const char* key, std::int64_t min, std::int64_t max);
  std::optional<std::int64_t> optional_integer(const char* key, std::int64_t min, std::int64_t max);
  // A finite number above `min` (or at least `min` when `min_allowed`), and at most `max`.
  double number(const char* key, double min, bool min_allowed, double max = std::numeric_limits<double>::max());
  // A list of texts, non-empty unless `allow_empty`.
  std::vector<std::string> texts(const char* key, bool allow_empty = false);
  std::optional<std::vector<std::string>> optional_texts(const char* key);
  // Any value; the kind checks it itself.
  std::optional<json> optional_value(const char* key);
  // A scene of the build, by name or build index; returns the build index.
  int scene(const char* key);

  [[noreturn]] void fail(const std::string& reason) const { throw ScenarioError(reason); }
  // The same for what is wrong with one key's value, so that the error points at that key.
  [[noreturn]] void fail_at(const std::string& key, const std::string& reason) const {
    throw ScenarioError(reason, key);
  }
  void finish() const;

 private:
  const json& need(const char* key);
  const json& step_;
  const Registry& registry_;
  const Build& build_;
  std::set<std::string, std::less<>> used_{"do", "note"};
  mutable std::set<std::string, std::less<>> asked_;  // every key the kind looked for, for "did you mean"
};

// "; did you mean \"Label\"?" for a component type the registry lacks, or empty.
std::string type_hint(const Registry& registry, const std::string& type);

// A field (a query) of the registry by component type and name; a ScenarioError listing the
// type's fields (queries) when it has no such one.
const FieldDesc& registered_field(const StepArgs& a, const std::string& component, const std::string& field);
const QueryDesc& registered_query(const StepArgs& a, const std::string& component, const std::string& query);

// The running scenario as actions see it.
class Run {
 public:
  enum class Clock { scaled, real };
  // Upper bound on the frames of one step, so that a slip such as a tiny time scale ends clearly.
  static constexpr std::int64_t max_frames_per_step = 1'000'000;

  explicit Run(Game& game) : game_(game) {}

  Game& game() { return game_; }

  // Named things of the running game; a ScenarioError when there is none.
  GameObject& object(const std::string& name) const;
  Component& component(GameObject& object, const std::string& type) const;
  template <class T>
  T& part(const std::string& object_name) const {
    GameObject& o = object(object_name);
    if (T* t = o.get_component<T>()) return *t;
    throw ScenarioError("object \"" + object_name + "\" has no " + kind_name<T>());
  }

  void frames(std::int64_t n);
  // Runs frames until `s` seconds of the clock have passed.
  void seconds(Clock clock, double s);

  // The log entries written since the mark: the start, or where the last log check or mark_log
  // left it.
  std::vector<LogEntry> log_since_mark() const;
  void move_log_mark();
  std::string log_mark_description() const;

  // Called after every frame (the runner's observer).
  void on_frame(std::function<void()> f) { after_frame_ = std::move(f); }
  // Checks after every frame from now on, once the observer has seen it; a check that throws
  // ExpectationFailed fails the step that ran the frame.
  void add_frame_check(std::function<void()> check) { frame_checks_.push_back(std::move(check)); }

  // The runner tells which step is running.
  void begin_step(std::size_t number) {
    step_ = number;
    frames_in_step_ = 0;
  }

 private:
  void one_frame();
  Game& game_;
  std::function<void()> after_frame_;
  std::vector<std::function<void()>> frame_checks_;
  std::size_t step_ = 0;
  std::int64_t frames_in_step_ = 0;
  std::uint64_t log_mark_ = 0;     // number of the first log entry not yet looked at
  std::size_t log_mark_step_ = 0;  // 0: the start of the run
};

// One printed log line: the text as written, errors behind "error: ".
std::string log_line(const LogEntry& entry);

using Action = std::function<void(Run&)>;

struct StepKind {
  std::string name;
  Timing timing = Timing::now;
  std::function<Action(StepArgs&)> parse;
  Phase phase = Phase::none;  // for queued steps
  bool at_once = false;       // a queued step that may instead be delivered at once ("delivery": "now")
};

class StepTable {
 public:
  // A name added twice is a programming error: std::logic_error.
  void add(StepKind kind);
  const StepKind* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, StepKind, std::less<>> kinds_;
};

// Every built-in step.
const StepTable& default_steps();
void add_time_steps(StepTable& table);
void add_event_steps(StepTable& table);
// Touches at a point of the screen or an object's centre.
void add_tap_steps(StepTable& table);
void add_expectation_steps(StepTable& table);
// The phone's hand-offs and the saved pictures.
void add_media_steps(StepTable& table);
// Setting and expecting the character framework's values.
void add_character_steps(StepTable& table);
// Laying, removing and checking files of the data folder.
void add_file_steps(StepTable& table);
// Setting a registered component field of a named object, as a scene file would.
void add_field_steps(StepTable& table);
void add_log_steps(StepTable& table);
// Placing and walking objects, body velocities, the 2D world's settings, positions and contacts.
void add_physics_steps(StepTable& table);
// The test ad network's outcomes, the player's actions on a shown ad, and the ads' states.
void add_ad_steps(StepTable& table);
// `check_rules`: the game's own rules (explore/rules.hpp) checked after every frame from then on.
void add_rule_steps(StepTable& table);
// What the ad SDK was asked, by unit: {"requests": N, "shows": M, "request_states": [{"state",
// "history"}, ...]}, as expect_ad_network reads it and the state file shows it.
json ad_network_json(Game& game);
// Standing in for the rest of the game (objects switched, components switched, objects destroyed)
// and checks of the level manager's requests and of class-level references.
void add_stand_in_steps(StepTable& table);

// A class-level reference as scenarios and the state file show it: the name of the object whose
// component it holds, or null.
json class_value_json(Game& game, const Registry::ClassValue& read);

}  // namespace gv::scenario
