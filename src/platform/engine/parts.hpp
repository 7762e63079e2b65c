#pragma once
// The engine's own components that the game's components drive: labels, buttons, sliders,
// animators and audio sources (the 2D colliders are in physics/). Each reports its run-time state for dumps.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/assets.hpp"
#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/watched.hpp"

namespace gv {

class Registry;

// One write of a boolean parameter.
struct ParameterWrite {
  std::string name;
  bool value = false;
  friend bool operator==(const ParameterWrite&, const ParameterWrite&) = default;
};

// Where a part writes what a state dump shows of it beyond its fields, key by key; the dump
// (part_state.hpp) makes JSON of it, so that the headers components include need no JSON library.
class StateOut {
 public:
  virtual ~StateOut() = default;
  virtual void flag(const char* key, bool value) = 0;
  virtual void integer(const char* key, std::int64_t value) = 0;
  virtual void count(const char* key, std::uint64_t value) = 0;
  virtual void text(const char* key, const std::string& value) = 0;
  virtual void texts(const char* key, const std::vector<std::string>& values) = 0;
  // Named flags in order, each shown as [name, value].
  virtual void named_flags(const char* key, std::span<const ParameterWrite> values) = 0;
};

// Engine components add what a state dump shows beyond their fields.
class Part : public Component {
 public:
  virtual void state(StateOut&) const {}
};

// The values a bound call passes, the scene file's JSON list, held behind a pointer so that this
// header needs no JSON library; shared by copies, since nothing changes it once read.
class CallArguments {
 public:
  // The list; an empty one when the scene gives none.
  const json& list() const;
  void set(const json& list);

