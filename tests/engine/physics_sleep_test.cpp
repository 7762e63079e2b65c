// Resting bodies sleep: what wakes them, and that leaving out the steps of a world at rest
// changes nothing that can be seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "engine/physics_world.hpp"

namespace gv {

namespace {

using namespace physics_testing;

// A body at rest sleeps; whatever is changed by hand around it wakes it, so it moves and meets
// as it would have awake.
TEST(Physics, ARestingBodyWakesForWhatIsChangedByHand) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
    float min_fall;  // how far the ball drops in the next 30 frames (negative: it rises)
    std::vector<std::string> told;
  };
  const std::vector<Case> cases = {
      {"floor hidden", [](World& w) { w.g.object("Floor").set_active(false); }, 1, {}},
      {"floor destroyed", [](World& w) { w.g.object("Floor").destroy(); }, 1, {}},
      {"floor moved", [](World& w) { w.at("Floor", 0, -3); }, 1, {}},
      {"floor shrunk",
       [](World& w) {
         w.g.object("Floor").transform().set_local_scale({1, 0.01f, 1});
       },
       0.3f,
       {"Ball hit Floor", "Floor hit Ball"}},
      {"gravity turned",
       [](World& w) {
         w.g.game().physics().set_gravity({0, 9.81f, 0});
       },
       -1,
       {}},
      {"pushed",
       [](World& w) {
         w.g.component<Rigidbody2D>("Ball").set_velocity({0, 5, 0});
       },
       -1,
       {}},
      {"trigger brought", [](World& w) { w.at("T", 0, 1); }, 0, {"Ball enter T", "T enter Ball"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w(
        R"({"name": "Ball", "position": [0, 3, 0], "components": [{"type": "CircleCollider2D", "fields": {"radius": 0.5}},
                {"type": "Rigidbody2D"}, {"type": "Told"}]},
               {"name": "Floor", "components": [{"type": "BoxCollider2D", "fields": {"size": [10, 1, 0]}}, {"type": "Told"}]},)" +
        trigger("T", 20));
    w.g.frames(120);
    w.g.new_lines();
    const float rest = w.g.object("Ball").transform().position().y;
    c.change(w);
    w.g.frames(30);
    const float fall = rest - w.g.object("Ball").transform().position().y;
    if (c.min_fall > 0) {
      EXPECT_GT(fall, c.min_fall);
    } else if (c.min_fall < 0) {
      EXPECT_LT(fall, c.min_fall);
    } else {
      EXPECT_NEAR(fall, 0, 0.02f);
    }
    EXPECT_EQ(w.g.new_lines(), c.told);
  }
}

