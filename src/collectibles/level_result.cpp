/*
 * Reads counts out of label texts at the end of a level, then writes the new total, shows the
 * stars or opens the game-over panel.
 */
#include "collectibles/level_result.hpp"

#include "platform/engine/object.hpp"
#include "shared/counter_text.hpp"

namespace gv {

void Total_coins::on_trigger_enter_2d(const Collider2D&) {
  i = parse_counter(prevcoin->text.get());
  j = parse_counter(nowcoin->text.get());
  // Both texts are parsed before the total is written, so a bad one leaves totalcoin as it was.
  sum = add_coins(i, j);
  totalcoin->text = counter_text(sum);
}

std::int32_t ShownCount::show_count() {
  i = scoretext->text;
  show_score->text = i;
  showcoin_score->text = i;
  j = parse_counter(i);
  return j;
}

void score_count::start() {
  const std::int32_t count = show_count();
  // A count of 170 shows two stars; below 150 no star is touched.
  if (count >= three_stars) {
    star1->set_active(true);
    star2->set_active(true);
    star3->set_active(true);
  } else if (count >= two_stars) {
    star1->set_active(true);
    star2->set_active(true);
  }
}

void GameOver_script::on_trigger_enter_2d(const Collider2D&) {
  if (show_count() < pass_count) Gameover->set_active(true);
}

}  // namespace gv
