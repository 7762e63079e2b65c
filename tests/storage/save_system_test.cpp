// The record store: every named operation over the one table, round trips, missing, foreign and
// broken files, and saves interrupted at every stage of the replace.
#include "storage/save_system.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/engine/errors.hpp"
#include "storage/format/record_format.hpp"
#include "storage/save_points.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;
namespace fs = std::filesystem;

// One component of every save point class; the ones that would fire on their own stay inactive.
const char* kStore = R"({"name": "Store", "objects": [
  {"name": "Coins", "components": [{"type": "Label", "fields": {"text": "150"}}]},
  {"name": "Name", "components": [{"type": "Label", "fields": {"text": "Level4"}}]},
  {"name": "Total", "components": [{"type": "Label", "fields": {"text": "2310"}}]},
  {"name": "Item", "components": [{"type": "Label", "fields": {"text": "bought"}}]},
  {"name": "Player", "components": [{"type": "Save_Player", "fields": {"coins": "Coins"}}]},
  {"name": "LevelName", "components": [{"type": "Save_Level_Name", "fields": {"LevelName": "Name", "totalcoins": "Total"}}]},
  {"name": "Levnum", "active": false, "components": [{"type": "save_level_numbers", "fields": {"LevelName": "Name"}}]},
  {"name": "Zone", "components": [{"type": "Save_Zone", "fields": {"zonename": "Item"}}]},
  {"name": "Intro", "components": [{"type": "Save_intro_animation", "fields": {"saveintrotext": "Item"}}]},
  {"name": "Graphics", "components": [{"type": "Save_Graphics", "fields": {"savegraphicstext": "Item"}}]},
  {"name": "Dash", "components": [{"type": "Save_Dash_Power", "fields": {"Dashpower": "Item"}}]},
  {"name": "Unlock7", "components": [{"type": "SavetoUnlockshop7", "fields": {"levelname": "Item"}}]},
  {"name": "Unlock12", "components": [{"type": "Save_to_unlock12upgrades", "fields": {"ProjectileSpeed": "Item"}}]},
  {"name": "Triple", "components": [{"type": "Save_TripleJump", "fields": {"TripleJump": "Item"}}]},
  {"name": "Speed", "components": [{"type": "Save_movespeed", "fields": {"movespeed": "Item"}}]},
  {"name": "Speed2", "components": [{"type": "SaveMovespeed2", "fields": {"movespeed2": "Item"}}]},
  {"name": "Jetpack", "components": [{"type": "SaveJetpackspeed", "fields": {"Jetpackspeed": "Item"}}]},
  {"name": "Bullet", "components": [{"type": "SaveBullet", "fields": {"bulletupgrade": "Item"}}]},
  {"name": "Projectile", "components": [{"type": "Save_ProjectileSpeed", "fields": {"Projectilespeed": "Item"}}]},
  {"name": "Double", "components": [{"type": "SavedoubleProjectile", "fields": {"doubleprojectile": "Item"}}]}
]})";

const Record_file& row(std::string_view name) {
  const Record_file* f = find_record_file(name);
  if (!f) throw std::logic_error("no record file " + std::string(name));
  return *f;
}

