// A live session without a browser: messages fed to the session object directly, the recording
// replayed by the runner, and the two games compared by their state files and record files.
#include "live/session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "game/registry.hpp"
#include "live/frame.hpp"
#include "platform/ads/host_ads.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/screen.hpp"
#include "scenario/scenario.hpp"
#include "scenario/state.hpp"
#include "support/test_game.hpp"

namespace gv::live {
namespace {

namespace fs = std::filesystem;

// The fixture plays a Session on the sample build: start() opens a scene, send() feeds it JSON
// messages and frames() advances the game while the session writes its recording. start() has to
// come first, because the other helpers use the session it creates. Several tests end in
// expect_replay_is_the_same, which finishes the session, plays the recording in an empty data
// folder and compares both outcomes byte for byte. The rest check when pictures are sent, which
// messages are refused or dropped, how inputs are ordered, how pausing and speed behave, and what
// a failed start reports.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keyed by the path relative to `folder`, so two folders in different places compare equal when
// their files do. A missing or extra file shows up as well as a changed one; empty directories do
// not count.
std::map<std::string, std::string> folder_bytes(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().lexically_relative(folder).string()] = file_bytes(e.path().string());
  return out;
}

// The game's files go to data_, while the recording and the state files go to work_, so comparing
// the data folders sees nothing but what the game or the test put there.
class LiveSession : public ::testing::Test {
 protected:
  // Files the game should find must be in data_ before this call; the recording then lays them
  // again for the replay.
  void start(const std::string& scene) {
    SessionOptions o;
    o.build_file = GLINTVALE_GAME_DIR "/build.json";
    o.scene = scene;
    o.data = data_.path();
    o.record = record_;
    session_ = std::make_unique<Session>(game_registry(), o);
  }
  // submit() answers with an empty string when it accepts a message and with the reason when it
  // refuses. The ASSERT leaves only this helper, so the calling test goes on after a refusal,
  // though it is marked as failed.
  void send(const std::string& message) { ASSERT_EQ(session_->submit(message), "") << message; }
  // Each frame also goes through a page's encoder, which must never keep a picture that changed.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      session_->run_frame();
      page_.encode_if_changed(*session_, 60);
    }
  }
  // A missing object or one without a Label reads as "(none)", so a test can poll it without null
  // checks. The object is looked up anew on each call, as the scene may have changed in between.
  std::string label(const std::string& object) {
    GameObject* o = session_->game().find(object);
    return o && o->get_component<Label>() ? o->get_component<Label>()->text.get() : std::string("(none)");
  }
  // False both for an object that is switched off, itself or through a parent, and for one that
  // does not exist.
  bool active(const std::string& object) {
    GameObject* o = session_->game().find(object);
    return o && o->active_in_hierarchy();
  }
  // A finger down and up at the centre of an object of a canvas, as the page sends it.
  void tap(const std::string& object) {
    GameObject* o = session_->game().find(object);
    ASSERT_NE(o, nullptr) << object;
    const Vec2 screen = tap_screen(session_->game());
    // The box is worked out for the same screen size that taps are measured in, so its centre can
    // be sent as it is.
    const auto box = screen_box(*o, screen.x, screen.y);
    ASSERT_TRUE(box) << object;
    const std::string at = "[" + std::to_string(box->centre_x()) + ", " + std::to_string(box->centre_y()) + "]";
    // Down and up both go in before a single frame, and the recording then holds a tap step for
    // them.
    send(R"({"pointer": "down", "at": )" + at + "}");
    send(R"({"pointer": "up", "at": )" + at + "}");
    frames(1);
  }
  // Holds the right arrow, with a jump early on and whenever the hero stops moving, until `done`
  // or the frames run out.
  bool walk_right_until(const std::function<bool()>& done, int most = 6000) {
    send(R"({"key": "RightArrow", "down": true})");
    // Far left of any real position, so the first frame counts as movement.
    float last_x = -1e9f;
    int still = 0;
    for (int i = 0; i < most && !done(); ++i) {
      frames(1);
      GameObject* hero = session_->game().find("Hero");
      if (!hero) break;
      const float x = hero->transform().position().x;
      // Counts frames in a row without progress to the right; standing still and being pushed back
      // count alike, and more than 0.001 of progress sets it back to 0.
      still = x > last_x + 1e-3f ? 0 : still + 1;
      last_x = x;
      // With x stuck at 4.0, `still` climbs 1, 2, 3, 4, 5 and the jump comes on the fifth. Testing
      // for exactly 5 gives one jump per stop: at 6 and beyond there is no other until the hero
      // has moved on and stopped again. i == 10 is the early jump, in the eleventh frame.
      if (still == 5 || i == 10) {
        send(R"({"key": "UpArrow", "down": true})");
        frames(1);
        send(R"({"key": "UpArrow", "down": false})");
      }
    }
    // Reached after a break too, so the next step of a test starts with no arrow held.
    send(R"({"key": "RightArrow", "down": false})");
    frames(1);
    return done();
  }
  // Ends the session, replays its recording and compares the state and the data folder's files.
  void expect_replay_is_the_same() {
    // Must come before the replay: the closing expectations are not in the recording until the
    // session is finished. The game itself can still be read afterwards.
    session_->finish();
    const std::string live_state = (fs::path(work_.path()) / "live_state.json").string();
    scenario::write_state(session_->game(), live_state);
    // Starts empty, so any file the game began with has to come from the recording.
    testing::TempFolder replay_data;
    scenario::Options o;
    o.scenario = record_;
    o.data = replay_data.path();
    o.state = (fs::path(work_.path()) / "replay_state.json").string();
    o.quiet = true;
    std::ostringstream out, err;
    ASSERT_EQ(scenario::run(game_registry(), o, out, err), scenario::exit_passed) << err.str() << file_bytes(record_);
    // The state names its data folder nowhere, so the two files are byte for byte the same.
    EXPECT_EQ(file_bytes(live_state), file_bytes(*o.state));
    EXPECT_EQ(folder_bytes(data_.path()), folder_bytes(replay_data.path()));
  }

  testing::TempFolder data_, work_;
  // The check is switched on by a call, hence the lambda: it lets the member be set up where it is
  // declared.
  FrameEncoder page_ = [] {
    FrameEncoder e;
    e.check_skips(true);
    return e;
  }();
  // Uses work_, so it has to stay declared after it.
  std::string record_ = (fs::path(work_.path()) / "session.json").string();
  // Declared last and so destroyed first, while the folders it writes to still exist.
  std::unique_ptr<Session> session_;
};

