// The reports as a browser shows them: headless Chromium loads the page of first_run.json and of a
// failing scenario, the checks read the DOM the browser built (--dump-dom), and a screenshot of
// each is kept in the build tree (tests/browser/). Chromium is found on PATH ("chromium") or named
// by GLINTVALE_CHROMIUM; without one the tests are skipped, unless GLINTVALE_REQUIRE_BROWSER is set
// (as CI sets it), when they fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "browser/browser_fixture.hpp"
#include "game/registry.hpp"
#include "platform/engine/png.hpp"
#include "report/run_report.hpp"
#include "scenario/scenario.hpp"
#include "support/test_game.hpp"

namespace gv::report {
namespace {

namespace fs = std::filesystem;

// Paths made by the tests hold no quote; quoted for the shell all the same.
std::string shell_quoted(const std::string& s) { return "'" + s + "'"; }

class Browser : public ::testing::Test {
 protected:
  void SetUp() override {
    chromium_ = testing::find_chromium();
    if (chromium_.empty()) {
      if (std::getenv("GLINTVALE_REQUIRE_BROWSER")) FAIL() << "no chromium on PATH and GLINTVALE_CHROMIUM unset";
      GTEST_SKIP() << "no chromium on PATH (scripts/setup --browser installs it)";
    }
  }

  // Runs Chromium headless on a fresh profile with `mode` (--dump-dom, --screenshot=...) in a window
  // `height` pixels high, and returns what it printed.
  std::string chromium(const std::string& mode, const std::string& page, int height = 2400) {
    testing::TempFolder profile;
    std::string cmd = "timeout 120 " + shell_quoted(chromium_) +
                      " --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --window-size=1280," +
                      std::to_string(height) + " --user-data-dir=" + shell_quoted(profile.path());
    // Its sandbox refuses to start as root; an ordinary user keeps it.
    if (::geteuid() == 0) cmd += " --no-sandbox";
    cmd += " " + mode + " " + shell_quoted("file://" + page) + " 2>/dev/null";
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return out;
  }

  // The report of one scenario, its DOM as the browser has it, and its screenshot kept as NAME.png.
  std::string open_report(const std::string& scenario, const std::string& name, int expected_code) {
    const std::string page = (fs::path(folder_.path()) / (name + ".html")).string();
    scenario::Options o;
    o.scenario = scenario;
    o.data = data_.path();
    o.quiet = true;
    std::ostringstream out, err;
    const RecordedRun run = run_with_report(game_registry(), o, page, out, err);
    EXPECT_EQ(run.code, expected_code) << err.str();
    EXPECT_EQ(run.error, "");
    fs::create_directories(GLINTVALE_BROWSER_OUT);
    const std::string shot = GLINTVALE_BROWSER_OUT "/" + name + ".png";
    fs::remove(shot);
    chromium("--screenshot=" + shell_quoted(shot), page);
    std::ifstream in(shot, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const Texture picture = decode_png(bytes.str(), name);
    EXPECT_EQ(picture.width, 1280);
    EXPECT_GT(picture.height, 0);
    return chromium("--dump-dom", page);
  }

  static std::vector<std::string> matches(const std::string& dom, const std::string& pattern) {
    const std::regex re(pattern);
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(dom.begin(), dom.end(), re); it != std::sregex_iterator(); ++it)
      out.push_back(it->size() > 1 ? (*it)[1].str() : it->str());
    return out;
  }

