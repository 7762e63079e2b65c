/*
 * Looks a program up by environment variable first, then along PATH, trying every name in one
 * directory before the next, so an earlier directory outranks an earlier name.
 */
#include "browser/browser_fixture.hpp"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace gv::testing {

std::string find_program(const char* variable, std::initializer_list<const char*> names) {
  namespace fs = std::filesystem;
  // A variable set to nothing falls through to PATH.
  if (const char* named = std::getenv(variable); named && *named) return named;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    for (const char* name : names)
      if (std::error_code ec; !dir.empty() && fs::is_regular_file(fs::path(dir) / name, ec))
        return (fs::path(dir) / name).string();
  return {};
}

}  // namespace gv::testing
