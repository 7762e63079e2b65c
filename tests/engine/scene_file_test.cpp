// A malformed or inconsistent scene fails to load with one error naming the file, the object,
// the component and the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/json_file.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// Has a field for each kind of value the bad scenes get wrong: a reference to an object, one to a
// component, a list of references, an integer and a float. Ping() is there for buttons to bind to,
// and Count() for the test of repeated queries.
class Holder : public Component {
 public:
  Ref<GameObject> target;
  Ref<Label> label;
  std::vector<Ref<GameObject>> list;
  // The range case gives 3000000000, which is above the largest 32-bit value, 2147483647.
  std::int32_t count = 0;
  float speed = 0;
  void Ping() {}
  std::int32_t Count() const { return count; }
};

// Count() is left out here, so scenes read with this registry know Holder by its five fields and
// the routine "Ping". Tests that need another set of names build their own Registry.
const Registry& registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Holder>()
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
  // The comma goes in together with `extra`, because a comma after "B" with nothing behind it
  // would make the JSON invalid.
  return R"({"name": "S", "objects": [{"name": "A", "components": [)" + a_components + R"(]}, {"name": "B"})" +
         (extra.empty() ? "" : ", " + extra) + "]}";
}

// One faulty scene: `what` labels the case in test output, `document` is the scene as JSON text,
// and `message` is the whole error expected, not a part of it.
struct BadScene {
  const char* what;
  std::string document;
  std::string message;
};

