#pragma once
// The 2D platformer character framework, as the game's components see it: the hero's controller,
// its jump, jetpack and weapon abilities, its projectile weapon, a health ability, the enemy's
// shoot-on-sight behaviour and the level manager. Game code calls only these interfaces, found on
// scene objects like any component (`player->require<JumpAbility>()`); the host
// implementation in host.hpp stands behind them, and a real framework could take its place.
//
// Switching an ability on or off is the component's own enabled flag.
#include <cstdint>
#include <string>

#include "platform/engine/component.hpp"

namespace gv {

class HeroController : public Component {
 public:
  // Speed factors beyond this, either way, are refused where a scene or scenario sets one: the
  // movement speed would overflow into infinities.
  static constexpr float kMaxSpeedFactor = 1000;
  // The speed factor of the controller's default parameter set: movement speed = base × factor.
  virtual float speed_factor() const = 0;
  virtual void set_speed_factor(float factor) = 0;
};

class JumpAbility : public Component {
 public:
  // How many jumps the hero may make before it lands again.
  virtual std::int32_t number_of_jumps() const = 0;
  virtual void set_number_of_jumps(std::int32_t jumps) = 0;
};

class JetpackAbility : public Component {
 public:
  virtual float refuel_speed() const = 0;
  virtual void set_refuel_speed(float speed) = 0;
};

// The hero (or an enemy) may use its weapons while this ability is enabled.
class WeaponHandlerAbility : public Component {};

class ProjectileWeapon : public Component {
 public:
  virtual float reload_time() const = 0;  // seconds
  virtual void set_reload_time(float seconds) = 0;
  virtual std::int32_t ammo_per_shot() const = 0;
  virtual void set_ammo_per_shot(std::int32_t ammo) = 0;
};

class HealthAbility : public Component {
 public:
  virtual std::int32_t current_health() const = 0;
  virtual void set_current_health(std::int32_t health) = 0;
};

// An enemy's behaviour that shoots at the hero on sight, while enabled.
class ShootOnSightBehaviour : public Component {};

class LevelManager : public Component {
 public:
  // Leaves the running scene for the level of that scene name.
  virtual void go_to_level(const std::string& name) = 0;
};

// The one shared level manager of the running game: the first one that woke in the current
// scene. Raises MissingComponent when the scene has none.
LevelManager& level_manager(Game& game);

}  // namespace gv