// A picture that stays is sent once; a hero that moves is sent again; a tick and the whole frame
// agree on the frame number, and the whole frame is the one last sent with its number now.
TEST_F(LiveSession, AFrameIsSentAgainOnlyWhenWhatItShowsChanged) {
  start("Level1");
  frames(60);
  // Separate from the fixture's page_, which has already seen 60 frames; this one has sent nothing
  // yet, so its first call must return a picture.
  FrameEncoder encoder;
  const std::string* first = encoder.encode_if_changed(*session_, 60);
  ASSERT_NE(first, nullptr);
  const nlohmann::json at_rest = nlohmann::json::parse(*first);
  frames(1);
  // The frame number and the rate both differ from the last call, yet nothing is sent: neither
  // counts as a change of the picture.
  EXPECT_EQ(encoder.encode_if_changed(*session_, 59.5), nullptr) << "the level at rest";
  const nlohmann::json tick = nlohmann::json::parse(encoder.tick(*session_, 59.5));
  EXPECT_EQ(tick, nlohmann::json({{"tick", true}, {"frame", session_->game().frame_count()}, {"fps", 59.5}}));
  nlohmann::json whole = nlohmann::json::parse(encoder.encode(*session_, 59.5));
  EXPECT_EQ(whole["frame"], tick["frame"]);
  // These two fields may differ, so they are set equal and everything else must match the picture
  // already sent.
  whole["frame"] = at_rest["frame"];
  whole["fps"] = at_rest["fps"];
  EXPECT_EQ(whole, at_rest);
  send(R"({"key": "RightArrow", "down": true})");
  frames(10);
  const std::string* moved = encoder.encode_if_changed(*session_, 60);
  ASSERT_NE(moved, nullptr) << "the hero walked";
  EXPECT_NE(nlohmann::json::parse(*moved)["items"], at_rest["items"]);
}

