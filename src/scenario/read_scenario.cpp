/*
 * Reads a scenario file into a Scenario whose steps are actions ready to run, and refuses a faulty
 * one before any step is carried out. The JSON is read together with the places of its parts, so
 * that a Malformed error can point at the key concerned. The head is checked first, since it names
 * the build; the first scene, laid files and steps are then read against that build, and watches
 * against the registry. While the steps are read in order, a Pending follows what they would leave
 * queued for the next frame and turns down orders the engine would not keep.
 */
#include "scenario/read_scenario.hpp"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/near_names.hpp"

namespace gv::scenario {

namespace {

namespace fs = std::filesystem;

// Fills `places` as it reads; the later checks look up JSON pointers such as "/steps/0" in it to
// say where a fault is written.
json read_json(const std::string& path, const char* what, JsonPlaces& places) {
  try {
    return read_json_file(path, what, &places);
  } catch (const JsonFileError& e) {
    throw Malformed(e.what());
  }
}

// The two phases whose events a scene change in the same frame drops, and whose order among
// themselves matters.
bool is_event(Phase p) { return p == Phase::contacts || p == Phase::calls; }

// What is queued for the next frame as the steps are read. Refuses what that frame would deliver in
// another order than written, or drop, and looks that cannot see what was queued.
class Pending {
 public:
  // An empty text when the step may come here, otherwise why not.
  std::string admit(std::size_t number, const std::string& kind, Timing timing, Phase phase, bool at_once) {
    // Only a queued step gets past this switch to the checks below; the other timings are decided
    // inside it.
    switch (timing) {
      case Timing::frames:
        // Running a frame enters the first scene if need be and delivers what was waiting, so the
        // steps after it start with an empty queue.
        entered_ = true;
        queued_.clear();
        return {};
      case Timing::now:
        // Leaves the queue and entered_ as they are, so such a step may stand anywhere, even
        // before the first frame or between queued steps.
        return {};
      case Timing::enters:
        if (entered_) return "the first scene has been entered already; \"start\" comes before the first frame";
        if (!queued_.empty())
          return "step " + std::to_string(queued_.front().number) +
                 " queued events for the first frame, which \"start\" does not run";
        entered_ = true;
        return {};
      // An expectation needs an entered scene and an empty queue; otherwise it would look at the
      // game before the events written above it had any effect.
      case Timing::expects:
        if (!entered_) return not_entered;
        if (!queued_.empty())
          return "step " + std::to_string(queued_.front().number) +
                 " queued events for the next frame and no frame has run since" + add_frame;
        return {};
      case Timing::queued:
        break;
    }
    // A step delivered at once is not added to the queue, but it would overtake what is already
    // there. Waiting contacts, calls or a scene change therefore refuse it, while a waiting
    // handoff does not.
    if (at_once) {
      if (!entered_) return not_entered;
      for (const Queued& q : queued_)
        if (is_event(q.phase) || q.phase == Phase::scene_change)
          return "delivered at once, it would run before what " + name(q) +
                 " queued for the next frame; add a frame between them, or deliver both at once";
      return {};
    }
    // The new step is compared with all that wait, not just the last one. The order these checks
    // keep within a frame is handoff, scene change, contacts, calls: steps written in that order
    // fit in one frame, except that a contact or call cannot share it with a scene change, on
    // either side.
    for (const Queued& q : queued_) {
      if (phase == Phase::handoff && (is_event(q.phase) || q.phase == Phase::scene_change))
        return "the next frame hands the ad network's events over before its scene change, contacts and calls, so this "
               "step "
               "would come before " +
               name(q) + ", against the order written; add a frame between them";
      if (phase == Phase::scene_change && is_event(q.phase))
        return "the scene change comes first in the next frame and drops what " + name(q) +
               " queued; add a frame before this step";
      if (q.phase == Phase::scene_change && is_event(phase))
        return name(q) +
               " changes the scene first in the next frame, which drops this step's event; add a frame after step " +
               std::to_string(q.number);
      // Compares by the declaration order of Phase, so contacts must stand before calls there. A
      // contact after a waiting call is refused; a call after a contact passes, and so do two
      // calls, because equal phases keep their written order.
      if (is_event(phase) && is_event(q.phase) && q.phase > phase)
        return "the next frame delivers contacts before calls and presses, so this step would come before " + name(q) +
               ", against the order written; add a frame between them, or deliver both at once";
    }
    // Reached only when no check objected. The entry stays until a step that runs frames clears
    // the queue.
    queued_.push_back({number, kind, phase});
    return {};
  }

