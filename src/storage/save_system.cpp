#include "storage/save_system.hpp"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/log.hpp"
#include "storage/format/record_format.hpp"

namespace gv {
namespace {

std::string in_quotes(std::string_view s) { return std::string("\"").append(s).append("\""); }

// level_file(n) is row n - 1: the table must start with "/Level1.fun" to "/Level15.fun".
constexpr bool levels_lead_the_table() {
  for (int n = 1; n <= 15; ++n) {
    std::string_view name = kRecordFiles[static_cast<std::size_t>(n - 1)].name;
    const std::string_view prefix = "/Level", suffix = ".fun";
    if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
    name = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    int number = 0;
    for (char c : name) number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : -1000;
    if (number != n) return false;
  }
  return true;
}
static_assert(levels_lead_the_table());

}  // namespace

const Record_file* find_record_file(std::string_view name) {
  const auto it =
      std::find_if(kRecordFiles.begin(), kRecordFiles.end(), [&](const Record_file& f) { return f.name == name; });
  return it == kRecordFiles.end() ? nullptr : &*it;
}

const Record_type* find_record_type(std::string_view name) {
  const auto it =
      std::find_if(kRecordTypes.begin(), kRecordTypes.end(), [&](const Record_type& t) { return t.name == name; });
  return it == kRecordTypes.end() ? nullptr : &*it;
}

namespace Save_System {

// ---- generic save and load ----

void save(DataFolder& data, Log& log, const Record_file& file, const Record_texts& texts) {
  const auto members = file.type->members();
  if (texts.size() != members.size())
    throw std::invalid_argument(std::string(file.name) + " holds " + std::string(file.type->name) + " with " +
                                std::to_string(members.size()) + " text(s), " + std::to_string(texts.size()) +
                                " given");
  format::Record record{std::string(file.type->name), {}};
  for (std::size_t k = 0; k < members.size(); ++k) record.members.emplace_back(members[k], texts[k]);
  const std::string bytes = format::encode(record);
  // A record no load would read back is no save: it would only replace the good one before it.
  if (bytes.size() > DataFolder::kMaxReadBytes)
    throw IoError("record file " + quoted_text(file.name) + " not saved: its record would be " +
                  std::to_string(bytes.size()) + " bytes, more than the " + std::to_string(DataFolder::kMaxReadBytes) +
                  " a load reads");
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
    const auto it =
        std::find_if(record.members.begin(), record.members.end(), [&](const auto& m) { return m.first == name; });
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

void save(Game& game, const Record_file& file, const Record_texts& texts) {
  save(game.data(), game.log(), file, texts);
}

std::optional<Record_texts> load(Game& game, const Record_file& file) { return load(game.data(), game.log(), file); }

const Record_file& level_file(int level) {
  if (level < 1 || level > 15)
    throw GameError("there is no level " + std::to_string(level) + " record file (levels 1 to 15)");
  return kRecordFiles[static_cast<std::size_t>(level - 1)];
}

}  // namespace Save_System
}  // namespace gv
