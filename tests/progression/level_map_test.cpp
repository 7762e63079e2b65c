// The level-select map: coin displays fill the labels from the record files, map entries lock or
// open each level and light its stars.
#include "progression/level_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "storage/format/record_format.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Class names of each level's coin display and map entry, as the map scene names them.
struct LevelNames {
  const char* display;
  const char* entry;
};
// Indexed by level - 1. The spelling is irregular (Load_Game2, LoadGame3, Loadlevel7) and has to
// stay so, since these strings select the component types in the scene.
const LevelNames kNames[15] = {
    {"Load_Game", "Level1Load"},   {"Load_Game2", "Load_Level2"}, {"LoadGame3", "LoadLevel3"},
    {"LoadGame4", "LoadLevel4"},   {"LoadGame5", "LoadLevel5"},   {"LoadGame6", "LoadLevel6"},
    {"LoadGame7", "Loadlevel7"},   {"LoadGame8", "LoadLevel8"},   {"LoadGame9", "LoadLevel9"},
    {"LoadGame10", "LoadLevel10"}, {"LoadGame11", "LoadLevel11"}, {"LoadGame12", "LoadLevel12"},
    {"LoadGame13", "LoadLevel13"}, {"LoadGame14", "LoadLevel14"}, {"LoadGame15", "LoadLevel15"},
};

std::string level_file(int level) { return "/Level" + std::to_string(level) + ".fun"; }
// The count is stored as text, which lets the tests save values that are no number.
std::string coins_record(const std::string& coins) { return format::encode({"Player_data", {{"coins", coins}}}); }

// The level goes at the end: obj(3, "Score") gives "Score3" and obj(3, "Star1_") gives "Star1_3".
// Scene and checks both build names this way, so they cannot drift apart.
std::string obj(int level, const char* what) { return what + std::to_string(level); }

// How the scene lists the two components of a level.
enum class Listing { display_first, entry_first, one_object_entry_first };

json object_json(const std::string& name, bool active, json components = json::array()) {
  return {{"name", name}, {"active", active}, {"components", std::move(components)}};
}

// One map entry per level. Its layout before the components run is neither locked nor open: the
// button is pressable, the unlock text and the lock picture are both shown, coins and stars hidden.
json level_objects(int n, const std::string& initial_score, Listing listing) {
  json objects = json::array();
  // This label is the meeting point of the two components: the display writes the saved count into
  // it and the entry parses its text. It also serves as score_text, so opening the level makes the
  // same object visible.
  objects.push_back(object_json(obj(n, "Score"), false, {{{"type", "Label"}, {"fields", {{"text", initial_score}}}}}));
  objects.push_back(object_json(obj(n, "Frame"), false));
  objects.push_back(object_json(obj(n, "Button"), true, {{{"type", "Button"}, {"fields", {{"interactable", true}}}}}));
  objects.push_back(object_json(obj(n, "UnlockText"), true));
  objects.push_back(object_json(obj(n, "Lock"), true));
  // The temporary string behind c_str() lives until the end of the statement, long enough for obj
  // to copy it.
  for (int s = 1; s <= 3; ++s)
    objects.push_back(object_json(obj(n, ("Star" + std::to_string(s) + "_").c_str()), false));

  const json display = {{"type", kNames[n - 1].display}, {"fields", {{"coin1", obj(n, "Score")}}}};
  const json entry = {{"type", kNames[n - 1].entry},
                      {"fields",
                       {{"star1", obj(n, "Star1_")},
                        {"star2", obj(n, "Star2_")},
                        {"star3", obj(n, "Star3_")},
                        {"score", obj(n, "Score")},
                        {"Unlock_Level", obj(n, "Button")},
                        {"Unlock_text", obj(n, "UnlockText")},
                        {"img", obj(n, "Lock")},
                        {"score_text", obj(n, "Score")},
                        {"score_ui", obj(n, "Frame")}}}};
  // The order of listing is what varies here, since it could decide which component starts first.
  // With one_object_entry_first there is no Display object, so a test using that listing cannot
  // look one up.
  switch (listing) {
    case Listing::display_first:
      objects.push_back(object_json(obj(n, "Display"), true, {display}));
      objects.push_back(object_json(obj(n, "Entry"), true, {entry}));
      break;
    case Listing::entry_first:
      objects.push_back(object_json(obj(n, "Entry"), true, {entry}));
      objects.push_back(object_json(obj(n, "Display"), true, {display}));
      break;
    case Listing::one_object_entry_first:
      objects.push_back(object_json(obj(n, "Entry"), true, {entry, display}));
      break;
  }
  return objects;
}

