#pragma once
// Ordinary enemies and level hazards: the enemy health bar, silencing and counting enemies, the
// hero's box collider taken away, trap and block animations, the running creature and the eyes.
#include <cstdint>

#include "combat/patrol.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

// Shows the bar from the first damage on and removes the enemy once its health is used up.
// Whatever lowers `health` is not this component.
class Enemy_Health : public Component {
 public:
  float health = 0;
  float maxhealth = 0;
  Ref<GameObject> healthbarUI;
  Ref<Slider> slider;

  float calculatehealth() const { return health / maxhealth; }
  void start() override;
  void update() override;
  void on_trigger_enter_2d(const Collider2D& other) override;
};

// What the hero's shots do to an enemy with a health bar: each projectile that enters takes
// `damage` from the `Enemy_Health` on the same object and is hidden, ready to be fired again.
class Enemy_Hit : public Component {
 public:
  float damage = 10;  // editor-set
  void on_trigger_enter_2d(const Collider2D& other) override;
};

// The hero's arrival switches off each listed enemy's weapon and its shooting on sight.
class enemies_shutdown : public Component {
 public:
  RefList<GameObject> Enemies;
  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Once no active "Enemy" is left: the animation starts and the counter switches itself off.
class Kill_4Enemeis : public Component {
 public:
  Ref<Label> countenemy;
  Ref<Animator> anime;
  Ref<GameObject> Kill4enemies_script;
  void update() override;
};

class player_collison_constraints : public Component {
 public:
  Ref<GameObject> player;
  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Any contact starts the trap's animation.
class OnColide : public Component {
 public:
  Ref<Animator> anime;
  void on_trigger_enter_2d(const Collider2D& other) override;
};

class Blocks_level12 : public Component {
 public:
  Ref<GameObject> Block;
  Ref<Animator> AnyBlock;
  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Runs its loop of waypoints at a fixed 10 units a second, for ever.
class Deer_run : public WaypointPatrol {
 public:
  std::int32_t Speed = 10;  // set when created, not by the scene
  void start() override { aim_first(); }

 protected:
  float speed() const override { return static_cast<float>(Speed); }
  void arrived(bool lap_end) override {
    if (lap_end) index = 0;
  }
};

// Sits toward its target, the world difference scaled by `power` and no farther than
// `maxDistance`, used unchanged as the local position.
class Move_Eyes : public Component {
 public:
  float power = 1;
  float maxDistance = 2;
  Ref<Transform> target;
  void update() override;
};

}  // namespace gv
