/*
 * Binds the map and scene-flow components to the names and fields by which a Registry knows them,
 * and adds queries about level stars. register_progression is the entry point: register_map loops
 * over a table to register two shared classes under per-level names, register_scene_flow adds the
 * other component types, and the queries forward to the star rules of the map. Fields and routines
 * are given as member pointers beside their text names, so renaming a member does not change the
 * registered name.
 */
#include <memory>
#include <string>

#include "platform/engine/registry.hpp"
#include "progression/level_map.hpp"
#include "progression/scene_flow.hpp"

namespace gv {
namespace {

// The map entry reads the label its level's coin display fills, so every coin display starts
// before any map entry, whatever order the map scene lists them in.
constexpr int kCoinDisplayOrder = 0;
// Has to stay above kCoinDisplayOrder. MapEntry::start parses its label once, so an entry that
// started first would judge the text the scene was laid out with instead of the saved coins.
constexpr int kMapEntryOrder = 1;

// One row of the table. Levels count from 1, and map_thresholds throws outside 1 to map_levels, so
// a new row also needs a larger map_levels and its entry in the threshold table.
struct MapLevel {
  int level;
  const char* coin_display;
  const char* map_entry;
};

// The class names the map scene uses for each level, odd spellings included. The star thresholds
// of each level are in level_map.cpp (map_thresholds).
constexpr MapLevel kMapLevels[] = {
    {1, "Load_Game", "Level1Load"},    {2, "Load_Game2", "Load_Level2"},  {3, "LoadGame3", "LoadLevel3"},
    {4, "LoadGame4", "LoadLevel4"},    {5, "LoadGame5", "LoadLevel5"},    {6, "LoadGame6", "LoadLevel6"},
    {7, "LoadGame7", "Loadlevel7"},    {8, "LoadGame8", "LoadLevel8"},    {9, "LoadGame9", "LoadLevel9"},
    {10, "LoadGame10", "LoadLevel10"}, {11, "LoadGame11", "LoadLevel11"}, {12, "LoadGame12", "LoadLevel12"},
    {13, "LoadGame13", "LoadLevel13"}, {14, "LoadGame14", "LoadLevel14"}, {15, "LoadGame15", "LoadLevel15"},
};

// Registers two types per row: 15 rows give 30 names for two C++ classes, told apart by the
// constructor arguments in their factories.
void register_map(Registry& r) {
  for (const MapLevel& m : kMapLevels) {
    const std::string n = std::to_string(m.level);
    // The factory captures the number itself, so it does not depend on the loop variable when it
    // runs later.
    r.add<CoinDisplay>(m.coin_display, [level = m.level] { return std::make_unique<CoinDisplay>(level); })
        .order(kCoinDisplayOrder)
        .doc(("map: puts the coins saved in /Level" + n + ".fun into a label").c_str())
        .field("coin1", &CoinDisplay::coin1, "receives the saved coin text")
        .field("coins", &CoinDisplay::coins, "the coin text last loaded");

    // The order matters when the record file is missing and the label holds no number: level 1
    // then ends in the parse and keeps its scene layout, while the other levels lock their entry.
    const auto order = m.level == 1 ? MapEntry::ReadOrder::label_first : MapEntry::ReadOrder::file_first;
    r.add<MapEntry>(m.map_entry, [level = m.level, order] { return std::make_unique<MapEntry>(level, order); })
        .order(kMapEntryOrder)
        .doc(("map: opens level " + n + " and lights its stars from the saved coins").c_str())
        .field("star1", &MapEntry::star1)
        .field("star2", &MapEntry::star2)
        .field("star3", &MapEntry::star3)
        .field("score", &MapEntry::score, "the label holding the level's saved coins")
        .field("j", &MapEntry::j, "the count last parsed from score")
        .field("Unlock_Level", &MapEntry::Unlock_Level, "the entry's button")
        .field("Unlock_text", &MapEntry::Unlock_text)
        .field("img", &MapEntry::img, "the lock picture")
        .field("score_text", &MapEntry::score_text, "the coin label's object")
        .field("score_ui", &MapEntry::score_ui, "the frame behind the coin label");
  }
}

// These types need no constructor arguments and are registered once each, so add() gets neither a
// name nor a factory here.
void register_scene_flow(Registry& r) {
  r.add<Continue>()
      .doc("main menu: continue instead of start once a level was entered")
      .field("continuebutton", &Continue::continuebutton)
      .field("Startbutton", &Continue::Startbutton)
      .field("Levelname", &Continue::Levelname, "name of the scene to resume")
      .field("Levelname1", &Continue::Levelname1, "the name last loaded")
      .routine("LoadLevel", &Continue::LoadLevel);
  // The registered routine starts the private sequence that polls the load; the sequence itself is
  // not registered.
  r.add<Nextlevel>().doc("loads a scene by build index in the background").routine("LoadLevel", &Nextlevel::LoadLevel);
  r.add<Load_Level_Name>()
      .doc("puts the saved level name and coin total into labels")
      .field("Levelname", &Load_Level_Name::Levelname)
      .field("name", &Load_Level_Name::name, "the name last loaded")
      .field("Totalcoin", &Load_Level_Name::Totalcoin, "the stored coin total")
      .field("coins", &Load_Level_Name::coins, "the total last loaded");
  // Reads the same record file as Continue, /Levname.fun, while Load_Level_Name above reads
  // /LevelName.fun.
  r.add<Load_level_number>()
      .doc("puts the name of the level to resume into a label")
      .field("Levelname", &Load_level_number::Levelname)
      .field("name", &Load_level_number::name, "the name last loaded");
  r.add<Load_zone1>()
      .doc("shows the first zone's completed mark")
      .field("Zone1completed", &Load_zone1::Zone1completed)
      .routine("DeleteSave", &Load_zone1::DeleteSave);
  // The field notes name the two groups that start() switches in opposite directions; an object
  // added to either group needs its line there too.
  r.add<Loadintroanime>()
      .doc("shows the intro until it was seen once, then the scene after it")
      .field("timeline", &Loadintroanime::timeline, "intro")
      .field("camera1", &Loadintroanime::camera1, "intro")
      .field("camera2", &Loadintroanime::camera2, "after the intro")
      .field("canvas", &Loadintroanime::canvas, "after the intro")
      .field("orbsgamobject", &Loadintroanime::orbsgamobject, "intro")
      .field("rays", &Loadintroanime::rays, "intro")
      .field("boxorbs", &Loadintroanime::boxorbs, "intro")
      .field("simpleorb", &Loadintroanime::simpleorb, "after the intro");
  // Changestate1 shows FireOrb and sets the flag; Changestate2 shows BasicOrbwindow and clears it.
  r.add<Change_Zone>()
      .doc("shows one of two objects and sets the animator flag \"change\"")
      .field("anime", &Change_Zone::anime, "taken from the component's own object when it is created")
      .field("BasicOrbwindow", &Change_Zone::BasicOrbwindow)
      .field("FireOrb", &Change_Zone::FireOrb)
      .routine("Changestate1", &Change_Zone::Changestate1)
      .routine("Changestate2", &Change_Zone::Changestate2);
}

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_progression(Registry& r) {
  register_map(r);
  register_scene_flow(r);
  // How the map judges a level's saved coins, for the run summary: its levels, the stars a count
  // lights ([level, count]) and the count above which the level opens ([level]).
  r.add_class_query("LevelMap.levels", [](Game&, const json&) { return json(map_levels); });
  // A level outside the map raises GameError. For example, [1, 160] gives 2, as 160 is above 70
  // and 150 but not 200, while [3, 160] gives 1, as the second threshold there is 190.
  r.add_class_query("LevelMap.stars", [](Game&, const json& args) {
    return json(map_stars(args.at(0).get<int>(), args.at(1).get<std::int32_t>()));
  });
  // The comparison is strict: level 2 answers 150, so 150 coins do not open it and 151 do.
  r.add_class_query("LevelMap.opens_above",
                    [](Game&, const json& args) { return json(map_thresholds(args.at(0).get<int>()).star1); });
}

}  // namespace gv
