#pragma once
// The record store: the sixteen record types, the table of the thirty record files and the save
// and load operations over them.
//
// The two tables below are the only description of a record file. Code names a file by its
// compile-time handle, record_file("/TripleJump.fun"), which presence tests, saves, loads and
// deletions take; the save points' rows point at the same table rows. The operation names of the
// table (`Saveplayer`, `loaddata1`, ...) are the store's own names for a save or load of that row.
// A save encodes the texts (copied from the save point's labels) and replaces the whole file
// crash-safely; "data has been saved" is logged only once the new record is in place, and a
// failed save throws (IoError), so no save point logs its own success line after it. A load
// returns nothing for a missing file (logging "Error" followed by the path), for a file of another
// record type (silently), and for a file that does not decode (logging an error that names the
// file and the reason). No file stays open.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/format/record_format.hpp"

namespace gv {

class Game;
class DataFolder;
class Log;

// ---- the table: the one description of every record file ----

struct Record_type {
  std::string_view name;                  // class name written into the file
  std::array<std::string_view, 2> names;  // member names, in file order
  std::size_t count;                      // 1, or 2 for Level_Data
  constexpr std::span<const std::string_view> members() const { return {names.data(), count}; }
};

inline constexpr std::array<Record_type, 16> kRecordTypes{{
    {"Player_data", {"coins"}, 1},
    {"Level_Data", {"Levelname", "Totalcoins"}, 2},
    {"save_Level_numbers_data", {"Levelname"}, 1},
    {"Zone_data", {"zonename"}, 1},
    {"intro_anime_data", {"introanime"}, 1},
    {"Graphics_Data", {"graphictext"}, 1},
    {"movespeed_data", {"movespeed"}, 1},
    {"Savemovespeed2data", {"movespeed2"}, 1},
    {"TripleJumpdata", {"TripleJump"}, 1},
    {"SaveJetpackdata", {"Jetpackspeed"}, 1},
    {"Bulletpowerdata", {"bullet"}, 1},
    {"SaveProjectilespeeddata", {"projectilespeed"}, 1},
    {"Savedoubleprojectiledata", {"doubleprojectile"}, 1},
    {"Dash_Power_data", {"Dash_Power"}, 1},
    {"Unlock7shop_data", {"levelname"}, 1},
    {"Savetounlock12data", {"Projectilespeed"}, 1},
}};

// The row of a record type; a name that is not in the table does not compile.
consteval const Record_type& record_type(std::string_view name) {
  for (const Record_type& t : kRecordTypes)
    if (t.name == name) return t;
  throw "not a record type";
}

struct Record_file {
  std::string_view name;  // "/Level1.fun": appended unchanged to the data folder path
  const Record_type* type;
  std::string_view save_operation;  // "Saveplayer"
  std::string_view load_operation;  // "loaddata1"; empty when nothing reads the file back
};

// Levels 1 to 15 come first and in order: level_file(n) is row n - 1.
inline constexpr std::array<Record_file, 30> kRecordFiles{{
    {"/Level1.fun", &record_type("Player_data"), "Saveplayer", "loaddata1"},
    {"/Level2.fun", &record_type("Player_data"), "Saveplayer2", "loaddata2"},
    {"/Level3.fun", &record_type("Player_data"), "Saveplayer3", "loaddata3"},
    {"/Level4.fun", &record_type("Player_data"), "Saveplayer4", "loaddata4"},
    {"/Level5.fun", &record_type("Player_data"), "Saveplayer5", "loaddata5"},
    {"/Level6.fun", &record_type("Player_data"), "Saveplayer6", "loaddata6"},
    {"/Level7.fun", &record_type("Player_data"), "Saveplayer7", "loaddata7"},
    {"/Level8.fun", &record_type("Player_data"), "Saveplayer8", "loaddata8"},
    {"/Level9.fun", &record_type("Player_data"), "Saveplayer9", "loaddata9"},
    {"/Level10.fun", &record_type("Player_data"), "Saveplayer10", "loaddata10"},
    {"/Level11.fun", &record_type("Player_data"), "Saveplayer11", "loaddata11"},
    {"/Level12.fun", &record_type("Player_data"), "Saveplayer12", "loaddata12"},
    {"/Level13.fun", &record_type("Player_data"), "Saveplayer13", "loaddata13"},
    {"/Level14.fun", &record_type("Player_data"), "Saveplayer14", "loaddata14"},
    {"/Level15.fun", &record_type("Player_data"), "Saveplayer15", "loaddata15"},
    {"/LevelName.fun", &record_type("Level_Data"), "SaveLevel", "LoadLevelName"},
    {"/Levname.fun", &record_type("save_Level_numbers_data"), "SaveLevelName", "LoadLevelnumber"},
    {"/Savezone1.fun", &record_type("Zone_data"), "SaveZone1", "LoadZonedata"},
    {"/introanime.fun", &record_type("intro_anime_data"), "SaveintroAnim", ""},
    {"/Graphicssettings.fun", &record_type("Graphics_Data"), "SaveGraphics", ""},
    {"/Movespeed.fun", &record_type("movespeed_data"), "Savemovespeed", ""},
    {"/Movespeed2.fun", &record_type("Savemovespeed2data"), "SaveMovespeed2", ""},
    {"/TripleJump.fun", &record_type("TripleJumpdata"), "SaveTripleJump", ""},
    {"/Jetpackpower.fun", &record_type("SaveJetpackdata"), "SaveJetpackpower", ""},
    {"/Bulletspeed.fun", &record_type("Bulletpowerdata"), "SaveBulletpower", ""},
    {"/Projectilespeed.fun", &record_type("SaveProjectilespeeddata"), "SaveProjectilespeed", ""},
    {"/doubleprojectile.fun", &record_type("Savedoubleprojectiledata"), "Savedoubleprojectile", ""},
    {"/DashPower.fun", &record_type("Dash_Power_data"), "SaveDashPower", ""},
    {"/Saveunlock7.fun", &record_type("Unlock7shop_data"), "saveToUnlock7shop", ""},
    {"/Saveunlock12.fun", &record_type("Savetounlock12data"), "saveToUnlock12shop", ""},
}};

// The handle of a record file, as every presence test, save, load and deletion takes it:
// record_file("/TripleJump.fun"). Exact match, letter case included; a name that is not in the
// table does not compile, and nothing takes a bare file name instead.
consteval const Record_file& record_file(std::string_view name) {
  for (const Record_file& f : kRecordFiles)
    if (f.name == name) return f;
  throw "not a record file";
}

// The same at run time, for names from outside (save folders, scenarios): nullptr for a name that
// is not a record file, or not a record type.
const Record_file* find_record_file(std::string_view name);
const Record_type* find_record_type(std::string_view name);
inline std::span<const Record_type> record_types() { return kRecordTypes; }
inline std::span<const Record_file> record_files() { return kRecordFiles; }

// ---- the records whose members the game reads back ----

struct Player_data {
  static constexpr const Record_type& type = record_type("Player_data");
  std::string coins;
};

struct Level_Data {
  static constexpr const Record_type& type = record_type("Level_Data");
  std::string Levelname;
  std::string Totalcoins;
};

struct save_Level_numbers_data {
  static constexpr const Record_type& type = record_type("save_Level_numbers_data");
  std::string Levelname;
};

// Member texts of one record, in the record type's member order.
using Record_texts = std::vector<std::string>;

namespace Save_System {

// What the game makes of the bytes of a record file of `type`: the texts when a load takes the
// record, otherwise why it gives nothing. The save-folder tools, the run summary and the scenario
// expectations decide through this too, so they refuse exactly what the game refuses.
struct Reading {
  std::optional<format::Record> record;  // what the bytes decode to, when they decode
  std::optional<Record_texts> texts;     // set when the game takes the record
  std::string reason;                    // otherwise the reason, such as "truncated at byte 57 (text length)"
  bool other_type = false;               // a record of another type, which a load passes over silently
};
Reading read(const Record_type& type, std::string_view bytes);

// ---- save and load of one row of the table ----

// Encodes the texts as a record of the file's type and replaces the file; logs "data has been
// saved" once the replace succeeded. Throws std::invalid_argument for a wrong number of texts
// (nothing written) and IoError when the file cannot be replaced (the old record stays).
void save(DataFolder& data, Log& log, const Record_file& file, const Record_texts& texts);
// Missing file: logs "Error" followed by the full path. Another record type: nothing, no log.
// Does not decode, has other members than its type, or cannot be read: an error-level line
// naming the file and the reason.
std::optional<Record_texts> load(DataFolder& data, Log& log, const Record_file& file);

// The same on the game's folder and log.
void save(Game& game, const Record_file& file, const Record_texts& texts);
std::optional<Record_texts> load(Game& game, const Record_file& file);

// A load as one of the records above; std::logic_error for a file of another record type.
template <class R>
std::optional<R> load(Game& game, const Record_file& file) {
  if (file.type != &R::type)
    throw std::logic_error(std::string(file.name) + " does not hold " + std::string(R::type.name));
  auto texts = load(game, file);
  if (!texts) return std::nullopt;
  if constexpr (R::type.count == 2)
    return R{std::move((*texts)[0]), std::move((*texts)[1])};
  else
    return R{std::move((*texts)[0])};
}

// "/Level1.fun" ... "/Level15.fun" by level number; GameError outside 1..15.
const Record_file& level_file(int level);

}  // namespace Save_System
}  // namespace gv
