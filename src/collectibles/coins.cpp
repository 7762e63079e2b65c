/*
 * Runs the coin pickups, the shared running sum, the reset at level start and two timed sequences.
 * Pickups add to one sum held in the game's statics, start_to_zero clears that same sum, and each
 * counter reads it through a pointer kept from its first frame.
 */
#include "collectibles/coins.hpp"

#include "platform/engine/game.hpp"
#include "shared/counter_text.hpp"
#include "shared/tags.hpp"

namespace gv {

std::int32_t& coinsaddition::cointsum(Game& game) { return game.statics<Statics>().cointsum; }

void coinsaddition::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  std::int32_t& sum = cointsum(game());
  sum = add_coins(sum, amount_);
}

// Stores the address, not the value, so later additions and resets show through the same pointer.
const std::int32_t* coinsaddition::find_sum() { return sum_ = &cointsum(game()); }

void coinFX::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  Coin->require<AudioSource>().set_enabled(true);
}

void start_to_zero::start() {
  coinsaddition::cointsum(game()) = 0;
  scoretext->text = "0";
}

void start_to_zero::Textzero() { scoretext->text = "0"; }

void Coin_Respawn::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  start_sequence("coin", coin());
  game().log().info("This on");
  set_spikes_trigger(false);
}

void Coin_Respawn::set_spikes_trigger(bool trigger) { spikes->require<BoxCollider2D>().set_is_trigger(trigger); }

Sequence Coin_Respawn::coin() {
  // Entries at 0 s and 2 s start two sequences: the first shows the coins and makes the spikes a
  // trigger at 3 s, the second does so again at 5 s.
  co_await wait_real_seconds(respawn_seconds);
  for (const Ref<GameObject>& c : coins) c->set_active(true);
  set_spikes_trigger(true);
}

void Score_Point::start() { start_sequence("enablescript", enablescript()); }

void Score_Point::update() { shown_.show(coin->text, i); }

Sequence Score_Point::enablescript() {
  co_await wait_real_seconds(hold_seconds);
  script->require<Score_Point>().set_enabled(false);
}

}  // namespace gv
