// Hand-written JSON files: clear errors for missing, malformed and hostile nesting.
#include "platform/engine/json_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_game.hpp"

namespace gv {
namespace {

// Goes from a file that is not there, to one cut off in the middle, to nesting on both sides of
// the limit.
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
    // Checks the wording too, so that a general parse error does not pass for the depth check.
    EXPECT_NE(std::string(e.what()).find("nested deeper than 64"), std::string::npos) << e.what();
  }

  // Exactly 64 levels are still accepted; the limit is inclusive.
  std::ofstream(path) << std::string(64, '[') << std::string(64, ']');
  EXPECT_NO_THROW(read_json_file(path, "scene file"));
  // Brackets inside texts, escaped quotes included, are not nesting.
  std::ofstream(path) << R"({"text": "\"[[[[)" << std::string(100, '{') << R"(\\", "more": "\\\""})";
  // The hundred braces exceed the limit of 64 if counted. The text ends in an escaped backslash,
  // so the quote after it does close the string; a scan that took that quote as escaped would lose
  // its place.
  EXPECT_EQ(read_json_file(path, "scene file")["text"], "\"[[[[" + std::string(100, '{') + "\\");
}

// A file past the cap is refused from its size alone: the sparse file here would take 64 MiB to read.
TEST(JsonFile, RefusesFilesAboveTheCapBeforeReadingThem) {
  testing::TempFolder dir;
  const std::string path = dir.path() + "/scenario.json";
  std::ofstream(path) << "{}";
  // One tebibyte in size, with almost nothing of it on disk, so an attempt to read it through
  // would not go unnoticed.
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40);
  try {
    read_text_file(path, "scenario file");
    FAIL();
  } catch (const JsonFileError& e) {
    EXPECT_EQ(std::string(e.what()), "scenario file \"" + path + "\" is larger than the 64 MiB such a file may hold");
  }
}

// Compares whole messages, place included. A repeated key is reported at the opening quote of its
// second use: in the first case that is column 19.
TEST(JsonFile, RefusesKeysGivenTwiceAndSaysWhereReadingStoppedWithoutQuotingTheText) {
  struct Case {
    const char* text;
    // Columns count characters, not bytes: with two accented letters before it, the second "a" is
    // at column 13, where bytes would give 15. Input that ends too early is placed one past its
    // last character, so nine characters give 1:10.
    std::string message;  // after "input:"
  };
  const Case cases[] = {
      {R"({"text": "WRONG", "text": "hi"})", R"(1:19: the key "text" is given twice in one object)"},
      {"{\"objects\": [],\n  \"objects\": []}", R"(2:3: the key "objects" is given twice in one object)"},
      {R"([{"a": {"b": 1, "c": [{"b": 2, "b": 3}]}}])", R"(1:32: the key "b" is given twice in one object)"},
      {R"({"": 1, "": 2})", R"(1:9: the key "" is given twice in one object)"},
      {"{\"a\": \"\u00e9\u00e9\", \"a\": 1}", R"(1:13: the key "a" is given twice in one object)"},
      {R"("TOPSECRET-123" x)",
       "1:17: not valid JSON: syntax error while parsing value - invalid literal; expected end of input"},
      {"{\n  \"build\": TOPSECRET}", "2:12: not valid JSON: syntax error while parsing value - invalid literal"},
      {"[1,,2]",
       "1:4: not valid JSON: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal"},
      {"{\"name\": ",
       "1:10: not valid JSON: syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal"},
  };
  for (const Case& c : cases) {
    try {
      parse_json_text(c.text, "input");
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << c.text;
    } catch (const JsonFileError& e) {
      EXPECT_EQ(std::string(e.what()), "input:" + c.message) << c.text;
      // Two of the cases carry this word in their text; the message may say where and why reading
      // stopped, but not repeat it.
      EXPECT_EQ(std::string(e.what()).find("TOPSECRET"), std::string::npos);
    }
  }
  // The same key in different objects is no repetition.
  EXPECT_EQ(parse_json_text(R"([{"a": 1}, {"a": {"a": 2}}])", "input")[1]["a"]["a"], 2);
}

// Places are looked up by JSON pointer. A member of an object is placed at its key and an element
// of an array at its value, so "/steps/0/count" is column 20, the quote of "count", and "/steps/0"
// is column 3, the brace.
TEST(JsonFile, PlacesNameWhereEveryValueAndKeyBegins) {
  JsonPlaces places;
  const nlohmann::json doc = parse_json_text(
      "{\"steps\": [\n  {\"do\": \"frames\", \"count\": 1},\n\t-2.5e1, \"\u00e9\", {\"a/b~\": [true]}]}", "input",
      &places);
  // The parse that fills the places must still give the values, exponent included.
  EXPECT_EQ(doc["steps"][1], -25.0);
  const std::pair<const char*, TextPlace> expected[] = {
      {"", {1, 1}},
      {"/steps", {1, 2}},
      {"/steps/0", {2, 3}},
      {"/steps/0/do", {2, 4}},
      {"/steps/0/count", {2, 20}},
      {"/steps/1", {3, 2}},
      {"/steps/2", {3, 10}},
      {"/steps/3", {3, 15}},
      {"/steps/3/a~1b~0", {3, 16}},
      {"/steps/3/a~1b~0/0", {3, 25}},
  };
  // The tab at the start of the third line is one column, which puts "/steps/1" at column 2. In
  // the pointers "~1" is a slash within a key and "~0" a tilde, so "a/b~" becomes "a~1b~0".
  for (const auto& [pointer, place] : expected) {
    EXPECT_EQ(places.at(pointer).line, place.line) << pointer;
    EXPECT_EQ(places.at(pointer).column, place.column) << pointer;
  }
  // A pointer that names nothing gives an unknown place and no exception; place_text then leaves
  // out the numbers, as the last check shows.
  EXPECT_FALSE(places.at("/steps/9").known());
  EXPECT_EQ(place_text("f.json", places.at("/steps/0")), "f.json:2:3");
  EXPECT_EQ(place_text("f.json", TextPlace{}), "f.json");
}

}  // namespace
}  // namespace gv
