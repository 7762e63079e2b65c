// Scenarios made from a timeline of inputs replay them in the frames they were placed at.
#include "scenario/timeline.hpp"

#include <gtest/gtest.h>

#include "scenario_fixture.hpp"

namespace gv::scenario_test {
namespace {

using nlohmann::json;

json say(const std::string& what) {
  // The braces round what make args a one-element array.
  return {{"do", "call"}, {"object", "Director"}, {"component", "Probe"}, {"routine", "Say"}, {"args", {what}}};
}

TEST(Timeline, FramesGoBetweenInputsAndAfterTheLast) {
  scenario::ScenarioOutline o;
  o.build = "b.json";
  o.scene = "Menu";
  o.inputs = {{1, say("a")}, {3, say("b")}, {3, say("c")}, {2'000'005, say("d")}};
  o.frames = 2'000'010;
  o.expectations = json::array({{{"do", "expect_scene"}, {"scene", "Menu"}}});
  const json steps = scenario::scenario_json(o)["steps"];
  auto frames = [](std::uint64_t n) { return json{{"do", "frames"}, {"count", n}}; };
  // An input is placed before the frame that delivers it, so frame 1 needs no frames ahead of it
  // and 3 - 1 = 2 lie between a and b. The gap of 2,000,002 up to d is cut into steps of at most
  // 1,000,000. After d come 2,000,010 - 2,000,005 + 1 = 6, because the frame that delivers d
  // counts too.
  EXPECT_EQ(steps, json::array({say("a"), frames(2), say("b"), say("c"), frames(1'000'000), frames(1'000'000),
                                frames(2), say("d"), frames(6), o.expectations[0]}));

  // The last input still gets the frame that delivers it when `frames` says fewer.
  o.inputs = {{4, say("a")}};
  o.frames = 0;
  EXPECT_EQ(scenario::scenario_json(o)["steps"], json::array({frames(3), say("a"), frames(1), o.expectations[0]}));

  // Frames count from 1 and may repeat but not go back: an input at frame 0, or one at 4 after one
  // at 5, is refused.
  for (const std::vector<scenario::TimedInput>& bad :
       {std::vector<scenario::TimedInput>{{0, say("a")}}, {{5, say("a")}, {4, say("b")}}}) {
    o.inputs = bad;
    EXPECT_THROW(scenario::scenario_json(o), std::invalid_argument);
  }
}

TEST_F(Scenarios, WrittenTimelineReplaysInItsFrames) {
  scenario::ScenarioOutline o;
  o.build = kData + "/build.json";
  o.scene = "Menu";
  o.description = "made from a timeline";
  o.inputs = {{2, say("second")}, {2, say("still second")}, {4, say("fourth")}};
  o.frames = 5;
  o.expectations = json::array({{{"do", "expect_log"}, {"lines", {"second", "still second", "fourth"}}}});
  const std::string file = folder_.path() + "/recorded.json";
  scenario::write_scenario_file(file, o);
  EXPECT_EQ(read(file), scenario::scenario_text(o));

  scenario::Options opts;
  opts.scenario = file;
  opts.data = folder_.path() + "/data";
  // Puts the frame number before each printed line, which is how the output below shows where an
  // input landed; the expect_log lines above are matched without it.
  opts.frames = true;
  const Result r = play(opts);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "[2] second\n[2] still second\n[4] fourth\n");
}

}  // namespace
}  // namespace gv::scenario_test
