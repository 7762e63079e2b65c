// The scenario runner over a tiny build of engine parts and a probe component: exit codes, the
// printed log, failure reports, malformed scenarios, determinism and the data folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "scenario/files.hpp"
#include "scenario_fixture.hpp"
#include "storage/format/record_format.hpp"

namespace gv::scenario_test {
namespace {

namespace fs = std::filesystem;

// Drives the scenario runner from outside: a test writes a scenario with write() or takes one from
// kData, hands it to play(), and judges the exit code, the printed log, the error text and, where
// asked for, the state file. Exit 0 means that the steps held, 1 that an expectation failed, 2
// that something could not be read, understood or written. The fixtures supply these helpers and
// the folder in which a test's files lie. Data folders need care, since a given one keeps its
// files from one play() to the next. The text here is the log that pass.json has to print.
const char* kPassLog =
    "director: load Level\n"
    "coin: enter Player\n"
    "coin: hit Player\n"
    "coin: exit Player\n"
    "coin: key LeftArrow\n"
    "coin: pointer 0.5 at 160,160 held\n"
    "coin: one second later\n"
    "coin: one second later\n"
    "coin: saved /Level1.fun\n"
    "error: Probe on 'Coin', Fail: broken on purpose\n";

// Runs one scenario three ways: plain, with a number in front of each line, and quiet. Quiet takes
// away the printed log only; the run still has to end with 0.
TEST_F(Scenarios, PassingRunPrintsTheLogAsWrittenAndExitsZero) {
  const Result r = play(kData + "/pass.json", folder_.path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, kPassLog);
  EXPECT_EQ(r.err, "");  // a given data folder is not printed

  // pass.json saves /Level1.fun, so each run gets a data folder of its own and does not start with
  // the file of the run before.
  scenario::Options o;
  o.scenario = kData + "/pass.json";
  o.data = folder_.path() + "/frames";
  o.frames = true;
  const Result framed = play(o);
  EXPECT_EQ(framed.code, 0) << framed.err;
  // Cuts out the first two lines. The inner find gives the first line end, at 24; the outer one
  // searches from 25 and finds the second at 47, so 48 characters are compared.
  EXPECT_EQ(framed.out.substr(0, framed.out.find('\n', framed.out.find('\n') + 1) + 1),
            "[2] director: load Level\n[4] coin: enter Player\n");

  o.frames = false;
  o.quiet = true;
  o.data = folder_.path() + "/quiet";
  const Result quiet = play(o);
  EXPECT_EQ(quiet.code, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
}

// The failing step ends the run, so "after" is not said, but the state is written all the same. It
// shows frame 2, the frame of the failure, since the third "frames" step was not reached.
TEST_F(Scenarios, FailedExpectationStopsTheRunReportsTheStepAndStillWritesTheState) {
  const std::string file = write(R"({"build": "BUILD", "scene": "Menu", "steps": [
    {"do": "frames", "count": 1},
    {"do": "call", "object": "Director", "component": "Probe", "routine": "Say", "args": ["before"]},
    {"do": "frames", "count": 1},
    {"do": "expect_label", "object": "Title", "text": "Nope", "note": "the title changed"},
    {"do": "call", "object": "Director", "component": "Probe", "routine": "Say", "args": ["after"]},
    {"do": "frames", "count": 1}]})");
  const std::string state = folder_.path() + "/state.json";
  const Result r = play(file, folder_.path() + "/data", state);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "glintvale run: " + file +
                       ":5:5: step 4 (expect_label) failed at frame 2\n"
                       "  note:     the title changed\n"
                       "  what:     text of label \"Title\"\n"
                       "  expected: \"Nope\"\n"
                       "  found:    \"Glint\"\n");
  const json s = json::parse(read(state));
  EXPECT_EQ(s["frame"], 2);
  EXPECT_EQ(s["scene"]["name"], "Menu");
}

// Each case is step 4 of the same short run in Level. The trigger step puts just one line in the
// log, "coin: enter Player", and the log cases are judged against it. The other cases rest on the
// scene as it starts: Panel is inactive, Music has played once and no /Level1.fun has been saved.
TEST_F(Scenarios, FailureReportsOfTheOtherExpectationsShowWhatWasFound) {
  struct Case {
    std::string step, what, expected, found;
  };
  // "contains" looks for its lines in order, each after the one before. The same line asked for
  // twice therefore needs two lines in the log: the single one here satisfies the first, and the
  // second is reported as missing.
  const Case cases[] = {
      {R"({"do": "expect_log", "lines": ["x"]})", "log lines since the start", R"(["x"])", R"(["coin: enter Player"])"},
      {R"({"do": "expect_log", "contains": ["coin: enter Player", "y"]})", "log lines since the start",
       R"(the lines ["coin: enter Player","y"] in this order)",
       R"(["coin: enter Player"], without "y" after the lines before it)"},
      {R"({"do": "expect_log", "contains": ["coin: enter Player", "coin: enter Player"]})", "log lines since the start",
       R"(the lines ["coin: enter Player","coin: enter Player"] in this order)",
       R"(["coin: enter Player"], without "coin: enter Player" after the lines before it)"},
      {R"({"do": "expect_log", "not_contains": ["coin: enter Player"]})", "log lines since the start",
       R"(none of ["coin: enter Player"])", R"(["coin: enter Player"], with "coin: enter Player")"},
      {R"({"do": "expect_active", "object": "Panel", "active": true})", "object \"Panel\" active in the hierarchy",
       "true", "false"},
      {R"({"do": "expect_audio", "object": "Music", "play_count": 2})", "audio source \"Music\"", R"({"play_count":2})",
       R"({"play_count":1})"},
      {R"({"do": "expect_scene", "scene": "Menu"})", "current scene", R"("Menu")", R"("Level")"},
      {R"({"do": "expect_file", "file": "/Level1.fun", "members": ["1"]})", "record file \"/Level1.fun\"",
       R"({"members":["1"]})", "no such file"},
      {R"({"do": "expect_file", "file": "/Level1.fun", "present": true})", "path \"/Level1.fun\" in the data folder",
       R"("present")", R"("absent")"},
  };
  for (const Case& c : cases) {
    // The first frame enters the scene, without which no expectation is accepted. The one after
    // the trigger lets the contact reach the log before step 4 looks at it.
    const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
      {"do": "frames", "count": 1},
      {"do": "trigger_enter", "object": "Coin", "other": "Hero"},
      {"do": "frames", "count": 1},
      )" + c.step + "]}");
    const Result r = play(file, folder_.path() + "/data");
    EXPECT_EQ(r.code, 1) << c.step << "\n" << r.err;
    EXPECT_NE(r.err.find("step 4 ("), std::string::npos) << r.err;
    // The three lines are compared as one block, up to the last line end, so extra text behind a
    // found value would fail the case.
    EXPECT_NE(r.err.find("  what:     " + c.what + "\n  expected: " + c.expected + "\n  found:    " + c.found + "\n"),
              std::string::npos)
        << c.step << "\n"
        << r.err;
  }
}

