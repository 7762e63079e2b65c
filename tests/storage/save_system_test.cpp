// The record store: every save over the one table, round trips, missing, foreign and
// broken files, and saves interrupted at every stage of the replace.
#include "storage/save_system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "platform/engine/errors.hpp"
#include "storage/format/record_format.hpp"
#include "storage/presence.hpp"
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

// A file name as a template argument, so that whether record_file takes it can be asked.
template <std::size_t N>
struct Literal {
  // Includes the terminating zero, so N is 12 for "/Level1.fun". It has to be public for the type
  // to serve as a template argument.
  char text[N];
  consteval Literal(const char (&s)[N]) { std::copy_n(s, N, text); }
  // Leaves that zero out again: 11 characters for "/Level1.fun", as in the names of the table.
  consteval std::string_view view() const { return {text, N - 1}; }
};
// record_file(N.view()) stands inside a template argument, so it must be a constant expression.
// For a name it does not take, that fails as a substitution and the concept is merely false, where
// a plain call would stop the build. This is what lets the static_asserts below test refusals.
template <Literal N>
concept names_a_record_file = requires {
  typename std::bool_constant<!record_file(N.view()).name.empty()>;
};

// A misspelt name, or one in other letter case, does not compile; nor does a bare name where a
// record file is taken.
static_assert(names_a_record_file<"/TripleJump.fun">);
static_assert(!names_a_record_file<"/Triplejump.fun">);
static_assert(!names_a_record_file<"/levelname.fun">);
static_assert(!names_a_record_file<"/Level16.fun">);
// record_present takes neither a C string nor a string_view, so a caller has to get a record file
// first.
static_assert(!std::is_invocable_v<decltype(&record_present), Game&, const char*>);
static_assert(!std::is_invocable_v<decltype(&record_present), Game&, std::string_view>);

// Look-up for names put together while the test runs, such as those of the levels. A name without
// a row throws, so the test fails with that name and no null is dereferenced.
const Record_file& row(std::string_view name) {
  const Record_file* f = find_record_file(name);
  if (!f) throw std::logic_error("no record file " + std::string(name));
  return *f;
}

TEST(RecordStore, EverySavePointsSaveWritesItsOwnFileFromItsLabelsOnly) {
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
  // The closures refer to player, label and shop above and run within this test, while those still
  // live. level is captured by copy, as the loop variable is gone by the time they run.
  for (int level = 1; level <= 15; ++level)
    cases.push_back({"/Level" + std::to_string(level) + ".fun", [&, level] { player.save(level); }, {"150"}});
  cases.insert(cases.end(), {
                                {"/LevelName.fun", [&] { label("LevelName").save(); }, {"Level4", "2310"}},
                                {"/Levname.fun", [&] { label("Levnum").save(); }, {"Level4"}},
                                {"/Savezone1.fun", [&] { label("Zone").save(); }, {"bought"}},
                                {"/introanime.fun", [&] { label("Intro").save(); }, {"bought"}},
                                {"/Graphicssettings.fun", [&] { label("Graphics").save(); }, {"bought"}},
                                {"/DashPower.fun", [&] { label("Dash").save(); }, {"bought"}},
                                {"/Saveunlock7.fun", [&] { label("Unlock7").save(); }, {"bought"}},
                                {"/Saveunlock12.fun", [&] { label("Unlock12").save(); }, {"bought"}},
                                {"/TripleJump.fun", [&] { shop("Triple").save(); }, {"bought"}},
                                {"/Movespeed.fun", [&] { shop("Speed").save(); }, {"bought"}},
                                {"/Movespeed2.fun", [&] { shop("Speed2").save(); }, {"bought"}},
                                {"/Jetpackpower.fun", [&] { shop("Jetpack").save(); }, {"bought"}},
                                {"/Bulletspeed.fun", [&] { shop("Bullet").save(); }, {"bought"}},
                                {"/Projectilespeed.fun", [&] { shop("Projectile").save(); }, {"bought"}},
                                {"/doubleprojectile.fun", [&] { shop("Double").save(); }, {"bought"}},
                            });

  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testing::clear_folder(g.folder());
    g.new_lines();
    c.save();
    EXPECT_EQ(testing::files_in(g.folder()), std::set<std::string>{c.file});
    // save() logs just this line; the second line seen in the save point tests comes with the
    // routine that calls it.
    EXPECT_EQ(g.new_lines(), std::vector<std::string>{"data has been saved"});
    const auto decoded = format::decode(g.file(c.file));
    ASSERT_TRUE(decoded.record) << decoded.error;
    // Class and member names are checked against the table's type, so the right texts under wrong
    // names would still fail.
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
  // Keeps the test complete: a row added to the table without a case here makes the two sets
  // differ.
  EXPECT_EQ(covered, all);
}

