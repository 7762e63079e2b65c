/*
 * Checks a build's ad settings and uses their identifiers as defaults for the ad components in its
 * scenes. apply_ad_settings works in two passes: it first validates each key of the document,
 * throwing at the first bad one, and only then edits the scenes, so a refused document leaves the
 * build untouched.
 */
#include "ads/ad_settings.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ads/placement.hpp"
#include "platform/ads/test_network.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

namespace {

// Each settings key and the component field whose default it gives.
struct IdSetting {
  const char* key;
  const char* field;
};
constexpr IdSetting kIdSettings[] = {
    {"app_id", "App_ID"},
    {"interstitial", "Intersitial_Ads_id"},
    {"rewarded", "Reward_ads_id"},
    {"rewarded_interstitial", "Reward_intersitial_ads_id"},
};

}  // namespace

const AdIds& builtin_ad_ids() {
  static const AdIds ids;
  return ids;
}

void apply_ad_settings(const json& doc, Build& build) {
  if (!doc.is_object()) throw std::runtime_error("ad settings are an object of identifiers, found " + doc.dump());
  for (const auto& [key, v] : doc.items()) {
    bool known = key == "test_network";
    for (const IdSetting& s : kIdSettings) known = known || key == s.key;
    if (!known)
      throw std::runtime_error("unknown ad setting \"" + key +
                               "\" (settings: app_id, interstitial, rewarded, rewarded_interstitial, test_network)");
    if (key == "test_network")
      ads::check_network_settings(v);
    else if (!v.is_string() || v.get<std::string>().empty())
      throw std::runtime_error("\"" + key + "\" must be a non-empty text, found " + v.dump());
  }
  for (SceneData& scene : build.scenes)
    for (ObjectData& object : scene.objects)
      for (ComponentData& c : object.components) {
        if (!dynamic_cast<const AdComponent*>(c.type->prototype.get())) continue;
        // A key reaches only the component types that register its field: Treasure_video has
        // App_ID and Reward_ads_id, so it takes "app_id" and "rewarded" but not "interstitial". A
        // field present in the scene counts as set, whatever its value.
        for (const IdSetting& s : kIdSettings)
          if (doc.contains(s.key) && c.type->field(s.field) && !c.fields.contains(s.field))
            c.fields[s.field] = doc[s.key];
      }
}

}  // namespace gv
