// Enemy health bars, silencing and counting enemies, the small traps, the running creature and
// the eyes.
#include "combat/hazards.hpp"

#include <gtest/gtest.h>

#include "platform/character/character.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// maxhealth goes into the JSON as it stands, so it must be text that is a valid number there. The
// slider sits on its own object, apart from Bar and Enemy, so it can still be read when the bar is
// hidden or the enemy is gone.
std::string enemy_scene(const std::string& maxhealth) {
  return R"({"name": "E", "objects": [
    {"name": "Bar", "active": false},
    {"name": "BarSlider", "components": [{"type": "Slider"}]},
    {"name": "Bullet", "tag": "PlayerBullet"},
    {"name": "Enemy", "tag": "Enemy", "components": [{"type": "Enemy_Health", "fields": {
        "maxhealth": )" +
         maxhealth + R"(, "healthbarUI": "Bar", "slider": "BarSlider"}}]}]})";
}

TEST(EnemyHealth, BarShowsFromFirstDamageAndTheEnemyGoesAtZeroOrBelow) {
  struct Case {
    float health;  // set after the first frame
    bool bar_shown, removed;
  } cases[] = {{10, false, false}, {9, true, false}, {0, true, true}, {-3, true, true}};
  for (const Case& c : cases) {
    TestGame g({enemy_scene("10")});
    g.start("E");
    // Health starts at maxhealth, so the bar is full: 10 / 10 = 1.
    EXPECT_FLOAT_EQ(g.component<Slider>("BarSlider").value, 1);
    g.component<Enemy_Health>("Enemy").health = c.health;
    g.frames(2);
    SCOPED_TRACE(c.health);
    // The value is not clamped: health 9 gives 0.9 and -3 gives -0.3, even though the enemy has
    // been removed by then.
    EXPECT_FLOAT_EQ(g.component<Slider>("BarSlider").value, c.health / 10);
    EXPECT_EQ(g.active("Bar"), c.bar_shown);
    EXPECT_EQ(g.game().find("Enemy") == nullptr, c.removed);
  }
}

TEST(EnemyHealth, NoMaximumRemovesTheEnemyInItsFirstFrame) {
  // Health starts at 0 here, so the removal at zero or below applies without any damage.
  TestGame g({enemy_scene("0")});
  g.start("E");
  g.frames(1);
  EXPECT_EQ(g.game().find("Enemy"), nullptr);
}

TEST(EnemyHealth, AProjectileIsLoggedAndLeavesHealthAlone) {
  TestGame g({enemy_scene("10")});
  g.start("E");
  g.new_lines();
  g.trigger("Enemy", "Bullet");
  // Bar has no tag, so of the two contacts just the bullet's logs a line.
  g.trigger("Enemy", "Bar");
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"yes"});
  EXPECT_FLOAT_EQ(g.component<Enemy_Health>("Enemy").health, 10);
}

// Both gunners are in the Enemies list of Shutdown, so a test can tell that the whole list is
// handled and not just its first entry. The weapon handlers, the hero's box and Block start on,
// the two animators off.
const char* kTraps = R"({"name": "T", "objects": [
  {"name": "Hero", "tag": "Player", "components": [{"type": "BoxCollider2D"}]},
  {"name": "Rock"},
  {"name": "Gunner", "components": [{"type": "WeaponHandlerAbility"}, {"type": "ShootOnSightBehaviour"}]},
  {"name": "Gunner2", "components": [{"type": "WeaponHandlerAbility"}, {"type": "ShootOnSightBehaviour"}]},
  {"name": "Shutdown", "components": [{"type": "enemies_shutdown", "fields": {"Enemies": ["Gunner", "Gunner2"]}}]},
  {"name": "Constraint", "components": [{"type": "player_collison_constraints", "fields": {"player": "Hero"}}]},
  {"name": "TrapAnim", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Trap", "components": [{"type": "OnColide", "fields": {"anime": "TrapAnim"}}]},
  {"name": "Block"},
  {"name": "BlockAnim", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "BlockTrigger", "components": [{"type": "Blocks_level12", "fields": {"Block": "Block", "AnyBlock": "BlockAnim"}}]}
]})";

TEST(Traps, TheHeroSilencesEnemiesLosesItsBoxAndStartsBlocksAnyColliderStartsTraps) {
  for (const char* other : {"Rock", "Hero"}) {
    TestGame g({kTraps});
    g.start("T");
    // All four contacts are queued before the one frame that delivers them. With Hero, Constraint
    // switches off the hero's own box, yet the contacts queued after it are still expected to take
    // effect.
    for (const char* t : {"Shutdown", "Constraint", "Trap", "BlockTrigger"})
      g.game().queue_contact(Game::ContactKind::trigger_enter, g.object(t), g.object(other));
    g.frames(1);
    // The expectations below follow this flag except the one for TrapAnim, which Rock starts as
    // well.
    const bool hero = std::string(other) == "Hero";
    SCOPED_TRACE(other);
    for (const char* gunner : {"Gunner", "Gunner2"}) {
      EXPECT_EQ(g.object(gunner).get_component<WeaponHandlerAbility>()->enabled(), !hero);
      EXPECT_EQ(g.object(gunner).get_component<ShootOnSightBehaviour>()->enabled(), !hero);
    }
    EXPECT_EQ(g.component<BoxCollider2D>("Hero").enabled(), !hero);
    EXPECT_TRUE(g.component<Animator>("TrapAnim").enabled());
    EXPECT_EQ(g.component<Animator>("BlockAnim").enabled(), hero);
    EXPECT_EQ(g.active("Block"), !hero);
  }
}

