#pragma once
// Coin and diamond pickups, the running coin sum of a level, the coin sound, the reset at level
// start, coins that come back, and a label held at a fixed number at scene start.
#include <cstdint>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/sequence.hpp"
#include "shared/counter_text.hpp"

namespace gv {

// A pickup that adds its amount to the running sum when the hero touches it and shows the sum in
// its label every frame. Coins (10) and diamonds (50) are the same component; the registry makes
// "Diamondaddition" with the larger amount.
class coinsaddition : public Component {
 public:
  static constexpr std::int32_t coin_value = 10;
  static constexpr std::int32_t diamond_value = 50;

  // The running sum is class-level: one per running game, shared by every coin and diamond of
  // every scene, kept across scene changes, never saved.
  struct Statics {
    std::int32_t cointsum = 0;
  };
  // The one way to read or reset the running sum from anywhere.
  static std::int32_t& cointsum(Game& game);

  explicit coinsaddition(std::int32_t amount = coin_value) : amount_(amount) {}

  // Editor-set.
  Ref<Label> cointext;

  void on_trigger_enter_2d(const Collider2D& other) override;
  // Inline, so that the frame's run over the counters has it in its loop.
  void update() override { shown_.show(cointext->text, *(sum_ ? sum_ : find_sum())); }

  std::int32_t amount() const { return amount_; }

 private:
  // The game's running sum lives as long as the game, at one place: found once, at the first
  // frame, instead of every frame.
  [[gnu::noinline]] const std::int32_t* find_sum();
  std::int32_t amount_;
  const std::int32_t* sum_ = nullptr;
  ShownNumber shown_;
};

// Plays the coin sound by switching the audio source of `Coin` on.
class coinFX : public Component {
 public:
  // Editor-set.
  Ref<GameObject> Coin;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// Level start: the running sum and a label go back to zero.
class start_to_zero : public Component {
 public:
  // Editor-set.
  Ref<Label> scoretext;

  void start() override;
  // Button-bound: clears the label only; the running sum keeps its value.
  void Textzero();
};

// Brings the coins of its list back 3 real seconds after each entry of the hero, and holds the
// spikes solid meanwhile. Every entry starts its own sequence; they never cancel each other.
class Coin_Respawn : public Component {
 public:
  static constexpr double respawn_seconds = 3;

  // Editor-set.
  std::vector<Ref<GameObject>> coins;
  Ref<GameObject> spikes;

  void on_trigger_enter_2d(const Collider2D& other) override;

 private:
  Sequence coin();
  void set_spikes_trigger(bool trigger);
};

// Writes a fixed number into a label every frame until the `Score_Point` of `script` is switched
// off, 3 real seconds after the start.
class Score_Point : public Component {
 public:
  static constexpr double hold_seconds = 3;

  // Editor-set.
  Ref<Label> coin;
  std::int32_t i = 0;
  Ref<GameObject> script;

  void start() override;
  void update() override;

 private:
  Sequence enablescript();
  ShownNumber shown_;
};

}  // namespace gv
