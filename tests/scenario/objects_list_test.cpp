// The objects of a scene as its file lays them out: the tree, the JSON lines, and picking a scene.
#include "scenario/objects_list.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "game/registry.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// Writes two scene files and a build that names them, loads a scene by path, and compares both
// listings of it with exact text. The file lists its objects out of tree order: StartText comes
// after Title, yet is listed below its parent Start, and the root Title comes last. scene_of() is
// then asked for scenes by name, through the build and through a single scene file.
TEST(ObjectsList, ATreeWithTagsComponentsLabelTextsAndButtonStates) {
  testing::TempFolder folder;
  std::ofstream(folder.path() + "/menu.json") << R"({"name": "Menu", "objects": [
    {"name": "Canvas", "tag": "UI"},
    {"name": "Start", "parent": "Canvas", "components": [{"type": "Button", "fields": {"interactable": false}}]},
    {"name": "Title", "active": false, "components": [{"type": "Label", "fields": {"text": "Glint\nvale"}}]},
    {"name": "StartText", "parent": "Start", "components": [{"type": "Label", "enabled": false}]},
    {"name": "Back", "parent": "Canvas", "components": [{"type": "Button"}]}]})";
  std::ofstream(folder.path() + "/other.json") << R"({"name": "Other", "objects": [{"name": "Alone"}]})";
  std::ofstream(folder.path() + "/build.json") << R"({"name": "b", "scenes": ["menu.json", "other.json"]})";

  // An empty scene name takes a scene file's own scene, or the first one in a build's list.
  const SceneData menu = scenario::scene_of(game_registry(), folder.path() + "/menu.json", "");
  EXPECT_EQ(scenario::objects_text(menu),
            "scene \"Menu\": 5 objects\n"
            "Canvas  (tag UI)\n"
            "  Start  : Button  not interactable\n"
            "    StartText  : Label (disabled)  text \"\"\n"
            "  Back  : Button  interactable\n"
            "Title  [inactive]  : Label  text \"Glint\\nvale\"\n");
  const std::string lines = scenario::objects_json_lines(menu);
  EXPECT_EQ(lines.substr(0, lines.find('\n')),
            R"({"active":true,"components":[],"depth":0,"name":"Canvas","parent":null,"tag":"UI"})");
  // A Label that sets no text still gives an empty "text", while Canvas, without a Label, has no
  // such key.
  EXPECT_NE(
      lines.find(
          R"({"active":true,"components":[{"enabled":false,"type":"Label"}],"depth":2,"name":"StartText","parent":"Start","tag":"Untagged","text":""})"),
      std::string::npos)
      << lines;

  EXPECT_EQ(scenario::scene_of(game_registry(), folder.path() + "/build.json", "").name, "Menu");
  EXPECT_EQ(scenario::scene_of(game_registry(), folder.path() + "/build.json", "Other").objects[0].name, "Alone");
  // Asking menu.json for Other fails although other.json lies beside it: only the build leads to
  // both.
  const std::pair<std::string, std::string> bad[] = {
      {"build.json", "Nowhere"}, {"menu.json", "Other"}, {"missing.json", ""}};
  for (const auto& [file, scene] : bad)
    EXPECT_THROW(scenario::scene_of(game_registry(), folder.path() + "/" + file, scene), std::runtime_error) << file;
  // That this call throws is checked by the loop above; here it is the message that counts.
  try {
    scenario::scene_of(game_registry(), folder.path() + "/build.json", "Nowhere");
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no scene named \"Nowhere\" in the build (its scenes: Menu, Other)"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace gv
