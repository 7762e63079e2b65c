// `glintvale run` as a user calls it: the lines it prints and its exit codes.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include "cli/cli_fixture.hpp"
#include "platform/engine/log.hpp"

namespace gv::cli_test {
namespace {

namespace fs = std::filesystem;

// Each line of `text` starts with one of `starts`: nothing forged a line of its own.
::testing::AssertionResult lines_start_with(const std::string& text, std::initializer_list<std::string> starts) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (std::none_of(starts.begin(), starts.end(), [&](const std::string& s) { return line.starts_with(s); }))
      return ::testing::AssertionFailure() << "a line of its own: " << line << "\nin:\n" << text;
  return ::testing::AssertionSuccess();
}

using RunCommand = Cli;

TEST_F(RunCommand, NamesOfFilesAndFoldersArePrintedEscaped) {
  const std::string hostile[] = {"a\nPASS forged.json\n9 passed, 0 failed\nb", "rr\nreport: x", "c\rreport: y", "\x1b[2Kreport: z",
                                 "e\x7f\tf"};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(escape_controls(name));
    const std::string file = scenario(name + ".json", R"({"do": "expect_label", "object": "Lab", "text": "no"})");
    const std::string report = folder() + "/" + name;
    const Ran one = run({"run", file, "--quiet", "--summary", "--report", report});
    EXPECT_EQ(one.code, 1) << one.err;
    EXPECT_TRUE(lines_start_with(one.err, {"glintvale run: " + escape_controls(file) + ":", "  ", "summary of " + escape_controls(file),
                                           "report: " + escape_controls(report) + "/index.html", "data folder: "}));
    const Ran suite = run({"run", file, "--jobs", "1", "--report", report});
    EXPECT_EQ(suite.code, 1) << suite.err;
    EXPECT_EQ(suite.out, "FAIL " + escape_controls(file) + "\n0 passed, 1 failed\n");
    EXPECT_TRUE(lines_start_with(suite.err, {"glintvale run: " + escape_controls(file) + ":", "  ",
                                             "report: " + escape_controls(report) + "/index.html", "data folder: "}));
    fs::remove_all(report);
  }
}

}  // namespace
}  // namespace gv::cli_test
