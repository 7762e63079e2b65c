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

// Two managers let a test tell which one is shared. The hero has no Rigidbody2D, which
// AHeroWithoutABodyStandsStill relies on.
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

// Looks the abilities up by interface type rather than by Host class. `enabled` is checked both
// where the scene sets it to false and where the scene leaves it out, which means true.
TEST(CharacterFramework, AbilitiesStartFromTheSceneAndAnswerThroughTheirInterfaces) {
  TestGame g({kLevelA, kLevelB});
  g.start("LevelA");
  GameObject& hero = g.object("Hero");
  EXPECT_FLOAT_EQ(hero.require<HeroController>().speed_factor(), 0.75f);
  EXPECT_EQ(hero.require<JumpAbility>().number_of_jumps(), 1);
  EXPECT_FLOAT_EQ(hero.require<JetpackAbility>().refuel_speed(), 0.5f);
  EXPECT_FALSE(hero.require<WeaponHandlerAbility>().enabled());
  auto& weapon = hero.require<ProjectileWeapon>();
  EXPECT_FLOAT_EQ(weapon.reload_time(), 3.0f);
  EXPECT_EQ(weapon.ammo_per_shot(), 4);
  EXPECT_EQ(hero.require<HealthAbility>().current_health(), 80);
  EXPECT_TRUE(g.object("Enemy").require<ShootOnSightBehaviour>().enabled());
}

// The plain case is 80 - 30 = 50. From five above the lowest int32, damage of 10 would pass the
// end, so health stops at the lowest value. Last, the lowest value minus itself is 0; negating
// that damage first would overflow, as int32 has no matching positive number.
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

// The scene names no tag to react to, so the component's default decides: PlayerBullet counts,
// Enemy does not. A trigger and a collision each cost damage_per_hit, 100 - 15 - 15 = 70, and
// health stays there for the rock and for a bullet while disabled.
TEST(CharacterFramework, HealthTakesItsDamageFromEachHitOfTheTaggedCollidersWhileEnabled) {
  TestGame g({R"({"name": "Fight", "objects": [
    {"name": "Boss", "components": [{"type": "HealthAbility", "fields": {"current_health": 100, "damage_per_hit": 15}}]},
    {"name": "Bullet", "tag": "PlayerBullet"},
    {"name": "Rock", "tag": "Enemy"}]})"});
  g.start("Fight");
  auto& health = g.component<HostHealthAbility>("Boss");
  g.trigger("Boss", "Bullet");
  g.game().queue_contact(Game::ContactKind::collision_enter, g.object("Boss"), g.object("Bullet"));
  g.frames(1);
  EXPECT_EQ(health.current_health(), 70);
  g.trigger("Boss", "Rock");
  EXPECT_EQ(health.current_health(), 70);
  health.set_enabled(false);
  g.trigger("Boss", "Bullet");
  EXPECT_EQ(health.current_health(), 70);
}

TEST(LevelManager, TheFirstOneAwakeIsSharedAndGoesToALevelByName) {
  TestGame g({kLevelA, kLevelB});
  g.start("LevelA");
  LevelManager& shared = level_manager(g.game());
  EXPECT_EQ(&shared.object(), &g.object("Manager"));

  // `shared` belongs to LevelA and must not be used once the next frame has changed the scene, so
  // the last check calls level_manager() again.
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
  // A change of scene would come with the next frame; without running one, the check of
  // scene_name() would pass even if the name had been accepted.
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

namespace gv {
namespace {

// A hero with a dynamic body standing on a long floor.
std::string walking_level(float speed_factor, int jumps) {
  // The floor's top lies at -1 + 0.5 = -0.5, where a unit box centred on the origin rests. FACTOR
  // and JUMPS are swapped for numbers below, before the text is parsed as JSON.
  std::string scene = R"({"name": "Walk", "objects": [
    {"name": "Floor", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "fields": {"size": [400, 1, 0]}}]},
    {"name": "Hero", "components": [
      {"type": "BoxCollider2D"},
      {"type": "Rigidbody2D", "fields": {"fixed_rotation": true}},
      {"type": "HeroController", "fields": {"speed_factor": FACTOR, "base_speed": 5}},
      {"type": "JumpAbility", "fields": {"number_of_jumps": JUMPS, "jump_speed": 8}}]}]})";
  scene.replace(scene.find("FACTOR"), 6, json(speed_factor).dump());
  scene.replace(scene.find("JUMPS"), 5, std::to_string(jumps));
  return scene;
}

