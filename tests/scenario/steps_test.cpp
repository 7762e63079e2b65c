// The runner's checks, event delivery, going on after failures, snapshots and laid files, over the
// test build and its probe.
#include <gtest/gtest.h>

#include <filesystem>

#include "scenario_fixture.hpp"
#include "storage/format/record_format.hpp"

namespace gv::scenario_test {
namespace {

namespace fs = std::filesystem;

// Turns raw bytes into lowercase hex, so an expected "bytes" value can be spliced into a
// scenario's JSON and compared with what a failed check prints.
std::string hex(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    // Two digits and the terminator. The cast to unsigned char matters where char is signed: byte
    // 0x89 would widen to a negative int, print as ffffff89 and be cut by the buffer size to "ff".
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    out += pair;
  }
  return out;
}

// Each check in a form that holds and one that does not, after the same set-up in the Level scene.
TEST_F(Scenarios, EachCheckHoldsOrReportsWhatItExpectedAndFound) {
  // One row gives two plays: the same set-up followed by the check that holds, then by the one
  // that fails. The last three strings matter to the failing play alone.
  struct Case {
    // Spliced in directly before another step, so a non-empty set-up has to end in a comma; an
    // empty one leaves the list valid as it is.
    std::string setup;  // steps after the first frame, then one frame runs
    std::string holds, fails;
    // The text after the "what", "expected" and "found" labels of the failure report, compared to
    // the character, spaces and quotes included.
    std::string what, expected, found;
  };
  // One call that serves two kinds of check: it leaves the record file /Level1.fun, with "0" as
  // its one member, and the log line "coin: saved /Level1.fun".
  const std::string saved =
      R"({"do": "call", "object": "Coin", "component": "Probe", "routine": "Save", "args": ["/Level1.fun", "Score"]},)";
  // Puts an error line in the log without ending the run, so the steps after it still execute and
  // can check for it.
  const std::string failed = R"({"do": "call", "object": "Coin", "component": "Probe", "routine": "Fail"},)";
  const std::string said =
      R"({"do": "call", "object": "Coin", "component": "Probe", "routine": "Say", "args": ["coin: x"]},)";
  // Built with the game's own record encoder, so this case follows the format if the encoding
  // changes, where a literal hex string would have to be edited by hand.
  const std::string bytes = hex(format::encode({"Player_data", {{"coins", "0"}}}));
  // The found text mirrors the question asked: the record case names no "names" in its check, so
  // the report shows members and type alone. Hex is shown without its spaces, "00 01" becoming
  // "0001". The info_only rows put an error and an info line in the same log, and the error must
  // not appear in the result.
  const Case cases[] = {
      {"", R"({"do": "expect_field", "object": "Coin", "component": "Probe", "field": "id", "value": "coin"})",
       R"({"do": "expect_field", "object": "Coin", "component": "Probe", "field": "id", "value": "coins"})",
       "Probe.id on \"Coin\"", R"("coins")", R"("coin")"},
      {"",
       R"({"do": "expect_field", "object": "Hero", "component": "BoxCollider2D", "field": "size", "value": [0.5, 0.1, 0]})",
       R"({"do": "expect_field", "object": "Hero", "component": "BoxCollider2D", "field": "size", "value": [0.5, 0, 0]})",
       "BoxCollider2D.size on \"Hero\"", "[0.5,0,0]", "[0.5,0.1,0.0]"},
      {saved,
       R"({"do": "expect_file", "file": "/Level1.fun", "type": "Player_data", "names": ["coins"], "members": ["0"]})",
       R"({"do": "expect_file", "file": "/Level1.fun", "type": "Level_Data", "members": ["0"]})",
       "record file \"/Level1.fun\"", R"({"members":["0"],"type":"Level_Data"})",
       R"({"members":["0"],"type":"Player_data"})"},
      {saved, R"({"do": "expect_file", "file": "/Level1.fun", "bytes": ")" + bytes + R"("})",
       R"({"do": "expect_file", "file": "/Level1.fun", "bytes": "00 01"})", "record file \"/Level1.fun\"", "bytes 0001",
       "bytes " + bytes},
      {"", R"({"do": "expect_file", "file": "/Star1", "present": false})",
       R"({"do": "expect_file", "file": "/Star1", "present": true})", "path \"/Star1\" in the data folder",
       R"("present")", R"("absent")"},
      {failed, R"({"do": "expect_log", "errors": true})", R"({"do": "expect_log", "errors": false})",
       "error lines among the log lines since the start", "none",
       R"(["error: Probe on 'Coin', Fail: broken on purpose"])"},
      {failed + said, R"({"do": "expect_log", "info_only": true, "lines": ["coin: x"]})",
       R"({"do": "expect_log", "info_only": true, "lines": []})", "info log lines since the start", "[]",
       R"(["coin: x"])"},
      {saved, R"({"do": "expect_log", "lines": [{"pattern": "coin: \\w+ /Level[0-9]+\\.fun"}]})",
       R"({"do": "expect_log", "not_contains": [{"prefix": "coin: saved"}]})", "log lines since the start",
       R"(none of [{"prefix":"coin: saved"}])", R"(["coin: saved /Level1.fun"], with "coin: saved /Level1.fun")"},
      {"", R"({"do": "expect_button", "object": "Retry", "interactable": true, "pressable": false})",
       R"({"do": "expect_button", "object": "Retry", "interactable": false})", "button \"Retry\" interactable", "false",
       "true"},
  };
  for (const Case& c : cases) {
    // Nine rows played both ways make 18 runs. Playing the failing form too guards against a check
    // that passes whatever it is given.
    for (const bool holding : {true, false}) {
      SCOPED_TRACE(holding ? c.holds : c.fails);
      // The frame after the set-up is needed because calls are queued for the next frame by
      // default; without it the check would look before Save, Fail or Say had run.
      const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
        {"do": "frames", "count": 1},)" +
                                     c.setup + R"(
        {"do": "frames", "count": 1},
        )" + (holding ? c.holds : c.fails) +
                                     "]}");
      const Result r = play(file, folder_.path() + "/data");
      // Each play has to start without the files of the one before it. Left in place, a saved
      // /Level1.fun would let a later file check hold even if its own Save did nothing.
      fs::remove_all(folder_.path() + "/data");
      if (holding) {
        EXPECT_EQ(r.code, 0) << r.err;
        continue;
      }
      // Code 1 means an expectation failed. A scenario that is refused gives 2, so a typing error
      // in a row's JSON cannot pass for the failure wanted here.
      EXPECT_EQ(r.code, 1) << r.err;
      // Searches for the three report lines as one block, which fixes their order and leaves the
      // lines around them free.
      EXPECT_NE(r.err.find("  what:     " + c.what + "\n  expected: " + c.expected + "\n  found:    " + c.found + "\n"),
                std::string::npos)
          << r.err;
    }
  }
}

