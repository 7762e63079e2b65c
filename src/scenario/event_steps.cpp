// Steps that feed the game from outside: contacts, routine calls, presses, input, scene loads, and
// setting a label for a case. All but set_label are delivered in the next frame; contacts, calls
// and presses may instead be delivered at once (the runner's "delivery": "now").
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "platform/engine/parts.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// Argument checks before anything runs: every object name may still turn up, so only the count
// and the kinds of the arguments are checked here.
struct AnyObject : CheckContext {
  bool has_object(const std::string&) const override { return true; }
  bool has_component(const std::string&, const std::function<bool(const Component&)>&) const override { return true; }
};

// Argument checks in the running game: referenced objects and components must exist now.
struct LiveObjects : CheckContext {
  // Holds a reference only, so it must not outlive the game; call makes one for a single check.
  explicit LiveObjects(const Game& g) : game(g) {}
  bool has_object(const std::string& name) const override { return game.find(name) != nullptr; }
  // True when at least one component of the object satisfies is_kind; a missing object gives
  // false, not an exception.
  bool has_component(const std::string& name, const std::function<bool(const Component&)>& is_kind) const override {
    const GameObject* o = game.find(name);
    if (!o) return false;
    for (const auto& c : o->components())
      if (is_kind(*c)) return true;
    return false;
  }
  const Game& game;
};