TEST(SceneFile, ErrorsNameFileObjectComponentAndField) {
  // The shared start of the messages for faults on "A", where scene() puts its first argument.
  // Cases with the fault in an extra object spell out their own start.
  const std::string at = R"(scene file "levels/s.json", object "A")";
  // Indexes in the messages count from zero: in ["B", "Ghost"] the missing name is item 1, and the
  // first click binding is on_click[0]. Numbers are printed back in the parser's form, so -1e39 is
  // reported as -1e+39.
  const BadScene cases[] = {
      {"unknown component", scene(R"({"type": "Nope"})"), at + R"(, component "Nope": no component type named "Nope")"},
      {"unknown field", scene(R"({"type": "Label", "fields": {"txt": "x"}})"),
       at + R"(, component "Label", field "txt": no such field; did you mean "text"?)"},
      {"wrong value kind", scene(R"({"type": "Label", "fields": {"text": 5}})"),
       at + R"(, component "Label", field "text": expected a text, found 5)"},
      {"integer out of range", scene(R"({"type": "Holder", "fields": {"count": 3000000000}})"),
       at + R"(, component "Holder", field "count": expected a 32-bit integer, found 3000000000)"},
      {"float out of range", scene(R"({"type": "Holder", "fields": {"speed": -1e39}})"),
       at +
           R"(, component "Holder", field "speed": expected a number that a float holds (at most about 3.4e38 either way), found -1e+39)"},
      {"position out of range", scene("", R"({"name": "C", "position": [0, 1e39, 0]})"),
       R"(scene file "levels/s.json", object "C": "position": expected three numbers [x, y, z] that a float holds (at most about 3.4e38 either way), found 1e+39)"},
      {"reference naming no object", scene(R"({"type": "Holder", "fields": {"target": "Ghost"}})"),
       at + R"(, component "Holder", field "target": no object named "Ghost")"},
      {"component reference to an object without it", scene(R"({"type": "Holder", "fields": {"label": "B"}})"),
       at + R"(, component "Holder", field "label": object "B" has no Label)"},
      {"list item naming no object", scene(R"({"type": "Holder", "fields": {"list": ["B", "Ghost"]}})"),
       at + R"(, component "Holder", field "list": item 1: no object named "Ghost")"},
      {"button bound to a missing routine",
       scene(
           R"({"type": "Holder"}, {"type": "Button", "fields": {"on_click": [{"target": "A", "component": "Holder", "routine": "Pong"}]}})"),
       at + R"(, component "Button", field "on_click[0]": Holder has no public routine "Pong")"},
      {"button bound to a component the target lacks",
       scene(
           R"({"type": "Button", "fields": {"on_click": [{"target": "B", "component": "Holder", "routine": "Ping"}]}})"),
       at + R"(, component "Button", field "on_click[0]": object "B" has no component Holder)"},
      {"button passing arguments a routine does not take",
       scene(
           R"({"type": "Holder"}, {"type": "Button", "fields": {"on_click": [{"target": "A", "component": "Holder", "routine": "Ping", "args": [1]}]}})"),
       at + R"(, component "Button", field "on_click[0]": Holder.Ping: expected 0 argument(s), found [1])"},
      {"parent listed after its child", scene("", R"({"name": "C", "parent": "P"}, {"name": "P"})"),
       R"(scene file "levels/s.json", object "C": parent "P" is not an object listed before this one)"},
      {"two objects with one name", scene("", R"({"name": "B"})"),
       R"(scene file "levels/s.json", object "B": two objects share this name)"},
      {"unknown object key", scene("", R"({"name": "C", "postion": [0, 0, 0]})"),
       R"(scene file "levels/s.json", object "C": unknown object key "postion"; did you mean "position"?)"},
  };
  for (const BadScene& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      // First way in: the text becomes a JSON document, and the scene is read from that. The path
      // is passed along for the messages to quote.
      parse_scene(registry(), json::parse(c.document), "levels/s.json");
      // Reached when nothing was thrown; without it a bad scene that loads would pass unnoticed.
      ADD_FAILURE() << "loaded";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The second way in has its own try block, so it is checked even when the first one has
    // already failed. Both are held to the same message, so a change of wording has to be made for
    // both readers.
    try {
      read_scene_text(registry(), c.document, "levels/s.json");
      ADD_FAILURE() << "loaded from the text";
    } catch (const SceneFileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// What reading gives: the scene, field by field, or the kind and text of the error.
template <class Read>
std::string outcome(Read read) {
  // Turns whatever `read` does into one string, so two ways of reading can be compared with a
  // single EXPECT_EQ. Exceptions other than the two caught here pass through and fail the test.
  try {
    const SceneData s = read();
    json out = {{"name", s.name}, {"file", s.file}, {"objects", json::array()}};
    for (const ObjectData& o : s.objects) {
      json components = json::array();
      // A component is written with its type's name and its fields as a JSON object, so the
      // comparison is about content and not about where either reader stored it.
      for (const ComponentData& c : o.components) components.push_back({c.type->name, c.enabled, c.fields.to_object()});
      out["objects"].push_back({o.name, o.tag, o.active, o.parent, Codec<Vec3>::write(o.position),
                                Codec<Vec3>::write(o.rotation), Codec<Vec3>::write(o.scale), components});
    }
    return out.dump();
  } catch (const SceneFileError& e) {
    // The prefix keeps the two kinds of error apart, so readers that agree on the words but throw
    // different types still count as different.
    return std::string("scene error: ") + e.what();
  } catch (const JsonFileError& e) {
    return std::string("json error: ") + e.what();
  }
}

// Reading the text straight into a scene gives exactly what reading its document gives: the same
// scene, or the same first error, whatever the order of keys, repeated keys or the place of a fault.
TEST(SceneFile, ReadingTheTextMatchesReadingTheDocument) {
  // The text field's value is at the sixth level: 58 brackets inside reach 64, 59 one more.
  const std::string deepest = std::string(58, '[') + std::string(58, ']');
  // The six outer levels are the document, its object list, the object, its component list, the
  // component and its fields. So 58 brackets give 6 + 58 = 64 levels and 59 give 65.
  const std::string too_deep = std::string(59, '[') + std::string(59, ']');
  const std::string documents[] = {
      R"({"name": "S", "objects": []})",
      scene(
          R"({"type": "Holder", "fields": {"target": "B", "label": null, "list": ["A", "B"], "count": -3, "speed": 1.5}})",
          R"({"name": "C", "tag": "Enemy", "active": false, "parent": "A", "position": [1, -2, 3.5], "rotation": [0, 0, 90],)"
          R"( "scale": [2, 18446744073709551615, 1e-3], "components": [{"type": "Label", "enabled": false, "fields": {"text": "hi\n\u00e9"}}]})"),
      R"({"objects": [{"components": [{"fields": {"text": "x"}, "type": "Label"}], "name": "A\u0041"}, {"parent": "AA", "name": "B"}], "name": "S"})",
      // Repeated keys: the last one counts.
      R"({"name": "S", "objects": [{"name": "A"}], "objects": []})",
      R"({"name": "S", "objects": [{"name": "A", "name": "B", "position": [1, 2, 3], "position": [4, 5, 6]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "type": "Nope"}]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "fields": {"text": "a", "text": "b"}}]}]})",
      scene(
          R"({"type": "Holder"}, {"type": "Button", "fields": {"on_click": [{"target": "A", "target": "A", "component": "Holder",)"
          R"( "routine": "Ping", "args": []}], "interactable": true, "on_click": [], "interactable": false}})"),
      // Which fault is named when there are several.
      R"({"name": "S", "objects": [{"name": 5}, )",
      R"({"name": "S", "objects": [{"name": "A"}]} x)",
      R"({"objects": [{"name": 5}]})",
      R"({"objects": [{"name": 5}], "name": "S", "zz": 1})",
      scene(R"({"type": "Label", "fields": {"text": 5}})", R"({"name": "C", "zz": 1})"),
      R"({"name": "S", "objects": [{"name": "A"}, {"name": "C", "parent": "A"}, {"name": "A"}]})",
      R"({"name": "S", "objects": [{"name": ""}, {"name": "B", "parent": ""}]})",
      R"({"name": "S", "objects": [{"name": ""}, {"name": ""}]})",
      // Each kind of wrong value, in each place.
      "[1]",
      R"("S")",
      R"({"name": ["S"], "objects": []})",
      R"({"name": "S", "objects": {}})",
      R"({"name": "S", "objects": [3]})",
      R"({"name": "S", "objects": [{"name": null}]})",
      R"({"name": "S", "objects": [{"name": "A", "tag": null}]})",
      R"({"name": "S", "objects": [{"name": "A", "active": "yes"}]})",
      R"({"name": "S", "objects": [{"name": "A", "parent": null}]})",
      R"({"name": "S", "objects": [{"name": "A", "parent": "A"}]})",
      R"({"name": "S", "objects": [{"name": "A", "position": [1, 2]}]})",
      R"({"name": "S", "objects": [{"name": "A", "rotation": [1, 2, 3, 4]}]})",
      R"({"name": "S", "objects": [{"name": "A", "scale": [1, [2], 3]}]})",
      R"({"name": "S", "objects": [{"name": "A", "position": [1, 1e39, 3]}]})",
      R"({"name": "S", "objects": [{"name": "A", "position": [1, 1e400, 3]}]})",
      R"({"name": "S", "objects": [{"name": "A", "position": "0 0 0"}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": {}}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": ["Label"]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"fields": {}}]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": 5}]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "enabled": 1}]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "fields": []}]}]})",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "zz": 1}]}]})",
      // Nesting: 65 levels are refused before anything else, 64 are read.
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "fields": {"text": )" + too_deep +
          "}}]}]}",
      R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Label", "fields": {"text": )" + deepest +
          "}}]}]}",
  };
  for (const std::string& doc : documents) {
    SCOPED_TRACE(doc);
    // The right side uses parse_json_text with the same file name, not plain json::parse as above,
    // because broken JSON is among the documents and its error has to match as well.
    EXPECT_EQ(outcome([&] { return read_scene_text(registry(), doc, "s.json"); }),
              outcome([&] { return parse_scene(registry(), parse_json_text(doc, "s.json"), "s.json"); }));
  }
}

