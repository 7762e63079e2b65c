// The report of a run: what the page holds after a failing scenario, the index of a suite, and
// watch lists that cannot be read.
#include "report/run_report.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/registry.hpp"
#include "scenario/scenario.hpp"
#include "scenario/steps.hpp"
#include "scenario/suite.hpp"
#include "support/test_game.hpp"

namespace gv::report {
namespace {

// The tests below quote where steps stand in this file, such as 15:5 for step 9, as well as its
// frames and coin values. Moving a line in it breaks them.
const std::string failing = GLINTVALE_REPORT_DATA "/data/failing_run.json";

// The search goes on one character after each match, so overlapping matches count separately: "aa"
// is found twice in "aaa". The markup searched for here cannot overlap itself.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A file that cannot be opened gives an empty text and no error, so a page that was not written
// shows up as missing content in the checks that follow.
std::string read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A quiet run of `file` watched by `recorder`; a fresh data folder without `data`.
int watched_run(const std::string& file, std::optional<std::string> data, RunRecorder& recorder, std::ostream& err) {
  // The normal output is dropped; the caller gets the exit code and the error text. The recorder
  // is only pointed to, so it has to outlive the run, and the caller can still ask it questions
  // afterwards.
  scenario::Options o;
  o.scenario = file;
  o.data = std::move(data);
  o.quiet = true;
  o.observer = &recorder;
  std::ostringstream out;
  return scenario::run(game_registry(), o, out, err);
}

// Both taps are at the same height: the one at x 600 meets the panel alone, the one at x 960 the
// button. The page has to tell a tap that reached something from a tap that also pressed it.
TEST(RunReport, EachTapSaysWhatItReachedAndTheStripShowsTheRun) {
  testing::TempFolder dir, data;
  scenario::Options o;
  o.scenario = GLINTVALE_GAME_DIR "/scenarios/game_over_covers.json";
  o.data = data.path();
  o.quiet = true;
  std::ostringstream out, err;
  const RecordedRun run = run_with_report(game_registry(), o, dir.path() + "/index.html", out, err);
  // Asserted before the page is read, so that a broken scenario shows its own error text and not a
  // row of missing strings.
  ASSERT_EQ(run.code, scenario::exit_passed) << err.str();
  const std::string page = read(dir.path() + "/index.html");
  EXPECT_NE(page.find(">the tap at [600, 810] reached &quot;GameOverPanel&quot;, which takes no press<"),
            std::string::npos);
  EXPECT_NE(page.find(">the tap at [960, 810] reached &quot;RetryButton&quot; and pressed &quot;RetryButton&quot;<"),
            std::string::npos);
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
  // A failed scenario is not a failed report: the exit code tells of the first, this text of the
  // second.
  ASSERT_EQ(run.error, "");
  const std::string page = read(dir.path() + "/index.html");

  // Matches only steps whose element carries the open attribute, and picks out their state and
  // number. The comparison with a list of one thus also proves that no passed step is open.
  const std::regex open_step("<details class=\"step ([a-z-]+)\" id=\"step-([0-9]+)\" data-step=\"[0-9]+\" open>");
  std::vector<std::string> opened;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), open_step); it != std::sregex_iterator(); ++it)
    opened.push_back((*it)[1].str() + " " + (*it)[2].str());
  EXPECT_EQ(opened, std::vector<std::string>{"failed 9"});
  EXPECT_NE(page.find("expected: &quot;40&quot;\n  found:    &quot;30&quot;"), std::string::npos);
  // Nine steps ran, the ninth failing, and two were left, so the scenario has eleven in all.
  EXPECT_EQ(count(page, "<details class=\"step not-run\""), 2u) << "the steps after the failure did not run";
  // Each step that ran shows its own frames: from the frame before it to the frame after it.
  const std::regex span("<span class=\"legend\">((at frame|frames) [0-9\u2013]+), in Level1</span></summary>");
  std::vector<std::string> spans;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), span); it != std::sregex_iterator(); ++it)
    spans.push_back((*it)[1].str());
  // A step that advances no frame gives "at frame", one that does gives a range. Ranges share
  // their ends, 0 to 1, then 1 to 3, then 3 to 5, because each begins with the frame the step
  // before it ended on.
  EXPECT_EQ(spans,
            (std::vector<std::string>{"frames 0\u20131", "at frame 1", "at frame 1", "frames 1\u20133", "at frame 3",
                                      "at frame 3", "frames 3\u20135", "at frame 5", "at frame 5"}));
  // Steps 2, 8 and 9 are the expectations that ran.
  EXPECT_EQ(count(page, "class=\"scene-picture\""), 3u);
  // The coin sum and the label: 0, then 10 in frame 2 and 30 in frame 4; the jumps stay 2.
  EXPECT_EQ(count(page, "class=\"point\""), 3u + 3u + 1u);
  // The frame is the one in which the value changed, so the jump to 30 stands at frame 4 although
  // the label is only checked at frame 5.
  EXPECT_NE(page.find("data-frame=\"4\" data-value=\"30\""), std::string::npos);
  EXPECT_NE(page.find("<g class=\"scene\" data-scene=\"Level1\" data-frame=\"1\">"), std::string::npos);
  // Opening and closing steps has to work with plain HTML elements.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("http://"), page.find("http://www.w3.org/2000/svg")) << "nothing is fetched from elsewhere";

  // The page opens on the failure: where it is written, its report, its picture and the log before
  // it, ahead of the timeline and the steps.
  const auto top = page.find("<section class=\"first-failure\" id=\"failure\" data-step=\"9\">");
  ASSERT_NE(top, std::string::npos);
  EXPECT_LT(top, page.find("<h2>Frames</h2>"));
  // Cutting the section out makes sure that the texts below are found in the box at the top and
  // not further down, where the step rows hold similar ones.
  const std::string section = page.substr(top, page.find("</section>", top) - top);
  // The link leads to the one step that is already open.
  EXPECT_NE(section.find("<a href=\"#step-9\">expect_label CoinText</a>"), std::string::npos) << section.substr(0, 400);
  EXPECT_NE(section.find("<p class=\"place\">" + failing + ":15:5</p>"), std::string::npos) << section.substr(0, 400);
  EXPECT_NE(section.find(failing + ":15:5: step 9 (expect_label) failed at frame 5"), std::string::npos);
  EXPECT_NE(section.find("class=\"scene-picture\""), std::string::npos);
  EXPECT_NE(section.find("<table class=\"log\">"), std::string::npos);
  // Each step row names what it acts on, and where it is written.
  EXPECT_NE(page.find("3. <b>trigger_enter</b> <span class=\"target\">Coin1 \u2190 Hero</span>"), std::string::npos);
  EXPECT_NE(page.find("<p class=\"place legend\">" + failing + ":9:5</p>"), std::string::npos);
}

