// Steps that stand in for the rest of the game, and the checks of the level manager's requests and
// the class-level references, over the whole game's registry.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/registry.hpp"
#include "platform/engine/json_file.hpp"
#include "scenario/scenario.hpp"
#include "scenario_fixture.hpp"

namespace gv::scenario_test {
namespace {

// Gives each test a build with one small scene, on which the inherited play can run steps straight
// away.
class StandInSteps : public GameSteps {
 protected:
  void SetUp() override {
    // The base class plays "build.json" from this folder, so the file must exist under that name
    // before a test body starts.
    std::ofstream(folder_.path() + "/build.json") << R"({"name": "b", "scenes": ["yard.json"]})";
    // "Phase" starts with its component disabled, "Enemy" has no components, and "Child" hangs
    // under "Parent" to show what happens to children.
    std::ofstream(folder_.path() + "/yard.json") << R"({"name": "Yard", "objects": [
      {"name": "Phase", "components": [{"type": "Ending_Phase", "enabled": false}]},
      {"name": "Manager", "components": [{"type": "LevelManager"}]},
      {"name": "Lab", "components": [{"type": "Label", "fields": {"text": "hi"}}]},
      {"name": "Enemy"},
      {"name": "Parent"}, {"name": "Child", "parent": "Parent"}]})";
  }
};

TEST_F(StandInSteps, ObjectsAndComponentsAreSwitchedAndDestroyedAtOnce) {
  // No frame runs between a change and its check, so the changes must take effect within the step
  // itself. Destroying "Parent" has to take "Child" with it. Only the last check waits a frame,
  // and it asks for "active" where the earlier one asks for "active_self".
  EXPECT_EQ(play(R"(
    {"do": "set_active", "object": "Enemy", "active": false},
    {"do": "expect_active", "object": "Enemy", "active_self": false},
    {"do": "set_enabled", "object": "Phase", "component": "Ending_Phase", "enabled": true},
    {"do": "expect_enabled", "object": "Phase", "component": "Ending_Phase", "enabled": true},
    {"do": "set_enabled", "object": "Lab", "component": "Label", "enabled": false},
    {"do": "expect_enabled", "object": "Lab", "component": "Label", "enabled": false},
    {"do": "destroy", "object": "Parent"},
    {"do": "expect_exists", "object": "Parent", "exists": false},
    {"do": "expect_exists", "object": "Child", "exists": false},
    {"do": "set_active", "object": "Enemy", "active": true},
    {"do": "frames", "count": 1},
    {"do": "expect_active", "object": "Enemy", "active": true})",
                 "Yard"),
            0)
      << err_;
}

