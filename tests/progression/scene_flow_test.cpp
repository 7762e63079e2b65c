// Scene flow: resuming from the main menu, background loads by build index, and the progress flags
// shown when a scene starts.
#include "progression/scene_flow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "storage/format/record_format.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// The tests store this record as /Levname.fun, the file that both Continue and Load_level_number
// read when their scene starts.
std::string resume_record(const std::string& level) {
  return format::encode({"save_Level_numbers_data", {{"Levelname", level}}});
}
// Shares the Levelname field with resume_record but has another record type and goes into
// /LevelName.fun. The two file names differ by a few letters only, so take care which record goes
// where. The total is text, as it is shown on a label.
std::string name_and_total_record(const std::string& level, const std::string& total) {
  return format::encode({"Level_Data", {{"Levelname", level}, {"Totalcoins", total}}});
}
// Stored as /Savezone1.fun, this is enough for Load_zone1 to show its mark.
std::string zone_record() { return format::encode({"Zone_data", {{"zonename", "Zone 1"}}}); }
// A well-formed record of a type that none of the components tested here loads. Stored under one
// of their file names, it separates a file of the wrong kind from a missing one.
std::string coins_record() { return format::encode({"Player_data", {{"coins", "150"}}}); }

// Build index 0: the main menu; 1 and 2: two level scenes.
const char* kMenu = R"({"name": "Menu", "objects": [
  {"name": "ContinueButton", "active": false},
  {"name": "StartButton"},
  {"name": "ResumeName", "components": [{"type": "Label", "fields": {"text": "as laid out"}}]},
  {"name": "Menu", "components": [{"type": "Continue", "fields":
      {"continuebutton": "ContinueButton", "Startbutton": "StartButton", "Levelname": "ResumeName"}}]},
  {"name": "Loader", "components": [{"type": "Nextlevel"}]}
]})";
// Each level scene holds one object with a name of its own, so finding Ground3 shows that the
// objects of Level3 are really there, not just that the scene's name changed.
const char* kLevel2 = R"({"name": "Level2", "objects": [{"name": "Ground2"}]})";
const char* kLevel3 = R"({"name": "Level3", "objects": [{"name": "Ground3"}]})";

TEST(Continue, FirstRunKeepsTheStartButtonAndResumesNothing) {
  TestGame g({kMenu, kLevel2, kLevel3});
  // A saved name and total is a different file from the level to resume.
  g.put_file("/LevelName.fun", name_and_total_record("Level3", "300"));
  g.start("Menu");
  // new_lines hands out what was reported since it was last called, so the same message expected
  // again further down is a second report and not this one.
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Data not found."});
  EXPECT_FALSE(g.active("ContinueButton"));
  EXPECT_TRUE(g.active("StartButton"));
  EXPECT_EQ(g.label("ResumeName"), "as laid out");

  // With nothing saved, the label still holds its laid-out text, which names no scene. The call
  // must stop at the missing file, and not go on to report "as laid out" as an unknown scene.
  g.call("Menu", "Continue", "LoadLevel");
  g.frames(1);
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Data not found."});
  EXPECT_EQ(g.game().scene_name(), "Menu");
}

// The opposite of the first run: the saved file swaps the two buttons, and its name goes both to
// the label and to the component's own Levelname1.
TEST(Continue, AfterALevelWasEnteredShowsContinueAndReopensIt) {
  TestGame g({kMenu, kLevel2, kLevel3});
  g.put_file("/Levname.fun", resume_record("Level3"));
  g.start("Menu");
  EXPECT_TRUE(g.new_lines().empty());
  EXPECT_TRUE(g.active("ContinueButton"));
  EXPECT_FALSE(g.active("StartButton"));
  EXPECT_EQ(g.label("ResumeName"), "Level3");
  EXPECT_EQ(g.component<Continue>("Menu").Levelname1, "Level3");

  g.call("Menu", "Continue", "LoadLevel");
  // The tests run a frame after the call before they look at the scene.
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "Level3");
  // The list starts with the scene the game was started in, so one change of scene gives two
  // entries.
  EXPECT_EQ(g.game().scenes_entered(), (std::vector<std::string>{"Menu", "Level3"}));
}

