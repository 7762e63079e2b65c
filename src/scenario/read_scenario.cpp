#include "scenario/read_scenario.hpp"

#include <filesystem>
#include <optional>

#include "platform/engine/errors.hpp"
#include "platform/engine/json_file.hpp"

namespace gv::scenario {

namespace {

namespace fs = std::filesystem;

json read_json(const std::string& path, const char* what) {
  try {
    return read_json_file(path, what);
  } catch (const JsonFileError& e) {
    throw Malformed(e.what());
  }
}

bool is_event(Phase p) { return p == Phase::contacts || p == Phase::calls; }

// What is queued for the next frame as the steps are read. Refuses what that frame would deliver in
// another order than written, or drop, and looks that cannot see what was queued.
class Pending {
 public:
  // An empty text when the step may come here, otherwise why not.
  std::string admit(std::size_t number, const std::string& kind, Timing timing, Phase phase, bool at_once) {
    switch (timing) {
      case Timing::frames:
        entered_ = true;
        queued_.clear();
        return {};
      case Timing::now:
        return {};
      case Timing::expects:
        if (!entered_) return not_entered;
        if (!queued_.empty())
          return "step " + std::to_string(queued_.front().number) + " queued events for the next frame and no frame has run since" + add_frame;
        return {};
      case Timing::queued:
        break;
    }
    if (at_once) {
      if (!entered_) return not_entered;
      for (const Queued& q : queued_)
        if (is_event(q.phase) || q.phase == Phase::scene_change)
          return "delivered at once, it would run before what " + name(q) +
                 " queued for the next frame; add a frame between them, or deliver both at once";
      return {};
    }
    for (const Queued& q : queued_) {
      if (phase == Phase::handoff && (is_event(q.phase) || q.phase == Phase::scene_change))
        return "the next frame hands the ad network's events over before its scene change, contacts and calls, so this step "
               "would come before " + name(q) + ", against the order written; add a frame between them";
      if (phase == Phase::scene_change && is_event(q.phase))
        return "the scene change comes first in the next frame and drops what " + name(q) + " queued; add a frame before this step";
      if (q.phase == Phase::scene_change && is_event(phase))
        return name(q) + " changes the scene first in the next frame, which drops this step's event; add a frame after step " +
               std::to_string(q.number);
      if (is_event(phase) && is_event(q.phase) && q.phase > phase)
        return "the next frame delivers contacts before calls and presses, so this step would come before " + name(q) +
               ", against the order written; add a frame between them, or deliver both at once";
    }
    queued_.push_back({number, kind, phase});
    return {};
  }

