// Rewarded placements: the coin reward on the closed event, the handler lines, no reload, and the
// rewarded interstitial halves.
#include <gtest/gtest.h>

#include "ads/placement.hpp"
#include "platform/ads/host_ads.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;
using Lines = std::vector<std::string>;

// Both paying components write to the same Coins label, which starts at 250, so the totals
// expected below build on that number. The manager has a panel but no coin field.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "Coins", "components": [{"type": "Label", "fields": {"text": "250"}}]},
  {"name": "Ads", "components": [{"type": "OnAwake_Reward_coins", "fields": {"coin": "Coins"}}]},
  {"name": "Chest", "components": [{"type": "Treasure_video", "fields": {"coin": "Coins"}}]},
  {"name": "Panel"},
  {"name": "Manager", "components": [{"type": "Adsmanager", "fields": {"GetcoinPanel": "Panel"}}]},
  {"name": "Hero", "tag": "Player"}
]})";

const Lines kLoaded{"HandleRewardedAdLoaded event received"};
const std::string kClosed = "HandleRewardedAdClosed event received";

// A game whose ads load after 0.5 s and whose player acts only when told to.
struct Rewarded : ::testing::Test {
  Rewarded() : g({kScene}) {
    // The plan is set before the scene starts, because OnAwake_Reward_coins requests its ad
    // without being asked.
    ads::host_ads(g.game()).set_plan("", {{"player", "manual"}});
    g.start("S");
    g.seconds(1);  // the ad of OnAwake_Reward_coins has loaded
  }
  // The frame run after the action lets its events reach the handlers, so a test can check lines
  // and labels straight away.
  void act(ads::PlayerAction a) {
    ads::host_ads(g.game()).act(a, std::nullopt);
    g.frames(1);
  }
  // Reads the placement through the registered field's writer instead of a C++ member, so one
  // helper serves several component types. A null value, meaning that no ad is held, comes back as
  // "empty".
  std::string state(const char* object, const char* type, const char* field) {
    Component* c = g.object(object).component_named(type);
    const json ad = c->type().field(field)->write(*c);
    return ad.is_null() ? "empty" : ad["state"].get<std::string>();
  }
  TestGame g;
};

TEST_F(Rewarded, ClosedAdPaysOnceAndASecondShowDoesNothing) {
  // new_lines returns what was written since its previous call, so each check also clears the way
  // for the next one.
  EXPECT_EQ(g.new_lines(), kLoaded);
  g.call("Ads", "OnAwake_Reward_coins", "Showvideoads");
  act(ads::PlayerAction::watch);
  act(ads::PlayerAction::close);
  EXPECT_EQ(g.new_lines(), (Lines{"HandleRewardedAdOpening event received",
                                  "HandleRewardedAdRewarded event received for 10 coins", kClosed}));
  // 250 + 1000: the amount paid belongs to the component and is not the 10 coins that the
  // network's reward event names.
  EXPECT_EQ(g.label("Coins"), "1250");
  EXPECT_EQ(state("Ads", "OnAwake_Reward_coins", "rewardedAd"), "spent");

  g.call("Ads", "OnAwake_Reward_coins", "Showvideoads");
  // Closing throws when no ad is on screen, which proves that the second Showvideoads opened
  // nothing.
  EXPECT_THROW(ads::host_ads(g.game()).act(ads::PlayerAction::close, std::nullopt), std::runtime_error);
  // Five seconds would be ample for a new load, so the absence of a loaded line shows that a spent
  // ad is not replaced by itself.
  g.seconds(5);
  EXPECT_EQ(g.new_lines(), Lines{});
  EXPECT_EQ(g.label("Coins"), "1250");
}

TEST_F(Rewarded, ClosingBeforeTheRewardStillPaysAndAFailedShowPaysNothing) {
  g.call("Ads", "OnAwake_Reward_coins", "Showvideoads");
  // Closed without watching first, so no reward event comes; the 1000 coins hang on the closed
  // event alone.
  act(ads::PlayerAction::close);
  EXPECT_EQ(g.label("Coins"), "1250");

  g.set_label("Coins", "0");
  ads::host_ads(g.game()).set_plan("", {{"show_fails", true}, {"show_error", "Ad expired"}});
  // The chest requests its ad on the hero's contact, not at start as the Ads object does.
  g.trigger("Chest", "Hero");
  g.new_lines();
  g.seconds(1);
  g.call("Chest", "Treasure_video", "Showvideoads");
  g.frames(1);
  EXPECT_EQ(g.new_lines(), (Lines{"HandleRewardedAdLoaded event received",
                                  "HandleRewardedAdFailedToShow event received with message: Ad expired"}));
  EXPECT_EQ(g.label("Coins"), "0");
  // A failed show uses the ad up just as a finished one does.
  EXPECT_EQ(state("Chest", "Treasure_video", "rewardedAd"), "spent");
}