// These cases end with exit 2 whether the fault shows when the scenario is read or only while it
// runs; the second kind has "at frame 1" in its message. Step kinds, keys, component types, fields
// and routines are checked without a running scene. Objects, and the values put into their fields,
// are checked when the step's turn comes.
TEST_F(Scenarios, MalformedScenariosExitTwoNamingTheFileAndTheStep) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after "<file>: "
  };
  // Leaves the list open after step 1, so a case adds step 2 and whatever follows, and closes with
  // "]}" itself. The frame enters the scene; otherwise an expectation would be refused for that
  // reason instead of the one under test.
  const std::string head = R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1}, )";
  // Some cases rest on a limit: 100 nested lists against 64 levels, a frame step of 1e308 against
  // 3600 seconds, and a size of 1e39, which is above the largest float, about 3.4e38. Build index
  // 2 fails because the two scenes are 0 and 1. While events are queued an expectation is refused
  // until a frame has run, and time_scale runs none. If several steps have queued events the first
  // is named: call is step 2 and press step 3, so the message speaks of step 2.
  const Case cases[] = {
      {"not JSON", R"({"build": )", "not valid JSON"},
      {"not an object", "[1, 2]", "a scenario is one JSON object"},
      {"nested too deep",
       head + R"({"do": "frames", "count": )" + std::string(100, '[') + std::string(100, ']') + "}]}",
       "values nested deeper than 64 levels"},
      {"unknown top-level key", R"({"build": "BUILD", "scene": "Menu", "steps": [], "stpes": []})",
       "unknown key \"stpes\""},
      {"no steps", R"({"build": "BUILD", "scene": "Menu"})", "\"steps\" must be a list of steps"},
      {"unknown first scene", R"({"build": "BUILD", "scene": "Nowhere", "steps": []})",
       "the first scene \"Nowhere\" is not in the build"},
      {"step not an object", head + "3]}", "step 2: a step is a JSON object"},
      {"no do", head + R"({"count": 1}]})", "step 2: missing \"do\""},
      {"unknown step kind", head + R"({"do": "jump"}]})",
       "step 2: unknown step \"jump\" (steps: ad_network, ad_player, async_frames, call, "},
      {"missing key", head + R"({"do": "frames"}]})", "step 2 (frames): missing \"count\""},
      {"wrong type", head + R"({"do": "frames", "count": "ten"}]})",
       "step 2 (frames): \"count\" must be a whole number from 1 to 1000000, found \"ten\""},
      {"out of range", head + R"({"do": "seconds", "seconds": 0}]})",
       "step 2 (seconds): \"seconds\" must be a number above 0, found 0"},
      {"frame step that would overflow the clock", head + R"({"do": "frame_step", "seconds": 1e308}]})",
       "step 2 (frame_step): \"seconds\" must be a number above 0 and at most 3600, found 1e+308"},
      {"misspelt key", head + R"({"do": "frames", "count": 1, "cuont": 2}]})",
       "step 2 (frames): unknown key \"cuont\" for this step"},
      {"unknown scene", head + R"({"do": "load_scene", "scene": "Nowhere"}, {"do": "frames", "count": 1}]})",
       "step 2 (load_scene): scene \"Nowhere\" is not in the build"},
      {"build index out of range", head + R"({"do": "expect_scene", "scene": 2}]})",
       "step 2 (expect_scene): build index 2 is not in the build (it has 2 scenes)"},
      {"unknown component type",
       head + R"({"do": "expect_enabled", "object": "Title", "component": "Lable", "enabled": true}]})",
       "step 2 (expect_enabled): no component type named \"Lable\""},
      {"unknown routine",
       head +
           R"({"do": "call", "object": "Director", "component": "Probe", "routine": "Shout"}, {"do": "frames", "count": 1}]})",
       "step 2 (call): Probe has no public routine \"Shout\" (its routines: Say, Load, LoadAsync, Show, Open, Fail, "
       "Save, Later, LoadCoins, Zero)"},
      {"wrong arguments",
       head +
           R"({"do": "call", "object": "Director", "component": "Probe", "routine": "Say", "args": [1]}, {"do": "frames", "count": 1}]})",
       "step 2 (call): Probe.Say: expected a text, found 1"},
      {"two choices at once",
       head + R"({"do": "expect_active", "object": "Title", "active": true, "active_self": true}]})",
       "step 2 (expect_active): give one of \"active\" (in the hierarchy) or \"active_self\""},
      {"unknown axis", head + R"({"do": "pointer", "axes": {"Mouse Z": 1}}, {"do": "frames", "count": 1}]})",
       "step 2 (pointer): unknown axis \"Mouse Z\""},
      {"expectation before the first frame",
       R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "expect_scene", "scene": "Menu"}]})",
       "step 1 (expect_scene): no frame has run yet, so the first scene has not been entered"},
      {"expectation before queued events ran",
       head +
           R"({"do": "press", "object": "Start"}, {"do": "time_scale", "scale": 1}, {"do": "expect_scene", "scene": "Level"}]})",
       "step 4 (expect_scene): step 2 queued events for the next frame and no frame has run since"},
      {"expectation after several queued events",
       head +
           R"({"do": "call", "object": "Director", "component": "Probe", "routine": "Say", "args": ["x"]}, {"do": "press", "object": "Start"}, {"do": "expect_scene", "scene": "Level"}]})",
       "step 4 (expect_scene): step 2 queued events for the next frame and no frame has run since"},
      {"ends with queued events", head + R"({"do": "press", "object": "Start"}]})",
       "step 2 queues events for the next frame, but no step after it runs a frame"},
      {"ends with several queued events",
       head +
           R"({"do": "call", "object": "Director", "component": "Probe", "routine": "Say", "args": ["x"]}, {"do": "press", "object": "Start"}]})",
       "step 2 queues events for the next frame, but no step after it runs a frame"},
      {"no frame at all", R"({"build": "BUILD", "scene": "Menu", "steps": []})",
       "no step runs a frame, so the first scene is never entered"},
      // Found only while running: the names belong to the running scene.
      {"unknown object", head + R"({"do": "press", "object": "Nobody"}, {"do": "frames", "count": 1}]})",
       "step 2 (press) at frame 1: no object named \"Nobody\" in scene \"Menu\""},
      {"object without the part", head + R"({"do": "expect_label", "object": "Start", "text": ""}]})",
       "step 2 (expect_label) at frame 1: object \"Start\" has no Label"},
      {"object without the component",
       head +
           R"({"do": "call", "object": "Title", "component": "Probe", "routine": "Fail"}, {"do": "frames", "count": 1}]})",
       "step 2 (call) at frame 1: object \"Title\" has no component Probe"},
      {"time stands still", head + R"({"do": "time_scale", "scale": 0}, {"do": "seconds", "seconds": 1}]})",
       "step 3 (seconds) at frame 1: game time stands still (time scale 0), so scaled seconds never pass"},
      {"file outside the data folder", head + R"({"do": "expect_file", "file": "/a/../../x.fun", "present": false}]})",
       "step 2 (expect_file): \"file\" is a name in the data folder: \"/\" and a path without \"..\""},
      {"set_field of an unknown field",
       head + R"({"do": "set_field", "object": "Title", "component": "Label", "field": "txet", "value": "x"}]})",
       "step 2 (set_field): Label has no field \"txet\"; did you mean \"text\"? (its fields: text, font_size, colour, "
       "alignment, wrap, raycast_target)"},
      {"expect_query of an unknown query",
       head + R"({"do": "expect_query", "object": "Title", "component": "Label", "query": "text", "value": "x"}]})",
       "step 2 (expect_query): Label has no query \"text\" (it has none)"},
      {"set_field on an object without the component",
       head +
           R"({"do": "set_field", "object": "Title", "component": "Button", "field": "interactable", "value": true}]})",
       "step 2 (set_field) at frame 1: object \"Title\" has no component Button"},
      {"set_field of a value of the wrong kind",
       head + R"({"do": "set_field", "object": "Start", "component": "Button", "field": "interactable", "value": 1}]})",
       "step 2 (set_field) at frame 1: object \"Start\", Button.interactable: expected"},
      {"set_field of a number out of range",
       R"({"build": "BUILD", "scene": "Level", "steps": [{"do": "frames", "count": 1}, {"do": "set_field", "object": "Hero", "component": "BoxCollider2D", "field": "size", "value": [1e39, 0, 0]}]})",
       "step 2 (set_field) at frame 1: object \"Hero\", BoxCollider2D.size: "},
      {"set_field of a reference to no object",
       head +
           R"({"do": "set_field", "object": "Start", "component": "Button", "field": "on_click", "value": [{"target": "Nobody", "component": "Probe", "routine": "Say", "args": []}]}]})",
       "step 2 (set_field) at frame 1: object \"Start\", Button.on_click: "},
      {"put_file outside the data folder", head + R"({"do": "put_file", "file": "/../x.fun", "bytes": "00"}]})",
       "step 2 (put_file): \"file\" is a name in the data folder"},
      // A NUL ends the name the system sees: "/..\0/x" would open "/../x".
      {"put_file with a NUL in its name",
       head + R"({"do": "put_file", "file": "/..\u0000/out/v.txt", "bytes": "41"}]})",
       "step 2 (put_file): \"file\" is a name in the data folder: \"/\" and a path without \"..\" or control "
       "characters"},
      {"remove_file with a NUL in its name", head + R"({"do": "remove_file", "file": "/Level1.fun\u0000evil"}]})",
       "step 2 (remove_file): \"file\" is a name in the data folder"},
      {"expect_file with a line break in its name",
       head + R"({"do": "expect_file", "file": "/a\nb", "present": true}]})",
       "step 2 (expect_file): \"file\" is a name in the data folder"},
      {"laid file with a NUL in its name",
       R"({"build": "BUILD", "scene": "Menu", "files": [{"file": "/..\u0000/v.txt", "bytes": "41"}], "steps": [{"do": "frames", "count": 1}]})",
       "files entry 1: \"file\" is a name in the data folder"},
      {"remove_file of no file", head + R"({"do": "remove_file", "file": "/Level1.fun"}]})",
       "step 2 (remove_file) at frame 1: no file \"/Level1.fun\" in the data folder to remove"},
  };
  for (const Case& c : cases) {
    const std::string file = write(c.text);
    // The cases share one data folder, so none of them may leave a /Level1.fun in it: the last
    // case needs that file to be missing.
    const Result r = play(file, folder_.path() + "/data");
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.err;
    // rfind() with position 0 matches only at the start, so the message has to begin like this but
    // may go on. The expected text has no line and column, which is why unplaced() is applied to
    // the output first.
    EXPECT_EQ(unplaced(r.err).rfind("glintvale run: " + file + ": " + c.message, 0), 0u) << c.name << "\n" << r.err;
  }
}

