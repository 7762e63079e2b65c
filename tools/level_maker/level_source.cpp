/*
 * Turns one level source text into a LevelSource, or throws at the first fault it meets. The text
 * is split into lines, header keys are read until "map:", the rows after it are measured and
 * checked, and last the cells are placed. Placing needs a pass of its own, because coordinates
 * count from the hero and cells above him or to his left are met before he is found. The helpers
 * take a column along with the text, so that a message points at the word at fault.
 */
#include "level_source.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <sstream>

namespace gv::levels {
namespace {

// A map character missing from both this list and kBlank stops the parse. Adding one here lets it
// through to level.cells, with no other check unless one is written below.
constexpr std::string_view kCells = "H#=cdCVkDG^efm~E12P";
constexpr std::string_view kBlank = ". ";
constexpr int kMaxCells = 400;  // a map's width and height, each: bounds the scene the tool makes

// Line and column count from 1. Being noreturn, it lets the callers go on after a failed check
// without a return of their own.
[[noreturn]] void fail(const std::string& file, int line, int col, const std::string& what) {
  throw SourceError(file + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what);
}

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

// from_chars skips no spaces and takes no "+", and the end test refuses leftovers, so "", "+5" and
// "12a" all fail. A number too large for int fails through ec.
int whole_number(const std::string& file, int line, int col, const std::string& text, int lo, int hi) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi)
    fail(file, line, col,
         "\"" + text + "\" is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
  return v;
}

// `raw` is the header line from its value on, and `col0` is the column where that begins.
void read_route(LevelSource& level, int line, int col0, const std::string& value, const std::string& raw) {
  std::istringstream words(value);
  std::string w;
  std::size_t from = 0;
  while (words >> w) {
    // Searching from the end of the last word keeps equal steps apart: in "R10 J R10" the second
    // R10 is found at 6, not at 0.
    const auto at = raw.find(w, from);
    from = at + w.size();
    const int col = col0 + static_cast<int>(at);
    const char kind = w[0];
    if (kind == 'J' && w.size() == 1) {
      level.route.push_back({'J', 0});
    } else if ((kind == 'R' || kind == 'L' || kind == 'S') && w.size() > 1) {
      // The column is one further on, at the digits after the letter. A step of 0 frames is
      // refused.
      level.route.push_back({kind, whole_number(level.file, line, col + 1, w.substr(1), 1, 100000)});
    } else {
      fail(level.file, line, col, "\"" + w + "\" is no route step (R<frames>, L<frames>, S<frames> or J)");
    }
  }
}

}  // namespace