  // What is still waiting when the steps end.
  std::string at_end() const {
    if (!entered_) return "no step runs a frame, so the first scene is never entered";
    if (!queued_.empty())
      return "step " + std::to_string(queued_.front().number) + " queues events for the next frame, but no step after it runs a frame";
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
  inline static const std::string not_entered =
      std::string("no frame has run yet, so the first scene has not been entered") + add_frame;

  bool entered_ = false;  // the first scene's load is the first thing queued
  std::vector<Queued> queued_;
};

enum class Delivery { frame, now };

Delivery delivery(const json& j, const std::function<void(const std::string&)>& fail) {
  if (j == "frame") return Delivery::frame;
  if (j == "now") return Delivery::now;
  fail("\"delivery\" is \"frame\" (the next frame, by the engine's phases) or \"now\" (at once, in the order written), found " + brief(j));
  return Delivery::frame;
}

struct Head {
  std::string build_file;
  json first_scene;
  Delivery delivery = Delivery::frame;
  std::optional<LocalTime> local_time;
};

Head read_head(const std::string& file, const json& doc) {
  auto fail = [&](const std::string& reason) -> void { throw Malformed(file + ": " + reason); };
  if (!doc.is_object()) fail("a scenario is one JSON object: {\"build\": ..., \"scene\": ..., \"steps\": [...]}");
  for (const auto& [key, value] : doc.items())
    if (key != "build" && key != "scene" && key != "steps" && key != "description" && key != "files" && key != "delivery" &&
        key != "watch" && key != "local_time")
      fail("unknown key \"" + key + "\"");
  if (!doc.contains("build") || !doc["build"].is_string()) fail("\"build\" must name the build file (relative to the scenario)");
  if (!doc.contains("scene") || !(doc["scene"].is_string() || doc["scene"].is_number_integer()))
    fail("\"scene\" must name the first scene, or give its build index");
  if (!doc.contains("steps") || !doc["steps"].is_array()) fail("\"steps\" must be a list of steps");
  if (doc.contains("description") && !doc["description"].is_string()) fail("\"description\" must be a text");
  if (doc.contains("files") && !doc["files"].is_array()) fail("\"files\" must be a list of files to lay in the data folder");
  Head h;
  h.build_file = (fs::path(file).parent_path() / doc["build"].get<std::string>()).string();
  h.first_scene = doc["scene"];
  if (doc.contains("delivery")) h.delivery = delivery(doc["delivery"], fail);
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

std::vector<LaidFile> read_files(const std::string& file, const json& list, const Registry& registry, const Build& build) {
  std::vector<LaidFile> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = file + ": files entry " + std::to_string(i + 1) + ": ";
    if (!list[i].is_object()) throw Malformed(where + "an entry is an object such as {\"file\": \"/Level1.fun\", \"texts\": [\"150\"]}");
    try {
      StepArgs args(list[i], registry, build);
      out.push_back(read_laid_file(args));
      args.finish();
    } catch (const ScenarioError& e) {
      throw Malformed(where + e.what());
    }
  }
  return out;
}

std::vector<Step> read_steps(const std::string& file, const json& list, const StepTable& table, const Registry& registry,
                             const Build& build, Delivery default_delivery) {
  std::vector<Step> steps;
  Pending pending;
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
    Step step{kind, j.value("note", ""), nullptr, j, k->timing == Timing::expects};
    bool at_once = false;
    try {
      StepArgs args(j, registry, build);
      step.action = k->parse(args);
      if (k->at_once) {
        const auto given = args.optional_value("delivery");
        at_once = (given ? delivery(*given, fail) : default_delivery) == Delivery::now;
      }
      args.finish();
    } catch (const ScenarioError& e) {
      fail(e.what());
    }
    if (const std::string why = pending.admit(number, kind, k->timing, k->phase, at_once); !why.empty()) fail(why);
    if (at_once)
      step.action = [queue = std::move(step.action)](Run& run) {
        queue(run);
        run.game().deliver_events();
      };
    steps.push_back(std::move(step));
  }
  if (const std::string why = pending.at_end(); !why.empty()) throw Malformed(file + ": " + why);
  return steps;
}

// [{"label": "CoinText"}, {"object": "Hero", "component": "Rigidbody2D", "field": "velocity"}]
std::vector<Watch> read_watch(const std::string& file, const json& list, const Registry& registry) {
  if (!list.is_array()) throw Malformed(file + ": \"watch\" must be a list of labels and fields to show over frames");
  std::vector<Watch> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& w = list[i];
    const std::string where = file + ": watch entry " + std::to_string(i + 1) + ": ";
    auto text = [&](const char* key) {
      if (!w.contains(key) || !w[key].is_string() || w[key].get<std::string>().empty())
        throw Malformed(where + "\"" + key + "\" must name " + (std::string(key) == "label" ? "an object with a label" : key));
      return w[key].get<std::string>();
    };
    const bool label = w.is_object() && w.contains("label");
    if (!w.is_object() || w.size() != (label ? 1u : 3u) || (!label && !(w.contains("object") && w.contains("component") && w.contains("field"))))
      throw Malformed(where + "an entry is {\"label\": OBJECT} or {\"object\": ..., \"component\": ..., \"field\": ...}");
    if (label) {
      out.push_back({text("label"), "", "text"});
      continue;
    }
    Watch f{text("object"), text("component"), text("field")};
    const TypeInfo* type = registry.find(f.component);
    if (!type) throw Malformed(where + "no component type " + brief(f.component));
    bool known = false;
    for (const FieldDesc& d : type->fields) known = known || d.name == f.field;
    if (!known) throw Malformed(where + f.component + " has no field " + brief(f.field));
    out.push_back(std::move(f));
  }
  return out;
}

}  // namespace

std::string step_name(std::size_t number, const std::string& kind) {
  return "step " + std::to_string(number) + (kind.empty() ? "" : " (" + kind + ")");
}

Scenario read_scenario(const std::string& file, const StepTable& table, const Registry& registry) {
  const json doc = read_json(file, "scenario file");
  const Head head = read_head(file, doc);
  Scenario s;
  try {
    s.build = load_build(registry, head.build_file);
  } catch (const SceneFileError& e) {
    throw Malformed(e.what());
  }
  s.first_scene = first_scene_index(file, head.first_scene, s.build);
  s.local_time = head.local_time;
  if (doc.contains("files")) s.files = read_files(file, doc["files"], registry, s.build);
  s.steps = read_steps(file, doc["steps"], table, registry, s.build, head.delivery);
  if (doc.contains("watch")) s.watch = read_watch(file, doc["watch"], registry);
  return s;
}

}  // namespace gv::scenario