// After the first frame no step runs another, so a field that is set and a file that is laid or
// removed have to show at once in the expectation behind them. The on_click value is written and
// read back in the same JSON form.
TEST_F(Scenarios, RunStepsSetFieldsAsSceneFilesDoAndLayAndRemoveFiles) {
  // Blanks between the hex pairs do not count: the file laid as "00 ff" is expected as "00ff".
  const std::string file = write(R"({"build": "BUILD", "scene": "Menu", "steps": [
    {"do": "frames", "count": 1},
    {"do": "set_field", "object": "Title", "component": "Label", "field": "text", "value": "Shine"},
    {"do": "expect_label", "object": "Title", "text": "Shine"},
    {"do": "set_field", "object": "Continue", "component": "Button", "field": "on_click",
     "value": [{"target": "Title", "component": "Probe", "routine": "Say", "args": []}]},
    {"do": "expect_field", "object": "Continue", "component": "Button", "field": "on_click",
     "value": [{"target": "Title", "component": "Probe", "routine": "Say", "args": []}]},
    {"do": "put_file", "file": "/Level1.fun", "texts": ["150"]},
    {"do": "expect_file", "file": "/Level1.fun", "members": ["150"]},
    {"do": "put_file", "file": "/Star1/a.bin", "bytes": "00 ff"},
    {"do": "expect_file", "file": "/Star1/a.bin", "bytes": "00ff"},
    {"do": "remove_file", "file": "/Level1.fun"},
    {"do": "expect_file", "file": "/Level1.fun", "present": false}]})");
  // Exit 0 is enough to check, as the first expectation to fail would end the run with 1.
  const Result r = play(file, folder_.path() + "/data");
  EXPECT_EQ(r.code, 0) << r.err;
}

