/*
 * Lists, shows and writes record files from outside the game, reporting through an Outcome of
 * output lines, error lines and an exit code. Code 2 means the request was refused before a record
 * was read or written; code 1 means a record could not be read, understood or saved. list(),
 * dump() and put() all show a file through describe(), which relies on read() to pick the record
 * type. put() therefore prints what the folder holds after the write, not what it was given.
 */
#include "storage/save_folder_tool.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/data_folder.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/log.hpp"
#include "storage/format/record_format.hpp"

namespace gv::saves {
namespace fs = std::filesystem;
using ordered_json = nlohmann::ordered_json;

namespace {

// Texts come from untrusted files: bytes that are not UTF-8 are shown replaced, not refused.
std::string line_of(const ordered_json& j) { return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace); }

std::string in_quotes(std::string_view s) { return std::string("\"").append(s).append("\""); }

// Makes a bare file name usable by dump(), whose parent_path() would otherwise be empty. The ".."
// parts are removed from the text alone, without following links.
std::string absolute(const std::string& path) { return fs::absolute(fs::path(path)).lexically_normal().string(); }

// Builds one JSON line for a file, with keys in the order they are set here. `ok` becomes true
// only at the very end, so every early return counts as a failure.
std::string describe(const DataFolder& folder, const std::string& path, const std::string& shown, std::string_view name,
                     bool& ok) {
  ordered_json j;
  j["file"] = shown;
  ok = false;
  std::string bytes;
  try {
    bytes = folder.read(path);
  } catch (const IoError& e) {
    j["error"] = e.what();
    return line_of(j);
  }
  const Save_System::Reading r = read(name, bytes);
  // Record and texts are tested separately: a file that decodes but does not fit its type shows
  // its type and members as well as the error.
  if (r.record) {
    j["type"] = r.record->class_name;
    ordered_json members = ordered_json::object();
    for (const auto& [member, text] : r.record->members) members[member] = text;
    j["members"] = members;
  }
  if (!r.texts) {
    j["error"] = r.reason;
    return line_of(j);
  }
  ok = true;
  return line_of(j);
}

}  // namespace

// A known file name decides the expected type, whatever class the file holds. Under another name,
// such as a renamed copy, the class name inside picks the type. If that is unknown too, the
// decoded record is still returned, without texts, so that describe() can show it beside the
// reason.
Save_System::Reading read(std::string_view name, std::string_view bytes) {
  if (const Record_file* f = find_record_file(name)) return Save_System::read(*f->type, bytes);
  const format::DecodeResult decoded = format::decode(bytes);
  if (!decoded.record) return {std::nullopt, std::nullopt, decoded.error};
  if (const Record_type* t = find_record_type(decoded.record->class_name)) return Save_System::read(*t, bytes);
  return {decoded.record, std::nullopt,
          "holds " + decoded.record->class_name + ", which is no record type of the game"};
}

Outcome list(const std::string& folder_path) {
  Outcome o;
  std::error_code ec;
  // With an error code, a path that cannot be examined counts as no folder instead of throwing.
  if (!fs::is_directory(folder_path, ec)) {
    o.err.push_back(in_quotes(folder_path) + " is not a folder");
    o.exit_code = 2;
    return o;
  }
  const DataFolder folder(absolute(folder_path));
  std::map<std::string, DataFolder::EntryKind> present;
  try {
    // The slash gives the keys the same form as the record names, so "Levname.fun" is found as
    // "/Levname.fun".
    for (const DataFolder::Entry& e : folder.list(folder.path())) present.emplace("/" + e.name, e.kind);
  } catch (const IoError& e) {
    o.err.push_back(e.what());
    o.exit_code = 2;
    return o;
  }
  // Output follows the order of the record table; other files in the folder are passed over.
  for (const Record_file& f : record_files()) {
    const std::string path = folder.file(f.name);
    const auto it = present.find(std::string(f.name));
    if (it == present.end()) continue;
    // A link, folder or device at a record name is shown, with the reason the game cannot read it.
    bool ok = false;
    o.out.push_back(describe(folder, path, std::string(f.name), f.name, ok));
    // One bad file sets the exit code but does not stop the listing.
    if (!ok) o.exit_code = 1;
  }
  return o;
}

