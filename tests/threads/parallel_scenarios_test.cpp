// Scenarios of the sample game run side by side on threads of their own: each game is its own,
// and what the threads share (the registry, the step table) is only read.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "game/registry.hpp"
#include "report/run_report.hpp"
#include "scenario/steps.hpp"
#include "scenario/suite.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

TEST(ParallelScenarios, TheSameScenariosOnManyThreadsGiveTheResultsOfOne) {
  scenario::SuiteOptions o;
  const std::string game = GLINTVALE_GAME_DIR;
  for (int i = 0; i < 4; ++i)
    for (const char* s : {"/scenarios/first_run.json", "/scenarios/modest_run.json", "/scenarios/failed_run.json"})
      o.inputs.push_back(game + s);
  std::string outputs[2];
  for (const unsigned jobs : {1u, 6u}) {
    o.jobs = jobs;
    std::ostringstream out, err;
    EXPECT_EQ(scenario::run_suite(game_registry(), scenario::default_steps(), o, out, err), 0) << err.str();
    outputs[jobs == 1 ? 0 : 1] = out.str();
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_TRUE(outputs[1].ends_with("12 passed, 0 failed\n")) << outputs[1];
}

}  // namespace
}  // namespace gv

namespace gv {
namespace {

// Each run records its own report, scene pictures included, on the thread that plays it.
TEST(ParallelScenarios, ReportsOfScenariosOnManyThreadsAreEachWhole) {
  testing::TempFolder dir;
  scenario::SuiteOptions o;
  for (int i = 0; i < 3; ++i)
    for (const char* s : {"/scenarios/first_run.json", "/scenarios/failed_run.json"})
      o.inputs.push_back(GLINTVALE_GAME_DIR + std::string(s));
  std::vector<std::unique_ptr<report::RunRecorder>> recorders(o.inputs.size());
  o.jobs = 6;
  o.observer_for = [&](std::size_t i, const std::string& file) {
    recorders[i] = std::make_unique<report::RunRecorder>(dir.path() + "/" + report::page_name(i, file));
    return recorders[i].get();
  };
  std::ostringstream out, err;
  EXPECT_EQ(scenario::run_suite(game_registry(), scenario::default_steps(), o, out, err), 0) << err.str();
  for (const auto& r : recorders) {
    ASSERT_EQ(r->error(), "");
    std::ifstream in(r->summary().page);
    std::ostringstream page;
    page << in.rdbuf();
    EXPECT_NE(page.str().find("<span class=\"verdict passed\">passed</span>"), std::string::npos) << r->summary().page;
    EXPECT_TRUE(page.str().ends_with("</html>\n"));
  }
}

}  // namespace
}  // namespace gv
