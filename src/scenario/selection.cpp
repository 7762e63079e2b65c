/*
 * Narrows a suite's list of scenario files. `filtered` tries the globs on each path and opens a
 * file for its name only when no path matched; `failed_in_junit` takes the names of unsuccessful
 * testcases out of an earlier report. The report is searched as plain text, not parsed as XML, so
 * it relies on the way a suite run writes its tags.
 */
#include "scenario/selection.hpp"

#include <fnmatch.h>

#include <stdexcept>
#include <string_view>

#include "platform/engine/json_file.hpp"
#include "platform/engine/log.hpp"

namespace gv::scenario {

namespace {

// The scenario's "name", or nothing when the file gives none or cannot be read: the run itself
// reports a file it cannot read.
std::string scenario_name(const std::string& file) {
  try {
    const nlohmann::json doc = read_json_file(file, "scenario file");
    if (doc.is_object() && doc.contains("name") && doc["name"].is_string()) return doc["name"].get<std::string>();
  } catch (const std::exception&) {
  }
  return {};
}

// The value of the attribute `name` in one start tag, with the entities a report writes undone.
std::string attribute(std::string_view tag, std::string_view name) {
  // The space in front keeps "name" from being found at the end of a longer attribute such as
  // `classname`.
  const std::string key = " " + std::string(name) + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string_view::npos) return {};
  const std::size_t from = at + key.size(), to = tag.find('"', from);
  if (to == std::string_view::npos) return {};
  std::string out;
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  // One pass from left to right, so an undone `&` is not read again: `&amp;lt;` becomes `&lt;` and
  // not `<`.
  for (std::size_t i = from; i < to;) {
    bool replaced = false;
    for (const auto& [entity, c] : entities)
      if (tag.substr(i, entity.size()) == entity) {
        out += c;
        i += entity.size();
        replaced = true;
        break;
      }
    if (!replaced) out += tag[i++];
  }
  return out;
}

}  // namespace

bool pattern_matches(const std::string& pattern, const std::string& text) {
  // "coin" becomes "*coin*"; an empty pattern becomes "**" and matches every text. Without flags
  // `*` also runs across slashes, so one pattern can span several folders of a path.
  const std::string anywhere = "*" + pattern + "*";
  return ::fnmatch(anywhere.c_str(), text.c_str(), 0) == 0;
}

std::vector<std::string> filtered(const std::vector<std::string>& files, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return files;
  std::vector<std::string> out;
  for (const std::string& file : files) {
    bool chosen = false;
    for (const std::string& p : patterns) chosen = chosen || pattern_matches(p, file);
    if (!chosen) {
      // Reached only when the path did not match, which saves reading and parsing the other files.
      const std::string name = scenario_name(file);
      for (const std::string& p : patterns) chosen = chosen || (!name.empty() && pattern_matches(p, name));
    }
    if (chosen) out.push_back(file);
  }
  return out;
}

std::vector<std::string> failed_in_junit(const std::string& report) {
  std::string text;
  try {
    text = read_text_file(report, "JUnit report");
  } catch (const JsonFileError& e) {
    throw std::runtime_error(e.what());
  }
  if (text.find("<testsuites") == std::string::npos)
    throw std::runtime_error(quoted_text(report) + " is not a JUnit report of glintvale run (no <testsuites>)");
  std::vector<std::string> failed;
  for (std::size_t at = text.find("<testcase "); at != std::string::npos; at = text.find("<testcase ", at + 1)) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    // The tag stops short of its ">", so one that closes itself ends in "/".
    const std::string_view tag(text.data() + at, end - at);
    if (tag.ends_with("/")) continue;  // passed: nothing inside
    const std::size_t close = text.find("</testcase>", end);
    // Up to this testcase's own end tag, or to the end of a report that breaks off.
    const std::string_view body(text.data() + end, (close == std::string::npos ? text.size() : close) - end);
    if (body.find("<failure") != std::string_view::npos || body.find("<error") != std::string_view::npos)
      failed.push_back(attribute(tag, "name"));
  }
  return failed;
}

}  // namespace gv::scenario