// Returns the signed distance covered in 60 frames, one second of game time; left is negative. The
// keys go down after the settling frames, so the fall onto the floor plays no part.
float walked(float speed_factor, const std::vector<std::string>& held) {
  testing::TestGame g({walking_level(speed_factor, 2)});
  g.start("Walk");
  g.frames(30);  // settles on the floor
  const float from = g.object("Hero").transform().position().x;
  g.game().input().keys_held = held;
  g.frames(60);
  return g.object("Hero").transform().position().x - from;
}

// Comparing factor 1.5 with factor 1 by their ratio cancels most of what friction takes from both,
// which allows a tighter tolerance than the first check.
TEST(HeroController, WalksAtBaseSpeedTimesTheSpeedFactorWhileAnArrowKeyIsHeld) {
  const float base = walked(1, {"RightArrow"});
  EXPECT_NEAR(base, 5, 0.2) << "about 5 units in a second, less the floor's friction";
  EXPECT_NEAR(walked(1.5f, {"RightArrow"}) / base, 1.5, 0.01);
  EXPECT_NEAR(walked(1, {"LeftArrow"}), -base, 1e-4);
  EXPECT_NEAR(walked(1, {}), 0, 1e-4);
  EXPECT_NEAR(walked(1, {"LeftArrow", "RightArrow"}), 0, 1e-4);
}

// Presses the up arrow every `gap` frames, `presses` times, starting on the floor; returns the
// vertical velocity right after the last press took effect.
float after_presses(int presses, testing::TestGame& g) {
  // Starting the scene again resets a game used before, so one TestGame can serve several calls.
  g.start("Walk");
  g.frames(30);
  for (int i = 0; i < presses; ++i) {
    g.game().input().keys_down = {"UpArrow"};
    // Six frames are a tenth of a second, too short to land from a jump at speed 8, so presses
    // after the first come in the air.
    g.frames(6);
  }
  return g.object("Hero").get_component<Rigidbody2D>()->velocity().y;
}

TEST(JumpAbility, JumpsUpToItsNumberOfJumpsBeforeLandingAgain) {
  testing::TestGame two({walking_level(1, 2)});
  testing::TestGame three({walking_level(1, 3)});
  // Each velocity is read six frames after the last press. A jump that is taken restarts from the
  // jump speed, so the third of three matches the second of two; a refused one gives gravity six
  // more frames to slow the hero.
  const float after_two = after_presses(2, two);
  const float third_refused = after_presses(3, two);
  const float third_taken = after_presses(3, three);
  EXPECT_GT(after_two, 0) << "the second jump, in the air";
  EXPECT_LT(third_refused, after_two) << "no third jump: the hero only slows down";
  EXPECT_NEAR(third_taken, after_two, 1e-3) << "the third jump starts again at the jump speed";
  EXPECT_EQ(three.component<HostJumpAbility>("Hero").jumps_made, 3);

  three.frames(180);  // lands
  EXPECT_EQ(three.component<HostJumpAbility>("Hero").jumps_made, 0);
  three.game().input().keys_down = {"Space"};
  three.frames(1);
  EXPECT_EQ(three.component<HostJumpAbility>("Hero").jumps_made, 1);
}