// What is reached through a symbolic link counts as absent, though its target exists: /lnk leads
// to a folder outside, /lnk/secret.txt goes through it, and /Level1.fun is itself a link. If links
// were followed, a scenario's result would depend on files outside its data folder.
TEST_F(Scenarios, PresenceFollowsNoLinkOutOfTheDataFolder) {
  const std::string data = folder_.path() + "/data", outside = folder_.path() + "/outside";
  fs::create_directories(data + "/Star1");
  fs::create_directories(outside + "/dir");
  // The target has to be a real file: a link to nothing would look absent even if links were
  // followed, and the test would show nothing.
  std::ofstream(outside + "/dir/secret.txt") << "secret";
  fs::create_directory_symlink(outside + "/dir", data + "/lnk");
  // The existing target comes first and the new link second, as in the call before.
  fs::create_symlink(outside + "/dir/secret.txt", data + "/Level1.fun");
  std::ofstream(data + "/Star1/shot.png") << "png";
  const std::string absent[] = {"/lnk/secret.txt", "/lnk", "/Level1.fun", "/nothing"};
  // A folder counts as present too, not only a file.
  const std::string present[] = {"/Star1", "/Star1/shot.png"};
  std::string steps;
  // Each step brings its own comma in front, because the list already begins with the "frames"
  // step.
  for (const std::string& name : absent)
    steps += R"(, {"do": "expect_file", "file": ")" + name + R"(", "present": false})";
  for (const std::string& name : present)
    steps += R"(, {"do": "expect_file", "file": ")" + name + R"(", "present": true})";
  const Result r =
      play(write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1})" + steps + "]}"), data);
  EXPECT_EQ(r.code, 0) << r.err;
}

// Three files fail to load in turn: the scenario, the build it names, and a scene of a build. Each
// message names the file at fault, and for the broken scene the log must be empty as well, so
// nothing of the game may have run.
TEST_F(Scenarios, MissingFilesAndMalformedScenesExitTwo) {
  const Result missing = play(folder_.path() + "/none.json");
  EXPECT_EQ(missing.code, 2);
  // Compared whole: with no file to read there is no line and column to point at.
  EXPECT_EQ(missing.err, "glintvale run: cannot open scenario file \"" + folder_.path() + "/none.json\"\n");

  // A relative build path is looked up beside the scenario file. An empty list of steps is refused
  // too, as another test shows, but it does not hide the error about the build.
  const Result no_build = play(write(R"({"build": "nowhere.json", "scene": 0, "steps": []})"));
  EXPECT_EQ(no_build.code, 2);
  EXPECT_NE(no_build.err.find("cannot open build file \"" + folder_.path() + "/nowhere.json\""), std::string::npos)
      << no_build.err;

  const Result broken = play(write(R"({"build": ")" + kData + R"(/broken_build.json", "scene": 0, "steps": []})"));
  EXPECT_EQ(broken.code, 2);
  // A scene error names the whole way down to the fault: scene file, object, component and field.
  EXPECT_NE(broken.err.find("broken_scene.json\", object \"Sign\", component \"Label\", field \"txet\": no such field"),
            std::string::npos)
      << broken.err;
  EXPECT_EQ(broken.out, "");
}