 private:
  std::shared_ptr<const json> list_;
};

template <>
struct Codec<CallArguments> {
  static std::string kind() { return "list of value"; }
  static json schema();
  static void check(const json& j, const CheckContext& ctx);
  static void read(CallArguments& v, const json& j, const ReadContext&) { v.set(j); }
  static json write(const CallArguments& v);
  static void bind(CallArguments&, const Component*, const char*) {}
};

class Label final : public Part {
 public:
  static constexpr const char* class_name = "Label";
  Watched<std::string> text;  // what the label shows
  // How it shows on a canvas (screen.hpp): reference pixels, and where the text sits in the
  // label's rectangle ("upper_left" ... "lower_right"); long lines break at spaces when wrapping.
  Watched<float> font_size = 36;
  Watched<Colour> colour = Colour{0.1f, 0.1f, 0.1f, 1};
  Watched<std::string> alignment = "middle_center";
  Watched<bool> wrap = true;
  bool raycast_target = false;
};

// One routine a button calls: a component of a scene object, by class name and routine name.
struct BoundCall {
  static constexpr const char* record_name = "BoundCall";
  Ref<GameObject> target;
  std::string component;
  std::string routine;
  CallArguments args;
  static void describe(RecordFields<BoundCall>& f);
};

class Button final : public Part {
 public:
  static constexpr const char* class_name = "Button";
  Watched<bool> interactable = true;  // pressable
  std::vector<BoundCall> on_click;    // called in order when pressed
  // Its look on a canvas: the tint of its object's image, or the colour of its own box without one.
  Watched<Colour> normal_colour = Colour{0.93f, 0.93f, 0.93f, 1};
  Watched<Colour> disabled_colour = Colour{0.7f, 0.7f, 0.7f, 0.5f};
  // Runs the bound routines when the button is pressable and its object active.
  void press();
  bool pressable() const;
  void state(StateOut& out) const override;
};

class Slider final : public Part {
 public:
  static constexpr const char* class_name = "Slider";
  Watched<float> value = 0;
  Watched<float> min_value = 0;
  Watched<float> max_value = 1;
  // Its look on a canvas: the whole rectangle, and the part filled from the left by the value.
  Watched<Colour> background_colour = Colour{0.25f, 0.25f, 0.25f, 1};
  Watched<Colour> fill_colour = Colour{0.85f, 0.2f, 0.2f, 1};
};

// What the screen shows of the 2D world: a view centred on the camera's object, `orthographic_size`
// world units from the centre to the top edge, `aspect` times as wide as high (the screen's own
// shape decides the width of a draw list, screen.hpp), over its background colour.
class Camera final : public Part {
 public:
  static constexpr const char* class_name = "Camera";
  Watched<float> orthographic_size = 5;
  float aspect = 16.0f / 9.0f;
  Watched<Colour> background = Colour{0.55f, 0.75f, 0.92f, 1};
};

// A state of an animator's state machine, and what entering it does to the animator's object.
struct AnimatorState {
  static constexpr const char* record_name = "AnimatorState";
  std::string name;
  std::string on_enter = "nothing";  // "show", "hide" or "nothing"
  static void describe(RecordFields<AnimatorState>& f);
};

// Leads from state `from` to state `to` while the boolean parameter `when` has the value `is`.
struct AnimatorTransition {
  static constexpr const char* record_name = "AnimatorTransition";
  std::string from;
  std::string to;
  std::string when;
  bool is = true;
  static void describe(RecordFields<AnimatorTransition>& f);
};

// Besides the current values, an animator keeps the writes of the latest frame in which it was
// written to, in the order made, so that the order a state is written in can be checked.
// With states set in the scene it also runs a small state machine: it enters its first state when
// it wakes and, in each frame while enabled, takes the first transition out of its current state
// whose parameter has the value asked for (one a frame). Hiding its object resets it, as the
// platform's animators do: shown again, it starts over in its first state with the scene's
// parameters, so a pop-up that closed itself opens again when it is shown again.
class Animator final : public Part {
 public:
  static constexpr const char* class_name = "Animator";
  std::map<std::string, bool> parameters;  // boolean parameters by name
  std::vector<AnimatorState> states;       // the first is where it starts
  std::vector<AnimatorTransition> transitions;
  // The current state's name; empty without states.
  const std::string& current_state() const;
  void awake() override;
  // Inline up to the transitions: most animators have none to look at (no states), and the frame
  // calls this once for each.
  void update() override {
    if (current_ < states.size() && !transitions.empty()) take_transition();
  }
  // Without transitions (or states) it has nothing to do: most animators of a level, whose
  // states a script or a touch sets, stay out of the frame's runs.
  bool wants_update() const override { return !states.empty() && !transitions.empty(); }
  void on_enable() override;
  void on_disable() override;
  void set_bool(const std::string& name, bool v);
  bool get_bool(const std::string& name) const;
  // The writes of frame `writes_frame()`, in order; empty (frame 0) before the first write.
  const std::vector<ParameterWrite>& writes() const { return writes_; }
  std::uint64_t writes_frame() const { return writes_frame_; }
  void state(StateOut& out) const override;

 private:
  void take_transition();
  void enter(std::size_t state);
  std::vector<ParameterWrite> writes_;
  std::uint64_t writes_frame_ = 0;
  std::size_t current_ = kNoState;
  std::map<std::string, bool> scene_parameters_;  // as the scene gave them, for a reset
  bool hidden_ = false;                           // stopped by its object being hidden
  static constexpr std::size_t kNoState = static_cast<std::size_t>(-1);
};

// A source set to play when enabled starts from the beginning every time it is switched on.
class AudioSource final : public Part {
 public:
  static constexpr const char* class_name = "AudioSource";
  bool play_on_awake = true;  // plays whenever it is switched on
  bool loop = false;
  Watched<std::string> clip;  // name of the sound
  void play();
  void stop() { set_playing(false); }
  bool playing() const { return playing_; }
  int play_count() const { return play_count_; }
  void on_enable() override;
  void on_disable() override { set_playing(false); }
  void state(StateOut& out) const override {
    out.flag("playing", playing_);
    out.integer("play_count", play_count_);
  }

 private:
  // Sounds playing show on a live page, as a change of look.
  void set_playing(bool on) {
    if (on != playing_) look_changed();
    playing_ = on;
  }
  bool playing_ = false;
  int play_count_ = 0;
};

void register_parts(Registry& r);

}  // namespace gv

// Colliders and bodies are parts too; they live in the physics room.
#include "platform/engine/physics/colliders.hpp"