TEST_F(StandInSteps, LevelRequestsAndClassValuesAreCheckedAndInTheState) {
  const std::string state = folder_.path() + "/state.json";
  // The class value names "Phase" although its component is disabled, and becomes null once the
  // object is destroyed. "Nowhere" is not a scene of this build, yet asking for it doesn't fail
  // the run, and the request stays in the list ahead of "Yard".
  EXPECT_EQ(play(R"(
    {"do": "expect_level_requests", "names": []},
    {"do": "expect_class_value", "name": "Ending_Phase.instence", "object": "Phase"},
    {"do": "call", "object": "Manager", "component": "LevelManager", "routine": "GotoLevel", "args": ["Nowhere"]},
    {"do": "frames", "count": 1},
    {"do": "call", "object": "Manager", "component": "LevelManager", "routine": "GotoLevel", "args": ["Yard"]},
    {"do": "frames", "count": 1},
    {"do": "expect_level_requests", "names": ["Nowhere", "Yard"]},
    {"do": "destroy", "object": "Phase"},
    {"do": "expect_class_value", "name": "Ending_Phase.instence", "object": null},
    {"do": "write_state", "file": ")" +
                     state + R"("})",
                 "Yard"),
            0)
      << err_;
  // This file comes from the write_state step, so it shows the state at that point of the run,
  // after "Phase" was destroyed.
  const json s = read_json_file(state, "state");
  EXPECT_EQ(s["level_requests"], json({"Nowhere", "Yard"}));
  EXPECT_EQ(s["class_values"]["Ending_Phase.instence"], nullptr);
  // The key is listed although the scene has no object with such a component.
  EXPECT_TRUE(s["class_values"].contains("Particle_System_Script.instance"));

  // A new run starts with no requests: the two made in the run above are gone, and the list is
  // found empty.
  EXPECT_EQ(play(R"({"do": "expect_level_requests", "names": ["Yard"]})", "Yard"), 1);
  EXPECT_NE(err_.find("  what:     levels asked of the level manager\n  expected: [\"Yard\"]\n  found:    []\n"),
            std::string::npos)
      << err_;
  // A known name with a different object is a failed check, code 1. The name in the next call is
  // unknown, which makes the step itself wrong and gives 2.
  EXPECT_EQ(play(R"({"do": "expect_class_value", "name": "Ending_Phase.instence", "object": "Lab"})", "Yard"), 1);
  EXPECT_NE(err_.find("  expected: \"Lab\"\n  found:    \"Phase\"\n"), std::string::npos) << err_;
  EXPECT_EQ(play(R"({"do": "expect_class_value", "name": "Ending.instance", "object": null})", "Yard"), 2);
  // The message goes on to list the names that do exist, and the test pins only the beginning of
  // that list.
  EXPECT_NE(err_.find("no class value named \"Ending.instance\" (class values: Ending_Phase.instence, "),
            std::string::npos)
      << err_;
  // A component or object that can't be found also gives 2, so a misspelt name isn't mistaken for
  // a failed check.
  EXPECT_EQ(play(R"({"do": "set_enabled", "object": "Lab", "component": "Lable", "enabled": true})", "Yard"), 2);
  EXPECT_EQ(play(R"({"do": "destroy", "object": "Nobody"})", "Yard"), 2);
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {

// "start" enters the first scene without running a frame: made and awoken, nothing started yet.
TEST_F(StandInSteps, StartShowsTheFirstSceneAsLaidOutBeforeItsStartUps) {
  // Replaces the scene from SetUp with one where "Off" switches "Rays" off when it starts, which
  // makes the moment of starting visible.
  std::ofstream(folder_.path() + "/yard.json") << R"({"name": "Yard", "objects": [
    {"name": "Phase", "components": [{"type": "Ending_Phase", "enabled": false}]},
    {"name": "Rays"}, {"name": "Off", "components": [{"type": "disableOnStart", "fields": {"rays": "Rays"}}]}]})";
  // The inherited play can't be used here: it puts a frame in front of the steps, and by then the
  // first scene would have been entered.
  auto run = [&](const std::string& steps) {
    std::ofstream(folder_.path() + "/look.json")
        << R"({"build": "build.json", "scene": "Yard", "steps": [)" + steps + "]}";
    scenario::Options o;
    o.scenario = folder_.path() + "/look.json";
    o.data = folder_.path() + "/data";
    std::ostringstream out, err;
    const int code = scenario::run(game_registry(), o, out, err);
    err_ = err.str();
    return code;
  };
  // After "start" the class value is already set while "Rays" is still active. The first frame
  // then runs the start-ups, and "Rays" goes off.
  EXPECT_EQ(run(R"({"do": "start"},
    {"do": "expect_scene", "scene": "Yard"},
    {"do": "expect_active", "object": "Rays", "active_self": true},
    {"do": "expect_class_value", "name": "Ending_Phase.instence", "object": "Phase"},
    {"do": "frames", "count": 1},
    {"do": "expect_active", "object": "Rays", "active_self": false})"),
            0)
      << err_;
  // Any frame enters the scene, so "start" has to come before the first one; later it is refused
  // with code 2.
  EXPECT_EQ(run(R"({"do": "frames", "count": 1}, {"do": "start"})"), 2);
  EXPECT_NE(err_.find("step 2 (start): the first scene has been entered already"), std::string::npos) << err_;
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {

// The running coin sum through the registry's class-level query, as a recorded session checks it.
TEST_F(StandInSteps, AClassQueryIsComparedAsTheStateWritesNumbers) {
  // The sum is 0 because nothing in this scene collects coins.
  EXPECT_EQ(play(R"({"do": "frames", "count": 1},
    {"do": "expect_class_query", "query": "coinsaddition.cointsum", "value": 0})",
                 "Yard"),
            0)
      << err_;
  // The same query with a wrong number is a well-formed check that fails, hence 1 and not 2.
  EXPECT_EQ(play(R"({"do": "frames", "count": 1},
    {"do": "expect_class_query", "query": "coinsaddition.cointsum", "value": 40})",
                 "Yard"),
            1);
  // The sum is printed as 0, not 0.0, in the same form as the expected number.
  EXPECT_NE(err_.find("  what:     class query coinsaddition.cointsum\n  expected: 40\n  found:    0\n"),
            std::string::npos)
      << err_;
  // An unknown query, a missing value and arguments that aren't a list. Each case pairs a step
  // with a part of the message it must cause.
  const struct {
    const char* step;
    const char* says;
  } malformed[] = {
      {R"({"do": "expect_class_query", "query": "coins.sum", "value": 0})", "no class query named \"coins.sum\""},
      {R"({"do": "expect_class_query", "query": "coinsaddition.cointsum"})", "missing \"value\""},
      {R"({"do": "expect_class_query", "query": "coinsaddition.cointsum", "args": 3, "value": 0})",
       "\"args\" must be a list"},
  };
  for (const auto& m : malformed) {
    // Code 2 shows that the step was rejected as malformed, not compared and found different.
    EXPECT_EQ(play(std::string(R"({"do": "frames", "count": 1}, )") + m.step, "Yard"), 2) << m.step;
    EXPECT_NE(err_.find(m.says), std::string::npos) << err_;
  }
}

}  // namespace
}  // namespace gv::scenario_test
