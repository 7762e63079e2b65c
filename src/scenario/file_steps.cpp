// Files of the data folder during a run: laying one (as the scenario's "files" do) or removing
// one between two frames, and checks of a path's presence, a record file's bytes, and its record
// type, member names and texts as the game reads them.
#include "scenario/files.hpp"
#include "scenario/steps.hpp"
#include "storage/save_folder_tool.hpp"

namespace gv::scenario {

namespace {

std::string quoted(const std::string& s) { return show(json(s)); }

json names_of(const format::Record& r) {
  json names = json::array();
  for (const auto& [name, text] : r.members) names.push_back(name);
  return names;
}

// What a file must hold; only the keys given are compared.
struct Wanted {
  std::optional<std::string> type;
  std::optional<std::vector<std::string>> names, texts;
  std::optional<std::string> bytes;

  json shown() const {
    json j = json::object();
    if (type) j["type"] = *type;
    if (names) j["names"] = *names;
    if (texts) j["members"] = *texts;
    if (bytes) j["bytes"] = hex_of(*bytes);
    return j;
  }
};

void check_file(const DataFolder& data, const std::string& file, const Wanted& w) {
  const std::string subject = "record file " + quoted(file);
  const std::string path = data.file(file);
  if (!data.exists(path)) throw ExpectationFailed(subject, show(w.shown()), "no such file");
  const std::string bytes = data.read(path);
  if (w.bytes && *w.bytes != bytes)
    throw ExpectationFailed(subject, "bytes " + hex_of(*w.bytes), "bytes " + hex_of(bytes));
  if (!w.type && !w.names && !w.texts) return;
  const Save_System::Reading r = saves::read(file, bytes);
  if (!r.texts) throw ExpectationFailed(subject, show(w.shown()), "unreadable: " + r.reason);
  json found = json::object();
  if (w.type) found["type"] = r.record->class_name;
  if (w.names) found["names"] = names_of(*r.record);
  if (w.texts) found["members"] = *r.texts;
  if (found != w.shown()) throw ExpectationFailed(subject, show(w.shown()), show(found));
}

Action expect_file(StepArgs& a) {
  const std::string file = data_file_name(a, "file");
  const auto present = a.optional_boolean("present");
  Wanted w;
  w.type = a.optional_text("type");
  w.names = a.optional_texts("names");
  w.texts = a.has("members") ? std::optional(a.texts("members", true)) : std::nullopt;
  if (a.has("bytes")) w.bytes = bytes_of_hex(a, "bytes");
  const bool content = w.type || w.names || w.texts || w.bytes;
  if (present.has_value() == content)
    a.fail("give \"present\", or any of \"type\", \"names\", \"members\" and \"bytes\"");
  return [file, present, w](Run& run) {
    const DataFolder& data = run.game().data();
    if (!present) return check_file(data, file, w);
    // A folder counts too: the saved pictures go into folders of the data folder. Asked of the
    // folder itself, so that a link is not followed out of it, as for every read.
    const std::string path = data.file(file);
    const bool exists = data.exists(path) || data.folder_exists(path);
    expect_value("path " + quoted(file) + " in the data folder", *present ? "present" : "absent",
                 exists ? "present" : "absent");
  };
}

Action put_file(StepArgs& a) {
  LaidFile laid = read_laid_file(a);
  return [laid](Run& run) { lay_files(run.game().data(), {laid}); };
}

Action remove_file(StepArgs& a) {
  const std::string file = data_file_name(a, "file");
  return [file](Run& run) {
    const DataFolder& data = run.game().data();
    if (!data.remove(data.file(file))) throw ScenarioError("no file " + quoted(file) + " in the data folder to remove");
  };
}

}  // namespace

void add_file_steps(StepTable& t) {
  t.add({"expect_file", Timing::expects, expect_file});
  t.add({"put_file", Timing::now, put_file});
  t.add({"remove_file", Timing::now, remove_file});
}

}  // namespace gv::scenario
