#pragma once
// Level furniture the hero opens by touch: chests, the key, the door, the gates and a box that
// vanishes. None keeps state; what they show or hide is the state.
#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

// Whether the entering collider is the hero with its box collider switched on. Only a "Player" is
// asked for its box; a "Player" without one throws MissingComponent, so the caller changes nothing.
bool is_hero_with_box(const Collider2D& other);

// Opens for the hero only: the closed chest goes, the reward panel shows.
class Treasure_Box : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Treasurebox;
  Ref<GameObject> Reward_Panel;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Shows as empty while the hero (box on) was the last to enter, closed after anyone else.
class Trigger_Empty_Box : public Component {
 public:
  // Editor-set.
  Ref<GameObject> empty_Reward;
  Ref<GameObject> Treasure_box;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Grants the dash, for any collider: "Chest" set, chest hidden, dash button and reward panel shown.
class DashPowerbox_script : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Treasurebox;
  Ref<Animator> anim;
  Ref<GameObject> Dash_Button;
  Ref<GameObject> Reward_Panel;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Taken by any collider: "Key" set, the key hidden.
class Key_script : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Key;
  Ref<Animator> anim;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Open while the hero (box on) was the last to enter, shut after anyone else.
class oneKeyDoor : public Component {
 public:
  // Editor-set.
  Ref<Animator> anime;
  Ref<GameObject> Key;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Registered as "Gate1", "Gate2" and "Gate3": opened by any collider, never shut again.
class Gate : public Component {
 public:
  // Editor-set.
  Ref<Animator> anime;
  Ref<GameObject> Key;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Hides `Box` when any collider enters.
class BoxDisable : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Box;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

}  // namespace gv
