#include "shop/upgrades.hpp"

#include <string>

#include "platform/character/character.hpp"
#include "platform/engine/game.hpp"

namespace gv {
namespace {
bool owned(Game& game, std::string_view file) { return game.data().exists(game.data().file(file)); }
}  // namespace

void Tuning_loader::start() {
  if (kind_->when == Tunes::at_start_and_every_frame) tune();
}

void Tuning_loader::update() { tune(); }

void Tuning_loader::tune() {
  if (owned(game(), kind_->file)) kind_->apply(*player);
}

void Load_BulletPower::update() {
  if (!owned(game(), "/Bulletspeed.fun")) return;
  player->require<WeaponHandlerAbility>("WeaponHandlerAbility").set_enabled(true);
  bulletbutton->set_active(true);
  healthbar->set_active(true);
}

void Load_Dash_Power::start() { Dashpowerbutton->set_active(owned(game(), "/DashPower.fun")); }

void Tier_lock_loader::start() {
  if (!owned(game(), kind_->file)) {
    if (kind_->logs_missing) game().log().info("Data not found.");
    return;
  }
  lock1->set_active(false);
  if (kind_->covers == 2) lock2->set_active(false);
}

void boughted_items::start() {
  const struct {
    const char* file;
    Ref<GameObject>& marker;
  } items[] = {
      {"/TripleJump.fun", item1},  {"/Movespeed.fun", item2},       {"/Bulletspeed.fun", item3},
      {"/Jetpackpower.fun", item4}, {"/Movespeed2.fun", item5},      {"/Projectilespeed.fun", item6},
      {"/doubleprojectile.fun", item7},
  };
  for (const auto& item : items)
    if (owned(game(), item.file)) item.marker->set_active(true);
}

}  // namespace gv
