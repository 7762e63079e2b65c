// Scenario steps on where things are: placing and walking objects, body velocities, the world's
// settings, and expectations on positions and on the contacts of the latest frame.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "scenario/scenario.hpp"
#include "support/test_game.hpp"
#include "support/told.hpp"

namespace gv {
namespace {

using testing::TempFolder;
using testing::Told;

// Runs short scenarios on one small scene and judges them by exit code, error text and saved
// state. The registry is built on the first call and shared by the later runs, so it has to be
// finished before it is returned. play() writes scene, build and scenario into the test's folder
// and runs them; read() then fetches a state file, to parse it or to compare its bytes. The tests
// cover steps that hold, an expectation that fails (exit 1) and malformed steps (exit 2).
const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Told>();
    r.finish();
    return r;
  }();
  return r;
}

// A walking hero (kinematic), a trigger zone, a ball (dynamic, no gravity) and a wall.
const char* kScene = R"({"name": "Yard", "objects": [
  {"name": "Hero", "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}, {"type": "Told"}]},
  {"name": "Zone", "position": [3, 0, 0], "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true}}, {"type": "Told"}]},
  {"name": "Ball", "position": [0, 5, 0], "components": [{"type": "CircleCollider2D"}, {"type": "Rigidbody2D", "fields": {"gravity_scale": 0}}, {"type": "Told"}]},
  {"name": "Wall", "position": [6, 5, 0], "components": [{"type": "BoxCollider2D", "fields": {"size": [1, 4, 0]}}]}
]})";

class PhysicsSteps : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  // Puts one frame before the given steps, so the scene has been entered and the caller's first
  // step is step 2. The steps are joined in as text after a comma: they must be at least one JSON
  // object, with no comma at the end. An empty state name asks for no state file.
  Result play(const std::string& steps, const std::string& state = "") {
    std::ofstream(folder_.path() + "/yard.json") << kScene;
    std::ofstream(folder_.path() + "/build.json") << R"({"name": "t", "scenes": ["yard.json"]})";
    std::ofstream(folder_.path() + "/s.json")
        << R"({"build": "build.json", "scene": "Yard", "local_time": "2025-01-01 00:00:00", "steps": [{"do": "frames", "count": 1}, )" +
               steps + "]}";
    scenario::Options o;
    o.scenario = folder_.path() + "/s.json";
    o.data = folder_.path() + "/data";
    if (!state.empty()) o.state = folder_.path() + "/" + state;
    std::ostringstream out, err;
    const int code = scenario::run(registry(), o, out, err);
    return {code, out.str(), err.str()};
  }
  // Reads in binary so that two states can be compared byte for byte; a file that cannot be opened
  // gives an empty string.
  std::string read(const std::string& name) {
    std::ifstream in(folder_.path() + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  TempFolder folder_;
};

// Distances are speed times time: Ball at 4 a second for 0.5 s goes from x 0 to 2. Its next walk
// is about 1.01 units in frames of 4/60, so the last frame covers only the rest. Wall, 1 wide at x
// 6, has its left side at 5.5, and the ball's centre stops at 5. Once Hero is placed far off, the
// exits show for one frame, and the next frame's list is empty.
TEST_F(PhysicsSteps, WalkPlaceAndPushThenExpectPositionsAndContacts) {
  const Result r = play(R"(
    {"do": "move_to", "object": "Hero", "position": [3, 0], "speed": 6},
    {"do": "expect_transform", "object": "Hero", "position": [3, 0, 0]},
    {"do": "expect_log", "lines": ["Hero enter Zone", "Zone enter Hero"]},
    {"do": "place", "object": "Hero", "position": [9, 0]},
    {"do": "frames", "count": 1},
    {"do": "expect_contacts", "contacts": [{"kind": "trigger_exit", "object": "Hero", "other": "Zone"},
                                           {"kind": "trigger_exit", "object": "Zone", "other": "Hero"}]},
    {"do": "frames", "count": 1},
    {"do": "expect_contacts", "contacts": []},
    {"do": "set_velocity", "object": "Ball", "velocity": [4, 0]},
    {"do": "seconds", "seconds": 0.5},
    {"do": "expect_transform", "object": "Ball", "position": [2, 5, 0], "tolerance": 0.05},
    {"do": "move_to", "object": "Ball", "position": [3.01, 5], "speed": 4, "note": "the last frame's pace brings it to the point"},
    {"do": "expect_transform", "object": "Ball", "position": [3.01, 5, 0]},
    {"do": "move_to", "object": "Ball", "position": [9, 5], "speed": 4, "note": "the wall stops it: the step ends short"},
    {"do": "expect_transform", "object": "Ball", "position": [5, 5, 0], "tolerance": 0.05},
    {"do": "expect_log", "contains": ["Ball hit Wall"]},
    {"do": "physics", "fixed_step": 0.02, "gravity": [0, -1]}
  )",
                        "a.json");
  ASSERT_EQ(r.code, 0) << r.err;
  const json state = json::parse(read("a.json"));
  EXPECT_EQ(state["physics"]["fixed_step"], 0.02);
  EXPECT_EQ(state["physics"]["gravity"], json::array({0, -1}));
  // Objects and components come in file order: Ball is the third object, its collider component 0
  // and its body component 1.
  const json& ball = state["objects"][2]["components"];
  EXPECT_EQ(ball[0]["state"]["touching"], json::array({"Wall"}));
  EXPECT_EQ(ball[1]["fields"]["velocity"], json::array({0, 0, 0})) << "the walk leaves the ball at rest";

  // The same steps again: the same output and the same state, byte for byte.
  const Result again = play(R"(
    {"do": "move_to", "object": "Hero", "position": [3, 0], "speed": 6},
    {"do": "place", "object": "Hero", "position": [9, 0]},
    {"do": "set_velocity", "object": "Ball", "velocity": [4, 0]},
    {"do": "seconds", "seconds": 2})",
                            "b.json");
  // Two seconds at 4 a second would be 8 units, so the ball meets the wall in these runs too, and
  // that contact has to repeat as well.
  const Result twice = play(R"(
    {"do": "move_to", "object": "Hero", "position": [3, 0], "speed": 6},
    {"do": "place", "object": "Hero", "position": [9, 0]},
    {"do": "set_velocity", "object": "Ball", "velocity": [4, 0]},
    {"do": "seconds", "seconds": 2})",
                            "c.json");
  EXPECT_EQ(again.out, twice.out);
  EXPECT_EQ(read("b.json"), read("c.json"));
}

