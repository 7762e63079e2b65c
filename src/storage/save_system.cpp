#include "storage/save_system.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/log.hpp"
#include "storage/format/record_format.hpp"
#include "storage/save_points.hpp"

namespace gv {
namespace {

constexpr std::array<Record_type, 16> types{{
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

// A name that is not in `types` does not compile.
consteval const Record_type* type(std::string_view name) {
  for (const Record_type& t : types)
    if (t.name == name) return &t;
  throw "unknown record type";
}

constexpr std::array<Record_file, 30> files{{
    {"/Level1.fun", type("Player_data"), "Saveplayer", "loaddata1"},
    {"/Level2.fun", type("Player_data"), "Saveplayer2", "loaddata2"},
    {"/Level3.fun", type("Player_data"), "Saveplayer3", "loaddata3"},
    {"/Level4.fun", type("Player_data"), "Saveplayer4", "loaddata4"},
    {"/Level5.fun", type("Player_data"), "Saveplayer5", "loaddata5"},
    {"/Level6.fun", type("Player_data"), "Saveplayer6", "loaddata6"},
    {"/Level7.fun", type("Player_data"), "Saveplayer7", "loaddata7"},
    {"/Level8.fun", type("Player_data"), "Saveplayer8", "loaddata8"},
    {"/Level9.fun", type("Player_data"), "Saveplayer9", "loaddata9"},
    {"/Level10.fun", type("Player_data"), "Saveplayer10", "loaddata10"},
    {"/Level11.fun", type("Player_data"), "Saveplayer11", "loaddata11"},
    {"/Level12.fun", type("Player_data"), "Saveplayer12", "loaddata12"},
    {"/Level13.fun", type("Player_data"), "Saveplayer13", "loaddata13"},
    {"/Level14.fun", type("Player_data"), "Saveplayer14", "loaddata14"},
    {"/Level15.fun", type("Player_data"), "Saveplayer15", "loaddata15"},
    {"/LevelName.fun", type("Level_Data"), "SaveLevel", "LoadLevelName"},
    {"/Levname.fun", type("save_Level_numbers_data"), "SaveLevelName", "LoadLevelnumber"},
    {"/Savezone1.fun", type("Zone_data"), "SaveZone1", "LoadZonedata"},
    {"/introanime.fun", type("intro_anime_data"), "SaveintroAnim", ""},
    {"/Graphicssettings.fun", type("Graphics_Data"), "SaveGraphics", ""},
    {"/Movespeed.fun", type("movespeed_data"), "Savemovespeed", ""},
    {"/Movespeed2.fun", type("Savemovespeed2data"), "SaveMovespeed2", ""},
    {"/TripleJump.fun", type("TripleJumpdata"), "SaveTripleJump", ""},
    {"/Jetpackpower.fun", type("SaveJetpackdata"), "SaveJetpackpower", ""},
    {"/Bulletspeed.fun", type("Bulletpowerdata"), "SaveBulletpower", ""},
    {"/Projectilespeed.fun", type("SaveProjectilespeeddata"), "SaveProjectilespeed", ""},
    {"/doubleprojectile.fun", type("Savedoubleprojectiledata"), "Savedoubleprojectile", ""},
    {"/DashPower.fun", type("Dash_Power_data"), "SaveDashPower", ""},
    {"/Saveunlock7.fun", type("Unlock7shop_data"), "saveToUnlock7shop", ""},
    {"/Saveunlock12.fun", type("Savetounlock12data"), "saveToUnlock12shop", ""},
}};

// The row of a record file for the typed operations; a wrapper naming the wrong file or type is
// a fault of this file, caught by the round-trip tests.
template <class R>
const Record_file& row(std::string_view name) {
  const Record_file* file = find_record_file(name);
  if (file == nullptr || file->type->name != R::class_name)
    throw std::logic_error("record file " + std::string(name) + " does not hold " + std::string(R::class_name));
  return *file;
}

// Level_Data is the only record type with two members.
template <class R>
Record_texts texts_of(const R& r) {
  if constexpr (std::is_same_v<R, Level_Data>) {
    return {r.Levelname, r.Totalcoins};
  } else {
    const auto& [text] = r;
    return {text};
  }
}

template <class R>
R record_of(Record_texts texts) {
  if constexpr (std::is_same_v<R, Level_Data>)
    return R(std::move(texts[0]), std::move(texts[1]));
  else
    return R(std::move(texts[0]));
}

template <class R, class Point>
void save_as(Point& from, std::string_view name) {
  const Record_file& file = row<R>(name);
  const R record(from);  // the labels' texts at this moment
  Save_System::save(from.game().data(), from.game().log(), file, texts_of(record));
}

template <class R>
std::optional<R> load_as(Game& game, std::string_view name) {
  const Record_file& file = row<R>(name);
  auto texts = Save_System::load(game.data(), game.log(), file);
  if (!texts) return std::nullopt;
  return record_of<R>(std::move(*texts));
}

std::string in_quotes(std::string_view s) { return std::string("\"").append(s).append("\""); }

}  // namespace

// ---- record types from their save points ----

Player_data::Player_data(const Save_Player& from) : coins(from.coins->text) {}
Level_Data::Level_Data(const Save_Level_Name& from) : Levelname(from.label->text), Totalcoins(from.second_label->text) {}
save_Level_numbers_data::save_Level_numbers_data(const save_level_numbers& from) : Levelname(from.label->text) {}
Zone_data::Zone_data(const Save_Zone& from) : zonename(from.label->text) {}
intro_anime_data::intro_anime_data(const Save_intro_animation& from) : introanime(from.label->text) {}
Graphics_Data::Graphics_Data(const Save_Graphics& from) : graphictext(from.label->text) {}
movespeed_data::movespeed_data(const Save_movespeed& from) : movespeed(from.item->text) {}
Savemovespeed2data::Savemovespeed2data(const SaveMovespeed2& from) : movespeed2(from.item->text) {}
TripleJumpdata::TripleJumpdata(const Save_TripleJump& from) : TripleJump(from.item->text) {}
SaveJetpackdata::SaveJetpackdata(const SaveJetpackspeed& from) : Jetpackspeed(from.item->text) {}
Bulletpowerdata::Bulletpowerdata(const SaveBullet& from) : bullet(from.item->text) {}
SaveProjectilespeeddata::SaveProjectilespeeddata(const Save_ProjectileSpeed& from) : projectilespeed(from.item->text) {}
Savedoubleprojectiledata::Savedoubleprojectiledata(const SavedoubleProjectile& from) : doubleprojectile(from.item->text) {}
Dash_Power_data::Dash_Power_data(const Save_Dash_Power& from) : Dash_Power(from.label->text) {}
Unlock7shop_data::Unlock7shop_data(const SavetoUnlockshop7& from) : levelname(from.label->text) {}
Savetounlock12data::Savetounlock12data(const Save_to_unlock12upgrades& from) : Projectilespeed(from.label->text) {}

// ---- the table ----

std::span<const Record_type> record_types() { return types; }
std::span<const Record_file> record_files() { return files; }

const Record_file* find_record_file(std::string_view name) {
  const auto it = std::find_if(files.begin(), files.end(), [&](const Record_file& f) { return f.name == name; });
  return it == files.end() ? nullptr : &*it;
}

const Record_type* find_record_type(std::string_view name) {
  const auto it = std::find_if(types.begin(), types.end(), [&](const Record_type& t) { return t.name == name; });
  return it == types.end() ? nullptr : &*it;
}

namespace Save_System {

// ---- generic save and load ----

void save(DataFolder& data, Log& log, const Record_file& file, const Record_texts& texts) {
  const auto members = file.type->members();
  if (texts.size() != members.size())
    throw std::invalid_argument(std::string(file.name) + " holds " + std::string(file.type->name) + " with " +
                                std::to_string(members.size()) + " text(s), " + std::to_string(texts.size()) + " given");
  format::Record record{std::string(file.type->name), {}};
  for (std::size_t k = 0; k < members.size(); ++k) record.members.emplace_back(members[k], texts[k]);
  const std::string bytes = format::encode(record);
  // A record no load would read back is no save: it would only replace the good one before it.
  if (bytes.size() > DataFolder::kMaxReadBytes)
    throw IoError("record file " + quoted_text(file.name) + " not saved: its record would be " + std::to_string(bytes.size()) +
                  " bytes, more than the " + std::to_string(DataFolder::kMaxReadBytes) + " a load reads");
  data.replace(data.file(file.name), bytes);
  // Only now: a save that failed must not have claimed success.
  log.info("data has been saved");
}

std::optional<Record_texts> load(DataFolder& data, Log& log, const Record_file& file) {
  const std::string path = data.file(file.name);
  std::string bytes;
  try {
    bytes = data.read(path);
  } catch (const IoError& e) {
    // Asking only once the read failed spares every load a second look at the folder; asked of
    // the folder itself, since a remembered presence may predate the file's removal.
    if (!data.exists_on_disk(path))
      log.info("Error" + path);
    else
      log.error("record file " + quoted_text(path) + " cannot be read: " + e.what());
    return std::nullopt;
  }
  Reading reading = read(*file.type, bytes);
  if (reading.texts) return std::move(reading.texts);
  if (!reading.other_type) log.error("record file " + quoted_text(path) + " does not read: " + reading.reason);
  return std::nullopt;
}

Reading read(const Record_type& type, std::string_view bytes) {
  Reading r;
  format::DecodeResult decoded = format::decode(bytes);
  if (!decoded.record) {
    r.reason = std::move(decoded.error);
    return r;
  }
  r.record = std::move(decoded.record);
  const format::Record& record = *r.record;
  if (record.class_name != type.name) {
    r.other_type = true;
    r.reason = "holds " + record.class_name + " where the game expects " + std::string(type.name);
    return r;
  }
  // Members are matched by name, as a reader of this format does; a record of the right type
  // with other members, or a member twice, is as unreadable as a broken stream.
  const auto members = type.members();
  Record_texts texts;
  for (std::string_view name : members) {
    const auto it = std::find_if(record.members.begin(), record.members.end(), [&](const auto& m) { return m.first == name; });
    if (it == record.members.end()) break;
    texts.push_back(it->second);
  }
  if (texts.size() != members.size() || record.members.size() != members.size()) {
    std::string found, wanted;
    for (const auto& [name, text] : record.members) found.append(found.empty() ? "" : ", ").append(in_quotes(name));
    for (std::string_view name : members) wanted.append(wanted.empty() ? "" : ", ").append(in_quotes(name));
    r.reason = "its " + record.class_name + " has the members " + found + " where the record type has " + wanted;
    return r;
  }
  r.texts = std::move(texts);
  return r;
}

// ---- named operations ----

std::string level_file(int level) {
  if (level < 1 || level > 15) throw GameError("there is no level " + std::to_string(level) + " record file (levels 1 to 15)");
  return "/Level" + std::to_string(level) + ".fun";
}

void save_level_coins(Save_Player& from, int level) { save_as<Player_data>(from, level_file(level)); }
void Saveplayer(Save_Player& from) { save_level_coins(from, 1); }
void Saveplayer2(Save_Player& from) { save_level_coins(from, 2); }
void Saveplayer3(Save_Player& from) { save_level_coins(from, 3); }
void Saveplayer4(Save_Player& from) { save_level_coins(from, 4); }
void Saveplayer5(Save_Player& from) { save_level_coins(from, 5); }
void Saveplayer6(Save_Player& from) { save_level_coins(from, 6); }
void Saveplayer7(Save_Player& from) { save_level_coins(from, 7); }
void Saveplayer8(Save_Player& from) { save_level_coins(from, 8); }
void Saveplayer9(Save_Player& from) { save_level_coins(from, 9); }
void Saveplayer10(Save_Player& from) { save_level_coins(from, 10); }
void Saveplayer11(Save_Player& from) { save_level_coins(from, 11); }
void Saveplayer12(Save_Player& from) { save_level_coins(from, 12); }
void Saveplayer13(Save_Player& from) { save_level_coins(from, 13); }
void Saveplayer14(Save_Player& from) { save_level_coins(from, 14); }
void Saveplayer15(Save_Player& from) { save_level_coins(from, 15); }
void SaveLevel(Save_Level_Name& from) { save_as<Level_Data>(from, "/LevelName.fun"); }
void SaveLevelName(save_level_numbers& from) { save_as<save_Level_numbers_data>(from, "/Levname.fun"); }
void SaveZone1(Save_Zone& from) { save_as<Zone_data>(from, "/Savezone1.fun"); }
void SaveintroAnim(Save_intro_animation& from) { save_as<intro_anime_data>(from, "/introanime.fun"); }
void SaveGraphics(Save_Graphics& from) { save_as<Graphics_Data>(from, "/Graphicssettings.fun"); }
void Savemovespeed(Save_movespeed& from) { save_as<movespeed_data>(from, "/Movespeed.fun"); }
void SaveMovespeed2(gv::SaveMovespeed2& from) { save_as<Savemovespeed2data>(from, "/Movespeed2.fun"); }
void SaveTripleJump(Save_TripleJump& from) { save_as<TripleJumpdata>(from, "/TripleJump.fun"); }
void SaveJetpackpower(SaveJetpackspeed& from) { save_as<SaveJetpackdata>(from, "/Jetpackpower.fun"); }
void SaveBulletpower(SaveBullet& from) { save_as<Bulletpowerdata>(from, "/Bulletspeed.fun"); }
void SaveProjectilespeed(Save_ProjectileSpeed& from) { save_as<SaveProjectilespeeddata>(from, "/Projectilespeed.fun"); }
void Savedoubleprojectile(SavedoubleProjectile& from) { save_as<Savedoubleprojectiledata>(from, "/doubleprojectile.fun"); }
void SaveDashPower(Save_Dash_Power& from) { save_as<Dash_Power_data>(from, "/DashPower.fun"); }
void saveToUnlock7shop(SavetoUnlockshop7& from) { save_as<Unlock7shop_data>(from, "/Saveunlock7.fun"); }
void saveToUnlock12shop(Save_to_unlock12upgrades& from) { save_as<Savetounlock12data>(from, "/Saveunlock12.fun"); }

std::optional<Player_data> load_level_coins(Game& game, int level) { return load_as<Player_data>(game, level_file(level)); }
std::optional<Player_data> loaddata1(Game& game) { return load_level_coins(game, 1); }
std::optional<Player_data> loaddata2(Game& game) { return load_level_coins(game, 2); }
std::optional<Player_data> loaddata3(Game& game) { return load_level_coins(game, 3); }
std::optional<Player_data> loaddata4(Game& game) { return load_level_coins(game, 4); }
std::optional<Player_data> loaddata5(Game& game) { return load_level_coins(game, 5); }
std::optional<Player_data> loaddata6(Game& game) { return load_level_coins(game, 6); }
std::optional<Player_data> loaddata7(Game& game) { return load_level_coins(game, 7); }
std::optional<Player_data> loaddata8(Game& game) { return load_level_coins(game, 8); }
std::optional<Player_data> loaddata9(Game& game) { return load_level_coins(game, 9); }
std::optional<Player_data> loaddata10(Game& game) { return load_level_coins(game, 10); }
std::optional<Player_data> loaddata11(Game& game) { return load_level_coins(game, 11); }
std::optional<Player_data> loaddata12(Game& game) { return load_level_coins(game, 12); }
std::optional<Player_data> loaddata13(Game& game) { return load_level_coins(game, 13); }
std::optional<Player_data> loaddata14(Game& game) { return load_level_coins(game, 14); }
std::optional<Player_data> loaddata15(Game& game) { return load_level_coins(game, 15); }
std::optional<Level_Data> LoadLevelName(Game& game) { return load_as<Level_Data>(game, "/LevelName.fun"); }
std::optional<save_Level_numbers_data> LoadLevelnumber(Game& game) { return load_as<save_Level_numbers_data>(game, "/Levname.fun"); }
std::optional<Zone_data> LoadZonedata(Game& game) { return load_as<Zone_data>(game, "/Savezone1.fun"); }

}  // namespace Save_System
}  // namespace gv
