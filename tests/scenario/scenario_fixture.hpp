#pragma once
// The scenario runner's tests: a tiny build of engine parts and a probe component that reports what
// reaches it in the log and offers routines for scenarios to call, and a fixture that writes
// scenario files into a temporary folder and plays them.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/registry.hpp"
#include "scenario/scenario.hpp"
#include "support/test_game.hpp"

namespace gv::scenario_test {

// The folder of the test build (build.json, menu.json, level.json) and its scenarios.
extern const std::string kData;

const Registry& registry();

struct Result {
  int code;
  std::string out, err;
};

Result play(scenario::Options o);
// The text with each "FILE.json:LINE:COL" cut to "FILE.json", for tests of what a message says
// rather than where it points.
std::string unplaced(const std::string& text);
Result play(const std::string& file, std::optional<std::string> data = std::nullopt,
            std::optional<std::string> state = std::nullopt);

// Scenarios over the whole game's registry, on a build that the test writes into `folder_`.
class GameSteps : public ::testing::Test {
 protected:
  // Plays `steps` (step objects, comma-separated) on the build "build.json" of the folder, from
  // `scene`, after a first frame; returns the exit code and keeps the error output in `err_`.
  int play(const std::string& steps, const std::string& scene = "Level");
  testing::TempFolder folder_;
  std::string err_;
};

// A scenario file in a temporary folder; "BUILD" in the text stands for the test build.
class Scenarios : public ::testing::Test {
 protected:
  std::string write(const std::string& text, const std::string& name = "s.json");
  static std::string read(const std::string& path);
  // The fresh data folder a run without --data reports on its last line, removed after the test.
  std::string fresh_folder(const Result& r);
  void TearDown() override;
  testing::TempFolder folder_;
  std::vector<std::string> made_;
};

}  // namespace gv::scenario_test
