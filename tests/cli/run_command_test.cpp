// `glintvale run` as a user calls it: the lines it prints and its exit codes.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/cli_fixture.hpp"
#include "platform/engine/log.hpp"

namespace gv::cli_test {
namespace {

namespace fs = std::filesystem;

// Each line of `text` starts with one of `starts`: nothing forged a line of its own.
::testing::AssertionResult lines_start_with(const std::string& text, std::initializer_list<std::string> starts) {
  // Only a newline ends a line here. A raw carriage return or escape byte stays inside its line
  // and is caught where the expected start holds the escaped name.
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (std::none_of(starts.begin(), starts.end(), [&](const std::string& s) { return line.starts_with(s); }))
      return ::testing::AssertionFailure() << "a line of its own: " << line << "\nin:\n" << text;
  // Text without any lines passes too, so callers check the exit code separately.
  return ::testing::AssertionSuccess();
}

using RunCommand = Cli;

TEST_F(RunCommand, NamesOfFilesAndFoldersArePrintedEscaped) {
  // Printed raw, these names would add a false PASS line and totals, start a false report line,
  // return to the start of the line, erase it with a terminal sequence, or slip in a delete and a
  // tab.
  const std::string hostile[] = {"a\nPASS forged.json\n9 passed, 0 failed\nb", "rr\nreport: x", "c\rreport: y",
                                 "\x1b[2Kreport: z", "e\x7f\tf"};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(escape_controls(name));
    // The label in scene S says "hi", so expecting "no" fails, and the failure makes the command
    // print the file's name.
    const std::string file = scenario(name + ".json", R"({"do": "expect_label", "object": "Lab", "text": "no"})");
    const std::string report = folder() + "/" + name;
    const Ran one = run({"run", file, "--quiet", "--summary", "--report", report});
    EXPECT_EQ(one.code, 1) << one.err;
    EXPECT_TRUE(lines_start_with(
        one.err, {"glintvale run: " + escape_controls(file) + ":", "  ", "summary of " + escape_controls(file),
                  "report: " + escape_controls(report) + "/index.html", "data folder: "}));
    // With --jobs the same file goes through the suite output, whose standard output is compared
    // whole: one extra line from the name would break the match.
    const Ran suite = run({"run", file, "--jobs", "1", "--report", report});
    EXPECT_EQ(suite.code, 1) << suite.err;
    EXPECT_EQ(suite.out, "FAIL " + escape_controls(file) + "\n0 passed, 1 failed\n");
    EXPECT_TRUE(lines_start_with(suite.err, {"glintvale run: " + escape_controls(file) + ":", "  ",
                                             "report: " + escape_controls(report) + "/index.html", "data folder: "}));
    fs::remove_all(report);
  }
}

TEST_F(RunCommand, ShardsAreReadStrictlyNeverWrapped) {
  const std::string file = scenario("a.json", "");
  // 4294967297 is 2^32 + 1, so cut to 32 bits it would become 1 and "4294967297/3" would pass as
  // "1/3". Signs, spaces, a hexadecimal prefix, a third part and a missing N are refused as
  // written. The last two entries are well-formed but lie outside 1 <= K <= N, hence their
  // different message.
  const std::pair<std::string, std::string> refused[] = {
      {"1/-1", "found \"1/-1\""},
      {"-1/3", "found \"-1/3\""},
      {"4294967297/3", "found \"4294967297/3\""},
      {"1/4294967297", "found \"1/4294967297\""},
      {"+1/3", "found \"+1/3\""},
      {" 1/3", "found \" 1/3\""},
      {"1/3 ", "found \"1/3 \""},
      {"1/3/3", "found \"1/3/3\""},
      {"0x1/3", "found \"0x1/3\""},
      {"1/", "found \"1/\""},
      {"0/3", "needs 1 <= K <= N, found 0/3"},
      {"4/3", "needs 1 <= K <= N, found 4/3"},
  };
  for (const auto& [shard, message] : refused) {
    const Ran r = run({"run", file, "--shard", shard});
    EXPECT_EQ(r.code, 2) << shard;
    EXPECT_NE(r.err.find(message), std::string::npos) << shard << ": " << r.err;
    // A refused shard must stop the command before any scenario reports a result.
    EXPECT_EQ(r.out, "") << shard;
  }
  // One shard of one holds the whole list, so the file runs as it would without the option.
  const Ran ok = run({"run", file, "--shard", "1/1"});
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(ok.out, "PASS " + file + "\n1 passed, 0 failed\n");
}

TEST_F(RunCommand, ASuiteReportOfScenariosWithLongNamesHasAPageForEach) {
  const std::string stem(249, 'a');  // 250 bytes with the digit, the file name 255
  // The two names differ only in their 250th byte. Page names made by cutting them short would
  // collide, and one page would replace the other.
  const std::string files[] = {scenario(stem + "1.json", ""), scenario(stem + "2.json", "")};
  const std::string report = folder() + "/report";
  const Ran r = run({"run", files[0], files[1], "--jobs", "2", "--report", report});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(report + "/index.html")) << r.err;
  std::size_t pages = 0;
  // Each comparison adds 0 or 1, so every entry besides the index counts, and a stray file would
  // fail the test as surely as a lost page.
  for (const auto& e : fs::directory_iterator(report)) pages += e.path().filename() != "index.html";
  EXPECT_EQ(pages, 2u);
}

