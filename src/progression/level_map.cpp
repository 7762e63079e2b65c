#include "progression/level_map.hpp"

#include <string>

#include "platform/engine/errors.hpp"
#include "platform/engine/game.hpp"
#include "shared/counter_text.hpp"
#include "storage/presence.hpp"
#include "storage/save_system.hpp"

namespace gv {
namespace {
constexpr StarThresholds kUsualStars{70, 190, 200};
// Levels 1 and 2 differ; every other level has the usual thresholds.
constexpr StarThresholds kThresholds[map_levels] = {
    {70, 150, 200}, {150, 250, 500}, kUsualStars, kUsualStars, kUsualStars, kUsualStars, kUsualStars, kUsualStars,
    kUsualStars,    kUsualStars,     kUsualStars, kUsualStars, kUsualStars, kUsualStars, kUsualStars,
};

bool level_saved(Game& game, int level) { return record_present(game, Save_System::level_file(level)); }
}  // namespace

StarThresholds map_thresholds(int level) {
  if (level < 1 || level > map_levels) throw GameError("the map has no level " + std::to_string(level));
  return kThresholds[level - 1];
}

int map_stars(int level, std::int32_t count) {
  const StarThresholds t = map_thresholds(level);
  return (count > t.star1) + (count > t.star2) + (count > t.star3);
}

void CoinDisplay::start() {
  if (!level_saved(game(), level_)) {
    game().log().info("Data not found.");
    return;
  }
  // Nothing comes back for a file of another record type or one that does not read; the label
  // then keeps the scene's text, as it does for a missing file.
  const auto record = Save_System::load<Player_data>(game(), Save_System::level_file(level_));
  if (!record) return;
  coins = record->coins;
  coin1->text = coins;
}

void MapEntry::start() {
  bool saved = false;
  if (order_ == ReadOrder::label_first) {
    // A label that is not a number ends the routine here, even when the file is missing.
    j = parse_counter(score->text.get());
    saved = level_saved(game(), level_);
  } else {
    saved = level_saved(game(), level_);
    if (saved) j = parse_counter(score->text.get());
  }
  if (!saved) {
    lock();
    return;
  }
  const int stars = map_stars(level_, j);
  if (stars == 0) return;  // not enough coins: the entry stays as the scene laid it out
  open();
  if (stars >= 2) star2->set_active(true);
  if (stars >= 3) star3->set_active(true);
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