// At 180 units a second one frame of 1/60 s covers all 3 units, so the enter contact belongs to
// the latest frame. A slower walk could enter earlier and leave that frame's list empty, as the
// step expects.
TEST_F(PhysicsSteps, AFailedContactExpectationShowsTheContactsTold) {
  const Result r =
      play(R"({"do": "move_to", "object": "Hero", "position": [3, 0], "speed": 180, "note": "there in one frame"},
              {"do": "expect_contacts", "contacts": []})");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(R"("kind":"trigger_enter","object":"Hero","other":"Zone")"), std::string::npos) << r.err;
}

// Zone has a collider but no body, so the last case is wrong only against this scene; the others
// are wrong in the step itself.
TEST_F(PhysicsSteps, MalformedStepsExitTwo) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"do": "move_to", "object": "Hero", "position": [3, 0]})", "missing \"speed\""},
      {R"({"do": "move_to", "object": "Hero", "position": [3], "speed": 1})",
       "\"position\" must be [x, y] or [x, y, z]"},
      {R"({"do": "place", "object": "Hero", "position": [1, "a"]})", "\"position\" must be [x, y] or [x, y, z]"},
      {R"({"do": "physics"})", "give \"fixed_step\""},
      {R"({"do": "physics", "fixed_step": 0})", "\"fixed_step\" must be a number above 0"},
      {R"({"do": "expect_contacts", "contacts": [{"kind": "touch", "object": "A", "other": "B"}]})",
       "\"contacts\" must be a list"},
      {R"({"do": "set_velocity", "object": "Zone", "velocity": [1, 0]})", "object \"Zone\" has no Rigidbody2D"},
  };
  for (const auto& [step, message] : cases) {
    SCOPED_TRACE(step);
    const Result r = play(step);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace gv
