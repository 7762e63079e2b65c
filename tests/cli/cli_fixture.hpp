#pragma once
// The built command line run as a user runs it: its own process, with standard output and error
// going to files (or to a device such as /dev/full), in a folder with a one-label scene and its
// build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_game.hpp"

namespace gv::cli_test {

struct Ran {
  int code;  // the exit code; 128 + N for a death by signal N
  std::string out, err;
};

class Cli : public ::testing::Test {
 protected:
  Cli();
  // `glintvale ARGS...` in the folder; standard output and error go to `out_to` and `err_to`
  // when given (then `out`, `err` are empty).
  Ran run(const std::vector<std::string>& args, const std::string& out_to = "", const std::string& err_to = "");
  // Writes a file into the folder; its path.
  std::string write(const std::string& name, const std::string& text);
  // A scenario of the build: one frame, then `steps` (step objects, comma-separated, may be empty).
  std::string scenario(const std::string& name, const std::string& steps);
  const std::string& folder() const { return folder_.path(); }

 private:
  testing::TempFolder folder_;
};

}  // namespace gv::cli_test
