// Expectations about the objects of the running game: each looks at one thing and compares it
// with what the step says. The data folder's are in file_steps.cpp, the log's in log_steps.cpp.

#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/parts.hpp"
#include "scenario/state.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

std::string quoted(const std::string& s) { return show(json(s)); }

// As in the other steps here, the outer function reads and checks the arguments, and the returned
// lambda looks at the game once it is handed a Run. The lambda captures copies, not `a`, so it
// does not depend on the arguments outliving this call.
Action expect_label(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string text = a.text("text");
  return
      [object, text](Run& run) { expect_value("text of label " + quoted(object), text, run.part<Label>(object).text); };
}

Action expect_active(StepArgs& a) {
  const std::string object = a.text("object");
  const auto in_hierarchy = a.optional_boolean("active");
  const auto self = a.optional_boolean("active_self");
  // Equal presence means both keys or neither. With exactly one given, the lambda's else branch
  // can dereference `self` unasked; this relies on fail() not returning.
  if (in_hierarchy.has_value() == self.has_value())
    a.fail("give one of \"active\" (in the hierarchy) or \"active_self\"");
  return [object, in_hierarchy, self](Run& run) {
    const GameObject& o = run.object(object);
    if (in_hierarchy)
      expect_value("object " + quoted(object) + " active in the hierarchy", *in_hierarchy, o.active_in_hierarchy());
    else
      expect_value("object " + quoted(object) + " active itself", *self, o.active_self());
  };
}

Action expect_exists(StepArgs& a) {
  const std::string object = a.text("object");
  const bool exists = a.boolean("exists");
  return [object, exists](Run& run) {
    // Uses find, whose null is itself the answer here; run.object as used by the other steps gives
    // a reference, which has no way to say "none".
    expect_value("object " + quoted(object) + " exists", exists, run.game().find(object) != nullptr);
  };
}

Action expect_enabled(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  const bool enabled = a.boolean("enabled");
  // Checked while the step is read, so a misspelled type is reported against its own argument
  // rather than when the run gets here.
  if (!a.registry().find(component))
    a.fail_at("component", "no component type named \"" + component + "\"" + type_hint(a.registry(), component));
  return [object, component, enabled](Run& run) {
    expect_value(component + " on " + quoted(object) + " enabled", enabled,
                 run.component(run.object(object), component).enabled());
  };
}

// Either one parameter's value, or the writes of the latest frame that wrote any, in order.
Action expect_animator(StepArgs& a) {
  const std::string object = a.text("object");
  const auto parameter = a.optional_text("parameter");
  const auto value = a.optional_boolean("value");
  const auto writes = a.optional_value("writes");
  const auto state = a.optional_text("state");
  // Counts the forms given: "writes", "state", and the pair "parameter"/"value" as one. "writes"
  // with "parameter" makes 2 and nothing at all makes 0, both refused. A lone "parameter" makes 1
  // and passes here; the check further down catches it.
  if (int(writes.has_value()) + int(state.has_value()) + int(parameter.has_value() || value.has_value()) != 1)
    a.fail("give \"parameter\" and \"value\", or \"writes\", or \"state\"");
  if (state)
    return [object, state = *state](Run& run) {
      expect_value("current state of animator " + quoted(object), state, run.part<Animator>(object).current_state());
    };
  if (writes) {
    // If this is not a list, the loop runs over an empty one and `ok` stays false. The size is
    // tested before w[0] and w[1] are touched. An empty list is valid and expects no writes.
    bool ok = writes->is_array();
    for (const json& w : ok ? *writes : json::array())
      ok = ok && w.is_array() && w.size() == 2 && w[0].is_string() && w[1].is_boolean();
    if (!ok) a.fail("\"writes\" is a list of [parameter, true or false] pairs, found " + writes->dump());
    return [object, expected = *writes](Run& run) {
      const Animator& anim = run.part<Animator>(object);
      // Rebuilt in the shape the step uses, so one comparison covers names, values, count and
      // order: [["a", true], ["b", false]] does not equal the same pairs swapped. Thrown directly
      // rather than through expect_value so that the frame number can stand beside the found
      // writes.
      json found = json::array();
      for (const ParameterWrite& w : anim.writes()) found.push_back(json::array({w.name, w.value}));
      if (expected != found)
        throw ExpectationFailed("parameter writes of animator " + quoted(object) + " in its latest frame of writes",
                                show(expected), show(found) + " (frame " + std::to_string(anim.writes_frame()) + ")");
    };
  }
  // "writes" and "state" have returned by now, so only half a pair can fail here; past this line
  // both can be dereferenced.
  if (!parameter || !value) a.fail("give \"parameter\" and \"value\" together");
  return [object, parameter = *parameter, value = *value](Run& run) {
    expect_value("animator parameter " + quoted(parameter) + " of " + quoted(object), value,
                 run.part<Animator>(object).get_bool(parameter));
  };
}

