// The level scenes and their walked scenarios are made from game/levels/*.txt; the kept files are
// what the sources make, a bad source is refused naming file, line and column, and every sample
// scene wires its coin labels, save points and panels to objects that are there and fit the role.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "level_source.hpp"
#include "make_levels.hpp"

namespace gv {
namespace {

// Checks the generated levels from two sides: the maker's own output and parser, and the scenes
// the game is built from. The maker tests compare kept files with fresh output and feed the parser
// short sources held in memory. The scene tests load every scene listed in build.json through
// sample_scenes, which indexes objects by name. Scene::parts then yields owner and fields pairs
// for the wiring checks, while collider_extent turns boxes into edges for the geometry checks. The
// tests share the game folder's path but no changing state, so they can run in any order.
const std::string kGame = GLINTVALE_GAME_DIR;

// Binary mode keeps line ends as they are on disk, so comparisons with made text are byte for
// byte. A file that cannot be opened gives an empty string, not an error: a missing kept file then
// counts as stale, and a missing scene makes Json::parse throw.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LevelMaker, TheKeptScenesAndScenariosAreWhatTheSourcesMake) {
  const auto made = levels::made_files(kGame);
  // The count also keeps the loop below honest, since an empty list would pass it without
  // comparing anything.
  EXPECT_EQ(made.size(), 30u) << "fifteen levels, a scene and a walked scenario each";
  for (const auto& [rel, text] : made)
    EXPECT_TRUE(read(kGame + "/" + rel) == text)
        << "game/" << rel << " is stale: make it again with scripts/make-levels";
}

TEST(LevelMaker, ABadSourceIsRefusedWithItsPlace) {
  const std::string head = "name: Level2\nnumber: 2\nmap:\n";
  const struct {
    std::string text, error;
  } cases[] = {
      {head + "H..E\n####\n####?\n", "lv.txt:6:5: unknown cell '?'"},
      {"name: Level2\nnumber: 16\nmap:\nH.E\n###\n", "lv.txt:2:9: \"16\" is not a whole number from 1 to 15"},
      {"name: Level2\nnumber: 2\nspeed: 3\nmap:\n", "lv.txt:3:1: unknown header key \"speed\""},
      {"name: Level2\nnumber: 2\nname: Level3\nmap:\nH.E\n", "lv.txt:3:1: \"name\" is given twice (first on line 1)"},
      {"name: Level2\nnumber: 2\nroute: R10 J X4\nmap:\nH.E\n", "lv.txt:3:14: \"X4\" is no route step"},
      {head + "H.~~.E\n######\n", "lv.txt:4:3: a path '~' that continues no creature"},
      {head + "H.E.H\n", "lv.txt:4:5: a second hero 'H'"},
      {head + "H...\n####\n", "lv.txt:4:1: the map has no level end 'E'"},
      {"name: Level2\nnumber: 2\ntriggers: dash\nmap:\nH.E\n",
       "lv.txt:3:1: the trigger \"dash\" and the map's 'P' go together: the map has none"},
      {head + "H.1.E\n", "lv.txt:4:1: the trigger \"shop7\" and the map's '1' go together"},
      {"number: 2\nmap:\nH.E\n", "lv.txt:1:1: the header names no level"},
      {"name: Level2\nnumber: 2\n", "lv.txt:3:1: no \"map:\" line"},
  };
  for (const auto& c : cases) {
    try {
      levels::parse_level("lv.txt", c.text);
      // Reached only when parse_level returns, that is, when it took a source it had to refuse.
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const levels::SourceError& e) {
      // rfind with position 0 tests for a prefix: the message must begin with the place and
      // reason, and may go on after them.
      EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what() << "\nwanted: " << c.error;
    }
  }
}

TEST(LevelMaker, CellsArePlacedFromTheHerosCell) {
  // The hero stands in column 1 of the middle row, and that cell becomes 0,0 with y growing
  // upwards. The 'c' in column 3 of the row above is therefore at 2,1, and the '#' row beneath is
  // at y -1.
  const auto level =
      levels::parse_level("lv.txt", "name: Level3\nnumber: 3\nzone: 2\nroute: R12 J S3\nmap:\n...c\n.H.dE\n#####\n");
  EXPECT_EQ(level.zone, 2);
  ASSERT_EQ(level.route.size(), 3u);
  EXPECT_EQ(level.route[1].kind, 'J');
  std::map<char, std::pair<int, int>> at;
  // A later cell with the same character overwrites an earlier one. That is harmless for H, c and
  // E, which occur once; for '#' only y is checked, because the whole row shares it.
  for (const auto& c : level.cells) at[c.what] = {c.x, c.y};
  EXPECT_EQ(at['H'], std::make_pair(0, 0));
  EXPECT_EQ(at['c'], std::make_pair(2, 1));
  EXPECT_EQ(at['E'], std::make_pair(3, 0));
  EXPECT_EQ(at['#'].second, -1);
}

// What the components of the coin flow, the save points and the panels refer to, in every scene of
// the build: each reference names an object there, and the roles meet on the same labels.
using Json = nlohmann::json;
struct Scene {
  std::string file, name;
  std::map<std::string, Json> objects;
  // Gives the owner's name and a copy of the fields for each component of the type, ordered by
  // object name and then by place in the component list. A component without fields gives an empty
  // object, so a caller's at() on it throws and fails the test.
  std::vector<std::pair<std::string, Json>> parts(const std::string& type) const {
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& [name, o] : objects)
      for (const auto& c : o.value("components", Json::array()))
        if (c.at("type") == type) out.push_back({name, c.value("fields", Json::object())});
    return out;
  }
  // An unknown name gives false and does not throw, so it can be asked about any target.
  bool has_label(const std::string& name) const {
    if (!objects.count(name)) return false;
    for (const auto& c : objects.at(name).value("components", Json::array()))
      if (c.at("type") == "Label") return true;
    return false;
  }
};

