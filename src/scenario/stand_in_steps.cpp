// A look at the first scene as laid out, before the first frame starts it; steps that stand in for
// the rest of the game: an enemy switched off as a kill would, a component
// switched by hand, an object destroyed as a weapon would; and checks of what was asked of the
// level manager and of the class-level references.
#include "platform/character/host.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/near_names.hpp"
#include "platform/engine/registry.hpp"
#include "scenario/state.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

Action set_active(StepArgs& a) {
  const std::string object = a.text("object");
  const bool active = a.boolean("active");
  return [object, active](Run& run) { run.object(object).set_active(active); };
}

Action set_enabled(StepArgs& a) {
  const std::string object = a.text("object"), component = a.text("component");
  const bool enabled = a.boolean("enabled");
  if (!a.registry().find(component))
    a.fail_at("component", "no component type named " + quoted_text(component) + type_hint(a.registry(), component));
  return [object, component, enabled](Run& run) { run.component(run.object(object), component).set_enabled(enabled); };
}

// Gone before the next step, with its children, as at the end of a frame.
Action destroy(StepArgs& a) {
  const std::string object = a.text("object");
  return [object](Run& run) {
    run.object(object).destroy();
    run.game().destroy_marked();
  };
}

Action expect_level_requests(StepArgs& a) {
  const std::vector<std::string> names = a.texts("names", true);
  return [names](Run& run) {
    expect_value("levels asked of the level manager", json(names), json(level_requests(run.game())));
  };
}

const Registry::ClassValue& class_value(StepArgs& a, const std::string& name) {
  if (const Registry::ClassValue* read = a.registry().class_value(name)) return *read;
  std::string known;
  for (const std::string& n : a.registry().class_value_names()) known += (known.empty() ? "" : ", ") + n;
  a.fail_at("name", "no class value named " + quoted_text(name) + did_you_mean(name, a.registry().class_value_names()) +
                        " (class values: " + (known.empty() ? "none" : known) + ")");
}

Action expect_class_value(StepArgs& a) {
  const std::string name = a.text("name");
  const Registry::ClassValue* read = &class_value(a, name);
  const auto object = a.optional_value("object");
  if (!object || !(object->is_string() || object->is_null()))
    a.fail("\"object\" is the name of the object whose component the value holds, or null for none");
  return
      [name, read, expected = *object](Run& run) { expect_value(name, expected, class_value_json(run.game(), *read)); };
}

// What a class-level query of the registry answers (the running coin sum), compared as the state
// file writes numbers.
Action expect_class_query(StepArgs& a) {
  const std::string query = a.text("query");
  if (!a.registry().class_query(query)) a.fail_at("query", "no class query named " + quoted_text(query));
  const json args = a.optional_value("args").value_or(json::array());
  if (!args.is_array()) a.fail_at("args", "\"args\" must be a list, found " + brief(args));
  const std::optional<json> value = a.optional_value("value");
  if (!value) a.fail("missing \"value\"");
  json expected = *value;
  tidy_floats(expected);
  return [query, args, expected](Run& run) {
    json found;
    try {
      found = (*run.game().registry().class_query(query))(run.game(), args);
    } catch (const std::exception& e) {
      throw ScenarioError("class query " + query + ": " + e.what());
    }
    tidy_floats(found);
    expect_value("class query " + query, expected, found);
  };
}

// The first scene entered before the first frame: its objects made and awoken, none started.
Action start(StepArgs&) {
  return [](Run& run) {
    if (!run.game().enter_pending_scene()) throw ScenarioError("no scene change is waiting for the first frame");
  };
}

}  // namespace

json class_value_json(Game& game, const Registry::ClassValue& read) {
  const Component* c = read(game);
  return c ? json(c->object().name()) : json();
}

void add_stand_in_steps(StepTable& t) {
  t.add({"start", Timing::enters, start});
  t.add({"set_active", Timing::now, set_active});
  t.add({"set_enabled", Timing::now, set_enabled});
  t.add({"destroy", Timing::now, destroy});
  t.add({"expect_level_requests", Timing::expects, expect_level_requests});
  t.add({"expect_class_value", Timing::expects, expect_class_value});
  t.add({"expect_class_query", Timing::expects, expect_class_query});
}

}  // namespace gv::scenario
