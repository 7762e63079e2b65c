// Chests, the key, the door, the gates and the vanishing box, by who enters their trigger.
#include "collectibles/chests.hpp"

#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// The empty chest starts showing as empty and the door starts shut, so that every entrant flips
// at least one of them.
const char* kLevel = R"({"name": "Level", "objects": [
  {"name": "HeroOn", "tag": "Player", "components": [{"type": "BoxCollider2D"}]},
  {"name": "HeroOff", "tag": "Player", "components": [{"type": "BoxCollider2D", "enabled": false}]},
  {"name": "HeroBare", "tag": "Player"},
  {"name": "Enemy", "tag": "Enemy", "components": [{"type": "BoxCollider2D"}]},
  {"name": "Thing"},

  {"name": "ClosedChest"},
  {"name": "RewardPanel", "active": false},
  {"name": "Chest", "components": [{"type": "Treasure_Box", "fields": {"Treasurebox": "ClosedChest", "Reward_Panel": "RewardPanel"}}]},

  {"name": "EmptySign"},
  {"name": "ClosedBox", "active": false},
  {"name": "EmptyChest", "components": [{"type": "Trigger_Empty_Box", "fields": {"empty_Reward": "EmptySign", "Treasure_box": "ClosedBox"}}]},

  {"name": "DoorKey"},
  {"name": "DoorAnim", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Door", "components": [{"type": "oneKeyDoor", "fields": {"anime": "DoorAnim", "Key": "DoorKey"}}]},

  {"name": "DashChest"},
  {"name": "DashAnim", "components": [{"type": "Animator"}]},
  {"name": "DashButton", "active": false},
  {"name": "DashPanel", "active": false},
  {"name": "Dash", "components": [{"type": "DashPowerbox_script", "fields": {
      "Treasurebox": "DashChest", "anim": "DashAnim", "Dash_Button": "DashButton", "Reward_Panel": "DashPanel"}}]},

  {"name": "KeyItem"},
  {"name": "KeyAnim", "components": [{"type": "Animator"}]},
  {"name": "KeyPickup", "components": [{"type": "Key_script", "fields": {"Key": "KeyItem", "anim": "KeyAnim"}}]},

  {"name": "GateKey1"}, {"name": "GateAnim1", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "GateKey2"}, {"name": "GateAnim2", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "GateKey3"}, {"name": "GateAnim3", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Gate1", "components": [{"type": "Gate1", "fields": {"anime": "GateAnim1", "Key": "GateKey1"}}]},
  {"name": "Gate2", "components": [{"type": "Gate2", "fields": {"anime": "GateAnim2", "Key": "GateKey2"}}]},
  {"name": "Gate3", "components": [{"type": "Gate3", "fields": {"anime": "GateAnim3", "Key": "GateKey3"}}]},

  {"name": "Crate"},
  {"name": "CrateTrigger", "components": [{"type": "BoxDisable", "fields": {"Box": "Crate"}}]}
]})";

// What the chest, the empty chest and the door show.
struct Shown {
  bool chest_open;   // Treasure_Box: closed chest hidden and reward panel shown
  bool chest_empty;  // Trigger_Empty_Box: empty sign shown and closed chest hidden
  bool door_open;    // oneKeyDoor: key object hidden and animator enabled
};

void expect_shown(TestGame& g, Shown s) {
  EXPECT_EQ(g.active("ClosedChest"), !s.chest_open);
  EXPECT_EQ(g.active("RewardPanel"), s.chest_open);
  EXPECT_EQ(g.active("EmptySign"), s.chest_empty);
  EXPECT_EQ(g.active("ClosedBox"), !s.chest_empty);
  EXPECT_EQ(g.active("DoorKey"), !s.door_open);
  EXPECT_EQ(g.component<Animator>("DoorAnim").enabled(), s.door_open);
}

void enter_all(TestGame& g, const std::string& who) {
  for (const char* furniture : {"Chest", "EmptyChest", "Door"})
    g.game().queue_contact(Game::ContactKind::trigger_enter, g.object(furniture), g.object(who));
  g.frames(1);
}

TEST(Chests, WhoEntersDecides) {
  struct Case {
    const char* who;
    Shown after;
  };
  // From: chest closed, empty chest showing empty, door shut.
  const Case cases[] = {
      {"HeroOn", {true, true, true}},
      {"HeroOff", {true, false, false}},  // the chest asks for the tag only
      {"Enemy", {false, false, false}},
      {"Thing", {false, false, false}},  // untagged, no box collider: never asked for one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    TestGame g({kLevel});
    g.start("Level");
    expect_shown(g, {false, true, false});
    enter_all(g, c.who);
    expect_shown(g, c.after);
    EXPECT_TRUE(g.new_lines().empty());
  }
}

