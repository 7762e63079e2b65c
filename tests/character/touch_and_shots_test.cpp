// The framework's touch controls and the hero's weapon: a finger held on an on-screen button holds
// its key, and the weapon fires its one projectile while armed, reloading, hidden at its range;
// the levels' enemies lose health per hit.
#include <gtest/gtest.h>

#include "combat/hazards.hpp"
#include "platform/character/host.hpp"
#include "platform/engine/physics/colliders.hpp"
#include "platform/engine/screen.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// The two 200 by 200 buttons sit in the bottom corners of the canvas, as each pivot equals its
// anchor and the offset is zero: the right-arrow key on the left, the up-arrow key on the right.
// The label is a raycast target lying on its parent button, so a finger there meets the label
// first and must still hold the button's key.
const char* kTouchLevel = R"({"name": "Touch", "objects": [
  {"name": "Hero", "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D", "fields": {"fixed_rotation": true}},
    {"type": "HeroController"}, {"type": "JumpAbility"}]},
  {"name": "Floor", "position": [0, -1, 0], "components": [{"type": "BoxCollider2D", "fields": {"size": [100, 1, 0]}}]},
  {"name": "Hud", "components": [{"type": "Canvas"}]},
  {"name": "RightButton", "parent": "Hud", "components": [
    {"type": "RectTransform", "fields": {"anchor_min": [0, 0], "anchor_max": [0, 0], "pivot": [0, 0], "position": [0, 0], "size": [200, 200]}},
    {"type": "Button"}, {"type": "TouchKey", "fields": {"key": "RightArrow"}}]},
  {"name": "RightLabel", "parent": "RightButton", "components": [{"type": "Label", "fields": {"text": ">", "raycast_target": true}}]},
  {"name": "JumpButton", "parent": "Hud", "components": [
    {"type": "RectTransform", "fields": {"anchor_min": [1, 0], "anchor_max": [1, 0], "pivot": [1, 0], "position": [0, 0], "size": [200, 200]}},
    {"type": "Button"}, {"type": "TouchKey", "fields": {"key": "UpArrow"}}]}
]})";

// A finger held at a point of the tap screen (origin top left), as the engine holds the pointer.
void finger(TestGame& g, float x, float y, bool down = true) {
  const Vec2 px = pointer_pixels(g.game(), {x, y});
  Input& in = g.game().input();
  // Nothing here lifts the finger again: a test calls this once, steps its frames with the press
  // held, and needs another call to move or release it.
  in.buttons[0] = down;
  in.pointer_x = px.x;
  in.pointer_y = px.y;
}

TEST(TouchControls, AFingerOnAButtonHoldsItsKeyAndNowhereElse) {
  TestGame g({kTouchLevel});
  g.start("Touch");
  g.frames(10);
  const float x0 = g.object("Hero").transform().position().x;
  const struct {
    float x, y;
    bool down;
    bool walks;
  } cases[] = {{100, 980, true, true},
               {100, 900, true, true} /* its label */,
               {960, 540, true, false},
               {100, 980, false, false}};
  // The cases share one game and run in order. The third moves the finger to mid-screen while it
  // is still down, so it also checks that leaving the button lets go of the key.
  for (const auto& c : cases) {
    finger(g, c.x, c.y, c.down);
    // Taken anew for each case, because the hero keeps the distance walked in the earlier ones.
    const float before = g.object("Hero").transform().position().x;
    g.frames(30);
    const float moved = g.object("Hero").transform().position().x - before;
    // A move of up to 2 units still counts as standing, so the hero need not stop dead.
    EXPECT_EQ(moved > 2, c.walks) << c.x << ", " << c.y << (c.down ? " down" : " up") << ": moved " << moved;
  }
  EXPECT_GT(g.object("Hero").transform().position().x, x0);
  finger(g, 0, 0, false);
  g.frames(2);
  EXPECT_TRUE(g.game().input().keys_touched.empty()) << "nothing held once the finger is off";
  finger(g, 1820, 980);
  // The press is held for all 40 frames, so a jump counted per frame would give more than one.
  g.frames(40);
  EXPECT_EQ(g.component<HostJumpAbility>("Hero").jumps_made, 1) << "a finger kept on the jump button jumps once";
}

// The enemy stands 4 units away, inside the weapon's range of 6, and has health for exactly two
// hits: 20, 10, 0. The handler starts disabled, which leaves the weapon unarmed until the test
// enables it.
const char* kShotLevel = R"({"name": "Shots", "objects": [
  {"name": "Hero", "components": [{"type": "WeaponHandlerAbility", "enabled": false},
    {"type": "ProjectileWeapon", "fields": {"reload_time": 1, "projectile": "Shot", "range": 6}}]},
  {"name": "Shot", "tag": "PlayerBullet", "active": false, "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true, "size": [0.4, 0.4, 0]}},
    {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic", "gravity_scale": 0}}]},
  {"name": "Enemy", "tag": "Enemy", "position": [4, 0, 0], "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true}},
    {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic", "gravity_scale": 0}},
    {"type": "Enemy_Health", "fields": {"maxhealth": 20, "healthbarUI": "EnemyBar", "slider": "EnemyBar"}}, {"type": "Enemy_Hit", "fields": {"damage": 10}}]},
  {"name": "EnemyBar", "active": false, "components": [{"type": "Slider"}]}
]})";

// The key goes down once, before the first frame; the remaining frames give the shot time to fly
// and hit.
void fire(TestGame& g, int frames) {
  g.game().input().keys_down.push_back("LeftControl");
  g.frames(frames);
}

TEST(HeroWeapon, FiresWhileArmedOncePerReloadAndEachHitTakesItsDamage) {
  TestGame g({kShotLevel});
  g.start("Shots");
  fire(g, 30);
  EXPECT_FALSE(g.active("Shot")) << "unarmed: the weapon fires nothing";
  g.component<HostWeaponHandlerAbility>("Hero").set_enabled(true);
  fire(g, 30);
  EXPECT_FLOAT_EQ(g.component<Enemy_Health>("Enemy").health, 10) << "the first hit";
  EXPECT_FALSE(g.active("Shot")) << "the hit hides the shot";
  EXPECT_TRUE(g.active("EnemyBar"));
  fire(g, 20);
  EXPECT_FLOAT_EQ(g.component<Enemy_Health>("Enemy").health, 10) << "still reloading";
  // Counted from the first armed shot, the press above came after 30 frames, within the 1 second
  // reload, and the next comes after 70, past it.
  g.frames(20);
  fire(g, 30);
  EXPECT_FALSE(g.game().find("Enemy")) << "the second hit takes the enemy away";
  g.frames(40);
  fire(g, 40);
  EXPECT_FALSE(g.active("Shot")) << "with nothing in its way the shot is hidden at its range";
  // A hidden object keeps its last position, so this reads where the flight ended.
  EXPECT_LE(g.object("Shot").transform().position().x, 6.8f + 0.5f);
}

}  // namespace
}  // namespace gv
