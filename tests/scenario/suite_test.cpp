// Many scenarios at once: a fixed order of results whatever the threads, the JUnit report, shards.
#include "scenario/suite.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "scenario/steps.hpp"
#include "scenario_fixture.hpp"
#include "support/xml_check.hpp"

namespace gv::scenario_test {
namespace {

namespace fs = std::filesystem;

class Suite : public Scenarios {
 protected:
  struct Run {
    int code;
    std::string out, err, junit;
  };

  Run run(scenario::SuiteOptions o) {
    std::ostringstream out, err;
    o.junit = folder_.path() + "/junit.xml";
    const int code = scenario::run_suite(registry(), scenario::default_steps(), o, out, err);
    // Folders of scenarios that did not pass are kept for a look; not here.
    for (std::size_t at = err.str().find("data folder: "); at != std::string::npos; at = err.str().find("data folder: ", at + 1))
      made_.push_back(err.str().substr(at + 13, err.str().find('\n', at) - at - 13));
    return {code, out.str(), err.str(), fs::exists(*o.junit) ? read(*o.junit) : ""};
  }

  // 200 scenarios in nested folders; numbers 17 and 140 fail an expectation, 66 is malformed.
  std::string suite_folder() {
    for (int i = 0; i < 200; ++i) {
      const std::string label = i == 17 || i == 140 ? "Nope" : "Glint";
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
  o.inputs = {suite_folder()};
  o.jobs = 1;
  const Run one = run(o);
  o.jobs = 8;
  const Run eight = run(o);

  EXPECT_EQ(one.code, 2);  // a malformed scenario outweighs failed ones
  EXPECT_EQ(one.out, eight.out);
  EXPECT_EQ(one.junit, eight.junit);
  EXPECT_TRUE(one.out.starts_with("PASS " + o.inputs[0] + "/even/s000.json\nPASS " + o.inputs[0] + "/even/s002.json\n")) << one.out;
  EXPECT_NE(one.out.find("FAIL " + o.inputs[0] + "/odd/s017.json\n"), std::string::npos);
  EXPECT_NE(one.out.find("ERROR " + o.inputs[0] + "/even/s066.json\n"), std::string::npos);
  EXPECT_TRUE(one.out.ends_with("197 passed, 3 failed\n")) << one.out;
  EXPECT_NE(one.err.find("s017.json: step 2 (expect_label) failed at frame 3\n"), std::string::npos) << one.err;

  EXPECT_NE(one.junit.find(R"(<testsuite name="glintvale run" tests="200" failures="2" errors="1" skipped="0">)"), std::string::npos);
  EXPECT_NE(one.junit.find("<testcase classname=\"glintvale.scenarios\" name=\"" + o.inputs[0] + "/even/s140.json\">\n"
                           "      <failure message=\"glintvale run: " + o.inputs[0] + "/even/s140.json: step 2 (expect_label) failed at frame 1\" "
                           "type=\"expectation\">glintvale run: " + o.inputs[0] + "/even/s140.json: step 2 (expect_label) failed at frame 1\n"
                           "  what:     text of label &quot;Title&quot;\n  expected: &quot;Nope&quot;\n  found:    &quot;Glint&quot;\n</failure>"),
            std::string::npos)
      << one.junit;
  EXPECT_NE(one.junit.find("<error message=\"glintvale run: " + o.inputs[0] + "/even/s066.json: step 3: unknown step"), std::string::npos);
  // Passing scenarios leave no data folder behind; the three others keep theirs.
  EXPECT_EQ(made_.size(), 6u);
}

TEST_F(Suite, ShardsAreFixedBalancedSlicesThatTogetherRunEveryScenarioOnce) {
  const std::string folder = suite_folder();
  const std::vector<std::string> all = scenario::scenario_files({folder});
  ASSERT_EQ(all.size(), 200u);
  std::vector<std::string> seen;
  for (unsigned k = 1; k <= 3; ++k) {
    const std::vector<std::string> slice = scenario::shard_of(all, k, 3);
    EXPECT_GE(slice.size(), 66u);
    EXPECT_LE(slice.size(), 67u);
    seen.insert(seen.end(), slice.begin(), slice.end());
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, all);

  scenario::SuiteOptions o;
  o.inputs = {folder + "/odd/s001.json", folder + "/even"};
  o.shard = 2;
  o.shards = 2;
  const Run r = run(o);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.starts_with("PASS " + folder + "/even/s000.json\nPASS " + folder + "/even/s004.json\n")) << r.out;
  EXPECT_TRUE(r.out.ends_with("49 passed, 1 failed\n")) << r.out;
  EXPECT_NE(r.junit.find(R"(<testsuite name="glintvale run, shard 2 of 2" tests="50" failures="1" errors="0")"), std::string::npos);
}

TEST_F(Suite, TheJUnitReportIsWellFormedWhateverTheNamesAndNotesHold) {
  // File names are any bytes; notes come from JSON and hold any character.
  const std::pair<std::string, std::string> odd[] = {
      {"bad\xff.json", R"(\uFFFF)"}, {"c\x01\x1b.json", R"(\uFFFE)"}, {"\xef\xbf\xbf\xc0\xaf.json", R"(\u0001)"},
      {"\xed\xa0\x80.json", R"(<&>\"')"},
  };
  for (const auto& [name, note] : odd) {
    write(R"({"build": "BUILD", "scene": "Menu", "steps": [{"do": "frames", "count": 1},
      {"do": "expect_label", "object": "Title", "text": "Nope", "note": "n)" + note + R"("}]})", "odd/" + name);
  }
  scenario::SuiteOptions o;
  o.inputs = {folder_.path() + "/odd"};
  const Run r = run(o);
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(testing::well_formed_xml(r.junit));
  EXPECT_NE(r.junit.find("bad\uFFFD.json"), std::string::npos) << r.junit;
}

TEST_F(Suite, InputsThatAreNoScenariosAndBadShardsAreRefused) {
  struct Case {
    std::vector<std::string> inputs;
    unsigned shard, shards;
    std::string message;
  };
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
    EXPECT_EQ(r.junit, "");
  }
}

}  // namespace
}  // namespace gv::scenario_test
