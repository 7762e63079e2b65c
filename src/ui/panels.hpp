#pragma once
// Small panel, toggle and animation components. Those that only switch one editor-set target on
// or off are one switch over a table of differences (register_ui.cpp): which routines switch it
// on or off, and which contacts of the hero do.
#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "shared/tags.hpp"

namespace gv {

// What one class name of a switch does.
struct SwitchKind {
  const char* name;
  const char* field;       // the target's field name
  const char* on_routine;  // nullptr: none
  const char* off_routine;
  bool hero_entering_switches_on;
  bool hero_leaving_switches_off;
};

// Switches its target on or off: an object (activated, deactivated) or an animator (enabled,
// disabled).
template <class Target>
class Switch : public Component {
 public:
  explicit Switch(const SwitchKind& kind) : kind_(kind) {}

  // Editor-set.
  Ref<Target> target;

  void switch_on() { apply(true); }
  void switch_off() { apply(false); }
  void on_trigger_enter_2d(const Collider2D& other) override {
    if (kind_.hero_entering_switches_on && other.compare_tag(kPlayerTag)) switch_on();
  }
  void on_trigger_exit_2d(const Collider2D& other) override {
    if (kind_.hero_leaving_switches_off && other.compare_tag(kPlayerTag)) switch_off();
  }

 private:
  void apply(bool on);
  const SwitchKind& kind_;
};

template <>
void Switch<GameObject>::apply(bool on);
template <>
void Switch<Animator>::apply(bool on);

using ObjectSwitch = Switch<GameObject>;
using AnimatorSwitch = Switch<Animator>;

// Close_Pop and Change_State: sets "change" on its own object's animator, whose state machine in
// the scene does the rest.
class ChangeFlag : public Component {
 public:
  void set_change();
};

class disableOnStart : public Component {
 public:
  // Editor-set.
  Ref<GameObject> rays;

  void start() override;
};

// Shows the level-complete panel when the hero (with its box collider on) enters, and hides it
// again for anything else that enters.
class Activate_Object : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Levelcomplete;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

}  // namespace gv