TEST_F(LiveSession, LevelOneWalkedWithAJumpReplaysToTheSameStateAndFiles) {
  start("Level1");
  frames(2);
  // Kept so the walk can stop at the first change, whatever the label says at the start.
  const std::string coins = label("CoinText");
  EXPECT_TRUE(walk_right_until([&] { return label("CoinText") != coins; })) << "the coin label never changed";
  EXPECT_TRUE(walk_right_until([&] { return active("ResultPanel"); })) << "the level's end was never reached";
  tap("SaveButton");
  frames(5);
  expect_replay_is_the_same();
  const std::string finished = file_bytes(record_);
  // These searches match the written text itself: no spaces, and keys in alphabetical order, so
  // "do" comes before "keys" and "action" before "do". A change in how the recording is formatted
  // breaks them.
  EXPECT_NE(finished.find(R"("do":"hold_keys","keys":["RightArrow","UpArrow"])"), std::string::npos);
  EXPECT_NE(finished.find(R"("do":"tap")"), std::string::npos);
  // The final expectations name what the player saw.
  EXPECT_NE(finished.find(R"({"do":"expect_label","object":"CoinText","text":")" + label("CoinText") + "\"}"),
            std::string::npos);
  EXPECT_NE(finished.find(R"("do":"expect_file","file":"/Level1.fun"})"), std::string::npos);
}

TEST_F(LiveSession, AShopSessionOnASavedGameBuysAnUpgradeGoesBackAndReplaysFromTheSameFiles) {
  for (const auto& e : fs::directory_iterator(GLINTVALE_GAME_DIR "/saves/before_shopping"))
    fs::copy_file(e.path(), fs::path(data_.path()) / e.path().filename());
  start("LevelMap");
  frames(1);
  // Runs up to 60 frames and asks once more at the end, so a condition met in the last of them
  // still counts.
  const auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 60 && !done(); ++i) frames(1);
    return done();
  };
  tap("ShopButton");
  ASSERT_TRUE(until([&] { return session_->game().scene_name() == "Shop"; }));
  frames(1);
  const std::string total = label("CoinTotal");
  tap("Item1Buy");
  // Checks that the purchase went through; without it a tap that did nothing would replay just as
  // well.
  EXPECT_NE(label("CoinTotal"), total) << "the purchase lowers the total on screen";
  tap("BackButton");
  ASSERT_TRUE(until([&] { return session_->game().scene_name() == "LevelMap"; }));
  frames(2);
  // The saved game's files are laid by the recording itself.
  expect_replay_is_the_same();
  EXPECT_NE(file_bytes(record_).find(R"("file":"/LevelName.fun")"), std::string::npos);
}

TEST_F(LiveSession, AMenuSessionWithKeysWheelAndADragReplaysWithTheFilesItStartedFrom) {
  // A file there before the session: the recording lays it again.
  {
    std::ofstream seed(data_.path() + "/unrelated.txt");
    seed << "kept as it was";
  }
  start("MainMenu");
  frames(3);
  // The button is optional here: tap() would fail the test if it were missing.
  GameObject* levels = session_->game().find("LevelsButton");
  if (levels) tap("LevelsButton");
  frames(10);
  for (const char* key : {"LeftArrow", "RightArrow"}) {
    send(std::string(R"({"key": ")") + key + R"(", "down": true})");
    frames(2);
    // No frame follows the release, so letting go of the left arrow and pressing the right one
    // fall into the same frame, and the right one's release joins the wheel and the drag.
    send(std::string(R"({"key": ")") + key + R"(", "down": false})");
  }
  send(R"({"wheel": -120})");
  send(R"({"pointer": "down", "at": [100, 100]})");
  // Press and both moves arrive before one frame and the release before the next, so the drag
  // spans two frames and the replay has to keep several pointer steps of one frame in order.
  send(R"({"pointer": "move", "at": [140, 90]})");
  send(R"({"pointer": "move", "at": [180, 80]})");
  frames(1);
  send(R"({"pointer": "up", "at": [180, 80]})");
  frames(3);
  expect_replay_is_the_same();
  EXPECT_NE(file_bytes(record_).find(R"("file":"/unrelated.txt")"), std::string::npos);
}

TEST_F(LiveSession, ARewardedAdWatchedOnTheAdScreenPaysAndTheChoiceReplays) {
  start("Level1");
  frames(2);
  // The video chest stands left of the hero.
  send(R"({"key": "LeftArrow", "down": true})");
  // Allows 1,200 frames, as the walk to the chest and the wait for the ad take longer than a
  // change of scene.
  const auto until = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 1200 && !done(); ++i) frames(1);
    return done();
  };
  ASSERT_TRUE(until([&] { return active("GetCoinsPanel"); }));
  send(R"({"key": "LeftArrow", "down": false})");
  // The panel being visible does not mean its button takes presses yet, so the tap waits for that.
  ASSERT_TRUE(until([&] { return session_->game().find("WatchButton")->get_component<Button>()->pressable(); }));
  tap("WatchButton");
  // The ad host may not exist yet, so null counts as not showing. The choice has to wait for the
  // ad: sent without one on screen, it would be dropped.
  ASSERT_TRUE(until([&] {
    ads::HostAds* sdk = ads::existing_host_ads(session_->game());
    return sdk && sdk->showing(std::nullopt);
  }));
  send(R"({"ad": "watch"})");
  ASSERT_TRUE(until([&] { return label("PrevTotal") == "5000"; })) << label("PrevTotal");
  // A dropped choice would be missing from the recording, so this is checked before the replay.
  EXPECT_EQ(session_->dropped(), 0u) << session_->last_drop();
  expect_replay_is_the_same();
  EXPECT_NE(file_bytes(record_).find(R"({"action":"watch","do":"ad_player"})"), std::string::npos);
}

