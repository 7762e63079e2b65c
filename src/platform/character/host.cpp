/*
 * Drives the hero from the keys, frame by frame, mostly by writing the velocity of its body. The
 * parts meet in shared state rather than calling each other: TouchKey adds keys to the input
 * first, the controller and abilities then read them, and the dash comes last so that its speed
 * replaces the walking speed. Level changes go through a per-game service holding the shared
 * manager and a log of requests. register_character() ties it together, giving the components
 * their names, fields, ranges and update order.
 */
#include "platform/character/host.hpp"

#include <algorithm>
#include <limits>

#include "platform/engine/game.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/registry.hpp"
#include "platform/engine/screen.hpp"

namespace gv {
namespace {
// The framework's shared state in a game, a service of the game: the shared level manager (a
// reference only, so it holds no object alive) and the levels asked for.
struct Framework {
  Ref<LevelManager> level_manager;
  // Gains one name per go_to_level() call, including names whose load then fails.
  std::vector<std::string> level_requests;
};
}  // namespace

const std::vector<std::string>& level_requests(Game& game) { return game.service<Framework>().level_requests; }

LevelManager& level_manager(Game& game) {
  if (LevelManager* m = game.service<Framework>().level_manager.get()) return *m;
  throw MissingComponent("no LevelManager in the running scene");
}

namespace {
// Either report counts, so a key acts from the frame it goes down.
bool pressed(const Input& in, std::string_view key) { return in.key_held(key) || in.key_down(key); }
// +1 while only the right arrow is pressed, -1 while only the left one is, else 0.
int walk_direction(const Input& in) { return (pressed(in, "RightArrow") ? 1 : 0) - (pressed(in, "LeftArrow") ? 1 : 0); }
// World units per second: with the largest speed factor, still far from a float's limit.
constexpr float kMaxHostSpeed = 10000;
}  // namespace

// A hero without a body stands still: only bodies move in the 2D world.
void HostHeroController::update() {
  Rigidbody2D* body = object().get_component<Rigidbody2D>();
  if (!body) return;
  Vec3 v = body->velocity();
  // Written every frame, also as 0 when no key is pressed, so the hero stops at once. Only x
  // changes; y belongs to jumps and falling. Base speed 5 with factor 2 and the left arrow gives
  // -10.
  v.x = static_cast<float>(walk_direction(game().input())) * base_speed * speed_factor_;
  body->set_velocity(v);
}

void HostJumpAbility::update() {
  const Input& in = game().input();
  // Only the press itself counts; holding the key does not jump again.
  if (!in.key_down("UpArrow") && !in.key_down("Space")) return;
  Rigidbody2D* body = object().get_component<Rigidbody2D>();
  // With two jumps allowed, the first two presses bring jumps_made to 1 and 2, and a third is
  // refused until a landing resets it.
  if (!body || jumps_made >= number_of_jumps_) return;
  ++jumps_made;
  Vec3 v = body->velocity();
  // Set rather than added, so a jump in mid-fall rises as fast as one from the ground.
  v.y = jump_speed;
  body->set_velocity(v);
}

// A contact counts as a landing when the hero is not moving up and the other object's position is
// lower than its own; the point of contact is not looked at. Without the rising test, touching a
// platform on the way up would give the jumps back.
void HostJumpAbility::on_collision_enter_2d(const Collider2D& other) {
  const Rigidbody2D* body = object().get_component<Rigidbody2D>();
  const bool rising = body && body->velocity().y > 0;
  if (!rising && other.object.transform().position().y < object().transform().position().y) jumps_made = 0;
}

// One object serves for every shot, so firing while it is still in flight brings it back to the
// hero. The reload test allows 1e-9 seconds for rounding: after a shot at 2.0 with a reload time
// of 0.5, a press at 2.5 fires.
void HostProjectileWeapon::update() {
  const Input& in = game().input();
  // Kept while no direction is pressed, so a standing hero fires the way it last walked.
  if (const int direction = walk_direction(in); direction != 0) facing = static_cast<float>(direction);
  GameObject* shot = projectile.get();
  if (!shot) return;
  if (shot->active_self() && (shot->transform().position() - fired_at).length() > range) shot->set_active(false);
  // The handler is looked up only for a press: a look-up by interface is a search of the object's parts.
  if (!in.key_down(fire_key) || game().time() - last_shot < reload_time_ - 1e-9) return;
  const WeaponHandlerAbility* handler = object().get_component<WeaponHandlerAbility>();
  if (!handler || !handler->enabled()) return;
  // Recorded only after the handler check, so a refused press does not start a reload.
  last_shot = game().time();
  // The shot starts 0.8 units ahead: at x = 3 facing left, it appears at 2.2. The same point is
  // the origin for the range test above.
  fired_at = object().transform().position() + Vec3{0.8f * facing, 0, 0};
  // Moved before it is switched on, so a hidden shot does not become active where the last one
  // ended.
  shot->transform().set_position(fired_at);
  shot->set_active(true);
  if (Rigidbody2D* body = shot->get_component<Rigidbody2D>()) body->set_velocity({projectile_speed * facing, 0, 0});
}

void HostDashAbility::update() {
  const Input& in = game().input();
  // Followed during a dash too, so pressing the other arrow turns the dash around.
  if (const int direction = walk_direction(in); direction != 0) facing = static_cast<float>(direction);
  const double now = game().time();
  const GameObject* button = unlocked_by.get();
  // Times are float fields: 0.2f is a little over 0.2 s, which must still be twelve frames of 1/60 s.
  constexpr double slack = 1e-6;
  // A press during the cooldown is dropped, not remembered. As the cooldown runs from the dash's
  // start, one shorter than dash_time lets a new press prolong the dash.
  if (in.key_down(dash_key) && now - dash_began >= cooldown - slack && (!button || button->active_in_hierarchy()))
    dash_began = now;
  // With 0.2f and frames of 1/60 s, the dash holds from 0 to 11/60 s after the press, twelve
  // frames. At 12/60 s the time is no longer below 0.199999, so it ends.
  dashing = now - dash_began < dash_time - slack;
  if (!dashing) return;
  Rigidbody2D* body = object().get_component<Rigidbody2D>();
  if (!body) return;
  Vec3 v = body->velocity();
  // Nothing has to be undone afterwards: on a hero with a controller, the next frame sets x to the
  // walking speed again before this runs.
  v.x = dash_speed * facing;
  body->set_velocity(v);
}

void HostHealthAbility::Damage(std::int32_t amount) {
  // Worked out in 64 bits and then clamped, as the difference may not fit in 32: 100 less the
  // lowest 32-bit amount is 2147483748 and becomes 2147483647. A negative amount heals, and health
  // may fall below zero.
  const std::int64_t left = std::int64_t{current_health_} - amount;
  current_health_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(),
                                                                       std::numeric_limits<std::int32_t>::max()));
}