  std::string chromium_;
  testing::TempFolder folder_, data_;
};

TEST_F(Browser, TheFirstRunsReportShowsEveryExpectationAndTheCoinSum) {
  const std::string dom =
      open_report(GLINTVALE_GAME_DIR "/scenarios/first_run.json", "first_run", scenario::exit_passed);
  ASSERT_FALSE(dom.empty());
  // The browser writes an opened details element as open="": none is open when everything held.
  EXPECT_EQ(matches(dom, "<details [^>]*open=\"\"").size(), 0u);
  // One picture per expectation of the scenario.
  std::ifstream in(GLINTVALE_GAME_DIR "/scenarios/first_run.json");
  std::ostringstream text;
  text << in.rdbuf();
  const std::size_t expectations = matches(text.str(), "\"do\": *\"expect_").size();
  EXPECT_EQ(matches(dom, "<svg [^>]*class=\"scene-picture\"").size(), expectations);
  // The coin sum: 0 from the first frame; 40, 90, 150 and 220 as the pickups are delivered; 0 again
  // when level 1 is entered the second time.
  const auto values = matches(dom, "<circle class=\"point\" data-frame=\"[0-9]+\" data-value=\"([^\"]*)\"");
  EXPECT_EQ(values, (std::vector<std::string>{"0", "40", "90", "150", "220", "0"}));
  EXPECT_EQ(matches(dom, "<g class=\"scene\" data-scene=\"([A-Za-z0-9]+)\""),
            (std::vector<std::string>{"MainMenu", "Level1", "LevelMap", "MainMenu", "Level1"}));
}

TEST_F(Browser, AFailingScenariosReportOpensOnTheFailingStep) {
  const std::string dom =
      open_report(GLINTVALE_REPORT_DATA "/data/failing_run.json", "failing_run", scenario::exit_failed);
  ASSERT_FALSE(dom.empty());
  EXPECT_EQ(matches(dom, "<details class=\"step ([a-z]+)\" id=\"step-9\" data-step=\"9\" open=\"\">"),
            std::vector<std::string>{"failed"});
  EXPECT_EQ(matches(dom, "<details [^>]*open=\"\"").size(), 1u);
  EXPECT_EQ(matches(dom, "<svg [^>]*class=\"scene-picture\"").size(), 3u) << "steps 2, 8 and 9";
  EXPECT_EQ(matches(dom, "<circle class=\"point\"").size(), 7u) << "coin sum and label 0, 10, 30; the jumps 2";
}

// In a window of a laptop's height, the failure's report and the top of its picture show before any
// scrolling. A copy of the page with a measuring script (the report itself has none) writes where
// the browser laid them out.
TEST_F(Browser, AFailingScenariosReportShowsTheFailureAboveTheFold) {
  open_report(GLINTVALE_REPORT_DATA "/data/failing_run.json", "failing_run", scenario::exit_failed);
  std::ifstream in(folder_.path() + "/failing_run.html");
  std::ostringstream page;
  page << in.rdbuf();
  std::string measured = page.str();
  const std::string script =
      "<script>const at = (q) => Math.round(document.querySelector(q).getBoundingClientRect().top);"
      "const report = document.querySelector('#failure pre.failure').getBoundingClientRect();"
      "document.body.setAttribute('data-fold', String(window.innerHeight));"
      "document.body.setAttribute('data-report-bottom', String(Math.round(report.bottom)));"
      "document.body.setAttribute('data-picture-top', String(at('#failure svg.scene-picture')));</script>";
  measured.insert(measured.rfind("</body>"), script);
  const std::string copy = folder_.path() + "/measured.html";
  std::ofstream(copy) << measured;
  const std::string dom = chromium("--dump-dom", copy, 800);
  auto attribute = [&](const std::string& name) {
    const auto found = matches(dom, name + "=\"([0-9-]+)\"");
    return found.empty() ? -1 : std::stoi(found.front());
  };
  const int fold = attribute("data-fold");
  ASSERT_GT(fold, 0) << dom.substr(0, 2000);
  EXPECT_GT(attribute("data-report-bottom"), 0);
  EXPECT_LE(attribute("data-report-bottom"), fold);
  EXPECT_GE(attribute("data-picture-top"), 0);
  EXPECT_LT(attribute("data-picture-top"), fold);
}

}  // namespace
}  // namespace gv::report