std::string map_scene(const std::vector<int>& levels, const std::string& initial_score = "0",
                      Listing listing = Listing::display_first) {
  json objects = json::array();
  // Each level's objects are appended one by one, because the scene wants a flat list and not one
  // array per level.
  for (int n : levels)
    for (auto& o : level_objects(n, initial_score, listing)) objects.push_back(o);
  return json{{"name", "Map"}, {"objects", objects}}.dump();
}

std::vector<int> all_levels() {
  std::vector<int> v(15);
  for (int i = 0; i < 15; ++i) v[static_cast<std::size_t>(i)] = i + 1;
  return v;
}

// The visible state of one entry as a single value, so that one comparison covers every part and a
// half-changed entry cannot pass.
struct EntryState {
  bool pressable;
  bool unlock_text;
  bool lock;
  bool score_text;
  bool score_ui;
  std::array<bool, 3> stars;
  bool operator==(const EntryState&) const = default;
};
// GoogleTest prints values through this operator when a comparison fails. The two digits after
// "score" are the text and then the frame.
std::ostream& operator<<(std::ostream& os, const EntryState& s) {
  return os << "{pressable " << s.pressable << ", unlock text " << s.unlock_text << ", lock " << s.lock << ", score "
            << s.score_text << s.score_ui << ", stars " << s.stars[0] << s.stars[1] << s.stars[2] << "}";
}

// Equal to the layout in level_objects and different from both locked and open, so finding this
// state means that the entry changed nothing. A change to that layout has to be made here too.
const EntryState kLaidOut{true, true, true, false, false, {false, false, false}};
// Compared with the layout, locking disables the button and hides the unlock text; the lock
// picture was already shown.
const EntryState kLocked{false, false, true, false, false, {false, false, false}};
// Stars fill from the left: open_with(2) lights the first two. The lock goes, and the score text
// and its frame appear.
EntryState open_with(int stars) { return {true, true, false, true, true, {stars >= 1, stars >= 2, stars >= 3}}; }

EntryState entry_state(TestGame& g, int n) {
  return {g.component<Button>(obj(n, "Button")).pressable(),
          g.active(obj(n, "UnlockText")),
          g.active(obj(n, "Lock")),
          g.active(obj(n, "Score")),
          g.active(obj(n, "Frame")),
          {g.active(obj(n, "Star1_")), g.active(obj(n, "Star2_")), g.active(obj(n, "Star3_"))}};
}

// rfind with position 0 can match only at the start of the line, so "error: " further inside a
// message is not counted.
std::size_t count_errors(const std::vector<std::string>& lines) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error: ", 0) == 0; }));
}

TEST(LevelMap, WithoutRecordFilesEveryEntryLocksAndEveryDisplaySaysDataNotFound) {
  // The entry of level 1 parses its label before looking for the file: a label that is no number
  // stops it with the scene's layout; the other levels test the file first and lock regardless.
  for (const std::string initial : {"0", "Coins"}) {
    SCOPED_TRACE("initial label text \"" + initial + "\"");
    // No file is put in place, so every level is without a record.
    TestGame g({map_scene(all_levels(), initial)});
    g.start("Map");
    const auto lines = g.new_lines();
    // Each of the 15 displays reports its own missing file, even where the entry of level 1 fails.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Data not found."), 15);
    for (int n = 1; n <= 15; ++n) {
      SCOPED_TRACE("level " + std::to_string(n));
      const bool level1_stays = n == 1 && initial == "Coins";
      EXPECT_EQ(entry_state(g, n), level1_stays ? kLaidOut : kLocked);
      // A display that loads nothing must not clear or overwrite the label.
      EXPECT_EQ(g.label(obj(n, "Score")), initial);
    }
    if (initial == "Coins") {
      ASSERT_EQ(count_errors(lines), 1u);
      const auto error =
          std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error: ", 0) == 0; });
      EXPECT_EQ(error->rfind("error: Level1Load on 'Entry1'", 0), 0u) << *error;
    } else {
      EXPECT_EQ(lines.size(), 15u);  // nothing but the displays' lines: no store errors, no failures
    }
  }
}

