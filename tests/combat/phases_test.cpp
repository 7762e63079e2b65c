// The phase movers' mark and health checks, the ending's instance, and the wave counters'
// hand-over.
#include "combat/phases.hpp"

#include <gtest/gtest.h>

#include "platform/character/character.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;
using Writes = std::vector<ParameterWrite>;

// Waypoints one unit apart; at 1000 units a second each is reached in one frame and found reached
// in the next.
std::string waypoints(int n) {
  // Each entry ends in a comma, so the caller must put another object after the list. W0 lies at x
  // = 1 and not at the boss's start at 0, so the first waypoint also takes one frame to reach and
  // one to be found reached.
  std::string s;
  for (int i = 0; i < n; ++i)
    s += R"({"name": "W)" + std::to_string(i) + R"(", "position": [)" + std::to_string(i + 1) + R"(, 0, 0]},)";
  return s;
}
std::string names(int n) {
  std::string s;
  // The comma goes before each name but the first, so names(2) gives ["W0", "W1"] with no trailing
  // comma.
  for (int i = 0; i < n; ++i) s += (i ? ", \"W" : "\"W") + std::to_string(i) + "\"";
  return "[" + s + "]";
}

TEST(PhaseMover, TheMarkClimbsTowardTheLastWaypointAndLetsTheWaveLooseFromTheSecondLap) {
  // The mark grows by at most one per lap and stops at the last index: five waypoints give 2, 3,
  // 4, 4. From two waypoints up, each takes two frames, so with five the first lap ends in frame
  // 10 and frame 14 is the arrival at W1 in the second lap. With two, frame 6 is the second
  // arrival at W0. A single waypoint ends its first lap in frame 2, and the wave shows right then.
  struct Case {
    int n;
    std::vector<std::string> marks;  // logged at the first four lap ends
    int frame_shown;                 // the frame in which sleep spot and wave become active
  } cases[] = {{1, {"0", "0", "0", "0"}, 2},
               {2, {"1", "1", "1", "1"}, 6},
               {4, {"2", "3", "3", "3"}, 12},
               {5, {"2", "3", "4", "4"}, 14}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    TestGame g({R"({"name": "P", "objects": [)" + waypoints(c.n) + R"(
      {"name": "Nap", "active": false}, {"name": "Wave", "active": false},
      {"name": "Boss", "components": [{"type": "Phase_one", "fields": {
          "positions": )" +
                names(c.n) + R"(, "Speed": 1000, "BossSleep": "Nap", "FirstphaseEnemies": "Wave"}}]}]})"});
    g.start("P");
    // start() runs the first frame, so a wave already active here counts as frame 1 and the loop
    // goes on from 2.
    int shown = g.active("Wave") ? 1 : 0;
    // Four laps of n waypoints at two frames each make 8 × n frames, and two more are spare, which
    // is enough for four logged lap ends.
    for (int frame = 2; frame <= 8 * c.n + 2; ++frame) {
      g.frames(1);
      if (!shown && g.active("Wave")) {
        shown = frame;
        EXPECT_TRUE(g.active("Nap"));
      }
    }
    EXPECT_EQ(shown, c.frame_shown);
    std::vector<std::string> logged = g.new_lines();
    // Extra lap ends are cut off. Fewer than four lines would be filled up with empty strings,
    // which match no expected mark, so the comparison would still fail.
    logged.resize(4);
    EXPECT_EQ(logged, c.marks);
  }
}

// The boss at W0 heading for W1 four units away, at 60 units a second: one unit a frame.
std::string seventh_scene() {
  // CycloneEnemy names Boss itself, so the health that the phase reads is on its own object.
  // LevelName has to match the scene name in kNext.
  return R"({"name": "P", "objects": [
    {"name": "W0", "position": [0, 0, 0]}, {"name": "W1", "position": [4, 0, 0]},
    {"name": "Barrier"}, {"name": "Final", "active": false},
    {"name": "Levels", "components": [{"type": "LevelManager"}]},
    {"name": "Boss", "components": [{"type": "HealthAbility"}, {"type": "Phase_Seventh", "fields": {
        "positions": ["W0", "W1"], "Speed": 60, "CycloneEnemy": "Boss", "BossBarrier": "Barrier",
        "Finalplateforms": "Final", "LevelName": "Next"}}]}]})";
}
const char* kNext = R"({"name": "Next", "objects": []})";

