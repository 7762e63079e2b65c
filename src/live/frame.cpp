#include "live/frame.hpp"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "live/session.hpp"
#include "platform/ads/host_ads.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/parts.hpp"
#include "platform/phone/android.hpp"

namespace gv::live {

namespace {

using nlohmann::json;

// A number to a tenth (finer than any screen shows; fewer digits to send), as JSON writes it.
void add_tenth(std::string& out, float v) {
  const double d = std::isfinite(v) ? std::round(static_cast<double>(v) * 10) / 10 : 0.0;
  char buf[32];
  const auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  out.append(buf, end);
}

void add_colour(std::string& out, Colour c) {
  static const char* digits = "0123456789abcdef";
  out += '"';
  for (float v : {c.r, c.g, c.b, c.a}) {
    const int b = static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255));
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  out += '"';
}

std::string colour_hex(Colour c) {
  std::string out;
  add_colour(out, c);
  return out.substr(1, 8);
}

// A text as a JSON string. Bytes that are not UTF-8 pass as they are: the page's decoder makes
// them replacement characters.
void add_text(std::string& out, const std::string& text) {
  out += '"';
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      static const char* digits = "0123456789abcdef";
      out += "\\u00";
      out += digits[u >> 4];
      out += digits[u & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// The items written straight into the text: a frame holds a hundred of them, sixty times a second.
void add_item(std::string& out, const DrawItem& d) {
  const int flips = (d.flip_x ? 1 : 0) | (d.flip_y ? 2 : 0) | (d.wrap ? 4 : 0);
  out += '[';
  out += static_cast<char>('0' + static_cast<int>(d.kind));
  for (float v : {d.box.x, d.box.y, d.box.width, d.box.height, d.angle}) {
    out += ',';
    add_tenth(out, v);
  }
  out += ',';
  out += static_cast<char>('0' + flips);
  out += ',';
  add_colour(out, d.colour);
  out += ',';
  add_text(out, d.kind == DrawItem::Kind::sprite ? d.sprite : d.text);
  for (float v : {d.font_size, d.align_x, d.align_y}) {
    out += ',';
    add_tenth(out, v);
  }
  out += ']';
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
                {"ad", std::move(ad)},
                {"hand_offs", hand_offs.size() > 5 ? json(hand_offs.end() - 5, hand_offs.end()) : hand_offs},
                {"hand_off_count", hand_offs.size()},
                {"pictures", pictures_},
                {"sounds", std::move(sounds)},
                {"dropped", session.dropped()},
                {"last_drop", session.last_drop()}};
  std::string out = frame.dump(-1, ' ', false, json::error_handler_t::replace);
  out.pop_back();  // the closing brace: the items follow
  out.reserve(out.size() + list_.items.size() * 64);
  out += ",\"items\":[";
  for (std::size_t i = 0; i < list_.items.size(); ++i) {
    if (i) out += ',';
    add_item(out, list_.items[i]);
  }
  out += "]}";
  return out;
}

}  // namespace gv::live
