// Scenario steps on the test ad network and the ads' states, and a build's ad settings, over the
// game's registry.
#include <gtest/gtest.h>

#include <fstream>

#include "game/registry.hpp"
#include "platform/engine/json_file.hpp"
#include "scenario/scenario.hpp"
#include "scenario_fixture.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// Writes a small build into the fixture's folder before each test; play() then runs the given
// steps against it and returns the exit code, with the error output in err_.
class AdSteps : public scenario_test::GameSteps {
 protected:
  void SetUp() override {
    // The interstitial unit here competes with the one Manager sets in the scene, and the app id
    // is left to the settings by both components. No rewarded unit is given, so that field shows
    // its default.
    settings(R"({"app_id": "from-settings", "interstitial": "settings-interstitial"})");
    // Hero carries the Player tag because the tests send it into Chest's trigger to request a
    // video, and Coins starts at 0 so that the reward shows. The stream is a temporary, closed at
    // the end of the statement, so the file is complete before a scenario reads it.
    std::ofstream(folder_.path() + "/level.json") << R"({"name": "Level", "objects": [
      {"name": "Coins", "components": [{"type": "Label", "fields": {"text": "0"}}]},
      {"name": "Chest", "components": [{"type": "Treasure_video", "fields": {"coin": "Coins"}}]},
      {"name": "Manager", "components": [{"type": "Adsmanager", "fields": {"Intersitial_Ads_id": "own-unit"}}]},
      {"name": "Hero", "tag": "Player"}]})";
  }
  // Rewrites both files from the start, so a test can call it again to replace what SetUp wrote.
  void settings(const std::string& ads) {
    std::ofstream(folder_.path() + "/build.json")
        << R"({"name": "t", "scenes": ["level.json"], "settings": {"ads": "ads.json"}})";
    std::ofstream(folder_.path() + "/ads.json") << ads;
  }
};

TEST_F(AdSteps, SettingsGiveTheDefaultsAndAFieldTheSceneSetsKeepsItsValue) {
  // The scene's "own-unit" wins over "settings-interstitial", while App_ID, which the scene leaves
  // out, comes from the settings. The app id is expected twice because repeated initializations
  // are listed one by one, not merged.
  EXPECT_EQ(
      play(
          R"({"do": "expect_field", "object": "Chest", "component": "Treasure_video", "field": "App_ID", "value": "from-settings"},
    {"do": "expect_field", "object": "Chest", "component": "Treasure_video", "field": "Reward_ads_id", "value": "test-rewarded-unit"},
    {"do": "expect_field", "object": "Manager", "component": "Adsmanager", "field": "Intersitial_Ads_id", "value": "own-unit"},
    {"do": "expect_ad_sdk", "initialized": ["from-settings", "from-settings"]})"),
      0)
      << err_;
}

TEST_F(AdSteps, BadSettingsAreAClearErrorBeforeAnythingRuns) {
  // In turn: a number where text belongs, a key that is refused, text where true or false belongs,
  // and JSON that breaks off.
  for (const char* bad :
       {R"({"app_id": 7})", R"({"rewarded_unit": "x"})", R"({"test_network": {"default": {"fill": "yes"}}})", "{"}) {
    settings(bad);
    // The step itself is valid, so exit code 2 can come from the settings alone.
    EXPECT_EQ(play(R"({"do": "frames", "count": 1})"), 2) << bad;
    EXPECT_NE(err_.find("ads.json"), std::string::npos) << err_;
  }
}

TEST_F(AdSteps, NetworkOutcomesPlayerActionsAndAdStates) {
  // With a latency of 2 seconds the ad is still loading at 1.9 and loaded at 1.9 + 0.2 = 2.1. The
  // manual player leaves it on screen until ad_player acts, and the frame after each action lets
  // the game receive its events before the next check. Chest holds a single ad, so "field" may be
  // given or left out.
  EXPECT_EQ(play(R"({"do": "ad_network", "unit": "test-rewarded-unit", "player": "manual", "latency": 2},
    {"do": "expect_ad", "object": "Chest", "component": "Treasure_video", "state": "empty"},
    {"do": "trigger_enter", "object": "Chest", "other": "Hero"},
    {"do": "real_seconds", "seconds": 1.9},
    {"do": "expect_ad", "object": "Chest", "component": "Treasure_video", "state": "loading"},
    {"do": "real_seconds", "seconds": 0.2},
    {"do": "expect_ad", "object": "Chest", "component": "Treasure_video", "field": "rewardedAd", "state": "loaded"},
    {"do": "call", "object": "Chest", "component": "Treasure_video", "routine": "Showvideoads"},
    {"do": "frames", "count": 1},
    {"do": "ad_player", "action": "watch", "unit": "test-rewarded-unit"},
    {"do": "frames", "count": 1},
    {"do": "expect_ad", "object": "Chest", "component": "Treasure_video", "state": "showing"},
    {"do": "ad_player", "action": "close"},
    {"do": "frames", "count": 1},
    {"do": "expect_ad", "object": "Chest", "component": "Treasure_video", "state": "spent"},
    {"do": "expect_label", "object": "Coins", "text": "5000"})"),
            0)
      << err_;
}

