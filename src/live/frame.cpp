#include "live/frame.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "live/session.hpp"
#include "platform/ads/host_ads.hpp"
#include "platform/engine/parts.hpp"
#include "platform/phone/android.hpp"

namespace gv::live {

namespace {

using nlohmann::json;

// A tenth of a pixel is finer than any screen shows; fewer digits to send.
double tenth(float v) { return std::round(static_cast<double>(v) * 10) / 10; }

std::string colour_hex(Colour c) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (float v : {c.r, c.g, c.b, c.a}) {
    const int b = static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

json item_json(const DrawItem& d) {
  const int flips = (d.flip_x ? 1 : 0) | (d.flip_y ? 2 : 0) | (d.wrap ? 4 : 0);
  const std::string& name = d.kind == DrawItem::Kind::sprite ? d.sprite : d.text;
  return json::array({static_cast<int>(d.kind), tenth(d.box.x), tenth(d.box.y), tenth(d.box.width), tenth(d.box.height),
                      tenth(d.angle), flips, colour_hex(d.colour), name, tenth(d.font_size), tenth(d.align_x),
                      tenth(d.align_y)});
}

// Seconds until the test network's automatic player closes the ad, or null when the player
// (manual) decides.
json countdown(Game& game, const std::string& unit, double shown_for) {
  ads::UnitPlan plan;
  const auto& settings = game.build().settings;
  if (auto it = settings.find("ads"); it != settings.end() && it->second.contains("test_network")) {
    const json& network = it->second["test_network"];
    if (network.contains("default")) plan = ads::read_plan(network["default"], plan);
    if (network.contains("units") && network["units"].contains(unit))
      plan = ads::read_plan(network["units"][unit], plan);
  }
  if (plan.player == ads::Player::manual) return json();
  return std::round(std::fmax(plan.close_after - shown_for, 0.0) * 10) / 10;
}

}  // namespace

std::string FrameEncoder::encode(Session& session, double fps) {
  Game& game = session.game();
  const Vec2 screen = tap_screen(game);
  draw_list(game, static_cast<int>(screen.x), static_cast<int>(screen.y), list_);
  json items = json::array();
  for (const DrawItem& d : list_.items) items.push_back(item_json(d));

  json ad;
  if (ads::HostAds* sdk = ads::existing_host_ads(game))
    if (const auto shown = sdk->showing(std::nullopt)) {
      if (shown->id() != ad_id_ || shown->showing() != ad_showing_) {
        ad_id_ = shown->id();
        ad_showing_ = shown->showing();
        ad_since_ = game.real_time();
      }
      ad = {{"unit", shown->unit()},
            {"kind", ads::kind_name(shown->kind())},
            {"countdown", countdown(game, shown->unit(), game.real_time() - ad_since_)}};
    }

  // Saved pictures land in folders of the data folder; listed twice a second at most.
  if (game.frame_count() >= pictures_frame_ + 30 || game.frame_count() < pictures_frame_) {
    pictures_frame_ = game.frame_count();
    pictures_.clear();
    for (const std::string& f : game.data().files())
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0) pictures_.push_back(f);
  }
  json sounds = json::array();
  game.for_each_object([&](const GameObject& o) {
    if (!o.active_in_hierarchy()) return;
    if (const AudioSource* a = o.get_component<AudioSource>(); a && a->enabled() && a->playing())
      sounds.push_back(a->clip.empty() ? o.name() : a->clip);
  });
  const json hand_offs = phone::Android(game).hand_offs_json();

  json frame = {{"frame", game.frame_count()},
                {"scene", game.scene_name()},
                {"fps", std::round(fps * 10) / 10},
                {"speed", session.speed()},
                {"paused", session.paused()},
                {"width", list_.width},
                {"height", list_.height},
                {"background", colour_hex(list_.background)},
                {"items", std::move(items)},
                {"ad", std::move(ad)},
                {"hand_offs", hand_offs.size() > 5 ? json(hand_offs.end() - 5, hand_offs.end()) : hand_offs},
                {"hand_off_count", hand_offs.size()},
                {"pictures", pictures_},
                {"sounds", std::move(sounds)},
                {"dropped", session.dropped()},
                {"last_drop", session.last_drop()}};
  return frame.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace gv::live
