// A malformed or inconsistent scene fails to load with one error naming the file, the object,
// the component and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/errors.hpp"
#include "platform/engine/scene_data.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

class Holder : public Component {
 public:
  Ref<GameObject> target;
  Ref<Label> label;
  std::vector<Ref<GameObject>> list;
  std::int32_t count = 0;
  float speed = 0;
  void Ping() {}
};

const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Holder>("Holder")
        .field("target", &Holder::target)
        .field("label", &Holder::label)
        .field("list", &Holder::list)
        .field("count", &Holder::count)
        .field("speed", &Holder::speed)
        .routine("Ping", &Holder::Ping);
    r.finish();
    return r;
  }();
  return r;
}

// A scene of two objects, "A" (with a Holder) and "B" (with nothing), plus `extra` objects.
std::string scene(const std::string& a_components, const std::string& extra = "") {
  return R"({"name": "S", "objects": [{"name": "A", "components": [)" + a_components + R"(]}, {"name": "B"})" +
         (extra.empty() ? "" : ", " + extra) + "]}";
}

struct BadScene {
  const char* what;
  std::string document;
  std::string message;
};

TEST(SceneFile, ErrorsNameFileObjectComponentAndField) {
  const std::string at = R"(scene file "levels/s.json", object "A")";
  const BadScene cases[] = {
      {"unknown component", scene(R"({"type": "Nope"})"), at + R"(, component "Nope": no component type named "Nope")"},
      {"unknown field", scene(R"({"type": "Label", "fields": {"txt": "x"}})"),
       at + R"(, component "Label", field "txt": no such field)"},
      {"wrong value kind", scene(R"({"type": "Label", "fields": {"text": 5}})"),
       at + R"(, component "Label", field "text": expected a text, found 5)"},
      {"integer out of range", scene(R"({"type": "Holder", "fields": {"count": 3000000000}})"),
       at + R"(, component "Holder", field "count": expected a 32-bit integer, found 3000000000)"},
      {"float out of range", scene(R"({"type": "Holder", "fields": {"speed": -1e39}})"),
       at + R"(, component "Holder", field "speed": expected a number that a float holds (at most about 3.4e38 either way), found -1e+39)"},
      {"position out of range", scene("", R"({"name": "C", "position": [0, 1e39, 0]})"),
       R"(scene file "levels/s.json", object "C": "position": expected three numbers [x, y, z] that a float holds (at most about 3.4e38 either way), found 1e+39)"},
      {"reference naming no object", scene(R"({"type": "Holder", "fields": {"target": "Ghost"}})"),
       at + R"(, component "Holder", field "target": no object named "Ghost")"},
      {"component reference to an object without it", scene(R"({"type": "Holder", "fields": {"label": "B"}})"),
       at + R"(, component "Holder", field "label": object "B" has no Label)"},
      {"list item naming no object", scene(R"({"type": "Holder", "fields": {"list": ["B", "Ghost"]}})"),
       at + R"(, component "Holder", field "list": item 1: no object named "Ghost")"},
      {"button bound to a missing routine",
       scene(R"({"type": "Holder"}, {"type": "Button", "fields": {"on_click": [{"target": "A", "component": "Holder", "routine": "Pong"}]}})"),
       at + R"(, component "Button", field "on_click[0]": Holder has no public routine "Pong")"},
      {"button bound to a component the target lacks",
       scene(R"({"type": "Button", "fields": {"on_click": [{"target": "B", "component": "Holder", "routine": "Ping"}]}})"),
       at + R"(, component "Button", field "on_click[0]": object "B" has no component Holder)"},
      {"button passing arguments a routine does not take",
       scene(R"({"type": "Holder"}, {"type": "Button", "fields": {"on_click": [{"target": "A", "component": "Holder", "routine": "Ping", "args": [1]}]}})"),
       at + R"(, component "Button", field "on_click[0]": Holder.Ping: expected 0 argument(s), found [1])"},
      {"parent listed after its child", scene("", R"({"name": "C", "parent": "P"}, {"name": "P"})"),
       R"(scene file "levels/s.json", object "C": parent "P" is not an object listed before this one)"},
      {"two objects with one name", scene("", R"({"name": "B"})"),
       R"(scene file "levels/s.json", object "B": two objects share this name)"},
      {"unknown object key", scene("", R"({"name": "C", "postion": [0, 0, 0]})"),
       R"(scene file "levels/s.json", object "C": unknown object key "postion")"},
  };
  for (const BadScene& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parse_scene(registry(), json::parse(c.document), "levels/s.json");
      ADD_FAILURE() << "loaded";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(Registry, AClassNameRegisteredTwiceIsRefused) {
  Registry r;
  r.add<Holder>("Holder");
  EXPECT_THROW(r.add<Label>("Holder"), std::logic_error);
}

class BuildFiles : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) { std::ofstream(folder.path() + "/" + name) << text; }
  std::string load_error() { return testing::build_error(registry(), folder.path() + "/build.json"); }
  testing::TempFolder folder;
};

TEST_F(BuildFiles, BadJsonMissingFilesAndBadScenesFailTheWholeBuild) {
  const std::string dir = folder.path();
  write("build.json", R"({"name": "game", "scenes": ["menu.json", "level.json"]})");
  write("menu.json", R"({"name": "Menu", "objects": []})");
  write("level.json", R"({"name": "Level1", "objects": [)");
  EXPECT_EQ(load_error().rfind(dir + "/level.json: not valid JSON", 0), 0u) << load_error();

  std::filesystem::remove(dir + "/level.json");
  EXPECT_EQ(load_error(), "cannot open scene file \"" + dir + "/level.json\"");

  write("level.json", scene(R"({"type": "Nope"})"));
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/level.json\", object \"A\", component \"Nope\": no component type named \"Nope\"");

  write("level.json", R"({"name": "Menu", "objects": []})");
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/build.json\": two scenes are named \"Menu\"");

  write("build.json", R"({"name": "game", "scenes": ["menu.json", 7]})");
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/build.json\": scene entries are file paths, found 7");

  write("build.json", R"({"name": 5, "scenes": ["menu.json"]})");
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/build.json\": \"name\" must be a text, found 5");

  write("build.json", "not json");
  EXPECT_EQ(load_error().rfind(dir + "/build.json: not valid JSON", 0), 0u) << load_error();

  write("build.json", R"({"name": "game", "scenes": ["menu.json", "level.json"]})");
  write("level.json", scene(R"({"type": "Holder", "fields": {"target": "B", "label": null}})"));
  const Build build = load_build(registry(), dir + "/build.json");
  ASSERT_EQ(build.scenes.size(), 2u);
  EXPECT_EQ(build.index_of("S"), 1);
}

}  // namespace
}  // namespace gv
