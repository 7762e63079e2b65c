// Explorations of deliberately broken copies of a sample scene: each fault is found within a few
// seconds, shrunk to a handful of steps, and the scenario replays to the same broken rule; the
// findings and scenarios are the same whatever the number of jobs.
#include "explore/explore.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "game/registry.hpp"
#include "scenario/scenario.hpp"
#include "support/test_game.hpp"

namespace gv::explore {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs explore() on the sample build or on edited copies of it, and checks the exit code, the
// printed report and the scenario files left behind. broken_build writes an altered level 1 and a
// build file pointing at it into a temporary folder, and explore_with runs the options and hands
// back the code and the text. Two of the tests go on to feed the written scenario to
// scenario::run, which has to fail on the same rule. That scenario's path follows from the
// options: the out folder, the rule's name, then the seed.
const fs::path kGame = GLINTVALE_GAME_DIR;

// A file that cannot be opened gives the parser no input, so it throws and the test fails there
// instead of going on with an empty document.
json read_json(const fs::path& p) {
  std::ifstream in(p);
  return json::parse(in);
}

std::string read_text(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Hands back a reference into `scene`, so an edit through it changes the level itself; it stops
// being valid once the objects array grows or shrinks. A name that is not there throws, so a
// renamed object cannot leave a fault quietly unapplied.
json& object_named(json& scene, const std::string& name) {
  for (json& o : scene["objects"])
    if (o["name"] == name) return o;
  throw std::runtime_error("no object " + name);
}

json& component_of(json& object, const std::string& type) {
  for (json& c : object["components"])
    if (c["type"] == type) return c;
  throw std::runtime_error("no component " + type);
}

// The sample build, its level 1 edited: a copy beside the other scenes, which stay where they are.
std::string broken_build(const std::string& folder, const std::function<void(json&)>& edit) {
  // The new build file lies in another folder, so the paths written relative to the game's folder
  // are joined to kGame first.
  json build = read_json(kGame / "build.json");
  build["assets"] = (kGame / build["assets"].get<std::string>()).string();
  build["settings"]["ads"] = (kGame / build["settings"]["ads"].get<std::string>()).string();
  for (json& scene : build["scenes"]) {
    // The match is on the exact text in the build file, and `edit` runs only for this entry.
    if (scene == "scenes/level1.json") {
      json level = read_json(kGame / "scenes/level1.json");
      edit(level);
      // The temporary stream ends with the statement, which flushes and closes the file before the
      // exploration reads it.
      std::ofstream(fs::path(folder) / "level1.json") << level.dump(1);
      scene = (fs::path(folder) / "level1.json").string();
    } else {
      scene = (kGame / scene.get<std::string>()).string();
    }
  }
  const std::string file = (fs::path(folder) / "build.json").string();
  std::ofstream(file) << build.dump(1);
  return file;
}

struct Explored {
  int code;
  std::string out, err;
};

Explored explore_with(ExploreOptions o) {
  std::ostringstream out, err;
  const int code = explore(game_registry(), o, out, err);
  return {code, out.str(), err.str()};
}

// The scenario's steps other than the frames between them and the rule check.
std::size_t input_steps(const json& scenario) {
  std::size_t n = 0;
  // Each comparison adds 0 or 1: frames, hold_keys, frames, tap, check_rules counts 2.
  for (const json& s : scenario["steps"]) n += s["do"] != "frames" && s["do"] != "check_rules";
  return n;
}

// `edit` changes the parsed level in place. `rule` is the one rule the exploration checks and also
// part of the scenario's file name; `object` must match what the replay prints in quotes, as in:
// rule world_bound at "Hero".
struct Fault {
  const char* name;
  std::function<void(json&)> edit;
  const char* rule;
  const char* object;
};

// The job-count test takes the third entry by its index, so the order matters: add new faults at
// the end.
const Fault kFaults[] = {
    {"a coin whose label reference is missing",
     [](json& s) { component_of(object_named(s, "Coin1"), "coinsaddition")["fields"].erase("cointext"); },
     "no_error_entry", "coinsaddition on 'Coin1'"},
    {"a save point with no label",
     [](json& s) { component_of(object_named(s, "LevelManager"), "save_level_numbers")["fields"].erase("LevelName"); },
     "no_error_entry", "save_level_numbers on 'LevelManager'"},
    {"a trigger that sends the hero out of the world",
     [](json& s) {
       // A trapdoor under the hero's feet: its arrival switches the floor's collider off, and the hero
       // falls, through a level without its fall zone and the pit's floor beneath.
       auto& objects = s["objects"];
       // Both names must be in the level, since erasing at end() is not allowed.
       for (const char* gone : {"FallZone", "PitFloor"})
         objects.erase(std::find_if(objects.begin(), objects.end(), [&](const json& o) { return o["name"] == gone; }));
       // The component's `player` field names the floor here, which is why the floor and not the
       // hero is switched off. In these braces a list made up of string-and-value pairs becomes a
       // JSON object, and other lists, such as the position, become arrays.
       s["objects"].push_back({{"name", "Trapdoor"},
                               {"position", {0, 0, 0}},
                               {"components",
                                {{{"type", "BoxCollider2D"}, {"fields", {{"is_trigger", true}}}},
                                 {{"type", "player_collison_constraints"}, {"fields", {{"player", "Floor"}}}}}}});
     },
     "world_bound", "Hero"},
};

TEST(Explore, FindsEachBrokenCopyShrinksItAndTheScenarioReplaysToTheSameFailure) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.name);
    testing::TempFolder folder;
    ExploreOptions o;
    o.build = broken_build(folder.path(), fault.edit);
    o.scene = "Level1";
    o.seeds = 2;
    o.frames = 3000;
    o.jobs = 2;
    o.rules = {fault.rule};  // the sample level's own faults are another test's business
    o.out = (fs::path(folder.path()) / "found").string();
    const Explored e = explore_with(o);
    ASSERT_EQ(e.code, exit_broken) << e.out << e.err;
    EXPECT_NE(e.out.find("seed 1: rule " + std::string(fault.rule) + " broken at frame "), std::string::npos) << e.out;
    // The 2 is the number of seeds: both have to find the fault, not just the first.
    EXPECT_NE(e.out.find("broken rules: " + std::string(fault.rule) + " 2"), std::string::npos) << e.out;

