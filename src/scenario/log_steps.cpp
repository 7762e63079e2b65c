// Checks of the debug log since the mark, and the step that only moves the mark. A line is matched
// by its exact text, a prefix or a pattern; error lines carry the engine's own wording, so a check
// can look at info lines only and ask merely whether an error was logged.
#include <algorithm>
#include <memory>
#include <regex>

#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// One line of a log check: a text (the whole line), {"prefix": text} or {"pattern": regex}, where
// the pattern must match the whole line (ECMAScript syntax).
class LineMatch {
 public:
  static LineMatch parse(StepArgs& a, const char* key, const json& j) {
    LineMatch m;
    // Kept as the step wrote it, so failure messages show the line in its own form.
    m.shown_ = j;
    if (j.is_string()) {
      m.text_ = j.get<std::string>();
      return m;
    }
    // The size is tested before begin() is dereferenced, so an empty object is refused, not read.
    const bool one_key = j.is_object() && j.size() == 1 && j.begin().value().is_string();
    if (!one_key || (!j.contains("prefix") && !j.contains("pattern")))
      a.fail(std::string("\"") + key + "\" holds lines: texts, {\"prefix\": text} or {\"pattern\": regex}; found " +
             brief(j));
    if (j.contains("prefix")) {
      m.prefix_ = true;
      m.text_ = j["prefix"].get<std::string>();
      return m;
    }
    try {
      // Compiled while the step is read, so a bad pattern is reported before the run. Copies of a
      // LineMatch, such as those captured by the action, share the one compiled regex.
      m.pattern_ = std::make_shared<const std::regex>(j["pattern"].get<std::string>(), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
      a.fail(std::string("\"") + key + "\": the pattern " + brief(j["pattern"]) +
             " is not a regular expression: " + e.what());
    }
    return m;
  }

  // Being callable lets a LineMatch serve as the predicate of find_if. A set pattern decides
  // alone; otherwise the prefix "Load" accepts "Loaded", where the plain text "Load" does not.
  bool operator()(const std::string& line) const {
    if (pattern_) return std::regex_match(line, *pattern_);
    return prefix_ ? line.starts_with(text_) : line == text_;
  }
  const json& shown() const { return shown_; }

 private:
  std::string text_;
  bool prefix_ = false;
  std::shared_ptr<const std::regex> pattern_;
  json shown_;
};

using Matches = std::vector<LineMatch>;

// A missing key gives nullopt, which differs from an empty list: "lines": [] demands that nothing
// was logged, whereas an empty "contains" or "not_contains" would check nothing and is refused.
std::optional<Matches> matches(StepArgs& a, const char* key, bool allow_empty) {
  if (!a.has(key)) return std::nullopt;
  const auto list = a.optional_value(key);
  if (!list->is_array() || (list->empty() && !allow_empty))
    a.fail(std::string("\"") + key + "\" must be a " + (allow_empty ? "" : "non-empty ") + "list of lines, found " +
           brief(*list));
  Matches out;
  for (const json& j : *list) out.push_back(LineMatch::parse(a, key, j));
  return out;
}

json shown(const Matches& m) {
  json out = json::array();
  for (const LineMatch& l : m) out.push_back(l.shown());
  return out;
}

void check_exact(const std::string& subject, const Matches& want, const std::vector<std::string>& lines) {
  // Differing sizes skip the loop, so want[i] cannot run past its end.
  bool same = want.size() == lines.size();
  for (std::size_t i = 0; same && i < lines.size(); ++i) same = want[i](lines[i]);
  if (!same) throw ExpectationFailed(subject, show(shown(want)), show(lines));
}

// In this order, other lines may come between.
void check_contains(const std::string& subject, const Matches& want, const std::vector<std::string>& lines) {
  // One forward pass taking the earliest match for each wanted line, which leaves the most lines
  // for the rest. A matched line is used up: in A, B, A the wanted A, A match the first and third,
  // while B, B fails because only the last A remains after the first B.
  std::size_t at = 0;
  for (std::size_t k = 0; k < want.size(); ++k) {
    while (at < lines.size() && !want[k](lines[at])) ++at;
    if (at == lines.size())
      throw ExpectationFailed(
          subject, "the lines " + show(shown(want)) + " in this order",
          show(lines) + ", without " + show(want[k].shown()) + (k == 0 ? "" : " after the lines before it"));
    ++at;
  }
}

void check_lacks(const std::string& subject, const Matches& unwanted, const std::vector<std::string>& lines) {
  for (const LineMatch& m : unwanted)
    if (const auto it = std::find_if(lines.begin(), lines.end(), m); it != lines.end())
      throw ExpectationFailed(subject, "none of " + show(shown(unwanted)), show(lines) + ", with " + show(json(*it)));
}

Action expect_log(StepArgs& a) {
  const auto exact = matches(a, "lines", true);
  const auto contains = matches(a, "contains", false);
  const auto lacks = matches(a, "not_contains", false);
  const auto errors = a.optional_boolean("errors");
  const bool info_only = a.optional_boolean("info_only").value_or(false);
  const bool keep_mark = a.optional_boolean("keep_mark").value_or(false);
  // "lines" already fixes the whole list, so the other two could add nothing or only contradict
  // it; "errors" may still accompany it.
  if (exact && (contains || lacks))
    a.fail("\"lines\" lists every line; it does not go with \"contains\" or \"not_contains\"");
  if (!exact && !contains && !lacks && !errors) a.fail("give \"lines\", \"contains\", \"not_contains\" or \"errors\"");
  if (info_only && !exact && !contains && !lacks)
    a.fail("\"info_only\" goes with \"lines\", \"contains\" or \"not_contains\"");
  return [=](Run& run) {
    // The description and entries are taken before the mark moves, as both depend on it. The mark
    // moves before any comparison, so it has moved even when a check below throws.
    const std::string since = run.log_mark_description();
    const std::vector<LogEntry> entries = run.log_since_mark();
    if (!keep_mark) run.move_log_mark();
    std::vector<std::string> lines, error_lines;
    for (const LogEntry& e : entries) {
      // Error lines are collected whatever "info_only" says, so one step can compare info lines
      // and still ask about errors. With one info and one error entry and "info_only" set, each
      // list gets one line.
      if (e.level == LogLevel::error) error_lines.push_back(log_line(e));
      if (!info_only || e.level == LogLevel::info) lines.push_back(log_line(e));
    }
    // Compares "wanted errors" with "there are errors": false with one error line throws, and so
    // does true with none.
    if (errors && *errors != !error_lines.empty())
      throw ExpectationFailed("error lines among the " + since, *errors ? "at least one" : "none", show(error_lines));
    const std::string subject = info_only ? "info " + since : since;
    if (exact) check_exact(subject, *exact, lines);
    if (contains) check_contains(subject, *contains, lines);
    if (lacks) check_lacks(subject, *lacks, lines);
  };
}

}  // namespace

void add_log_steps(StepTable& t) {
  t.add({"expect_log", Timing::expects, expect_log});
  // mark_log takes no arguments and is timed as a step that acts, not as a check.
  t.add({"mark_log", Timing::now, [](StepArgs&) -> Action { return [](Run& run) { run.move_log_mark(); }; }});
}

}  // namespace gv::scenario