std::vector<Scene> sample_scenes() {
  std::vector<Scene> out;
  const Json build = Json::parse(read(kGame + "/build.json"));
  for (const auto& f : build.at("scenes")) {
    const Json doc = Json::parse(read(kGame + "/" + f.get<std::string>()));
    Scene s{f.get<std::string>(), doc.at("name").get<std::string>(), {}};
    // Objects are keyed by name, so of two with the same name the later one in the document is
    // kept.
    for (const auto& o : doc.at("objects")) s.objects[o.at("name").get<std::string>()] = o;
    out.push_back(std::move(s));
  }
  return out;
}

TEST(SampleScenes, CoinLabelsSavePointsAndPanelsReferToObjectsThatFitTheirRole) {
  // Every string field of these kinds is taken as the name of an object. A kind with a field of
  // plain text would fail the check below if it were added here.
  static const char* kinds[] = {
      "coinsaddition",       "Diamondaddition",      "start_to_zero",     "Total_coins",
      "score_count",         "GameOver_script",      "Save_Player",       "Save_Level_Name",
      "save_level_numbers",  "Load_Level_Name",      "Save_Zone",         "Save_intro_animation",
      "Save_Graphics",       "Save_Dash_Power",      "SavetoUnlockshop7", "Save_to_unlock12upgrades",
      "Treasure_Box",        "DashPowerbox_script",  "Save_TripleJump",   "Save_movespeed",
      "SaveMovespeed2",      "Save_ProjectileSpeed", "SaveBullet",        "SaveJetpackspeed",
      "SavedoubleProjectile"};
  // Label fields: these must name an object with a label.
  static const std::set<std::string> label_fields = {
      "cointext", "scoretext", "prevcoin",   "nowcoin",   "totalcoin", "show_score", "showcoin_score",
      "coins",    "LevelName", "totalcoins", "Levelname", "Totalcoin", "coin"};
  const auto scenes = sample_scenes();
  ASSERT_GE(scenes.size(), 24u);
  int checked = 0;
  for (const Scene& s : scenes) {
    for (const char* kind : kinds) {
      for (const auto& [owner, fields] : s.parts(kind)) {
        for (const auto& [field, value] : fields.items()) {
          // Numbers, flags and lists name no single object and are not counted as checked.
          if (!value.is_string()) continue;
          ++checked;
          const std::string target = value.get<std::string>();
          EXPECT_TRUE(s.objects.count(target))
              << s.file << ": " << kind << " on " << owner << ", " << field << " names no object \"" << target << "\"";
          // The label is asked for only when the object exists, so a wrong name is reported once
          // and not twice.
          if (label_fields.count(field) && s.objects.count(target))
            EXPECT_TRUE(s.has_label(target))
                << s.file << ": " << kind << " on " << owner << ", " << field << ": \"" << target << "\" has no label";
        }
      }
    }
    // A level: every coin and diamond shows the count that the end, the judgement and the save read.
    const auto saves = s.parts("Save_Player");
    // A scene without Save_Player is no level: its references were checked above, but the rules
    // below do not apply to it.
    if (saves.empty()) continue;
    const std::string count = saves[0].second.at("coins");
    for (const char* kind : {"coinsaddition", "Diamondaddition"})
      for (const auto& [owner, f] : s.parts(kind)) EXPECT_EQ(f.at("cointext"), count) << s.file << ": " << owner;
    for (const auto& [owner, f] : s.parts("start_to_zero")) EXPECT_EQ(f.at("scoretext"), count) << s.file;
    for (const auto& [owner, f] : s.parts("GameOver_script")) EXPECT_EQ(f.at("scoretext"), count) << s.file;
    for (const auto& [owner, f] : s.parts("score_count")) EXPECT_EQ(f.at("scoretext"), count) << s.file;
    const auto totals = s.parts("Total_coins");
    // Stops the test here unless there is exactly one, because the lines below index the first
    // entry.
    ASSERT_EQ(totals.size(), 1u) << s.file;
    EXPECT_EQ(totals[0].second.at("nowcoin"), count) << s.file;
    EXPECT_EQ(totals[0].second.at("prevcoin"), s.parts("Load_Level_Name").at(0).second.at("Totalcoin")) << s.file;
    EXPECT_EQ(totals[0].second.at("totalcoin"), s.parts("Save_Level_Name").at(0).second.at("totalcoins")) << s.file;
    // The resume name is the scene's own, as the continue button loads it.
    const std::string name_label = s.parts("save_level_numbers").at(0).second.at("LevelName");
    for (const auto& c : s.objects.at(name_label).at("components"))
      if (c.at("type") == "Label") EXPECT_EQ(c.at("fields").at("text"), s.name) << s.file;
    // The save button writes this level's record file: Saveplayer for level 1, SaveplayerK for K+1.
    const int number = std::stoi(s.name.substr(5));
    // Level7 gives number 7 and the routine Saveplayer6. The name must have digits from its sixth
    // character on, or stoi throws.
    const std::string routine = number == 1 ? "Saveplayer" : "Saveplayer" + std::to_string(number - 1);
    // Counts calls to Save_Player, not buttons, so a missing call fails as surely as a doubled
    // one.
    int save_buttons = 0;
    for (const auto& [owner, f] : s.parts("Button"))
      for (const auto& call : f.value("on_click", Json::array()))
        if (call.at("component") == "Save_Player") {
          ++save_buttons;
          EXPECT_EQ(call.at("routine"), routine) << s.file << ": " << owner;
        }
    EXPECT_EQ(save_buttons, 1) << s.file;
    // The result and game-over panels start hidden and are what the end shows.
    for (const auto& [owner, f] : s.parts("GameOver_script"))
      EXPECT_EQ(s.objects.at(f.at("Gameover")).value("active", true), false) << s.file;
  }
  // Guards against an empty pass: if the kinds above matched no components, no reference would be
  // tested and nothing else might fail.
  EXPECT_GT(checked, 500);
}