TEST_F(LiveSession, TheRecordingIsAValidScenarioWhileTheSessionGoesOn) {
  start("Level1");
  frames(2);
  send(R"({"key": "RightArrow", "down": true})");
  frames(1);
  // Unfinished: what was played up to the last write, which a tenth of a second later holds the input.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  // The pause above outlasts the tenth of a second between writes, and this frame gives the
  // session the chance to write.
  frames(1);
  const std::string unfinished = file_bytes(record_);
  EXPECT_NE(unfinished.find(R"({"do":"hold_keys","keys":["RightArrow"]})"), std::string::npos) << unfinished;
  // Expectations belong to a finished session; here the replay only has to play through without an
  // error.
  EXPECT_EQ(unfinished.find("expect_"), std::string::npos);
  testing::TempFolder replay;
  scenario::Options o;
  o.scenario = record_;
  o.data = replay.path();
  o.quiet = true;
  std::ostringstream out, err;
  EXPECT_EQ(scenario::run(game_registry(), o, out, err), scenario::exit_passed) << err.str();
}

TEST_F(LiveSession, BadMessagesAreRefusedWithAReasonAndChangeNothing) {
  start("Level1");
  // `reason` is just a part of the expected answer. The rows run from text that is not a JSON
  // object, through unknown or missing keys, to values of the wrong type or range: 1e300 is a
  // valid JSON number but too large for a float. The last row uses a known key and is refused for
  // its length, over 2,000 bytes.
  const struct {
    std::string message, reason;
  } cases[] = {
      {"", "one JSON object"},
      {"garbage", "one JSON object"},
      {"[1, 2]", "one JSON object"},
      {"{\"key\": \"RightArrow\", \"down\": tru", "one JSON object"},
      {std::string("{\"key\": \"\xff\xfe\", \"down\": true}"), "one JSON object"},
      {"{}", "one of the keys"},
      {R"({"key": "F13", "down": true})", "\"key\" is one of"},
      {R"({"key": "RightArrow"})", "\"down\" must be"},
      {R"({"key": "RightArrow", "down": true, "shift": true})", "unknown key \"shift\""},
      {R"({"pointer": "drag", "at": [1, 2]})", "\"pointer\" is"},
      {R"({"pointer": "down", "at": [1]})", "\"at\" must be"},
      {R"({"pointer": "down", "at": [1e300, 2]})", "\"at\" must be"},
      {R"({"pointer": "down", "at": ["1", 2]})", "\"at\" must be"},
      {R"({"wheel": "up"})", "\"wheel\" must be"},
      {R"({"ad": "skip"})", "\"ad\" is"},
      {R"({"control": "rewind"})", "\"control\" is"},
      {R"({"control": "speed", "speed": 16})", "\"speed\" must be"},
      {R"({"control": "speed", "speed": 0.1})", "\"speed\" must be"},
      {R"({"control": "pause", "speed": 2})", "unknown key"},
      {"{\"wheel\": 1, \"pad\": \"" + std::string(2000, 'x') + "\"}", "at most 1024 bytes"},
  };
  for (const auto& c : cases) {
    // Calls submit() directly, because send() treats a refusal as a failure.
    const std::string why = session_->submit(c.message);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.message.substr(0, 60) << " -> " << why;
  }
  // Runs frames before looking, so an input that had slipped through would have reached the
  // outline.
  frames(3);
  EXPECT_TRUE(session_->outline().inputs.empty());
  EXPECT_EQ(session_->speed(), 1);
  EXPECT_FALSE(session_->paused());
}