Outcome dump(const std::string& path) {
  Outcome o;
  const fs::path p = absolute(path);
  // The folder is the file's own parent, so a record can be shown from any place. The name gets
  // its leading slash for the lookup in read(), while the output keeps the path as it was typed.
  const DataFolder folder(p.parent_path().string());
  bool ok = false;
  o.out.push_back(describe(folder, p.string(), path, "/" + p.filename().string(), ok));
  if (!ok) o.exit_code = 1;
  return o;
}

namespace {

// Empty when the texts fit their forms, otherwise why not.
std::string misfit(const Record_texts& texts, const std::vector<format::MemberForm>& forms) {
  using Kind = format::MemberForm::Kind;
  // No forms at all means every member is written as text.
  if (forms.empty()) return {};
  if (forms.size() != texts.size())
    return std::to_string(forms.size()) + " member forms for " + std::to_string(texts.size()) + " members";
  for (std::size_t k = 0; k < forms.size(); ++k) {
    const std::string member = "member " + std::to_string(k + 1);
    if (forms[k].kind == Kind::null && !texts[k].empty())
      return member + " is written as null, which reads as \"\"; give it \"\"";
    if (forms[k].kind != Kind::reference) continue;
    // Targets count from 0 and messages from 1, so target 0 is reported as member 1. Testing t >=
    // k first keeps forms[t] in range and also refuses any reference from the first member.
    const std::size_t t = forms[k].target;
    if (t >= k || forms[t].kind != Kind::text)
      return member + " refers to member " + std::to_string(t + 1) + ", which is not an earlier member written as text";
    // A reference stores no text of its own, so a different text would be lost without notice.
    if (texts[k] != texts[t])
      return member + " refers to member " + std::to_string(t + 1) + ", so its text is " + in_quotes(texts[t]);
  }
  return {};
}

// Also true for an empty list, which sends the default case through the normal save.
bool all_text(const std::vector<format::MemberForm>& forms) {
  return std::all_of(forms.begin(), forms.end(),
                     [](const auto& f) { return f.kind == format::MemberForm::Kind::text; });
}

}  // namespace

// Name, text count, forms and folder are checked in that order before anything is written, so a
// result of 2 leaves the folder as it was.
Outcome put(const std::string& folder_path, std::string_view name, const Record_texts& texts,
            const std::vector<format::MemberForm>& forms) {
  Outcome o;
  const Record_file* file = find_record_file(name);
  if (file == nullptr) {
    std::string names;
    for (const Record_file& f : record_files()) names.append(names.empty() ? "" : " ").append(f.name);
    o.err.push_back(in_quotes(name) + " is not a record file; the names are: " + names);
    o.exit_code = 2;
    return o;
  }
  const auto members = file->type->members();
  if (texts.size() != members.size()) {
    std::string wanted;
    for (std::string_view m : members) wanted.append(wanted.empty() ? "" : ", ").append(m);
    o.err.push_back(std::string(name) + " holds " + std::string(file->type->name) + " with " +
                    std::to_string(members.size()) + " text(s) (" + wanted + "); " + std::to_string(texts.size()) +
                    " given");
    o.exit_code = 2;
    return o;
  }
  if (const std::string why = misfit(texts, forms); !why.empty()) {
    o.err.push_back(std::string(name) + ": " + why);
    o.exit_code = 2;
    return o;
  }
  std::error_code ec;
  if (!fs::is_directory(folder_path, ec)) {
    o.err.push_back(in_quotes(folder_path) + " is not a folder");
    o.exit_code = 2;
    return o;
  }
  DataFolder folder(absolute(folder_path));
  Log log;
  try {
    // The ordinary case takes the Save_System path; null and reference members need the encoder
    // that accepts forms.
    if (all_text(forms)) {
      Save_System::save(folder, log, *file, texts);
    } else {
      format::Record record{std::string(file->type->name), {}};
      for (std::size_t k = 0; k < members.size(); ++k) record.members.emplace_back(members[k], texts[k]);
      // Encoding finishes before replace() is entered, so a record the encoder refuses never
      // reaches the folder.
      folder.replace(folder.file(file->name), format::encode(record, forms));
    }
  } catch (const std::exception& e) {
    o.err.push_back(std::string("cannot save ") + std::string(name) + ": " + e.what());
    o.exit_code = 1;
    return o;
  }
  bool ok = false;
  // Reads the file back; a failure here gives 1 even though the write itself raised no error.
  o.out.push_back(describe(folder, folder.file(file->name), std::string(file->name), file->name, ok));
  if (!ok) o.exit_code = 1;
  return o;
}

}  // namespace gv::saves
