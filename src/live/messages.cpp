/*
 * Turns the text a page sends into a typed message, or into a sentence saying why it is refused.
 * The entry point checks size and JSON shape, then picks a reader by the key it finds, and that
 * reader checks the remaining keys and values before building its message. Refusals travel as the
 * string alternative of the returned variant, so bad input is reported without an exception. No
 * state is kept between calls; the only shared data are constant tables.
 */
#include "live/messages.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace gv::live {

namespace {

using nlohmann::json;

// Coordinates and wheel steps beyond this are no screen's: refused rather than carried into the game.
constexpr double kMaxCoordinate = 100'000;

// The type test comes first because get<double>() throws on a value that is not a number. The
// limit is inclusive and applies to both signs: -100000 passes, 100000.5 does not.
bool finite_number(const json& j, double limit) {
  return j.is_number() && std::isfinite(j.get<double>()) && std::fabs(j.get<double>()) <= limit;
}

// Refuses keys other than `allowed`, so a misspelt one is not silently ignored.
std::string only_keys(const json& j, std::initializer_list<const char*> allowed) {
  // An empty result means that every key is allowed; otherwise the first stranger found is named,
  // quoted and escaped by dump.
  for (const auto& item : j.items()) {
    const std::string& key = item.key();
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      return "unknown key " + json(key).dump(-1, ' ', false, json::error_handler_t::replace);
  }
  return {};
}

std::string one_of(const std::array<std::string_view, 7>& names) {
  std::string out;
  for (std::string_view n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out;
}

// Like the other readers, needs its own key to be present, which read_message checks: operator[]
// on a const json must not be given a missing key.
std::variant<Message, std::string> key_message(const json& j) {
  if (auto why = only_keys(j, {"key", "down"}); !why.empty()) return why;
  const json& key = j["key"];
  const auto& keys = live_keys();
  if (!key.is_string() || std::find(keys.begin(), keys.end(), key.get<std::string>()) == keys.end())
    return "\"key\" is one of " + one_of(keys);
  if (!j.contains("down") || !j["down"].is_boolean()) return "\"down\" must be true or false";
  return KeyMessage{key.get<std::string>(), j["down"].get<bool>()};
}

std::variant<Message, std::string> pointer_message(const json& j) {
  if (auto why = only_keys(j, {"pointer", "at"}); !why.empty()) return why;
  static const std::pair<const char*, PointerMessage::Phase> kPhases[] = {
      {"down", PointerMessage::Phase::down}, {"move", PointerMessage::Phase::move}, {"up", PointerMessage::Phase::up}};
  const json& phase = j["pointer"];
  // A phase that is not a string matches no entry, so it gets the same refusal as an unknown word.
  const auto it = std::find_if(std::begin(kPhases), std::end(kPhases),
                               [&](const auto& p) { return phase.is_string() && phase.get<std::string>() == p.first; });
  if (it == std::end(kPhases)) return "\"pointer\" is \"down\", \"move\" or \"up\"";
  // An absent "at" becomes null here and fails the array test below.
  const json at = j.value("at", json());
  if (!at.is_array() || at.size() != 2 || !finite_number(at[0], kMaxCoordinate) ||
      !finite_number(at[1], kMaxCoordinate))
    return "\"at\" must be two numbers [x, y] in pixels of the tap screen";
  return PointerMessage{it->second, {at[0].get<float>(), at[1].get<float>()}};
}

std::variant<Message, std::string> wheel_message(const json& j) {
  if (auto why = only_keys(j, {"wheel"}); !why.empty()) return why;
  if (!finite_number(j["wheel"], kMaxCoordinate)) return "\"wheel\" must be a number";
  return WheelMessage{j["wheel"].get<float>()};
}

std::variant<Message, std::string> ad_message(const json& j) {
  if (auto why = only_keys(j, {"ad"}); !why.empty()) return why;
  const json& action = j["ad"];
  // A json value that is not a string equals neither literal, so no type test is needed before
  // get.
  if (action != "close" && action != "watch") return "\"ad\" is \"close\" or \"watch\"";
  return AdMessage{action.get<std::string>()};
}

std::variant<Message, std::string> control_message(const json& j) {
  static const std::pair<const char*, ControlMessage::Kind> kKinds[] = {{"pause", ControlMessage::Kind::pause},
                                                                        {"resume", ControlMessage::Kind::resume},
                                                                        {"step", ControlMessage::Kind::step},
                                                                        {"speed", ControlMessage::Kind::speed}};
  const json& kind = j["control"];
  const auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                               [&](const auto& k) { return kind.is_string() && kind.get<std::string>() == k.first; });
  if (it == std::end(kKinds)) return "\"control\" is \"pause\", \"resume\", \"step\" or \"speed\"";
  // Only "speed" takes a second key: {"control": "pause", "speed": 2} is refused.
  if (it->second != ControlMessage::Kind::speed) {
    if (auto why = only_keys(j, {"control"}); !why.empty()) return why;
    return ControlMessage{it->second};
  }
  if (auto why = only_keys(j, {"control", "speed"}); !why.empty()) return why;
  const json speed = j.value("speed", json());
  // finite_number bounds the size only, so -8 passes it and is stopped by the minimum.
  if (!finite_number(speed, kMaxSpeed) || speed.get<double>() < kMinSpeed)
    return "\"speed\" must be a number from 0.25 to 8";
  return ControlMessage{ControlMessage::Kind::speed, speed.get<double>()};
}

}  // namespace

const std::array<std::string_view, 7>& live_keys() {
  // Walking, jumping, shooting and dashing, as the character framework reads them.
  static constexpr std::array<std::string_view, 7> keys{"LeftArrow", "RightArrow",  "UpArrow",  "DownArrow",
                                                        "Space",     "LeftControl", "LeftShift"};
  return keys;
}

std::variant<Message, std::string> read_message(std::string_view text) {
  // Checked before parsing, so an oversized text costs no parse; exactly 1024 bytes is still
  // accepted.
  if (text.size() > kMaxMessageBytes) return "a message is at most " + std::to_string(kMaxMessageBytes) + " bytes";
  // No exceptions from the parser: a page's bytes are not trusted to be JSON, or UTF-8.
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return "a message is one JSON object";
  static const std::pair<const char*, std::variant<Message, std::string> (*)(const json&)> kKinds[] = {
      {"key", key_message},
      {"pointer", pointer_message},
      {"wheel", wheel_message},
      {"ad", ad_message},
      {"control", control_message}};
  // The first kind present wins, in table order. A message with both "key" and "pointer" goes to
  // key_message, which refuses "pointer" as unknown, so two kinds never mix.
  for (const auto& [name, read] : kKinds)
    if (j.contains(name)) return read(j);
  return "a message has one of the keys key, pointer, wheel, ad, control";
}

}  // namespace gv::live
