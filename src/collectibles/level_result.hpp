#pragma once
// The end of a level: the new stored coin total, and the judgement of the level's count (stars on
// the result panel, or the game-over panel).
#include <cstdint>
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

// Adds the level's count (`nowcoin`) to the total stored so far (`prevcoin`) into `totalcoin`.
// Fires for any collider.
class Total_coins : public Component {
 public:
  // Editor-set.
  Ref<Label> prevcoin;
  Ref<Label> nowcoin;
  Ref<Label> totalcoin;

  // Scratch, overwritten on every entry.
  std::int32_t i = 0;
  std::int32_t j = 0;
  std::int32_t sum = 0;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

// What the result panel and the game-over check have in common: the level's count is shown in two
// labels, then read.
class ShownCount : public Component {
 public:
  // Editor-set.
  Ref<Label> scoretext;
  Ref<Label> show_score;
  Ref<Label> showcoin_score;

  // Scratch: the text copied and the count read from it.
  std::string i;
  std::int32_t j = 0;

 protected:
  // Copies the text of `scoretext` into both labels, then reads it; a bad text throws after the
  // copies are made.
  std::int32_t show_count();
};

// The result panel: shows the count once, when the panel is first shown, with two stars from 150
// and three from 190.
class score_count : public ShownCount {
 public:
  static constexpr std::int32_t two_stars = 150;
  static constexpr std::int32_t three_stars = 190;

  // Editor-set.
  Ref<GameObject> star1;
  Ref<GameObject> star2;
  Ref<GameObject> star3;

  void start() override;
};

// Shows the count and opens the game-over panel below 60. Fires for any collider.
class GameOver_script : public ShownCount {
 public:
  static constexpr std::int32_t pass_count = 60;

  // Editor-set.
  Ref<GameObject> Gameover;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

}  // namespace gv
