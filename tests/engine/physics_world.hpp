#pragma once
// The 2D world's tests: a registry with the parts, the pickups and a contact logger, scenes of
// static triggers and a kinematic hero, and a small driver.
#include <string>

#include "support/test_game.hpp"
#include "support/told.hpp"

namespace gv {

void register_collectibles(Registry& r);
void register_combat(Registry& r);

namespace physics_testing {

using testing::TestGame;
using testing::Told;

inline const Registry& physics_registry() {
  static const Registry r = [] {
    Registry r;
    register_parts(r);
    register_collectibles(r);
    register_combat(r);
    r.add<Told>();
    r.finish();
    return r;
  }();
  return r;
}

inline std::string scene(const std::string& objects) { return R"({"name": "S", "objects": [)" + objects + "]}"; }

// A kinematic hero moved by its transform, waiting far off, and static triggers; all of them log.
inline const char* kHero =
    R"({"name": "Hero", "tag": "Player", "position": [-50, 0, 0], "components": [{"type": "BoxCollider2D"}, {"type": "Told"},
        {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}]})";
inline std::string trigger(const std::string& name, float x, float y = 0, const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true}}, {"type": "Told"})" + extra +
         "]}";
}

struct World {
  TestGame g;
  explicit World(const std::string& objects) : g({scene(objects)}, physics_registry()) { g.start("S"); }
  GameObject& at(const std::string& name, float x, float y = 0) {
    GameObject& o = g.object(name);
    o.transform().set_position({x, y, 0});
    return o;
  }
  // Moves the object by `step` along x each frame until it reaches `x`.
  void walk(const std::string& name, float x, float step = 0.25f) {
    Transform& t = g.object(name).transform();
    while (t.position().x < x) {
      t.set_position(move_towards(t.position(), {x, t.position().y, 0}, step));
      g.frames(1);
    }
    g.frames(1);
  }
};

}  // namespace physics_testing

}  // namespace gv