TEST(RecordStore, TheWorkedExampleIsWrittenByteForByte) {
  TestGame g({kStore});
  g.start("Store");
  g.component<Save_Player>("Player").save(1);
  const std::string bytes = g.file("/Level1.fun");
  ASSERT_EQ(bytes.size(), 135u);
  EXPECT_EQ(bytes, format::encode({"Player_data", {{"coins", "150"}}}));
  EXPECT_EQ(bytes.substr(99, 11), "Player_data");
  // Offset 130 has the length 3, offsets 131 to 133 the text and 134 the closing byte, which makes
  // 135. The literal is split because the hex escape would otherwise take the digits of 150 as
  // part of itself.
  EXPECT_EQ(bytes.substr(130, 4),
            "\x03"
            "150");
}

// A load as texts, through the typed record where the game reads its members back.
std::optional<Record_texts> load_as_read(Game& g, const Record_file& f) {
  // Levelname belongs to two of the record types, so Totalcoins must be asked for first; otherwise
  // Level_Data would come back with one text where two were saved. The choice is made at compile
  // time, and a branch not taken need not compile for that type.
  auto texts = [](const auto& r) -> std::optional<Record_texts> {
    if (!r) return std::nullopt;
    if constexpr (requires { r->Totalcoins; })
      return Record_texts{r->Levelname, r->Totalcoins};
    else if constexpr (requires { r->coins; })
      return Record_texts{r->coins};
    else
      return Record_texts{r->Levelname};
  };
  // Types are told apart by the address of their static type object. These three go through their
  // typed records; the other files use the load that returns the texts directly.
  if (f.type == &Player_data::type) return texts(Save_System::load<Player_data>(g, f));
  if (f.type == &Level_Data::type) return texts(Save_System::load<Level_Data>(g, f));
  if (f.type == &save_Level_numbers_data::type) return texts(Save_System::load<save_Level_numbers_data>(g, f));
  return Save_System::load(g, f);
}

TEST(RecordStore, EveryRecordFileGivesBackItsTextsUnchangedAndOnlyTheLastSave) {
  TestGame g({kStore});
  g.start("Store");
  // Saved one over the other in this order, so the empty text follows 20000 characters and a
  // remainder of the longer file would show. 20000 is above 16383, so its length takes three bytes
  // of seven bits each.
  const std::vector<std::string> texts = {std::string(20000, 'x'), "", "Zoë 3 ✓ 北", "150"};
  std::size_t loaded = 0;
  for (const Record_file& f : record_files()) {
    SCOPED_TRACE(std::string(f.name));
    // Adds 1 for a row that names a load operation. The 18 expected at the end is fewer than the
    // 30 record files, yet the round trip is tested for the others too.
    loaded += !f.load_operation.empty();
    for (const std::string& text : texts) {
      Record_texts saved;
      // A type with two members gets "second " in front of its second text, so members given back
      // in the wrong order do not compare equal.
      for (std::size_t k = 0; k < f.type->count; ++k) saved.push_back(k == 0 ? text : "second " + text);
      Save_System::save(g.data(), g.log(), f, saved);
      EXPECT_EQ(load_as_read(g.game(), f), saved);
    }
  }
  EXPECT_EQ(loaded, 18u);
}

