// References to transforms and ordered lists of references, as scene files set them: resolved
// to the named objects, written back as names, and failing with the component, field and index.
#include <gtest/gtest.h>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

// Neither member has a value set in the class, which "Empty" relies on: its scene entry gives no
// fields, so `target` stays unset and `points` holds nothing.
class Walker : public Component {
 public:
  Ref<Transform> target;
  RefList<Transform> points;
};

const Registry& registry() {
  // Built on the first call and shared by the tests after that; the lambda lets the registry be
  // filled and finished before it becomes const.
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    r.add<Walker>().field("target", &Walker::target).field("points", &Walker::points);
    r.finish();
    return r;
  }();
  return r;
}

// "W" names P1 and P2 before they are listed, so references have to be resolved once the objects
// are known. A parent is stricter and stands before its child, as "Holder" does. P1 appears twice
// in `points` to show that a list keeps repeats.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "W", "components": [{"type": "Walker", "fields": {"target": "P2", "points": ["P1", "P2", "P1"]}}]},
  {"name": "Empty", "components": [{"type": "Walker"}]},
  {"name": "P1", "position": [1, 2, 3]},
  {"name": "Holder", "position": [10, 0, 0]},
  {"name": "P2", "parent": "Holder", "position": [0, 5, 0]}]})";

// Gives the message of a MissingReference. An exception of another type passes through and fails
// the test, and "no failure" makes a missing throw show up in the comparison.
std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const MissingReference& e) {
    return e.what();
  }
  return "no failure";
}

TEST(References, SceneFilesSetTransformsAndWaypointListsInOrder) {
  testing::TestGame g({kScene}, registry());
  g.start("S");
  const Walker& w = g.component<Walker>("W");
  // Compares addresses, so the reference has to lead to the object's own transform and not to an
  // equal copy.
  EXPECT_EQ(&*w.target, &g.object("P2").transform());
  ASSERT_EQ(w.points.size(), 3);
  EXPECT_EQ(w.points.at(0).position(), (Vec3{1, 2, 3}));
  EXPECT_EQ(w.points.at(1).position(), (Vec3{10, 5, 0}));  // world position, through its parent
  EXPECT_EQ(&w.points.at(2), &w.points.at(0));
  const FieldDesc& points = *w.type().field("points");
  EXPECT_EQ(points.kind, "list of transform");
  // Writing goes from the live references back to names, and the order and the repeated P1 survive
  // the round trip.
  EXPECT_EQ(points.write(w), json::parse(R"(["P1", "P2", "P1"])"));
  EXPECT_EQ(w.type().field("target")->write(w), "P2");
}

TEST(References, ListFailuresNameComponentFieldAndIndex) {
  testing::TestGame g({kScene}, registry());
  g.start("S");
  const Walker& w = g.component<Walker>("W");
  const Walker& empty = g.component<Walker>("Empty");
  EXPECT_EQ(failure([&] { empty.points.at(0); }), "Walker.points on 'Empty' has no item 0 (it holds 0)");
  EXPECT_EQ(failure([&] { w.points.at(3); }), "Walker.points on 'W' has no item 3 (it holds 3)");
  // A negative index is refused like one past the end, and the message keeps its sign.
  EXPECT_EQ(failure([&] { w.points.at(-1); }), "Walker.points on 'W' has no item -1 (it holds 3)");
  EXPECT_EQ(failure([&] { (void)empty.target->position(); }), "Walker.target on 'Empty' is not set");

  g.object("Holder").destroy();  // takes P2 with it
  // The checks run a frame after destroy(), so they say nothing about what a reference gives in
  // between.
  g.frames(1);
  // The list does not shrink: item 1 stays as a slot that reports its lost object, so item 2 keeps
  // its index.
  EXPECT_EQ(failure([&] { w.points.at(1); }), "Walker.points on 'W' item 1 refers to a destroyed object");
  EXPECT_EQ(failure([&] { (void)w.target->position(); }), "Walker.target on 'W' refers to a destroyed object");
  EXPECT_EQ(w.points.at(2).position(), (Vec3{1, 2, 3}));  // the others stay
  // P1 is listed without a parent. The error has to be a MissingReference too, since failure()
  // catches no other type.
  EXPECT_EQ(failure([&] { g.object("P1").transform().require_parent(); }), "'P1' has no parent");
}

TEST(References, ChecksAndSchemaOfTransformFields) {
  // Loads a scene with an object "P" and a Walker on "W" that has the given fields, and returns
  // the error text or "loaded". The scene is handed over as text, and the messages call it
  // "scene0".
  const auto bad = [](const std::string& fields) {
    try {
      testing::build_of(
          {R"({"name": "S", "objects": [{"name": "P"}, {"name": "W", "components": [{"type": "Walker", "fields": )" +
           fields + "}]}]}"},
          registry());
    } catch (const SceneFileError& e) {
      return std::string(e.what());
    }
    return std::string("loaded");
  };
  // "P" resolves and "Q" does not, so the error names item 1, counting from zero.
  EXPECT_EQ(bad(R"({"points": ["P", "Q"]})"),
            R"(scene file "scene0", object "W", component "Walker", field "points": item 1: no object named "Q")");
  EXPECT_EQ(
      bad(R"({"target": 3})"),
      R"(scene file "scene0", object "W", component "Walker", field "target": expected an object name or null, found 3)");
  // A single name is not taken as a list of one.
  EXPECT_EQ(bad(R"({"points": "P"})"),
            R"(scene file "scene0", object "W", component "Walker", field "points": expected a list, found "P")");
  EXPECT_EQ(bad(R"({"points": [], "target": null})"), "loaded");

  // The schema describes what the fields name.
  const json schema = scene_schema(registry());
  const json& variants = schema["properties"]["objects"]["items"]["properties"]["components"]["items"]["oneOf"];
  // Without this count the loop would pass when no variant is a Walker, as its checks would not
  // run. It also catches a type described twice.
  int found = 0;
  for (const json& v : variants) {
    if (v["properties"]["type"]["const"] != "Walker") continue;
    ++found;
    const json& fields = v["properties"]["fields"]["properties"];
    EXPECT_EQ(fields["points"]["type"], "array");
    EXPECT_EQ(fields["points"]["items"]["description"], "name of a scene object (its transform)");
    EXPECT_EQ(fields["target"]["description"], "name of a scene object (its transform)");
  }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace gv