// Each row saves one text for one level and checks the label, the entry and the number of errors.
// The thresholds differ by level, so a row holds only for the level it names.
TEST(LevelMap, SavedCountAgainstEachLevelsThresholds) {
  struct Row {
    int level;
    const char* saved;
    EntryState expected;
    bool parse_fails = false;
  };
  // The comparisons are strict, with a row on either side of each limit. Level 1 gives stars above
  // 70, 150 and 200, level 2 above 150, 250 and 500, and level 3 above 70, 190 and 200. A count at
  // or below the first limit is not locked, because the file exists, but not opened either, so the
  // layout stays. The last row is one more than a 32-bit signed integer holds.
  const Row rows[] = {
      {1, "70", kLaidOut},
      {1, "71", open_with(1)},
      {1, "150", open_with(1)},
      {1, "151", open_with(2)},
      {1, "200", open_with(2)},
      {1, "201", open_with(3)},
      {2, "70", kLaidOut},
      {2, "150", kLaidOut},
      {2, "151", open_with(1)},
      {2, "250", open_with(1)},
      {2, "251", open_with(2)},
      {2, "500", open_with(2)},
      {2, "501", open_with(3)},
      {3, "70", kLaidOut},
      {3, "71", open_with(1)},
      {3, "190", open_with(1)},
      {3, "191", open_with(2)},
      {3, "200", open_with(2)},
      {3, "201", open_with(3)},
      // Counter texts: leading zeros and surrounding spaces parse; anything else ends the routine
      // before the entry changes.
      {3, "0071", open_with(1)},
      {1, "0071", open_with(1)},
      {3, " 191 ", open_with(2)},
      {3, "-500", kLaidOut},
      {3, "abc", kLaidOut, true},
      {1, "abc", kLaidOut, true},
      {3, "2147483648", kLaidOut, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level) + " saved \"" + row.saved + "\"");
    TestGame g({map_scene({row.level})});
    g.put_file(level_file(row.level), coins_record(row.saved));
    g.start("Map");
    // The display passes the text on unchanged, even "abc" or one with leading zeros. Parsing, and
    // so failing, is left to the entry.
    EXPECT_EQ(g.label(obj(row.level, "Score")), row.saved);
    EXPECT_EQ(entry_state(g, row.level), row.expected);
    EXPECT_EQ(count_errors(g.new_lines()), row.parse_fails ? 1u : 0u);
  }
}

TEST(LevelMap, EveryLevelReadsItsOwnFileWithItsOwnThresholds) {
  // Level N holds 190 + N: 191 to 205 straddle the second and third thresholds of most levels.
  TestGame g({map_scene(all_levels())});
  // Each count occurs once, so a display that read another level's file would show the wrong
  // number in its label.
  for (int n = 1; n <= 15; ++n) g.put_file(level_file(n), coins_record(std::to_string(190 + n)));
  g.start("Map");
  // Level 1 holds 191, above 150 but not 200, for two stars. Level 2 holds 192, above only its
  // first limit of 150, for one. Level 10 holds exactly 200 and stays at two, and level 11 with
  // 201 is the first to reach three.
  const int stars[15] = {2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3};
  for (int n = 1; n <= 15; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    EXPECT_EQ(g.label(obj(n, "Score")), std::to_string(190 + n));
    EXPECT_EQ(entry_state(g, n), open_with(stars[n - 1]));
  }
  // The display keeps the count as text and the entry as a parsed number. Both are found here by
  // CoinDisplay and MapEntry although the scene names them LoadGame7 and Loadlevel7.
  EXPECT_EQ(g.object("Display7").get_component<CoinDisplay>()->coins, "197");
  EXPECT_EQ(g.object("Entry7").get_component<MapEntry>()->j, 197);
  EXPECT_TRUE(g.new_lines().empty());
}