// Kill4enemies_script points at Counter itself, so the script switched off when the count reaches
// zero is the counter's own.
std::string counter_scene(bool enemy_active) {
  return std::string(R"({"name": "K", "objects": [
    {"name": "Count", "components": [{"type": "Label"}]},
    {"name": "Anim", "components": [{"type": "Animator", "enabled": false}]},
    {"name": "Foe", "tag": "Enemy", "active": )") +
         (enemy_active ? "true" : "false") + R"(},
    {"name": "Counter", "components": [{"type": "Kill_4Enemeis", "fields": {
        "countenemy": "Count", "anime": "Anim", "Kill4enemies_script": "Counter"}}]}]})";
}

TEST(Kill4Enemies, NoEnemyLeftStartsTheAnimationOnce) {
  TestGame g({counter_scene(true)});
  g.start("K");
  EXPECT_EQ(g.label("Count"), "Enemies: 1");
  EXPECT_FALSE(g.component<Animator>("Anim").enabled());
  g.object("Foe").set_active(false);  // deactivated, not destroyed: no longer counted
  g.frames(1);
  EXPECT_EQ(g.label("Count"), "Enemies: 0");
  EXPECT_TRUE(g.component<Animator>("Anim").enabled());
  // With the counter off, later frames do not start the animation again.
  EXPECT_FALSE(g.component<Kill_4Enemeis>("Counter").enabled());

  // A new game is needed, because the counter in the first one is already off. start() alone has
  // to be enough, with no further frame.
  TestGame none({counter_scene(false)});
  none.start("K");
  EXPECT_TRUE(none.component<Animator>("Anim").enabled()) << "no enemy at all: in its first frame";
}

TEST(DeerRun, OneWaypointIsReachedAndKept) {
  TestGame g({R"({"name": "D", "objects": [{"name": "W", "position": [1, 0, 0]},
    {"name": "Deer", "components": [{"type": "Deer_run", "fields": {"points": ["W"]}}]}]})"});
  g.start("D");
  // Thirty frames are half a second. At ten units a second W is reached after 0.1 s, so the
  // remaining time checks that the deer stays there.
  g.frames(30);
  EXPECT_EQ(g.object("Deer").transform().position(), (Vec3{1, 0, 0}));
  EXPECT_EQ(g.component<Deer_run>("Deer").index, 0);
}

TEST(DeerRun, RunsTenUnitsASecondAndLoops) {
  TestGame g({R"({"name": "D", "objects": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [20, 0, 0]},
    {"name": "Deer", "components": [{"type": "Deer_run", "fields": {"points": ["A", "B"]}}]}]})"});
  g.start("D");
  // the first frame found it on A and aimed at B
  g.seconds(1);
  EXPECT_NEAR(g.object("Deer").transform().position().x, 10, 1e-3);
  // 3.5 s in all make 35 units: 20 to B and 15 back, so x is 5. The tolerance of 0.2 leaves room
  // for one frame's step, 10 / 60 or about 0.167, spent on the turn at B.
  g.seconds(2.5);
  EXPECT_NEAR(g.object("Deer").transform().position().x, 5, 0.2) << "back toward A";
}

TEST(MoveEyes, ScaledOffsetNearAndClampedFar) {
  struct Case {
    Vec3 target, eye;
  } cases[] = {{{3, 4, 0}, {0.6f, 0.8f, 0}},     // |d × power| = 1: exact scaled offset
               {{30, 40, 0}, {1.2f, 1.6f, 0}}};  // clamped to maxDistance 2, same direction
  for (const Case& c : cases) {
    // Head stands away from the world origin and Eye is its child, so an offset measured from the
    // origin instead of from Head would give other numbers.
    TestGame g({R"({"name": "M", "objects": [{"name": "Target"}, {"name": "Head", "position": [10, 10, 0]},
      {"name": "Eye", "parent": "Head", "components": [{"type": "Move_Eyes", "fields": {"power": 0.2, "target": "Target"}}]}]})"});
    g.start("M");
    // The target is given relative to Head at (10, 10, 0). (3, 4, 0) has length 5, and times 0.2
    // that is 1. (30, 40, 0) has length 50, and times 0.2 that is 10, which is cut to 2 and gives
    // 2 × (0.6, 0.8).
    g.object("Target").transform().set_position(Vec3{10, 10, 0} + c.target);
    g.frames(1);
    // start() has already run a frame with Target at the origin, so the exact result here shows
    // that the offset is set anew and not added up.
    const Vec3 local = g.object("Eye").transform().local_position();
    EXPECT_NEAR(local.x, c.eye.x, 1e-5);
    EXPECT_NEAR(local.y, c.eye.y, 1e-5);
  }
}

}  // namespace
}  // namespace gv