// File and label disagree on purpose: the file says Level3, the label is then set to Level2, and
// Level2 opens. Whatever writes to that label after the start therefore decides which scene is
// loaded.
TEST(Continue, LoadLevelTakesTheNameFromTheLabelAtTheMomentOfTheCall) {
  TestGame g({kMenu, kLevel2, kLevel3});
  g.put_file("/Levname.fun", resume_record("Level3"));
  g.start("Menu");
  g.set_label("ResumeName", "Level2");
  g.call("Menu", "Continue", "LoadLevel");
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "Level2");
}

TEST(Continue, AnUnknownSceneNameIsReportedAndChangesNothing) {
  TestGame g({kMenu, kLevel2, kLevel3});
  // The record itself is valid, so the menu offers to continue as usual. Only the build, which has
  // Menu, Level2 and Level3, lacks the scene.
  g.put_file("/Levname.fun", resume_record("Level9"));
  g.start("Menu");
  g.new_lines();
  g.call("Menu", "Continue", "LoadLevel");
  // Two frames, so that an error repeated in a later frame would break the count of one line
  // below.
  g.frames(2);
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 can match at the very start only, which makes this a test of the prefix.
  // The rest of the message is left open except that it must hold the unknown name.
  EXPECT_EQ(lines[0].rfind("error: Continue on 'Menu', LoadLevel: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("Level9"), std::string::npos) << lines[0];
  EXPECT_EQ(g.game().scene_name(), "Menu");
  EXPECT_EQ(g.game().scenes_entered().size(), 1u);
  EXPECT_TRUE(g.active("ContinueButton"));
}

TEST(Continue, AResumeFileThatLoadsNothingLeavesTheMenuAsLaidOut) {
  // The length 9 is needed because the text begins with a zero byte: built from the bare literal,
  // the string would end there and be empty. The first input can be decoded but has the wrong
  // type, the second is no record at all.
  for (const std::string& bytes : {coins_record(), std::string("\x00\x01garbage", 9)}) {
    TestGame g({kMenu, kLevel2, kLevel3});
    g.put_file("/Levname.fun", bytes);
    g.start("Menu");
    const auto lines = g.new_lines();
    // Other lines may be reported here and are not checked. Only the message for a missing file
    // would be wrong, since the file exists.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Data not found."), 0);
    EXPECT_FALSE(g.active("ContinueButton"));
    EXPECT_TRUE(g.active("StartButton"));
    EXPECT_EQ(g.label("ResumeName"), "as laid out");
  }
}

TEST(Nextlevel, BackgroundLoadReplacesTheSceneWhenDoneAndTheSequenceEnds) {
  TestGame g({kMenu, kLevel2, kLevel3});
  // Makes a background load take three frames, which leaves time to look at the menu while it is
  // still running.
  g.game().set_async_frames(3);
  g.start("Menu");
  // Indexes count from 0 with Menu first, so 2 opens Level3.
  g.call("Loader", "Nextlevel", "LoadLevel", json::array({2}));
  EXPECT_EQ(g.game().scheduler().waiting(), 1u);  // polling
  g.frames(2);
  EXPECT_EQ(g.game().scene_name(), "Menu");  // still loading: the menu runs on
  EXPECT_TRUE(g.active("StartButton"));
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "Level3");
  // Loader belonged to the menu and went with it, so its polling sequence must be gone too. A
  // sequence left behind would still count as waiting.
  EXPECT_EQ(g.game().find("Loader"), nullptr);
  EXPECT_NE(g.game().find("Ground3"), nullptr);
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
  EXPECT_EQ(g.game().scenes_entered(), (std::vector<std::string>{"Menu", "Level3"}));
}

TEST(Nextlevel, OnAnObjectThatSurvivesTheSceneTheSequenceSeesTheLoadDone) {
  TestGame g({kMenu, kLevel2, kLevel3});
  g.start("Menu");
  // This has to come before the load finishes, or Loader would go with the menu as in the test
  // before. Here the sequence outlives the change and has to end by itself.
  g.object("Loader").keep_alive();
  g.new_lines();
  g.call("Loader", "Nextlevel", "LoadLevel", json::array({1}));
  g.frames(3);
  EXPECT_EQ(g.game().scene_name(), "Level2");
  EXPECT_NE(g.game().find("Loader"), nullptr);
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(Nextlevel, OnAnObjectThatSurvivesTheSceneASupersededLoadIsPolledUntilTheSceneChanges) {
  TestGame g({kMenu, kLevel2, kLevel3});
  g.game().set_async_frames(3);
  g.start("Menu");
  g.object("Loader").keep_alive();
  g.call("Loader", "Nextlevel", "LoadLevel", json::array({1}));
  g.call("Loader", "Nextlevel", "LoadLevel", json::array({2}));  // a frame later, supersedes the first
  // The first load, asked for a frame before the second, would be done by the last pass of this
  // loop. The scene is still Menu then, which shows that the first load no longer completes,
  // though its sequence goes on polling.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(g.game().scene_name(), "Menu") << frame;
    EXPECT_EQ(g.game().scheduler().waiting(), 2u)
        << "both still polled, " << frame << " frames after the second request";
    g.frames(1);
  }
  EXPECT_EQ(g.game().scene_name(), "Level3");
  EXPECT_EQ(g.game().scheduler().waiting(), 0u) << "the superseded load ends with the scene change";
  // Extra frames give a late arrival of Level2 the chance to show up as a third entry in the list.
  g.frames(5);
  EXPECT_EQ(g.game().scenes_entered(), (std::vector<std::string>{"Menu", "Level3"}));
}

TEST(Nextlevel, AnIndexOutsideTheBuildIsReportedAndChangesNothing) {
  TestGame g({kMenu, kLevel2, kLevel3});
  g.start("Menu");
  g.new_lines();
  // Three scenes have the indexes 0 to 2, so 3 is the first one outside.
  g.call("Loader", "Nextlevel", "LoadLevel", json::array({3}));
  g.frames(3);
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("error: Nextlevel on 'Loader'", 0), 0u) << lines[0];
  EXPECT_EQ(g.game().scene_name(), "Menu");
  // The sequence must not stay behind, polling for a load that never began.
  EXPECT_EQ(g.game().scheduler().waiting(), 0u);
}

