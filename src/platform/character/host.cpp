#include "platform/character/host.hpp"

#include <algorithm>
#include <limits>

#include "platform/engine/game.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/registry.hpp"

namespace gv {
namespace {
struct SharedLevelManager {
  Ref<LevelManager> instance;
};
}  // namespace

LevelManager& level_manager(Game& game) {
  if (LevelManager* m = game.statics<SharedLevelManager>().instance.get()) return *m;
  throw MissingComponent("no LevelManager in the running scene");
}

void HostHealthAbility::Damage(std::int32_t amount) {
  const std::int64_t left = std::int64_t{current_health_} - amount;
  current_health_ = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(left, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void HostLevelManager::awake() {
  auto& shared = game().statics<SharedLevelManager>().instance;
  if (!shared) shared = this;
}

void HostLevelManager::on_destroy() {
  auto& shared = game().statics<SharedLevelManager>().instance;
  if (shared.get() == this) shared = nullptr;
}

void HostLevelManager::go_to_level(const std::string& name) {
  last_level = name;
  game().load_scene(name);  // an unknown name fails here, and the scene stays
}

void register_character(Registry& r) {
  r.add<HostHeroController>("HeroController")
      .doc("character framework: the hero's controller")
      .field("speed_factor", &HostHeroController::speed_factor_, "speed factor of the default parameter set")
      .field("base_speed", &HostHeroController::base_speed, "world units per second at speed factor 1");
  r.add<HostJumpAbility>("JumpAbility")
      .doc("character framework: jumping")
      .field("number_of_jumps", &HostJumpAbility::number_of_jumps_, "jumps before landing again");
  r.add<HostJetpackAbility>("JetpackAbility")
      .doc("character framework: the jetpack")
      .field("refuel_speed", &HostJetpackAbility::refuel_speed_);
  r.add<HostWeaponHandlerAbility>("WeaponHandlerAbility")
      .doc("character framework: weapons may be used while this is enabled");
  r.add<HostProjectileWeapon>("ProjectileWeapon")
      .doc("character framework: a weapon that fires projectiles")
      .field("reload_time", &HostProjectileWeapon::reload_time_, "seconds")
      .field("ammo_per_shot", &HostProjectileWeapon::ammo_per_shot_, "ammunition used per shot");
  r.add<HostHealthAbility>("HealthAbility")
      .doc("character framework: health")
      .field("current_health", &HostHealthAbility::current_health_, "starts at the scene's value")
      .routine("Damage", &HostHealthAbility::Damage);
  r.add<HostShootOnSightBehaviour>("ShootOnSightBehaviour")
      .doc("character framework: an enemy shoots at the hero on sight while this is enabled");
  r.add<HostLevelManager>("LevelManager")
      .doc("character framework: changes the level by scene name; the first one awake is the shared one")
      .field("last_level", &HostLevelManager::last_level, "the level last asked for")
      .routine("GotoLevel", &HostLevelManager::GotoLevel);
}

}  // namespace gv