    const fs::path scenario = fs::path(o.out) / (std::string(fault.rule) + "-seed1.json");
    ASSERT_TRUE(fs::exists(scenario)) << e.out;
    EXPECT_LE(input_steps(read_json(scenario)), 5u) << read_text(scenario);

    scenario::Options replay;
    replay.scenario = scenario.string();
    replay.quiet = true;
    replay.data = (fs::path(folder.path()) / "replayed").string();
    std::ostringstream out, err;
    // Failing is the wanted result: the shrunk steps must still break the rule when played outside
    // the exploration.
    EXPECT_EQ(scenario::run(game_registry(), replay, out, err), scenario::exit_failed) << err.str();
    EXPECT_NE(err.str().find("what:     rule " + std::string(fault.rule) + " at \"" + fault.object + "\""),
              std::string::npos)
        << err.str();
  }
}

TEST(Explore, ARunStartsFromACopyOfTheSavedFolderAndItsScenarioLaysTheSameFiles) {
  testing::TempFolder folder;
  const fs::path saved = fs::path(folder.path()) / "saved";
  fs::create_directories(saved);
  // This text stands where the game keeps a record, so record_files has something to report from
  // the first frame on.
  std::ofstream(saved / "Level1.fun") << "not a record";
  ExploreOptions o;
  o.build = (kGame / "build.json").string();
  o.scene = "LevelMap";
  o.seeds = 1;
  o.frames = 100;
  o.data = saved.string();
  o.rules = {"record_files"};  // the map's load of it is an error entry too, in the same frame
  o.out = (fs::path(folder.path()) / "found").string();
  const Explored e = explore_with(o);
  ASSERT_EQ(e.code, exit_broken) << e.out << e.err;
  EXPECT_NE(e.out.find("seed 1: rule record_files broken at frame 1 by \"/Level1.fun\""), std::string::npos) << e.out;
  EXPECT_EQ(read_text(saved / "Level1.fun"), "not a record");  // the copy is the run's, not the folder

  scenario::Options replay;
  replay.scenario = (fs::path(o.out) / "record_files-seed1.json").string();
  replay.quiet = true;
  // A new folder, so the bad Level1.fun can only get there by the scenario laying it.
  replay.data = (fs::path(folder.path()) / "replayed").string();
  std::ostringstream out, err;
  EXPECT_EQ(scenario::run(game_registry(), replay, out, err), scenario::exit_failed) << err.str();
  EXPECT_NE(err.str().find("rule record_files at \"/Level1.fun\""), std::string::npos) << err.str();
}

