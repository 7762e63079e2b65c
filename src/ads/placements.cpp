#include "ads/placements.hpp"

#include "platform/character/character.hpp"
#include "shared/counter_text.hpp"

namespace gv {

using ads::AdKind;

namespace {
constexpr bool kSilentLoaded = false;
const PlacementKind kRewardedNoPay{AdKind::rewarded, rewarded_handlers};
const PlacementKind kManagerInterstitial{AdKind::interstitial, interstitial_handlers, kSilentLoaded};
const PlacementKind kInterstitial{AdKind::interstitial, interstitial_handlers};
}  // namespace

// ---- rewarded coins

void Reward_coins::Requestvideoads() {
  static const PlacementKind kind{AdKind::rewarded, rewarded_handlers, true, &Reward_coins::pay};
  request_ad(*this, rewardedAd, Reward_ads_id, kind);
}

void Reward_coins::Showvideoads() { show_ad(rewardedAd); }

// Paid on the closed event alone, whether or not the reward was earned; `x` stays as it is.
void Reward_coins::pay(Component& self) {
  auto& c = static_cast<Reward_coins&>(self);
  c.coin->text = counter_text(add_coins(parse_counter(c.coin->text.get()), c.x));
}

// ---- interstitials

void Interstitial_ad::RequestInterstitial() {
  static const PlacementKind kind_to_level{AdKind::interstitial, interstitial_handlers, true,
                                           &Interstitial_ad::go_to_level};
  request_ad(*this, interstitialads, Intersitial_Ads_id, to_level_ ? kind_to_level : kInterstitial);
}

void Interstitial_ad::ShowInteritialads() { show_ad(interstitialads); }

// The level manager does the scene change; the placement does nothing more.
void Interstitial_ad::go_to_level(Component& self) {
  auto& c = static_cast<Interstitial_ad&>(self);
  level_manager(c.game()).go_to_level(c.LevelName);
}

// ---- rewarded interstitial

void Reward_INter::RequestRewardIntersitialads() {
  request_rewarded_interstitial(*this, &Reward_INter::rewardinterstitialads, Reward_intersitial_ads_id);
}

void Reward_INter::ShowRewardedInterstitialAd() { show_rewarded_interstitial(rewardinterstitialads); }

// ---- the central manager

void Adsmanager::RequestInterstitial() { request_ad(*this, interstitialads, Intersitial_Ads_id, kManagerInterstitial); }

void Adsmanager::ShowInteritialads() { show_ad(interstitialads); }

void Adsmanager::Requestvideoads() { request_ad(*this, rewardedAd, Reward_ads_id, kRewardedNoPay); }

void Adsmanager::Showvideoads() { show_ad(rewardedAd); }

void Adsmanager::RequestRewardIntersitialads() {
  request_rewarded_interstitial(*this, &Adsmanager::rewardinterstitialads, Reward_intersitial_ads_id);
}

// The panel goes at once, without waiting for the ad to be dismissed.
void Adsmanager::ShowRewardedInterstitialAd() {
  if (show_rewarded_interstitial(rewardinterstitialads)) GetcoinPanel->set_active(false);
}

}  // namespace gv