// A JSON number that a float holds (the engine's input is in floats).
bool as_float(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Checked before the cast: 1e39 is a valid double but lies beyond FLT_MAX (about 3.4e38). On
  // false, out keeps its old value.
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

std::string routine_list(const TypeInfo& type) {
  if (type.routines.empty()) return type.name + " has no public routines";
  std::string out = "its routines: ";
  for (std::size_t i = 0; i < type.routines.size(); ++i) out += (i ? ", " : "") + type.routines[i].name;
  return out;
}

// Builds the step for one kind of contact: the outer function reads the two names, the inner one
// resolves them to objects when it runs, so an object made in between is found.
StepKind contact(const char* name, Game::ContactKind kind) {
  return {name, Timing::queued,
          [kind](StepArgs& a) -> Action {
            const std::string receiver = a.text("object");
            const std::string other = a.text("other");
            return [kind, receiver, other](Run& run) {
              run.game().queue_contact(kind, run.object(receiver), run.object(other));
            };
          },
          Phase::contacts, true};
}

Action call(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string component = a.text("component");
  const std::string routine = a.text("routine");
  const json args = a.optional_value("args").value_or(json::array());
  const TypeInfo* type = a.registry().find(component);
  if (!type)
    a.fail_at("component", "no component type named \"" + component + "\"" + type_hint(a.registry(), component));
  const RoutineDesc* r = type->routine(routine);
  if (!r) a.fail(component + " has no public routine \"" + routine + "\" (" + routine_list(*type) + ")");
  if (!args.is_array()) a.fail("\"args\" must be a list, found " + brief(args));
  try {
    r->check_args(args, AnyObject{});
  } catch (const std::exception& e) {
    a.fail(component + "." + routine + ": " + e.what());
  }
  return [object, component, routine, args](Run& run) {
    Component& c = run.component(run.object(object), component);
    const RoutineDesc& r = *c.type().routine(routine);
    try {
      r.check_args(args, LiveObjects(run.game()));
    } catch (const std::exception& e) {
      throw ScenarioError(component + "." + routine + ": " + e.what());
    }
    run.game().queue_call(c, r, args);
  };
}

Action press(StepArgs& a) {
  const std::string object = a.text("object");
  return [object](Run& run) {
    run.part<Button>(object);  // the object must carry a button
    // On a canvas a press is what a finger at the button's centre would do; nothing covers a
    // button under no canvas.
    if (const std::string why = unreachable_reason(run.game(), run.object(object)); !why.empty())
      throw ExpectationFailed("a press of button \"" + object + "\"", "a tap at its centre reaches it", why);
    run.game().queue_press(run.object(object));
  };
}

Action keys(StepArgs& a) {
  const std::vector<std::string> keys = a.texts("keys");
  return [keys](Run& run) {
    // Appended, not assigned, so several steps for the same frame add up.
    auto& down = run.game().input().keys_down;
    down.insert(down.end(), keys.begin(), keys.end());
  };
}

// Keys that become held also go down in that frame, as on a keyboard; released ones stop being held.
Action hold_keys(StepArgs& a) {
  const std::vector<std::string> keys = a.texts("keys", true);
  return [keys](Run& run) {
    Input& in = run.game().input();
    // Compares with the keys held before this step, so it has to come before the assignment. With
    // A held, a step for A and B puts only B down; one for B alone puts B down and releases A.
    for (const std::string& k : keys)
      if (!in.key_held(k)) in.keys_down.push_back(k);
    // The list replaces the held keys as a whole; an empty one releases them all.
    in.keys_held = keys;
  };
}

Action pointer(StepArgs& a) {
  static const char* const known_axes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
  std::map<std::string, float> axes;
  std::optional<std::array<bool, 2>> buttons;
  std::optional<std::array<float, 2>> position;
  if (auto j = a.optional_value("axes")) {
    if (!j->is_object() || j->empty())
      a.fail("\"axes\" must be an object of axis names and numbers, found " + brief(*j));
    for (const auto& [name, v] : j->items()) {
      if (std::find(std::begin(known_axes), std::end(known_axes), name) == std::end(known_axes))
        a.fail("unknown axis \"" + name + "\" (axes: \"Mouse X\", \"Mouse Y\", \"Mouse ScrollWheel\")");
      if (!as_float(v, axes[name])) a.fail("axis \"" + name + "\" must be a number, found " + brief(v));
    }
  }
  if (auto j = a.optional_value("buttons")) {
    if (!j->is_array() || j->size() != 2 || !(*j)[0].is_boolean() || !(*j)[1].is_boolean())
      a.fail("\"buttons\" must be two flags [primary, secondary], found " + brief(*j));
    buttons = std::array<bool, 2>{(*j)[0].get<bool>(), (*j)[1].get<bool>()};
  }
  if (auto j = a.optional_value("position")) {
    std::array<float, 2> p{};
    if (!j->is_array() || j->size() != 2 || !as_float((*j)[0], p[0]) || !as_float((*j)[1], p[1]))
      a.fail("\"position\" must be two numbers [x, y] in pixels of the reference resolution, found " + brief(*j));
    position = p;
  }
  if (axes.empty() && !buttons && !position) a.fail("a pointer step needs \"axes\", \"buttons\" or \"position\"");
  return [axes, buttons, position](Run& run) {
    Input& in = run.game().input();
    for (const auto& [name, v] : axes) in.axes[name] = v;
    if (buttons) std::copy(buttons->begin(), buttons->end(), in.buttons);
    if (position) {
      const Vec2 at = pointer_pixels(run.game(), {(*position)[0], (*position)[1]});
      in.pointer_x = at.x;
      in.pointer_y = at.y;
    }
  };
}

// The index is settled while the step is read; the load itself runs in the scene_change phase.
Action load_scene(StepArgs& a) {
  const int index = a.scene("scene");
  return [index](Run& run) { run.game().load_scene(index); };
}

Action set_label(StepArgs& a) {
  const std::string object = a.text("object");
  const std::string text = a.text("text");
  return [object, text](Run& run) { run.part<Label>(object).text = text; };
}

}  // namespace

// The trailing true goes with the steps that may be delivered at once: contacts, call and press.
// The input steps and load_scene go without it, and set_label is not queued at all.
void add_event_steps(StepTable& t) {
  t.add(contact("trigger_enter", Game::ContactKind::trigger_enter));
  t.add(contact("trigger_exit", Game::ContactKind::trigger_exit));
  t.add(contact("collision_enter", Game::ContactKind::collision_enter));
  t.add({"call", Timing::queued, call, Phase::calls, true});
  t.add({"press", Timing::queued, press, Phase::calls, true});
  t.add({"keys", Timing::queued, keys, Phase::input});
  t.add({"hold_keys", Timing::queued, hold_keys, Phase::input});
  t.add({"pointer", Timing::queued, pointer, Phase::input});
  t.add({"load_scene", Timing::queued, load_scene, Phase::scene_change});
  t.add({"set_label", Timing::now, set_label});
}

}  // namespace gv::scenario