// In frames of 1/60 s the first case makes 1 + 60 + 60 + 60 = 181. In the other two, 6 frames and
// then 0.3 s at 0.1 s a frame make 6 + 3 = 9. If a sum that falls a hair short counted as time
// still to pass, one more frame would run and the count would be 10.
TEST_F(Scenarios, SecondsStepsRunWholeFramesOnTheSummedClock) {
  // 1/60 s and 0.1 s have no exact binary form, so their sums miss whole times by a rounding
  // error: each step still runs exactly the frames its time takes.
  const std::pair<std::string, int> cases[] = {
      {R"({"do": "frames", "count": 1},
          {"do": "seconds", "seconds": 1}, {"do": "seconds", "seconds": 1}, {"do": "real_seconds", "seconds": 1})",
       181},
      {R"({"do": "frame_step", "seconds": 0.1}, {"do": "frames", "count": 6}, {"do": "seconds", "seconds": 0.3})", 9},
      {R"({"do": "frame_step", "seconds": 0.1}, {"do": "frames", "count": 6}, {"do": "real_seconds", "seconds": 0.3})",
       9},
  };
  for (const auto& [steps, frame] : cases) {
    SCOPED_TRACE(steps);
    const std::string file = write(R"({"build": "BUILD", "scene": "Menu", "steps": [)" + steps + "]}");
    const std::string state = folder_.path() + "/state.json";
    const Result r = play(file, folder_.path() + "/data", state);
    // ASSERT leaves the test on a failed run, before the state is parsed.
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(json::parse(read(state))["frame"], frame);
  }
}

// No data folder is given, so each run makes a new one, and the last check makes sure that the two
// differ. Equal bytes therefore also show that neither the log nor the state of pass.json depends
// on where its data folder lies.
TEST_F(Scenarios, TheSameScenarioGivesTheSameOutputAndStateBytes) {
  const Result a = play(kData + "/pass.json", std::nullopt, folder_.path() + "/a.json");
  const Result b = play(kData + "/pass.json", std::nullopt, folder_.path() + "/b.json");
  ASSERT_EQ(a.code, 0) << a.err;
  ASSERT_EQ(b.code, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(read(folder_.path() + "/a.json"), read(folder_.path() + "/b.json"));
  EXPECT_NE(fresh_folder(a), fresh_folder(b));
}

// Reads the state that pass.json ends with: Level, build index 1, entered for the second time. The
// list of scenes has one entry for each time a scene is entered, so Menu and Level both appear
// twice.
TEST_F(Scenarios, StateShowsSceneObjectsComponentsPartsAndSceneLoads) {
  const Result r = play(kData + "/pass.json", folder_.path() + "/data", folder_.path() + "/state.json");
  ASSERT_EQ(r.code, 0) << r.err;
  const json s = json::parse(read(folder_.path() + "/state.json"));
  EXPECT_EQ(s["scene"], json({{"name", "Level"}, {"index", 1}}));
  EXPECT_EQ(s["scenes_entered"], json({"Menu", "Level", "Menu", "Level"}));
  EXPECT_EQ(s["cursor"], json({{"visible", true}, {"lock", "none"}}));
  EXPECT_EQ(s["data_files"], json({"/Level1.fun"}));
  // Keyed by name, so objects that share a name would fall together into one entry. The count is
  // checked before the lookups, because operator[] adds an entry for a name that is not there.
  std::map<std::string, json> objects;
  for (const json& o : s["objects"]) objects[o["name"]] = o;
  ASSERT_EQ(objects.size(), 7u);
  const json& hero = objects["Hero"];
  EXPECT_EQ(hero["tag"], "Player");
  // The float nearest to 0.1 is about 0.1000000015 when widened to a double; written out like that
  // it would not equal the 0.1 here.
  EXPECT_EQ(hero["position"], json({1.5, 0.1, 0.0}));  // floats written in their shortest form
  EXPECT_EQ(objects["Panel"]["active_self"], false);
  EXPECT_EQ(objects["Retry"]["active_self"], true);
  // Retry is active itself, but its parent Panel is not, so it is inactive in the hierarchy and
  // its button is not pressable.
  EXPECT_EQ(objects["Retry"]["active_in_hierarchy"], false);
  EXPECT_EQ(objects["Retry"]["parent"], "Panel");
  EXPECT_EQ(objects["Retry"]["components"][0]["state"], json({{"pressable", false}}));
  EXPECT_EQ(objects["Music"]["components"][0]["state"], json({{"playing", true}, {"play_count", 1}}));
  EXPECT_EQ(objects["Score"]["components"][0]["fields"]["text"], "0");
  const json& coin = objects["Coin"]["components"];
  EXPECT_EQ(coin[1], json({{"type", "Probe"},
                           {"enabled", true},
                           {"fields", {{"id", "coin"}, {"counter", ""}}}}));  // not a part: no "state"
}

// This scenario passes only in a folder that has no /Level1.fun at the start: step 2 wants the
// file absent, and a later step saves it. That makes it a probe for whether a run began with an
// empty folder or with an earlier run's files.
TEST_F(Scenarios, AGivenDataFolderKeepsFilesBetweenRunsAndTheDefaultOneIsFresh) {
  const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
    {"do": "frames", "count": 1},
    {"do": "expect_file", "file": "/Level1.fun", "present": false},
    {"do": "set_label", "object": "Score", "text": "10"},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "Save", "args": ["/Level1.fun", "Score"]},
    {"do": "frames", "count": 1},
    {"do": "expect_file", "file": "/Level1.fun", "members": ["10"]}]})");

  const std::string kept = folder_.path() + "/kept/deeper";  // made when missing
  EXPECT_EQ(play(file, kept).code, 0);
  // The same folder again: the file saved by the first run is still there, so now step 2 fails.
  const Result again = play(file, kept);
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("step 2 (expect_file) failed"), std::string::npos) << again.err;

  // Both runs pass, which the second could not do if it were given the first one's folder.
  const Result first = play(file), second = play(file);
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(second.code, 0) << second.err;
  const std::string a = fresh_folder(first), b = fresh_folder(second);
  EXPECT_NE(a, b);
  // The new folder lies directly in the system's folder for temporary files, and it stays after
  // the run with the saved file in it.
  EXPECT_EQ(fs::path(a).parent_path(), fs::temp_directory_path());
  EXPECT_TRUE(fs::exists(a + "/Level1.fun"));
}

