/*
 * Turns file descriptions into bytes and puts them into the data folder. Contents come either from
 * step arguments, as raw hex or as member texts that the record format encodes, or from a saved
 * game's folder on disk. Both ways give LaidFile values, and lay_files is the one place here that
 * writes them. Argument mistakes are reported while the step is read, before anything is written.
 * No state is kept between calls.
 */
#include "scenario/files.hpp"

#include <filesystem>

#include "storage/format/record_format.hpp"
#include "storage/save_system.hpp"

namespace gv::scenario {

std::string data_file_name(StepArgs& a, const char* key) {
  const std::string name = a.text(key);
  bool ok = name.size() > 1 && name[0] == '/' && !has_controls(name);
  // Checks each part between slashes whole: "/a/../b" is refused at its second part, while "/a..b"
  // passes. After a trailing slash `at` equals the size, which compare() still accepts as a
  // position; one further and it would throw.
  for (std::size_t at = 1; ok && at <= name.size();) {
    const std::size_t end = std::min(name.find('/', at), name.size());
    ok = name.compare(at, end - at, "..") != 0;
    at = end + 1;
  }
  if (!ok)
    a.fail(std::string("\"") + key +
           "\" is a name in the data folder: \"/\" and a path without \"..\" or control characters, such as "
           "\"/Level1.fun\"; found " +
           brief(json(name)));
  return name;
}

std::string hex_of(std::string_view bytes) {
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * bytes.size());
  for (const char c : bytes) {
    // char may be signed, and then a byte such as 0xff would be negative and index outside
    // `digits`. As unsigned it gives 15 and 15, "ff".
    const auto b = static_cast<unsigned char>(c);
    out += digits[b >> 4];
    out += digits[b & 0xF];
  }
  return out;
}

std::string bytes_of_hex(StepArgs& a, const char* key) {
  const std::string text = a.text(key);
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    // `lo` is -1 when the text ends after one digit and also when a space follows it, so "0 1" and
    // "001" are both refused. The pair "1a" gives 1 * 16 + 10 = 26.
    const int hi = digit(text[i]), lo = i + 1 < text.size() ? digit(text[i + 1]) : -1;
    if (hi < 0 || lo < 0)
      a.fail(std::string("\"") + key + "\" must be bytes as hex pairs such as \"00 01 ff\"; found " +
             brief(json(text.substr(i, 8))) + " at character " + std::to_string(i + 1));
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

LaidFile read_laid_file(StepArgs& a) {
  LaidFile laid{data_file_name(a, "file"), {}};
  // Raw bytes return before any record type is looked up, so contents that are no valid record can
  // be laid too.
  if (a.has("bytes")) {
    if (a.has("texts") || a.has("type") || a.has("names"))
      a.fail("\"bytes\" gives the whole file; it does not go with \"texts\", \"type\" or \"names\"");
    laid.bytes = bytes_of_hex(a, "bytes");
    return laid;
  }
  const auto texts = a.optional_value("texts");
  if (!texts) a.fail("give \"texts\" (with \"type\" and \"names\" if not those of the file's name), or \"bytes\"");
  const Record_file* row = find_record_file(laid.name);
  const auto type_name = a.optional_text("type");
  // A "type" in the step wins over the one belonging to the file's name. It may be unknown to the
  // game, which leaves this null; the member names must then be given.
  const Record_type* type = type_name ? find_record_type(*type_name) : row ? row->type : nullptr;
  if (!type_name && !row)
    a.fail(brief(json(laid.name)) + " is not a record file of the game: give its \"type\" and \"names\"");
  std::vector<std::string> names;
  if (auto given = a.optional_texts("names"))
    names = *given;
  else if (type)
    names.assign(type->members().begin(), type->members().end());
  else
    a.fail(brief(json(*type_name)) + " is no record type of the game: give its member \"names\"");

  if (!texts->is_array() || texts->size() != names.size())
    a.fail("\"texts\" must be a list of " + std::to_string(names.size()) + " (one per member: " + show(json(names)) +
           "), found " + brief(*texts));
  format::Record record{type_name ? *type_name : std::string(type->name), {}};
  std::vector<format::MemberForm> forms;
  for (std::size_t k = 0; k < names.size(); ++k) {
    const json& t = (*texts)[k];
    format::MemberForm form;
    std::string text;
    if (t.is_string()) {
      text = t.get<std::string>();
    } else if (t.is_null()) {
      form.kind = format::MemberForm::Kind::null;
    } else if (t.is_object() && t.size() == 1 && t.contains("ref") && t["ref"].is_number_unsigned() &&
               t["ref"].get<std::uint64_t>() >= 1 && t["ref"].get<std::uint64_t>() <= k &&
               (*texts)[t["ref"].get<std::size_t>() - 1].is_string()) {
      form.kind = format::MemberForm::Kind::reference;
      form.target = t["ref"].get<std::size_t>() - 1;
    } else {
      a.fail("member " + std::to_string(k + 1) +
             " of \"texts\" must be a text, null, or {\"ref\": N} for an earlier member N given as text; found " +
             brief(t));
    }
    // One member and one form are added per round, keeping the two lists parallel for encode(). A
    // null or a reference has an empty text here; its form carries the meaning.
    record.members.emplace_back(names[k], std::move(text));
    forms.push_back(form);
  }
  try {
    laid.bytes = format::encode(record, forms);
  } catch (const std::exception& e) {
    a.fail(e.what());
  }
  return laid;
}

// Files are written in list order and each replaces the whole file, so of two entries with one
// name the last stays.
void lay_files(DataFolder& data, const std::vector<LaidFile>& files) {
  for (const LaidFile& f : files) {
    // "/Star1/a.png": its folder first, as the game makes it before writing a picture.
    if (const std::size_t slash = f.name.rfind('/'); slash > 0) data.make_folder(data.file(f.name.substr(0, slash)));
    data.replace(data.file(f.name), f.bytes);
  }
}

void copy_saved_game(DataFolder& data, const std::string& folder) {
  // A saved game is a few small records and pictures; a folder far larger (a slip such as "/")
  // is refused before anything is read or copied. Links are not followed.
  namespace fs = std::filesystem;
  // `entries` counts folders too, `regular` only files. The limits themselves are allowed: the
  // 1,000th file passes and the 1,001st is refused, without walking the rest.
  std::size_t entries = 0, regular = 0;
  std::uintmax_t bytes = 0;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (++entries > kMaxSavedGameEntries)
      throw ScenarioError("the saved game holds more than " + std::to_string(kMaxSavedGameEntries) +
                          " files and folders");
    if (!it->is_regular_file(ec)) continue;
    bytes += it->file_size(ec);
    if (++regular > kMaxSavedGameFiles || bytes > kMaxSavedGameBytes)
      throw ScenarioError("the saved game holds more than " + std::to_string(kMaxSavedGameFiles) + " files or " +
                          std::to_string(kMaxSavedGameBytes >> 20) + " MiB");
  }
  if (ec) throw ScenarioError("cannot read the saved game's folder: " + ec.message());
  const DataFolder saved(folder);
  std::vector<LaidFile> files;
  // All files are read into memory before the first is written, so a failed read leaves the data
  // folder untouched. The caps above bound the memory this takes.
  for (const std::string& name : saved.files()) files.push_back({name, saved.read(saved.file(name))});
  lay_files(data, files);
}

}  // namespace gv::scenario
