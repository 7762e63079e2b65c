/*
 * Registers the ad area with the engine: the "ads" settings handler and each component type, with
 * its fields and the routines that can be called by name. Two small tables drive the rewarded coin
 * and interstitial placements, so one C++ class serves several scene names that differ in request
 * time and reward or follow-up. The other types are registered one at a time. The strings here are
 * the names that scene files and ad settings are matched against.
 */
#include <memory>

#include "ads/ad_settings.hpp"
#include "ads/companions.hpp"
#include "ads/placements.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

namespace {

using When = AdComponent::Request;

// The rewarded coin placements: when they request, and their reward.
struct CoinPlacement {
  const char* name;
  // Handed to the AdComponent constructor and fixed for the component's life; it is not registered
  // as a field, so a scene picks the request time by picking the class name.
  When when;
  // Only the starting value: x is also registered as a field, so a scene can set another amount.
  std::int32_t x;
  const char* doc;
};
constexpr CoinPlacement kCoinPlacements[] = {
    {"OnAwake_Reward_coins", When::at_start, 1000,
     "rewarded ad requested at scene start; its closed ad adds x coins to coin"},
    {"Treasure_video", When::on_contact, 5000,
     "rewarded ad requested at every trigger contact; its closed ad adds x coins to coin"},
};

// The interstitial placements: when they request, and whether the closed ad leads to a level.
struct InterstitialPlacement {
  const char* name;
  When when;
  bool to_level;
  const char* doc;
};
constexpr InterstitialPlacement kInterstitials[] = {
    {"OnAwake_Interitial_Ad", When::at_start, true,
     "interstitial ad requested at scene start; when it is closed the level manager goes to LevelName"},
    {"Simple_Intersitial_ads", When::on_contact, false,
     "interstitial ad requested at every trigger contact; closing it changes nothing"},
};

constexpr const char* kAdObject = "the current ad object, set by the SDK";

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_ads(Registry& r) {
  // Ties the "ads" entry of a build's settings to apply_ad_settings, which finds the fields to
  // fill by the names registered below.
  r.add_settings("ads", apply_ad_settings);

  // The factory lambda copies the row, so it does not depend on the loop variable when it later
  // creates components. Both names yield Reward_coins objects with the same fields and routines;
  // only the constructor arguments and the description differ.
  for (const CoinPlacement& p : kCoinPlacements)
    r.add<Reward_coins>(p.name, [p] { return std::make_unique<Reward_coins>(p.when, p.x); })
        .doc(p.doc)
        .field("App_ID", &Reward_coins::App_ID)
        .field("coin", &Reward_coins::coin)
        .field("x", &Reward_coins::x)
        .field("Reward_ads_id", &Reward_coins::Reward_ads_id)
        .field("rewardedAd", &Reward_coins::rewardedAd, kAdObject)
        .routine("Requestvideoads", &Reward_coins::Requestvideoads)
        .routine("Showvideoads", &Reward_coins::Showvideoads);

  for (const InterstitialPlacement& p : kInterstitials) {
    // The registration is kept in a variable so that the chain can be interrupted for the field
    // that only one of the two types has.
    auto t = r.add<Interstitial_ad>(p.name, [p] { return std::make_unique<Interstitial_ad>(p.when, p.to_level); });
    t.doc(p.doc)
        .field("App_ID", &Interstitial_ad::App_ID)
        .field("Intersitial_Ads_id", &Interstitial_ad::Intersitial_Ads_id);
    // Only go_to_level reads LevelName, and it runs only for placements built with to_level. The
    // other type still has the member, but it stays empty and unregistered.
    if (p.to_level) t.field("LevelName", &Interstitial_ad::LevelName);
    t.field("interstitialads", &Interstitial_ad::interstitialads, kAdObject)
        .routine("RequestInterstitial", &Interstitial_ad::RequestInterstitial)
        .routine("ShowInteritialads", &Interstitial_ad::ShowInteritialads);
  }

  // The identifier field names must match the strings in kIdSettings exactly, odd spellings
  // included. If one is changed here alone, apply_ad_settings no longer finds the field and passes
  // over it without an error, leaving the built-in identifier in place.
  r.add<Reward_INter>()
      .doc("rewarded interstitial ad, requested and shown by buttons; pays nothing")
      .field("App_ID", &Reward_INter::App_ID)
      .field("Reward_intersitial_ads_id", &Reward_INter::Reward_intersitial_ads_id)
      .field("rewardinterstitialads", &Reward_INter::rewardinterstitialads, kAdObject)
      .routine("RequestRewardIntersitialads", &Reward_INter::RequestRewardIntersitialads)
      .routine("ShowRewardedInterstitialAd", &Reward_INter::ShowRewardedInterstitialAd);

  // Each kind has its own slot, so requesting an interstitial never replaces a held rewarded ad.
  // It registers the same identifier field names as the single placements, so one settings
  // document fills all four of its identifiers.
  r.add<Adsmanager>()
      .doc(
          "one placement of each kind, each requested by its button; the rewarded interstitial show hides GetcoinPanel")
      .field("GetcoinPanel", &Adsmanager::GetcoinPanel)
      .field("App_ID", &Adsmanager::App_ID)
      .field("Intersitial_Ads_id", &Adsmanager::Intersitial_Ads_id)
      .field("Reward_ads_id", &Adsmanager::Reward_ads_id)
      .field("Reward_intersitial_ads_id", &Adsmanager::Reward_intersitial_ads_id)
      .field("interstitialads", &Adsmanager::interstitialads, kAdObject)
      .field("rewardedAd", &Adsmanager::rewardedAd, kAdObject)
      .field("rewardinterstitialads", &Adsmanager::rewardinterstitialads, kAdObject)
      .routine("RequestInterstitial", &Adsmanager::RequestInterstitial)
      .routine("ShowInteritialads", &Adsmanager::ShowInteritialads)
      .routine("Requestvideoads", &Adsmanager::Requestvideoads)
      .routine("Showvideoads", &Adsmanager::Showvideoads)
      .routine("RequestRewardIntersitialads", &Adsmanager::RequestRewardIntersitialads)
      .routine("ShowRewardedInterstitialAd", &Adsmanager::ShowRewardedInterstitialAd);

  r.add<Enable_OnAwakeads>().doc("has no fields and does nothing");

  // Only timeRemaining can be tuned from a scene; the button's wait is the compile-time constant
  // button_seconds. With the defaults of 5 and 4, the two periods differ by one second at normal
  // time scale.
  r.add<Five_Sec_ads>()
      .doc("reward button pressable after 4 real seconds; countdown of timeRemaining; waitbutt hidden when it runs out")
      .field("waitbutt", &Five_Sec_ads::waitbutt)
      .field("rewardbutton", &Five_Sec_ads::rewardbutton)
      .field("countdown", &Five_Sec_ads::countdown)
      .field("timeRemaining", &Five_Sec_ads::timeRemaining);
  r.add<Rewardads>()
      .doc("sets Chest on a trigger contact and Key on a collision, on its own object's animator")
      .field("anim", &Rewardads::anim, "fetched from its own object when created");
}

}  // namespace gv