TEST(RecordStore, LoadOfAMissingFileLogsErrorAndThePathWithoutSeparator) {
  TestGame g({kStore});
  g.start("Store");
  g.new_lines();
  // For a missing file nothing comes back, and the one line logged lacks the "error: " start that
  // a broken file gets.
  EXPECT_FALSE(Save_System::load<Player_data>(g.game(), record_file("/Level3.fun")));
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"Error" + g.folder() + "/Level3.fun"});
}

TEST(RecordStore, LevnameAndLevelNameAreSeparateFilesOfSeparateTypes) {
  TestGame g({kStore});
  g.start("Store");
  Save_System::save(g.data(), g.log(), row("/LevelName.fun"), {"Level7", "900"});
  Save_System::save(g.data(), g.log(), row("/Levname.fun"), {"Level9"});
  EXPECT_EQ(testing::files_in(g.folder()), (std::set<std::string>{"/LevelName.fun", "/Levname.fun"}));
  EXPECT_EQ(Save_System::load<Level_Data>(g.game(), record_file("/LevelName.fun"))->Totalcoins, "900");
  EXPECT_EQ(Save_System::load<save_Level_numbers_data>(g.game(), record_file("/Levname.fun"))->Levelname, "Level9");
  EXPECT_EQ(find_record_file("/levelname.fun"), nullptr);
  EXPECT_EQ(find_record_file("/LevelName.fun")->type->name, "Level_Data");
  EXPECT_EQ(find_record_file("/Levname.fun")->type->name, "save_Level_numbers_data");

  // Each holding the other's record: nothing comes back, and nothing is logged.
  g.put_file("/LevelName.fun", format::encode({"save_Level_numbers_data", {{"Levelname", "Level9"}}}));
  g.put_file("/Levname.fun", format::encode({"Level_Data", {{"Levelname", "Level7"}, {"Totalcoins", "900"}}}));
  g.new_lines();
  // A well-formed record of another type is treated unlike the other misses: a missing file logs
  // Error with its path, a file that does not read logs an error line, and this logs nothing.
  EXPECT_FALSE(Save_System::load<Level_Data>(g.game(), record_file("/LevelName.fun")));
  EXPECT_FALSE(Save_System::load<save_Level_numbers_data>(g.game(), record_file("/Levname.fun")));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(RecordStore, ARepeatedTextReadsBackAsItsOwnStringAsAReferenceAndANullMemberAsEmpty) {
  TestGame g({kStore});
  g.start("Store");
  // The second string record (ids 4) is the last 10 bytes before the message end.
  const std::string own = format::encode({"Level_Data", {{"Levelname", "Same"}, {"Totalcoins", "Same"}}});
  // Cuts 11 bytes: the 10 of the second string record, which are 1 for its kind, 4 for the id, 1
  // for the length and 4 for Same, and the message end. The forms below therefore bring their own
  // closing 0x0B.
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
    const auto r = Save_System::load<Level_Data>(g.game(), record_file("/LevelName.fun"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Levelname, c.expected.Levelname);
    EXPECT_EQ(r->Totalcoins, c.expected.Totalcoins);
  }
}

TEST(RecordStore, AFileThatDoesNotReadGivesNothingAndAnErrorNamingIt) {
  TestGame g({kStore});
  g.start("Store");
  const std::string valid = format::encode({"Player_data", {{"coins", "150"}}});
  // The last two decode but have members that do not fit Player_data; the others already fail as
  // bytes. Cut short keeps 120 of 135 bytes. The trailing byte follows a complete record, so
  // leftovers are refused and not ignored.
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
    EXPECT_FALSE(Save_System::load<Player_data>(g.game(), record_file("/Level2.fun")));
    const auto lines = g.new_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(g.folder() + "/Level2.fun"), std::string::npos) << lines[0];
    // The failed load leaves the broken file where it is.
    EXPECT_TRUE(g.has_file("/Level2.fun"));
  }
}

