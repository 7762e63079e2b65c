// The frame of the boss fight: entry and music triggers, sleep and death spots, the readout and
// the plain patroller.
#include "combat/encounter.hpp"

#include <gtest/gtest.h>

#include "platform/character/character.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;
using Writes = std::vector<ParameterWrite>;

// writes() is compared as a whole vector, so the order and the number of the parameter writes
// count, not just the final values.
const Writes kAsleep = {{"Patroltrue", false}, {"activatetrue", false}, {"Deactivatetrue", true}};
const Writes kDead = {{"activatetrue", false}, {"Deactivatetrue", false}, {"Patroltrue", false}, {"Death", true}};

// Boss carries its Animator, its health and seven phases; Phase_one starts disabled and the others
// are left enabled, which is what the entry and sleep tests start from. The animators of BossMoves
// and Barrier and the audio source of Music3 start disabled too, so a test can see them being
// switched on.
const char* kArena = R"({"name": "A", "objects": [
  {"name": "Hero", "tag": "Player"},
  {"name": "Rock"},
  {"name": "Boss", "tag": "BossEnemy", "components": [
    {"type": "Animator"}, {"type": "HealthAbility"},
    {"type": "Phase_one", "enabled": false}, {"type": "Phase_seconed"}, {"type": "Phase_Third"},
    {"type": "Phase_Fourth"}, {"type": "Phase_Fivth"}, {"type": "Phase_Sixth"}, {"type": "Phase_Seventh"}]},
  {"name": "BossMoves", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Barrier", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Entry", "components": [{"type": "Instantiate_Boss", "fields": {
      "BossMovements": "BossMoves", "ThisObject": "Entry", "BossEnemy": "Boss", "BossBarrier": "Barrier"}}]},
  {"name": "Music1"}, {"name": "Music2", "active": false},
  {"name": "Music3", "components": [{"type": "AudioSource", "enabled": false}]},
  {"name": "MusicTrigger", "components": [{"type": "instantiate_music", "fields": {
      "music1": "Music1", "music2": "Music2", "music3": "Music3"}}]},
  {"name": "Points"},
  {"name": "Sleep", "components": [{"type": "Boss_Sleep_state", "fields": {
      "Bossanime": "Boss", "Phase1script": "Boss", "BossBarier": "Barrier", "phase1points": "Points"}}]},
  {"name": "EndSpot", "active": false},
  {"name": "Death", "components": [{"type": "Boss_dead_state", "fields": {"BossAnime": "Boss", "Bossendingspot": "EndSpot"}},
                                    {"type": "Boss_State_change", "fields": {"Bossanime": "Boss"}}]},
  {"name": "Power", "components": [{"type": "Label"}, {"type": "Boss_power", "fields": {"BossEnemy": "Boss", "BossPower": "Power"}}]}
]})";

// Looks the component up by its type name, so the phases need no C++ type here. The object must
// carry that component, since the result is dereferenced at once.
bool enabled(TestGame& g, const char* object, const char* type) {
  return g.object(object).component_named(type)->enabled();
}

TEST(EntryTrigger, OnlyTheHeroStartsTheFightFiveSecondsLater) {
  TestGame g({kArena});
  g.start("A");
  // Rock has no Player tag, so its contact must leave the fight unstarted.
  g.trigger("Entry", "Rock");
  EXPECT_FALSE(g.component<Animator>("BossMoves").enabled());
  g.trigger("Entry", "Hero");
  EXPECT_TRUE(g.component<Animator>("BossMoves").enabled());
  // Checks at 4.9 s and then at 5.1 s in total put the five-second delay between them.
  g.seconds(4.9);
  EXPECT_FALSE(enabled(g, "Boss", "Phase_one"));
  g.seconds(0.2);
  EXPECT_TRUE(enabled(g, "Boss", "Phase_one"));
  EXPECT_FALSE(g.active("Entry"));
  EXPECT_TRUE(g.component<Animator>("Barrier").enabled());
}

