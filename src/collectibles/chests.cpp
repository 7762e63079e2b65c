/*
 * Reacts to colliders entering triggers by switching game objects and animators on or off. Some
 * handlers act only for the player tag and some for any collider. Two write the result of
 * is_hero_with_box to one part and its opposite to another, so a later entry can undo an earlier
 * one.
 */
#include "collectibles/chests.hpp"

#include "platform/engine/object.hpp"
#include "shared/tags.hpp"

namespace gv {

bool is_hero_with_box(const Collider2D& other) {
  return other.compare_tag(kPlayerTag) && other.object.require<BoxCollider2D>().enabled();
}

void Treasure_Box::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  Treasurebox->set_active(false);
  Reward_Panel->set_active(true);
}

void Trigger_Empty_Box::on_trigger_enter_2d(const Collider2D& other) {
  const bool hero = is_hero_with_box(other);
  empty_Reward->set_active(hero);
  Treasure_box->set_active(!hero);
}

void DashPowerbox_script::on_trigger_enter_2d(const Collider2D&) {
  anim->set_bool("Chest", true);
  Treasurebox->set_active(false);
  Dash_Button->set_active(true);
  Reward_Panel->set_active(true);
}

void Key_script::on_trigger_enter_2d(const Collider2D&) {
  anim->set_bool("Key", true);
  Key->set_active(false);
}

void oneKeyDoor::on_trigger_enter_2d(const Collider2D& other) {
  const bool hero = is_hero_with_box(other);
  // An entry without the player tag gives false, so the key is shown again and the animator is
  // disabled.
  Key->set_active(!hero);
  anime->set_enabled(hero);
}

void Gate::on_trigger_enter_2d(const Collider2D&) {
  Key->set_active(false);
  anime->set_enabled(true);
}

void BoxDisable::on_trigger_enter_2d(const Collider2D&) { Box->set_active(false); }

}  // namespace gv