TEST(Chests, TheEmptyChestAndTheDoorFlipOnEveryEntry) {
  TestGame g({kLevel});
  g.start("Level");
  const std::pair<const char*, Shown> entries[] = {
      {"Enemy", {false, false, false}}, {"HeroOn", {true, true, true}},  {"HeroOn", {true, true, true}},
      {"Thing", {true, false, false}},  {"HeroOn", {true, true, true}},  {"HeroOff", {true, false, false}},
      {"HeroOn", {true, true, true}},   {"Enemy", {true, false, false}},
  };
  int n = 0;
  for (const auto& [who, after] : entries) {
    SCOPED_TRACE(std::to_string(++n) + ": " + who);
    enter_all(g, who);
    expect_shown(g, after);
  }
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(Chests, AHeroWithoutABoxColliderStopsTheEmptyChestAndTheDoor) {
  TestGame g({kLevel});
  g.start("Level");
  enter_all(g, "HeroOn");
  g.new_lines();
  enter_all(g, "HeroBare");
  // The empty chest and the door keep their state; the plain chest still opens by tag.
  expect_shown(g, {true, true, true});
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{
                "error: Trigger_Empty_Box on 'EmptyChest', trigger enter: 'HeroBare' has no BoxCollider2D",
                "error: oneKeyDoor on 'Door', trigger enter: 'HeroBare' has no BoxCollider2D"}));
}

TEST(DashChest, FourStepsInOrderForAnyColliderEveryTime) {
  TestGame g({kLevel});
  g.start("Level");
  auto& dash = g.component<DashPowerbox_script>("Dash");
  auto& anim = g.component<Animator>("DashAnim");
  const auto expect_all_four = [&] {
    EXPECT_TRUE(anim.get_bool("Chest"));
    EXPECT_FALSE(g.active("DashChest"));
    EXPECT_TRUE(g.active("DashButton"));
    EXPECT_TRUE(g.active("DashPanel"));
  };
  g.trigger("Dash", "Thing");
  expect_all_four();
  // A second entry repeats all four: undo them and enter again.
  anim.set_bool("Chest", false);
  g.object("DashChest").set_active(true);
  g.object("DashButton").set_active(false);
  g.object("DashPanel").set_active(false);
  g.trigger("Dash", "HeroOn");
  expect_all_four();
  g.trigger("Dash", "Enemy");
  expect_all_four();
  EXPECT_TRUE(g.new_lines().empty());

  // The order shows where a missing reference stops it: the steps before it stay done.
  anim.set_bool("Chest", false);
  g.object("DashChest").set_active(true);
  g.object("DashButton").set_active(false);
  g.object("DashPanel").set_active(false);
  dash.Dash_Button = nullptr;
  g.trigger("Dash", "HeroOn");
  EXPECT_TRUE(anim.get_bool("Chest"));
  EXPECT_FALSE(g.active("DashChest"));
  EXPECT_FALSE(g.active("DashButton"));
  EXPECT_FALSE(g.active("DashPanel"));
  EXPECT_EQ(
      g.new_lines(),
      std::vector<std::string>{
          "error: DashPowerbox_script on 'Dash', trigger enter: DashPowerbox_script.Dash_Button on 'Dash' is not set"});
}

TEST(KeysGatesAndBoxes, AnyColliderTakesTheKeyOpensTheGatesAndHidesTheBox) {
  for (const char* who : {"HeroOn", "HeroOff", "HeroBare", "Enemy", "Thing"}) {
    SCOPED_TRACE(who);
    TestGame g({kLevel});
    g.start("Level");
    for (const char* receiver : {"KeyPickup", "Gate1", "Gate2", "Gate3", "CrateTrigger"})
      g.game().queue_contact(Game::ContactKind::trigger_enter, g.object(receiver), g.object(who));
    g.frames(1);
    EXPECT_TRUE(g.component<Animator>("KeyAnim").get_bool("Key"));
    EXPECT_FALSE(g.active("KeyItem"));
    for (const char* n : {"1", "2", "3"}) {
      EXPECT_FALSE(g.active(std::string("GateKey") + n)) << "gate " << n;
      EXPECT_TRUE(g.component<Animator>(std::string("GateAnim") + n).enabled()) << "gate " << n;
    }
    EXPECT_FALSE(g.active("Crate"));
    // Nothing shuts a gate again.
    g.trigger("Gate2", "HeroOn");
    EXPECT_FALSE(g.active("GateKey2"));
    EXPECT_TRUE(g.component<Animator>("GateAnim2").enabled());
    EXPECT_TRUE(g.new_lines().empty());
  }
}

}  // namespace
}  // namespace gv
