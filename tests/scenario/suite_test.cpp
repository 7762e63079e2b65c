// Many scenarios at once: a fixed order of results whatever the threads, the JUnit report, shards.
#include "scenario/suite.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>

#include "scenario/steps.hpp"
#include "scenario_fixture.hpp"
#include "support/xml_check.hpp"

namespace gv::scenario_test {
namespace {

namespace fs = std::filesystem;

// Adds to the scenario fixture a way to run a whole suite and catch its three outputs, and a large
// folder with known results. The tests compare text exactly, so a change to the generated
// scenarios changes the counts, columns and orders they expect.
class Suite : public Scenarios {
 protected:
  struct Run {
    // 0 when everything passed or there was nothing to do, 1 when expectations failed, 2 when a
    // scenario could not be run or the request was refused.
    int code;
    // The junit text is empty when no report file exists after the run.
    std::string out, err, junit;
  };

  // Takes the options by value, because it sets the report path in its own copy. Data folders
  // named on the error stream are added to made_, which grows over all runs of a test; the 13
  // there is the length of "data folder: ".
  Run run(scenario::SuiteOptions o, const scenario::StepTable& steps = scenario::default_steps()) {
    std::ostringstream out, err;
    // Every run in a test writes to the same path and nothing deletes the file in between. An
    // empty junit therefore shows that no report was written only if no earlier run of that test
    // wrote one.
    o.junit = folder_.path() + "/junit.xml";
    const int code = scenario::run_suite(registry(), steps, o, out, err);
    // Folders of scenarios that did not pass are kept for a look; not here.
    for (std::size_t at = err.str().find("data folder: "); at != std::string::npos;
         at = err.str().find("data folder: ", at + 1))
      made_.push_back(err.str().substr(at + 13, err.str().find('\n', at) - at - 13));
    return {code, out.str(), err.str(), fs::exists(*o.junit) ? read(*o.junit) : ""};
  }

  // 200 scenarios in nested folders; numbers 17 and 140 fail an expectation, 66 is malformed.
  std::string suite_folder() {
    // Even numbers go to one folder and odd ones to the other, so the sorted order of paths
    // differs from the order of numbers: s002 follows s000, and s017 comes after s140.
    for (int i = 0; i < 200; ++i) {
      const std::string label = i == 17 || i == 140 ? "Nope" : "Glint";
      // The step kind is unknown, which makes the scenario malformed, an error and not a failure,
      // although its label is right.
      const std::string extra = i == 66 ? R"(, {"do": "jump"})" : "";
      char name[32];
      std::snprintf(name, sizeof name, "suite/%s/s%03d.json", i % 2 ? "odd" : "even", i);
      write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": )" + std::to_string(1 + i % 5) +
                R"(}, {"do": "expect_label", "object": "Title", "text": ")" + label + "\"}" + extra + "]}",
            name);
    }
    write("not a scenario", "suite/notes.txt");  // only *.json files are scenarios
    return folder_.path() + "/suite";
  }
};

