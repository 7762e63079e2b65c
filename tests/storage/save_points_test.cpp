// Save points: which file each firing writes, the two log lines of a save, trigger and start-up
// firing, and the shop purchases with their prices and order of steps.
#include "storage/save_points.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/engine/errors.hpp"
#include "storage/format/record_format.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const Lines kDataSaved = {"data has been saved", "Data has been saved."};
const Lines kLevelSaved = {"data has been saved", "Level has been saved."};

// Throws on a file that does not decode, so the test ends with the file's name and the decoder's
// reason and the empty optional is not dereferenced.
format::Record record_in(TestGame& g, const std::string& file) {
  auto decoded = format::decode(g.file(file));
  if (!decoded.record) throw std::runtime_error(file + ": " + decoded.error);
  return *decoded.record;
}

// Counts completed replaces of the data folder.
struct WriteCounter {
  int writes = 0;
  // The hook captures this object, so a counter must outlive the saves made after it. It sees only
  // those, which is why the tests create it after the start or the reset. It returns normally, so
  // the replace goes on.
  explicit WriteCounter(TestGame& g) {
    g.data().set_fault_hook([this](DataFolder::ReplaceStage s) {
      if (s == DataFolder::ReplaceStage::synced) ++writes;
    });
  }
};

// Save points name their labels by object. The Text label is shared by six of them, so one
// set_label changes what each would write. The object called Player carries a save point, while
// the one tagged Player is Hero. Thing has neither tag nor components, an entrant that a filter on
// tags would stop.
const char* kLevel = R"({"name": "Level1", "objects": [
  {"name": "Hero", "tag": "Player", "components": [{"type": "BoxCollider2D"}]},
  {"name": "Enemy", "tag": "Enemy", "components": [{"type": "BoxCollider2D"}]},
  {"name": "Thing"},
  {"name": "Coins", "components": [{"type": "Label", "fields": {"text": "150"}}]},
  {"name": "Name", "components": [{"type": "Label", "fields": {"text": "Level1"}}]},
  {"name": "Total", "components": [{"type": "Label", "fields": {"text": "2310"}}]},
  {"name": "Text", "components": [{"type": "Label", "fields": {"text": "seen"}}]},
  {"name": "Player", "components": [{"type": "Save_Player", "fields": {"coins": "Coins"}}]},
  {"name": "Levnum", "components": [{"type": "save_level_numbers", "fields": {"LevelName": "Name"}}]},
  {"name": "LevelName", "components": [{"type": "Save_Level_Name", "fields": {"LevelName": "Name", "totalcoins": "Total"}}]},
  {"name": "Zone", "components": [{"type": "Save_Zone", "fields": {"zonename": "Text"}}]},
  {"name": "Intro", "components": [{"type": "Save_intro_animation", "fields": {"saveintrotext": "Text"}}]},
  {"name": "Graphics", "components": [{"type": "Save_Graphics", "fields": {"savegraphicstext": "Text"}}]},
  {"name": "Dash", "components": [{"type": "Save_Dash_Power", "fields": {"Dashpower": "Text"}}]},
  {"name": "Unlock7", "components": [{"type": "SavetoUnlockshop7", "fields": {"levelname": "Text"}}]},
  {"name": "Unlock12", "components": [{"type": "Save_to_unlock12upgrades", "fields": {"ProjectileSpeed": "Text"}}]}
]})";

const char* kLevel2 = R"({"name": "Level2", "objects": [
  {"name": "Name", "components": [{"type": "Label", "fields": {"text": "Level2"}}]},
  {"name": "Levnum", "components": [{"type": "save_level_numbers", "fields": {"LevelName": "Name"}}]}
]})";