  // What is still waiting when the steps end.
  std::string at_end() const {
    // This refuses an empty list of steps as well. A "start" step is enough to pass, since it sets
    // entered_ too.
    if (!entered_) return "no step runs a frame, so the first scene is never entered";
    if (!queued_.empty())
      return "step " + std::to_string(queued_.front().number) +
             " queues events for the next frame, but no step after it runs a frame";
    return {};
  }

 private:
  struct Queued {
    std::size_t number;
    std::string kind;
    Phase phase;
  };
  static std::string name(const Queued& q) { return step_name(q.number, q.kind); }
  static constexpr const char* add_frame = "; add {\"do\": \"frames\", \"count\": 1} before this step";
  // Built from add_frame, which therefore has to be declared above it.
  inline static const std::string not_entered =
      std::string("no frame has run yet, so the first scene has not been entered") + add_frame;

  bool entered_ = false;  // the first scene's load is the first thing queued
  // The queued steps since the last frame, in written order; the front one is the step named when
  // a frame is missing.
  std::vector<Queued> queued_;
};

enum class Delivery { frame, now };

// Serves both the scenario-wide key and a step's own. `fail` is expected to throw, as both
// callers' versions do, so the last return only completes the function.
Delivery delivery(const json& j, const std::function<void(const std::string&)>& fail) {
  if (j == "frame") return Delivery::frame;
  if (j == "now") return Delivery::now;
  fail(
      "\"delivery\" is \"frame\" (the next frame, by the engine's phases) or \"now\" (at once, in the order written), "
      "found " +
      brief(j));
  return Delivery::frame;
}

// What the top-level keys give before the build is loaded. first_scene stays raw JSON because a
// name or an index can be resolved only against the build; an empty saved_game means none was
// given.
struct Head {
  std::string build_file;
  std::string saved_game;
  json first_scene;
  Delivery delivery = Delivery::frame;
  std::optional<LocalTime> local_time;
};

Head read_head(const std::string& file, const json& doc, const JsonPlaces& places) {
  // At the key concerned when it is written, else at the scenario's start.
  std::string at;
  // Captures `at` by reference, so a check has to set `at` before it can fail, or the message
  // would point at the key checked before it.
  auto fail = [&](const std::string& reason) -> void {
    TextPlace p = places.at(at);
    if (!p.known()) p = places.at("");
    throw Malformed(place_text(file, p) + ": " + reason);
  };
  if (!doc.is_object()) fail("a scenario is one JSON object: {\"build\": ..., \"scene\": ..., \"steps\": [...]}");
  // Unknown keys are refused so that a misspelled optional key, such as "wach", is reported
  // instead of being passed over. A new top-level key has to be added to this list as well.
  for (const auto& [key, value] : doc.items())
    if (key != "build" && key != "scene" && key != "steps" && key != "description" && key != "files" &&
        key != "delivery" && key != "watch" && key != "saved_game" && key != "name" && key != "local_time") {
      at = pointer_part(key);
      fail("unknown key \"" + key + "\"");
    }
  at = "/build";
  if (!doc.contains("build") || !doc["build"].is_string())
    fail("\"build\" must name the build file (relative to the scenario)");
  at = "/scene";
  if (!doc.contains("scene") || !(doc["scene"].is_string() || doc["scene"].is_number_integer()))
    fail("\"scene\" must name the first scene, or give its build index");
  at = "/steps";
  if (!doc.contains("steps") || !doc["steps"].is_array()) fail("\"steps\" must be a list of steps");
  for (const char* text : {"description", "name"}) {
    at = std::string("/") + text;
    if (doc.contains(text) && !doc[text].is_string()) fail("\"" + std::string(text) + "\" must be a text");
  }
  at = "/files";
  if (doc.contains("files") && !doc["files"].is_array())
    fail("\"files\" must be a list of files to lay in the data folder");
  Head h;
  // Resolved against the scenario's folder, not the working directory: "build.json" named in
  // runs/a.json becomes runs/build.json. An absolute path replaces the folder altogether.
  h.build_file = (fs::path(file).parent_path() / doc["build"].get<std::string>()).string();
  h.first_scene = doc["scene"];
  at = "/delivery";
  if (doc.contains("delivery")) h.delivery = delivery(doc["delivery"], fail);
  at = "/saved_game";
  if (doc.contains("saved_game")) {
    if (!doc["saved_game"].is_string() || doc["saved_game"].get<std::string>().empty())
      fail("\"saved_game\" names a folder of record files (relative to the scenario) that the data folder starts from");
    h.saved_game = (fs::path(file).parent_path() / doc["saved_game"].get<std::string>()).string();
    std::error_code ec;
    // With the error code, a missing or unreadable path simply counts as not a folder, and the
    // fault is reported at its key instead of as a filesystem exception.
    if (!fs::is_directory(h.saved_game, ec)) fail("the saved game " + quoted_text(h.saved_game) + " is not a folder");
  }
  at = "/local_time";
  if (doc.contains("local_time")) {
    if (!doc["local_time"].is_string()) fail("\"local_time\" must be a local time \"YYYY-MM-DD HH:MM:SS[.mmm]\"");
    try {
      h.local_time = LocalTime::parse(doc["local_time"].get<std::string>());
    } catch (const GameError& e) {
      fail(std::string("\"local_time\": ") + e.what());
    }
  }
  return h;
}

// Expects a text or an integer, which read_head has made sure of.
int first_scene_index(const std::string& file, const json& scene, const Build& build, const JsonPlaces& places) {
  const std::string where = place_text(file, places.at("/scene"));
  if (scene.is_string()) {
    const int index = build.index_of(scene.get<std::string>());
    if (index < 0) throw Malformed(where + ": the first scene " + brief(scene) + " is not in the build");
    return index;
  }
  // The JSON reader stores a negative number as signed, so -1 fails the first test. With three
  // scenes, 0 to 2 pass and 3 does not. The comparison is made in 64 bits before the cast to int,
  // so a huge number cannot wrap into the range.
  const bool in_range = scene.is_number_unsigned() && scene.get<std::uint64_t>() < build.scenes.size();
  if (!in_range) throw Malformed(where + ": the first scene's build index " + brief(scene) + " is not in the build");
  return static_cast<int>(scene.get<std::uint64_t>());
}

std::vector<LaidFile> read_files(const std::string& file, const json& list, const Registry& registry,
                                 const Build& build, const JsonPlaces& places) {
  std::vector<LaidFile> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Pointers count from 0 and messages from 1: the entry at "/files/0" is called "files entry
    // 1".
    const std::string pointer = "/files/" + std::to_string(i);
    const std::string entry = "files entry " + std::to_string(i + 1) + ": ";
    const std::string where = place_text(file, places.at(pointer)) + ": " + entry;
    if (!list[i].is_object())
      throw Malformed(where + "an entry is an object such as {\"file\": \"/Level1.fun\", \"texts\": [\"150\"]}");
    try {
      StepArgs args(list[i], registry, build);
      out.push_back(read_laid_file(args));
      args.finish();
    } catch (const ScenarioError& e) {
      // Points at the key the error names, if that key is written in the file; for a missing key,
      // or an error without one, the place of the whole entry is used.
      const TextPlace at = places.at(pointer + pointer_part(e.key));
      throw Malformed(e.key.empty() || !at.known() ? where + e.what() : place_text(file, at) + ": " + entry + e.what());
    }
  }
  return out;
}

std::vector<Step> read_steps(const std::string& file, const json& list, const StepTable& table,
                             const Registry& registry, const Build& build, Delivery default_delivery,
                             const JsonPlaces& places) {
  std::vector<Step> steps;
  // Lives across the whole loop, because whether a step may come depends on those before it.
  Pending pending;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::size_t number = i + 1;
    const json& j = list[i];
    const std::string pointer = "/steps/" + std::to_string(i);
    const TextPlace place = places.at(pointer);
    // Stays empty until the step's kind is found in the table. The lambdas below see it by
    // reference, so early messages say "step 3" and later ones "step 3 (frames)".
    std::string kind;
    // At the key at fault when there is one, else at the step.
    auto fail_at = [&](const std::string& key, const std::string& reason) {
      const TextPlace at = key.empty() ? place : places.at(pointer + pointer_part(key));
      throw Malformed(place_text(file, at.known() ? at : place) + ": " + step_name(number, kind) + ": " + reason);
    };
    auto fail = [&](const std::string& reason) { fail_at("", reason); };
    if (!j.is_object()) fail("a step is a JSON object such as {\"do\": \"frames\", \"count\": 1}, found " + brief(j));
    // A "do" of the wrong type is reported at that key, a missing one at the step itself.
    if (!j.contains("do") || !j["do"].is_string())
      fail_at(j.contains("do") ? "do" : "", "missing \"do\": the kind of step, such as \"frames\"");
    const StepKind* k = table.find(j["do"].get<std::string>());
    if (!k) {
      // The near names when there are; every name only when none is near.
      if (const std::string hint = did_you_mean(j["do"].get<std::string>(), table.names()); !hint.empty())
        fail_at("do", "unknown step " + brief(j["do"]) + hint);
      std::string known;
      for (const std::string& n : table.names()) known += (known.empty() ? "" : ", ") + n;
      fail_at("do", "unknown step " + brief(j["do"]) + " (steps: " + known + ")");
    }
    kind = k->name;
    if (j.contains("note") && !j["note"].is_string()) fail_at("note", "\"note\" must be a text");
    // The action is empty until the arguments are parsed below. The note's type was checked just
    // above, since value() would throw on one that is not a text.
    Step step{kind, j.value("note", ""), nullptr, j, k->timing == Timing::expects, place};
    bool at_once = false;
    try {
      StepArgs args(j, registry, build);
      step.action = k->parse(args);
      // Only kinds that can deliver at once look at "delivery", and the step's own value wins over
      // the scenario's. For other kinds at_once stays false, even when the scenario says "now".
      if (k->at_once) {
        const auto given = args.optional_value("delivery");
        at_once = (given ? delivery(*given, fail) : default_delivery) == Delivery::now;
      }
      // Called last, once the parser and the "delivery" lookup have taken their arguments.
      args.finish();
    } catch (const ScenarioError& e) {
      fail_at(e.key, e.what());
    }
    // Comes after parsing because the answer depends on at_once, which is known only then.
    if (const std::string why = pending.admit(number, kind, k->timing, k->phase, at_once); !why.empty()) fail(why);
    // Wraps the parsed action: it queues its events as usual, and the game is then told to deliver
    // them before the next step runs. The old action is moved into the lambda before the new one
    // is assigned.
    if (at_once)
      step.action = [queue = std::move(step.action)](Run& run) {
        queue(run);
        run.game().deliver_events();
      };
    steps.push_back(std::move(step));
  }
  // Concerns the list as a whole, so it is reported at "steps" rather than at one step.
  if (const std::string why = pending.at_end(); !why.empty())
    throw Malformed(place_text(file, places.at("/steps")) + ": " + why);
  return steps;
}

