#pragma once
// Turns a level's source into its scene: the level's objects wired as the game's components expect
// (coin labels, end-of-level totals, result and game-over panels with their save buttons, the
// progress loaders and save points, the upgrade loaders, the interstitial before the map, the
// camera following the hero, the HUD), and the walked scenario that plays it from its route.
#include <nlohmann/json.hpp>
#include <string>

#include "level_source.hpp"

namespace gv::levels {

// Build indices the scenes load by (from the build file): the map's, and each level's.
struct BuildIndices {
  int map = -1;
  int levels[16] = {};  // by level number, 1 to 15; -1 where the build lacks the level
};

// `arena`: the objects of the source's "arena:" file (an empty array without one).
nlohmann::ordered_json level_scene(const LevelSource& level, const BuildIndices& build,
                                   const nlohmann::ordered_json& arena);

// The scenario that walks the level with its route's keys only and checks the end: every coin and
// diamond counted, the save made, the map's entry open.
nlohmann::ordered_json walked_scenario(const LevelSource& level);

// Scene and scenario text as kept in game/: one object (or step) a line.
std::string scene_text(const nlohmann::ordered_json& doc, const char* list_key);

}  // namespace gv::levels
