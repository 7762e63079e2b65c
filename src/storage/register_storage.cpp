/*
 * Registers the components that save records, so that scenes can create them by class name. Two
 * constant tables describe the label savers and the shop purchases, and one loop per table turns
 * each row into a registered class. Many scene names thus share one C++ type and differ only in
 * their rules, field names and routine name. A new saver of either kind needs a row, not a new
 * class.
 */
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/registry.hpp"
#include "storage/save_points.hpp"

namespace gv {
namespace {

// One scene class served by Label_save_point. The strings are the names the scene uses for the
// class, its fields and its routine, so renaming one here cuts the link to scenes that use it.
struct LabelSaveClass {
  const char* name;
  LabelSaveRules rules;
  const char* routine;  // nullptr: not fired by a button
  const char* label_field;
  const char* second_field;  // nullptr: one label only
};

constexpr LabelSaveClass kLabelSaveClasses[] = {
    {"Save_Level_Name",
     {record_file("/LevelName.fun"), Fires::on_call, "Level has been saved."},
     "Savelevel",
     "LevelName",
     "totalcoins"},
    {"save_level_numbers",
     {record_file("/Levname.fun"), Fires::at_start, "Level has been saved."},
     nullptr,
     "LevelName",
     nullptr},
    {"Save_Zone",
     {record_file("/Savezone1.fun"), Fires::on_call, "Data has been saved."},
     "SaveZone1",
     "zonename",
     nullptr},
    {"Save_intro_animation",
     {record_file("/introanime.fun"), Fires::on_call, "Data has been saved."},
     "Save_intro",
     "saveintrotext",
     nullptr},
    {"Save_Graphics",
     {record_file("/Graphicssettings.fun"), Fires::on_call, "Data has been saved."},
     "Save_GraphicsSettings",
     "savegraphicstext",
     nullptr},
    {"Save_Dash_Power",
     {record_file("/DashPower.fun"), Fires::on_contact, "Data has been saved."},
     nullptr,
     "Dashpower",
     nullptr},
    {"SavetoUnlockshop7",
     {record_file("/Saveunlock7.fun"), Fires::on_contact, "Level has been saved."},
     nullptr,
     "levelname",
     nullptr},
    {"Save_to_unlock12upgrades",
     {record_file("/Saveunlock12.fun"), Fires::on_contact, "Level has been saved."},
     nullptr,
     "ProjectileSpeed",
     nullptr},
};

// One shop item served by Purchase_save_point; the price comes first in its rules, then the record
// that marks the item as bought.
struct PurchaseClass {
  const char* name;
  const char* routine;
  const char* item_field;
  PurchaseRules rules;
};

// These are the same seven files boughted_items tests, so a file changed here must change there
// too. Keep the spelling of the routines: SaveMovespeed and Savemovespeed differ only in one
// capital and buy different items.
constexpr PurchaseClass kPurchaseClasses[] = {
    {"Save_TripleJump", "SaveTripleJump", "TripleJump", {1500, record_file("/TripleJump.fun")}},
    {"Save_movespeed", "SaveMovespeed", "movespeed", {2000, record_file("/Movespeed.fun")}},
    {"SaveMovespeed2", "Savemovespeed", "movespeed2", {4000, record_file("/Movespeed2.fun")}},
    {"Save_ProjectileSpeed", "SaveProjectilespeed", "Projectilespeed", {4000, record_file("/Projectilespeed.fun")}},
    {"SaveBullet", "Savebullet", "bulletupgrade", {5000, record_file("/Bulletspeed.fun")}},
    {"SaveJetpackspeed", "Savejetpackspeed", "Jetpackspeed", {12000, record_file("/Jetpackpower.fun")}},
    {"SavedoubleProjectile", "SaveDoubleProjectile", "doubleprojectile", {25000, record_file("/doubleprojectile.fun")}},
};

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_storage(Registry& r) {
  auto player = r.add<Save_Player>()
                    .doc("saves the level's coin count into that level's record file")
                    .field("coins", &Save_Player::coins, "label with the level's coin count");
  // Named one behind the level from the second on: "Saveplayer1" saves level 2.
  const auto add_level_routines = [&player]<int... K>(std::integer_sequence<int, K...>) {
    (player.routine((K == 0 ? std::string("Saveplayer") : "Saveplayer" + std::to_string(K)).c_str(),
                    &Save_Player::save_routine<K + 1>),
     ...);
  };
  // The level is a template argument, so the routines are unrolled at compile time from K = 0 to
  // kSavedLevels - 1. K = 0 gives "Saveplayer" for level 1, K = 1 gives "Saveplayer1" for level 2.
  add_level_routines(std::make_integer_sequence<int, Save_Player::kSavedLevels>{});

  for (const LabelSaveClass& c : kLabelSaveClasses) {
    // The factory outlives this loop, so it captures a pointer into the static table, which stays
    // valid for the whole program.
    const LabelSaveRules* rules = &c.rules;
    auto t = r.add<Label_save_point>(c.name, [rules] { return std::make_unique<Label_save_point>(*rules); });
    t.field(c.label_field, &Label_save_point::label);
    // Only a row with two labels exposes the second field.
    if (c.second_field) t.field(c.second_field, &Label_save_point::second_label);
    if (c.routine) t.routine(c.routine, &Label_save_point::fire);
  }

  for (const PurchaseClass& c : kPurchaseClasses) {
    // Points into the static table for the same reason as above: the factory runs after this
    // function has returned.
    const PurchaseRules* rules = &c.rules;
    r.add<Purchase_save_point>(c.name, [rules] { return std::make_unique<Purchase_save_point>(*rules); })
        .doc("a shop item: charges its price from the coin total, then saves the item")
        .field(c.item_field, &Purchase_save_point::item, "label whose text becomes the record's member")
        .field("coin", &Purchase_save_point::coin, "label with the player's coin total")
        .field("notenoughcoin", &Purchase_save_point::notenoughcoin, "shown when the total is below the price")
        .field("anime", &Purchase_save_point::anime, "the shop item's animator, enabled on every try")
        .field("success", &Purchase_save_point::success, "shown when the purchase went through")
        // scratch values of the last purchase, not read from the scene
        .field("i", &Purchase_save_point::i, "scratch: the total read from coin")
        .field("minus", &Purchase_save_point::minus, "scratch: the total after paying")
        .routine(c.routine, &Purchase_save_point::buy);
  }
}

}  // namespace gv