TEST_F(Suite, ResultsComeInAFixedOrderAndTheJUnitReportIsTheSameWhateverTheJobs) {
  scenario::SuiteOptions o;
  // The folder is written once and both runs read it, so the number of jobs is the one thing that
  // differs between them.
  o.inputs = {suite_folder()};
  o.jobs = 1;
  o.junit_stable = true;  // no times, so the bytes can be compared
  const Run one = run(o);
  o.jobs = 8;
  const Run eight = run(o);

  EXPECT_EQ(one.code, 2);  // a malformed scenario outweighs failed ones
  // With eight jobs, scenarios can finish in another order than they started, so equal output
  // shows that results are put in order before they are printed.
  EXPECT_EQ(one.out, eight.out);
  EXPECT_EQ(one.junit, eight.junit);
  EXPECT_TRUE(one.out.starts_with("PASS " + o.inputs[0] + "/even/s000.json\nPASS " + o.inputs[0] + "/even/s002.json\n"))
      << one.out;
  EXPECT_NE(one.out.find("FAIL " + o.inputs[0] + "/odd/s017.json\n"), std::string::npos);
  EXPECT_NE(one.out.find("ERROR " + o.inputs[0] + "/even/s066.json\n"), std::string::npos);
  // The closing line counts the malformed scenario among the failed: 200 less numbers 17, 66 and
  // 140 leaves 197.
  EXPECT_TRUE(one.out.ends_with("197 passed, 3 failed\n")) << one.out;
  // Where step 2 begins: after the build's path, which depends on where the sources are.
  auto step2 = [](int count) {
    // Columns count from 1, so step 2 begins one past the length of all the text before it. The
    // count is written out because its digits are part of that length.
    return ":1:" + std::to_string(1 + (R"({"build": ")" + kData +
                                       R"(/build.json", "scene": "Menu", "steps": [{"do": "frames", "count": )" +
                                       std::to_string(count) + "}, ")
                                          .size());
  };
  // An unknown step is placed at its "do" key, just inside the step's brace.
  const std::string step3_do =
      ":1:" + std::to_string(std::stoul(step2(2).substr(3)) +
                             std::string(R"({"do": "expect_label", "object": "Title", "text": "Glint"}, {)").size());
  EXPECT_NE(one.err.find("s017.json" + step2(3) + ": step 2 (expect_label) failed at frame 3\n"), std::string::npos)
      << one.err;

  // Unlike the closing line on the output, the report keeps the two kinds apart: 17 and 140 are
  // failures, 66 is an error.
  EXPECT_NE(one.junit.find(R"(<testsuite name="glintvale run" tests="200" failures="2" errors="1" skipped="0">)"),
            std::string::npos);
  // The whole element is compared, including the escaped quotes and the lack of a time attribute,
  // which the stable form leaves out.
  EXPECT_NE(one.junit.find("<testcase classname=\"glintvale.scenarios\" name=\"" + o.inputs[0] +
                           "/even/s140.json\">\n"
                           "      <properties><property name=\"frames\" value=\"1\"/></properties>\n"
                           "      <failure message=\"" +
                           o.inputs[0] + "/even/s140.json" + step2(1) +
                           ": step 2 (expect_label) failed at frame 1\" "
                           "type=\"expectation\">glintvale run: " +
                           o.inputs[0] + "/even/s140.json" + step2(1) +
                           ": step 2 (expect_label) failed at frame 1\n"
                           "  what:     text of label &quot;Title&quot;\n  expected: &quot;Nope&quot;\n  found:    "
                           "&quot;Glint&quot;\n</failure>"),
            std::string::npos)
      << one.junit;
  // substr(3) drops ":1:" to get step 2's column as a number; adding the length of step 2, the
  // separator and the opening brace gives the place of the "do" key.
  EXPECT_NE(one.junit.find("<error message=\"" + o.inputs[0] + "/even/s066.json" + step3_do + ": step 3: unknown step"),
            std::string::npos);
  // Passing scenarios leave no data folder behind; the three others keep theirs.
  EXPECT_EQ(made_.size(), 6u);
}