// A log check reads the lines since a mark and then moves the mark to where it stands, unless
// keep_mark is set. Step 4 keeps it, so step 5 can still find "one"; mark_log in step 8 then skips
// "two" without checking it.
TEST_F(Scenarios, LogChecksCanLeaveTheMarkAndMarkLogOnlyMovesIt) {
  const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
    {"do": "frames", "count": 1},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "Say", "args": ["one"]},
    {"do": "frames", "count": 1},
    {"do": "expect_log", "lines": ["one"], "keep_mark": true},
    {"do": "expect_log", "contains": ["one"]},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "Say", "args": ["two"]},
    {"do": "frames", "count": 1},
    {"do": "mark_log"},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "Say", "args": ["three"]},
    {"do": "frames", "count": 1},
    {"do": "expect_log", "lines": ["four"]}]})");
  const Result r = play(file, folder_.path() + "/data");
  EXPECT_EQ(r.code, 1);
  // The last check fails on purpose, because the report reveals where the mark is: it names step
  // 8, the mark_log, and finds just "three". Had the mark not moved there, "two" would be listed
  // as well.
  EXPECT_NE(r.err.find("  what:     log lines since step 8\n  expected: [\"four\"]\n  found:    [\"three\"]\n"),
            std::string::npos)
      << r.err;
}