TEST(RecordStore, ASaveInterruptedAtAnyStageKeepsTheOldRecordAndClaimsNoSuccess) {
  for (auto stage : {DataFolder::ReplaceStage::opened, DataFolder::ReplaceStage::half_written,
                     DataFolder::ReplaceStage::written, DataFolder::ReplaceStage::synced}) {
    SCOPED_TRACE(static_cast<int>(stage));
    // A new game per stage, so each round begins with no hook set and a good save of 150.
    TestGame g({kStore});
    g.start("Store");
    g.call("Player", "Save_Player", "Saveplayer");
    EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"data has been saved", "Data has been saved."}));

    g.data().set_fault_hook([stage](DataFolder::ReplaceStage s) {
      // Thrown in the middle of the replace, it leaves the remaining steps undone. That includes
      // synced: the new record is fully written by then, but /Level1.fun must still be the old one
      // with 150.
      if (s == stage) throw IoError("power lost");
    });
    g.set_label("Coins", "990");
    g.call("Player", "Save_Player", "Saveplayer");
    const auto lines = g.new_lines();
    // The error stands alone, so neither success line may be logged before the replace is
    // complete.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error: ", 0), 0u);
    EXPECT_NE(lines[0].find("power lost"), std::string::npos);

    g.data().set_fault_hook(nullptr);
    EXPECT_EQ(Save_System::load<Player_data>(g.game(), record_file("/Level1.fun"))->coins, "150");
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
  // 300000 digits and 161 bytes for the rest of the record give the 300161 in the message, above
  // the limit of 262144.
  g.set_label("Total", std::string(300000, '7'));
  g.call("LevelName", "Save_Level_Name", "Savelevel");
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{
                "error: Save_Level_Name on 'LevelName', Savelevel: record file \"/LevelName.fun\" not saved: its "
                "record would be 300161 bytes, more than the 262144 a load reads"}));
  // Compared byte for byte: the refusal must come before the old file is touched.
  EXPECT_EQ(g.file("/LevelName.fun"), before);
  EXPECT_EQ(Save_System::load<Level_Data>(g.game(), record_file("/LevelName.fun"))->Totalcoins, "2310");
}

TEST(RecordStore, AWrongNumberOfTextsOrLevelIsRefusedBeforeAnythingIsWritten) {
  TestGame g({kStore});
  g.start("Store");
  // Called directly and not through a routine, so the exception reaches the test instead of
  // becoming an error line in the log.
  EXPECT_THROW(Save_System::save(g.data(), g.log(), row("/LevelName.fun"), {"Level1"}), std::invalid_argument);
  EXPECT_THROW(Save_System::save(g.data(), g.log(), row("/Level1.fun"), {"1", "2"}), std::invalid_argument);
  EXPECT_TRUE(testing::files_in(g.folder()).empty());
  EXPECT_EQ(Save_System::level_file(15).name, "/Level15.fun");
  // Levels run from 1 to 15. 0 and 16 are the nearest values outside and throw; they are not moved
  // to the nearest level.
  EXPECT_THROW(Save_System::level_file(0), GameError);
  EXPECT_THROW(Save_System::level_file(16), GameError);
  EXPECT_THROW(g.component<Save_Player>("Player").save(16), GameError);
  // Asking for one type with the row of another is a mistake in the calling code and throws, even
  // though no such file exists here. A wrong record inside a file just gives nothing.
  EXPECT_THROW(Save_System::load<Player_data>(g.game(), record_file("/LevelName.fun")), std::logic_error);
}

}  // namespace
}  // namespace gv