TEST(PhaseSeventh, AtFiftyOrBelowTheLevelChangesAtTheNextArrival) {
  struct Case {
    int health;
    bool leaves;
  } cases[] = {{51, false}, {50, true}, {-1, true}};
  // The limit is inclusive: 50 is low enough and 51 is not. -1 shows that health below zero is not
  // treated differently.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    TestGame g({seventh_scene(), kNext});
    g.start("P");  // arrives at W0 at once
    EXPECT_FALSE(g.active("Barrier"));
    EXPECT_TRUE(g.active("Final"));
    // start() spent its frame on the arrival at W0, so two frames bring the boss to x = 2. Two
    // more reach 4, and the frame after those finds W1 reached.
    g.frames(2);  // between the waypoints
    g.component<HealthAbility>("Boss").set_current_health(c.health);
    g.frames(2);  // lands on W1
    EXPECT_EQ(g.game().scene_name(), "P") << "health between waypoints waits for the arrival";
    g.frames(1);  // the arrival
    EXPECT_EQ(g.object("Boss").component_named("Phase_Seventh")->enabled(), !c.leaves);
    // The phase is already off in the arrival frame; the scene name is looked at one frame later.
    g.frames(1);
    EXPECT_EQ(g.game().scene_name(), c.leaves ? "Next" : "P");
  }
}

std::string ending_scene(const std::string& extra = "") {
  // extra goes straight after the Boss object, so a text that is not empty must start with a
  // comma.
  return R"({"name": "End", "objects": [
    {"name": "W0", "position": [0, 0, 0]}, {"name": "W1", "position": [4, 0, 0]}, {"name": "Spot", "active": false},
    {"name": "Boss", "components": [{"type": "HealthAbility"}, {"type": "Animator"}, {"type": "Ending_Phase", "fields": {
        "positions": ["W0", "W1"], "Speed": 60, "CycloneEnemy": "Boss", "BossAnime": "Boss", "Boss_Ending_spot": "Spot"}}]})" +
         extra + "]}";
}

TEST(EndingPhase, AtTwentyOrBelowTheBossDiesAtTheNextArrival) {
  struct Case {
    int health;
    bool dies;
  } cases[] = {{21, false}, {20, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.health);
    TestGame g({ending_scene()});
    g.start("End");
    // The arrival at W0 happened inside start(), before this health was set, so the first arrival
    // that can count is the one at W1.
    g.component<HealthAbility>("Boss").set_current_health(c.health);
    g.frames(5);  // to W1 and the arrival there
    EXPECT_EQ(g.active("Spot"), c.dies);
    EXPECT_EQ(g.component<Ending_Phase>("Boss").enabled(), !c.dies);
    // A living boss must have written nothing at all, hence the empty list.
    EXPECT_EQ(
        g.component<Animator>("Boss").writes(),
        (c.dies ? Writes{{"activatetrue", false}, {"Deactivatetrue", false}, {"Patroltrue", false}, {"Death", true}}
                : Writes{}));
    // Enough frames for a living boss to go the four units back from W1 to W0.
    g.frames(4);
    EXPECT_EQ(g.object("Boss").transform().position().x, c.dies ? 4 : 0) << "a dead boss stays where it is";
  }
}