TEST_F(LiveSession, AnAdChoiceWithNoAdOnScreenIsDroppedAndNotRecorded) {
  start("Level1");
  // The message is well formed, so submit() accepts it; that there is no ad to answer shows only
  // when the frame runs.
  send(R"({"ad": "watch"})");
  frames(1);
  EXPECT_EQ(session_->dropped(), 1u);
  EXPECT_NE(session_->last_drop().find("ad_player"), std::string::npos);
  EXPECT_TRUE(session_->outline().inputs.empty());
}

TEST_F(LiveSession, InputsOfOneFrameKeepTheirArrivalOrderWithinTheEnginesPhases) {
  start("Level1");
  // One frame goes by first, so the inputs below belong to frame 2.
  frames(1);
  send(R"({"key": "RightArrow", "down": true})");
  send(R"({"pointer": "down", "at": [5, 5]})");
  send(R"({"pointer": "up", "at": [6, 5]})");
  send(R"({"key": "UpArrow", "down": true})");
  send(R"({"key": "RightArrow", "down": false})");
  frames(1);
  // A hold_keys step lists the keys held after each change, not the key that changed: right down
  // gives RightArrow, up down gives both, right released leaves UpArrow. The press at 5,5 and
  // release at 6,5 are recorded both as a tap and as two pointer steps.
  std::vector<std::string> order;
  for (const auto& in : session_->outline().inputs) {
    EXPECT_EQ(in.frame, 2u);
    order.push_back(in.step["do"].get<std::string>() + (in.step.contains("keys") ? in.step["keys"].dump() : ""));
  }
  // The tap lands with the calls, before the frame's input; the rest stay as they came.
  EXPECT_EQ(order, (std::vector<std::string>{"tap", R"(hold_keys["RightArrow"])", "pointer", "pointer",
                                             R"(hold_keys["RightArrow","UpArrow"])", R"(hold_keys["UpArrow"])"}));
}

TEST_F(LiveSession, PauseStepAndSpeedPaceTheGameWithoutChangingItsTime) {
  start("Level1");
  send(R"({"control": "pause"})");
  EXPECT_FALSE(session_->should_run());
  // Allows exactly one frame while paused: should_run() is true until that frame has run, then
  // false again.
  send(R"({"control": "step"})");
  ASSERT_TRUE(session_->should_run());
  session_->run_frame();
  EXPECT_FALSE(session_->should_run());
  send(R"({"control": "speed", "speed": 8})");
  EXPECT_EQ(session_->speed(), 8);
  send(R"({"control": "resume"})");
  EXPECT_TRUE(session_->should_run());
  session_->run_frame();
  // Two frames have run, one by stepping and one at speed 8, and each added one ordinary frame
  // step: speed changes how often frames are run, not how much time each one covers.
  EXPECT_DOUBLE_EQ(session_->game().time(), 2 * session_->game().frame_step());
}

TEST(LiveSessionStart, ABadBuildSceneOrFolderIsAClearError) {
  testing::TempFolder data;
  // A plain file, given as the data folder in the last case.
  const std::string file = data.path() + "/file";
  std::ofstream(file) << "x";
  const struct {
    std::string build, scene, data, says;
  } cases[] = {
      {"/nonexistent/build.json", "", data.path(), "cannot load the build"},
      {GLINTVALE_GAME_DIR "/build.json", "Nowhere", data.path(), "scene \"Nowhere\" is not in the build"},
      {GLINTVALE_GAME_DIR "/build.json", "", file, "as the data folder: it is not a folder"},
  };
  for (const auto& c : cases) {
    try {
      // The values follow the order of the options' fields: build, scene, data folder, and no
      // recording.
      Session s(game_registry(), {c.build, c.scene, c.data, std::nullopt});
      // Reached only if the constructor did not throw. An exception of another type is not caught
      // here and fails the test as well.
      ADD_FAILURE() << "started: " << c.says;
    } catch (const SessionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace gv::live
