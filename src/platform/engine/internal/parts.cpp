/*
 * Implements the behaviour of the built-in components, the checks of their scene data and their
 * registration. Scene checks see raw field values and report through a fail callback, before the
 * same data drives live objects: a button's bound calls are looked up by name when it is pressed,
 * and an animator moves between states by name. Showing or hiding an object passes through the
 * game's activation code, which can call back into the animator's enable and disable hooks, so the
 * order of steps there matters. State reports go through an abstract writer, here one that builds
 * JSON.
 */
#include "platform/engine/parts.hpp"

#include <set>

#include "platform/engine/game.hpp"
#include "platform/engine/part_state.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/screen.hpp"

namespace gv {

namespace {
// Gathers what a part reports into one object; reporting the same key twice keeps the later value.
class JsonStateOut final : public StateOut {
 public:
  json out = json::object();
  void flag(const char* key, bool value) override { out[key] = value; }
  void integer(const char* key, std::int64_t value) override { out[key] = value; }
  void count(const char* key, std::uint64_t value) override { out[key] = value; }
  void text(const char* key, const std::string& value) override { out[key] = value; }
  void texts(const char* key, const std::vector<std::string>& values) override { out[key] = values; }
  // Written as pairs in a list, not as an object, so that order and repeated names survive:
  // setting "a" true and then false gives [["a", true], ["a", false]].
  void named_flags(const char* key, std::span<const ParameterWrite> values) override {
    json list = json::array();
    for (const ParameterWrite& w : values) list.push_back(json::array({w.name, w.value}));
    out[key] = std::move(list);
  }
};
}  // namespace

json part_state(const Part& part) {
  JsonStateOut out;
  part.state(out);
  // The explicit move is needed because a member of a local is not moved by a plain return.
  return std::move(out.out);
}

// Arguments never set read as an empty list. That list is static, so the returned reference
// outlives the call.
const json& CallArguments::list() const {
  static const json none = json::array();
  return list_ ? *list_ : none;
}
// Puts a new list in place instead of altering the old one, so another holder of the old pointer
// keeps its values. A reference taken from list() should not be kept across this call.
void CallArguments::set(const json& list) { list_ = std::make_shared<const json>(list); }

json Codec<CallArguments>::schema() { return Codec<std::vector<json>>::schema(); }
// Checks only that this is a list of JSON values. Whether they fit the routine is tested by
// check_bound_calls, which knows the target.
void Codec<CallArguments>::check(const json& j, const CheckContext& ctx) { Codec<std::vector<json>>::check(j, ctx); }
json Codec<CallArguments>::write(const CallArguments& v) { return v.list(); }

void BoundCall::describe(RecordFields<BoundCall>& f) {
  f("target", &BoundCall::target)("component", &BoundCall::component)("routine", &BoundCall::routine)("args",
                                                                                                      &BoundCall::args);
}

// False both without a box and with a disabled one; whether the object is active is not asked.
bool Collider2D::has_enabled_box() const {
  const auto* box = object.get_component<BoxCollider2D>();
  return box != nullptr && box->enabled();
}

bool Button::pressable() const { return interactable && enabled() && object().active_in_hierarchy(); }

void Button::press() {
  // Asked once, before the first call. A routine that makes the button unpressable does not stop
  // the calls after it.
  if (!pressable()) return;
  // A press is one event: a bound routine that fails ends it, and the ones after it do not run.
  for (const BoundCall& call : on_click) {
    // Becomes true only when call_now reports success, so a missing component, a missing routine
    // and a failed call all end the press.
    bool done = false;
    game().guarded(*this, "press", [&] {
      // Looked up by name at each press, since components can be added after the scene was
      // checked.
      Component* c = call.target->component_named(call.component);
      if (!c) throw MissingComponent(quoted_name(call.target->name()) + " has no " + call.component);
      const RoutineDesc* r = c->type().routine(call.routine);
      if (!r) throw GameError(call.component + " has no routine " + call.routine);
      done = c->game().call_now(*c, *r, call.args.list());
    });
    if (!done) return;
  }
}

namespace {
// Bound routines: the target must carry the component, which must have the routine, and the
// arguments must fit it. The target itself was checked as a reference.
void check_bound_calls(const FieldValues& fields, const SceneLookup& scene, const SceneFail& fail) {
  const json* on_click = fields.find("on_click");
  if (!on_click) return;
  const json& calls = *on_click;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const json& call = calls[i];
    const std::string field = "on_click[" + std::to_string(i) + "]";
    // A missing target, component or routine ends the whole check through return. Arguments that
    // do not fit are reported further down without one, so if fail returns, the later calls are
    // still checked.
    if (!call.contains("target") || !call["target"].is_string())
      return fail(field, "a bound call needs a target object");
    const std::string target = call["target"].get<std::string>();
    const std::string comp = call.value("component", "");
    const std::string routine = call.value("routine", "");
    const TypeInfo* type = nullptr;
    // Works on the types the scene lists for the target, so no live object is needed.
    for (const TypeInfo* t : scene.types_on(target))
      if (t->name == comp) type = t;
    if (!type) return fail(field, "object \"" + target + "\" has no component " + comp);
    const RoutineDesc* r = type->routine(routine);
    if (!r) return fail(field, comp + " has no public routine \"" + routine + "\"");
    try {
      // Absent args are checked as an empty list, which is also what CallArguments::list() gives
      // when nothing was set.
      r->check_args(call.value("args", json::array()), scene);
    } catch (const std::exception& e) {
      fail(field, comp + "." + routine + ": " + e.what());
    }
  }
}

// States: named once each, with a known entry effect; transitions between named states, on a
// named parameter.
void check_state_machine(const FieldValues& fields, const SceneLookup&, const SceneFail& fail) {
  std::set<std::string> names;
  const json none = json::array();
  const json* given = fields.find("states");
  // A missing field acts as an empty list. Both branches are const json, so this binds a reference
  // and copies nothing.
  const json& states = given ? *given : none;
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string field = "states[" + std::to_string(i) + "]";
    const std::string name = states[i].value("name", "");
    const std::string enter = states[i].value("on_enter", "nothing");
    if (name.empty()) return fail(field, "a state needs a name");
    // Names must be unique because transitions refer to states by name, and take_transition would
    // only ever reach the first of two.
    if (!names.insert(name).second) return fail(field, "a second state named \"" + name + "\"");
    if (enter != "show" && enter != "hide" && enter != "nothing")
      return fail(field, "on_enter is \"show\", \"hide\" or \"nothing\", found \"" + enter + "\"");
  }
  // Read after all the states, so a transition may name a state from anywhere in the list.
  given = fields.find("transitions");
  const json& transitions = given ? *given : none;
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const std::string field = "transitions[" + std::to_string(i) + "]";
    for (const char* end : {"from", "to"}) {
      // A missing end reads as an empty string. No state can have that name, as the loop above
      // refuses it, so it is reported like an unknown one.
      const std::string name = transitions[i].value(end, "");
      if (!names.count(name)) return fail(field, std::string(end) + " names no state: \"" + name + "\"");
    }
    if (transitions[i].value("when", "").empty()) return fail(field, "a transition needs the parameter it waits for");
  }
}
}  // namespace