TEST(SavePoints, SavePlayerRoutineKWritesTheFileOfLevelKPlusOne) {
  TestGame g({kLevel});
  g.start("Level1");
  // k = 0 is Saveplayer, without a number, and writes /Level1.fun; k = 13 is Saveplayer13 and
  // writes /Level14.fun.
  for (int k = 0; k <= 13; ++k) {
    const std::string routine = k == 0 ? "Saveplayer" : "Saveplayer" + std::to_string(k);
    const std::string file = "/Level" + std::to_string(k + 1) + ".fun";
    SCOPED_TRACE(routine);
    // Clears the /Levname.fun of the start-up save and the file of the round before, so the set
    // compared below holds just this call's work.
    testing::clear_folder(g.folder());
    g.new_lines();
    // A different amount per round, 100 to 113, shows that the label is read when the routine
    // runs, not once at the start.
    g.set_label("Coins", std::to_string(100 + k));
    g.call("Player", "Save_Player", routine);
    EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{file});
    EXPECT_EQ(g.new_lines(), kDataSaved);
    EXPECT_EQ(record_in(g, file), (format::Record{"Player_data", {{"coins", std::to_string(100 + k)}}}));
  }
  // The numbering ends at 13, so /Level15.fun, though a record file, has no routine that follows
  // this pattern.
  EXPECT_EQ(g.object("Player").component_named("Save_Player")->type().routine("Saveplayer14"), nullptr);
}

TEST(SavePoints, EachPlainSavePointWritesItsFileThenItsOwnLine) {
  struct Case {
    const char* object;
    const char* type;
    const char* routine;  // nullptr: fired by a collider entering
    const char* file;
    format::Record record;
    const Lines& lines;
  };
  // The second log line goes with the class: the level name and the two unlock points end with the
  // Level line, the other four with the Data line. Record members need not have the component's
  // field names; the label in saveintrotext, for one, is saved as introanime.
  const std::vector<Case> cases = {
      {"LevelName",
       "Save_Level_Name",
       "Savelevel",
       "/LevelName.fun",
       {"Level_Data", {{"Levelname", "Level1"}, {"Totalcoins", "2310"}}},
       kLevelSaved},
      {"Zone", "Save_Zone", "SaveZone1", "/Savezone1.fun", {"Zone_data", {{"zonename", "seen"}}}, kDataSaved},
      {"Intro",
       "Save_intro_animation",
       "Save_intro",
       "/introanime.fun",
       {"intro_anime_data", {{"introanime", "seen"}}},
       kDataSaved},
      {"Graphics",
       "Save_Graphics",
       "Save_GraphicsSettings",
       "/Graphicssettings.fun",
       {"Graphics_Data", {{"graphictext", "seen"}}},
       kDataSaved},
      {"Dash", "Save_Dash_Power", nullptr, "/DashPower.fun", {"Dash_Power_data", {{"Dash_Power", "seen"}}}, kDataSaved},
      {"Unlock7",
       "SavetoUnlockshop7",
       nullptr,
       "/Saveunlock7.fun",
       {"Unlock7shop_data", {{"levelname", "seen"}}},
       kLevelSaved},
      {"Unlock12",
       "Save_to_unlock12upgrades",
       nullptr,
       "/Saveunlock12.fun",
       {"Savetounlock12data", {{"Projectilespeed", "seen"}}},
       kLevelSaved},
  };
  TestGame g({kLevel});
  g.start("Level1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    testing::clear_folder(g.folder());
    g.new_lines();
    // Hero has a collider and the Player tag, and even so nothing may be written or logged by a
    // save point that waits for its routine.
    if (c.routine) {
      // Only the trigger save points react to colliders.
      g.trigger(c.object, "Hero");
      EXPECT_TRUE(testing::files_in(g.folder()).empty());
      EXPECT_TRUE(g.new_lines().empty());
    }
    // Trigger points get Thing, with no tag and no components, so a save here shows that they do
    // not filter who enters.
    if (c.routine)
      g.call(c.object, c.type, c.routine);
    else
      g.trigger(c.object, "Thing");
    EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{c.file});
    EXPECT_EQ(g.new_lines(), c.lines);
    EXPECT_EQ(record_in(g, c.file), c.record);
  }
}