TEST(SceneFile, TheObjectIndexGrowsAndFindsEveryName) {
  // The index is made while the names are still unset, and add() is given just a position. It
  // therefore has to look names up through this vector, not in a copy taken at construction.
  std::vector<ObjectData> objects(1000);
  ObjectIndex index(objects);
  for (int i = 0; i < 1000; ++i) {
    // The name has to be in place before add(i), which reads it to file the object and to detect a
    // repeat.
    objects[static_cast<std::size_t>(i)].name = i ? "O" + std::to_string(i) : "";
    EXPECT_TRUE(index.add(i));
  }
  // Searching again after the last add shows that entries made while the index was small are still
  // found once it has grown.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(index.find(objects[static_cast<std::size_t>(i)].name), i);
  // The names end at "O999", so this is the first one not taken; -1 means not found.
  EXPECT_EQ(index.find("O1000"), -1);
  // The new object lands at position 1000, after 0 to 999. Growing the vector may move its
  // elements, so the index must not depend on their old addresses.
  objects.emplace_back().name = "O7";
  EXPECT_FALSE(index.add(1000));
  // The refused add leaves the first holder of the name in place: "O7" still leads to 7 and not to
  // 1000.
  EXPECT_EQ(index.find("O7"), 7);
}

TEST(Registry, ANameRegisteredTwiceIsRefused) {
  Registry r;
  r.add<Holder>();
  // The first call took the name "Holder" from the type itself. Giving that name to Label clashes
  // although the C++ types differ, since scenes pick a component by name.
  EXPECT_THROW(r.add<Label>("Holder"), std::logic_error);

  // A second field, routine or query of one name on one type would leave the scene's key to
  // whichever comes first.
  const std::vector<std::pair<std::function<void(TypeBuilder<Holder>&)>, std::string>> repeats = {
      {[](auto& b) { b.field("count", &Holder::count).field("count", &Holder::speed); }, "field \"count\""},
      {[](auto& b) { b.routine("Ping", &Holder::Ping).routine("Ping", &Holder::Ping); }, "routine \"Ping\""},
      {[](auto& b) { b.query("Count", &Holder::Count).query("Count", &Holder::Count); }, "query \"Count\""},
  };
  // Each repeat gets a fresh registry, so what one builder took before throwing cannot affect the
  // next. The field case binds "count" first to `count` and then to `speed`, which shows that the
  // name decides and not the member behind it.
  for (const auto& [repeat, what] : repeats) {
    Registry fresh;
    auto builder = fresh.add<Holder>();
    try {
      repeat(builder);
      // Reached when the second registration was accepted; `what` tells which kind of name it was.
      ADD_FAILURE() << what << " taken twice";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(e.what(), "component type \"Holder\": " + what + " registered twice");
    }
  }
  // The same name as a field and as a routine is two different things.
  Registry both;
  // Names are kept apart by kind: the field "Ping" leads to `count` and the routine "Ping" to the
  // method, without a clash.
  EXPECT_NO_THROW(both.add<Holder>().field("Ping", &Holder::count).routine("Ping", &Holder::Ping));
}