// A level scene's start: saved name and total, the name to resume, the first zone's mark, the
// intro, and the orb switch.
const char* kFlags = R"({"name": "Flags", "objects": [
  {"name": "LevelNameLabel", "components": [{"type": "Label", "fields": {"text": "name as laid out"}}]},
  {"name": "TotalLabel", "components": [{"type": "Label", "fields": {"text": "total as laid out"}}]},
  {"name": "ResumeLabel", "components": [{"type": "Label", "fields": {"text": "resume as laid out"}}]},
  {"name": "ZoneMark", "active": false},
  {"name": "Names", "components": [{"type": "Load_Level_Name", "fields": {"Levelname": "LevelNameLabel", "Totalcoin": "TotalLabel"}}]},
  {"name": "Resume", "components": [{"type": "Load_level_number", "fields": {"Levelname": "ResumeLabel"}}]},
  {"name": "Zone", "components": [{"type": "Load_zone1", "fields": {"Zone1completed": "ZoneMark"}}]}
]})";

TEST(ProgressFlags, FirstRunReportsEveryMissingFileAndKeepsTheLayout) {
  TestGame g({kFlags});
  g.start("Flags");
  // One line from each of the three components, as each looks for a file of its own.
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"Data not found.", "Data not found.", "Data not found."}));
  EXPECT_EQ(g.label("LevelNameLabel"), "name as laid out");
  EXPECT_EQ(g.label("TotalLabel"), "total as laid out");
  EXPECT_EQ(g.label("ResumeLabel"), "resume as laid out");
  EXPECT_FALSE(g.active("ZoneMark"));
}

