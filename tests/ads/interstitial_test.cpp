// Interstitial placements: the level after the closed ad, shows that do nothing, the quiet
// loaded handler of the manager.
#include <gtest/gtest.h>

#include "platform/ads/host_ads.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;
using Lines = std::vector<std::string>;
using ads::PlayerAction;

// Only BeforeNext names a level to go to. Gate and Manager have none, so closing their ads must
// leave the player in S.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "Levels", "components": [{"type": "LevelManager"}]},
  {"name": "BeforeNext", "components": [{"type": "OnAwake_Interitial_Ad", "fields": {"LevelName": "Next"}}]},
  {"name": "Gate", "components": [{"type": "Simple_Intersitial_ads"}]},
  {"name": "Manager", "components": [{"type": "Adsmanager"}]},
  {"name": "Hero", "tag": "Player"}
]})";
const char* kNext = R"({"name": "Next", "objects": []})";

const Lines kShown{"HandleAdOpened event received"};
const Lines kClosed{"HandleAdClosed event received"};

struct Interstitial : ::testing::Test {
  // The plan is set before any scene starts, so it already covers the ad that BeforeNext requests
  // at start. The manual player keeps a shown ad open until act is called.
  Interstitial() : g({kScene, kNext}) { ads::host_ads(g.game()).set_plan("", {{"player", "manual"}}); }
  // Runs one frame after the player's action, so the handler lines it causes can be read straight
  // afterwards.
  void act(PlayerAction a) {
    ads::host_ads(g.game()).act(a, std::nullopt);
    g.frames(1);
  }
  bool showing() { return ads::host_ads(g.game()).showing(std::nullopt) != nullptr; }
  TestGame g;
};

// The first show comes before the ad has loaded and must be lost, not remembered: nothing is
// showing even though the load completes later. Leaving the application only logs a line; closing
// is what leads to the level.
TEST_F(Interstitial, ClosingTheAdBeforeALevelChangeGoesToTheLevel) {
  g.start("S");
  g.call("BeforeNext", "OnAwake_Interitial_Ad", "ShowInteritialads");  // still loading: nothing
  EXPECT_FALSE(showing());
  g.seconds(1);
  EXPECT_EQ(g.new_lines(), Lines{"Loaded"});
  g.call("BeforeNext", "OnAwake_Interitial_Ad", "ShowInteritialads");
  act(PlayerAction::leave);
  EXPECT_EQ(g.new_lines(), (Lines{kShown[0], "HandleAdLeavingApplication event received"}));
  act(PlayerAction::close);
  EXPECT_EQ(g.new_lines(), kClosed);
  // The closed line is there after the frame inside act, but the scene name is checked one frame
  // later, once the level change has had time to happen.
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "Next");
}

TEST_F(Interstitial, OfflineTheShowButtonDoesNothingAndThePlayerStays) {
  ads::host_ads(g.game()).set_plan("", {{"fill", false}});
  g.start("S");
  g.seconds(1);
  g.call("BeforeNext", "OnAwake_Interitial_Ad", "ShowInteritialads");
  g.seconds(5);
  EXPECT_EQ(g.new_lines(), Lines{});  // no interstitial handler logs a failed load
  EXPECT_FALSE(showing());
  EXPECT_EQ(g.game().scene_name(), "S");
}

// A contact is what requests Gate's ad, and one ad serves one show. The second show without a new
// contact finds nothing, and the next contact makes it work again.
TEST_F(Interstitial, ATriggerPlacementShowsOnlyAfterAContactAndOncePerContact) {
  g.start("S");
  g.seconds(1);
  // Reading the lines also consumes them. This drops the "Loaded" line of BeforeNext, so the one
  // expected further down can only come from Gate's own request.
  g.new_lines();
  g.call("Gate", "Simple_Intersitial_ads", "ShowInteritialads");
  EXPECT_FALSE(showing());
  g.trigger("Gate", "Hero");
  g.seconds(1);
  g.call("Gate", "Simple_Intersitial_ads", "ShowInteritialads");
  act(PlayerAction::close);
  EXPECT_EQ(g.new_lines(), (Lines{"Loaded", kShown[0], kClosed[0]}));
  EXPECT_EQ(g.game().scene_name(), "S");
  g.call("Gate", "Simple_Intersitial_ads", "ShowInteritialads");
  EXPECT_FALSE(showing());
  g.trigger("Gate", "Hero");
  g.seconds(1);
  g.call("Gate", "Simple_Intersitial_ads", "ShowInteritialads");
  EXPECT_TRUE(showing());
}

// The manager holds no ad until RequestInterstitial is called, and its successful load writes no
// "Loaded" line, unlike the other two placements.
TEST_F(Interstitial, TheManagerWaitsForItsRequestButtonAndLoadsQuietly) {
  g.start("S");
  g.seconds(1);
  g.new_lines();
  g.call("Manager", "Adsmanager", "ShowInteritialads");
  EXPECT_FALSE(showing());
  g.call("Manager", "Adsmanager", "RequestInterstitial");
  g.seconds(1);
  EXPECT_EQ(g.new_lines(), Lines{});
  g.call("Manager", "Adsmanager", "ShowInteritialads");
  act(PlayerAction::close);
  EXPECT_EQ(g.new_lines(), (Lines{kShown[0], kClosed[0]}));
  EXPECT_EQ(g.game().scene_name(), "S");
}

TEST_F(Interstitial, WithoutALevelManagerTheClosedLineStandsAndTheErrorIsLogged) {
  g.start("S");
  // Removing the LevelManager after the start leaves the ad itself working, so the failure comes
  // only when the closed handler looks for the level.
  g.object("Levels").destroy();
  g.seconds(1);
  g.new_lines();
  g.call("BeforeNext", "OnAwake_Interitial_Ad", "ShowInteritialads");
  act(PlayerAction::close);
  const Lines lines = g.new_lines();
  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], kClosed[0]);
  // rfind with position 0 tests for a prefix: the component, object and handler are fixed, while
  // the wording of the error after them stays free.
  EXPECT_EQ(lines[2].rfind("error: OnAwake_Interitial_Ad on 'BeforeNext', HandleOnAdClosed: ", 0), 0u) << lines[2];
  g.frames(1);
  EXPECT_EQ(g.game().scene_name(), "S");
}

}  // namespace
}  // namespace gv
