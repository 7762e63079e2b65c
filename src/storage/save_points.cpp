#include "storage/save_points.hpp"

#include "shared/counter_text.hpp"
#include "platform/engine/game.hpp"

namespace gv {

void Save_Player::save_level(int level) {
  Save_System::save_level_coins(*this, level);
  game().log().info("Data has been saved.");
}

void Label_save_point::fire() {
  kind_->save(*this);
  game().log().info(std::string(kind_->log_line));
}

void Label_save_point::start() {
  if (kind_->fires == Fires::at_start) fire();
}

void Label_save_point::on_trigger_enter_2d(const Collider2D&) {
  if (kind_->fires == Fires::on_contact) fire();
}

void Purchase_save_point::buy() {
  anime->set_enabled(true);
  i = parse_counter(coin->text);  // a total that is not a number ends the purchase here
  if (i < kind_->price) {
    notenoughcoin->set_active(true);
    return;
  }
  minus = i - kind_->price;  // cannot leave the range: i >= price >= 0
  // The save goes first, so a save that fails has charged nothing and confirmed nothing. It
  // copies the item label only, so the order does not change what it writes.
  kind_->save(*this);
  coin->text = counter_text(minus);
  success->set_active(true);
  game().log().info("Data has been saved.");
}

}  // namespace gv