// With a limit of N the scenario has N + 1 expectations that hold and then one that fails. The
// first N use up the limit, the next gets no picture, and the failing one gets its picture all the
// same: N + 1 pictures and one expectation without.
TEST(RunReport, AFailingExpectationAfterThePictureLimitStillHasItsPicture) {
  testing::TempFolder dir;
  // Each of these streams is a temporary that closes at the end of its statement, so the files are
  // complete on disk before the run reads them.
  std::ofstream(dir.path() + "/build.json") << R"({"name": "t", "scenes": ["sign.json"]})";
  std::ofstream(dir.path() + "/sign.json")
      << R"({"name": "Sign", "objects": [{"name": "Sign", "components": [{"type": "Label", "fields": {"text": "a"}}]}]})";
  std::string steps = R"({"do": "frames", "count": 1})";
  // The bound is inclusive, which gives the one passing expectation beyond the limit. It is taken
  // from the defaults, so the test still fits when they change.
  for (std::size_t i = 0; i <= ReportLimits{}.pictures; ++i)
    steps += R"(, {"do": "expect_label", "object": "Sign", "text": "a"})";
  std::ofstream(dir.path() + "/s.json") << R"({"build": "build.json", "scene": "Sign", "steps": [)" << steps
                                        << R"(, {"do": "expect_label", "object": "Sign", "text": "b"}]})";
  scenario::Options o;
  o.scenario = dir.path() + "/s.json";
  o.data = dir.path() + "/data";
  o.quiet = true;
  std::ostringstream out, err;
  const RecordedRun run = run_with_report(game_registry(), o, dir.path() + "/index.html", out, err);
  ASSERT_EQ(run.code, scenario::exit_failed) << err.str();
  const std::string page = read(dir.path() + "/index.html");
  EXPECT_EQ(count(page, "class=\"scene-picture\""), ReportLimits{}.pictures + 1);
  // The failing step's picture opens the page, in the box of the first failure above the steps.
  const std::size_t failed = page.find("<section class=\"first-failure\"");
  ASSERT_NE(failed, std::string::npos);
  // The search starts at the box of the failure, so a picture of an earlier step cannot be taken
  // for this one.
  const std::size_t picture = page.find("class=\"scene-picture\"", failed);
  EXPECT_LT(picture, page.find("<h2>Steps</h2>")) << "the failing step holds a picture";
  EXPECT_NE(page.find("1 expectations have no picture"), std::string::npos);
}

