#pragma once
// The ad placements: rewarded ads that pay coins when closed, interstitial ads (one of them leads
// on to the next level when closed), the rewarded interstitial placement and the central ad
// manager of a scene, which holds one placement of each kind.
#include <cstdint>
#include <string>

#include "ads/placement.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

// A rewarded placement whose closed ad adds `x` coins to the counter text of `coin`.
// "OnAwake_Reward_coins" requests once at scene start (x 1000), "Treasure_video" at every trigger
// contact (x 5000).
class Reward_coins : public AdComponent {
 public:
  Reward_coins(Request when, std::int32_t amount) : AdComponent(when), x(amount) {}

  // Editor-set.
  Ref<Label> coin;
  std::int32_t x;
  std::string Reward_ads_id = builtin_ad_ids().rewarded;
  // The current rewarded ad.
  AdSlot rewardedAd;

  void Requestvideoads();
  void Showvideoads();

 protected:
  void request() override { Requestvideoads(); }

 private:
  static void pay(Component& self);
};

// An interstitial placement. "OnAwake_Interitial_Ad" requests once at scene start and, when its ad
// is closed, asks the level manager for the level `LevelName`; "Simple_Intersitial_ads" requests at
// every trigger contact and its closed ad changes nothing.
class Interstitial_ad : public AdComponent {
 public:
  Interstitial_ad(Request when, bool to_level) : AdComponent(when), to_level_(to_level) {}

  // Editor-set.
  std::string Intersitial_Ads_id = builtin_ad_ids().interstitial;
  std::string LevelName;
  // The current interstitial ad.
  AdSlot interstitialads;

  void RequestInterstitial();
  void ShowInteritialads();

 protected:
  void request() override { RequestInterstitial(); }

 private:
  static void go_to_level(Component& self);
  bool to_level_;
};

// A rewarded interstitial placement, requested and shown by buttons; it pays nothing.
class Reward_INter : public AdComponent {
 public:
  Reward_INter() : AdComponent(Request::by_button) {}

  // Editor-set.
  std::string Reward_intersitial_ads_id = builtin_ad_ids().rewarded_interstitial;
  // The ad of the last successful load.
  AdSlot rewardinterstitialads;

  void RequestRewardIntersitialads();
  void ShowRewardedInterstitialAd();
};

// The central ad component of a scene: one placement of each kind, each waiting for its request
// button. Its rewarded ad pays nothing; showing its rewarded interstitial hides the get-coins panel.
class Adsmanager : public AdComponent {
 public:
  Adsmanager() : AdComponent(Request::by_button) {}

  // Editor-set.
  Ref<GameObject> GetcoinPanel;
  std::string Intersitial_Ads_id = builtin_ad_ids().interstitial;
  std::string Reward_ads_id = builtin_ad_ids().rewarded;
  std::string Reward_intersitial_ads_id = builtin_ad_ids().rewarded_interstitial;
  // The current ad of each kind.
  AdSlot interstitialads;
  AdSlot rewardedAd;
  AdSlot rewardinterstitialads;

  void RequestInterstitial();
  void ShowInteritialads();
  void Requestvideoads();
  void Showvideoads();
  void RequestRewardIntersitialads();
  void ShowRewardedInterstitialAd();
};

// Has no fields and does nothing.
class Enable_OnAwakeads : public Component {};

}  // namespace gv