// A ball resting on a floor inside a trigger, a crate beside it, a kinematic lift at rest and a
// hidden crate above the ball; by frame 120 every body sleeps. Each case changes the scene by hand
// from then on, and a world that takes every step must move and tell exactly what one that leaves
// out the idle steps does, frame by frame, to the last bit.
TEST(Physics, LeavingOutTheStepsOfAWorldAtRestChangesNothing) {
  const std::string objects =
      R"({"name": "Ball", "position": [0, 3, 0], "components": [{"type": "CircleCollider2D", "fields": {"radius": 0.5}},
          {"type": "Rigidbody2D"}, {"type": "Told"}]},
         {"name": "Crate", "position": [3, 2, 0], "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D"}, {"type": "Told"}]},
         {"name": "Drop", "active": false, "position": [0, 5, 0], "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D"},
          {"type": "Told"}]},
         {"name": "Lift", "position": [-3, 1, 0], "components": [{"type": "BoxCollider2D"}, {"type": "Told"},
          {"type": "Rigidbody2D", "fields": {"body_type": "Kinematic"}}]},
         {"name": "Floor", "components": [{"type": "BoxCollider2D", "fields": {"size": [12, 1, 0]}}, {"type": "Told"}]},)" +
      trigger("Zone", 0, 1) + ", " + trigger("T", 20);
  const std::vector<std::string> names = {"Ball", "Crate", "Drop", "Lift", "Floor", "Zone", "T"};
  using Act = std::function<void(World&)>;
  auto push = [](World& w) { w.g.component<Rigidbody2D>("Ball").set_velocity({0, 5, 0}); };
  struct Case {
    const char* name;
    std::vector<std::pair<int, Act>> acts;  // frame after 120, change
  };
  const std::vector<Case> cases = {
      {"left alone", {}},
      {"floor hidden", {{0, [](World& w) { w.g.object("Floor").set_active(false); }}}},
      {"floor moved", {{0, [](World& w) { w.at("Floor", 0.5f, -0.2f); }}}},
      {"ball pushed", {{0, push}}},
      {"gravity turned",
       {{0,
         [](World& w) {
           w.g.game().physics().set_gravity({2, -9.81f, 0});
         }}}},
      {"trigger brought onto the ball", {{0, [](World& w) { w.at("T", 0.3f, 1); }}}},
      {"ball carried out of its trigger", {{0, [](World& w) { w.at("Ball", 6, 3); }}}},
      {"crate shown above the ball", {{0, [](World& w) { w.g.object("Drop").set_active(true); }}}},
      {"lift given a speed",
       {{0,
         [](World& w) {
           w.g.component<Rigidbody2D>("Lift").set_velocity({2, 0, 0});
         }}}},
      {"lift put onto the ball", {{0, [](World& w) { w.at("Lift", 0.4f, 1.2f); }}}},
      {"fixed step changed, then the ball pushed",
       {{0, [](World& w) { w.g.game().physics().set_fixed_step(1.0 / 30); }}, {20, push}}},
      {"time stopped, then the ball pushed and time resumed",
       {{0, [](World& w) { w.g.game().set_time_scale(0); }},
        {10, push},
        {20, [](World& w) { w.g.game().set_time_scale(1); }}}},
      {"pushed twice, resting between", {{0, push}, {150, push}}},
  };
  // Every frame: each object's pose and velocity, bit for bit, the contacts of the frame and what was
  // told.
  auto trace = [&](const Case& c, bool step_when_idle) {
    World w(objects);
    w.g.game().physics().set_step_when_idle(step_when_idle);
    std::vector<std::string> lines;
    for (int f = 1; f < 120 + 300; ++f) {
      if (f == 120) {
        EXPECT_TRUE(w.g.game().physics().resting()) << "the scene should be asleep by now";
      }
      for (const auto& [at, act] : c.acts)
        if (f == 120 + at) act(w);
      w.g.frames(1);
      for (const std::string& n : names) {
        const Transform& t = w.g.object(n).transform();
        char pose[128];
        std::snprintf(pose, sizeof pose, "%d %s %a %a %a", f, n.c_str(), t.position().x, t.position().y,
                      t.euler_angles().z);
        lines.emplace_back(pose);
        if (const auto* rb = w.g.object(n).get_component<Rigidbody2D>()) {
          std::snprintf(pose, sizeof pose, " velocity %a %a", rb->velocity().x, rb->velocity().y);
          lines.back() += pose;
        }
      }
      for (const ContactRecord& r : w.g.game().physics().last_contacts())
        lines.push_back(r.kind + " " + r.receiver + " " + r.other);
      for (std::string& l : w.g.new_lines()) lines.push_back(std::move(l));
    }
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> stepped = trace(c, true), skipped = trace(c, false);
    const auto [a, b] = std::mismatch(stepped.begin(), stepped.end(), skipped.begin(), skipped.end());
    EXPECT_TRUE(a == stepped.end() && b == skipped.end())
        << "taking every step: " << (a == stepped.end() ? "(end)" : *a)
        << "\nleaving idle ones out: " << (b == skipped.end() ? "(end)" : *b);
  }
}

}  // namespace
}  // namespace gv
