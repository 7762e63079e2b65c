#pragma once
// Choosing which scenarios of a suite run: by a pattern on the path or the scenario's name
// (`--filter`), or the ones that did not pass in an earlier JUnit report (`--rerun-failed`).
#include <string>
#include <vector>

namespace gv::scenario {

// True when the glob `pattern` (`*`, `?`, `[...]`) matches anywhere in `text`: a plain word is
// found as a part of it.
bool pattern_matches(const std::string& pattern, const std::string& text);

// The files of `files` that a pattern of `patterns` matches, on the path or on the scenario's
// "name" when it gives one; the order is kept. No patterns: all of them.
std::vector<std::string> filtered(const std::vector<std::string>& files, const std::vector<std::string>& patterns);

// The scenarios of a JUnit report written by a suite run whose testcase holds a failure or an error,
// in the report's order. Throws std::runtime_error for a file that cannot be read or is no such report.
std::vector<std::string> failed_in_junit(const std::string& report);

}  // namespace gv::scenario
