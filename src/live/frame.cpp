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

// A number to a tenth (finer than any screen shows; fewer digits to send). Written from the whole
// tenths as an integer: the shortest text of a double is several times slower, and a frame holds
// hundreds of numbers.
void add_tenth(std::string& out, double v) {
  const double tenths = std::isfinite(v) ? std::round(v * 10) : 0.0;
  char buf[32];
  if (std::fabs(tenths) >= 1e15) {  // past exact integers; no screen is this large
    out.append(buf, std::to_chars(buf, buf + sizeof buf, tenths / 10).ptr);
    return;
  }
  auto t = static_cast<long long>(tenths);
  if (t < 0) {
    out += '-';
    t = -t;
  }
  out.append(buf, std::to_chars(buf, buf + sizeof buf, t / 10).ptr);
  if (t % 10) {
    out += '.';
    out += static_cast<char>('0' + t % 10);
  }
}

template <class Int>
void add_int(std::string& out, Int v) {
  char buf[24];
  out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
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
  for (double v : {d.box.x, d.box.y, d.box.width, d.box.height, d.angle}) {
    out += ',';
    add_tenth(out, v);
  }
  out += ',';
  out += static_cast<char>('0' + flips);
  out += ',';
  add_colour(out, d.colour);
  out += ',';
  add_text(out, d.kind == DrawItem::Kind::sprite ? d.sprite : d.text);
  for (double v : {d.font_size, d.align_x, d.align_y}) {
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

bool FrameEncoder::write_body(Session& session) {
  Game& game = session.game();
  const Vec2 screen = tap_screen(game);
  draw_list(game, static_cast<int>(screen.x), static_cast<int>(screen.y), list_);
  std::string& out = body_;
  out.clear();
  out += "\"scene\":";
  add_text(out, game.scene_name());
  out += ",\"speed\":";
  {
    char buf[32];  // exact: the page finds it among its speeds
    out.append(buf, std::to_chars(buf, buf + sizeof buf, session.speed()).ptr);
  }
  out += session.paused() ? ",\"paused\":true" : ",\"paused\":false";
  out += ",\"width\":";
  add_int(out, list_.width);
  out += ",\"height\":";
  add_int(out, list_.height);
  out += ",\"background\":";
  add_colour(out, list_.background);

  out += ",\"ad\":";
  ads::HostAds* sdk = ads::existing_host_ads(game);
  const auto shown = sdk ? sdk->showing(std::nullopt) : nullptr;
  if (shown) {
    if (shown->id() != ad_id_ || shown->showing() != ad_showing_) {
      ad_id_ = shown->id();
      ad_showing_ = shown->showing();
      ad_since_ = game.real_time();
    }
    out += "{\"unit\":";
    add_text(out, shown->unit());
    out += ",\"kind\":";
    add_text(out, ads::kind_name(shown->kind()));
    out += ",\"countdown\":";
    const json seconds = countdown(game, shown->unit(), game.real_time() - ad_since_);
    if (seconds.is_null())
      out += "null";
    else
      add_tenth(out, seconds.get<double>());
    out += '}';
  } else {
    out += "null";
  }

  const json hand_offs = phone::Android(game).hand_offs_json();
  out += ",\"hand_offs\":";
  out += hand_offs.size() > 5
             ? json(hand_offs.end() - 5, hand_offs.end()).dump(-1, ' ', false, json::error_handler_t::replace)
             : hand_offs.dump(-1, ' ', false, json::error_handler_t::replace);
  out += ",\"hand_off_count\":";
  add_int(out, hand_offs.size());

  // Saved pictures land in folders of the data folder; listed twice a second at most.
  if (game.frame_count() >= pictures_frame_ + 30 || game.frame_count() < pictures_frame_) {
    pictures_frame_ = game.frame_count();
    pictures_.clear();
    for (const std::string& f : game.data().files())
      if (f.size() > 4 && f.compare(f.size() - 4, 4, ".png") == 0) pictures_.push_back(f);
  }
  out += ",\"pictures\":[";
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    if (i) out += ',';
    add_text(out, pictures_[i]);
  }
  out += "],\"sounds\":[";
  bool first = true;
  game.for_each_object([&](const GameObject& o) {
    if (!o.active_in_hierarchy()) return;
    if (const AudioSource* a = o.get_component<AudioSource>(); a && a->enabled() && a->playing()) {
      if (!first) out += ',';
      first = false;
      add_text(out, a->clip.empty() ? o.name() : a->clip);
    }
  });
  out += "],\"dropped\":";
  add_int(out, session.dropped());
  out += ",\"last_drop\":";
  add_text(out, session.last_drop());
  out += ",\"items\":[";
  // The same items as the frame sent last, after the same text before them: nothing changed,
  // and the items' text (most of a frame's writing) need not be made again.
  const bool same = sent_ && list_.width == sent_list_.width && list_.height == sent_list_.height &&
                    list_.background == sent_list_.background && list_.items == sent_list_.items &&
                    sent_body_.compare(0, out.size(), out) == 0;
  if (same) return false;
  for (std::size_t i = 0; i < list_.items.size(); ++i) {
    if (i) out += ',';
    add_item(out, list_.items[i]);
  }
  out += "]}";
  std::swap(list_, sent_list_);
  return true;
}

void FrameEncoder::write_frame(Session& session, double fps) {
  text_.clear();
  text_ += "{\"frame\":";
  add_int(text_, session.game().frame_count());
  text_ += ",\"fps\":";
  add_tenth(text_, fps);
  text_ += ',';
  text_ += sent_body_;
}

std::string FrameEncoder::encode(Session& session, double fps) {
  if (write_body(session)) std::swap(body_, sent_body_);
  sent_ = true;
  write_frame(session, fps);
  return text_;
}

const std::string* FrameEncoder::encode_if_changed(Session& session, double fps) {
  // Items that differ may still write the same text (a move finer than a tenth of a pixel).
  if (!write_body(session) || body_ == sent_body_) return nullptr;
  std::swap(body_, sent_body_);
  sent_ = true;
  write_frame(session, fps);
  return &text_;
}

std::string FrameEncoder::tick(Session& session, double fps) const {
  std::string out = "{\"tick\":true,\"frame\":";
  add_int(out, session.game().frame_count());
  out += ",\"fps\":";
  add_tenth(out, fps);
  out += '}';
  return out;
}

}  // namespace gv::live