TEST_F(RunCommand, OutputThatCannotBeWrittenFailsTheCommand) {
  // A log line on standard output.
  write("talk.json", R"({"name": "T", "objects": [{"name": "Talk", "components": [{"type": "DialogueSystem"}]}]})");
  write("talk_build.json", R"({"name": "t", "scenes": ["talk.json"]})");
  const std::string file =
      write("a.json", R"({"build": "talk_build.json", "scene": "T", "steps": [{"do": "frames", "count": 1},
    {"do": "call", "object": "Talk", "component": "DialogueSystem", "routine": "EndDialogue"}, {"do": "frames", "count": 1}]})");
  const std::string saves = folder() + "/saves", record = saves + "/Level1.fun";
  std::filesystem::create_directories(saves);
  // The save has to exist before the cases run, since `saves list` and `saves dump` below read it.
  ASSERT_EQ(run({"saves", "put", "--data", saves, "/Level1.fun", "150"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    bool out_full;  // else standard error is full
  };
  // Each command runs with the stream it writes to filled up. The last one is quiet and prints its
  // summary on standard error, so that is the stream made full.
  const Case cases[] = {
      {{"components", "--schema"}, true},
      {{"components"}, true},
      {{"saves", "list", "--data", saves}, true},
      {{"saves", "dump", record}, true},
      {{"run", file}, true},
      {{"run", file, "--quiet", "--summary", "--data", folder() + "/data"}, false},
  };
  for (const Case& c : cases) {
    // A first run with working outputs must succeed, so that the 2 expected next can come only
    // from the full device.
    EXPECT_EQ(run(c.args).code, 0) << ::testing::PrintToString(c.args);
    // /dev/full opens normally but refuses each write with "No space left on device". When it
    // takes standard error the message is lost with it, so only the exit code can be checked for
    // that case.
    const Ran r = c.out_full ? run(c.args, "/dev/full") : run(c.args, "", "/dev/full");
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(c.args) << "\n" << r.err;
    if (c.out_full)
      EXPECT_NE(r.err.find("cannot write the standard output: No space left on device"), std::string::npos) << r.err;
  }
}

TEST_F(RunCommand, MessagesNameTheRealCause) {
  const std::string file = scenario("a.json", "");
  const std::string plain = write("plain.txt", "not a folder");
  // A folder the system will not make, not even for root (procfs takes no new entries, and is
  // mounted in containers and bare roots alike): its reason, whatever it is.
  const std::string refused = "/proc/glintvale-no-such-folder";
  // The test makes the same attempt itself and takes the system's own words for the error, which
  // may differ between machines. Should the folder be made after all, "made" matches no error
  // message and the cases fail visibly.
  const std::string reason = ::mkdir(refused.c_str(), 0755) == 0 ? "made" : std::strerror(errno);
  // `plain` is an existing file, which gives two different causes: used as the folder itself it is
  // not one, and used as a parent in `plain + "/x"` it makes the system answer "Not a directory".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"run", file, "--data", refused}, "cannot use \"" + refused + "\" as the data folder: " + reason},
      {{"run", file, "--report", refused}, "cannot use \"" + refused + "\" as the report's folder: " + reason},
      {{"run", file, "--data", plain}, "cannot use \"" + plain + "\" as the data folder: it is not a folder"},
      {{"run", file, "--data", plain + "/x"}, "as the data folder: Not a directory"},
      {{"run", file, "--jobs", "0"}, "--jobs: a whole number of 1 or more is wanted, found \"0\""},
      {{"run", file, "--jobs", "-3"}, "--jobs: a whole number of 1 or more is wanted, found \"-3\""},
      {{"snapshot", file, "--frame", "0", "-o", folder() + "/x.png"},
       "a scene is entered in its first frame: --frame is 1 or more"},
  };
  for (const auto& [args, message] : cases) {
    const Ran r = run(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find(message), std::string::npos) << message << "\n" << r.err;
    // The bound keeps the cause from being buried in a long output; the paths in the messages
    // count towards the 300 bytes.
    EXPECT_LT(r.err.size(), 300u) << r.err;
  }
}

}  // namespace
}  // namespace gv::cli_test
