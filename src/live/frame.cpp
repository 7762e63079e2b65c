#include "live/frame.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "live/session.hpp"
#include "platform/ads/host_ads.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/parts.hpp"
#include "platform/phone/android.hpp"

namespace gv::live {

namespace {

using nlohmann::json;

// A whole number of 1/`scale` (10 or 1000) written as a decimal without trailing zeros. Written
// from integers: the shortest text of a double is several times slower, and a frame holds
// hundreds of numbers.
void add_fixed(std::string& out, std::int64_t units, int scale) {
  char buf[32];
  if (units < 0) {
    out += '-';
    units = -units;
  }
  out.append(buf, std::to_chars(buf, buf + sizeof buf, units / scale).ptr);
  if (std::int64_t rest = units % scale) {
    out += '.';
    for (int digit = scale / 10; digit > 0 && rest; digit /= 10) {
      out += static_cast<char>('0' + rest / digit);
      rest %= digit;
    }
  }
}

// A value in whole 1/`scale`; past exact integers (no screen or world is this large) it is 0.
std::int64_t units_of(double v, int scale) {
  const double u = std::isfinite(v) ? std::round(v * scale) : 0.0;
  return std::fabs(u) < 1e15 ? static_cast<std::int64_t>(u) : 0;
}

// A number to a tenth (finer than any screen shows; fewer digits to send).
void add_tenth(std::string& out, double v) { add_fixed(out, units_of(v, 10), 10); }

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

// An item's numbers as sent: its box (pixels to a tenth; a world item's in world units to a
// thousandth, so that a camera that moves changes no item of the world), angle, font size and
// alignment to a tenth, and its flags.
using Wire = detail::ItemWire;

constexpr int kWorldFlag = 8;

Wire wire_of(const DrawItem& d, const DrawList& list) {
  Wire w;
  w.flags = (d.flip_x ? 1 : 0) | (d.flip_y ? 2 : 0) | (d.wrap ? 4 : 0) | (d.world ? kWorldFlag : 0);
  if (d.world) {
    const double k = list.pixels_per_unit > 0 ? 1.0 / list.pixels_per_unit : 0;
    w.numbers[0] = units_of(list.min_x + d.box.x * k, 1000);
    w.numbers[1] = units_of(list.max_y - d.box.y * k, 1000);
    w.numbers[2] = units_of(d.box.width * k, 1000);
    w.numbers[3] = units_of(d.box.height * k, 1000);
  } else {
    w.numbers[0] = units_of(d.box.x, 10);
    w.numbers[1] = units_of(d.box.y, 10);
    w.numbers[2] = units_of(d.box.width, 10);
    w.numbers[3] = units_of(d.box.height, 10);
  }
  w.numbers[4] = units_of(d.angle, 10);
  w.numbers[5] = units_of(d.font_size, 10);
  w.numbers[6] = units_of(d.align_x, 10);
  w.numbers[7] = units_of(d.align_y, 10);
  return w;
}

// Whether an item sends as the one it is compared with, given their wires.
bool sends_alike(const DrawItem& a, const Wire& wa, const DrawItem& b, const Wire& wb) {
  return wa == wb && a.kind == b.kind && a.colour == b.colour &&
         (a.kind == DrawItem::Kind::sprite ? a.sprite == b.sprite : a.text == b.text);
}

void add_item(std::string& out, const DrawItem& d, const Wire& w) {
  const int box_scale = w.flags & kWorldFlag ? 1000 : 10;
  out += '[';
  out += static_cast<char>('0' + static_cast<int>(d.kind));
  for (std::size_t i = 0; i < 5; ++i) {
    out += ',';
    add_fixed(out, w.numbers[i], i < 4 ? box_scale : 10);
  }
  out += ',';
  add_int(out, w.flags);
  out += ',';
  add_colour(out, d.colour);
  out += ',';
  add_text(out, d.kind == DrawItem::Kind::sprite ? d.sprite : d.text);
  for (std::size_t i = 5; i < 8; ++i) {
    out += ',';
    add_fixed(out, w.numbers[i], 10);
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

FrameEncoder::Stamp FrameEncoder::stamp(Session& session) {
  Game& game = session.game();
  Stamp now;
  now.screen = screen_version(game);
  // Without remembered presence the folder gives no version: its pictures are listed again every
  // half second.
  if (!(now.folder = game.data().presence_version())) now.folder = (game.frame_count() / 30) | (1ull << 63);
  now.hand_offs = phone::Android(game).hand_offs().size();
  ads::HostAds* sdk = ads::existing_host_ads(game);
  if (const auto shown = sdk ? sdk->showing(std::nullopt) : nullptr) {
    if (shown->id() != ad_id_ || shown->showing() != ad_showing_) {
      ad_id_ = shown->id();
      ad_showing_ = shown->showing();
      ad_since_ = game.real_time();
    }
    now.ad_id = ad_id_;
    now.ad_showing = ad_showing_;
    const json seconds = countdown(game, shown->unit(), game.real_time() - ad_since_);
    now.countdown = seconds.is_null() ? -2 : seconds.get<double>();
  }
  now.dropped = session.dropped();
  now.speed = session.speed();
  now.paused = session.paused();
  return now;
}

void FrameEncoder::write_body(Session& session, const Stamp& now) {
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
    out.append(buf, std::to_chars(buf, buf + sizeof buf, now.speed).ptr);
  }
  out += now.paused ? ",\"paused\":true" : ",\"paused\":false";
  out += ",\"width\":";
  add_int(out, list_.width);
  out += ",\"height\":";
  add_int(out, list_.height);
  out += ",\"background\":";
  add_colour(out, list_.background);

  out += ",\"ad\":";
  ads::HostAds* sdk = ads::existing_host_ads(game);
  if (const auto shown = sdk ? sdk->showing(std::nullopt) : nullptr) {
    out += "{\"unit\":";
    add_text(out, shown->unit());
    out += ",\"kind\":";
    add_text(out, ads::kind_name(shown->kind()));
    out += ",\"countdown\":";
    if (now.countdown == -2)
      out += "null";
    else
      add_tenth(out, now.countdown);
    out += '}';
  } else {
    out += "null";
  }

  // The phone's hand-offs only grow: their text is made again when there are more.
  if (now.hand_offs != hand_offs_made_) {
    hand_offs_made_ = now.hand_offs;
    const json all = phone::Android(game).hand_offs_json();
    const json last = all.size() > 5 ? json(all.end() - 5, all.end()) : all;
    hand_offs_ = ",\"hand_offs\":" + last.dump(-1, ' ', false, json::error_handler_t::replace) +
                 ",\"hand_off_count\":" + std::to_string(all.size());
  }
  out += hand_offs_;

  // Saved pictures land in folders of the data folder; listed again when it may have changed.
  if (!pictures_listed_ || now.folder != pictures_folder_) {
    pictures_listed_ = true;
    pictures_folder_ = now.folder;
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
  // Each object's first sound, found again only when the structure changed.
  if (now.screen.structure == 0 || now.screen.structure != sounds_structure_) {
    sounds_structure_ = now.screen.structure;
    sounds_.clear();
    game.for_each_object([&](const GameObject& o) {
      if (const AudioSource* a = o.get_component<AudioSource>()) sounds_.push_back(a);
    });
  }
  bool first = true;
  for (const AudioSource* a : sounds_) {
    const GameObject& o = a->object();
    if (!o.active_in_hierarchy() || !a->enabled() || !a->playing()) continue;
    if (!first) out += ',';
    first = false;
    add_text(out, a->clip->empty() ? o.name() : a->clip.get());
  }
  out += "],\"dropped\":";
  add_int(out, now.dropped);
  out += ",\"last_drop\":";
  add_text(out, session.last_drop());
  out += ",\"view\":[";
  add_fixed(out, units_of(list_.min_x, 1000), 1000);
  out += ',';
  add_fixed(out, units_of(list_.max_y, 1000), 1000);
  out += ',';
  add_fixed(out, units_of(list_.pixels_per_unit, 1000), 1000);
  out += "],\"items\":[";
  // An item that sends as the one at its place in the last list keeps its text: while the camera
  // follows the hero, the world's items stay in their world units and only what moved is written.
  wires_.resize(list_.items.size());
  spans_.resize(list_.items.size());
  items_text_.clear();
  for (std::size_t i = 0; i < list_.items.size(); ++i) {
    const DrawItem& d = list_.items[i];
    wires_[i] = wire_of(d, list_);
    const std::size_t begin = items_text_.size();
    if (i < kept_list_.items.size() && sends_alike(d, wires_[i], kept_list_.items[i], kept_wires_[i]))
      items_text_.append(kept_items_text_, kept_spans_[i].first, kept_spans_[i].second);
    else
      add_item(items_text_, d, wires_[i]);
    spans_[i] = {begin, items_text_.size() - begin};
  }
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (i) out += ',';
    out.append(items_text_, spans_[i].first, spans_[i].second);
  }
  out += "]}";
  std::swap(list_, kept_list_);
  std::swap(wires_, kept_wires_);
  std::swap(spans_, kept_spans_);
  std::swap(items_text_, kept_items_text_);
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
  const Stamp now = stamp(session);
  write_body(session, now);
  std::swap(body_, sent_body_);
  seen_ = now;
  sent_ = true;
  write_frame(session, fps);
  return text_;
}

const std::string* FrameEncoder::encode_if_changed(Session& session, double fps) {
  const Stamp now = stamp(session);
  if (sent_ && now == seen_) {
    // Nothing the frame shows moved: most frames of a scene at rest end here.
    if (check_skips_ && (write_body(session, now), body_ != sent_body_))
      throw std::logic_error("frame " + std::to_string(session.game().frame_count()) +
                             " changed what it shows while nothing it is made of moved");
    return nullptr;
  }
  // Items that differ may still write the same text (a move finer than a tenth of a pixel).
  write_body(session, now);
  const bool changed = body_ != sent_body_;
  seen_ = now;
  if (!changed) return nullptr;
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