TEST(SavePoints, ATriggerSavePointRewritesItsFileForEveryColliderThatEnters) {
  TestGame g({kLevel});
  g.start("Level1");
  // Created after the start, so the save of /Levname.fun that the start makes is not among the
  // three counted.
  WriteCounter counter(g);
  g.new_lines();
  for (const char* entrant : {"Hero", "Enemy", "Thing"}) {
    g.set_label("Text", std::string("touched by ") + entrant);
    g.trigger("Dash", entrant);
    EXPECT_EQ(record_in(g, "/DashPower.fun").members[0].second, std::string("touched by ") + entrant);
  }
  EXPECT_EQ(counter.writes, 3);
  EXPECT_EQ(g.new_lines(),
            (Lines{kDataSaved[0], kDataSaved[1], kDataSaved[0], kDataSaved[1], kDataSaved[0], kDataSaved[1]}));
}

TEST(SavePoints, SaveLevelNumbersRewritesLevnameEveryTimeItsSceneLoads) {
  TestGame g({kLevel, kLevel2});
  g.start("Level1");
  // Nothing was called or triggered yet: loading the scene alone made this save.
  EXPECT_EQ(record_in(g, "/Levname.fun"), (format::Record{"save_Level_numbers_data", {{"Levelname", "Level1"}}}));
  EXPECT_EQ(g.new_lines(), kLevelSaved);
  // Level1 comes twice in a row, so a reload of the running scene must save again too. The record
  // is the same both times there, and the log lines alone show the second save.
  for (const char* scene : {"Level2", "Level1", "Level1"}) {
    SCOPED_TRACE(scene);
    g.game().load_scene(scene);
    g.frames(1);
    EXPECT_EQ(record_in(g, "/Levname.fun").members[0].second, scene);
    EXPECT_EQ(g.new_lines(), kLevelSaved);
  }
  g.frames(3);  // once per load, not per frame
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(SavePoints, ASaveThatFailsOnTheLevelsSaveButtonEndsThePress) {
  // The sample level's save button saves the coins, then the level name and total.
  std::ifstream in(std::string(GLINTVALE_GAME_DIR) + "/scenes/level1.json");
  TestGame g({std::string(std::istreambuf_iterator<char>(in), {})});
  g.start("Level1");
  g.object("ResultPanel").set_active(true);
  g.new_lines();
  // Set after the start, so the start-up save went through; from here a replace fails at the
  // written stage.
  g.data().set_fault_hook([](DataFolder::ReplaceStage s) {
    if (s == DataFolder::ReplaceStage::written) throw IoError("disk full");
  });
  g.press("SaveButton");
  // One press runs both saves in order. The first throws, which becomes a single error line, and
  // the second is not reached: neither its lines nor /LevelName.fun appear. The /Levname.fun found
  // below is from the start-up save.
  EXPECT_EQ(g.new_lines(), Lines{"error: Save_Player on 'LevelManager', Saveplayer: disk full"});
  EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{"/Levname.fun"});
}

// ---- shop purchases ----