TEST_F(Rewarded, ARewardNearTheTopOfTheRangeStopsAtItInsteadOfWrapping) {
  // 2147483000 + 1000 would be 2147484000, which is 353 above the largest 32-bit signed value; the
  // label has to stop at that largest value.
  g.set_label("Coins", "2147483000");
  g.call("Ads", "OnAwake_Reward_coins", "Showvideoads");
  act(ads::PlayerAction::close);
  EXPECT_EQ(g.label("Coins"), "2147483647");
}

TEST_F(Rewarded, TwoContactsBeforeAnyShowLoadTwoAdsAndOnlyTheSecondShows) {
  g.new_lines();
  g.set_label("Coins", "0");
  g.trigger("Chest", "Hero");
  g.trigger("Chest", "Hero");
  g.new_lines();
  // Both loads run to their end, the replaced ad's included, hence two loaded lines.
  g.seconds(1);
  EXPECT_EQ(g.new_lines(), (Lines{kLoaded[0], kLoaded[0]}));
  g.call("Chest", "Treasure_video", "Showvideoads");
  act(ads::PlayerAction::close);
  // A chest ad pays 5000, and one payment shows that only one of the two loaded ads was shown.
  EXPECT_EQ(g.label("Coins"), "5000");
  g.call("Chest", "Treasure_video", "Showvideoads");  // the first ad can no longer be shown
  EXPECT_THROW(ads::host_ads(g.game()).act(ads::PlayerAction::close, std::nullopt), std::runtime_error);

  // A new contact after the show brings a fresh ad, so the chest can pay again: 5000 + 5000.
  g.trigger("Chest", "Hero");
  g.seconds(1);
  g.call("Chest", "Treasure_video", "Showvideoads");
  act(ads::PlayerAction::close);
  EXPECT_EQ(g.label("Coins"), "10000");
}

TEST_F(Rewarded, ANonNumberCounterKeepsItsTextAfterTheClosedLine) {
  g.set_label("Coins", "lots");
  g.call("Ads", "OnAwake_Reward_coins", "Showvideoads");
  g.new_lines();
  act(ads::PlayerAction::close);
  const Lines lines = g.new_lines();
  ASSERT_EQ(lines.size(), 3u);
  // The handler writes its line before it touches the counter, so the closed line is there even
  // though the payment then fails.
  EXPECT_EQ(lines[1], kClosed);
  // rfind with position 0 matches only at the beginning, which makes this a prefix check; the rest
  // of the error text is left open.
  EXPECT_EQ(lines[2].rfind("error: OnAwake_Reward_coins on 'Ads', HandleRewardedAdClosed: ", 0), 0u) << lines[2];
  EXPECT_EQ(g.label("Coins"), "lots");
}

TEST_F(Rewarded, EventsTheNetworkRaisesTwiceAreHandledOnceAndAClosedNeverRaisedNeverPays) {
  g.new_lines();
  // With the automatic player the ad runs through without calls to act, and each listed event is
  // raised twice.
  ads::host_ads(g.game()).set_plan(
      "", {{"player", "auto"}, {"duplicate", {"closed", "loaded", "opening", "earned_reward"}}});
  g.trigger("Chest", "Hero");
  g.new_lines();
  g.seconds(1);
  g.call("Chest", "Treasure_video", "Showvideoads");
  g.seconds(5);
  // 250 + 5000; a closed event handled twice would have given 10250.
  EXPECT_EQ(g.label("Coins"), "5250");
  EXPECT_EQ(g.new_lines(), (Lines{kLoaded[0], "HandleRewardedAdOpening event received",
                                  "HandleRewardedAdRewarded event received for 10 coins", kClosed}));

  // The duplicates are cleared by name, since settings of an earlier plan stay in force until they
  // are overwritten.
  ads::host_ads(g.game()).set_plan("", {{"duplicate", json::array()}, {"missing", {"closed"}}});
  g.trigger("Chest", "Hero");
  g.seconds(1);
  g.call("Chest", "Treasure_video", "Showvideoads");
  g.seconds(10);
  EXPECT_EQ(g.label("Coins"), "5250");
  // Without a closed event the placement never leaves the showing state, and no other event pays
  // in its place.
  EXPECT_EQ(state("Chest", "Treasure_video", "rewardedAd"), "showing");
}

TEST(RewardLine, AmountsAsPlainDecimalText) {
  // Handler rows are picked by position: 4 is the earned-reward line and 1, used in the next test,
  // the failed-to-load line. Reordering rewarded_handlers breaks both tests.
  const HandlerRow& earned = rewarded_handlers[4];
  // Amounts are written without an exponent and without trailing zeros at both ends of the scale,
  // so 1e15 is spelled out in full and 1e-7 becomes 0.0000001.
  for (auto [amount, text] : {std::pair{10.0, "10"},
                              {2.5, "2.5"},
                              {0.1, "0.1"},
                              {-3.0, "-3"},
                              {1e6, "1000000"},
                              {1e15, "1000000000000000"},
                              {1e-7, "0.0000001"}}) {
    ads::EventData d;
    d.reward = {"coins", amount};
    EXPECT_EQ(handler_line(earned, d), std::string("HandleRewardedAdRewarded event received for ") + text + " coins");
  }
}