// The same scene with all three files present. Each loaded text is checked twice, on the label and
// in the component's own field, because other code can read either.
TEST(ProgressFlags, SavedRecordsShowWhenTheSceneStarts) {
  TestGame g({kFlags});
  g.put_file("/LevelName.fun", name_and_total_record("Level4", "350"));
  g.put_file("/Levname.fun", resume_record("Level5"));
  g.put_file("/Savezone1.fun", zone_record());
  g.start("Flags");
  EXPECT_TRUE(g.new_lines().empty());
  EXPECT_EQ(g.label("LevelNameLabel"), "Level4");
  EXPECT_EQ(g.label("TotalLabel"), "350");
  EXPECT_EQ(g.component<Load_Level_Name>("Names").name, "Level4");
  EXPECT_EQ(g.component<Load_Level_Name>("Names").coins, "350");
  EXPECT_EQ(g.label("ResumeLabel"), "Level5");
  EXPECT_EQ(g.component<Load_level_number>("Resume").name, "Level5");
  EXPECT_TRUE(g.active("ZoneMark"));
}

TEST(ProgressFlags, FilesThatLoadNothingLeaveLabelsAndMarkAsLaidOut) {
  // Every file present but holding another record type, then every file unreadable.
  for (const std::string& bytes : {coins_record(), std::string("truncated")}) {
    TestGame g({kFlags});
    // All three loaders get the same bytes. The coins record matches none of their types, so one
    // input covers the wrong type for each of them.
    for (const char* file : {"/LevelName.fun", "/Levname.fun", "/Savezone1.fun"}) g.put_file(file, bytes);
    g.start("Flags");
    const auto lines = g.new_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Data not found."), 0);
    EXPECT_EQ(g.label("LevelNameLabel"), "name as laid out");
    EXPECT_EQ(g.label("TotalLabel"), "total as laid out");
    EXPECT_EQ(g.label("ResumeLabel"), "resume as laid out");
    EXPECT_FALSE(g.active("ZoneMark"));
  }
}

TEST(ProgressFlags, DeleteSaveForgetsTheZoneMarkFromTheNextLoadOn) {
  TestGame g({kFlags});
  g.put_file("/Savezone1.fun", zone_record());
  g.start("Flags");
  ASSERT_TRUE(g.active("ZoneMark"));
  g.new_lines();

  g.call("Zone", "Load_zone1", "DeleteSave");
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Deleted"});
  EXPECT_FALSE(g.has_file("/Savezone1.fun"));
  EXPECT_TRUE(g.active("ZoneMark"));  // until the scene is loaded again

  // Starting again in the same TestGame keeps its files, so the scene is laid out anew while the
  // deletion stays in effect.
  g.start("Flags");
  EXPECT_FALSE(g.active("ZoneMark"));
  const auto lines = g.new_lines();
  // Three, because the two name files were never written and the zone file is now gone as well.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Data not found."), 3);

  g.call("Zone", "Load_zone1", "DeleteSave");  // nothing left to delete: no line
  EXPECT_TRUE(g.new_lines().empty());
}

// The eight objects in the order the component lists them; the first value: active on the first
// run.
const std::pair<const char*, bool> kIntroObjects[] = {
    {"timeline", true},      {"camera1", true}, {"camera2", false}, {"canvas", false},
    {"orbsgamobject", true}, {"rays", true},    {"boxorbs", true},  {"simpleorb", false},
};

