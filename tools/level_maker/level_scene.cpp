/*
 * Turns a parsed level map into two JSON documents: the scene the game loads and a scripted walk
 * through it. The scene is one flat list of objects in which components and children refer to
 * other objects by name, so a renamed object must be renamed wherever it is mentioned, the walk
 * included. Map cells become world coordinates counted from the hero's cell. A non-empty arena
 * marks a boss level, which takes the arena's objects in place of the finish, the result panel and
 * the saving. The text writer prints either document with one list item per line.
 */
#include "level_scene.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

namespace gv::levels {
namespace {

using J = nlohmann::ordered_json;

// Keys are written only when they differ from the default: a null `fields` is left out, and
// `enabled` appears only as false. So comp("Rigidbody2D") gives {"type": "Rigidbody2D"} and
// nothing more.
J comp(const char* type, J fields = J(), bool enabled = true) {
  J c = {{"type", type}};
  if (!enabled) c["enabled"] = false;
  if (!fields.is_null()) c["fields"] = std::move(fields);
  return c;
}

// The scene's objects, in the order written; parents come before their children.
struct Objects {
  J list = J::array();
  // Null tag, null parent, null position and active = true leave their keys out of the object. The
  // returned reference points into `list` and holds only until the next object is added, since the
  // array may then move its items; use it at once or not at all.
  J& make(const std::string& name, J components, const char* parent, const J& position, bool active, const char* tag) {
    J o = {{"name", name}};
    if (tag) o["tag"] = tag;
    if (!active) o["active"] = false;
    if (parent) o["parent"] = parent;
    if (!position.is_null()) o["position"] = position;
    o["components"] = std::move(components);
    list.push_back(std::move(o));
    return list.back();
  }
  // Writes no position: objects on the canvas are placed by their RectTransform, and the others
  // made this way are holders or children without a place of their own.
  J& add(const std::string& name, J components, const char* parent = nullptr, bool active = true) {
    return make(name, std::move(components), parent, J(), active, nullptr);
  }
  // Fixes z at 0 and the object as active. A caller that needs another depth must overwrite the
  // position, and one that needs a placed but hidden object must use make.
  J& at(const std::string& name, double x, double y, J components, const char* parent = nullptr,
        const char* tag = nullptr) {
    return make(name, std::move(components), parent, J::array({x, y, 0}), true, tag);
  }
};

// Both anchors are the same point, so the rectangle does not stretch with its parent and `size` is
// its full size.
J rect(J anchor, J pivot, J position, J size) {
  return comp(
      "RectTransform",
      {{"anchor_min", anchor}, {"anchor_max", anchor}, {"pivot", pivot}, {"position", position}, {"size", size}});
}
// Anchored to opposite corners with nothing added to the size, so it covers its parent whatever
// size that has. Button labels use it.
J fill_rect() { return comp("RectTransform", {{"anchor_min", {0, 0}}, {"anchor_max", {1, 1}}, {"size", {0, 0}}}); }
// A row stretched across the top of its parent. The pivot is the row's top middle, so a negative y
// moves it down, and the width is the parent's less 60: in a panel 1100 wide the row is 1040 wide.
J row_rect(double y, double height) {
  return comp("RectTransform", {{"anchor_min", {0, 1}},
                                {"anchor_max", {1, 1}},
                                {"pivot", {0.5, 1}},
                                {"position", {0, y}},
                                {"size", {-60, height}}});
}
J label(const std::string& text, int size, J colour, const char* alignment = nullptr) {
  J f = {{"text", text}, {"font_size", size}, {"colour", colour}};
  if (alignment) f["alignment"] = alignment;
  return comp("Label", f);
}
// One entry of a button's on_click list. `args` is itself a list: {own_index} passed for it
// becomes a list of one number, while a null leaves the key out for routines without arguments.
J call(const char* target, const char* component, const std::string& routine, J args = J()) {
  J c = {{"target", target}, {"component", component}, {"routine", routine}};
  if (!args.is_null()) c["args"] = args;
  return c;
}
// A null `on_click` writes no handler. The touch buttons pass one, because the TouchKey beside the
// button does their work.
J button(J on_click, J colour, bool interactable = true) {
  J f;
  if (!interactable) f["interactable"] = false;
  if (!on_click.is_null()) f["on_click"] = on_click;
  f["normal_colour"] = colour;
  return comp("Button", f);
}
J sprite(const char* name, J size, int order) {
  return comp("SpriteRenderer", {{"sprite", name}, {"size", size}, {"order_in_layer", order}});
}
J block(J colour, J size, int order = 0) {
  J f = {{"colour", colour}, {"size", size}};
  if (order) f["order_in_layer"] = order;
  return comp("SpriteRenderer", f);
}
// Without a size the key is left out and the collider's own default applies.
J trigger(J size = J()) {
  J f = {{"is_trigger", true}};
  if (!size.is_null()) f["size"] = size;
  return comp("BoxCollider2D", f);
}

const J kBlue = {0.3, 0.6, 0.85, 1};
const J kWhite = {1, 1, 1, 1};
const J kInk = {0.1, 0.1, 0.15, 1};
const J kGold = {1, 0.85, 0.2, 1};
const J kPaper = {0.95, 0.93, 0.88, 1};
// The low alpha lets the level show through the touch buttons that lie over it.
const J kTouch = {1, 1, 1, 0.45};
// Ground colours by zone: meadow, cave, storm.
const J kGround[3] = {{0.35, 0.55, 0.25, 1}, {0.45, 0.38, 0.3, 1}, {0.3, 0.33, 0.45, 1}};

// The button with its label as a child, in one call.
void labelled_button(Objects& o, const std::string& name, const char* parent, J place, J on_click,
                     const std::string& text, J colour = kBlue, int font = 40, J text_colour = kWhite) {
  o.add(name, {std::move(place), button(std::move(on_click), std::move(colour))}, parent);
  // Swaps the ending for the child's name: "RetryButton" gets the label "RetryLabel". The name
  // must end in "Button", as the last six characters are cut off whatever they are.
  const std::string label_name = name.substr(0, name.size() - std::string_view("Button").size()) + "Label";
  o.add(label_name, {fill_rect(), label(text, font, std::move(text_colour))}, name.c_str());
}

// The first of a kind keeps the bare name: "Chest", then "Chest2", "Chest3". Coins, diamonds and
// enemies do not use this and start at 1.
std::string numbered(const char* stem, int n) { return n == 1 ? stem : stem + std::to_string(n); }

// Solid ground: each row's runs of '#' (or '=' for platforms), joined with the same run in the
// rows below into one box, so that the hero walks on one surface.
struct Box {
  char what;
  // Columns and rows of the map, not world coordinates. Rows count downwards, so top <= bottom.
  int x0, x1, top, bottom;  // cells, inclusive
};
std::vector<Box> ground_boxes(const LevelSource& level) {
  std::vector<Box> boxes;
  for (int r = 0; r < level.height; ++r) {
    const std::string& row = level.rows[static_cast<std::size_t>(r)];
    // The loop has no step of its own: it moves by one over other characters and past the whole
    // run after a box. It is bounded by the row's own length, so a row shorter than the level's
    // width is fine.
    for (int c = 0; c < static_cast<int>(row.size());) {
      const char ch = row[static_cast<std::size_t>(c)];
      if (ch != '#' && ch != '=') {
        ++c;
        continue;
      }
      int e = c;
      while (e + 1 < static_cast<int>(row.size()) && row[static_cast<std::size_t>(e + 1)] == ch) ++e;
      // Joins only a box of the same kind with the same two ends that stops in the row directly
      // above. "##" in columns 0 and 1 of rows 5, 6 and 7 becomes one box with top 5 and bottom 7;
      // a wider or shifted run starts a new box.
      auto joined = std::find_if(boxes.begin(), boxes.end(), [&](const Box& b) {
        return b.what == ch && b.x0 == c && b.x1 == e && b.bottom == r - 1;
      });
      // Platforms are left out of the joining, so two rows of '=' above each other stay two thin
      // ledges.
      if (joined != boxes.end() && ch == '#')
        joined->bottom = r;
      else
        boxes.push_back({ch, c, e, r, r});
      c = e + 1;
    }
  }
  return boxes;
}

// The map row of the hero's cell, which is y = 0.
int hero_row(const LevelSource& level) {
  // Takes the first row that holds an 'H'. The map must have one: without it the result is the
  // number of rows, one past the last, and the heights derived from it have no hero to start from.
  const auto row = std::find_if(level.rows.begin(), level.rows.end(),
                                [](const std::string& r) { return r.find('H') != std::string::npos; });
  return static_cast<int>(row - level.rows.begin());
}

std::vector<Cell> cells_of(const LevelSource& level, char what) {
  std::vector<Cell> out;
  for (const Cell& c : level.cells)
    if (c.what == what) out.push_back(c);
  // Sorts from left to right and, within a column, from top to bottom: (5,1), (2,0), (5,3) become
  // (2,0), (5,3), (5,1). The numbers in object names follow this order, so "Coin1" is the leftmost
  // coin.
  std::stable_sort(out.begin(), out.end(),
                   [](const Cell& a, const Cell& b) { return a.x != b.x ? a.x < b.x : a.y > b.y; });
  return out;
}

// A creature's or platform's path: the '~' cells joined to it in its row, as its two ends.
std::pair<int, int> path_of(const LevelSource& level, const Cell& c) {
  // Undoes the shift to world coordinates, y = hero row - row and x = left + column, to find the
  // cell in the text again. For the row "..~~e~" with left = -3, the 'e' is column 4, the path
  // covers columns 2 to 5, and the result is -1 and 2. Without any '~' beside the cell both ends
  // are the cell itself.
  const int r = hero_row(level) - c.y;
  const std::string& row = level.rows[static_cast<std::size_t>(r)];
  const int col = c.x - level.left;
  int a = col, b = col;
  while (a > 0 && row[static_cast<std::size_t>(a - 1)] == '~') --a;
  while (b + 1 < static_cast<int>(row.size()) && row[static_cast<std::size_t>(b + 1)] == '~') ++b;
  return {a + level.left, b + level.left};
}

// The walls' centres are this far above the top row; the fall zone is this deep, half a unit
// beneath the lowest ground.
constexpr double kWallCentreAbove = 20, kFallZoneDepth = 3;

// The suffix lags the level number by one: level 1 calls "Saveplayer", level 2 "Saveplayer1",
// level 3 "Saveplayer2". `numbered` would give a different name from level 2 on.
std::string save_routine(int number) { return number == 1 ? "Saveplayer" : "Saveplayer" + std::to_string(number - 1); }

}  // namespace

// Builds the whole scene in one pass. `arena` holds ready-made objects for a boss level; null or
// an empty list means an ordinary level, which must then have an 'E' cell for its end.
J level_scene(const LevelSource& level, const BuildIndices& build, const J& arena) {
  Objects o;
  const bool boss = !arena.empty();
  const int own_index = build.levels[level.number];
  const std::vector<Box> boxes = ground_boxes(level);
  const int top_y = hero_row(level);
  const int right = level.left + level.width - 1;
  // World y of the top and the bottom row, both inclusive. With the hero in row 8 of a map 12 rows
  // high, top_y is 8 and bottom_y is 8 - 11 = -3.
  const int bottom_y = top_y - (level.height - 1);

  // The fields hold names, so these components can point at HUD labels that are added to the list
  // much later.
  J manager = J::array(
      {comp("save_level_numbers", {{"LevelName", "LevelNameText"}}), comp("start_to_zero", {{"scoretext", "CoinText"}}),
       comp("Load_Level_Name", {{"Levelname", "SavedLevelName"}, {"Totalcoin", "PrevTotal"}}), comp("Nextlevel")});
  // Both components serve the Save button of the result panel, and TotalText is a label of that
  // panel. A boss level returns before the panel is made, so it goes without them.
  if (!boss) {
    manager.push_back(comp("Save_Player", {{"coins", "CoinText"}}));
    manager.push_back(comp("Save_Level_Name", {{"LevelName", "LevelNameText"}, {"totalcoins", "TotalText"}}));
  }
  manager.push_back(comp("LevelManager"));
  o.add("LevelManager", manager);
  // `at` sets z to 0, but the camera has to stand in front of the scene, so the position is
  // overwritten through the returned reference before another object is added. The bounds follow
  // from the map's edges and keep the camera near the level.
  o.at("MainCamera", 0, 2,
       {comp("Camera", {{"orthographic_size", 5}}),
        comp("CameraFollow", {{"target", "Hero"},
                              {"offset", {4, 2}},
                              {"bounds_min", {level.left + 3, bottom_y - 3}},
                              {"bounds_max", {right - 5, top_y + 12}}})})["position"] = {0, 2, -10};
  // The map's coordinates are counted from the hero's cell, so the hero stands at the origin in
  // every level. WeaponHandlerAbility starts disabled, and DashAbility names the button it waits
  // for.
  o.at("Hero", 0, 0,
       {comp("BoxCollider2D"), comp("Rigidbody2D", {{"fixed_rotation", true}}),
        comp("HeroController", {{"speed_factor", 1}, {"base_speed", 5}}),
        comp("JumpAbility", {{"number_of_jumps", 2}, {"jump_speed", 8}}), comp("JetpackAbility", {{"refuel_speed", 1}}),
        comp("DashAbility", {{"unlocked_by", "DashButton"}}), comp("WeaponHandlerAbility", J(), false),
        comp("ProjectileWeapon", {{"reload_time", 4}, {"ammo_per_shot", 1}, {"projectile", "HeroShot"}}),
        comp("HealthAbility", {{"current_health", 100}, {"hit_by", "EnemyBullet"}}), sprite("hero_idle", {0.8, 1}, 5)},
       nullptr, "Player");
  // The hero's one projectile, fired and fired again by its weapon once the bullet power arms it.
  o.make("HeroShot",
         {trigger({0.4, 0.4, 0}), comp("Rigidbody2D", {{"body_type", "Kinematic"}, {"gravity_scale", 0}}),
          sprite("bullet", {0.4, 0.4}, 4)},
         nullptr, J::array({0, 0, 0}), false, "PlayerBullet");
  // Counters for the names: the first ground box is "Floor", the second "Ground2". The boxes come
  // row by row from the top, so "Floor" is the leftmost box of the highest row with ground, not
  // necessarily the one under the hero.
  int grounds = 0, platforms = 0;
  for (const Box& b : boxes) {
    // The ends are inclusive, hence the + 1, and a cell is one unit wide around a whole
    // coordinate. Columns 2 to 5 and rows 9 to 10, with left = -3 and top_y = 8, give a box 4 by 2
    // with its centre at (0.5, -1.5).
    const double w = b.x1 - b.x0 + 1, h = b.bottom - b.top + 1;
    const double cx = level.left + (b.x0 + b.x1) / 2.0, cy = top_y - (b.top + b.bottom) / 2.0;
    if (b.what == '#') {
      const std::string name = grounds++ == 0 ? "Floor" : "Ground" + std::to_string(grounds);
      o.at(name, cx, cy, {comp("BoxCollider2D", {{"size", {w, h, 0}}}), block(kGround[level.zone - 1], {w, h})});
    } else {
      // A ledge is 0.3 thick. Raised by 0.35, its top edge is 0.35 + 0.15 = 0.5 above the cell's
      // centre, level with the top of a ground cell in the same row, so the hero can walk from one
      // to the other without a step.
      o.at("Ledge" + std::to_string(++platforms), cx, cy + 0.35,
           {comp("BoxCollider2D", {{"size", {w, 0.3, 0}}}), sprite("platform", {w, 0.3}, 0)});
    }
  }
  // The level is closed: walls beyond both ends, and beneath the lowest row a fall zone that ends
  // the run at once (the hero taken out of play, the game-over panel up with its retry), over a
  // floor that catches any other body. A wall's centre is far above the highest jump, so that
  // touching its side never counts as landing on it (no climbing out by jumps).
  {
    // `pit` is the bottom of the fall zone. With bottom_y = -3 it is -7, so the zone reaches from
    // -7 to -4, and the lowest cells end at -3.5.
    const double pit = bottom_y - 1 - kFallZoneDepth, wall_y = top_y + kWallCentreAbove;
    // The wall is centred on wall_y, so its height is twice the distance down to the underside of
    // the pit floor. With top_y = 8 and pit = -7 that is 2 * (28 + 8) = 72, from -8 up to 64, and
    // no gap is left beside the pit.
    const double wall_h = 2 * (wall_y - (pit - 1));
    for (const auto& [name, x] : {std::pair{"LeftWall", level.left - 1.0}, std::pair{"RightWall", right + 1.0}})
      o.at(name, x, wall_y, {comp("BoxCollider2D", {{"size", {1, wall_h, 0}}})});
    // Two units wider than the map, so that the zone and the floor reach the outer faces of both
    // walls and nothing falls past at the corners.
    const double w = level.width + 2.0, cx = (level.left + right) / 2.0;
    o.at("FallZone", cx, pit + kFallZoneDepth / 2,
         {trigger({w, kFallZoneDepth, 0}),
          comp("GameOver_script", {{"scoretext", "CoinText"},
                                   {"show_score", "GameOverScore"},
                                   {"showcoin_score", "GameOverCoins"},
                                   {"Gameover", "GameOverPanel"}}),
          comp("Trigger_information", {{"informationpanel", "GameOverPanel"}, {"information_Button", "Hero"}})});
    o.at("PitFloor", cx, pit - 0.5, {comp("BoxCollider2D", {{"size", {w, 1, 0}}})});
  }
  const auto coins = cells_of(level, 'c');
  const auto diamonds = cells_of(level, 'd');
  J coin_names = J::array();
  // These must equal the names `pickup` gives the coins' pictures further down, numbered from 1 in
  // the same order. Diamonds are not listed, because their pictures have no animator to switch
  // off.
  for (std::size_t i = 0; i < coins.size(); ++i) coin_names.push_back("Coin" + std::to_string(i + 1) + "Sprite");
  o.add("Upgrades",
        {comp("Load_movespeed", {{"player", "Hero"}}), comp("Loadmovespeed2", {{"player", "Hero"}}),
         comp("Load_TripleJump", {{"player", "Hero"}}), comp("Load_Jetpack_increase1", {{"player", "Hero"}}),
         comp("Load_BulletPower", {{"player", "Hero"}, {"bulletbutton", "ShootButton"}, {"healthbar", "HealthBar"}}),
         comp("Load_ProjectileSpeed", {{"player", "Hero"}}), comp("Load_Doubleprojectile", {{"player", "Hero"}}),
         comp("Load_Dash_Power", {{"Dashpowerbutton", "DashButton"}})});
  o.add("Graphics", {comp("Load_Graphics",
                          {{"Effects", "Effects"}, {"Particles", "Particles"}, {"moresettings", "CoinAnimations"}})});
  // More_Settings starts disabled; Load_Graphics on the Graphics object is given this object's
  // name.
  o.add("CoinAnimations", {comp("More_Settings", {{"coins", coin_names}}, false)});
  o.add("Effects", J::array());
  const auto ends = cells_of(level, 'E');
  // A map without an 'E', as a boss level may be, is allowed here: the glow then stands two cells
  // before the right end.
  o.at("FinishGlow", ends.empty() ? right - 2 : ends[0].x, 1, J::array(), "Effects");
  o.add("Particles", J::array());
  // The zone's ambience: one particle system kept across the levels, set by the zone's preset holder.
  static const char* kZoneHolders[3] = {"Zone1Particle", "Zone2Particle", "Zone2_1particle"};
  o.add("Ambience",
        {comp("ParticleSystem"), comp("ParticleSystemRenderer"),
         comp("Particle_System_Script", {{"current_ParticleSystem", "Ambience"}, {"current_TransPos", "Ambience"}})});
  J holder = {{"text_Obj", "ZoneIndexText"}};
  static const char* kMaterials[8] = {"one_Of_Eight",  "two_Of_Eight", "three_Of_Eight", "four_Of_Eight",
                                      "five_Of_Eight", "six_Of_Eight", "seven_Of_Eight", "eight_Of_Eight"};
  // The holder has eight separately named fields instead of a list, filled in order with
  // "ambience1" to "ambience8".
  for (int i = 0; i < 8; ++i) holder[kMaterials[i]] = "ambience" + std::to_string(i + 1);
  // The zone must be 1, 2 or 3: it picks from a table of three here and for the ground's colour.
  o.add("ZoneAmbience", {comp(kZoneHolders[level.zone - 1], holder)});
  o.add("ZoneIndexText", {comp("Label", {{"text", ""}})}, "ZoneAmbience");
  o.at("FallingLeaves", (level.left + right) / 2, 6, J::array(), "Particles");

  // The HUD, on the canvas: coin count, level name, stored total, the touch buttons and the bars.
  o.add("Hud", {comp("Canvas")});
  o.add("CoinText", {rect({0, 1}, {0, 1}, {130, -30}, {300, 80}), label("0", 56, kGold, "middle_left")}, "Hud");
  o.add("CoinIcon",
        {rect({0, 1}, {0, 1}, {40, -35}, {70, 70}), comp("Image", {{"sprite", "coin"}, {"raycast_target", false}})},
        "Hud");
  o.add("LevelNameText", {rect({0.5, 1}, {0.5, 1}, {0, -30}, {500, 70}), label(level.name, 44, kWhite)}, "Hud");
  o.add("PrevTotal", {rect({1, 1}, {1, 1}, {-40, -30}, {300, 70}), label("0", 40, kWhite, "middle_right")}, "Hud");
  o.add("SavedLevelName", {rect({1, 1}, {1, 1}, {-40, -100}, {300, 60}), label("", 32, kWhite, "middle_right")}, "Hud");
  // This button and HealthBar start hidden. Load_BulletPower on the Upgrades object is given both
  // names, so a rename here must be made there as well.
  o.add("ShootButton",
        {rect({1, 0}, {1, 0}, {-300, 60}, {200, 200}), button(J(), kTouch), comp("TouchKey", {{"key", "LeftControl"}})},
        "Hud", false);
  o.add("ShootLabel", {fill_rect(), label("Shoot", 44, kInk)}, "ShootButton");
  o.add("HealthBar", {rect({0, 1}, {0, 1}, {40, -130}, {360, 36}), comp("Slider", {{"value", 1}})}, "Hud", false);
  // Load_Dash_Power shows it once the dash is unlocked; the hero's dash waits for it.
  o.add("DashButton",
        {rect({1, 0}, {1, 0}, {-60, 60}, {200, 200}), button(J(), kTouch), comp("TouchKey", {{"key", "LeftShift"}})},
        "Hud");
  o.add("DashLabel", {fill_rect(), label("Dash", 44, kInk)}, "DashButton");
  // The touch controls: a finger held on them holds the arrow keys the hero's controller reads.
  const auto touch = [&](const char* name, const char* text, J anchor, J position, const char* key) {
    // Low enough to stay clear of the result and game-over panels, which the end shows over them.
    o.add(
        name,
        {rect(anchor, anchor, std::move(position), {150, 150}), button(J(), kTouch), comp("TouchKey", {{"key", key}})},
        "Hud");
    // Same naming as in labelled_button: "LeftButton" gives "LeftLabel". With a char pointer the
    // second argument is the number of characters kept; with a std::string it would be the place
    // to start from.
    const std::string label_name =
        std::string(name, std::string_view(name).size() - std::string_view("Button").size()) + "Label";
    o.add(label_name, {fill_rect(), label(text, 44, kInk)}, name);
  };
  // Anchor and pivot are the same corner, so positions are gaps from the screen's edge. Left
  // covers x 40 to 190 and Right 230 to 380. Jump ends 540 from the right edge, clear of Shoot,
  // which begins 500 from it, and of Dash, which begins 260 from it.
  touch("LeftButton", "<", {0, 0}, {40, 5}, "LeftArrow");
  touch("RightButton", ">", {0, 0}, {230, 5}, "RightArrow");
  touch("JumpButton", "Jump", {1, 0}, {-540, 5}, "UpArrow");
  o.add("KeyIcon",
        {rect({1, 1}, {1, 1}, {-360, -30}, {80, 80}), comp("Animator", {{"parameters", {{"Key", false}}}}),
         comp("Image", {{"sprite", "key"}, {"colour", {1, 1, 1, 0.35}}, {"raycast_target", false}})},
        "Hud");
  o.add("CoinSound", {comp("AudioSource", {{"clip", "coin"}}, false)});
  if (!boss)
    o.add("LevelMusic",
          {comp("AudioSource", {{"clip", level.music}, {"loop", true}})});  // the arena brings the boss level's own

  // Coins and diamonds: counted by their own component, they vanish once taken. The hero's touch
  // hides the picture and switches on the animator, whose next frame hides the pickup itself; so
  // the count is shown in the frame of the touch even when it was the level's last pickup.
  const auto pickup = [&](const std::string& name, const Cell& c, const char* counter, const char* picture, double size,
                          bool fx) {
    // The animator starts disabled and its transition waits for Taken to be false, which it
    // already is. So enabling the animator is enough: the condition holds at once, "Gone" is
    // entered and hides the object, and nobody has to write the parameter.
    J parts = {trigger(),
               comp("Animator",
                    {{"parameters", {{"Taken", false}}},
                     {"states", {{{"name", "Shown"}}, {{"name", "Gone"}, {"on_enter", "hide"}}}},
                     {"transitions", {{{"from", "Shown"}, {"to", "Gone"}, {"when", "Taken"}, {"is", false}}}}},
                    false),
               comp(counter, {{"cointext", "CoinText"}})};
    if (fx) parts.push_back(comp("coinFX", {{"Coin", "CoinSound"}}));
    // `Block` is the picture and `AnyBlock` the pickup itself, whose animator does the hiding.
    // Both are names, so the picture has to be called name + "Sprite" as below.
    parts.push_back(comp("Blocks_level12", {{"Block", name + "Sprite"}, {"AnyBlock", name}}));
    o.at(name, c.x, c.y, parts);
    // The picture's own animator is its spin, which the reduced graphics switch off.
    J look = J::array();
    if (fx) look.push_back(comp("Animator"));
    look.push_back(sprite(picture, {size, size}, 2));
    o.add(name + "Sprite", look, name.c_str());
  };
  for (std::size_t i = 0; i < coins.size(); ++i)
    pickup("Coin" + std::to_string(i + 1), coins[i], "coinsaddition", "coin", 0.6, true);
  // Diamonds pass false for `fx`: they get neither the coin sound nor the spinning animator.
  for (std::size_t i = 0; i < diamonds.size(); ++i)
    pickup("Diamond" + std::to_string(i + 1), diamonds[i], "Diamondaddition", "diamond", 0.8, false);

  const auto chests = cells_of(level, 'C');
  for (std::size_t i = 0; i < chests.size(); ++i) {
    const std::string name = numbered("Chest", static_cast<int>(i) + 1), lid = name + "Closed";
    o.at(name, chests[i].x, chests[i].y,
         {trigger(), comp("Treasure_Box", {{"Treasurebox", lid}, {"Reward_Panel", "ChestRewardPanel"}})});
    o.add(lid, {comp("SpriteRenderer", {{"sprite", "chest"}, {"order_in_layer", 1}})}, name.c_str());
  }
  // One panel serves all the ordinary chests, since each of them names it, so it is made once and
  // only when the level has a chest.
  if (!chests.empty()) {
    o.add("ChestRewardPanel",
          {comp("Image", {{"colour", {0, 0, 0, 0.55}}, {"raycast_target", false}}),
           rect({0.5, 1}, {0.5, 1}, {0, -130}, {1100, 100}), label("The chest glows: a reward awaits.", 44, kWhite)},
          "Hud", false);
  }
  for (const Cell& v : cells_of(level, 'V')) {
    o.at("VideoChest", v.x, v.y,
         {trigger(), comp("Animator", {{"parameters", {{"Chest", false}, {"Key", false}}}}), comp("Rewardads"),
          comp("Treasure_video", {{"coin", "PrevTotal"}}),
          comp("Treasure_Box", {{"Treasurebox", "VideoChestLid"}, {"Reward_Panel", "GetCoinsPanel"}})});
    o.add("VideoChestLid",
          {comp("SpriteRenderer", {{"sprite", "chest"}, {"colour", {0.7, 0.8, 1, 1}}, {"order_in_layer", 1}})},
          "VideoChest");
    // Starts hidden, and the chest's Treasure_Box names it as its reward panel. Five_Sec_ads is
    // given the wait label, the countdown and the Watch button, so these three names must match
    // the objects below.
    o.add("GetCoinsPanel",
          {comp("RectTransform", {{"size", {1100, 700}}}), comp("Adsmanager", {{"GetcoinPanel", "GetCoinsPanel"}}),
           comp("Five_Sec_ads",
                {{"waitbutt", "WaitLabel"}, {"rewardbutton", "WatchButton"}, {"countdown", "CountdownText"}}),
           comp("Image", {{"colour", kPaper}})},
          "Hud", false);
    o.add("OfferText", {row_rect(-40, 80), label("Watch a video for 5000 coins", 44, kInk)}, "GetCoinsPanel");
    o.add("WaitLabel", {row_rect(-140, 70), label("Please wait", 36, kInk)}, "GetCoinsPanel");
    o.add("CountdownText", {row_rect(-230, 70), label("", 40, kInk)}, "GetCoinsPanel");
    // Written out by hand because the button has to start as not interactable, which
    // labelled_button cannot express.
    o.add("WatchButton",
          {rect({0.5, 0}, {0.5, 0}, {-360, 60}, {300, 100}),
           comp("Button", {{"interactable", false},
                           {"on_click", {call("VideoChest", "Treasure_video", "Showvideoads")}},
                           {"normal_colour", kBlue}})},
          "GetCoinsPanel");
    o.add("WatchLabel", {fill_rect(), label("Watch", 40, kWhite)}, "WatchButton");
    labelled_button(o, "MoreCoinsButton", "GetCoinsPanel", rect({0.5, 0}, {0.5, 0}, {0, 60}, {300, 100}),
                    {call("GetCoinsPanel", "Adsmanager", "RequestRewardIntersitialads")}, "More coins");
    labelled_button(o, "FreeCoinsButton", "GetCoinsPanel", rect({0.5, 0}, {0.5, 0}, {360, 60}, {300, 100}),
                    {call("GetCoinsPanel", "Adsmanager", "ShowRewardedInterstitialAd")}, "Free coins");
  }
  const auto keys = cells_of(level, 'k');
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string name = numbered("Key", static_cast<int>(i) + 1);
    o.at(name, keys[i].x, keys[i].y,
         {trigger(), comp("Key_script", {{"Key", name}, {"anim", "KeyIcon"}}), sprite("key", {0.7, 0.7}, 2)});
  }
  const auto doors = cells_of(level, 'D');
  for (std::size_t i = 0; i < doors.size(); ++i) {
    const std::string name = numbered("Door", static_cast<int>(i) + 1), lock = name + "Lock";
    // The door's `anime` is the door itself, whose animator starts disabled. Its `Key` is the lock
    // hanging under it, not one of the keys made from the 'k' cells.
    o.at(name, doors[i].x, doors[i].y,
         {trigger(), comp("Animator", J(), false), comp("oneKeyDoor", {{"anime", name}, {"Key", lock}})});
    o.add(lock, {sprite("door", {1, 2}, 0)}, name.c_str());
  }
  const auto gates = cells_of(level, 'G');
  for (std::size_t i = 0; i < gates.size(); ++i) {
    const std::string name = numbered("Gate", static_cast<int>(i) + 1), bars = name + "Bars";
    static const char* kinds[] = {"Gate1", "Gate2", "Gate3"};
    // The three gate components take turns from left to right, so the fourth gate is the object
    // "Gate4" with the component "Gate1". The object's name and the component's type are not tied
    // together.
    o.at(name, gates[i].x, gates[i].y,
         {trigger(), comp("Animator", J(), false), comp(kinds[i % 3], {{"anime", name}, {"Key", bars}})});
    o.add(bars, {sprite("gate", {1, 2.2}, 0)}, name.c_str());
  }
  const auto spikes = cells_of(level, '^');
  for (std::size_t i = 0; i < spikes.size(); ++i) {
    const std::string name = numbered("SpikeTrap", static_cast<int>(i) + 1), sound = name + "Sound";
    o.at(name, spikes[i].x, spikes[i].y,
         {trigger({1.5, 0.4, 0}), comp("Animator"), comp("Trap_Sound", {{"music", sound}, {"anime", name}}),
          comp("OnColide", {{"anime", name}}), sprite("spikes", {1.5, 0.4}, 0)});
    o.add(sound, {comp("AudioSource", {{"clip", "spikes"}}, false)}, name.c_str());
  }
  // Creatures and moving platforms run between the two ends of their path, without end.
  int enemies = 0, movers = 0;
  // Goes through the cells in the map's own order instead of using cells_of, so these numbers do
  // not run from left to right. Walkers and flyers share one counter; platforms have their own.
  for (const Cell& c : level.cells) {
    if (c.what != 'e' && c.what != 'f' && c.what != 'm') continue;
    const auto [a, b] = path_of(level, c);
    const bool enemy = c.what != 'm';
    const std::string name = enemy ? "Enemy" + std::to_string(++enemies) : "Platform" + std::to_string(++movers);
    // The two ends hang under an object of their own and not under the creature, because as its
    // children they would move along with it and never be reached.
    o.add(name + "Path", J::array());
    o.at(name + "A", a, c.y, J::array(), (name + "Path").c_str());
    o.at(name + "B", b, c.y, J::array(), (name + "Path").c_str());
    // An enemy is a trigger, so the hero passes through it and the touch is reported; a platform
    // is solid, so that the hero can stand on it. Both are kinematic with no gravity, so neither
    // falls off its path.
    J parts = {enemy ? trigger({0.9, 0.9, 0}) : comp("BoxCollider2D", {{"size", {2, 0.3, 0}}}),
               comp("Rigidbody2D", {{"body_type", "Kinematic"}, {"gravity_scale", 0}}),
               comp("Deer_run", {{"points", {name + "A", name + "B"}}})};
    if (enemy) {
      parts.push_back(
          comp("Enemy_Health", {{"maxhealth", 20}, {"healthbarUI", name + "Bar"}, {"slider", name + "Bar"}}));
      parts.push_back(comp("Enemy_Hit", {{"damage", 10}}));
      parts.push_back(sprite(c.what == 'e' ? "enemy_walker" : "enemy_flyer", {0.9, 0.9}, 3));
    } else {
      parts.push_back(sprite("platform", {2, 0.3}, 0));
    }
    o.at(name, c.x, c.y, parts, nullptr, enemy ? "Enemy" : nullptr);
    // Uses make because the bar needs both a place and a hidden start, which neither add nor at
    // offers. Its position is written in the map's coordinates, 0.8 above the enemy's cell,
    // although it is the enemy's child.
    if (enemy)
      o.make(name + "Bar", {comp("Slider", {{"value", 1}})}, name.c_str(), J::array({c.x, c.y + 0.8, 0}), false,
             nullptr);
  }
  // The triggers that open the shop's tiers and the dash; they store the level's name.
  for (const Cell& c : cells_of(level, '1'))
    o.at("ShopTierTrigger", c.x, c.y,
         {trigger({1, 3, 0}), comp("SavetoUnlockshop7", {{"levelname", "LevelNameText"}})});
  for (const Cell& c : cells_of(level, '2'))
    o.at("UpgradeTierTrigger", c.x, c.y,
         {trigger({1, 3, 0}), comp("Save_to_unlock12upgrades", {{"ProjectileSpeed", "LevelNameText"}})});
  for (const Cell& c : cells_of(level, 'P')) {
    o.at("DashChest", c.x, c.y,
         {trigger(), comp("Animator", {{"parameters", {{"Chest", false}}}}),
          comp("DashPowerbox_script", {{"Treasurebox", "DashChestLid"},
                                       {"anim", "DashChest"},
                                       {"Dash_Button", "DashButton"},
                                       {"Reward_Panel", "DashRewardPanel"}}),
          comp("Save_Dash_Power", {{"Dashpower", "LevelNameText"}})});
    o.add("DashChestLid",
          {comp("SpriteRenderer", {{"sprite", "chest"}, {"colour", {1, 0.7, 0.5, 1}}, {"order_in_layer", 1}})},
          "DashChest");
    // Hangs 240 below the top edge. The chests' panel covers 130 to 230, so both messages can be
    // on screen at once.
    o.add("DashRewardPanel",
          {comp("Image", {{"colour", {0, 0, 0, 0.55}}, {"raycast_target", false}}),
           rect({0.5, 1}, {0.5, 1}, {0, -240}, {1100, 100}), label("You can dash now!", 44, kWhite)},
          "Hud", false);
  }
  // The arena's objects are taken over as they stand, after the hero and the HUD. Their own order
  // must already put parents before children.
  for (const auto& a : arena) o.list.push_back(a);
  // Opened by the level's end below 60 and by a fall; the boss level has it for the fall alone.
  const auto game_over_panel = [&] {
    o.add("GameOverPanel",
          {comp("RectTransform", {{"size", {1100, 760}}}), comp("Image", {{"colour", {0.25, 0.08, 0.1, 1}}})}, "Hud",
          false);
    o.add("GameOverTitle", {row_rect(-30, 90), label("Game over", 64, kWhite)}, "GameOverPanel");
    o.add("GameOverScore", {row_rect(-150, 70), label("", 44, kWhite)}, "GameOverPanel");
    o.add("GameOverCoins", {row_rect(-230, 70), label("", 36, kWhite)}, "GameOverPanel");
    // Retry loads this level again by its own build index, which level_scene looked up by level
    // number at the start.
    labelled_button(o, "RetryButton", "GameOverPanel", rect({0.5, 0}, {0.5, 0}, {0, 60}, {260, 100}),
                    {call("LevelManager", "Nextlevel", "LoadLevel", {own_index})}, "Retry");
  };
  // A boss level ends here, before the 'E' cell is needed: it has no finish, no result panel and
  // no Save button.
  if (boss) {
    game_over_panel();
    return J{{"name", level.name}, {"objects", o.list}};
  }

