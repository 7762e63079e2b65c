#pragma once
// Our own stand-in for the character framework (character.hpp): each ability keeps its values in
// editor-set fields, which the scene gives their base values and the state dump shows.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/character/character.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

class Registry;

// Walks the hero's body while an arrow key is held: its horizontal velocity becomes
// base speed × speed factor to the left or right, and 0 with neither key (or both).
class HostHeroController : public HeroController {
 public:
  // ---- editor-set ----
  float speed_factor_ = 1;  // of the default parameter set
  float base_speed = 5;     // world units per second at factor 1

  float speed_factor() const override { return speed_factor_; }
  void set_speed_factor(float factor) override { speed_factor_ = factor; }
  void update() override;
};

// Jumps when the up arrow or the space key goes down, as long as fewer jumps than allowed were
// made since the hero last landed: the body's vertical velocity becomes the jump speed.
class HostJumpAbility : public JumpAbility {
 public:
  // ---- editor-set ----
  std::int32_t number_of_jumps_ = 2;
  float jump_speed = 8;  // world units per second upwards at the start of a jump

  // ---- run-time ----
  std::int32_t jumps_made = 0;  // since the hero last landed

  std::int32_t number_of_jumps() const override { return number_of_jumps_; }
  void set_number_of_jumps(std::int32_t jumps) override { number_of_jumps_ = jumps; }
  void update() override;
  // Landing: a collision with an object whose centre is below the hero's while the hero is not
  // rising.
  void on_collision_enter_2d(const Collider2D& other) override;
};

class HostJetpackAbility : public JetpackAbility {
 public:
  float refuel_speed_ = 1;

  float refuel_speed() const override { return refuel_speed_; }
  void set_refuel_speed(float speed) override { refuel_speed_ = speed; }
};

class HostWeaponHandlerAbility : public WeaponHandlerAbility {};

// Fires its projectile (one object of the scene, reused) when `fire_key` goes down, while the
// weapon handler ability on the same object is enabled and the last shot is `reload_time` seconds
// (scaled) ago: the projectile is put beside its object, facing the way the hero last walked,
// shown, and sent off at `projectile_speed`; it is hidden again `range` units away.
class HostProjectileWeapon : public ProjectileWeapon {
 public:
  // ---- editor-set ----
  float reload_time_ = 1;
  std::int32_t ammo_per_shot_ = 1;
  Ref<GameObject> projectile;  // null: the weapon fires nothing
  std::string fire_key = "LeftControl";
  float projectile_speed = 12;  // world units per second
  float range = 12;             // world units from where it was fired

  // ---- run-time ----
  float facing = 1;  // +1 right, -1 left
  Vec3 fired_at;
  double last_shot = -1e9;  // scaled seconds, kept as the game's clock is: a float would drift

  void update() override;

  float reload_time() const override { return reload_time_; }
  void set_reload_time(float seconds) override { reload_time_ = seconds; }
  std::int32_t ammo_per_shot() const override { return ammo_per_shot_; }
  void set_ammo_per_shot(std::int32_t ammo) override { ammo_per_shot_ = ammo; }
};

// Takes `damage_per_hit` from the current health for every collider tagged `hit_by` (the hero's
// projectiles, by default) that enters its trigger or collides with it, while enabled.
class HostHealthAbility : public HealthAbility {
 public:
  // ---- editor-set ----
  std::int32_t current_health_ = 100;
  std::int32_t damage_per_hit = 10;
  std::string hit_by = "PlayerBullet";

  std::int32_t current_health() const override { return current_health_; }
  void set_current_health(std::int32_t health) override { current_health_ = health; }
  // A hit: lowers the current health by `amount`, stopping at the ends of the 32-bit range.
  void Damage(std::int32_t amount);
  void on_trigger_enter_2d(const Collider2D& other) override { hit(other); }
  void on_collision_enter_2d(const Collider2D& other) override { hit(other); }

 private:
  void hit(const Collider2D& other);
};

class HostShootOnSightBehaviour : public ShootOnSightBehaviour {};

// Dashes when `dash_key` goes down: for `dash_time` seconds (scaled) the body's horizontal
// velocity is `dash_speed` the way the hero last walked, over what the controller set; the next
// dash may start `cooldown` seconds after this one began. With `unlocked_by` set, the hero dashes
// only while that object is active in the hierarchy: the dash button, which the game shows once
// the dash is unlocked. It runs after the controller, whose walking speed it overrides.
class HostDashAbility : public Component {
 public:
  static constexpr const char* class_name = "DashAbility";
  // ---- editor-set ----
  std::string dash_key = "LeftShift";
  float dash_speed = 15;  // world units per second
  float dash_time = 0.2f;
  float cooldown = 1;
  Ref<GameObject> unlocked_by;  // null: always unlocked

  // ---- run-time ----
  float facing = 1;          // +1 right, -1 left
  double dash_began = -1e9;  // scaled seconds, kept as the game's clock is
  bool dashing = false;

  void update() override;
};

// An on-screen button that holds a key while a finger is on it, as the framework's touch controls
// do: every frame that the primary pointer is down and reaches this object (or a part of it) on the
// canvas, `key` is held for that frame, and it goes down in the first such frame. It runs before
// the hero's controller and abilities, which read the key in the same frame.
class TouchKey : public Component {
 public:
  static constexpr const char* class_name = "TouchKey";
  std::string key = "RightArrow";  // editor-set
  bool touched = false;            // run-time: a finger was on it in the last frame

  void update() override;
};

// The first level manager that wakes while none is shared becomes the shared one, until its
// scene ends; another one in the same scene stays idle.
class HostLevelManager : public LevelManager {
 public:
  std::string last_level;  // the level last asked for, empty before

  void awake() override;
  void on_destroy() override;
  void go_to_level(const std::string& name) override;
  void GotoLevel(std::string name) { go_to_level(name); }
};

// Every level name a level manager of this game was asked to go to since it began, in order,
// whether or not the build has that scene.
const std::vector<std::string>& level_requests(Game& game);

// Registers the framework's components under their scene-file class names.
void register_character(Registry& r);

}  // namespace gv