// The display sets the score to the frame number in every frame's per-frame phase, as a coin
// display rewrites its label.
TEST_F(Scenarios, DeliveryAtOnceShowsTheStateBeforeTheNextFrameRewritesIt) {
  // Left without its closing brace, so that each use can either add a "delivery" key or simply
  // close the object.
  const std::string zero =
      R"({"do": "call", "object": "Coin", "component": "Probe", "routine": "Zero", "args": ["Score"])";
  // Frame 1 sets the label to 1, the call delivered at once makes it 0, and the check sees that 0
  // since no frame lies between. Frame 2 writes 2. The second call waits for frame 3, where the
  // display writes 3 after it, so its zero does not show.
  const std::string file = write(R"({"build": ")" + kData + R"(/counter_build.json", "scene": "Counter", "steps": [
    {"do": "frames", "count": 1},
    )" + zero + R"(, "delivery": "now"},
    {"do": "expect_label", "object": "Score", "text": "0", "note": "before the next frame"},
    {"do": "frames", "count": 1},
    {"do": "expect_label", "object": "Score", "text": "2"},
    )" + zero + R"(},
    {"do": "frames", "count": 1},
    {"do": "expect_label", "object": "Score", "text": "3", "note": "in the frame, the display rewrites it"}]})");
  const Result r = play(file, folder_.path() + "/data");
  EXPECT_EQ(r.code, 0) << r.err;

  // A scenario-wide default, in the order written: the call's line before the contact's.
  const std::string in_order =
      write(R"({"build": ")" + kData + R"(/counter_build.json", "scene": "Counter", "delivery": "now", "steps": [
    {"do": "frames", "count": 1},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "Say", "args": ["called"]},
    {"do": "trigger_enter", "object": "Coin", "other": "Hero"},
    {"do": "expect_log", "lines": ["called", "coin: enter Player"]},
    {"do": "expect_field", "object": "Display", "component": "Probe", "field": "counter", "value": "Score"},
    {"do": "expect_label", "object": "Score", "text": "1"}]})",
            "in_order.json");
  // Uses a data folder of its own, apart from the first play's. No frame runs after the call and
  // the contact, so their log lines can come only from delivery at once, and the label still shows
  // the 1 of the single frame.
  const Result o = play(in_order, folder_.path() + "/data2");
  EXPECT_EQ(o.code, 0) << o.err;
}

// Queued events run in the frame's own order: scene change, then contacts, then calls and presses.
// Steps written in an order that the frame would turn round or drop are refused with code 2,
// instead of running differently from how they read.
TEST_F(Scenarios, OrdersTheFrameWouldChangeAreRefusedNamingTheSteps) {
  struct Case {
    // The steps carry no comma at either end, since the template below supplies both. The message
    // is the start of the error after the file name.
    std::string steps, message;
  };
  const std::string say = R"({"do": "call", "object": "Coin", "component": "Probe", "routine": "Say", "args": ["x"]})";
  const std::string enter = R"({"do": "trigger_enter", "object": "Coin", "other": "Hero"})";
  // The first four rows each pair two steps that conflict; the last two are single steps with a
  // bad "delivery". Keys take no such key at all, while a press rejects a value it does not know.
  const Case cases[] = {
      {say + "," + enter,
       "step 3 (trigger_enter): the next frame delivers contacts before calls and presses, so this step would come "
       "before step 2 (call), against the order written"},
      {say + R"(, {"do": "load_scene", "scene": "Menu"})",
       "step 3 (load_scene): the scene change comes first in the next frame and drops what step 2 (call) queued"},
      {R"({"do": "load_scene", "scene": "Menu"}, )" + enter,
       "step 3 (trigger_enter): step 2 (load_scene) changes the scene first in the next frame, which drops this step's "
       "event"},
      {say + R"(, {"do": "press", "object": "Retry", "delivery": "now"})",
       "step 3 (press): delivered at once, it would run before what step 2 (call) queued for the next frame"},
      {R"({"do": "keys", "keys": ["A"], "delivery": "now"})", "step 2 (keys): unknown key \"delivery\" for this step"},
      {R"({"do": "press", "object": "Retry", "delivery": "soon"})", "step 2 (press): \"delivery\" is \"frame\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    // The leading frame is step 1, which is why a row's own steps are numbered from 2 in the
    // messages. It also means a frame has already run when delivery "now" is considered.
    const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [{"do": "frames", "count": 1}, )" +
                                   c.steps + R"(, {"do": "frames", "count": 1}]})");
    const Result r = play(file, folder_.path() + "/data");
    EXPECT_EQ(r.code, 2);
    // rfind with position 0 can match at the very start alone, so this is a starts-with test; the
    // text after the message is left open.
    EXPECT_EQ(unplaced(r.err).rfind("glintvale run: " + file + ": " + c.message, 0), 0u) << r.err;
  }
  // Delivery at once needs a frame to have run. Here the scenario-wide default makes the first
  // step immediate, and it is refused although a frame follows it.
  const Result first = play(write(R"({"build": "BUILD", "scene": "Level", "delivery": "now", "steps": [)" + enter +
                                  R"(, {"do": "frames", "count": 1}]})"));
  EXPECT_EQ(first.code, 2);
  EXPECT_NE(first.err.find("step 1 (trigger_enter): no frame has run yet"), std::string::npos) << first.err;
}