// Being disabled stops hits only; a direct call of Damage() still takes health.
void HostHealthAbility::hit(const Collider2D& other) {
  if (enabled() && other.compare_tag(hit_by)) Damage(damage_per_hit);
}

void TouchKey::update() {
  Input& in = game().input();
  bool on = false;
  if (in.button(0)) {
    // The pointer is held in screen pixels from the lower left; taps are found on the tap screen.
    const float height = static_cast<float>(game().screen().height), k = height / tap_screen(game()).y;
    // Dividing by k turns pixels into tap-screen units, and y is flipped to count from the top.
    // With a height of 1080 and a tap screen 540 high, k is 2 and the pointer at (200, 980)
    // becomes (100, 50).
    const Hit hit = hit_at(game(), in.pointer_x / k, (height - in.pointer_y) / k);
    on = hit.handler == &object() || hit.target == &object();
  }
  if (on) {
    in.keys_touched.push_back(key);
    // Added only in the first frame of a touch, while keys_touched gets the key in each one. A
    // finger held for three frames therefore walks for three but jumps once. Sliding onto the
    // button counts as a new press.
    if (!touched) in.keys_down.push_back(key);
  }
  touched = on;
}

void HostLevelManager::awake() {
  auto& shared = game().service<Framework>().level_manager;
  // A later manager does not replace one that is already shared.
  if (!shared) shared = this;
}

void HostLevelManager::on_destroy() {
  auto& shared = game().service<Framework>().level_manager;
  // Only the shared manager clears the reference, so destroying another leaves it in place. No
  // remaining manager takes over by itself, as the reference is filled only in awake().
  if (shared.get() == this) shared = nullptr;
}

void HostLevelManager::go_to_level(const std::string& name) {
  // Both records are made before the load, so they show a name even when loading it fails.
  last_level = name;
  game().service<Framework>().level_requests.push_back(name);
  game().load_scene(name);  // an unknown name fails here, and the scene stays
}