// Picking scenarios: by a pattern on the path or name, the failed ones of an earlier report, or
// only listing them; the report's times, and none in the stable form.
TEST_F(Suite, FiltersRerunsOfTheFailedAndListsPickWhatRuns) {
  const std::string all = suite_folder();
  // Has a name that its path does not contain, so a filter on "title check" can find it by name
  // alone.
  write(R"({"name": "the title check", "build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1}]})",
        "suite/named.json");
  scenario::SuiteOptions o;
  o.inputs = {all};
  o.list = true;
  // A scenario is taken if either filter matches. The first is a pattern whose ? stands for one
  // character and takes s000 to s009 from both folders; the second matches a part of a name.
  o.filters = {"s00?.json", "title check"};
  Run r = run(o);
  EXPECT_EQ(r.code, 0);
  std::string listed;
  // Builds the expected list in path order: even/, then named.json, then odd/.
  for (int i = 0; i < 10; i += 2) listed += all + "/even/s00" + std::to_string(i) + ".json\n";
  listed += all + "/named.json\n";
  for (int i = 1; i < 10; i += 2) listed += all + "/odd/s00" + std::to_string(i) + ".json\n";
  EXPECT_EQ(r.out, listed);
  // Listing writes no report. This has to be the first run of the test, since a report from an
  // earlier one would be read here instead.
  EXPECT_EQ(r.junit, "");

  o.list = false;
  o.filters = {};
  // Runs everything, 200 numbered scenarios and the named one, with times in the report because
  // junit_stable is not set.
  const Run first = run(o);
  EXPECT_NE(first.junit.find(R"(<testsuites tests="201" failures="2" errors="1" time=")"), std::string::npos)
      << first.junit.substr(0, 300);
  EXPECT_NE(first.junit.find("name=\"" + all + "/even/s000.json\" time=\""), std::string::npos);
  // The next run writes its own report to junit.xml, so the one to rerun from is copied aside
  // first.
  std::filesystem::copy_file(folder_.path() + "/junit.xml", folder_.path() + "/first.xml");

  // With no inputs, the scenarios come from the report itself: both failures and the error are run
  // again, in path order.
  o.inputs = {};
  o.rerun_failed = folder_.path() + "/first.xml";
  r = run(o);
  EXPECT_EQ(r.out, "ERROR " + all + "/even/s066.json\nFAIL " + all + "/even/s140.json\nFAIL " + all +
                       "/odd/s017.json\n0 passed, 3 failed\n");
  // Among the inputs only.
  o.inputs = {all + "/odd"};
  // With inputs given, the report narrows them: of the three that did not pass, s017 alone lies in
  // odd/.
  EXPECT_EQ(run(o).out, "FAIL " + all + "/odd/s017.json\n0 passed, 1 failed\n");

  o.inputs = {all};
  o.rerun_failed.reset();
  o.filters = {"no such scenario"};
  r = run(o);
  // A filter that finds nothing is an error, so a mistyped pattern does not look like a run that
  // passed.
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, "glintvale run: no scenario matches --filter \"no such scenario\"\n");
  o.filters = {};
  write("<testsuites></testsuites>", "passed.xml");
  o.rerun_failed = folder_.path() + "/passed.xml";
  r = run(o);
  // A report without failed scenarios leaves nothing to run, and that counts as success, unlike a
  // filter without a match.
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "0 passed, 0 failed\n");
  write("not a report", "notes.xml");
  o.rerun_failed = folder_.path() + "/notes.xml";
  // Text that is no report is refused, and not taken as a report in which nothing failed.
  EXPECT_EQ(run(o).code, 2);
}

TEST_F(Suite, ShardsAreFixedBalancedSlicesThatTogetherRunEveryScenarioOnce) {
  const std::string folder = suite_folder();
  const std::vector<std::string> all = scenario::scenario_files({folder});
  ASSERT_EQ(all.size(), 200u);
  std::vector<std::string> seen;
  for (unsigned k = 1; k <= 3; ++k) {
    // 200 does not divide by 3, so the slices hold 67, 67 and 66 scenarios.
    const std::vector<std::string> slice = scenario::shard_of(all, k, 3);
    EXPECT_GE(slice.size(), 66u);
    EXPECT_LE(slice.size(), 67u);
    seen.insert(seen.end(), slice.begin(), slice.end());
  }
  // Slices joined one after another are not in path order. Once sorted, equality with the full
  // list rules out both a missing scenario and one that runs twice.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, all);

  scenario::SuiteOptions o;
  // The inputs keep the order given: s001 comes first, then the 100 even files. Shard 2 of 2 takes
  // every second one, so s000, s004, s008 and so on up to s196. That includes the failing s140 but
  // not the malformed s066, which gives 50 tests, one failure and exit code 1.
  o.inputs = {folder + "/odd/s001.json", folder + "/even"};
  o.shard = 2;
  o.shards = 2;
  const Run r = run(o);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.starts_with("PASS " + folder + "/even/s000.json\nPASS " + folder + "/even/s004.json\n")) << r.out;
  EXPECT_TRUE(r.out.ends_with("49 passed, 1 failed\n")) << r.out;
  EXPECT_NE(r.junit.find(R"(<testsuite name="glintvale run, shard 2 of 2" tests="50" failures="1" errors="0")"),
            std::string::npos);
}