TEST(JumpAbility, ALowerSolidMetWhileRisingDoesNotGiveTheJumpsBack) {
  // A wall beside the hero, its centre half a unit above that of the hero standing on the floor:
  // the hero jumps towards it and meets its side on the way up, higher than the wall's centre.
  std::string scene = walking_level(1, 2);
  // Goes in before the hero's object, with the comma that separates the two. The wall reaches from
  // -1 to 2 in height, and its left side is at x -0.5.
  scene.insert(
      scene.find(R"({"name": "Hero")"),
      R"({"name": "Wall", "position": [0, 0.5, 0], "components": [{"type": "BoxCollider2D", "fields": {"size": [1, 3, 0]}}]},)");
  testing::TestGame g({scene});
  g.start("Walk");
  // The hero's right side is then at -1, half a unit from the wall. At 5 units a second that takes
  // about 6 of the 12 frames below, and the hero stops with its centre at -1.
  g.object("Hero").transform().set_position({-1.5f, 0, 0});
  g.frames(30);
  g.game().input().keys_held = {"RightArrow"};
  g.game().input().keys_down = {"UpArrow"};
  g.frames(12);
  EXPECT_NEAR(g.object("Hero").transform().position().x, -1, 0.05) << "against the wall";
  EXPECT_GT(g.object("Hero").transform().position().y, 0.5f);
  EXPECT_GT(g.component<Rigidbody2D>("Hero").velocity().y, 0) << "still rising";
  // Comparing centres alone would take the lower wall for a floor and set the count back to 0.
  EXPECT_EQ(g.component<HostJumpAbility>("Hero").jumps_made, 1);
}

TEST(HeroController, AHeroWithoutABodyStandsStill) {
  testing::TestGame g({kLevelA});
  g.start("LevelA");
  g.game().input().keys_held = {"RightArrow"};
  g.game().input().keys_down = {"UpArrow"};
  g.frames(10);
  EXPECT_EQ(g.object("Hero").transform().position().x, 0);
  EXPECT_EQ(g.component<HostJumpAbility>("Hero").jumps_made, 0);
  EXPECT_TRUE(g.new_lines().empty());
}

}  // namespace
}  // namespace gv

namespace gv {
namespace {

// A hero that dashes once its dash button shows, as the level HUD's does once the dash is unlocked.
constexpr const char* kDashLevel = R"({"name": "Dash", "objects": [
  {"name": "Floor", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "fields": {"size": [400, 1, 0]}}]},
  {"name": "DashButton", "active": false},
  {"name": "Hero", "components": [
    {"type": "BoxCollider2D"},
    {"type": "Rigidbody2D", "fields": {"fixed_rotation": true}},
    {"type": "HeroController", "fields": {"base_speed": 5}},
    {"type": "DashAbility", "fields": {"dash_speed": 15, "dash_time": 0.2, "cooldown": 1, "unlocked_by": "DashButton"}}]}]})";

// At 60 frames a second the dash of 0.2 s lasts 12 frames and the cooldown of 1 s lasts 60. The
// frame inside dash() and 11 more make twelve, still at 15; the next is back at 5, and a press
// right after it is refused.
TEST(DashAbility, DashesTheWayTheHeroFacesForItsTimeOnceUnlockedAndNotAgainBeforeItsCooldown) {
  testing::TestGame g({kDashLevel});
  g.start("Dash");
  g.frames(30);
  Input& in = g.game().input();
  auto speed = [&] { return g.object("Hero").get_component<Rigidbody2D>()->velocity().x; };
  auto dash = [&] {
    in.keys_down = {"LeftShift"};
    g.frames(1);
  };
  in.keys_held = {"RightArrow"};
  dash();
  EXPECT_FLOAT_EQ(speed(), 5) << "locked while its button is hidden";

  g.object("DashButton").set_active(true);
  g.frames(60);  // past the cooldown of the refused press, had it counted
  dash();
  EXPECT_FLOAT_EQ(speed(), 15);
  g.frames(11);
  EXPECT_FLOAT_EQ(speed(), 15) << "still dashing in its twelfth frame";
  g.frames(1);
  EXPECT_FLOAT_EQ(speed(), 5) << "walking again after 0.2 s";
  dash();
  EXPECT_FLOAT_EQ(speed(), 5) << "within the cooldown";

  g.frames(60);
  // One frame of walking left turns the hero. The arrow is released before the dash, so the
  // direction has to be remembered.
  in.keys_held = {"LeftArrow"};
  g.frames(1);
  in.keys_held = {};
  dash();
  EXPECT_FLOAT_EQ(speed(), -15) << "the way the hero last walked, with no arrow held";
}

}  // namespace
}  // namespace gv
