#pragma once
// The record store: the sixteen record types, the table of the thirty record files and the save
// and load operations over them.
//
// Every named operation is a one-line wrapper over one generic save and one generic load driven
// by the table below (file name, record type, member names). A save forms the record from the
// save point's labels, encodes it and replaces the whole file crash-safely; "data has been saved"
// is logged only once the new record is in place, and a failed save throws (IoError), so no save
// point logs its own success line after it. A load returns nothing for a missing file (logging
// "Error" followed by the path), for a file of another record type (silently), and for a file
// that does not decode (logging an error that names the file and the reason). No file stays open.
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/format/record_format.hpp"

namespace gv {

class Game;
class DataFolder;
class Log;

// The save points (save_points.hpp). The plain and trigger ones and the seven purchases are two
// parameterised classes; the scene class names below name their family members.
class Save_Player;
class Label_save_point;
class Purchase_save_point;
using Save_Level_Name = Label_save_point;
using save_level_numbers = Label_save_point;
using Save_Zone = Label_save_point;
using Save_intro_animation = Label_save_point;
using Save_Graphics = Label_save_point;
using Save_Dash_Power = Label_save_point;
using SavetoUnlockshop7 = Label_save_point;
using Save_to_unlock12upgrades = Label_save_point;
using Save_TripleJump = Purchase_save_point;
using Save_movespeed = Purchase_save_point;
using SaveMovespeed2 = Purchase_save_point;
using Save_ProjectileSpeed = Purchase_save_point;
using SaveBullet = Purchase_save_point;
using SaveJetpackspeed = Purchase_save_point;
using SavedoubleProjectile = Purchase_save_point;

// ---- record types: text members in file order; each made from its save point at save time ----

struct Player_data {
  static constexpr std::string_view class_name = "Player_data";
  std::string coins;
  Player_data() = default;
  explicit Player_data(std::string coins_) : coins(std::move(coins_)) {}
  explicit Player_data(const Save_Player& from);
};

struct Level_Data {
  static constexpr std::string_view class_name = "Level_Data";
  std::string Levelname;
  std::string Totalcoins;
  Level_Data() = default;
  Level_Data(std::string levelname, std::string totalcoins) : Levelname(std::move(levelname)), Totalcoins(std::move(totalcoins)) {}
  explicit Level_Data(const Save_Level_Name& from);
};

struct save_Level_numbers_data {
  static constexpr std::string_view class_name = "save_Level_numbers_data";
  std::string Levelname;
  save_Level_numbers_data() = default;
  explicit save_Level_numbers_data(std::string levelname) : Levelname(std::move(levelname)) {}
  explicit save_Level_numbers_data(const save_level_numbers& from);
};

struct Zone_data {
  static constexpr std::string_view class_name = "Zone_data";
  std::string zonename;
  Zone_data() = default;
  explicit Zone_data(std::string zonename_) : zonename(std::move(zonename_)) {}
  explicit Zone_data(const Save_Zone& from);
};

struct intro_anime_data {
  static constexpr std::string_view class_name = "intro_anime_data";
  std::string introanime;
  intro_anime_data() = default;
  explicit intro_anime_data(std::string introanime_) : introanime(std::move(introanime_)) {}
  explicit intro_anime_data(const Save_intro_animation& from);
};

struct Graphics_Data {
  static constexpr std::string_view class_name = "Graphics_Data";
  std::string graphictext;
  Graphics_Data() = default;
  explicit Graphics_Data(std::string graphictext_) : graphictext(std::move(graphictext_)) {}
  explicit Graphics_Data(const Save_Graphics& from);
};

struct movespeed_data {
  static constexpr std::string_view class_name = "movespeed_data";
  std::string movespeed;
  movespeed_data() = default;
  explicit movespeed_data(std::string movespeed_) : movespeed(std::move(movespeed_)) {}
  explicit movespeed_data(const Save_movespeed& from);
};

struct Savemovespeed2data {
  static constexpr std::string_view class_name = "Savemovespeed2data";
  std::string movespeed2;
  Savemovespeed2data() = default;
  explicit Savemovespeed2data(std::string movespeed2_) : movespeed2(std::move(movespeed2_)) {}
  explicit Savemovespeed2data(const SaveMovespeed2& from);
};

struct TripleJumpdata {
  static constexpr std::string_view class_name = "TripleJumpdata";
  std::string TripleJump;
  TripleJumpdata() = default;
  explicit TripleJumpdata(std::string triplejump) : TripleJump(std::move(triplejump)) {}
  explicit TripleJumpdata(const Save_TripleJump& from);
};

struct SaveJetpackdata {
  static constexpr std::string_view class_name = "SaveJetpackdata";
  std::string Jetpackspeed;
  SaveJetpackdata() = default;
  explicit SaveJetpackdata(std::string jetpackspeed) : Jetpackspeed(std::move(jetpackspeed)) {}
  explicit SaveJetpackdata(const SaveJetpackspeed& from);
};

struct Bulletpowerdata {
  static constexpr std::string_view class_name = "Bulletpowerdata";
  std::string bullet;
  Bulletpowerdata() = default;
  explicit Bulletpowerdata(std::string bullet_) : bullet(std::move(bullet_)) {}
  explicit Bulletpowerdata(const SaveBullet& from);
};

struct SaveProjectilespeeddata {
  static constexpr std::string_view class_name = "SaveProjectilespeeddata";
  std::string projectilespeed;
  SaveProjectilespeeddata() = default;
  explicit SaveProjectilespeeddata(std::string projectilespeed_) : projectilespeed(std::move(projectilespeed_)) {}
  explicit SaveProjectilespeeddata(const Save_ProjectileSpeed& from);
};

struct Savedoubleprojectiledata {
  static constexpr std::string_view class_name = "Savedoubleprojectiledata";
  std::string doubleprojectile;
  Savedoubleprojectiledata() = default;
  explicit Savedoubleprojectiledata(std::string doubleprojectile_) : doubleprojectile(std::move(doubleprojectile_)) {}
  explicit Savedoubleprojectiledata(const SavedoubleProjectile& from);
};

struct Dash_Power_data {
  static constexpr std::string_view class_name = "Dash_Power_data";
  std::string Dash_Power;
  Dash_Power_data() = default;
  explicit Dash_Power_data(std::string dash_power) : Dash_Power(std::move(dash_power)) {}
  explicit Dash_Power_data(const Save_Dash_Power& from);
};

struct Unlock7shop_data {
  static constexpr std::string_view class_name = "Unlock7shop_data";
  std::string levelname;
  Unlock7shop_data() = default;
  explicit Unlock7shop_data(std::string levelname_) : levelname(std::move(levelname_)) {}
  explicit Unlock7shop_data(const SavetoUnlockshop7& from);
};

struct Savetounlock12data {
  static constexpr std::string_view class_name = "Savetounlock12data";
  std::string Projectilespeed;
  Savetounlock12data() = default;
  explicit Savetounlock12data(std::string projectilespeed_) : Projectilespeed(std::move(projectilespeed_)) {}
  explicit Savetounlock12data(const Save_to_unlock12upgrades& from);
};

// ---- the table ----

struct Record_type {
  std::string_view name;                  // class name written into the file
  std::array<std::string_view, 2> names;  // member names, in file order
  std::size_t count;                      // 1, or 2 for Level_Data
  std::span<const std::string_view> members() const { return {names.data(), count}; }
};

struct Record_file {
  std::string_view name;            // "/Level1.fun": appended unchanged to the data folder path
  const Record_type* type;
  std::string_view save_operation;  // "Saveplayer"
  std::string_view load_operation;  // "loaddata1"; empty when nothing reads the file back
};

// The sixteen record types and the thirty record files, in table order.
std::span<const Record_type> record_types();
std::span<const Record_file> record_files();
// Exact match, letter case included; nullptr for a name that is not a record file.
const Record_file* find_record_file(std::string_view name);
// By class name, exactly; nullptr for a name that is not a record type.
const Record_type* find_record_type(std::string_view name);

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

// ---- the generic operations behind every named one ----

// Encodes the texts as a record of the file's type and replaces the file; logs "data has been
// saved" once the replace succeeded. Throws std::invalid_argument for a wrong number of texts
// (nothing written) and IoError when the file cannot be replaced (the old record stays).
void save(DataFolder& data, Log& log, const Record_file& file, const Record_texts& texts);
// Missing file: logs "Error" followed by the full path. Another record type: nothing, no log.
// Does not decode, has other members than its type, or cannot be read: an error-level line
// naming the file and the reason.
std::optional<Record_texts> load(DataFolder& data, Log& log, const Record_file& file);

// ---- save operations, one per record file ----
void Saveplayer(Save_Player& from);  // "/Level1.fun"
void Saveplayer2(Save_Player& from);
void Saveplayer3(Save_Player& from);
void Saveplayer4(Save_Player& from);
void Saveplayer5(Save_Player& from);
void Saveplayer6(Save_Player& from);
void Saveplayer7(Save_Player& from);
void Saveplayer8(Save_Player& from);
void Saveplayer9(Save_Player& from);
void Saveplayer10(Save_Player& from);
void Saveplayer11(Save_Player& from);
void Saveplayer12(Save_Player& from);
void Saveplayer13(Save_Player& from);
void Saveplayer14(Save_Player& from);
void Saveplayer15(Save_Player& from);  // "/Level15.fun"
void SaveLevel(Save_Level_Name& from);
void SaveLevelName(save_level_numbers& from);
void SaveZone1(Save_Zone& from);
void SaveintroAnim(Save_intro_animation& from);
void SaveGraphics(Save_Graphics& from);
void Savemovespeed(Save_movespeed& from);
void SaveMovespeed2(gv::SaveMovespeed2& from);  // the save point class has the same name
void SaveTripleJump(Save_TripleJump& from);
void SaveJetpackpower(SaveJetpackspeed& from);
void SaveBulletpower(SaveBullet& from);
void SaveProjectilespeed(Save_ProjectileSpeed& from);
void Savedoubleprojectile(SavedoubleProjectile& from);
void SaveDashPower(Save_Dash_Power& from);
void saveToUnlock7shop(SavetoUnlockshop7& from);
void saveToUnlock12shop(Save_to_unlock12upgrades& from);
// Saveplayer (level 1) to Saveplayer15 by number; GameError outside 1..15.
void save_level_coins(Save_Player& from, int level);

// ---- load operations ----
std::optional<Player_data> loaddata1(Game& game);  // "/Level1.fun"
std::optional<Player_data> loaddata2(Game& game);
std::optional<Player_data> loaddata3(Game& game);
std::optional<Player_data> loaddata4(Game& game);
std::optional<Player_data> loaddata5(Game& game);
std::optional<Player_data> loaddata6(Game& game);
std::optional<Player_data> loaddata7(Game& game);
std::optional<Player_data> loaddata8(Game& game);
std::optional<Player_data> loaddata9(Game& game);
std::optional<Player_data> loaddata10(Game& game);
std::optional<Player_data> loaddata11(Game& game);
std::optional<Player_data> loaddata12(Game& game);
std::optional<Player_data> loaddata13(Game& game);
std::optional<Player_data> loaddata14(Game& game);
std::optional<Player_data> loaddata15(Game& game);  // "/Level15.fun"
std::optional<Level_Data> LoadLevelName(Game& game);
std::optional<save_Level_numbers_data> LoadLevelnumber(Game& game);
std::optional<Zone_data> LoadZonedata(Game& game);
// loaddata1 to loaddata15 by number, for the map's families; GameError outside 1..15.
std::optional<Player_data> load_level_coins(Game& game, int level);

// "/Level1.fun" ... "/Level15.fun"; GameError outside 1..15.
std::string level_file(int level);

}  // namespace Save_System
}  // namespace gv