Action expect_audio(StepArgs& a) {
  const std::string object = a.text("object");
  // Holds just the keys the step gives. The lambda picks the same keys from the source, so
  // comparing the two objects whole ignores the rest: with only "playing" given, a differing play
  // count does not matter.
  json expected = json::object();
  if (auto v = a.optional_boolean("enabled")) expected["enabled"] = *v;
  if (auto v = a.optional_boolean("playing")) expected["playing"] = *v;
  if (auto v = a.optional_integer("play_count", 0, INT32_MAX)) expected["play_count"] = *v;
  if (expected.empty()) a.fail("give at least one of \"enabled\", \"playing\", \"play_count\"");
  return [object, expected](Run& run) {
    const AudioSource& s = run.part<AudioSource>(object);
    // A key that can enter `expected` must also be listed here: `all` is const, and reading a
    // missing key of a const json object with [] is undefined.
    const json all = {{"enabled", s.enabled()}, {"playing", s.playing()}, {"play_count", s.play_count()}};
    json found = json::object();
    for (const auto& [key, value] : expected.items()) found[key] = all[key];
    expect_value("audio source " + quoted(object), expected, found);
  };
}

// `pressable` is what a press needs (interactable, enabled, active); `interactable` the flag alone.
Action expect_button(StepArgs& a) {
  const std::string object = a.text("object");
  const auto pressable = a.optional_boolean("pressable");
  const auto interactable = a.optional_boolean("interactable");
  // Unlike expect_active, both may be given; each is then compared on its own, so a button can be
  // expected to be interactable and yet not pressable.
  if (!pressable && !interactable) a.fail("give \"pressable\" and/or \"interactable\"");
  return [object, pressable, interactable](Run& run) {
    const Button& b = run.part<Button>(object);
    if (pressable) expect_value("button " + quoted(object) + " pressable", *pressable, b.pressable());
    if (interactable) expect_value("button " + quoted(object) + " interactable", *interactable, b.interactable.get());
  };
}

// What expect_field and expect_query compare: `answer` of the object's component of that type,
// as the state file shows values (references as object names, floats in their shortest form).
Action expect_answer(const std::string& object, const std::string& component, const std::string& subject, json value,
                     std::function<json(const Component&)> answer) {
  // The component is looked up and asked when the action runs, not when the step is read. Only the
  // found value is tidied: a float 0.1 widened to double is about 0.1000000015 and would not equal
  // the 0.1 written in a step, while its shortest form does. The expected value is compared as
  // given.
  return [object, component, subject, value = std::move(value), answer = std::move(answer)](Run& run) {
    json found = answer(run.component(run.object(object), component));
    tidy_floats(found);
    expect_value(subject + " on " + quoted(object), value, found);
  };
}

json expected_value(StepArgs& a) {
  // Tested first because the optional is dereferenced right after.
  if (!a.has("value")) a.fail("missing \"value\"");
  return *a.optional_value("value");
}

// Any registered field, by its scene-file name.
Action expect_field(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  const std::string field = a.text("field");
  json value = expected_value(a);
  // The field is resolved while the step is read, so the action carries only its `write` function.
  // Component "Health" and field "hp" give the subject "Health.hp" in a failure message.
  return expect_answer(object, component, component + "." + field, std::move(value),
                       registered_field(a, component, field).write);
}

// A routine that answers with a value (`glintvale components` lists them as "name() -> kind"),
// asked now.
Action expect_query(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  const std::string query = a.text("query");
  json value = expected_value(a);
  // Same path as expect_field with the query's `ask` in place of `write`; the added "()" tells the
  // two apart in messages.
  return expect_answer(object, component, component + "." + query + "()", std::move(value),
                       registered_query(a, component, query).ask);
}

Action expect_scene(StepArgs& a) {
  const int index = a.scene("scene");
  // The index into the build's scenes is turned into a name now, because the running game is
  // compared by scene name.
  const std::string name = a.build().scenes[static_cast<std::size_t>(index)].name;
  return [name](Run& run) { expect_value("current scene", name, run.game().scene_name()); };
}

// A snapshot of the state file at this point; the path is taken as --state takes it.
Action write_state_step(StepArgs& a) {
  const std::string file = a.text("file");
  if (file.empty()) a.fail("\"file\" must name the file to write");
  return [file](Run& run) {
    // A failed write becomes a ScenarioError naming the file, not an ExpectationFailed: it says
    // nothing about whether the game behaved as expected.
    try {
      write_state(run.game(), file);
    } catch (const std::exception& e) {
      throw ScenarioError("cannot write the state to \"" + file + "\": " + e.what());
    }
  };
}

}  // namespace

// The functions above are local to this file, so a new step can be used only once it is added here
// under its name. write_state compares nothing but shares the timing of the checks, so its
// snapshot is taken when a check in its place would look.
void add_expectation_steps(StepTable& t) {
  t.add({"expect_label", Timing::expects, expect_label});
  t.add({"expect_active", Timing::expects, expect_active});
  t.add({"expect_exists", Timing::expects, expect_exists});
  t.add({"expect_enabled", Timing::expects, expect_enabled});
  t.add({"expect_animator", Timing::expects, expect_animator});
  t.add({"expect_audio", Timing::expects, expect_audio});
  t.add({"expect_button", Timing::expects, expect_button});
  t.add({"expect_scene", Timing::expects, expect_scene});
  t.add({"expect_field", Timing::expects, expect_field});
  t.add({"expect_query", Timing::expects, expect_query});
  t.add({"write_state", Timing::expects, write_state_step});
}

}  // namespace gv::scenario
