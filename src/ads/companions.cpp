/*
 * Runs a reward countdown on two separate clocks: the button unlocks from a sequence that waits in
 * real seconds, while the shown time falls each frame by the game's delta time. The two can
 * therefore end at different moments.
 */
#include "ads/companions.hpp"

#include <cmath>

#include "platform/engine/game.hpp"

namespace gv {

void Five_Sec_ads::start() { start_sequence("ButtonVisible", ButtonVisible()); }

Sequence Five_Sec_ads::ButtonVisible() {
  co_await wait_real_seconds(button_seconds);
  rewardbutton->interactable = true;
}

void Five_Sec_ads::update() {
  if (timeRemaining > 0) {
    timeRemaining -= static_cast<float>(game().delta_time());
    countdown->text = whole_seconds(timeRemaining);
  }
  // At 0 too: a countdown that lands on 0 exactly stops there and would never go below it.
  if (timeRemaining <= 0) waitbutt->set_active(false);
}

std::string whole_seconds(float seconds) {
  const double whole = std::round(static_cast<double>(seconds));  // halves away from zero
  if (!std::isfinite(whole)) return std::isnan(whole) ? "NaN" : whole > 0 ? "Infinity" : "-Infinity";
  // Catches negative zero too: -0.3 rounds to -0, which equals 0 but would print as "-0".
  if (whole == 0) return "0";
  // The largest float has 39 digits, so 64 characters hold any finite value.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f", whole);
  return buf;
}

void Rewardads::awake() { anim = object().get_component<Animator>(); }

void Rewardads::on_trigger_enter_2d(const Collider2D&) { anim->set_bool("Chest", true); }

void Rewardads::on_collision_enter_2d(const Collider2D&) { anim->set_bool("Key", true); }

}  // namespace gv
