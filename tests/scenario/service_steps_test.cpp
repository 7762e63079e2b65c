// Scenario steps and state of the engine's services: an animator's ordered parameter writes, the
// local clock, and the assets in use.
#include <gtest/gtest.h>

#include "platform/engine/clock.hpp"
#include "scenario_fixture.hpp"

namespace gv::scenario_test {
namespace {

// Follows one animator through six frames. The last step lists the right writes in the wrong
// order, so the run is meant to fail there, which shows that order counts.
TEST_F(Scenarios, AnimatorWritesOfTheLatestWritingFrameAreCheckedInOrder) {
  // The Animator comes first in the list because the state check below reads it as component 0.
  write(R"({"name": "Boss", "objects": [{"name": "Chest", "components": [
    {"type": "Animator", "fields": {"parameters": {"Chest": false}}}, {"type": "Writer"}, {"type": "Probe"}]}]})",
        "boss.json");
  write(R"({"scenes": ["boss.json"]})", "build.json");
  // Write and Open are called before the same frame, so their three writes form one list. The next
  // call starts a new list, yet "Death" keeps its value of true although its write is no longer
  // listed.
  const std::string file = write(R"({"build": "build.json", "scene": "Boss", "steps": [
    {"do": "frames", "count": 1},
    {"do": "expect_animator", "object": "Chest", "writes": [], "note": "values from the scene file are no writes"},
    {"do": "call", "object": "Chest", "component": "Writer", "routine": "Write", "args": ["Death", true]},
    {"do": "call", "object": "Chest", "component": "Probe", "routine": "Open", "args": ["Chest"]},
    {"do": "frames", "count": 1},
    {"do": "expect_animator", "object": "Chest", "writes": [["Patroltrue", false], ["Death", true], ["Chest", true]]},
    {"do": "frames", "count": 3, "note": "frames without writes keep the list"},
    {"do": "expect_animator", "object": "Chest", "writes": [["Patroltrue", false], ["Death", true], ["Chest", true]]},
    {"do": "call", "object": "Chest", "component": "Writer", "routine": "Write", "args": ["activatetrue", false]},
    {"do": "frames", "count": 1},
    {"do": "expect_animator", "object": "Chest", "parameter": "Death", "value": true},
    {"do": "expect_animator", "object": "Chest", "writes": [["activatetrue", false], ["Patroltrue", false]]}]})");
  const std::string state = folder_.path() + "/state.json";
  const Result r = play(file, folder_.path() + "/data", state);
  // Code 1 means that a check failed; the malformed steps further down give 2.
  EXPECT_EQ(r.code, 1);
  // Frame 6 is the sum of the frame steps: 1 + 1 + 3 + 1.
  EXPECT_NE(r.err.find("step 12 (expect_animator) failed at frame 6\n"
                       "  what:     parameter writes of animator \"Chest\" in its latest frame of writes\n"
                       "  expected: [[\"activatetrue\",false],[\"Patroltrue\",false]]\n"
                       "  found:    [[\"Patroltrue\",false],[\"activatetrue\",false]] (frame 6)\n"),
            std::string::npos)
      << r.err;
  // The state file is written even though the run failed, and it shows the writes in the order
  // they were made.
  const json s = json::parse(read(state));
  for (const json& o : s["objects"]) {
    if (o["name"] != "Chest") continue;
    EXPECT_EQ(o["components"][0]["state"],
              json::parse(R"({"writes": [["Patroltrue", false], ["activatetrue", false]], "writes_frame": 6})"));
  }

  // One good frame step comes first, so the malformed step is number 2 in the messages.
  const std::string head = R"({"build": "build.json", "scene": "Boss", "steps": [{"do": "frames", "count": 1}, )";
  // In turn: a write without its value, the two forms of the check mixed in one step, and a
  // parameter with no value to compare.
  const std::pair<const char*, const char*> bad_steps[] = {
      {R"("writes": [["Chest"]])", R"("writes" is a list of [parameter, true or false] pairs, found [["Chest"]])"},
      {R"("writes": [], "value": true)", R"(give "parameter" and "value", or "writes", or "state")"},
      {R"("parameter": "Chest")", R"(give "parameter" and "value" together)"},
  };
  for (const auto& [keys, message] : bad_steps) {
    const std::string f = write(head + R"({"do": "expect_animator", "object": "Chest", )" + keys + "}]}");
    const Result bad = play(f, folder_.path() + "/data");
    EXPECT_EQ(bad.code, 2) << keys;
    // Compares the whole error output, so any additional line would fail the test too.
    EXPECT_EQ(unplaced(bad.err), "glintvale run: " + f + ": step 2 (expect_animator): " + message + "\n");
  }
}