const char* kShop = R"({"name": "Shop", "objects": [
  {"name": "Wallet", "components": [{"type": "Label", "fields": {"text": "0"}}]},
  {"name": "Item", "components": [{"type": "Label", "fields": {"text": "owned"}}]},
  {"name": "Notice", "active": false},
  {"name": "Done", "active": false},
  {"name": "Anim", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Triple", "components": [{"type": "Save_TripleJump", "fields": {"TripleJump": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]},
  {"name": "Speed", "components": [{"type": "Save_movespeed", "fields": {"movespeed": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]},
  {"name": "Speed2", "components": [{"type": "SaveMovespeed2", "fields": {"movespeed2": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]},
  {"name": "Projectile", "components": [{"type": "Save_ProjectileSpeed", "fields": {"Projectilespeed": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]},
  {"name": "Bullet", "components": [{"type": "SaveBullet", "fields": {"bulletupgrade": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]},
  {"name": "Jetpack", "components": [{"type": "SaveJetpackspeed", "fields": {"Jetpackspeed": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]},
  {"name": "Double", "components": [{"type": "SavedoubleProjectile", "fields": {"doubleprojectile": "Item", "coin": "Wallet", "notenoughcoin": "Notice", "anime": "Anim", "success": "Done"}}]}
]})";

// Starts the scene in its constructor and is then used as the game itself. The wallet opens at 0,
// so a test calls reset with a total before it buys.
struct Shop : TestGame {
  Shop() : TestGame({kShop}) { start("Shop"); }
  // Puts the scene back as the shop opens, with `total` coins.
  void reset(const std::string& total) {
    testing::clear_folder(folder());
    set_label("Wallet", total);
    object("Notice").set_active(false);
    object("Done").set_active(false);
    // A purchase enables the Animator whether it succeeds or not, so without this the next check
    // would pass on the state of the run before.
    component<Animator>("Anim").set_enabled(false);
    new_lines();
  }
  bool anime_enabled() { return component<Animator>("Anim").enabled(); }
};

// One row per shop class. item_field is the component's field for the item label, member the name
// in the saved record. They may differ, as bulletupgrade and bullet do, or only in letter case, as
// Projectilespeed and projectilespeed.
struct Item {
  const char* object;
  const char* type;
  const char* routine;
  const char* item_field;
  std::int32_t price;
  const char* file;
  const char* record_type;
  const char* member;
};
const std::vector<Item> kItems = {
    {"Triple", "Save_TripleJump", "SaveTripleJump", "TripleJump", 1500, "/TripleJump.fun", "TripleJumpdata",
     "TripleJump"},
    {"Speed", "Save_movespeed", "SaveMovespeed", "movespeed", 2000, "/Movespeed.fun", "movespeed_data", "movespeed"},
    {"Speed2", "SaveMovespeed2", "Savemovespeed", "movespeed2", 4000, "/Movespeed2.fun", "Savemovespeed2data",
     "movespeed2"},
    {"Projectile", "Save_ProjectileSpeed", "SaveProjectilespeed", "Projectilespeed", 4000, "/Projectilespeed.fun",
     "SaveProjectilespeeddata", "projectilespeed"},
    {"Bullet", "SaveBullet", "Savebullet", "bulletupgrade", 5000, "/Bulletspeed.fun", "Bulletpowerdata", "bullet"},
    {"Jetpack", "SaveJetpackspeed", "Savejetpackspeed", "Jetpackspeed", 12000, "/Jetpackpower.fun", "SaveJetpackdata",
     "Jetpackspeed"},
    {"Double", "SavedoubleProjectile", "SaveDoubleProjectile", "doubleprojectile", 25000, "/doubleprojectile.fun",
     "Savedoubleprojectiledata", "doubleprojectile"},
};

TEST(Purchases, ATotalEqualToThePriceBuysAndLeavesZeroOneCoinLessWritesNothing) {
  Shop g;
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.type);
    auto& point = g.component<Purchase_save_point>(item.object);

    // Both sides of the price check, with Save_TripleJump as the example: 1500 buys and leaves
    // 1500 - 1500 = 0, while 1499 is refused and stays 1499.
    g.reset(std::to_string(item.price));
    g.call(item.object, item.type, item.routine);
    EXPECT_EQ(g.label("Wallet"), "0");
    EXPECT_TRUE(g.active("Done"));
    EXPECT_FALSE(g.active("Notice"));
    EXPECT_TRUE(g.anime_enabled());
    EXPECT_EQ(point.i, item.price);
    EXPECT_EQ(point.minus, 0);
    EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{item.file});
    EXPECT_EQ(record_in(g, item.file), (format::Record{item.record_type, {{item.member, "owned"}}}));
    EXPECT_EQ(g.new_lines(), kDataSaved);

    g.reset(std::to_string(item.price - 1));
    g.call(item.object, item.type, item.routine);
    EXPECT_EQ(g.label("Wallet"), std::to_string(item.price - 1));
    EXPECT_TRUE(g.active("Notice"));
    EXPECT_FALSE(g.active("Done"));
    EXPECT_TRUE(g.anime_enabled());
    EXPECT_TRUE(testing::files_in(g.folder()).empty());
    EXPECT_TRUE(g.new_lines().empty());

    // The scene's field names, in the order the shop scenes list them.
    std::vector<std::string> fields;
    for (const FieldDesc& f : point.type().fields) fields.push_back(f.name);
    // The order is part of what is checked: the item's own field comes first and the same six
    // follow for each of the seven classes.
    EXPECT_EQ(fields,
              (std::vector<std::string>{item.item_field, "coin", "notenoughcoin", "anime", "success", "i", "minus"}));
  }
}

TEST(Purchases, BuyingAgainChargesAgainUntilTheTotalIsTooSmall) {
  struct Case {
    const char* total;
    const char* after;
    int writes;
    bool notice;
  };
  // Savebullet costs 5000. From 10000 both purchases go through, leaving 5000 and then 0, with two
  // writes. From 7000 the first leaves 2000, and the second is refused with the notice and writes
  // nothing.
  for (const Case& c : {Case{"10000", "0", 2, false}, Case{"7000", "2000", 1, true}}) {
    SCOPED_TRACE(c.total);
    Shop g;
    g.reset(c.total);
    WriteCounter counter(g);
    g.call("Bullet", "SaveBullet", "Savebullet");
    g.call("Bullet", "SaveBullet", "Savebullet");
    EXPECT_EQ(g.label("Wallet"), c.after);
    EXPECT_EQ(counter.writes, c.writes);
    EXPECT_EQ(g.active("Notice"), c.notice);
    // Holds in the 7000 case as well: a refusal shows the notice but does not hide the
    // confirmation of the purchase before it.
    EXPECT_TRUE(g.active("Done"));
    EXPECT_EQ(g.new_lines().size(), 2u * static_cast<std::size_t>(c.writes));
  }
}

TEST(Purchases, ATotalThatIsNotANumberEndsThePurchaseAfterTheAnimatorWasEnabled) {
  Shop g;
  // The digits in front do not count as 12. A text that is not a number throughout is an error,
  // not a total that is too small, so the notice stays off as well.
  g.reset("12a");
  g.call("Triple", "Save_TripleJump", "SaveTripleJump");
  // Fixes the order of steps: the Animator is enabled before the total is parsed, so it stays on
  // after the error.
  EXPECT_TRUE(g.anime_enabled());
  EXPECT_EQ(g.label("Wallet"), "12a");
  EXPECT_FALSE(g.active("Notice"));
  EXPECT_FALSE(g.active("Done"));
  EXPECT_TRUE(testing::files_in(g.folder()).empty());
  const Lines lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("error: ", 0), 0u);
}

TEST(Purchases, AFailedSaveChargesNothingAndConfirmsNothing) {
  Shop g;
  // Exactly the price, so the purchase gets past the price check and the failing save is the only
  // thing to stop it.
  g.reset("1500");
  g.data().set_fault_hook([](DataFolder::ReplaceStage s) {
    if (s == DataFolder::ReplaceStage::written) throw IoError("disk full");
  });
  g.call("Triple", "Save_TripleJump", "SaveTripleJump");
  // The save comes before the charge and the confirmation. In the reverse order the player would
  // lose 1500 coins with no /TripleJump.fun to show for it.
  EXPECT_EQ(g.label("Wallet"), "1500");
  EXPECT_FALSE(g.active("Done"));
  EXPECT_TRUE(g.anime_enabled());
  EXPECT_TRUE(testing::files_in(g.folder()).empty());
  const Lines lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("disk full"), std::string::npos);
}

}  // namespace
}  // namespace gv
