#include "progression/level_map.hpp"

#include "collectibles/counter_text.hpp"
#include "platform/engine/game.hpp"
#include "storage/save_system.hpp"

namespace gv {
namespace {
bool level_saved(Game& game, int level) {
  return game.data().exists(game.data().file(Save_System::level_file(level)));
}
}  // namespace

void CoinDisplay::start() {
  if (!level_saved(game(), level_)) {
    game().log().info("Data not found.");
    return;
  }
  // Nothing comes back for a file of another record type or one that does not read; the label
  // then keeps the scene's text, as it does for a missing file.
  const auto record = Save_System::load_level_coins(game(), level_);
  if (!record) return;
  coins = record->coins;
  coin1->text = coins;
}

void MapEntry::start() {
  bool saved = false;
  if (order_ == ReadOrder::label_first) {
    // A label that is not a number ends the routine here, even when the file is missing.
    j = parse_counter(score->text);
    saved = level_saved(game(), level_);
  } else {
    saved = level_saved(game(), level_);
    if (saved) j = parse_counter(score->text);
  }
  if (!saved) {
    lock();
    return;
  }
  if (j <= thresholds_.star1) return;  // not enough coins: the entry stays as the scene laid it out
  open();
  if (j > thresholds_.star2) star2->set_active(true);
  if (j > thresholds_.star3) star3->set_active(true);
}

void MapEntry::lock() {
  Unlock_Level->interactable = false;
  Unlock_text->set_active(false);
  img->set_active(true);
}

void MapEntry::open() {
  score_text->set_active(true);
  score_ui->set_active(true);
  Unlock_Level->interactable = true;
  Unlock_text->set_active(true);
  img->set_active(false);
  star1->set_active(true);
}

}  // namespace gv
