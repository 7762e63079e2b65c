// The character framework stand-in: values from the scene through the interfaces, and the one
// shared level manager.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/character/host.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

const char* kLevelA = R"({"name": "LevelA", "objects": [
  {"name": "Hero", "components": [
    {"type": "HeroController", "fields": {"speed_factor": 0.75}},
    {"type": "JumpAbility", "fields": {"number_of_jumps": 1}},
    {"type": "JetpackAbility", "fields": {"refuel_speed": 0.5}},
    {"type": "WeaponHandlerAbility", "enabled": false},
    {"type": "ProjectileWeapon", "fields": {"reload_time": 3, "ammo_per_shot": 4}},
    {"type": "HealthAbility", "fields": {"current_health": 80}}]},
  {"name": "Enemy", "components": [{"type": "ShootOnSightBehaviour"}]},
  {"name": "Manager", "components": [{"type": "LevelManager"}]},
  {"name": "SecondManager", "components": [{"type": "LevelManager"}]}
]})";
const char* kLevelB = R"({"name": "LevelB", "objects": [
  {"name": "ManagerB", "components": [{"type": "LevelManager"}]}]})";
const char* kNoManager = R"({"name": "Empty", "objects": [{"name": "Ground"}]})";

TEST(CharacterFramework, AbilitiesStartFromTheSceneAndAnswerThroughTheirInterfaces) {
  TestGame g({kLevelA, kLevelB});
  g.start("LevelA");
  GameObject& hero = g.object("Hero");
  EXPECT_FLOAT_EQ(hero.require<HeroController>("HeroController").speed_factor(), 0.75f);
  EXPECT_EQ(hero.require<JumpAbility>("JumpAbility").number_of_jumps(), 1);
  EXPECT_FLOAT_EQ(hero.require<JetpackAbility>("JetpackAbility").refuel_speed(), 0.5f);
  EXPECT_FALSE(hero.require<WeaponHandlerAbility>("WeaponHandlerAbility").enabled());
  auto& weapon = hero.require<ProjectileWeapon>("ProjectileWeapon");
  EXPECT_FLOAT_EQ(weapon.reload_time(), 3.0f);
  EXPECT_EQ(weapon.ammo_per_shot(), 4);
  EXPECT_EQ(hero.require<HealthAbility>("HealthAbility").current_health(), 80);
  EXPECT_TRUE(g.object("Enemy").require<ShootOnSightBehaviour>("ShootOnSightBehaviour").enabled());
}

TEST(CharacterFramework, DamageStopsAtTheEndsOfTheRange) {
  TestGame g({kLevelA});
  g.start("LevelA");
  auto& health = g.component<HostHealthAbility>("Hero");
  g.call("Hero", "HealthAbility", "Damage", json::array({30}));
  EXPECT_EQ(health.current_health(), 50);
  health.set_current_health(std::numeric_limits<std::int32_t>::min() + 5);
  g.call("Hero", "HealthAbility", "Damage", json::array({10}));
  EXPECT_EQ(health.current_health(), std::numeric_limits<std::int32_t>::min());
  g.call("Hero", "HealthAbility", "Damage", json::array({std::numeric_limits<std::int32_t>::min()}));
  EXPECT_EQ(health.current_health(), 0);
}

TEST(LevelManager, TheFirstOneAwakeIsSharedAndGoesToALevelByName) {
  TestGame g({kLevelA, kLevelB});
  g.start("LevelA");
  LevelManager& shared = level_manager(g.game());
  EXPECT_EQ(&shared.object(), &g.object("Manager"));

  shared.go_to_level("LevelB");
  EXPECT_EQ(g.game().scene_name(), "LevelA") << "the scene changes at the start of the next frame";
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "LevelB");
  // The new scene's own manager takes over once the old one has gone with its scene.
  EXPECT_EQ(&level_manager(g.game()).object(), &g.object("ManagerB"));
}

TEST(LevelManager, AnUnknownNameFailsWithAnErrorAndTheSceneStays) {
  TestGame g({kLevelA, kLevelB});
  g.start("LevelA");
  g.call("Manager", "LevelManager", "GotoLevel", json::array({"Level99"}));
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "LevelA");
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("error: LevelManager on 'Manager'"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Level99"), std::string::npos) << lines[0];
}

TEST(LevelManager, ASceneWithoutOneHasNoSharedManager) {
  TestGame g({kNoManager, kLevelA});
  g.start("Empty");
  EXPECT_THROW(level_manager(g.game()), MissingComponent);
}

}  // namespace
}  // namespace gv