TEST(RecordStore, EveryNamedSaveWritesItsOwnFileFromItsSavePointOnly) {
  TestGame g({kStore});
  g.start("Store");
  auto& player = g.component<Save_Player>("Player");
  auto label = [&](const char* o) -> Label_save_point& { return g.component<Label_save_point>(o); };
  auto shop = [&](const char* o) -> Purchase_save_point& { return g.component<Purchase_save_point>(o); };

  struct Case {
    std::string file;
    std::function<void()> save;
    Record_texts texts;
  };
  std::vector<Case> cases;
  const std::vector<void (*)(Save_Player&)> level_saves = {
      Save_System::Saveplayer,   Save_System::Saveplayer2,  Save_System::Saveplayer3,  Save_System::Saveplayer4,
      Save_System::Saveplayer5,  Save_System::Saveplayer6,  Save_System::Saveplayer7,  Save_System::Saveplayer8,
      Save_System::Saveplayer9,  Save_System::Saveplayer10, Save_System::Saveplayer11, Save_System::Saveplayer12,
      Save_System::Saveplayer13, Save_System::Saveplayer14, Save_System::Saveplayer15};
  for (std::size_t k = 0; k < level_saves.size(); ++k)
    cases.push_back({"/Level" + std::to_string(k + 1) + ".fun", [&, k] { level_saves[k](player); }, {"150"}});
  cases.insert(cases.end(), {
      {"/LevelName.fun", [&] { Save_System::SaveLevel(label("LevelName")); }, {"Level4", "2310"}},
      {"/Levname.fun", [&] { Save_System::SaveLevelName(label("Levnum")); }, {"Level4"}},
      {"/Savezone1.fun", [&] { Save_System::SaveZone1(label("Zone")); }, {"bought"}},
      {"/introanime.fun", [&] { Save_System::SaveintroAnim(label("Intro")); }, {"bought"}},
      {"/Graphicssettings.fun", [&] { Save_System::SaveGraphics(label("Graphics")); }, {"bought"}},
      {"/DashPower.fun", [&] { Save_System::SaveDashPower(label("Dash")); }, {"bought"}},
      {"/Saveunlock7.fun", [&] { Save_System::saveToUnlock7shop(label("Unlock7")); }, {"bought"}},
      {"/Saveunlock12.fun", [&] { Save_System::saveToUnlock12shop(label("Unlock12")); }, {"bought"}},
      {"/TripleJump.fun", [&] { Save_System::SaveTripleJump(shop("Triple")); }, {"bought"}},
      {"/Movespeed.fun", [&] { Save_System::Savemovespeed(shop("Speed")); }, {"bought"}},
      {"/Movespeed2.fun", [&] { Save_System::SaveMovespeed2(shop("Speed2")); }, {"bought"}},
      {"/Jetpackpower.fun", [&] { Save_System::SaveJetpackpower(shop("Jetpack")); }, {"bought"}},
      {"/Bulletspeed.fun", [&] { Save_System::SaveBulletpower(shop("Bullet")); }, {"bought"}},
      {"/Projectilespeed.fun", [&] { Save_System::SaveProjectilespeed(shop("Projectile")); }, {"bought"}},
      {"/doubleprojectile.fun", [&] { Save_System::Savedoubleprojectile(shop("Double")); }, {"bought"}},
  });

  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::clear_folder(g.folder());
    g.new_lines();
    c.save();
    EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{c.file});
    EXPECT_EQ(g.new_lines(), std::vector<std::string>{"data has been saved"});
    const auto decoded = format::decode(g.file(c.file));
    ASSERT_TRUE(decoded.record) << decoded.error;
    const Record_type& type = *row(c.file).type;
    EXPECT_EQ(decoded.record->class_name, type.name);
    ASSERT_EQ(decoded.record->members.size(), c.texts.size());
    for (std::size_t k = 0; k < c.texts.size(); ++k) {
      EXPECT_EQ(decoded.record->members[k].first, type.members()[k]);
      EXPECT_EQ(decoded.record->members[k].second, c.texts[k]);
    }
    covered.insert(c.file);
  }
  std::set<std::string> all;
  for (const Record_file& f : record_files()) all.insert(std::string(f.name));
  EXPECT_EQ(covered, all);
}

TEST(RecordStore, TheWorkedExampleIsWrittenByteForByte) {
  TestGame g({kStore});
  g.start("Store");
  Save_System::Saveplayer(g.component<Save_Player>("Player"));
  const std::string bytes = g.file("/Level1.fun");
  ASSERT_EQ(bytes.size(), 135u);
  EXPECT_EQ(bytes, format::encode({"Player_data", {{"coins", "150"}}}));
  EXPECT_EQ(bytes.substr(99, 11), "Player_data");
  EXPECT_EQ(bytes.substr(130, 4), "\x03" "150");
}

