/*
 * Turns saved purchases into scene changes by testing record files. Checks made in start() are not
 * repeated here, while those in update() go through Kept_presence and so notice a file that
 * appears while the scene runs.
 */
#include "shop/upgrades.hpp"

#include <string>

#include "platform/character/character.hpp"
#include "platform/engine/game.hpp"
#include "storage/presence.hpp"

namespace gv {
void Tuning_loader::start() {
  // Both kinds write from update(); this one also has its value in place before the first frame.
  if (kind_->when == Tunes::at_start_and_every_frame) tune();
}

void Load_BulletPower::update() {
  if (!owned_(*this, record_file("/Bulletspeed.fun"))) return;
  player->require<WeaponHandlerAbility>().set_enabled(true);
  bulletbutton->set_active(true);
  healthbar->set_active(true);
}

void Load_Dash_Power::start() { Dashpowerbutton->set_active(record_present(game(), record_file("/DashPower.fun"))); }

void Tier_lock_loader::start() {
  // Both calls give the same answer; record_found also logs a missing file.
  if (!(kind_->logs_missing ? record_found(game(), kind_->file) : record_present(game(), kind_->file))) return;
  lock1->set_active(false);
  // With covers at 1, lock2 is never touched, so it may stay unset.
  if (kind_->covers == 2) lock2->set_active(false);
}

void boughted_items::start() {
  // Markers follow their numbers, not upgrade families: Movespeed.fun is item2, but Movespeed2.fun
  // is item5.
  const struct {
    const Record_file& file;
    Ref<GameObject>& marker;
  } items[] = {
      {record_file("/TripleJump.fun"), item1},       {record_file("/Movespeed.fun"), item2},
      {record_file("/Bulletspeed.fun"), item3},      {record_file("/Jetpackpower.fun"), item4},
      {record_file("/Movespeed2.fun"), item5},       {record_file("/Projectilespeed.fun"), item6},
      {record_file("/doubleprojectile.fun"), item7},
  };
  for (const auto& item : items)
    if (record_present(game(), item.file)) item.marker->set_active(true);
}

}  // namespace gv