// Builds the scene from the table above. Each object has the same name as the component field that
// refers to it, so a single name serves for both, and a new row in the table needs no change here.
std::string intro_scene(bool initially_active) {
  json objects = json::array();
  json fields = json::object();
  for (const auto& [name, first_run] : kIntroObjects) {
    objects.push_back({{"name", name}, {"active", initially_active}});
    fields[name] = name;
  }
  // The extra pair of braces makes "components" a list with one object in it. With one pair fewer,
  // the two pairs would become the object itself and not a list.
  objects.push_back({{"name", "Intro"}, {"components", {{{"type", "Loadintroanime"}, {"fields", fields}}}}});
  return json{{"name", "Intro"}, {"objects", objects}}.dump();
}

// Each state is tried with the objects laid out hidden and laid out active. An object that the
// component forgot to set would keep its layout and fail in one of the two.
TEST(Loadintroanime, ShowsTheIntroUntilItWasSeenThenTheSceneAfterIt) {
  for (bool seen : {false, true}) {
    for (bool initially_active : {false, true}) {
      SCOPED_TRACE(std::string(seen ? "seen" : "first run") +
                   (initially_active ? ", laid out active" : ", laid out hidden"));
      TestGame g({intro_scene(initially_active)});
      if (seen) g.put_file("/introanime.fun", format::encode({"intro_anime_data", {{"introanime", "x"}}}));
      g.start("Intro");
      for (const auto& [name, first_run] : kIntroObjects)
        EXPECT_EQ(g.active(name), seen ? !first_run : first_run) << name;
      // Holds for the first run too: unlike the loaders above, this component says nothing when
      // its file is missing.
      EXPECT_TRUE(g.new_lines().empty());
    }
  }
}

// The Animator on Switch is laid out disabled, so finding it enabled later proves that the
// component turned it on. Bare has the same two references but no Animator.
const char* kOrbs = R"({"name": "Orbs", "objects": [
  {"name": "Basic"},
  {"name": "Fire", "active": false},
  {"name": "Switch", "components": [
    {"type": "Animator", "enabled": false},
    {"type": "Change_Zone", "fields": {"BasicOrbwindow": "Basic", "FireOrb": "Fire"}}]},
  {"name": "Bare", "components": [{"type": "Change_Zone", "fields": {"BasicOrbwindow": "Basic", "FireOrb": "Fire"}}]}
]})";

TEST(Change_Zone, Changestate1ThenChangestate2) {
  TestGame g({kOrbs});
  g.start("Orbs");
  // The reference stays good for the whole test because the scene is not started again.
  auto& animator = g.component<Animator>("Switch");

  g.call("Switch", "Change_Zone", "Changestate1");
  EXPECT_TRUE(animator.enabled());
  EXPECT_FALSE(g.active("Basic"));
  EXPECT_TRUE(g.active("Fire"));
  EXPECT_TRUE(animator.get_bool("change"));

  g.call("Switch", "Change_Zone", "Changestate2");
  // The second state swaps the two objects back but leaves the Animator running.
  EXPECT_TRUE(animator.enabled());
  EXPECT_TRUE(g.active("Basic"));
  EXPECT_FALSE(g.active("Fire"));
  // The parameter is still there and set to false, not removed.
  EXPECT_EQ(animator.parameters.count("change"), 1u);
  EXPECT_FALSE(animator.get_bool("change"));
  EXPECT_TRUE(g.new_lines().empty());
}

// The missing Animator must be noticed before either object is switched. Were the order the other
// way round, the scene would be left half changed, with Basic hidden or Fire shown.
TEST(Change_Zone, WithoutAnAnimatorOnItsObjectItStopsBeforeChangingAnything) {
  TestGame g({kOrbs});
  g.start("Orbs");
  g.call("Bare", "Change_Zone", "Changestate1");
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Change_Zone.anime on 'Bare'"), std::string::npos) << lines[0];
  EXPECT_TRUE(g.active("Basic"));
  EXPECT_FALSE(g.active("Fire"));
}

}  // namespace
}  // namespace gv