// One unreadable file has to be told with the same reason in four places: the game's own log, the
// failed expectation, the summary's line for the level and the summary's list of files.
TEST_F(Scenarios, ExpectationsAndTheSummaryReadRecordFilesAsTheGameDoes) {
  const std::string data = folder_.path() + "/data";
  fs::create_directories(data);
  // The record is encoded properly but its member is called "coin", so it is the name and not the
  // format that keeps the file from being read.
  std::ofstream(data + "/Level1.fun", std::ios::binary) << format::encode({"Player_data", {{"coin", "150"}}});
  const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
    {"do": "frames", "count": 1},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "LoadCoins", "args": [1]},
    {"do": "frames", "count": 1},
    {"do": "expect_file", "file": "/Level1.fun", "members": ["150"]}]})");
  scenario::Options o;
  o.scenario = file;
  o.data = data;
  // The summary goes to the error stream: r.out is still compared with the log alone.
  o.summary = true;
  const Result r = play(o);
  const std::string reason = R"(its Player_data has the members "coin" where the record type has "coins")";
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "error: record file \"" + data + "/Level1.fun\" does not read: " + reason + "\ncoin: no coins\n");
  EXPECT_NE(r.err.find("  found:    unreadable: " + reason + "\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("level 1: unreadable: " + reason + "\n"), std::string::npos) << r.err;
  // The run only reads the file, so the list marks it as there before and untouched.
  EXPECT_NE(r.err.find("/Level1.fun       unreadable: " + reason + "  (there before, untouched)\n"), std::string::npos)
      << r.err;
}

// The coins come from the files laid here, since the run itself is just one frame of Menu. Level 1
// has 50 coins and opens above 70, so it is not opened; level 3 with 71 gets 1 star. The levels
// without a file, 2 and 4 to 15, are drawn together in one line.
TEST_F(Scenarios, TheSummaryShowsTheMapAsItsEntriesJudgeTheSavedCoins) {
  const std::string data = folder_.path() + "/data";
  fs::create_directories(data);
  // The first element spells out std::pair, which gives the list its type; the second can then be
  // plain braces.
  for (const auto& [file, coins] : {std::pair{"/Level1.fun", "50"}, {"/Level3.fun", "71"}})
    std::ofstream(data + file, std::ios::binary) << format::encode({"Player_data", {{"coins", coins}}});
  scenario::Options o;
  o.scenario = write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1}]})");
  o.data = data;
  o.summary = true;
  const Result r = play(o);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("level 1: not opened (50 coins saved): it opens above 70\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("level 3: 1 star (71 coins saved)\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(" levels 2, 4-15: locked, no coins saved\n"), std::string::npos) << r.err;
}

// The folder is given relative to the working folder, but the path the game logs has to be
// absolute. LoadCoins with 3 asks for /Level3.fun, which has not been saved, so the log shows
// "Error" with the full path, and that is where the test reads the folder from.
TEST_F(Scenarios, ARelativeDataFolderIsMadeAbsoluteOnceAtTheStart) {
  const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
    {"do": "frames", "count": 1},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "LoadCoins", "args": [3]},
    {"do": "frames", "count": 1}]})");
  // fs::relative() resolves links in both paths before comparing them, so the expected text below
  // is built from the canonical form of the folder.
  const std::string relative = fs::relative(folder_.path() + "/rel", fs::current_path()).string();
  // Guards the premise: with an absolute path the rest would pass without showing anything.
  ASSERT_NE(relative.front(), '/');
  const Result r = play(file, relative);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Error" + fs::canonical(folder_.path()).string() + "/rel/Level3.fun\ncoin: no coins\n");
}

