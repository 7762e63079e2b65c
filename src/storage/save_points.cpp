#include "storage/save_points.hpp"

#include "platform/engine/game.hpp"
#include "shared/counter_text.hpp"

namespace gv {

void Save_Player::save_level(int level) {
  save(level);
  game().log().info("Data has been saved.");
}

void Save_Player::save(int level) { Save_System::save(game(), Save_System::level_file(level), {coins->text}); }

void Label_save_point::fire() {
  save();
  game().log().info(std::string(rules_->log_line));
}

void Label_save_point::save() {
  Record_texts texts{label->text};
  if (rules_->file.type->count == 2) texts.push_back(second_label->text);
  Save_System::save(game(), rules_->file, texts);
}

void Label_save_point::start() {
  if (rules_->fires == Fires::at_start) fire();
}

void Label_save_point::on_trigger_enter_2d(const Collider2D&) {
  if (rules_->fires == Fires::on_contact) fire();
}

void Purchase_save_point::buy() {
  anime->set_enabled(true);
  i = parse_counter(coin->text.get());  // a total that is not a number ends the purchase here
  if (i < rules_->price) {
    notenoughcoin->set_active(true);
    return;
  }
  minus = i - rules_->price;  // cannot leave the range: i >= price >= 0
  // The save goes first, so a save that fails has charged nothing and confirmed nothing. It
  // copies the item label only, so the order does not change what it writes.
  save();
  coin->text = counter_text(minus);
  success->set_active(true);
  game().log().info("Data has been saved.");
}

void Purchase_save_point::save() { Save_System::save(game(), rules_->file, {item->text}); }

}  // namespace gv