TEST(MusicTrigger, OnlyTheHeroSwapsTheMusicAndTheBossMusicStartsTwoSecondsLater) {
  TestGame g({kArena});
  g.start("A");
  g.trigger("MusicTrigger", "Rock");
  EXPECT_TRUE(g.active("Music1"));
  g.trigger("MusicTrigger", "Hero");
  EXPECT_FALSE(g.active("Music1"));
  EXPECT_TRUE(g.active("Music2"));
  // Music1 and Music2 swap at the contact itself; 1.9 s and 2.1 s bracket the delay for Music3.
  g.seconds(1.9);
  EXPECT_FALSE(g.component<AudioSource>("Music3").enabled());
  g.seconds(0.2);
  EXPECT_TRUE(g.component<AudioSource>("Music3").enabled());
}

TEST(SleepSpot, OnlyTheBossSleepsItStopsPhasesOneToSixButNeverTheSeventh) {
  TestGame g({kArena});
  g.start("A");
  // The hero's contact comes first and must change nothing, so the changes below come from the
  // boss's contact.
  g.trigger("Sleep", "Hero");
  EXPECT_TRUE(enabled(g, "Boss", "Phase_Third"));
  EXPECT_TRUE(g.active("Points"));
  g.trigger("Sleep", "Boss");
  // Phase_one is disabled from the outset, so for it this shows only that the contact does not
  // switch it on.
  for (const char* p : {"Phase_one", "Phase_seconed", "Phase_Third", "Phase_Fourth", "Phase_Fivth", "Phase_Sixth"})
    EXPECT_FALSE(enabled(g, "Boss", p)) << p;
  EXPECT_TRUE(enabled(g, "Boss", "Phase_Seventh"));
  EXPECT_EQ(g.component<Animator>("Boss").writes(), kAsleep);
  EXPECT_TRUE(g.component<Animator>("Barrier").enabled());
  EXPECT_TRUE(g.component<Animator>("Barrier").get_bool("change"));
  EXPECT_FALSE(g.active("Points"));
}

TEST(DeathSpotAndPatrol, AnyContactKillsTheBossChangebehavePatrols) {
  TestGame g({kArena});
  g.start("A");
  g.call("Death", "Boss_State_change", "Changebehave");
  EXPECT_EQ(g.component<Animator>("Boss").writes(),
            (Writes{{"Patroltrue", true}, {"activatetrue", false}, {"Deactivatetrue", false}}));
  // Hero makes the contact, not the boss, and the boss still dies. The list below holds the four
  // death writes alone, without the three from Changebehave.
  g.trigger("Death", "Hero");
  EXPECT_EQ(g.component<Animator>("Boss").writes(), kDead);
  EXPECT_TRUE(g.active("EndSpot"));
}

TEST(BossPower, ShowsTheHealthUnchanged) {
  TestGame g({kArena});
  g.start("A");
  // Zero and a negative value pass through unclamped: -5 is shown as "-5".
  for (int h : {100, 0, -5}) {
    g.component<HealthAbility>("Boss").set_current_health(h);
    g.frames(1);
    EXPECT_EQ(g.label("Power"), std::to_string(h));
  }
}

TEST(BossMovements, OneWaypointShowsTheSleepSpotAndStays) {
  // At 60 frames a second a speed of 600 allows 10 units a frame, more than the 2 to W, so the
  // boss lands on W in the first frame.
  TestGame g({R"({"name": "M", "objects": [{"name": "W", "position": [2, 0, 0]}, {"name": "Nap", "active": false},
    {"name": "Boss", "components": [{"type": "Boss_Movements", "fields": {"positions": ["W"], "Objectspeed": 600, "BossSleep": "Nap"}}]}]})"});
  g.start("M");
  EXPECT_FALSE(g.active("Nap"));
  // start() has already run the first frame, which made the move; this second frame finds W
  // reached and shows Nap.
  g.frames(1);
  EXPECT_TRUE(g.active("Nap"));
  g.frames(5);
  EXPECT_EQ(g.object("Boss").transform().position(), (Vec3{2, 0, 0}));
  // With one waypoint the index has to come back to 0, the only valid entry.
  EXPECT_EQ(g.component<Boss_Movements>("Boss").index, 0);
}

}  // namespace
}  // namespace gv