TEST(EndingPhase, TheFirstIsTheInstanceASecondRemovesItselfOneAfterADestroyedFirstTakesOver) {
  // Third starts inactive, so its Ending_Phase does not start while Boss holds the instance and is
  // still there to take over later.
  TestGame g({ending_scene(R"(, {"name": "Second", "components": [{"type": "Ending_Phase"}]},
                              {"name": "Third", "active": false, "components": [{"type": "Ending_Phase"}]})")});
  g.start("End");
  EXPECT_EQ(Ending_Phase::instence(g.game()), &g.component<Ending_Phase>("Boss"));
  // The whole object Second is gone, not just its component.
  EXPECT_EQ(g.game().find("Second"), nullptr);
  g.object("Boss").destroy();
  g.frames(1);
  EXPECT_EQ(Ending_Phase::instence(g.game()), nullptr) << "a destroyed instance counts as none";
  g.object("Third").set_active(true);
  // No frame runs in between, so the activation itself must register the new instance.
  EXPECT_EQ(Ending_Phase::instence(g.game()), &g.component<Ending_Phase>("Third"));
}

// A boss carrying every phase, the current one enabled, and one counter on its wave object.
std::string counter_scene(const std::string& counter, const std::string& current, const std::string& next,
                          const std::string& group_field, const std::string& extra_fields, bool enemy) {
  // A phase named in next is left out, so the boss lacks the component the counter wants to
  // enable. An empty next keeps all seven.
  std::string phases;
  for (const char* p :
       {"Phase_one", "Phase_seconed", "Phase_Third", "Phase_Fourth", "Phase_Fivth", "Phase_Sixth", "Phase_Seventh"})
    if (p != next || next.empty())
      phases += std::string(R"({"type": ")") + p + R"(", "enabled": )" + (p == current ? "true" : "false") + "},";
  // JSON allows no comma after the last element. At most one of the seven names is left out, so
  // the string is not empty here.
  phases.pop_back();
  // The counter sits on Wave, which its group field names as well, so hiding the group also hides
  // the counter's own object. BossEnemy points at BossAnim, apart from the phases on Boss. The
  // three animators start disabled so that a test can see them being enabled.
  return R"({"name": "C", "objects": [
    {"name": "Boss", "components": [)" +
         phases + R"(]},
    {"name": "BossAnim", "components": [{"type": "Animator", "enabled": false}]},
    {"name": "Barrier", "components": [{"type": "Animator", "enabled": false}]},
    {"name": "Platforms", "components": [{"type": "Animator", "enabled": false}]},
    {"name": "Nap"}, {"name": "Count", "components": [{"type": "Label"}]},
    {"name": "Foe", "tag": "Enemy", "active": )" +
         (enemy ? "true" : "false") + R"(},
    {"name": "Wave", "components": [{"type": ")" +
         counter + R"(", "fields": {
        "countenemy": "Count", "BossBarier": "Barrier", "BossEnemy": "BossAnim", "BossSleep": "Nap",
        )" +
         group_field + R"(: "Wave")" + extra_fields + R"(}}]}]})";
}

// One row per wave counter. current and next are component types on Boss, current_field and
// next_field are the counter's fields that refer to them, and hides_group tells whether Wave is
// inactive after the hand-over.
struct CounterCase {
  const char* counter;
  const char* current;
  const char* current_field;
  const char* next;
  const char* next_field;
  const char* group_field;
  bool hides_group;
};
// The rows form a chain: the next phase of one row is the current phase of the row after it. The
// strings go into the JSON as type and field names, so their uneven spelling and case must stay as
// they are.
const CounterCase kCounterCases[] = {
    {"Phase_one_Enemeis", "Phase_one", "Phase1script", "Phase_seconed", "Phase2script", "Phase_one_Enemy", false},
    {"phase_seconed_Enemies", "Phase_seconed", "Phase2script", "Phase_Third", "Phase3script", "Phase_seconed_Enemies",
     false},
    {"Phase_third_enemies", "Phase_Third", "Phase3script", "Phase_Fourth", "Phase4script", "Phase_third_Enemies", true},
    {"Phase_Fourth_enemies", "Phase_Fourth", "Phase4script", "Phase_Fivth", "Phase5script", "Phase_fourth_Enemies",
     true},
    {"Phase_Fivth_enemies", "Phase_Fivth", "Phase5script", "Phase_Sixth", "Phase6script", "Phase_Fivth_Enemies", true},
    {"Phase_sixth_Enemies", "Phase_Sixth", "Phase6script", "Phase_Seventh", "Phase7script", "Phase_Sixth_Enemies",
     true},
};

std::string fields_of(const CounterCase& c) {
  // Starts with a comma because counter_scene appends this text after the group field.
  std::string f = std::string(", \"") + c.current_field + R"(": "Boss", ")" + c.next_field + R"(": "Boss")";
  // This counter alone gets a platforms animator, which the hand-over test expects to be enabled
  // in its case and in no other.
  if (std::string(c.counter) == "Phase_Fourth_enemies") f += R"(, "BossPlateforms": "Platforms")";
  return f;
}

TEST(WaveCounter, NoEnemyLeftHandsOverOnceInItsFirstFrame) {
  for (const CounterCase& c : kCounterCases) {
    SCOPED_TRACE(c.counter);
    // The empty next keeps all phases on Boss, so the hand-over can run to its end.
    TestGame g(
        {counter_scene(c.counter, c.current, "", std::string("\"") + c.group_field + "\"", fields_of(c), false)});
    g.start("C");
    EXPECT_EQ(g.label("Count"), "Enemies: 0");
    EXPECT_FALSE(g.object("Boss").component_named(c.current)->enabled());
    EXPECT_TRUE(g.object("Boss").component_named(c.next)->enabled());
    EXPECT_TRUE(g.component<Animator>("Barrier").enabled());
    EXPECT_FALSE(g.component<Animator>("Barrier").get_bool("change"));
    EXPECT_FALSE(g.active("Nap"));
    EXPECT_TRUE(g.component<Animator>("BossAnim").enabled());
    EXPECT_EQ(g.component<Animator>("BossAnim").writes(),
              (Writes{{"Patroltrue", false}, {"activatetrue", true}, {"Deactivatetrue", false}}));
    EXPECT_EQ(g.active("Wave"), !c.hides_group);
    // The counter is off afterwards, so later frames do not repeat the hand-over. component_named
    // still finds it when Wave is inactive.
    EXPECT_FALSE(g.object("Wave").component_named(c.counter)->enabled());
    EXPECT_EQ(g.component<Animator>("Platforms").enabled(), std::string(c.counter) == "Phase_Fourth_enemies");
  }
}

TEST(WaveCounter, AnActiveEnemyHoldsTheHandOverUntilItIsDeactivated) {
  const CounterCase& c = kCounterCases[0];
  TestGame g({counter_scene(c.counter, c.current, "", std::string("\"") + c.group_field + "\"", fields_of(c), true)});
  g.start("C");
  // Further frames show that the hand-over really waits and is not just a frame late.
  g.frames(2);
  EXPECT_EQ(g.label("Count"), "Enemies: 1");
  EXPECT_TRUE(g.object("Boss").component_named(c.current)->enabled());
  // Deactivating the enemy is enough to take it out of the count; it need not be destroyed.
  g.object("Foe").set_active(false);
  g.frames(1);
  EXPECT_EQ(g.label("Count"), "Enemies: 0");
  EXPECT_TRUE(g.object("Boss").component_named(c.next)->enabled());
}

// Without the next phase on its carrier the hand-over fails at that step: what was done before
// stays done, which shows the order of the two switches.
TEST(WaveCounter, OnlyTheSixthEnablesTheNextPhaseBeforeDisablingItsOwn) {
  for (const CounterCase& c : kCounterCases) {
    SCOPED_TRACE(c.counter);
    // Passing c.next here builds a Boss without that phase, so enabling it has to fail.
    TestGame g(
        {counter_scene(c.counter, c.current, c.next, std::string("\"") + c.group_field + "\"", fields_of(c), false)});
    g.start("C");
    // A counter that first disables its own phase has done so by the time enabling the next one
    // fails, so current is off. Phase_sixth_Enemies tries to enable Phase_Seventh first and fails
    // there, so Phase_Sixth stays on.
    EXPECT_EQ(g.object("Boss").component_named(c.current)->enabled(), std::string(c.counter) == "Phase_sixth_Enemies");
  }
}

}  // namespace
}  // namespace gv