// Typed loads as texts, keyed by the table's load operation names.
std::map<std::string, std::function<std::optional<Record_texts>(Game&)>> named_loads() {
  std::map<std::string, std::function<std::optional<Record_texts>(Game&)>> m;
  const std::vector<std::optional<Player_data> (*)(Game&)> levels = {
      Save_System::loaddata1,  Save_System::loaddata2,  Save_System::loaddata3,  Save_System::loaddata4,
      Save_System::loaddata5,  Save_System::loaddata6,  Save_System::loaddata7,  Save_System::loaddata8,
      Save_System::loaddata9,  Save_System::loaddata10, Save_System::loaddata11, Save_System::loaddata12,
      Save_System::loaddata13, Save_System::loaddata14, Save_System::loaddata15};
  for (std::size_t k = 0; k < levels.size(); ++k)
    m["loaddata" + std::to_string(k + 1)] = [f = levels[k]](Game& g) -> std::optional<Record_texts> {
      if (auto r = f(g)) return Record_texts{r->coins};
      return std::nullopt;
    };
  m["LoadLevelName"] = [](Game& g) -> std::optional<Record_texts> {
    if (auto r = Save_System::LoadLevelName(g)) return Record_texts{r->Levelname, r->Totalcoins};
    return std::nullopt;
  };
  m["LoadLevelnumber"] = [](Game& g) -> std::optional<Record_texts> {
    if (auto r = Save_System::LoadLevelnumber(g)) return Record_texts{r->Levelname};
    return std::nullopt;
  };
  m["LoadZonedata"] = [](Game& g) -> std::optional<Record_texts> {
    if (auto r = Save_System::LoadZonedata(g)) return Record_texts{r->zonename};
    return std::nullopt;
  };
  return m;
}

TEST(RecordStore, EveryRecordFileGivesBackItsTextsUnchangedAndOnlyTheLastSave) {
  TestGame g({kStore});
  g.start("Store");
  const auto loads = named_loads();
  const std::vector<std::string> texts = {std::string(20000, 'x'), "", "Zoë 3 ✓ 北", "150"};
  for (const Record_file& f : record_files()) {
    SCOPED_TRACE(std::string(f.name));
    std::function<std::optional<Record_texts>(Game&)> load = [&f](Game& game) {
      return Save_System::load(game.data(), game.log(), f);
    };
    if (!f.load_operation.empty()) {
      ASSERT_TRUE(loads.count(std::string(f.load_operation))) << f.load_operation;
      load = loads.at(std::string(f.load_operation));
    }
    for (const std::string& text : texts) {
      Record_texts saved;
      for (std::size_t k = 0; k < f.type->count; ++k) saved.push_back(k == 0 ? text : "second " + text);
      Save_System::save(g.data(), g.log(), f, saved);
      EXPECT_EQ(load(g.game()), saved);
    }
  }
  EXPECT_EQ(loads.size(), 18u);
}

TEST(RecordStore, LoadOfAMissingFileLogsErrorAndThePathWithoutSeparator) {
  TestGame g({kStore});
  g.start("Store");
  g.new_lines();
  EXPECT_FALSE(Save_System::loaddata3(g.game()));
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Error" + g.folder() + "/Level3.fun"});
}

TEST(RecordStore, LevnameAndLevelNameAreSeparateFilesOfSeparateTypes) {
  TestGame g({kStore});
  g.start("Store");
  Save_System::save(g.data(), g.log(), row("/LevelName.fun"), {"Level7", "900"});
  Save_System::save(g.data(), g.log(), row("/Levname.fun"), {"Level9"});
  EXPECT_EQ(testing::files_in(g.folder()), (std::set<std::string>{"/LevelName.fun", "/Levname.fun"}));
  EXPECT_EQ(Save_System::LoadLevelName(g.game())->Totalcoins, "900");
  EXPECT_EQ(Save_System::LoadLevelnumber(g.game())->Levelname, "Level9");
  EXPECT_EQ(find_record_file("/levelname.fun"), nullptr);
  EXPECT_EQ(find_record_file("/LevelName.fun")->type->name, "Level_Data");
  EXPECT_EQ(find_record_file("/Levname.fun")->type->name, "save_Level_numbers_data");

  // Each holding the other's record: nothing comes back, and nothing is logged.
  g.put_file("/LevelName.fun", format::encode({"save_Level_numbers_data", {{"Levelname", "Level9"}}}));
  g.put_file("/Levname.fun", format::encode({"Level_Data", {{"Levelname", "Level7"}, {"Totalcoins", "900"}}}));
  g.new_lines();
  EXPECT_FALSE(Save_System::LoadLevelName(g.game()));
  EXPECT_FALSE(Save_System::LoadLevelnumber(g.game()));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(RecordStore, ARepeatedTextReadsBackAsItsOwnStringAsAReferenceAndANullMemberAsEmpty) {
  TestGame g({kStore});
  g.start("Store");
  // The second string record (ids 4) is the last 10 bytes before the message end.
  const std::string own = format::encode({"Level_Data", {{"Levelname", "Same"}, {"Totalcoins", "Same"}}});
  const std::string head = own.substr(0, own.size() - 11);
  struct Case {
    const char* form;
    std::string bytes;
    Level_Data expected;
  };
  const std::vector<Case> cases = {
      {"own string", own, {"Same", "Same"}},
      {"reference to id 3", head + std::string("\x09\x03\x00\x00\x00\x0B", 6), {"Same", "Same"}},
      {"null member", head + std::string("\x0A\x0B", 2), {"Same", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    g.put_file("/LevelName.fun", c.bytes);
    const auto r = Save_System::LoadLevelName(g.game());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Levelname, c.expected.Levelname);
    EXPECT_EQ(r->Totalcoins, c.expected.Totalcoins);
  }
}

TEST(RecordStore, AFileThatDoesNotReadGivesNothingAndAnErrorNamingIt) {
  TestGame g({kStore});
  g.start("Store");
  const std::string valid = format::encode({"Player_data", {{"coins", "150"}}});
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"other content", "coins=150\n"},
      {"cut short", valid.substr(0, 120)},
      {"trailing byte", valid + "\x0B"},
      {"member of another name", format::encode({"Player_data", {{"coin", "150"}}})},
      {"one member too many", format::encode({"Player_data", {{"coins", "150"}, {"extra", "1"}}})},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    g.put_file("/Level2.fun", bytes);
    g.new_lines();
    EXPECT_FALSE(Save_System::loaddata2(g.game()));
    const auto lines = g.new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(g.folder() + "/Level2.fun"), std::string::npos) << lines[0];
    EXPECT_TRUE(g.has_file("/Level2.fun"));
  }
}