LevelSource parse_level(const std::string& file, const std::string& text) {
  LevelSource level;
  level.file = file;
  std::vector<std::string> lines;
  {
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
      // getline leaves the '\r' of a Windows line end, which in a map row would be refused as an
      // unknown cell.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l);
    }
  }
  std::size_t i = 0;
  bool have_name = false, have_number = false, have_map = false;
  // The line each key stood on, for the message about a repeated key and for the trigger check
  // after the map.
  std::map<std::string, int> seen;
  for (; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    const int line = static_cast<int>(i) + 1;
    const std::string t = trim(l);
    // A ';' line is a remark in the header only; below "map:" the same character is an unknown
    // cell.
    if (t.empty() || t[0] == ';') continue;
    const auto colon = l.find(':');
    if (colon == std::string::npos) fail(file, line, 1, "expected \"key: value\" or \"map:\" in the header");
    const std::string key = trim(std::string_view(l).substr(0, colon));
    const std::size_t vstart = l.find_first_not_of(" \t", colon + 1);
    // For "name: Level2" the colon is at index 4 and the value at 6, so vcol is 7. With no value
    // it is the column just after the colon.
    const int vcol = vstart == std::string::npos ? static_cast<int>(colon) + 2 : static_cast<int>(vstart) + 1;
    const std::string value = trim(std::string_view(l).substr(colon + 1));
    if (seen.count(key))
      fail(file, line, 1, "\"" + key + "\" is given twice (first on line " + std::to_string(seen[key]) + ")");
    seen[key] = line;
    if (key == "map") {
      if (!value.empty()) fail(file, line, vcol, "the map's rows begin on the line after \"map:\"");
      have_map = true;
      // The break skips the loop's own increment, so i is moved here to the first map row.
      ++i;
      break;
    }
    if (key == "name") {
      if (value.empty() || value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
                               std::string::npos)
        fail(file, line, vcol, "a level's name is letters, digits and \"_\"");
      level.name = value;
      have_name = true;
    } else if (key == "number") {
      level.number = whole_number(file, line, vcol, value, 1, 15);
      have_number = true;
    } else if (key == "zone") {
      level.zone = whole_number(file, line, vcol, value, 1, 3);
    } else if (key == "music") {
      if (value.empty()) fail(file, line, vcol, "no music named");
      level.music = value;
    } else if (key == "triggers") {
      std::istringstream words(value);
      std::string w;
      while (words >> w) {
        if (w != "shop7" && w != "shop12" && w != "dash")
          fail(file, line, vcol + static_cast<int>(l.substr(vstart).find(w)),
               "unknown trigger \"" + w + "\" (shop7, shop12 or dash)");
        level.triggers.push_back(w);
      }
    } else if (key == "route") {
      // Without a value the start is l.size(), which substr accepts and answers with an empty
      // string; npos would make it throw.
      read_route(level, line, vcol, value, l.substr(vstart == std::string::npos ? l.size() : vstart));
    } else if (key == "arena") {
      level.arena = value;
    } else {
      fail(file, line, 1,
           "unknown header key \"" + key + "\" (name, number, zone, music, triggers, route, arena, map)");
    }
  }
  const int last = static_cast<int>(lines.size());
  if (!have_map) fail(file, last + 1, 1, "no \"map:\" line");
  if (!have_name) fail(file, 1, 1, "the header names no level (\"name: Level2\")");
  if (!have_number) fail(file, 1, 1, "the header gives no level number (\"number: 2\")");
  // Blank lines after the last row are dropped and add nothing to the height. Blank rows above or
  // between the others stay, since they hold vertical distance.
  std::size_t end = lines.size();
  while (end > i && trim(lines[end - 1]).empty()) --end;
  if (end == i) fail(file, static_cast<int>(i) + 1, 1, "the map has no rows");
  // Row r of the map is on line map_line + r, which the messages below rely on.
  level.map_line = static_cast<int>(i) + 1;
  for (std::size_t r = i; r < end; ++r) level.rows.push_back(lines[r]);
  level.height = static_cast<int>(level.rows.size());
  // Rows may differ in length. The width is that of the longest, and a shorter row simply has no
  // cells at its right end.
  for (const auto& row : level.rows) level.width = std::max(level.width, static_cast<int>(row.size()));
  if (level.height > kMaxCells || level.width > kMaxCells)
    fail(file, level.map_line, 1, "the map is larger than " + std::to_string(kMaxCells) + " cells each way");

  int hero_col = -1, hero_row = -1, ends = 0;
  std::map<char, int> counts;
  for (int r = 0; r < level.height; ++r) {
    const std::string& row = level.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const char ch = row[static_cast<std::size_t>(c)];
      if (kBlank.find(ch) != std::string_view::npos) continue;
      if (kCells.find(ch) == std::string_view::npos)
        fail(file, level.map_line + r, c + 1, std::string("unknown cell '") + ch + "' (see game/levels/README.md)");
      if (ch == 'H') {
        if (hero_col >= 0) fail(file, level.map_line + r, c + 1, "a second hero 'H'");
        hero_col = c;
        hero_row = r;
      }
      if (ch == 'E' && ++ends > 1) fail(file, level.map_line + r, c + 1, "a second level end 'E'");
      if (ch == '~') {
        // A path cell continues a creature or platform on its left or its right, in the same row.
        int k = c;
        while (k >= 0 && row[static_cast<std::size_t>(k)] == '~') --k;
        int m = c;
        while (m < static_cast<int>(row.size()) && row[static_cast<std::size_t>(m)] == '~') ++m;
        const auto mover = [](char x) { return x == 'e' || x == 'f' || x == 'm'; };
        // k and m stop at the first cell on each side that is not '~', or just outside the row,
        // hence the bounds tests before indexing. One mover at either end is enough: in "e~~." the
        // run is held by the 'e' at its left.
        if (!(k >= 0 && mover(row[static_cast<std::size_t>(k)])) &&
            !(m < static_cast<int>(row.size()) && mover(row[static_cast<std::size_t>(m)])))
          fail(file, level.map_line + r, c + 1,
               "a path '~' that continues no creature or platform (e, f or m) in its row");
      }
      ++counts[ch];
    }
  }
  if (hero_col < 0) fail(file, level.map_line, 1, "the map has no hero 'H'");
  // The boss's arena ends its level with the fight; every other level ends at its 'E'.
  if (ends == 0 && level.arena.empty()) fail(file, level.map_line, 1, "the map has no level end 'E'");
  if (ends > 0 && !level.arena.empty())
    fail(file, level.map_line, 1, "a level with an arena ends with the boss fight, not at an 'E'");
  const std::pair<const char*, char> trigger_cells[] = {{"shop7", '1'}, {"shop12", '2'}, {"dash", 'P'}};
  for (const auto& [name, ch] : trigger_cells) {
    const bool declared = std::find(level.triggers.begin(), level.triggers.end(), name) != level.triggers.end();
    // Both or neither must hold. A trigger listed without its cell is reported at the "triggers:"
    // line, a cell without its listing at the map's first row.
    if (declared != (counts[ch] > 0))
      fail(file, declared ? seen["triggers"] : level.map_line, 1,
           std::string("the trigger \"") + name + "\" and the map's '" + ch +
               "' go together: " + (declared ? "the map has none" : "the header's \"triggers:\" does not list it"));
  }
  // With the hero in column 3, the map's first column lies at x = -3.
  level.left = -hero_col;
  for (int r = 0; r < level.height; ++r) {
    const std::string& row = level.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c) {
      const char ch = row[static_cast<std::size_t>(c)];
      if (kBlank.find(ch) != std::string_view::npos) continue;
      // The hero lands on (0, 0) and y grows upwards, so the row below him is y = -1. The 'H' and
      // '~' cells are kept in the list too.
      level.cells.push_back({ch, c - hero_col, hero_row - r});
    }
  }

  return level;
}

}  // namespace gv::levels