TEST(RunReport, ASuiteGetsAPagePerScenarioAndAnIndexInOrder) {
  testing::TempFolder dir;
  // Made with both places before the run, so that each scenario fills its own by index and the
  // vector never grows while two jobs are at work. The index then follows the order of the inputs,
  // whichever ends first.
  std::vector<std::unique_ptr<RunRecorder>> recorders(2);
  scenario::SuiteOptions o;
  o.inputs = {failing, GLINTVALE_GAME_DIR "/scenarios/coin_label_reset.json"};
  o.jobs = 2;
  // The suite gets a bare pointer; the recorder stays owned by the vector above, which outlives
  // the run and is asked for the summaries after it.
  o.observer_for = [&](std::size_t i, const std::string& file) {
    recorders[i] = std::make_unique<RunRecorder>(dir.path() + "/" + page_name(i, file));
    return recorders[i].get();
  };
  std::ostringstream out, err;
  // One failing scenario is enough to fail the suite, even though the other one passes.
  EXPECT_EQ(scenario::run_suite(game_registry(), scenario::default_steps(), o, out, err), scenario::exit_failed);
  std::vector<RunSummary> runs;
  for (const auto& r : recorders) runs.push_back(r->summary());
  const std::string index = index_html(runs);
  // Page names count from 1 with three digits, so input 0 becomes 001.
  const auto first = index.find("href=\"001-failing_run.html\""),
             second = index.find("href=\"002-coin_label_reset.html\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_NE(index.find("<h1>1 passed, 1 failed</h1>"), std::string::npos);
  // Each failure's reason on its row.
  EXPECT_NE(index.find("<td class=\"reason\">" + failing +
                       ":15:5: step 9 (expect_label) failed at frame 5; note:     four coins"),
            std::string::npos)
      << index;
  // The passing scenario gets a page of its own as well, not only the one that failed.
  EXPECT_NE(read(dir.path() + "/002-coin_label_reset.html").find("verdict passed"), std::string::npos);
}

TEST(RunReport, AWatchListThatNamesNothingIsMalformed) {
  testing::TempFolder dir;
  const std::string build = GLINTVALE_GAME_DIR "/build.json";
  // Each first value is pasted into the scenario as raw JSON, hence the quotes inside it. The
  // cases go from the outside in: not a list, an entry that is no object, an empty label, an
  // unknown component, and a known component without that field.
  for (const auto& [watch, message] : std::vector<std::pair<std::string, std::string>>{
           {R"("CoinText")", "\"watch\" must be a list"},
           {R"(["CoinText"])", "watch entry 1: an entry is {\"label\": OBJECT}"},
           {R"([{"label": ""}])", "watch entry 1: \"label\" must name an object with a label"},
           {R"([{"object": "Hero", "component": "Jump", "field": "x"}])", "watch entry 1: no component type \"Jump\""},
           {R"([{"object": "Hero", "component": "JumpAbility", "field": "jumps"}])",
            "JumpAbility has no field \"jumps\""}}) {
    // The same file is written anew for each case; opening it for output empties it first.
    const std::string file = dir.path() + "/watch.json";
    std::ofstream(file) << R"({"build": ")" << build << R"(", "scene": "Level1", "watch": )" << watch
                        << R"(, "steps": [{"do": "frames", "count": 1}]})";
    scenario::Options o;
    o.scenario = file;
    o.data = dir.path();
    std::ostringstream out, err;
    // No recorder is attached here, so the watch list is checked even when nobody asks for a
    // report.
    EXPECT_EQ(scenario::run(game_registry(), o, out, err), scenario::exit_malformed) << watch;
    EXPECT_NE(err.str().find(message), std::string::npos) << err.str();
  }
}

// Past each limit the page keeps nothing more, and says what it left out.
TEST(RunReport, ThePageKeepsWithinItsLimitsAndSaysWhatItLeftOut) {
  testing::TempFolder dir, data;
  const std::string file = dir.path() + "/limits.json";
  // The raw text is broken off around the folder macro, because a macro is not replaced inside a
  // literal; the neighbouring literals are then joined. The coins are taken in separate frames, so
  // that their sum changes more often than two points can hold.
  std::ofstream(file) << R"({"build": ")" GLINTVALE_GAME_DIR R"(/build.json", "scene": "Level1",
    "watch": [{"label": "CoinText"}, {"label": "CoinText"}, {"label": "CoinText"}], "steps": [
    {"do": "frames", "count": 1},
    {"do": "trigger_enter", "object": "Coin1", "other": "Hero"}, {"do": "frames", "count": 1},
    {"do": "trigger_enter", "object": "Coin2", "other": "Hero"}, {"do": "frames", "count": 1},
    {"do": "trigger_enter", "object": "Coin3", "other": "Hero"}, {"do": "frames", "count": 1},
    {"do": "expect_label", "object": "CoinText", "text": "30"},
    {"do": "expect_label", "object": "CoinText", "text": "30"},
    {"do": "call", "object": "LevelManager", "component": "Save_Player", "routine": "Saveplayer", "delivery": "now"},
    {"do": "call", "object": "LevelManager", "component": "Save_Player", "routine": "Saveplayer", "delivery": "now"}]})";
  ReportLimits limits;
  limits.log_lines = 1;
  // The coin sum takes one of the two places. Of the three watched labels one still fits, and the
  // page must say that 2 were left out.
  limits.series = 2;
  limits.points = 2;
  // Two expectations against one picture leave one without. Both hold, so the exception for a
  // failing step does not come in here.
  limits.pictures = 1;
  limits.objects_drawn = 1;
  RunRecorder recorder(dir.path() + "/index.html", limits);
  std::ostringstream err;
  // Reaching the limits must not change the outcome of the run itself.
  ASSERT_EQ(watched_run(file, data.path(), recorder, err), scenario::exit_passed) << err.str();
  const std::string page = read(dir.path() + "/index.html");
  EXPECT_EQ(count(page, "class=\"scene-picture\""), 1u);
  EXPECT_EQ(count(page, "<h3 class=\"legend\">"), 2u) << "the coin sum and one watched value";
  for (const char* said : {"2 more watched values were left out", "1 expectations have no picture",
                           " more objects not drawn: a picture shows at most 1.", " more not kept</span>",
                           " more log lines were not kept."})
    EXPECT_NE(page.find(said), std::string::npos) << said;
}