namespace {
void check_label(const FieldValues& fields, const SceneLookup&, const SceneFail& fail) {
  // Zero is refused as well as negative sizes, and a field that is not given is not checked.
  if (const json* v = fields.find("font_size"); v && !(v->get<double>() > 0)) fail("font_size", "must be above 0");
  if (const json* v = fields.find("alignment")) {
    const std::string a = v->get<std::string>();
    bool known = false;
    // Builds the nine allowed words, such as "upper_left" and "middle_center", and compares each
    // whole, so "left" alone is refused.
    for (const char* row : {"upper_", "middle_", "lower_"})
      for (const char* col : {"left", "center", "right"}) known = known || a == std::string(row) + col;
    if (!known)
      fail("alignment", "is upper_, middle_ or lower_ followed by left, center or right, found \"" + a + "\"");
  }
}
}  // namespace

void Button::state(StateOut& out) const { out.flag("pressable", pressable()); }

// writes_ keeps each write of one frame in order, while parameters keeps only the latest value for
// a name. The list is emptied by the first write of a new frame, not when the frame ends, so older
// writes stay visible until then.
void Animator::set_bool(const std::string& name, bool v) {
  const std::uint64_t frame = game().frame_count();
  if (frame != writes_frame_) {
    writes_.clear();
    writes_frame_ = frame;
  }
  writes_.push_back({name, v});
  parameters[name] = v;
}

void Animator::state(StateOut& out) const {
  out.named_flags("writes", writes_);
  // Reported with the writes so that a reader can tell whether they belong to the current frame.
  out.count("writes_frame", writes_frame_);
  if (!states.empty()) out.text("state", current_state());
}

void AnimatorState::describe(RecordFields<AnimatorState>& f) {
  f("name", &AnimatorState::name)("on_enter", &AnimatorState::on_enter);
}

void AnimatorTransition::describe(RecordFields<AnimatorTransition>& f) {
  f("from", &AnimatorTransition::from)("to", &AnimatorTransition::to)("when", &AnimatorTransition::when)(
      "is", &AnimatorTransition::is);
}

const std::string& Animator::current_state() const {
  static const std::string none;
  return current_ < states.size() ? states[current_].name : none;
}

void Animator::awake() {
  // Saved before the first state is entered, as this is the copy on_enable restores after the
  // object was hidden.
  scene_parameters_ = parameters;
  if (!states.empty()) enter(0);
}