  // The level's end: the new stored total, the judgement, the result panel.
  const Cell end = ends.at(0);
  // TotalText is named both by Total_coins here and by Save_Level_Name on the LevelManager, so the
  // label must keep one name in both places. GameOver_script has the same fields as in the fall
  // zone, because both open the one game-over panel.
  o.at(
      "LevelEnd", end.x, end.y,
      {trigger(), comp("Total_coins", {{"prevcoin", "PrevTotal"}, {"nowcoin", "CoinText"}, {"totalcoin", "TotalText"}}),
       comp("GameOver_script", {{"scoretext", "CoinText"},
                                {"show_score", "GameOverScore"},
                                {"showcoin_score", "GameOverCoins"},
                                {"Gameover", "GameOverPanel"}}),
       comp("Treasure_Box", {{"Treasurebox", "FinishFlag"}, {"Reward_Panel", "ResultPanel"}}),
       comp("Level_Complete_SoundFX", {{"levelcomplete", "LevelCompleteSound"}}),
       comp("Activate_Object", {{"Levelcomplete", "LevelCompleteBanner"}})});
  o.add("FinishFlag", {sprite("flag", {1.2, 2.5}, 0)}, "LevelEnd");
  o.add("LevelCompleteBanner", {rect({0.5, 1}, {0.5, 1}, {0, -250}, {800, 100}), label("Level complete!", 56, kGold)},
        "Hud", false);
  o.add("LevelCompleteSound", {comp("AudioSource", {{"clip", "level_complete"}}, false)});