// The ranges keep speeds finite: the largest walking speed is 10000 × 1000, ten million units per
// second, well within a float.
void register_character(Registry& r) {
  r.add<HostHeroController>("HeroController")
      .doc("character framework: the hero's controller")
      .field("speed_factor", &HostHeroController::speed_factor_, "speed factor of the default parameter set")
      .range(-HeroController::kMaxSpeedFactor, HeroController::kMaxSpeedFactor)
      .field("base_speed", &HostHeroController::base_speed, "world units per second at speed factor 1")
      .range(-kMaxHostSpeed, kMaxHostSpeed);
  r.add<HostJumpAbility>("JumpAbility")
      .doc("character framework: jumping")
      .field("number_of_jumps", &HostJumpAbility::number_of_jumps_, "jumps before landing again")
      .field("jump_speed", &HostJumpAbility::jump_speed, "upward speed at the start of a jump")
      .range(-kMaxHostSpeed, kMaxHostSpeed)
      .field("jumps_made", &HostJumpAbility::jumps_made, "run-time: jumps since the hero last landed");
  r.add<HostJetpackAbility>("JetpackAbility")
      .doc("character framework: the jetpack")
      .field("refuel_speed", &HostJetpackAbility::refuel_speed_);
  r.add<HostWeaponHandlerAbility>("WeaponHandlerAbility")
      .doc("character framework: weapons may be used while this is enabled");
  r.add<HostProjectileWeapon>("ProjectileWeapon")
      .doc("character framework: a weapon that fires projectiles")
      .field("reload_time", &HostProjectileWeapon::reload_time_, "seconds")
      .field("ammo_per_shot", &HostProjectileWeapon::ammo_per_shot_, "ammunition used per shot")
      .field("projectile", &HostProjectileWeapon::projectile, "the object fired, reused shot after shot")
      .field("fire_key", &HostProjectileWeapon::fire_key, "the key that fires")
      .field("projectile_speed", &HostProjectileWeapon::projectile_speed, "world units per second")
      .range(-kMaxHostSpeed, kMaxHostSpeed)
      .field("range", &HostProjectileWeapon::range, "world units from where it was fired to where it is hidden")
      .field("facing", &HostProjectileWeapon::facing, "run-time: +1 right, -1 left, as the hero last walked");
  // Neither number needs a range, since Damage() copes with any pair of 32-bit values.
  r.add<HostHealthAbility>("HealthAbility")
      .doc("character framework: health")
      .field("current_health", &HostHealthAbility::current_health_, "starts at the scene's value")
      .field("damage_per_hit", &HostHealthAbility::damage_per_hit, "taken for each hit")
      .field("hit_by", &HostHealthAbility::hit_by, "tag of the colliders that hit")
      .routine("Damage", &HostHealthAbility::Damage);
  // After the controller (order 0), whose walking speed a dash overrides.
  r.add<HostDashAbility>()
      .doc("character framework: a short burst of speed the way the hero faces")
      .order(100)
      .field("dash_key", &HostDashAbility::dash_key, "the key that starts a dash")
      .field("dash_speed", &HostDashAbility::dash_speed, "world units per second while dashing")
      .range(-kMaxHostSpeed, kMaxHostSpeed)
      .field("dash_time", &HostDashAbility::dash_time, "seconds a dash lasts")
      .field("cooldown", &HostDashAbility::cooldown, "seconds from one dash's start to the next")
      .field("unlocked_by", &HostDashAbility::unlocked_by, "when set, dashes only while this object is active")
      .field("facing", &HostDashAbility::facing, "run-time: +1 right, -1 left, as the hero last walked")
      .field("dashing", &HostDashAbility::dashing, "run-time: a dash is under way");
  r.add<HostShootOnSightBehaviour>("ShootOnSightBehaviour")
      .doc("character framework: an enemy shoots at the hero on sight while this is enabled");
  // Before the controller and abilities (order 0), which read the key in the same frame.
  r.add<TouchKey>("TouchKey")
      .doc("character framework: an on-screen button that holds a key while a finger is on it")
      .order(-100)
      .field("key", &TouchKey::key, "the key held, such as \"RightArrow\" or \"UpArrow\"")
      .field("touched", &TouchKey::touched, "run-time: a finger was on it in the last frame");
  r.add<HostLevelManager>("LevelManager")
      .doc("character framework: changes the level by scene name; the first one awake is the shared one")
      .field("last_level", &HostLevelManager::last_level, "the level last asked for")
      .routine("GotoLevel", &HostLevelManager::GotoLevel);
}

}  // namespace gv