// An entry that parsed the label too early would read the initial "0" and keep the layout. Two and
// three stars prove that the display had filled the label by then, whichever of the two is listed
// first.
TEST(LevelMap, EntryListedBeforeItsCoinDisplayStillReadsTheSavedCount) {
  for (Listing listing : {Listing::entry_first, Listing::one_object_entry_first}) {
    SCOPED_TRACE(listing == Listing::entry_first ? "entry object first" : "entry component first on one object");
    TestGame g({map_scene({1, 3}, "0", listing)});
    g.put_file(level_file(1), coins_record("151"));
    g.put_file(level_file(3), coins_record("201"));
    g.start("Map");
    EXPECT_EQ(entry_state(g, 1), open_with(2));
    EXPECT_EQ(entry_state(g, 3), open_with(3));
  }
}

TEST(LevelMap, AFileThatLoadsNothingLeavesTheLabelAsLaidOut) {
  // Another record type, and bytes that are no record at all: the display keeps the scene's text,
  // and the entry, finding the file, reads that text.
  for (const std::string& bytes : {format::encode({"Zone_data", {{"zonename", "300"}}}), std::string("not a record")}) {
    TestGame g({map_scene({3}, "0")});
    g.put_file(level_file(3), bytes);
    g.start("Map");
    EXPECT_EQ(g.label("Score3"), "0");
    // The text stays empty for a record of the wrong type too, so "300" from another kind of
    // record never passes for a coin count.
    EXPECT_EQ(g.object("Display3").get_component<CoinDisplay>()->coins, "");
    // The file's presence keeps the entry from locking, and the 0 it reads from the label is under
    // the first limit of 70, so nothing changes.
    EXPECT_EQ(entry_state(g, 3), kLaidOut);
    const auto lines = g.new_lines();
    // That line is kept for a file that is absent; one that is present but unusable must not be
    // reported in the same way.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Data not found."), 0);
  }
}

TEST(LevelMap, ASavedTextNeitherForgesALogLineNorFloodsTheErrorThatQuotesIt) {
  // The entry parses the text the display loaded; its error quotes that text.
  const std::string forged = std::string("150\nLevel has been saved.\0tail", 30);
  // One digit and 100000 letters make the 100001 bytes that the shortened error has to report. The
  // leading 1 makes it look like a number at first, yet the whole text must parse.
  const std::string huge = "1" + std::string(100000, 'x');
  for (const std::string& coins : {forged, huge}) {
    TestGame g({map_scene({3}, "0")});
    g.put_file(level_file(3), coins_record(coins));
    g.start("Map");
    const auto lines = g.new_lines();
    ASSERT_EQ(count_errors(lines), 1u);
    // The count compares whole lines, so it would find the forged one if the line break in the
    // saved text had split the error in two.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Level has been saved."), 0);
    const auto error =
        *std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("error: ", 0) == 0; });
    EXPECT_EQ(error.find('\n'), std::string::npos);
    // The zero byte is part of the saved text, since forged was built with its length of 30 given,
    // and it must reach the log only in escaped form.
    EXPECT_EQ(error.find('\0'), std::string::npos);
    if (coins == forged) {
      // The raw string literal holds real backslashes: the error shows the line break as \n and
      // the zero byte as \x00, with the rest of the text readable around them.
      EXPECT_NE(error.find(R"("150\nLevel has been saved.\x00tail")"), std::string::npos) << error;
    } else {
      EXPECT_NE(error.find("...\" (100001 bytes)"), std::string::npos) << error;
      // The quoted text is cut while the byte count gives its full size, so the length of the line
      // does not grow with the file.
      EXPECT_LT(error.size(), 500u);
    }
  }
}

}  // namespace
}  // namespace gv
