/*
 * The machinery under every step, in two phases. While a scenario is read, a step's function takes
 * its keys through `StepArgs`, which checks type and range, fails with the key at fault and
 * remembers which keys were used, so that `finish` can refuse the rest. The function gives back an
 * action, which later works on a `Run`: that finds objects, plays frames and keeps the log mark.
 * Frames played through `Run` all pass through `one_frame`, where the limit and the frame checks
 * sit. `default_steps` joins the groups of steps into one table.
 */
#include "scenario/steps.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/near_names.hpp"

namespace gv::scenario {

// On one line. Invalid UTF-8 is replaced, since a throw here would hide the message being put
// together.
std::string show(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

std::string brief(const json& j) {
  constexpr std::size_t most = 80;
  std::string s = show(j);
  // Counted in bytes: 80 stay whole, 81 become the first 80 and three dots.
  if (s.size() > most) s = s.substr(0, most) + "...";
  return s;
}

std::string number_text(double v) {
  std::string s = json(v).dump();
  // A double that is whole prints as "5.0" and is shown as "5"; "0.5" stays.
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

// The base is initialised first, so the message is built from the three texts before they are
// moved into the members.
ExpectationFailed::ExpectationFailed(std::string s, std::string e, std::string f)
    : std::runtime_error(s + ": expected " + e + ", found " + f),
      subject(std::move(s)),
      expected(std::move(e)),
      found(std::move(f)) {}

void expect_value(const std::string& subject, const json& expected, const json& found) {
  // Numbers compare by value, so 1 equals 1.0, but with no tolerance: a caller with engine floats
  // has to run `tidy_floats` on both sides first.
  if (expected != found) throw ExpectationFailed(subject, show(expected), show(found));
}

// ---------------------------------------------------------------- step keys

namespace {
// JSON whole numbers come as signed or unsigned; either must fit 64 signed bits.
bool whole(const json& j, std::int64_t& out) {
  // Asked first because an unsigned number also counts as an integer in this library; read
  // straight as signed, 9223372036854775808 would come out negative.
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(INT64_MAX)) return false;
    out = static_cast<std::int64_t>(u);
    return true;
  }
  // Refuses 3.0 as well: a number written with a fraction is not taken for a whole one.
  if (!j.is_number_integer()) return false;
  out = j.get<std::int64_t>();
  return true;
}
}  // namespace

StepArgs::StepArgs(const json& step, const Registry& registry, const Build& build)
    : step_(step), registry_(registry), build_(build) {}

const json& StepArgs::need(const char* key) {
  // Noted even before the key is known to be there, so that `finish` can offer it as a suggestion
  // for an unknown key.
  asked_.insert(key);
  if (!step_.contains(key)) {
    // A key written but misspelt reads as this one missing: name it.
    for (const auto& [written, value] : step_.items())
      if (!used_.count(written) && !near_names(written, {key}).empty())
        fail_at(written,
                std::string("missing \"") + key + "\"; \"" + written + "\" is written: a slip for \"" + key + "\"?");
    fail(std::string("missing \"") + key + "\"");
  }
  // From here on `finish` accepts the key. The reference returned points into the step's JSON.
  used_.insert(key);
  return step_[key];
}

std::string StepArgs::text(const char* key) {
  const json& j = need(key);
  if (!j.is_string()) fail_at(key, std::string("\"") + key + "\" must be a text, found " + brief(j));
  return j.get<std::string>();
}

std::optional<std::string> StepArgs::optional_text(const char* key) {
  // The optional readers differ from the plain ones only for an absent key; a key that is written
  // gets the same checks and fails in the same way.
  if (!has(key)) return std::nullopt;
  return text(key);
}

bool StepArgs::boolean(const char* key) {
  const json& j = need(key);
  if (!j.is_boolean()) fail_at(key, std::string("\"") + key + "\" must be true or false, found " + brief(j));
  return j.get<bool>();
}

std::optional<bool> StepArgs::optional_boolean(const char* key) {
  if (!has(key)) return std::nullopt;
  return boolean(key);
}

// Both ends are allowed. With a range of 1 to 10, the values 0, 11, 2.0 and "2" are all refused.
std::int64_t StepArgs::integer(const char* key, std::int64_t min, std::int64_t max) {
  const json& j = need(key);
  std::int64_t v = 0;
  if (!whole(j, v) || v < min || v > max)
    fail_at(key, std::string("\"") + key + "\" must be a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", found " + brief(j));
  return v;
}

std::optional<std::int64_t> StepArgs::optional_integer(const char* key, std::int64_t min, std::int64_t max) {
  if (!has(key)) return std::nullopt;
  return integer(key, min, max);
}

double StepArgs::number(const char* key, double min, bool min_allowed, double max) {
  const json& j = need(key);
  // Worded to fit both messages below: a minimum of 0 that is not allowed itself reads "a number
  // above 0". The upper part is left out when `max` is the largest double, which stands for no
  // limit.
  const std::string bound = std::string(min_allowed ? " of at least " : " above ") + number_text(min) +
                            (max < std::numeric_limits<double>::max() ? " and at most " + number_text(max) : "");
  if (!j.is_number()) fail_at(key, std::string("\"") + key + "\" must be a number" + bound + ", found " + brief(j));
  const double v = j.get<double>();
  // The finite check is needed for NaN, for which each of the comparisons after it would be false.
  if (!std::isfinite(v) || v < min || (!min_allowed && v == min) || v > max)
    fail_at(key, std::string("\"") + key + "\" must be a number" + bound + ", found " + brief(j));
  return v;
}

std::vector<std::string> StepArgs::texts(const char* key, bool allow_empty) {
  const json& j = need(key);
  // An empty list passes only where the caller allows it, as a step expecting no names at all
  // must.
  if (!j.is_array() || (j.empty() && !allow_empty))
    fail_at(key, std::string("\"") + key + "\" must be a " + (allow_empty ? "" : "non-empty ") +
                     "list of texts, found " + brief(j));
  std::vector<std::string> out;
  for (const json& e : j) {
    if (!e.is_string())
      fail_at(key, std::string("\"") + key + "\" must be a list of texts, found " + brief(e) + " in it");
    out.push_back(e.get<std::string>());
  }
  return out;
}

std::optional<std::vector<std::string>> StepArgs::optional_texts(const char* key) {
  if (!has(key)) return std::nullopt;
  return texts(key);
}

std::optional<json> StepArgs::optional_value(const char* key) {
  if (!has(key)) return std::nullopt;
  return need(key);
}

// Gives a build index either way. A name is looked up in the build; a number must lie from 0 to
// one below the scene count, so with 3 scenes 2 is the last.
int StepArgs::scene(const char* key) {
  const json& j = need(key);
  if (j.is_string()) {
    const int index = build_.index_of(j.get<std::string>());
    if (index < 0) fail_at(key, "scene " + brief(j) + " is not in the build");
    return index;
  }
  if (std::int64_t n = 0; whole(j, n)) {
    if (n < 0 || n >= static_cast<std::int64_t>(build_.scenes.size()))
      fail_at(key, "build index " + brief(j) + " is not in the build (it has " + std::to_string(build_.scenes.size()) +
                       " scenes)");
    return static_cast<int>(n);
  }
  fail_at(key, std::string("\"") + key + "\" must be a scene name or build index, found " + brief(j));
}

// Call it after the step's function has read its keys: a key counts as known only once it was
// used, so an earlier call would refuse good ones.
void StepArgs::finish() const {
  for (const auto& [key, value] : step_.items())
    if (!used_.count(key))
      fail_at(key, "unknown key \"" + key + "\" for this step" + did_you_mean(key, {asked_.begin(), asked_.end()}));
}

// ---------------------------------------------------------------- the running scenario

namespace {
// Shared by fields and queries: the two member pointers choose which list of the type is named in
// the message and which lookup is used. `kind` is both the word in the message and the step key
// the failure points at, so it has to match the key's name in the scenario.
template <class Desc>
const Desc& registered(const StepArgs& a, const std::string& component, const std::string& name, const char* kind,
                       const char* kinds, std::vector<Desc> TypeInfo::*all,
                       const Desc* (TypeInfo::*find)(std::string_view) const) {
  const TypeInfo* type = a.registry().find(component);
  if (!type)
    a.fail_at("component", "no component type named \"" + component + "\"" + type_hint(a.registry(), component));
  if (const Desc* d = (type->*find)(name)) return *d;
  std::string names;
  std::vector<std::string> known;
  for (const Desc& d : type->*all) {
    names += (names.empty() ? "" : ", ") + d.name;
    known.push_back(d.name);
  }
  a.fail_at(kind, component + " has no " + kind + " \"" + name + "\"" + did_you_mean(name, known) + " (" +
                      (names.empty() ? "it has none" : "its " + std::string(kinds) + ": " + names) + ")");
}
}  // namespace

std::string type_hint(const Registry& registry, const std::string& type) {
  return did_you_mean(type, registry.type_names());
}

const FieldDesc& registered_field(const StepArgs& a, const std::string& component, const std::string& field) {
  return registered(a, component, field, "field", "fields", &TypeInfo::fields, &TypeInfo::field);
}

const QueryDesc& registered_query(const StepArgs& a, const std::string& component, const std::string& query) {
  return registered(a, component, query, "query", "queries", &TypeInfo::queries, &TypeInfo::query);
}

// Looked up when the step runs, not when it is read, since objects come and go. A missing one is a
// ScenarioError and not a failed expectation, so the run ends with exit code 2.
GameObject& Run::object(const std::string& name) const {
  if (GameObject* o = game_.find(name)) return *o;
  std::string where = game_.scene_name().empty() ? "before the first scene has been entered (no frame has run yet)"
                                                 : "in scene \"" + game_.scene_name() + "\"";
  std::vector<std::string> names;
  for (const GameObject* o : game_.objects()) names.push_back(o->name());
  throw ScenarioError("no object named \"" + name + "\" " + where + did_you_mean(name, names));
}

Component& Run::component(GameObject& o, const std::string& type) const {
  if (Component* c = o.component_named(type)) return *c;
  throw ScenarioError("object \"" + o.name() + "\" has no component " + type);
}

void Run::one_frame() {
  // Counted before the frame is played: exactly `max_frames_per_step` frames are allowed, and the
  // next one throws without touching the game.
  if (++frames_in_step_ > max_frames_per_step)
    throw ScenarioError("the step would run more than " + std::to_string(max_frames_per_step) + " frames");
  game_.step();
  // Goes ahead of the checks, so it is also told of the frame in which a check then throws.
  if (after_frame_) after_frame_();
  // A check reports by throwing, which ends the step at this frame and skips the checks after it.
  for (const auto& check : frame_checks_) check();
}

void Run::frames(std::int64_t n) {
  // Zero or a negative count plays nothing.
  for (std::int64_t i = 0; i < n; ++i) one_frame();
}

void Run::seconds(Clock clock, double s) {
  // Same tolerance as the engine's timers, so "1 second" at 1/60 s per frame is 60 frames.
  auto now = [&] { return clock == Clock::scaled ? game_.time() : game_.real_time(); };
  // The end is fixed once from the clock's present value, so rounding in single frames does not
  // shift it.
  const double until = now() + s;
  // Sixty steps of 1/60 can add up to a hair under 1; without the small allowance a 61st frame
  // would be played.
  while (now() + 1e-9 < until) {
    // Asked before every frame, because the game may stop its time halfway through the wait.
    // Otherwise the loop would go on until the frame limit and end with a less helpful message.
    // Real seconds pass regardless.
    if (clock == Clock::scaled && game_.time_scale() <= 0)
      throw ScenarioError("game time stands still (time scale " + number_text(game_.time_scale()) +
                          "), so scaled seconds never pass");
    one_frame();
  }
}

std::vector<LogEntry> Run::log_since_mark() const {
  try {
    return game_.log().since(log_mark_);
  } catch (const LogWindowExceeded& e) {
    // Lines since the mark that the log no longer holds make the check impossible, so this is an
    // error and not an empty list that could pass for silence.
    throw ScenarioError("cannot check the " + log_mark_description() + ": " + e.what() +
                        "; check it in shorter stretches, or move the mark with mark_log");
  }
}

void Run::move_log_mark() {
  // The mark is the count of entries written so far, so only later ones are returned after it.
  log_mark_ = game_.log().written();
  log_mark_step_ = step_;
}

std::string Run::log_mark_description() const {
  // Steps are numbered from 1, which leaves 0 to mean that no step has moved the mark.
  return log_mark_step_ == 0 ? "log lines since the start" : "log lines since step " + std::to_string(log_mark_step_);
}

std::string log_line(const LogEntry& e) { return e.level == LogLevel::error ? "error: " + e.text : e.text; }

// ---------------------------------------------------------------- the table

void StepTable::add(StepKind kind) {
  // Copied first, since `kind` is moved away in the next line and the name is still needed as key
  // and in the message.
  const std::string name = kind.name;
  if (!kinds_.emplace(name, std::move(kind)).second) throw std::logic_error("step \"" + name + "\" added twice");
}

const StepKind* StepTable::find(std::string_view name) const {
  auto it = kinds_.find(name);
  return it == kinds_.end() ? nullptr : &it->second;
}

std::vector<std::string> StepTable::names() const {
  std::vector<std::string> out;
  for (const auto& [name, kind] : kinds_) out.push_back(name);
  return out;
}

const StepTable& default_steps() {
  // Built at the first call and shared afterwards. A name that two groups both add throws
  // std::logic_error from `add` during that call, so a clash shows up at once.
  static const StepTable table = [] {
    StepTable t;
    add_time_steps(t);
    add_event_steps(t);
    add_tap_steps(t);
    add_expectation_steps(t);
    add_media_steps(t);
    add_character_steps(t);
    add_file_steps(t);
    add_field_steps(t);
    add_log_steps(t);
    add_physics_steps(t);
    add_ad_steps(t);
    add_rule_steps(t);
    add_stand_in_steps(t);
    return t;
  }();
  return table;
}

}  // namespace gv::scenario
