// Hand-written JSON files: clear errors for missing, malformed and hostile nesting.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gv
