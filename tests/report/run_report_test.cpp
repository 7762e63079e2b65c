// The report of a run: what the page holds after a failing scenario, the index of a suite, and
// watch lists that cannot be read.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/registry.hpp"
#include "report/run_report.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"
#include "scenario/suite.hpp"
#include "support/test_game.hpp"

namespace gv::report {
namespace {

const std::string failing = GLINTVALE_REPORT_DATA "/data/failing_run.json";

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(RunReport, EachTapSaysWhatItReachedAndTheStripShowsTheRun) {
  testing::TempFolder dir, data;
  scenario::Options o;
  o.scenario = GLINTVALE_GAME_DIR "/scenarios/game_over_covers.json";
  o.data = data.path();
  o.quiet = true;
  std::ostringstream out, err;
  const RecordedRun run = run_with_report(game_registry(), o, dir.path() + "/index.html", out, err);
  ASSERT_EQ(run.code, scenario::exit_passed) << err.str();
  const std::string page = read(dir.path() + "/index.html");
  EXPECT_NE(page.find(">the tap at [600, 810] reached &quot;GameOverPanel&quot;, which takes no press<"), std::string::npos);
  EXPECT_NE(page.find(">the tap at [960, 810] reached &quot;RetryButton&quot; and pressed &quot;RetryButton&quot;<"), std::string::npos);
  EXPECT_GT(count(page, "<figure><img alt=\"frame "), 10u);
}

TEST(RunReport, AFailingScenarioOpensOnItsFailingStepWithAPictureAtEachExpectation) {
  testing::TempFolder dir, data;
  scenario::Options o;
  o.scenario = failing;
  o.data = data.path();
  o.quiet = true;
  std::ostringstream out, err;
  const RecordedRun run = run_with_report(game_registry(), o, dir.path() + "/index.html", out, err);
  ASSERT_EQ(run.code, scenario::exit_failed) << err.str();
  ASSERT_EQ(run.error, "");
  const std::string page = read(dir.path() + "/index.html");

  const std::regex open_step("<details class=\"step ([a-z-]+)\" id=\"step-([0-9]+)\" data-step=\"[0-9]+\" open>");
  std::vector<std::string> opened;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), open_step); it != std::sregex_iterator(); ++it)
    opened.push_back((*it)[1].str() + " " + (*it)[2].str());
  EXPECT_EQ(opened, std::vector<std::string>{"failed 9"});
  EXPECT_NE(page.find("expected: &quot;40&quot;\n  found:    &quot;30&quot;"), std::string::npos);
  EXPECT_EQ(count(page, "<details class=\"step not-run\""), 2u) << "the steps after the failure did not run";
  // Steps 2, 8 and 9 are the expectations that ran.
  EXPECT_EQ(count(page, "class=\"scene-picture\""), 3u);
  // The coin sum and the label: 0, then 10 in frame 2 and 30 in frame 4; the jumps stay 2.
  EXPECT_EQ(count(page, "class=\"point\""), 3u + 3u + 1u);
  EXPECT_NE(page.find("data-frame=\"4\" data-value=\"30\""), std::string::npos);
  EXPECT_NE(page.find("<g class=\"scene\" data-scene=\"Level1\" data-frame=\"1\">"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org/2000/svg")) << "nothing is fetched from elsewhere";
}

TEST(RunReport, ASuiteGetsAPagePerScenarioAndAnIndexInOrder) {
  testing::TempFolder dir;
  std::vector<std::unique_ptr<RunRecorder>> recorders(2);
  scenario::SuiteOptions o;
  o.inputs = {failing, GLINTVALE_GAME_DIR "/scenarios/coin_label_reset.json"};
  o.jobs = 2;
  o.observer_for = [&](std::size_t i, const std::string& file) {
    recorders[i] = std::make_unique<RunRecorder>(dir.path() + "/" + page_name(i, file));
    return recorders[i].get();
  };
  std::ostringstream out, err;
  EXPECT_EQ(scenario::run_suite(game_registry(), scenario::default_steps(), o, out, err), scenario::exit_failed);
  std::vector<RunSummary> runs;
  for (const auto& r : recorders) runs.push_back(r->summary());
  const std::string index = index_html(runs);
  const auto first = index.find("href=\"001-failing_run.html\""), second = index.find("href=\"002-coin_label_reset.html\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(index.find("<h1>1 passed, 1 failed</h1>"), std::string::npos);
  EXPECT_NE(read(dir.path() + "/002-coin_label_reset.html").find("verdict passed"), std::string::npos);
}

TEST(RunReport, AWatchListThatNamesNothingIsMalformed) {
  testing::TempFolder dir;
  const std::string build = GLINTVALE_GAME_DIR "/build.json";
  for (const auto& [watch, message] : std::vector<std::pair<std::string, std::string>>{
           {R"("CoinText")", "\"watch\" must be a list"},
           {R"(["CoinText"])", "watch entry 1: an entry is {\"label\": OBJECT}"},
           {R"([{"label": ""}])", "watch entry 1: \"label\" must name an object with a label"},
           {R"([{"object": "Hero", "component": "Jump", "field": "x"}])", "watch entry 1: no component type \"Jump\""},
           {R"([{"object": "Hero", "component": "JumpAbility", "field": "jumps"}])", "JumpAbility has no field \"jumps\""}}) {
    const std::string file = dir.path() + "/watch.json";
    std::ofstream(file) << R"({"build": ")" << build << R"(", "scene": "Level1", "watch": )" << watch
                        << R"(, "steps": [{"do": "frames", "count": 1}]})";
    scenario::Options o;
    o.scenario = file;
    o.data = dir.path();
    std::ostringstream out, err;
    EXPECT_EQ(scenario::run(game_registry(), o, out, err), scenario::exit_malformed) << watch;
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
  }
}

}  // namespace
}  // namespace gv::report
