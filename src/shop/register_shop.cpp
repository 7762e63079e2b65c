/*
 * Registers the shop's component types, most of them from two tables. Each table row turns one C++
 * loader class into a separate named type: the row supplies the name and the rules, and a factory
 * built from it makes the loader with those rules. The remaining loaders have a class each and are
 * registered one by one. Adding another variant of a table-driven loader takes a new row and no
 * new class.
 */
#include <memory>

#include "platform/character/character.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/registry.hpp"
#include "shop/upgrades.hpp"

namespace gv {
namespace {

// One row per named type. The rows are constexpr, so the rules, including the record_file() lookup
// and the setter lambdas, must stay usable in constant expressions; a lambda that captured
// run-time state would not compile there.
struct TuningClass {
  const char* name;
  TuningRules kind;
  const char* doc;
};

// The six tuning components: record file, when it writes, and the value it writes.
constexpr TuningClass kTuningClasses[] = {
    {"Load_movespeed",
     {record_file("/Movespeed.fun"), Tunes::every_frame,
      [](GameObject& p) { p.require<HeroController>().set_speed_factor(1.5f); }},
     "with /Movespeed.fun: the hero controller's speed factor is 1.5, every frame"},
    {"Loadmovespeed2",
     {record_file("/Movespeed2.fun"), Tunes::at_start_and_every_frame,
      [](GameObject& p) { p.require<HeroController>().set_speed_factor(2.0f); }},
     "with /Movespeed2.fun: the hero controller's speed factor is 2, at start and every frame"},
    {"Load_TripleJump",
     {record_file("/TripleJump.fun"), Tunes::at_start_and_every_frame,
      [](GameObject& p) { p.require<JumpAbility>().set_number_of_jumps(3); }},
     "with /TripleJump.fun: three jumps, at start and every frame"},
    {"Load_Jetpack_increase1",
     {record_file("/Jetpackpower.fun"), Tunes::every_frame,
      [](GameObject& p) { p.require<JetpackAbility>().set_refuel_speed(2.5f); }},
     "with /Jetpackpower.fun: the jetpack's refuel speed is 2.5, every frame"},
    {"Load_ProjectileSpeed",
     {record_file("/Projectilespeed.fun"), Tunes::every_frame,
      [](GameObject& p) { p.require<ProjectileWeapon>().set_reload_time(2.5f); }},
     "with /Projectilespeed.fun: the projectile weapon's reload time is 2.5 s, every frame"},
    {"Load_Doubleprojectile",
     {record_file("/doubleprojectile.fun"), Tunes::every_frame,
      [](GameObject& p) { p.require<ProjectileWeapon>().set_ammo_per_shot(2); }},
     "with /doubleprojectile.fun: the projectile weapon uses 2 ammunition per shot, every frame"},
};

// The two field names vary by row although they bind to the same members, lock1 and lock2, of
// Tier_lock_loader.
struct TierLockClass {
  const char* name;
  TierLockRules kind;
  const char* lock1_field;
  const char* lock2_field;  // nullptr: one cover
};

// The first two types read the same record file, so a change to that name must be made in both
// rows. They differ in the last flag and in their field names: lock1 is "shopunlock1" in one and
// "Unlock1" in the other.
constexpr TierLockClass kTierLockClasses[] = {
    {"Load_Unlock7shop", {record_file("/Saveunlock7.fun"), 2, false}, "shopunlock1", "shopunlock2"},
    {"LoadSaveto7", {record_file("/Saveunlock7.fun"), 2, true}, "Unlock1", "Unlock2"},
    {"LoadUnlock12upgrades", {record_file("/Saveunlock12.fun"), 1, true}, "Unlock12", nullptr},
};

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_shop(Registry& r) {
  for (const TuningClass& c : kTuningClasses) {
    // The factory outlives this loop, so it captures a pointer to the table row, which has static
    // storage, and not the loop's reference.
    const TuningRules* kind = &c.kind;
    r.add<Tuning_loader>(c.name, [kind] { return std::make_unique<Tuning_loader>(*kind); })
        .doc(c.doc)
        .field("player", &Tuning_loader::player, "carries the framework part being tuned");
  }
  r.add<Load_BulletPower>()
      .doc("with /Bulletspeed.fun: arms the hero and shows the shoot button and health bar, every frame")
      .field("player", &Load_BulletPower::player, "carries the weapon handler ability")
      .field("bulletbutton", &Load_BulletPower::bulletbutton, "the shoot button")
      .field("healthbar", &Load_BulletPower::healthbar);
  r.add<Load_Dash_Power>()
      .doc("shows the dash button with /DashPower.fun and hides it without")
      .field("Dashpowerbutton", &Load_Dash_Power::Dashpowerbutton);
  for (const TierLockClass& c : kTierLockClasses) {
    const TierLockRules* kind = &c.kind;
    // The result is kept in a variable because the second field is added only for some rows.
    auto t = r.add<Tier_lock_loader>(c.name, [kind] {
                return std::make_unique<Tier_lock_loader>(*kind);
              }).doc("shop: takes a tier's lock covers off once its record file exists");
    t.field(c.lock1_field, &Tier_lock_loader::lock1, "lock cover");
    // For LoadUnlock12upgrades the name is null, so that type is registered with a single field
    // and lock2 has no name there.
    if (c.lock2_field) t.field(c.lock2_field, &Tier_lock_loader::lock2, "lock cover");
  }
  r.add<boughted_items>()
      .doc("shop: shows the bought marker of every owned item")
      .field("item1", &boughted_items::item1, "triple jump")
      .field("item2", &boughted_items::item2, "move speed")
      .field("item3", &boughted_items::item3, "bullet power")
      .field("item4", &boughted_items::item4, "jetpack")
      .field("item5", &boughted_items::item5, "move speed 2")
      .field("item6", &boughted_items::item6, "projectile speed")
      .field("item7", &boughted_items::item7, "double projectile");
}

}  // namespace gv