// A run that dies (here killed, as the system kills one out of memory) takes only its own
// scenario with it: that one is an error, the others run and pass, and the JUnit report is written.
TEST_F(Suite, AScenarioWhoseRunDiesIsItsOwnErrorAndTheRestGoOn) {
  scenario::StepTable steps = scenario::default_steps();
  // The outer function builds the step when the scenario is read, and the inner one runs in its
  // turn. SIGKILL cannot be caught, so run_suite can return here only if the scenario runs in
  // another process than the test.
  steps.add({"die", scenario::Timing::now,
             [](scenario::StepArgs&) -> scenario::Action { return [](scenario::Run&) { std::raise(SIGKILL); }; }});
  // Number 1 gets the fatal step after its first frame; the other three are ordinary scenarios
  // that pass.
  for (int i = 0; i < 4; ++i)
    write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1})" +
              std::string(i == 1 ? R"(, {"do": "die"})" : "") +
              R"(, {"do": "expect_label", "object": "Title", "text": "Glint"}]})",
          "dies/s" + std::to_string(i) + ".json");
  scenario::SuiteOptions o;
  o.inputs = {folder_.path() + "/dies"};
  o.junit_stable = true;  // no times, so the bytes can be compared
  std::string junits[2];
  // One job is tried as well as three: a death must not end the suite even when nothing runs
  // beside it.
  for (const unsigned jobs : {1u, 3u}) {
    o.jobs = jobs;
    const Run r = run(o, steps);
    // A dead run counts as an error, so the code is 2, as for a malformed scenario, and not the 1
    // of a failed expectation.
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.out.ends_with("ERROR " + o.inputs[0] + "/s1.json\nPASS " + o.inputs[0] + "/s2.json\nPASS " +
                                o.inputs[0] + "/s3.json\n3 passed, 1 failed\n"))
        << r.out;
    EXPECT_NE(r.err.find("s1.json: the run died before it ended: killed by signal 9"), std::string::npos) << r.err;
    EXPECT_NE(r.junit.find(R"(tests="4" failures="0" errors="1")"), std::string::npos) << r.junit;
    junits[jobs == 1 ? 0 : 1] = r.junit;
  }
  EXPECT_EQ(junits[0], junits[1]);
  // One folder for each of the two runs. Scenarios that pass leave none, so both belong to s1.
  EXPECT_EQ(made_.size(), 2u) << "the dead run's data folder is kept and named";
}

TEST_F(Suite, TheJUnitReportIsWellFormedWhateverTheNamesAndNotesHold) {
  // File names are any bytes; notes come from JSON and hold any character.
  const std::pair<std::string, std::string> odd[] = {
      {"bad\xff.json", R"(\uFFFF)"},
      {"c\x01\x1b.json", R"(\uFFFE)"},
      {"\xef\xbf\xbf\xc0\xaf.json", R"(\u0001)"},
      {"\xed\xa0\x80.json", R"(<&>\"')"},
  };
  // The names hold bytes that are not valid UTF-8, control characters and an encoded U+FFFF; the
  // notes hold characters that XML 1.0 forbids or that need escaping. The notes are JSON escapes,
  // so they become the real characters once the scenario is parsed.
  for (const auto& [name, note] : odd) {
    write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1},
      {"do": "expect_label", "object": "Title", "text": "Nope", "note": "n)" +
              note + R"("}]})",
          "odd/" + name);
  }
  scenario::SuiteOptions o;
  o.inputs = {folder_.path() + "/odd"};
  const Run r = run(o);
  // Each label is wrong on purpose, because a failure carries the note into the report along with
  // the file name.
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(testing::well_formed_xml(r.junit));
  // The invalid byte ff appears as U+FFFD, the replacement character, so the name stays
  // recognisable while the report remains valid text.
  EXPECT_NE(r.junit.find("bad\uFFFD.json"), std::string::npos) << r.junit;
}

TEST_F(Suite, InputsThatAreNoScenariosAndBadShardsAreRefused) {
  struct Case {
    std::vector<std::string> inputs;
    unsigned shard, shards;
    std::string message;
  };
  // The last row uses the same folder without scenarios as the one before but expects the shard
  // message, so the shard numbers are checked before any files are looked for.
  const Case cases[] = {
      {{folder_.path() + "/nowhere"}, 1, 1, "is neither a scenario file nor a folder of them"},
      {{folder_.path()}, 1, 1, "no scenario files (*.json) in the folders given"},
      {{folder_.path()}, 3, 2, "--shard K/N needs 1 <= K <= N, found 3/2"},
  };
  for (const Case& c : cases) {
    scenario::SuiteOptions o;
    o.inputs = c.inputs;
    o.shard = c.shard;
    o.shards = c.shards;
    const Run r = run(o);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refused request leaves no report behind, so an empty one cannot be mistaken for a suite
    // that passed.
    EXPECT_EQ(r.junit, "");
  }
}

}  // namespace
}  // namespace gv::scenario_test