  // Starts hidden; LevelEnd's Treasure_Box names it as the reward panel. score_count finds the two
  // texts and the three stars by the names given here.
  o.add("ResultPanel",
        {comp("RectTransform", {{"size", {1100, 760}}}),
         comp("score_count", {{"scoretext", "CoinText"},
                              {"show_score", "ResultScore"},
                              {"showcoin_score", "ResultCoins"},
                              {"star1", "ResultStar1"},
                              {"star2", "ResultStar2"},
                              {"star3", "ResultStar3"}}),
         comp("Image", {{"colour", kPaper}})},
        "Hud", false);
  o.add("ResultTitle", {row_rect(-30, 80), label("Level complete", 52, kInk)}, "ResultPanel");
  o.add("ResultScore", {row_rect(-130, 70), label("", 44, kInk)}, "ResultPanel");
  o.add("ResultCoins", {row_rect(-210, 70), label("", 36, kInk)}, "ResultPanel");
  o.add("TotalText", {row_rect(-290, 70), label("0", 36, {0.55, 0.4, 0.05, 1})}, "ResultPanel");
  // The stars stand at x = -160, 0 and 160 around the middle and start hidden, so that one not
  // earned stays out of sight.
  for (int s = 1; s <= 3; ++s) {
    o.add("ResultStar" + std::to_string(s),
          {rect({0.5, 1}, {0.5, 1}, {(s - 2) * 160, -370}, {120, 120}), comp("Image", {{"sprite", "star"}})},
          "ResultPanel", false);
  }
  // One tap makes two calls: the first stores this level's count through a routine chosen by the
  // level number, the second the level's name and the new total. The scripted walk checks a file
  // for each.
  labelled_button(o, "SaveButton", "ResultPanel", rect({0.5, 0}, {0.5, 0}, {-360, 60}, {260, 100}),
                  {call("LevelManager", "Save_Player", save_routine(level.number)),
                   call("LevelManager", "Save_Level_Name", "Savelevel")},
                  "Save");
  labelled_button(o, "MapButton", "ResultPanel", rect({0.5, 0}, {0.5, 0}, {0, 60}, {260, 100}),
                  {call("LevelManager", "Nextlevel", "LoadLevel", {build.map})}, "Map");
  // The Next button goes through this object instead of loading a level by index, and the scene it
  // is given is the map, not the following level.
  o.add("NextLevelAd", {comp("OnAwake_Interitial_Ad", {{"LevelName", "LevelMap"}})}, "ResultPanel");
  labelled_button(o, "NextLevelButton", "ResultPanel", rect({0.5, 0}, {0.5, 0}, {360, 60}, {260, 100}),
                  {call("NextLevelAd", "OnAwake_Interitial_Ad", "ShowInteritialads")}, "Next");