// Tells the two causes of a disable apart: true when the object went inactive, false when only
// this component was switched off. In the second case on_enable keeps parameters and state.
void Animator::on_disable() { hidden_ = !object().active_in_hierarchy(); }

void Animator::on_enable() {
  if (!hidden_) return;
  // Cleared before entering the state, because a state that hides the object leads back into
  // on_disable, which sets it again; clearing it afterwards would lose that.
  hidden_ = false;
  parameters = scene_parameters_;
  if (!states.empty()) enter(0);
}

// Takes at most one transition, the first in list order that leaves the current state and whose
// parameter matches. A parameter never set counts as false, so it satisfies a transition whose
// `is` is false. With transitions present there must be states, since the current one is indexed.
void Animator::take_transition() {
  for (const AnimatorTransition& t : transitions) {
    if (t.from != states[current_].name || get_bool(t.when) != t.is) continue;
    for (std::size_t i = 0; i < states.size(); ++i)
      if (states[i].name == t.to) return enter(i);
  }
}

void Animator::enter(std::size_t state) {
  // Set before the object is shown or hidden, as that can run callbacks, and they should see the
  // new state.
  current_ = state;
  const std::string& what = states[state].on_enter;
  if (what == "show") object().set_active(true);
  if (what == "hide") object().set_active(false);
}

bool Animator::get_bool(const std::string& name) const {
  auto it = parameters.find(name);
  return it != parameters.end() && it->second;
}

void AudioSource::play() {
  set_playing(true);
  // Counts every call, even when the source is already playing, so a restart can be noticed.
  ++play_count_;
}

void AudioSource::on_enable() {
  // Runs on every enable and not just the first, so hiding and showing the object plays the clip
  // again.
  if (play_on_awake) play();
}

void register_parts(Registry& r) {
  r.add<Label>()
      .doc("a text label")
      .field("text", &Label::text)
      .field("font_size", &Label::font_size, "reference pixels, above 0")
      .field("colour", &Label::colour)
      .field("alignment", &Label::alignment, "upper_, middle_ or lower_ with left, center or right")
      .field("wrap", &Label::wrap, "long lines break at spaces to fit the rectangle")
      .field("raycast_target", &Label::raycast_target, "whether taps stop at it")
      .role(static_cast<int>(ScreenRole::label))
      .check_scene(check_label);
  r.add<Button>()
      .doc("a button; pressing it calls its bound routines")
      .field("interactable", &Button::interactable)
      .field("on_click", &Button::on_click)
      .field("normal_colour", &Button::normal_colour, "its look while pressable")
      .field("disabled_colour", &Button::disabled_colour, "its look while not interactable")
      .on_press(&Button::press)
      .role(static_cast<int>(ScreenRole::button))
      .check_scene(check_bound_calls);
  r.add<Slider>()
      .field("value", &Slider::value)
      .field("min_value", &Slider::min_value)
      .field("max_value", &Slider::max_value)
      .field("background_colour", &Slider::background_colour)
      .field("fill_colour", &Slider::fill_colour, "the part from the left up to the value")
      .role(static_cast<int>(ScreenRole::slider));
  r.add<Camera>()
      .doc("the view of the 2D world that scene pictures show")
      .field("orthographic_size", &Camera::orthographic_size, "world units from the centre to the top edge")
      .field("aspect", &Camera::aspect, "width over height")
      .field("background", &Camera::background, "the colour behind the world")
      .role(static_cast<int>(ScreenRole::camera))
      .check_scene([](const FieldValues& fields, const SceneLookup&, const SceneFail& fail) {
        // Zero is refused for both; a value left out is not checked.
        for (const char* key : {"orthographic_size", "aspect"})
          if (const json* v = fields.find(key); v && !(v->get<double>() > 0)) fail(key, "must be above 0");
      });
  r.add<Animator>()
      .doc("boolean parameters by name, and a state machine over them")
      .field("parameters", &Animator::parameters)
      .field("states", &Animator::states,
             "its states, the first the one it starts in; entering one shows or hides the object, or does nothing")
      .field(
          "transitions", &Animator::transitions,
          "from a state to another while a boolean parameter has a value; the first that holds is taken, one a frame")
      .check_scene(check_state_machine);
  r.add<AudioSource>()
      .field("play_on_awake", &AudioSource::play_on_awake)
      .field("loop", &AudioSource::loop)
      .field("clip", &AudioSource::clip);
  register_physics(r);
  void register_screen(Registry & r);  // screen.hpp
  register_screen(r);
  // Declared inside the function, yet it names the function of that signature in namespace gv,
  // which particles.cpp defines. A change to the signature there must be repeated here, or linking
  // fails.
  void register_particles(Registry & r);  // particles.hpp
  register_particles(r);
}

}  // namespace gv