TEST(RewardLine, TheNetworksTextsAreEscapedAndTheFixedTextsKept) {
  const HandlerRow& failed = rewarded_handlers[1];
  const HandlerRow& earned = rewarded_handlers[4];
  using namespace std::string_literals;
  // Control characters come out as visible escapes, so a message stays on one line, while UTF-8
  // letters and quotes pass unchanged. The s suffix is needed for the text with the zero byte: a
  // plain literal would end at the x.
  for (auto [text, shown] : {std::pair{"No fill\n[99] Level has been saved."s, "No fill\\n[99] Level has been saved."s},
                             {"a\rb"s, "a\\rb"s},
                             {"\x1b[2K"s, "\\x1b[2K"s},
                             {"x\0y"s, "x\\x00y"s},
                             {"caf\xc3\xa9 \"ok\""s, "caf\xc3\xa9 \"ok\""s}}) {
    ads::EventData d;
    d.message = text;
    d.reward = {text, 1};
    EXPECT_EQ(handler_line(failed, d), "HandleRewardedAdFailedToLoad event received with message: " + shown);
    EXPECT_EQ(handler_line(earned, d), "HandleRewardedAdRewarded event received for 1 " + shown);
  }
}

TEST_F(Rewarded, ManagerRewardedInterstitialHidesThePanelOnlyWhenAnAdIsHeld) {
  g.new_lines();
  // Nothing has been requested yet, so the call has to leave the panel open.
  g.call("Manager", "Adsmanager", "ShowRewardedInterstitialAd");
  EXPECT_TRUE(g.active("Panel"));

  ads::host_ads(g.game()).set_plan("", {{"fill", false}});
  g.call("Manager", "Adsmanager", "RequestRewardIntersitialads");
  g.seconds(1);
  g.call("Manager", "Adsmanager", "ShowRewardedInterstitialAd");
  EXPECT_TRUE(g.active("Panel"));
  EXPECT_EQ(g.new_lines(), Lines{});  // a failed load writes nothing

  ads::host_ads(g.game()).set_plan("", {{"fill", true}});
  g.call("Manager", "Adsmanager", "RequestRewardIntersitialads");
  g.seconds(1);
  // A request that fails while an ad is held must not throw the held ad away.
  ads::host_ads(g.game()).set_plan("", {{"fill", false}});
  g.call("Manager", "Adsmanager", "RequestRewardIntersitialads");
  g.seconds(1);
  EXPECT_EQ(state("Manager", "Adsmanager", "rewardinterstitialads"), "loaded");  // kept from the earlier load

  g.call("Manager", "Adsmanager", "ShowRewardedInterstitialAd");
  // The panel is hidden by the call itself, before a frame has run and before the ad reports that
  // it was presented.
  EXPECT_FALSE(g.active("Panel"));  // at once
  g.frames(1);
  act(ads::PlayerAction::watch);
  act(ads::PlayerAction::close);
  EXPECT_EQ(g.new_lines(),
            (Lines{"Rewarded interstitial ad has presented.", "Rewarded interstitial ad has received a paid event.",
                   "Rewarded interstitial ad has dismissed presentation."}));
  // The rewarded interstitial leaves the coin counter alone, although it was watched to the end.
  EXPECT_EQ(g.label("Coins"), "250");

  // The panel is opened again to show that a spent ad still counts as held: the call hides the
  // panel even though presenting fails.
  g.object("Panel").set_active(true);
  g.call("Manager", "Adsmanager", "ShowRewardedInterstitialAd");  // shown already: it fails to present
  g.frames(1);
  EXPECT_EQ(g.new_lines(), Lines{"Rewarded interstitial ad has failed to present."});
  EXPECT_FALSE(g.active("Panel"));
}

TEST_F(Rewarded, ManagerRequestsNothingOnItsOwnAndItsRewardedAdPaysNothing) {
  EXPECT_EQ(state("Manager", "Adsmanager", "rewardedAd"), "empty");
  EXPECT_EQ(state("Manager", "Adsmanager", "interstitialads"), "empty");
  g.call("Manager", "Adsmanager", "Requestvideoads");
  // Showing too early has no effect on the load, which carries on and can be shown once it is
  // done.
  g.call("Manager", "Adsmanager", "Showvideoads");  // still loading
  EXPECT_EQ(state("Manager", "Adsmanager", "rewardedAd"), "loading");
  g.seconds(1);
  g.call("Manager", "Adsmanager", "Showvideoads");
  act(ads::PlayerAction::close);
  // The same closed event that pays in the other components only writes its line here.
  EXPECT_EQ(g.label("Coins"), "250");
  EXPECT_EQ(g.new_lines().back(), kClosed);
}

}  // namespace
}  // namespace gv