TEST(Explore, AHeroThatCannotMoveIsAPossibleSoftLockAWarningNotAFailure) {
  testing::TempFolder folder;
  ExploreOptions o;
  o.build = broken_build(folder.path(), [](json& s) {
    json& parts = object_named(s, "Hero")["components"];
    // Without its body the hero does not answer to input, whatever the seed plays.
    parts.erase(std::find_if(parts.begin(), parts.end(), [](const json& c) { return c["type"] == "Rigidbody2D"; }));
  });
  o.scene = "Level1";
  o.seeds = 1;
  // 25,000 frames are about 417 game seconds, which leaves 7,000 frames to spare after the 18,000.
  o.frames = 25'000;  // 300 game seconds are 18,000 frames at the normal time scale
  o.rules = {"soft_lock"};
  o.out = (fs::path(folder.path()) / "found").string();
  const Explored e = explore_with(o);
  EXPECT_EQ(e.code, exit_clean) << e.out << e.err;
  EXPECT_NE(e.out.find("seed 1: warning soft_lock in \"Level1\" at frame "), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("broken rules: none; warnings: soft_lock 1"), std::string::npos) << e.out;
}

TEST(Explore, SameSeedsGiveTheSameFindingsAndScenariosWhateverTheJobs) {
  testing::TempFolder folder;
  ExploreOptions o;
  // Written once, outside the loop, so both rounds explore the very same build file.
  o.build = broken_build(folder.path(), kFaults[2].edit);
  o.scene = "Level1";
  o.seeds = 3;
  o.frames = 3000;
  std::vector<std::string> reports;
  for (unsigned jobs : {1u, 3u}) {
    o.jobs = jobs;
    o.out = (fs::path(folder.path()) / ("jobs" + std::to_string(jobs))).string();
    std::string report = explore_with(o).out;
    report = report.substr(0, report.find("explore: "));  // the summary's times differ
    // Each round has its own out folder, so its path is replaced before comparing: a path under
    // jobs1 and its twin under jobs3 both come to start with OUT. The loop ends when the path is
    // no longer found.
    for (std::size_t at; (at = report.find(o.out)) != std::string::npos;) report.replace(at, o.out.size(), "OUT");
    reports.push_back(report);
  }
  EXPECT_EQ(reports[0], reports[1]);
  // Guards against two reports that are equal only because both are empty.
  EXPECT_NE(reports[0].find("seed 3: rule"), std::string::npos) << reports[0];
  // A scenario missing from jobs3 reads as empty text, and so differs from its twin in jobs1.
  for (const auto& entry : fs::directory_iterator(fs::path(folder.path()) / "jobs1"))
    EXPECT_EQ(read_text(entry.path()), read_text(fs::path(folder.path()) / "jobs3" / entry.path().filename()))
        << entry.path();
}

}  // namespace
}  // namespace gv::explore