  game_over_panel();
  return J{{"name", level.name}, {"objects", o.list}};
}

// Writes the steps of a scenario that plays the level's route with keys and checks what comes of
// it. It looks up objects by the names level_scene gives them, so the two functions have to change
// together.
J walked_scenario(const LevelSource& level) {
  int coins = 0, diamonds = 0;
  for (const Cell& c : level.cells) {
    coins += c.what == 'c';
    diamonds += c.what == 'd';
  }
  // A coin counts 10 and a diamond 50, so 7 coins and 2 diamonds make 170. It is kept as text
  // because labels and saved files are compared with it. The later check of the stored total
  // expects the same number, so the scenario has to start with nothing saved.
  const std::string total = std::to_string(coins * 10 + diamonds * 50);
  J steps = J::array();
  steps.push_back({{"do", "frames"}, {"count", 1}});
  steps.push_back({{"do", "expect_scene"}, {"scene", level.name}});
  std::string held;
  for (const RouteStep& s : level.route) {
    // A jump is a key press of its own. It leaves `held` alone, so that a run goes on through the
    // jump, and the step's frame count is not used.
    if (s.kind == 'J') {
      steps.push_back({{"do", "keys"}, {"keys", {"UpArrow"}}});
      continue;
    }
    const std::string want = s.kind == 'R' ? "RightArrow" : s.kind == 'L' ? "LeftArrow" : "";
    // Writes a step only when the direction changes. The route R 30, J, R 20 becomes: hold
    // RightArrow, 30 frames, press UpArrow, 20 frames.
    if (want != held) {
      steps.push_back({{"do", "hold_keys"}, {"keys", want.empty() ? J::array() : J::array({want})}});
      held = want;
    }
    steps.push_back({{"do", "frames"}, {"count", s.frames}});
  }
  // Lets go of the last arrow, which would otherwise stay held through the checks and taps that
  // follow.
  if (!held.empty()) steps.push_back({{"do", "hold_keys"}, {"keys", J::array()}});
  steps.push_back({{"do", "frames"},
                   {"count", 2},
                   {"note", level.arena.empty() ? "the result panel starts" : "the hero stands still"}});
  steps.push_back({{"do", "expect_label"},
                   {"object", "CoinText"},
                   {"text", total},
                   {"note", "every coin and diamond of the level, each once"}});
  // The lambda refers to `steps` and copies the list when it is called, so it must be called after
  // the last step has been added.
  const auto scenario = [&](const std::string& what) {
    return J{{"description", "Made by make_levels from " + level.file + ": " + what},
             {"build", "../build.json"},
             {"scene", level.name},
             {"steps", steps}};
  };
  // Music2, Boss, BossEntry and Barrier are not made by level_scene; the arena has to bring
  // objects with exactly these names.
  if (!level.arena.empty()) {
    steps.push_back({{"do", "expect_active"},
                     {"object", "Music2"},
                     {"active", true},
                     {"note", "the boss's music began at the music trigger"}});
    steps.push_back({{"do", "seconds"}, {"seconds", 5}, {"note", "the entry's sequence wakes the first phase"}});
    steps.push_back({{"do", "expect_enabled"}, {"object", "Boss"}, {"component", "Phase_one"}, {"enabled", true}});
    steps.push_back({{"do", "expect_active"}, {"object", "BossEntry"}, {"active", false}});
    steps.push_back({{"do", "expect_enabled"}, {"object", "Barrier"}, {"component", "Animator"}, {"enabled", true}});
    return scenario(
        "the road to the boss walked with keys only, every coin and diamond counted once, and the fight begun.");
  }
  steps.push_back({{"do", "expect_active"}, {"object", "ResultPanel"}, {"active", true}});
  // The level's end opens the game-over panel below 60, so the route must collect at least that
  // much, for instance six coins or a coin and a diamond.
  steps.push_back({{"do", "expect_active"}, {"object", "GameOverPanel"}, {"active", false}});
  steps.push_back({{"do", "expect_label"}, {"object", "ResultScore"}, {"text", total}});
  steps.push_back({{"do", "tap"}, {"object", "SaveButton"}, {"presses", "SaveButton"}});
  // Gives the tap a frame to run its two calls before the files are read.
  steps.push_back({{"do", "frames"}, {"count", 1}});
  steps.push_back(
      {{"do", "expect_file"}, {"file", "/Level" + std::to_string(level.number) + ".fun"}, {"members", {total}}});
  steps.push_back({{"do", "expect_file"}, {"file", "/LevelName.fun"}, {"members", {level.name, total}}});
  steps.push_back({{"do", "tap"}, {"object", "MapButton"}, {"presses", "MapButton"}});
  steps.push_back({{"do", "frames"}, {"count", 4}});
  steps.push_back({{"do", "expect_scene"}, {"scene", "LevelMap"}});
  // The prefix of the entry's objects on the map, such as "Level3Button" and "Level3Star1" for
  // level 3.
  const std::string entry = "Level" + std::to_string(level.number);
  steps.push_back({{"do", "expect_button"},
                   {"object", entry + "Button"},
                   {"pressable", true},
                   {"note", "the map's entry opens from the saved count"}});
  steps.push_back({{"do", "expect_active"}, {"object", entry + "Star1"}, {"active", true}});
  steps.push_back({{"do", "tap"}, {"object", "MenuButton"}, {"presses", "MenuButton"}});
  steps.push_back({{"do", "frames"}, {"count", 4}});
  steps.push_back({{"do", "expect_scene"}, {"scene", "MainMenu"}});
  steps.push_back({{"do", "tap"},
                   {"object", "ContinueButton"},
                   {"presses", "ContinueButton"},
                   {"note", "continue reopens the level entered last"}});
  // The level is open for the second time and nothing has been collected, so the total in
  // PrevTotal can only come from the saved file.
  steps.push_back({{"do", "frames"}, {"count", 2}});
  steps.push_back({{"do", "expect_scene"}, {"scene", level.name}});
  steps.push_back({{"do", "expect_label"},
                   {"object", "PrevTotal"},
                   {"text", total},
                   {"note", "the stored total, loaded at the start"}});
  return scenario(
      "the level walked with keys only to its end, every coin and diamond counted once, saved, its entry open on the "
      "map, and reopened by the main menu's continue.");
}