// What the network was asked, request by request, and a paid event the player causes while the
// ad is on screen, between its presentation and its dismissal.
TEST_F(AdSteps, TheNetworkRequestsShowingsAndEachRequestsStatesAreCheckedAndAPaidEventIsPlayed) {
  // The path is spliced into the last step, so the state is written after all the requests and
  // showings have been counted.
  const std::string state = folder_.path() + "/state.json";
  // Two units are set apart: "own-unit" has no fill and ends as failed, while the rewarded
  // interstitial loads. With "paid" false, showing it adds no paid event, so the history stops at
  // "shown" until the player pays. A unit that was never asked for counts as 0 requests and 0
  // shows, not as an error.
  EXPECT_EQ(play(R"({"do": "ad_network", "unit": "test-rewarded-interstitial-unit", "player": "manual", "paid": false},
    {"do": "ad_network", "unit": "own-unit", "fill": false},
    {"do": "call", "object": "Manager", "component": "Adsmanager", "routine": "RequestInterstitial"},
    {"do": "call", "object": "Manager", "component": "Adsmanager", "routine": "RequestRewardIntersitialads"},
    {"do": "real_seconds", "seconds": 1},
    {"do": "expect_ad_network", "unit": "own-unit", "requests": 1, "shows": 0, "request": 1, "state": "failed"},
    {"do": "call", "object": "Manager", "component": "Adsmanager", "routine": "ShowRewardedInterstitialAd"},
    {"do": "frames", "count": 2},
    {"do": "expect_ad_network", "unit": "test-rewarded-interstitial-unit", "request": 1, "history": ["loading", "loaded", "shown"]},
    {"do": "mark_log"},
    {"do": "ad_player", "action": "pay"},
    {"do": "frames", "count": 1},
    {"do": "expect_log", "contains": ["Rewarded interstitial ad has received a paid event."]},
    {"do": "expect_ad_network", "unit": "test-rewarded-interstitial-unit", "request": 1, "state": "paid"},
    {"do": "ad_player", "action": "close"},
    {"do": "frames", "count": 1},
    {"do": "expect_ad_network", "unit": "test-rewarded-interstitial-unit", "requests": 1, "shows": 1, "request": 1,
     "history": ["loading", "loaded", "shown", "paid", "closed"]},
    {"do": "expect_ad_network", "unit": "never-asked", "requests": 0, "shows": 0},
    {"do": "write_state", "file": ")" +
                 state + R"("})"),
            0)
      << err_;
  // The whole entry is compared, so an added or missing key fails too. The failed load still
  // counts as a request, with its history kept, but not as a showing.
  EXPECT_EQ(
      read_json_file(state, "state")["ad_network"]["own-unit"],
      json::parse(
          R"({"requests": 1, "shows": 0, "request_states": [{"state": "failed", "history": ["loading", "failed"]}]})"));

  struct Case {
    const char* steps;
    const char* message;
  };
  // Each case is a run of its own: the first finds 0 requests for "own-unit" although the scenario
  // above made one. The last case needs a rewarded video on screen first, since the refusal
  // depends on the kind of ad being shown.
  const Case cases[] = {
      {R"({"do": "expect_ad_network", "unit": "own-unit", "request": 1, "state": "loading"})",
       "  found:    no such request (0 made)\n"},
      {R"({"do": "expect_ad_network", "unit": "own-unit", "requests": 2})",
       "  what:     load requests of ad unit \"own-unit\"\n"},
      {R"({"do": "expect_ad_network", "unit": "own-unit", "request": 1})", "\"request\" (from 1) goes with its"},
      {R"({"do": "expect_ad_network", "unit": "own-unit", "request": 1, "state": "gone"})",
       "\"state\" is one of loading, loaded"},
      {R"({"do": "call", "object": "Chest", "component": "Treasure_video", "routine": "Requestvideoads"}, {"do": "real_seconds", "seconds": 1},
          {"do": "call", "object": "Chest", "component": "Treasure_video", "routine": "Showvideoads"}, {"do": "frames", "count": 1},
          {"do": "ad_player", "action": "pay"}, {"do": "frames", "count": 1})",
       "only rewarded interstitial ads have a paid event"},
  };
  for (const Case& c : cases) {
    // The exit code is left unchecked here; the message tells the cases apart.
    play(c.steps);
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.steps << "\n" << err_;
  }
}

TEST_F(AdSteps, MistakesAreExitTwoAndAnAdInAnotherStateIsExitOne) {
  struct Case {
    const char* steps;
    int code;
    const char* message;
  };
  // Code 2 stands for steps that are malformed or cannot be carried out, code 1 for a sound
  // expectation that does not hold. The row about handing events over has no frame between the
  // call and ad_player, unlike the long scenario above. Manager has more than one ad, so it must
  // name a field where Chest need not. In the last row nothing was requested, hence "empty".
  const Case cases[] = {
      {R"({"do": "ad_network", "fill": "no"})", 2, "\"fill\" must be true or false"},
      {R"({"do": "ad_network", "unit": "u"})", 2, "sets at least one of"},
      {R"({"do": "ad_player", "action": "close"}, {"do": "frames", "count": 1})", 2, "no ad is showing"},
      {R"({"do": "ad_player", "action": "skip"}, {"do": "frames", "count": 1})", 2, "\"action\" is"},
      {R"({"do": "call", "object": "Manager", "component": "Adsmanager", "routine": "Requestvideoads"},
          {"do": "ad_player", "action": "close"}, {"do": "frames", "count": 1})",
       2, "hands the ad network's events over before"},
      {R"({"do": "expect_ad", "object": "Manager", "component": "Adsmanager", "state": "empty"})", 2,
       "name one as \"field\""},
      {R"({"do": "expect_ad", "object": "Chest", "component": "Treasure_video", "state": "gone"})", 2,
       "\"state\" is one of"},
      {R"({"do": "expect_ad", "object": "Manager", "component": "Adsmanager", "field": "interstitialads", "state": "loaded"})",
       1, "  expected: \"loaded\"\n  found:    \"empty\"\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(play(c.steps), c.code) << c.steps << "\n" << err_;
    // Codes alone would let one mistake pass for another, so the message is checked as well.
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
}

}  // namespace
}  // namespace gv