// A box of a scene object: its position plus its collider's size.
struct Extent {
  double x0, x1, y0, y1;
};
// Uses the first box that has a size and the wanted trigger flag; without one the result is empty.
// The position is the box's middle, so x 10 with width 4 gives 8 to 12.
std::optional<Extent> collider_extent(const Json& o, bool trigger) {
  for (const auto& c : o.value("components", Json::array())) {
    if (c.at("type") != "BoxCollider2D") continue;
    const Json f = c.value("fields", Json::object());
    if (f.value("is_trigger", false) != trigger || !f.contains("size")) continue;
    const double x = o.at("position")[0], y = o.at("position")[1], w = f.at("size")[0], h = f.at("size")[1];
    return Extent{x - w / 2, x + w / 2, y - h / 2, y + h / 2};
  }
  return std::nullopt;
}

TEST(SampleScenes, EveryLevelIsClosedAndAFallEndsTheRunOnTheGameOverPanel) {
  int levels = 0;
  for (const Scene& s : sample_scenes()) {
    if (s.name.rfind("Level", 0) != 0 || !s.objects.count("Hero") || !s.objects.count("Floor")) continue;
    ++levels;
    // Everything the hero stands on, by the solid boxes with a picture.
    Extent ground{1e9, -1e9, 1e9, -1e9};
    for (const auto& [name, o] : s.objects) {
      // Floor is compared as a whole name. PitFloor must stay out, since its box would pull the
      // ground's lower edge down to the pit and fail the fall zone check.
      if (name.rfind("Ground", 0) != 0 && name.rfind("Ledge", 0) != 0 && name != "Floor") continue;
      const auto e = collider_extent(o, false);
      if (!e) continue;
      // The extent starts inside out, so the first box replaces all four edges and later ones only
      // widen it.
      ground = {std::min(ground.x0, e->x0), std::max(ground.x1, e->x1), std::min(ground.y0, e->y0),
                std::max(ground.y1, e->y1)};
    }
    const auto left = collider_extent(s.objects.at("LeftWall"), false);
    const auto right = collider_extent(s.objects.at("RightWall"), false);
    const auto zone = collider_extent(s.objects.at("FallZone"), true);
    const auto pit = collider_extent(s.objects.at("PitFloor"), false);
    // All four must be there before they are dereferenced below.
    ASSERT_TRUE(left && right && zone && pit) << s.file;
    EXPECT_LE(left->x1, ground.x0) << s.file;
    EXPECT_GE(right->x0, ground.x1) << s.file;
    // A wall whose middle is above the highest jump (three of 3.3 units) cannot be climbed by
    // landing on its side.
    for (const Extent& wall : {*left, *right}) {
      // Three jumps of 3.3 units reach 9.9, so 12 leaves about two units to spare.
      EXPECT_GT((wall.y0 + wall.y1) / 2, ground.y1 + 12) << s.file;
      EXPECT_LE(wall.y0, pit->y0) << s.file;
    }
    // The zone spans the whole width between the walls' inner faces, so a gap between ground and
    // wall still leads into it.
    EXPECT_LE(zone->x0, left->x1) << s.file;
    EXPECT_GE(zone->x1, right->x0) << s.file;
    EXPECT_LT(zone->y1, ground.y0) << s.file << ": the fall zone is beneath every ground";
    // Compared exactly: any gap or overlap between the zone and the pit's floor fails.
    EXPECT_EQ(zone->y0, pit->y1) << s.file << ": the pit's floor closes the zone";
    const auto opens = s.parts("Trigger_information");
    ASSERT_EQ(opens.size(), 1u) << s.file;
    EXPECT_EQ(opens[0].first, "FallZone") << s.file;
    EXPECT_EQ(opens[0].second.at("informationpanel"), "GameOverPanel") << s.file;
    // The trigger hides the object named here as it opens the panel, so naming the hero takes the
    // hero out of play on a fall.
    EXPECT_EQ(opens[0].second.at("information_Button"), "Hero") << s.file;
    EXPECT_EQ(s.objects.at("GameOverPanel").value("active", true), false) << s.file;
    EXPECT_TRUE(s.objects.count("RetryButton")) << s.file;
  }
  // Shows that the filter at the top of the loop passed over no level.
  EXPECT_EQ(levels, 15);
}

}  // namespace
}  // namespace gv
