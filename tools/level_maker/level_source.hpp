#pragma once
// A level's compact source (game/levels/*.txt): a short header of "key: value" lines, then "map:"
// and rows of characters, one world unit each, the bottom row at y = -1 and the hero's column at
// x = 0. See game/levels/README.md for the characters and the header keys.
#include <stdexcept>
#include <string>
#include <vector>

namespace gv::levels {

// A fault in a source, with where it is: "file:line:col: what".
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Cell {
  char what;
  int x, y;  // world units
};

// One step of the walked route: hold right ('R'), left ('L') or nothing ('S') for `frames`, or
// press the jump key once ('J', frames 0).
struct RouteStep {
  char kind;
  int frames;
};

struct LevelSource {
  std::string file;  // as given, for messages
  std::string name;  // the scene's name, also the text save_level_numbers stores
  int number = 0;    // 1 to 15
  int zone = 1;      // 1 to 3
  std::string music = "level";
  std::vector<std::string> triggers;  // "shop7", "shop12", "dash": what the level opens
  std::vector<RouteStep> route;       // the walked scenario's keys
  std::string arena;                  // optional: a JSON file of objects added (the boss's arena)
  int width = 0, height = 0;          // of the map, in cells
  int left = 0;                       // x of the map's first column
  std::vector<Cell> cells;            // every non-blank cell, row by row from the top
  std::vector<std::string> rows;      // the map as written, top row first
  int map_line = 0;                   // line of the first row
};

// Reads a source; throws SourceError naming file, line and column.
LevelSource parse_level(const std::string& file, const std::string& text);

}  // namespace gv::levels