namespace {
// One line of JSON as people write it: ", " and ": " between items, whole numbers without ".0".
void write_line(const J& v, std::string& out) {
  if (v.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [k, e] : v.items()) {
      out += first ? "" : ", ";
      first = false;
      // Dumping the key as a JSON string adds the quotes and escapes whatever needs it.
      out += J(k).dump() + ": ";
      write_line(e, out);
    }
    out += '}';
  } else if (v.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      out += i ? ", " : "";
      write_line(v[i], out);
    }
    out += ']';
  } else if (v.is_number_float() && v.get<double>() == static_cast<double>(static_cast<long long>(v.get<double>())) &&
             std::abs(v.get<double>()) < 1e9) {
    // Sizes and centres are computed as doubles, so a box four cells wide arrives as 4.0 and is
    // written as 4. A value such as 0.35 fails the test above and is written by dump.
    out += std::to_string(static_cast<long long>(v.get<double>()));
  } else {
    out += v.dump();
  }
}
}  // namespace

// Puts the items under `list_key` on lines of their own and everything else on one line, so that
// changing one object or step changes one line of the text. The value under that key must be an
// array; an empty one still gets its line break between the brackets.
std::string scene_text(const J& doc, const char* list_key) {
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : doc.items()) {
    if (!first) out += ", ";
    first = false;
    out += J(k).dump() + ": ";
    if (k == list_key) {
      out += "[\n";
      for (std::size_t i = 0; i < v.size(); ++i) {
        out += "  ";
        write_line(v[i], out);
        out += i + 1 < v.size() ? ",\n" : "\n";
      }
      out += "]";
    } else {
      write_line(v, out);
    }
  }
  return out + "}\n";
}

}  // namespace gv::levels