TEST_F(Scenarios, TheLocalClockIsSetByAStepAndShownInTheState) {
  const std::string state = folder_.path() + "/state.json";
  // Plays the steps and returns the local time from the state file. The start text is pasted in as
  // it is, so it carries its own trailing comma, and an empty one leaves the key out.
  const auto local_time = [&](const std::string& steps,
                              const std::string& start = R"("local_time": "2025-01-01 00:00:00", )") {
    const Result r = play(write(R"({"build": "BUILD", "scene": "Menu", )" + start + R"("steps": [)" + steps + "]}"),
                          folder_.path() + "/data", state);
    EXPECT_EQ(r.code, 0) << r.err;
    return json::parse(read(state))["local_time"];
  };
  // Frames last a sixtieth of a second by default: 90 of them make 1.5 seconds.
  EXPECT_EQ(local_time(R"({"do": "frames", "count": 90})"), "2025-01-01 00:00:01.500");
  // Without a start of its own, the run starts at the machine's local time.
  const auto machine_ms = [] { return LocalClock::machine_now().to_millis(); };
  // Read before the run, so the run's own start can't be earlier than this.
  const std::int64_t before = machine_ms();
  const std::int64_t after_a_frame =
      LocalTime::parse(local_time(R"({"do": "frames", "count": 1})", "").get<std::string>()).to_millis();
  // One frame is 16.67 ms, which shows as at least 16 in whole milliseconds. The machine's time is
  // read again for the upper bound, so a slow run doesn't break the test.
  EXPECT_LE(before + 16, after_a_frame);
  EXPECT_LE(after_a_frame, machine_ms() + 16);
  // The three frames before the step don't matter, because the step replaces the time. Five frames
  // of 0.25 seconds then add 1.25 seconds to 23:59:59, which passes midnight into March, as 2024
  // has a 29 February.
  EXPECT_EQ(local_time(R"({"do": "frames", "count": 3}, {"do": "local_time", "time": "2024-02-29 23:59:59.000"},
                          {"do": "frame_step", "seconds": 0.25}, {"do": "frames", "count": 5})"),
            "2024-03-01 00:00:00.250");
  // With "advancing" false the clock stands still however many frames run.
  EXPECT_EQ(
      local_time(
          R"({"do": "local_time", "time": "2024-02-29 23:59:59", "advancing": false}, {"do": "frames", "count": 500})"),
      "2024-02-29 23:59:59.000");

  // 2023 is no leap year, so the text has the right form but names no real day. The step is
  // refused with code 2 instead of rolling over to 1 March.
  const std::string bad =
      write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "local_time", "time": "2023-02-29 10:00:00"}]})");
  const Result r = play(bad, folder_.path() + "/data");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(
      unplaced(r.err),
      "glintvale run: " + bad +
          R"(: step 1 (local_time): "time": "2023-02-29 10:00:00" is not a local time "YYYY-MM-DD HH:MM:SS[.mmm]": no such date)"
          "\n");
}

TEST_F(Scenarios, TheStateListsTheAssetsInUse) {
  // "unused" and "spare" are declared but nothing in the scene refers to them, so they must be
  // missing from the state.
  write(R"({"textures": {"plain": {"width": 2, "height": 1}, "unused": {"width": 1, "height": 1}},
            "materials": {"dust": {"texture": "plain"}, "spare": {}}})",
        "assets.json");
  // The renderer names only the material; the texture "plain" counts as in use because "dust"
  // refers to it.
  write(R"({"name": "Zone", "objects": [{"name": "Particles", "components": [
    {"type": "ParticleSystemRenderer", "fields": {"shared_material": "dust"}}]}]})",
        "zone.json");
  write(R"({"assets": "assets.json", "scenes": ["zone.json"]})", "build.json");
  const std::string state = folder_.path() + "/state.json";
  const Result r = play(write(R"({"build": "build.json", "scene": "Zone", "steps": [{"do": "frames", "count": 1}]})"),
                        folder_.path() + "/data", state);
  // Stops the test here on failure, since the comparison below needs the state of a completed run.
  ASSERT_EQ(r.code, 0) << r.err;
  // "readable" and the white colour are not set in the assets file, so these are the defaults. A
  // kind with nothing in use still appears, as an empty list.
  EXPECT_EQ(json::parse(read(state))["assets"], json::parse(R"({
    "textures": [{"name": "plain", "width": 2, "height": 1, "readable": true}],
    "sprites": [],
    "materials": [{"name": "dust", "texture": "plain", "colour": [1, 1, 1, 1]}]})"));
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {}  // namespace
}  // namespace gv::scenario_test