// A run cut short by a failure nobody expected ends without its page; the fresh folder it made is
// still told, so it can be found and removed.
TEST(RunReport, ARunCutShortWritesNoPageAndStillTellsItsDataFolder) {
  // Stands for a failure inside the observer itself: it behaves as a normal recorder until the
  // first step is done and then throws.
  struct Exhausted : RunRecorder {
    using RunRecorder::RunRecorder;
    void step_done(Game&, std::size_t, scenario::Outcome, const std::string&) override { throw std::bad_alloc(); }
  };
  testing::TempFolder dir;
  Exhausted recorder(dir.path() + "/index.html");
  std::ostringstream err;
  // Without a data folder given, the run makes one of its own. The exception does not leave the
  // run: it becomes an error text and the exit code for a malformed scenario.
  EXPECT_EQ(watched_run(failing, std::nullopt, recorder, err), scenario::exit_malformed);
  EXPECT_NE(err.str().find("unexpected failure: std::bad_alloc"), std::string::npos) << err.str();
  // The recorder and the disk are both asked, so that a page begun but not finished would be
  // noticed too.
  EXPECT_FALSE(recorder.written());
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/index.html"));
  const std::string tag = "data folder: ";
  const auto at = err.str().find(tag);
  ASSERT_NE(at, std::string::npos) << err.str();
  // Takes what stands between the tag and the end of its line. The length is the position of the
  // newline less the start of the tag less the tag's own length.
  const std::string folder = err.str().substr(at + tag.size(), err.str().find('\n', at) - at - tag.size());
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  // The run leaves its folder in place, and no TempFolder owns it, so the test has to remove it.
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace gv::report