// [{"label": "CoinText"}, {"object": "Hero", "component": "Rigidbody2D", "field": "velocity"}]
std::vector<Watch> read_watch(const std::string& file, const json& list, const Registry& registry,
                              const JsonPlaces& places) {
  if (!list.is_array())
    throw Malformed(place_text(file, places.at("/watch")) +
                    ": \"watch\" must be a list of labels and fields to show over frames");
  std::vector<Watch> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& w = list[i];
    const std::string where =
        place_text(file, places.at("/watch/" + std::to_string(i))) + ": watch entry " + std::to_string(i + 1) + ": ";
    // Also refuses an empty text. That matters for the component, since an empty one marks a label
    // in Watch.
    auto text = [&](const char* key) {
      if (!w.contains(key) || !w[key].is_string() || w[key].get<std::string>().empty())
        throw Malformed(where + "\"" + key + "\" must name " +
                        (std::string(key) == "label" ? "an object with a label" : key));
      return w[key].get<std::string>();
    };
    const bool label = w.is_object() && w.contains("label");
    // The exact sizes refuse extra keys: one key for a label, three for a field. The object test
    // comes first, as size() on a list would count its items.
    if (!w.is_object() || w.size() != (label ? 1u : 3u) ||
        (!label && !(w.contains("object") && w.contains("component") && w.contains("field"))))
      throw Malformed(where +
                      "an entry is {\"label\": OBJECT} or {\"object\": ..., \"component\": ..., \"field\": ...}");
    if (label) {
      out.push_back({text("label"), "", "text"});
      continue;
    }
    Watch f{text("object"), text("component"), text("field")};
    // Component and field names are checked against the registry now, with near names offered for
    // a wrong one. Object names, for labels too, are not looked up here.
    const TypeInfo* type = registry.find(f.component);
    if (!type) throw Malformed(where + "no component type " + brief(f.component) + type_hint(registry, f.component));
    std::vector<std::string> fields;
    for (const FieldDesc& d : type->fields) fields.push_back(d.name);
    if (std::find(fields.begin(), fields.end(), f.field) == fields.end())
      throw Malformed(where + f.component + " has no field " + brief(f.field) + did_you_mean(f.field, fields));
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace

std::string step_name(std::size_t number, const std::string& kind) {
  return "step " + std::to_string(number) + (kind.empty() ? "" : " (" + kind + ")");
}

// Uses the place kept in the step, so it can be called after reading, when the table of places is
// gone.
std::string step_head(const std::string& file, std::size_t number, const Step& step) {
  return place_text(escape_controls(file), step.place) + ": " + step_name(number, step.kind);
}

// `builds` lets the caller supply the build, for instance one shared between scenarios; when it is
// empty the build is loaded here. A supplied build must not be null, as it is dereferenced right
// away.
Scenario read_scenario(const std::string& file, const StepTable& table, const Registry& registry,
                       const std::function<std::shared_ptr<const Build>(const std::string&)>& builds) {
  JsonPlaces places;
  const json doc = read_json(file, "scenario file", places);
  const Head head = read_head(file, doc, places);
  Scenario s;
  try {
    s.build = builds ? builds(head.build_file) : std::make_shared<const Build>(load_build(registry, head.build_file));
  } catch (const SceneFileError& e) {
    throw Malformed(e.what());
  }
  // Refers into the build that s.build holds, so it stays valid for the reads below.
  const Build& build = *s.build;
  s.first_scene = first_scene_index(file, head.first_scene, build, places);
  s.saved_game = head.saved_game;
  // "files" and "watch" are optional, while "steps" is read without a test because read_head
  // refuses a scenario lacking it. That "files" is a list was checked there too; read_watch checks
  // its own.
  if (doc.contains("files")) s.files = read_files(file, doc["files"], registry, build, places);
  s.steps = read_steps(file, doc["steps"], table, registry, build, head.delivery, places);
  if (doc.contains("watch")) s.watch = read_watch(file, doc["watch"], registry, places);
  s.local_time = head.local_time;
  return s;
}

}  // namespace gv::scenario
