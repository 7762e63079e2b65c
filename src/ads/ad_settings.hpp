#pragma once
// The ad network identifiers: one app identifier and one ad-unit identifier per ad kind. Every ad
// component carries its own copies in fields; these are their defaults. The built-in values name
// no account (an ad network would serve nothing to them); a build's settings file "ads" gives the
// real ones, and any field a scene sets keeps its own value:
//
//   build.json: {"name": ..., "scenes": [...], "settings": {"ads": "ads.json"}}
//   ads.json:   {"app_id": "...", "interstitial": "...", "rewarded": "...", "rewarded_interstitial": "...",
//                "test_network": {"default": {plan}, "units": {"unit id": {plan}}}}
//
// "test_network" sets up the test ad network of our SDK stand-in (platform/ads/test_network.hpp).
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace gv {

struct Build;

struct AdIds {
  std::string app_id = "test-app-id";
  std::string interstitial = "test-interstitial-unit";
  std::string rewarded = "test-rewarded-unit";
  std::string rewarded_interstitial = "test-rewarded-interstitial-unit";
};

// The built-in identifiers.
const AdIds& builtin_ad_ids();

// Checks an "ads" settings document and fills the identifier fields that the build's scenes leave
// unset. Throws std::runtime_error naming the key.
void apply_ad_settings(const nlohmann::json& doc, Build& build);

}  // namespace gv