TEST_F(Scenarios, KeepGoingReportsEveryFailureAndSnapshotsWriteTheStateWhereTheyStand) {
  // Kept outside the data folder, so the snapshot is not mixed with the files of the game.
  const std::string snap = folder_.path() + "/snap.json";
  const std::string file = write(R"({"build": "BUILD", "scene": "Level", "steps": [
    {"do": "frames", "count": 1},
    {"do": "expect_label", "object": "Score", "text": "1"},
    {"do": "write_state", "file": ")" +
                                 snap + R"("},
    {"do": "frames", "count": 2},
    {"do": "expect_scene", "scene": "Level"},
    {"do": "expect_label", "object": "Score", "text": "2"}]})");
  scenario::Options o;
  o.scenario = file;
  o.data = folder_.path() + "/data";
  o.keep_going = true;
  const Result r = play(o);
  // Going on does not soften the result: the exit code is 1 just as when the run stops at the
  // first failure.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("glintvale run: " + file + ":3:5: step 2 (expect_label) failed at frame 1\n"), std::string::npos)
      << r.err;
  // The frame count goes on past the first failure: one frame and then two more give frame 3 here.
  EXPECT_NE(r.err.find("glintvale run: " + file + ":7:5: step 6 (expect_label) failed at frame 3\n"), std::string::npos)
      << r.err;
  // The snapshot stands after the failed step 2, so it exists because the run went on, and it
  // holds frame 1, the state at its own place in the list, not that of the end at frame 3.
  EXPECT_EQ(json::parse(read(snap))["frame"], 1);

  // The same scenario without keep_going has to end at step 2, so the later label failure must not
  // be reported.
  o.keep_going = false;
  const Result stopped = play(o);
  EXPECT_EQ(stopped.code, 1);
  EXPECT_EQ(stopped.err.find("step 6"), std::string::npos) << stopped.err;
}

TEST_F(Scenarios, AScenarioLaysRecordFilesInEveryFormBeforeItStarts) {
  // Texts alone take the type and member names from the game's record for that path. {"ref": 1}
  // repeats the first member, so LevelName reads back as "Level3" twice, and null loads as an
  // empty text, hence the trailing space in "coin: coins ". A record whose member is named "coin",
  // and two bytes that form no record, both end in "no coins". Hex digits match in either case.
  const std::string file = write(R"({"build": "BUILD", "scene": "Level",
    "files": [
      {"file": "/LevelName.fun", "texts": ["Level3", {"ref": 1}]},
      {"file": "/Level1.fun", "texts": [null]},
      {"file": "/Level2.fun", "type": "Player_data", "names": ["coin"], "texts": ["5"]},
      {"file": "/Level3.fun", "bytes": "00 01"},
      {"file": "/Star1/pic.png", "bytes": "89504e47"}],
    "steps": [
    {"do": "frames", "count": 1},
    {"do": "expect_file", "file": "/LevelName.fun", "members": ["Level3", "Level3"]},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "LoadCoins", "args": [1]},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "LoadCoins", "args": [2]},
    {"do": "call", "object": "Coin", "component": "Probe", "routine": "LoadCoins", "args": [3]},
    {"do": "frames", "count": 1},
    {"do": "expect_log", "info_only": true, "lines": ["coin: coins ", "coin: no coins", "coin: no coins"]},
    {"do": "expect_file", "file": "/Star1/pic.png", "bytes": "89504E47"}]})");
  const Result r = play(file, folder_.path() + "/data");
  EXPECT_EQ(r.code, 0) << r.err;

  struct Case {
    // A single entry of the "files" list, and the reason expected after "files entry 1: ".
    std::string entry, message;
  };
  // One fault per row: a reference to a later member, two texts where the record has one member, a
  // path that the game knows no record for, and a character that is no hex digit.
  const Case bad[] = {
      {R"({"file": "/LevelName.fun", "texts": [{"ref": 2}, "x"]})",
       "member 1 of \"texts\" must be a text, null, or {\"ref\": N}"},
      {R"({"file": "/Level1.fun", "texts": ["1", "2"]})",
       "\"texts\" must be a list of 1 (one per member: [\"coins\"])"},
      {R"({"file": "/old.fun", "texts": ["1"]})", "\"/old.fun\" is not a record file of the game"},
      {R"({"file": "/Level1.fun", "bytes": "0g"})", "\"bytes\" must be bytes as hex pairs"},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.entry);
    const std::string f = write(R"({"build": "BUILD", "scene": "Level", "files": [)" + c.entry +
                                R"(], "steps": [{"do": "frames", "count": 1}]})");
    // Plays into a folder that the good scenario above did not use; with "data", the check that
    // nothing was made would find that play's folder.
    const Result e = play(f, folder_.path() + "/bad");
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(unplaced(e.err).rfind("glintvale run: " + f + ": files entry 1: " + c.message, 0), 0u) << e.err;
    EXPECT_FALSE(fs::exists(folder_.path() + "/bad"));  // refused before anything was made
  }
}

}  // namespace
}  // namespace gv::scenario_test