// A pipe, a character device and a link have to be written through and still be what they were
// afterwards; a folder is refused with exit 2. Each run has a data folder of its own, because
// pass.json saves a file.
TEST_F(Scenarios, TheStateGoesStraightIntoAPipeThroughALinkIntoItsFileAndNeverOverAFolder) {
  const std::string pass = kData + "/pass.json";
  // A pipe is written into, not replaced by a file.
  const std::string pipe = folder_.path() + "/state.pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  std::string piped;
  // The reader has to be running before play(), in a thread of its own: opening a pipe for writing
  // waits until someone opens it for reading. It fills piped, which may be looked at only after
  // join().
  std::thread reader([&] { piped = read(pipe); });
  const Result into_pipe = play(pass, folder_.path() + "/data1", pipe);
  reader.join();
  EXPECT_EQ(into_pipe.code, 0) << into_pipe.err;
  // symlink_status() looks at the path itself and does not follow links, so a link put in the
  // pipe's place would not pass.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
  EXPECT_EQ(json::parse(piped)["scene"]["name"], "Level");

  // A character device too. Only where /dev cannot be written: were this ever to go wrong as
  // root, it would replace the machine's /dev/null.
  if (::access("/dev", W_OK) != 0) {
    EXPECT_EQ(play(pass, folder_.path() + "/data0", "/dev/null").code, 0);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }

  // A link to a file: the file gets the state, the link stays.
  const std::string file = folder_.path() + "/state.json", link = folder_.path() + "/latest.json";
  // The file starts with other content, so finding the state in it later shows that the write went
  // through the link.
  std::ofstream(file) << "old";
  fs::create_symlink(file, link);
  EXPECT_EQ(play(pass, folder_.path() + "/data2", link).code, 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(json::parse(read(file))["scene"]["name"], "Level");

  // A folder is refused, and stays as it was.
  fs::create_directories(folder_.path() + "/out/keep");
  // The target holds a folder of its own, so the last check can show that its contents have
  // survived too.
  const Result onto_folder = play(pass, folder_.path() + "/data3", folder_.path() + "/out");
  EXPECT_EQ(onto_folder.code, 2);
  EXPECT_NE(onto_folder.err.find("cannot write the state to \"" + folder_.path() + "/out\": "), std::string::npos)
      << onto_folder.err;
  EXPECT_NE(onto_folder.err.find("it is a folder"), std::string::npos) << onto_folder.err;
  EXPECT_TRUE(fs::is_directory(folder_.path() + "/out/keep"));
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {

// A key given twice is refused wherever a person wrote it: scenario, build, scene (at every depth
// of its fields) and settings, with the file and where the second one stands.
TEST_F(GameSteps, KeysGivenTwiceAreRefusedNamingFileKeyAndPlace) {
  const std::string scene =
      R"({"name": "S", "objects": [{"name": "Lab", "components": [{"type": "Label", "fields": {"text": "hi"}}]}]})";
  // Its case cuts off the closing brace and adds a second key: 83 characters remain, a comma and a
  // blank follow, and so "rewarded" begins at column 86.
  const std::string ads = R"({"app_id": "a", "interstitial": "i", "rewarded": "r", "rewarded_interstitial": "ri"})";
  struct Case {
    const char* file;
    std::string text;
    std::string message;  // after "FOLDER/"
  };
  const Case cases[] = {
      {"s.json", "", R"(s.json:1:136: the key "text" is given twice)"},
      {"build.json", R"({"name": "b", "scenes": ["a.json"], "scenes": []})",
       R"(build.json:1:37: the key "scenes" is given twice)"},
      {"a.json",
       R"({"name": "S", "objects": [{"name": "Lab", "components": [{"type": "Label", "fields": {"text": "WRONG", "text": "hi"}}]}]})",
       R"(a.json:1:104: the key "text" is given twice)"},
      {"a.json", scene.substr(0, scene.size() - 1) + ",\n \"objects\": []}",
       R"(a.json:2:2: the key "objects" is given twice)"},
      {"a.json",
       R"({"name": "S", "objects": [{"name": "Lab", "components": [{"type": "Label", "fields": {"text": {"a": 1, "a": 2}}}]}]})",
       R"(a.json:1:104: the key "a" is given twice)"},
      {"ads.json", ads.substr(0, ads.size() - 1) + R"(, "rewarded": "x"})",
       R"(ads.json:1:86: the key "rewarded" is given twice)"},
  };
  // Each case plays twice: first with good files, which must give 0, then with one text swapped
  // for its faulty form, which must give 2. The first run makes sure that it is the repeated key,
  // and nothing else in the files, that the second one stops at.
  for (const Case& c : cases) {
    // The three files are written anew each time, since the case before may have left one of them
    // with its fault.
    std::ofstream(folder_.path() + "/build.json")
        << R"({"name": "b", "scenes": ["a.json"], "settings": {"ads": "ads.json"}})";
    std::ofstream(folder_.path() + "/a.json") << scene;
    std::ofstream(folder_.path() + "/ads.json") << ads;
    ASSERT_EQ(play(R"({"do": "expect_label", "object": "Lab", "text": "hi"})", "S"), 0) << err_;
    // The scenario itself is written by play().
    if (!c.text.empty()) std::ofstream(folder_.path() + "/" + c.file) << c.text;
    // The step carries the repeated key only when no other file does, so there is one fault at a
    // time.
    const char* step = c.text.empty() ? R"({"do": "expect_label", "object": "Lab", "text": "WRONG", "text": "hi"})"
                                      : R"({"do": "expect_label", "object": "Lab", "text": "hi"})";
    EXPECT_EQ(play(step, "S"), 2) << c.message;
    EXPECT_NE(err_.find(folder_.path() + "/" + c.message + " in one object\n"), std::string::npos) << err_;
  }
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {

// Messages begin with FILE:LINE:COL: the step's "{", or the key at fault when there is one.
TEST_F(Scenarios, MessagesPointAtTheLineAndColumnOfTheStepOrKey) {
  const std::string head =
      "{\"build\": \"BUILD\", \"scene\": \"Menu\", \"steps\": [\n  {\"do\": \"frames\", \"count\": 1},\n";
  // An unknown key or a bad value is told at its key, an unknown step kind at "do", and a failure
  // while running at the step's brace. In the third case the blanks, the brace and the "do" entry
  // with its comma fill columns 1 to 19, so "count" begins at 20. In the second case the key
  // stands on a new line behind three blanks, which gives 4:4.
  const std::pair<std::string, std::string> cases[] = {
      {"    {\"do\": \"expect_label\", \"object\": \"Title\", \"text\": \"Nope\"}]}",
       ":3:5: step 2 (expect_label) failed at frame 1"},
      {"  {\"do\": \"frames\",\n   \"cuont\": 2, \"count\": 1}]}",
       ":4:4: step 2 (frames): unknown key \"cuont\" for this step"},
      {"  {\"do\": \"frames\", \"count\": \"ten\"}]}", ":3:20: step 2 (frames): \"count\" must be a whole number"},
      {"  {\"do\": \"jump\"}]}", ":3:4: step 2: unknown step \"jump\""},
      {"  {\"do\": \"press\", \"object\": \"Nobody\"}, {\"do\": \"frames\", \"count\": 1}]}",
       ":3:3: step 2 (press) at frame 1: no object"},
      {"  {\"do\": \"frames\", \"count\": 1}], \"stpes\": 1}", ":3:34: unknown key \"stpes\""},
  };
  for (const auto& [steps, message] : cases) {
    const std::string file = write(head + steps);
    const Result r = play(file, folder_.path() + "/data");
    // Compared without unplaced(), as the place is what is being tested. The exit code is left
    // out, because the first case is a failed expectation and the others are malformed scenarios.
    EXPECT_EQ(r.err.rfind("glintvale run: " + file + message, 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {

// A scenario that starts from a saved game copies it into its data folder and leaves it as it was.
TEST_F(Scenarios, ASavedGameIsCopiedIntoTheDataFolderAndLeftAsItWas) {
  // The saved game has one file at its top and one in a subfolder, so the copy has to go down the
  // tree.
  const std::string saved = folder_.path() + "/saves/one";
  std::filesystem::create_directories(saved + "/Star1");
  std::ofstream(saved + "/Level1.fun") << "old";
  std::ofstream(saved + "/Star1/a.png") << "png";
  // /Level1.fun is both in the saved game and in "files", and step 2 expects the bytes from
  // "files": these are laid over the copy. The last step overwrites /Star1/a.png, which must
  // change the copy alone.
  const std::string file = write(R"({"build": "BUILD", "scene": "Menu", "saved_game": "saves/one",
    "files": [{"file": "/Level1.fun", "bytes": "6e6577"}], "steps": [
    {"do": "frames", "count": 1},
    {"do": "expect_file", "file": "/Level1.fun", "bytes": "6e6577"},
    {"do": "expect_file", "file": "/Star1/a.png", "bytes": "706e67"},
    {"do": "put_file", "file": "/Star1/a.png", "bytes": "00"}]})");
  const Result r = play(file);
  EXPECT_EQ(r.code, 0) << r.err;
  fresh_folder(r);
  // Both files were changed in the data folder, so the old content here shows that the run worked
  // on a copy.
  EXPECT_EQ(read(saved + "/Level1.fun"), "old");
  EXPECT_EQ(read(saved + "/Star1/a.png"), "png");

  // The saved game's path is looked up beside the scenario file, like that of the build.
  const Result missing = play(write(R"({"build": "BUILD", "scene": "Menu", "saved_game": "saves/none", "steps": []})"));
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(unplaced(missing.err).find("s.json: the saved game \"" + folder_.path() + "/saves/none\" is not a folder"),
            std::string::npos)
      << missing.err;
  // A folder far larger than a saved game (a slip such as "/") is refused before anything is copied.
  const std::string big = folder_.path() + "/saves/big";
  std::filesystem::create_directories(big);
  // Counts up to and including the limit to get one file too many: with a limit of 1000 the names
  // run from 0 to 1000, which is 1001 files.
  for (std::size_t i = 0; i <= scenario::kMaxSavedGameFiles; ++i)
    std::ofstream(big + "/" + std::to_string(i) + ".fun") << "x";
  // This scenario has a step that runs a frame, so the size of the saved game is the one thing
  // that can stop it.
  const Result huge = play(write(
      R"({"build": "BUILD", "scene": "Menu", "saved_game": "saves/big", "steps": [{"do": "frames", "count": 1}]})"));
  EXPECT_EQ(huge.code, 2);
  EXPECT_NE(huge.err.find("cannot copy the saved game \"" + big +
                          "\" into the data folder: the saved game holds more than 1000 files"),
            std::string::npos)
      << huge.err;
  fresh_folder(huge);
}

}  // namespace
}  // namespace gv::scenario_test

namespace gv::scenario_test {
namespace {

// A misspelt name gets the near one, wherever a scenario names something.
TEST_F(Scenarios, MisspeltNamesGetTheNearOne) {
  // The frame makes the step of each case step 2 and lets the last case get as far as looking for
  // its object: "Strat" is told at frame 1, the other slips without a frame number.
  const std::string head = R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1}, )";
  // A slip in a required key shows as that key missing, with the written one named beside it; a
  // slip in an optional key such as "delivery" shows as an unknown key.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"do": "expect_lable", "object": "Title", "text": "x"}]})",
       "step 2: unknown step \"expect_lable\"; did you mean \"expect_label\"?"},
      {R"({"do": "frames", "cuont": 1}]})",
       "step 2 (frames): missing \"count\"; \"cuont\" is written: a slip for \"count\"?"},
      {R"({"do": "frames", "count": 1, "nte": "x"}]})", "step 2 (frames): unknown key \"nte\" for this step"},
      {R"({"do": "press", "object": "Start", "delivry": "now"}, {"do": "frames", "count": 1}]})",
       "step 2 (press): unknown key \"delivry\" for this step; did you mean \"delivery\"?"},
      {R"({"do": "expect_enabled", "object": "Title", "component": "Lable", "enabled": true}]})",
       "step 2 (expect_enabled): no component type named \"Lable\"; did you mean \"Label\"?"},
      {R"({"do": "expect_field", "object": "Title", "component": "Label", "field": "txet", "value": "x"}]})",
       "step 2 (expect_field): Label has no field \"txet\"; did you mean \"text\"?"},
      {R"({"do": "press", "object": "Strat"}, {"do": "frames", "count": 1}]})",
       "step 2 (press) at frame 1: no object named \"Strat\" in scene \"Menu\"; did you mean \"Start\"?"},
  };
  for (const auto& [steps, message] : cases) {
    const Result r = play(write(head + steps), folder_.path() + "/data");
    EXPECT_EQ(r.code, 2) << steps;
    // Looked for anywhere in the text, since the file name stands before it and more may follow.
    // For "nte" this checks the refusal alone, whether or not a nearer name is proposed.
    EXPECT_NE(unplaced(r.err).find(message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace gv::scenario_test