TEST(Registry, TheSchemaCarriesTheDescriptionsOfTypesAndFields) {
  Registry r;
  // doc() describes the type, and the third argument of field() describes that field; the schema
  // has to carry both.
  r.add<Holder>().doc("holds things").field("count", &Holder::count, "how many");
  r.finish();
  const json schema = scene_schema(r);
  // Holder is the one type added to this registry, without register_parts(), so its variant can be
  // taken at index 0 without a search.
  const json& variant = schema["properties"]["objects"]["items"]["properties"]["components"]["items"]["oneOf"][0];
  EXPECT_EQ(variant["description"], "holds things");
  EXPECT_EQ(variant["properties"]["fields"]["properties"]["count"]["description"], "how many");
}

// GoogleTest makes a new fixture object for each test, so each test starts with its own folder,
// and files written by one are not seen by another.
class BuildFiles : public ::testing::Test {
 protected:
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next load. Opening it empties an existing file, so writing a name again replaces
  // its content.
  void write(const std::string& name, const std::string& text) { std::ofstream(folder.path() + "/" + name) << text; }
  // Loads the whole build again from build.json on each call, so the result reflects the files as
  // they are at that moment.
  std::string load_error() { return testing::build_error(registry(), folder.path() + "/build.json"); }
  testing::TempFolder folder;
};

// The steps share one folder, and each changes just the files it needs, so they depend on their
// order: a step moved elsewhere would meet other leftovers and perhaps another error.
TEST_F(BuildFiles, BadJsonMissingFilesAndBadScenesFailTheWholeBuild) {
  const std::string dir = folder.path();
  write("build.json", R"({"name": "game", "scenes": ["menu.json", "level.json"]})");
  write("menu.json", R"({"name": "Menu", "objects": []})");
  // The text stops inside the open list. It is 31 characters long, so the parser reports column
  // 32, just past its end.
  write("level.json", R"({"name": "Level1", "objects": [)");
  // rfind(text, 0) == 0 asks whether the message starts with the text. The path, line and column
  // are fixed this way, while the parser's own words after them may vary. The message is printed
  // in full on failure.
  EXPECT_EQ(load_error().rfind(dir + "/level.json:1:32: not valid JSON", 0), 0u) << load_error();

  std::filesystem::remove(dir + "/level.json");
  EXPECT_EQ(load_error(), "cannot open scene file \"" + dir + "/level.json\"");

  // build.json lists plain file names, yet the error gives the path inside the folder: entries are
  // resolved against the place of the build file.
  write("level.json", scene(R"({"type": "Nope"})"));
  EXPECT_EQ(load_error(), "scene file \"" + dir +
                              "/level.json\", object \"A\", component \"Nope\": no component type named \"Nope\"");

  // Each scene is valid by itself and the clash lies between the two, so the error names
  // build.json and neither of the scene files.
  write("level.json", R"({"name": "Menu", "objects": []})");
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/build.json\": two scenes are named \"Menu\"");

  // level.json still holds the second "Menu", but it is no longer listed, so the entry 7 is the
  // fault reported.
  write("build.json", R"({"name": "game", "scenes": ["menu.json", 7]})");
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/build.json\": scene entries are file paths, found 7");

  write("build.json", R"({"name": 5, "scenes": ["menu.json"]})");
  EXPECT_EQ(load_error(), "scene file \"" + dir + "/build.json\": \"name\" must be a text, found 5");

  write("build.json", "not json");
  EXPECT_EQ(load_error().rfind(dir + "/build.json:1:1: not valid JSON", 0), 0u) << load_error();

  // Both files have to be written again: build.json was left as broken text, and level.json still
  // carries the repeated name. The load that follows shows that the same folder works once its
  // files are sound.
  write("build.json", R"({"name": "game", "scenes": ["menu.json", "level.json"]})");
  write("level.json", scene(R"({"type": "Holder", "fields": {"target": "B", "label": null}})"));
  const Build build = load_build(registry(), dir + "/build.json");
  // ASSERT stops the test here on a wrong count, before the scenes are looked up.
  ASSERT_EQ(build.scenes.size(), 2u);
  // A scene is found by the name inside its file, which scene() sets to "S", and not by
  // "level.json". Positions follow the list in build.json from zero, so the menu is 0 and this one
  // is 1.
  EXPECT_EQ(build.index_of("S"), 1);
}

}  // namespace
}  // namespace gv
