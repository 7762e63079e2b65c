// Expectations: each looks at one thing of the running game and compares it with what the step
// says. The first one that does not hold ends the run with exit code 1.
#include <algorithm>

#include "platform/engine/parts.hpp"
#include "scenario/steps.hpp"
#include "storage/save_folder_tool.hpp"

namespace gv::scenario {

namespace {

void expect(const std::string& subject, const json& expected, const json& found) {
  if (expected != found) throw ExpectationFailed(subject, show(expected), show(found));
}

std::string quoted(const std::string& s) { return show(json(s)); }

Action expect_label(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string text = a.text("text");
  return [object, text](Run& run) { expect("text of label " + quoted(object), text, run.part<Label>(object).text); };
}

Action expect_active(StepArgs& a) {
  const std::string object = a.text("object");
  const auto in_hierarchy = a.optional_boolean("active");
  const auto self = a.optional_boolean("active_self");
  if (in_hierarchy.has_value() == self.has_value()) a.fail("give one of \"active\" (in the hierarchy) or \"active_self\"");
  return [object, in_hierarchy, self](Run& run) {
    const GameObject& o = run.object(object);
    if (in_hierarchy)
      expect("object " + quoted(object) + " active in the hierarchy", *in_hierarchy, o.active_in_hierarchy());
    else
      expect("object " + quoted(object) + " active itself", *self, o.active_self());
  };
}

Action expect_exists(StepArgs& a) {
  const std::string object = a.text("object");
  const bool exists = a.boolean("exists");
  return [object, exists](Run& run) {
    expect("object " + quoted(object) + " exists", exists, run.game().find(object) != nullptr);
  };
}

Action expect_enabled(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  const bool enabled = a.boolean("enabled");
  if (!a.registry().find(component)) a.fail("no component type named \"" + component + "\"");
  return [object, component, enabled](Run& run) {
    expect(component + " on " + quoted(object) + " enabled", enabled, run.component(run.object(object), component).enabled());
  };
}

// Either one parameter's value, or the writes of the latest frame that wrote any, in order.
Action expect_animator(StepArgs& a) {
  const std::string object = a.text("object");
  const auto parameter = a.optional_text("parameter");
  const auto value = a.optional_boolean("value");
  const auto writes = a.optional_value("writes");
  if (writes.has_value() == (parameter.has_value() || value.has_value()))
    a.fail("give \"parameter\" and \"value\", or \"writes\"");
  if (writes) {
    bool ok = writes->is_array();
    for (const json& w : ok ? *writes : json::array()) ok = ok && w.is_array() && w.size() == 2 && w[0].is_string() && w[1].is_boolean();
    if (!ok) a.fail("\"writes\" is a list of [parameter, true or false] pairs, found " + writes->dump());
    return [object, expected = *writes](Run& run) {
      const Animator& anim = run.part<Animator>(object);
      json found = json::array();
      for (const ParameterWrite& w : anim.writes()) found.push_back(json::array({w.name, w.value}));
      if (expected != found)
        throw ExpectationFailed("parameter writes of animator " + quoted(object) + " in its latest frame of writes",
                                show(expected), show(found) + " (frame " + std::to_string(anim.writes_frame()) + ")");
    };
  }
  if (!parameter || !value) a.fail("give \"parameter\" and \"value\" together");
  return [object, parameter = *parameter, value = *value](Run& run) {
    expect("animator parameter " + quoted(parameter) + " of " + quoted(object), value,
           run.part<Animator>(object).get_bool(parameter));
  };
}

Action expect_audio(StepArgs& a) {
  const std::string object = a.text("object");
  json expected = json::object();
  if (auto v = a.optional_boolean("enabled")) expected["enabled"] = *v;
  if (auto v = a.optional_boolean("playing")) expected["playing"] = *v;
  if (auto v = a.optional_integer("play_count", 0, INT32_MAX)) expected["play_count"] = *v;
  if (expected.empty()) a.fail("give at least one of \"enabled\", \"playing\", \"play_count\"");
  return [object, expected](Run& run) {
    const AudioSource& s = run.part<AudioSource>(object);
    const json all = {{"enabled", s.enabled()}, {"playing", s.playing()}, {"play_count", s.play_count()}};
    json found = json::object();
    for (const auto& [key, value] : expected.items()) found[key] = all[key];
    expect("audio source " + quoted(object), expected, found);
  };
}

Action expect_button(StepArgs& a) {
  const std::string object = a.text("object");
  const bool pressable = a.boolean("pressable");
  return [object, pressable](Run& run) {
    expect("button " + quoted(object) + " pressable", pressable, run.part<Button>(object).pressable());
  };
}

Action expect_scene(StepArgs& a) {
  const int index = a.scene("scene");
  const std::string name = a.build().scenes[static_cast<std::size_t>(index)].name;
  return [name](Run& run) { expect("current scene", name, run.game().scene_name()); };
}

Action expect_file(StepArgs& a) {
  const std::string file = a.text("file");
  if (file.empty() || file[0] != '/') a.fail("\"file\" is a name in the data folder beginning with \"/\", such as \"/Level1.fun\"");
  const auto present = a.optional_boolean("present");
  const auto members = a.optional_texts("members");
  if (present.has_value() == members.has_value()) a.fail("give one of \"present\" or \"members\"");
  return [file, present, members](Run& run) {
    const DataFolder& data = run.game().data();
    const std::string path = data.file(file);
    const bool exists = data.exists(path);
    const std::string subject = "record file " + quoted(file);
    if (present) {
      expect(subject, *present ? "present" : "absent", exists ? "present" : "absent");
      return;
    }
    if (!exists) throw ExpectationFailed(subject, "members " + show(*members), "no such file");
    const Save_System::Reading r = saves::read(file, data.read(path));
    if (!r.texts) throw ExpectationFailed(subject, "members " + show(*members), "unreadable: " + r.reason);
    const json texts = *r.texts;
    if (texts != json(*members))
      throw ExpectationFailed(subject, "members " + show(*members), r.record->class_name + " with members " + show(texts));
  };
}

// The log since the previous log expectation: the exact lines, or lines it contains (in this
// order, others may come between) and lines it does not contain.
Action expect_log(StepArgs& a) {
  const auto exact = a.has("lines") ? std::optional(a.texts("lines", true)) : std::nullopt;
  const auto contains = a.optional_texts("contains");
  const auto lacks = a.optional_texts("not_contains");
  if (exact && (contains || lacks)) a.fail("\"lines\" lists every line; it does not go with \"contains\" or \"not_contains\"");
  if (!exact && !contains && !lacks) a.fail("give \"lines\", or \"contains\" and/or \"not_contains\"");
  return [exact, contains, lacks](Run& run) {
    const std::string subject = run.log_mark_description();
    const std::vector<std::string> lines = run.take_log_lines();
    if (exact) expect(subject, *exact, lines);
    if (contains) {
      std::size_t at = 0;
      for (std::size_t k = 0; k < contains->size(); ++k) {
        const std::string& want = (*contains)[k];
        while (at < lines.size() && lines[at] != want) ++at;
        if (at == lines.size())
          throw ExpectationFailed(subject, "the lines " + show(*contains) + " in this order",
                                  show(lines) + ", without " + quoted(want) + (k == 0 ? "" : " after the lines before it"));
        ++at;
      }
    }
    if (lacks)
      for (const std::string& unwanted : *lacks)
        if (std::find(lines.begin(), lines.end(), unwanted) != lines.end())
          throw ExpectationFailed(subject, "none of " + show(*lacks), show(lines) + ", with " + quoted(unwanted));
  };
}

}  // namespace

void add_expectation_steps(StepTable& t) {
  t.add({"expect_label", Timing::expects, expect_label});
  t.add({"expect_active", Timing::expects, expect_active});
  t.add({"expect_exists", Timing::expects, expect_exists});
  t.add({"expect_enabled", Timing::expects, expect_enabled});
  t.add({"expect_animator", Timing::expects, expect_animator});
  t.add({"expect_audio", Timing::expects, expect_audio});
  t.add({"expect_button", Timing::expects, expect_button});
  t.add({"expect_scene", Timing::expects, expect_scene});
  t.add({"expect_file", Timing::expects, expect_file});
  t.add({"expect_log", Timing::expects, expect_log});
}

}  // namespace gv::scenario
