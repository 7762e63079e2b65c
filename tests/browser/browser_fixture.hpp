#pragma once
// Finding the headless browser for the tests of tests/browser: Chromium on PATH ("chromium") or
// named by GLINTVALE_CHROMIUM, and its WebDriver beside it ("chromedriver", or GLINTVALE_CHROMEDRIVER).
// Without them the tests are skipped, unless GLINTVALE_REQUIRE_BROWSER is set (as CI sets it).
#include <string>

namespace gv::testing {

// The program named by the environment variable, else the first of `names` on PATH; empty when none.
std::string find_program(const char* variable, std::initializer_list<const char*> names);
inline std::string find_chromium() { return find_program("GLINTVALE_CHROMIUM", {"chromium", "chromium-browser"}); }
inline std::string find_chromedriver() { return find_program("GLINTVALE_CHROMEDRIVER", {"chromedriver"}); }

}  // namespace gv::testing