TEST(RecordStore, ASaveInterruptedAtAnyStageKeepsTheOldRecordAndClaimsNoSuccess) {
  for (auto stage : {DataFolder::ReplaceStage::opened, DataFolder::ReplaceStage::half_written,
                     DataFolder::ReplaceStage::written, DataFolder::ReplaceStage::synced}) {
    SCOPED_TRACE(static_cast<int>(stage));
    TestGame g({kStore});
    g.start("Store");
    g.call("Player", "Save_Player", "Saveplayer");
    EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"data has been saved", "Data has been saved."}));

    g.data().set_fault_hook([stage](DataFolder::ReplaceStage s) {
      if (s == stage) throw IoError("power lost");
    });
    g.set_label("Coins", "990");
    g.call("Player", "Save_Player", "Saveplayer");
    const auto lines = g.new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error: ", 0), 0u);
    EXPECT_NE(lines[0].find("power lost"), std::string::npos);

    g.data().set_fault_hook(nullptr);
    EXPECT_EQ(Save_System::loaddata1(g.game())->coins, "150");
    EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{"/Level1.fun"});  // no temporary left behind
  }
}

// A record past the size loads refuse would lose the good one before it for ever.
TEST(RecordStore, ARecordNoLoadWouldReadIsAFailedSaveThatKeepsTheOldFile) {
  TestGame g({kStore});
  g.start("Store");
  g.call("LevelName", "Save_Level_Name", "Savelevel");
  g.new_lines();
  const std::string before = g.file("/LevelName.fun");
  g.set_label("Total", std::string(300000, '7'));
  g.call("LevelName", "Save_Level_Name", "Savelevel");
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{
                               "error: Save_Level_Name on 'LevelName', Savelevel: record file \"/LevelName.fun\" not saved: its "
                               "record would be 300161 bytes, more than the 262144 a load reads"}));
  EXPECT_EQ(g.file("/LevelName.fun"), before);
  EXPECT_EQ(Save_System::LoadLevelName(g.game())->Totalcoins, "2310");
}

TEST(RecordStore, AWrongNumberOfTextsOrLevelIsRefusedBeforeAnythingIsWritten) {
  TestGame g({kStore});
  g.start("Store");
  EXPECT_THROW(Save_System::save(g.data(), g.log(), row("/LevelName.fun"), {"Level1"}), std::invalid_argument);
  EXPECT_THROW(Save_System::save(g.data(), g.log(), row("/Level1.fun"), {"1", "2"}), std::invalid_argument);
  EXPECT_TRUE(testing::files_in(g.folder()).empty());
  EXPECT_EQ(Save_System::level_file(15), "/Level15.fun");
  EXPECT_THROW(Save_System::level_file(0), GameError);
  EXPECT_THROW(Save_System::load_level_coins(g.game(), 16), GameError);
  EXPECT_THROW(Save_System::save_level_coins(g.component<Save_Player>("Player"), 16), GameError);
}

}  // namespace
}  // namespace gv
