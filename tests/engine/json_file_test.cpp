// Hand-written JSON files: clear errors for missing, malformed and hostile nesting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/json_file.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

TEST(JsonFile, RefusesMissingMalformedAndDeeplyNestedFiles) {
  testing::TempFolder dir;
  const std::string path = dir.path() + "/scene.json";
  EXPECT_THROW(read_json_file(path, "scene file"), JsonFileError);

  std::ofstream(path) << "{\"name\": ";
  EXPECT_THROW(read_json_file(path, "scene file"), JsonFileError);

  // Deep enough to exhaust the stack of any recursive copy or print.
  std::ofstream(path) << std::string(200000, '[') << std::string(200000, ']');
  try {
    read_json_file(path, "scene file");
    FAIL();
  } catch (const JsonFileError& e) {
    EXPECT_NE(std::string(e.what()).find("nested deeper than 64"), std::string::npos) << e.what();
  }

  std::ofstream(path) << std::string(64, '[') << std::string(64, ']');
  EXPECT_NO_THROW(read_json_file(path, "scene file"));
  // Brackets inside texts, escaped quotes included, are not nesting.
  std::ofstream(path) << R"({"text": "\"[[[[)" << std::string(100, '{') << R"(\\", "more": "\\\""})";
  EXPECT_EQ(read_json_file(path, "scene file")["text"], "\"[[[[" + std::string(100, '{') + "\\");
}

// A file past the cap is refused from its size alone: the sparse file here would take 64 MiB to read.
TEST(JsonFile, RefusesFilesAboveTheCapBeforeReadingThem) {
  testing::TempFolder dir;
  const std::string path = dir.path() + "/scenario.json";
  std::ofstream(path) << "{}";
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
  try {
    read_text_file(path, "scenario file");
    FAIL();
  } catch (const JsonFileError& e) {
    EXPECT_EQ(std::string(e.what()), "scenario file \"" + path + "\" is larger than the 64 MiB such a file may hold");
  }
}

}  // namespace
}  // namespace gv
