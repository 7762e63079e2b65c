// Steps on where things are: place an object, walk it to a point, give a body a velocity, set
// the 2D world's step and gravity; expect the contacts of the latest frame (expect_transform,
// among the media steps, tells where things are).
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "platform/engine/parts.hpp"
#include "scenario/state.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

// [x, y] or [x, y, z] of finite numbers that a float holds; z stays unset with two.
struct Point {
  float x = 0, y = 0;
  std::optional<float> z;
};

Point point(StepArgs& a, const char* key) {
  const json j = a.optional_value(key).value_or(json());
  auto fits = [](const json& n) {
    return n.is_number() && std::isfinite(n.get<double>()) && std::fabs(n.get<double>()) <= FLT_MAX;
  };
  if (!j.is_array() || j.size() < 2 || j.size() > 3 || !std::all_of(j.begin(), j.end(), fits))
    a.fail("\"" + std::string(key) + "\" must be [x, y] or [x, y, z], found " + brief(j));
  Point p{j[0].get<float>(), j[1].get<float>(), {}};
  if (j.size() == 3) p.z = j[2].get<float>();
  return p;
}

Vec3 with(const Point& p, Vec3 now) { return {p.x, p.y, p.z.value_or(now.z)}; }

Action place(StepArgs& a) {
  const std::string object = a.text("object");
  const Point to = point(a, "position");
  return [object, to](Run& run) {
    Transform& t = run.object(object).transform();
    t.set_position(with(to, t.position()));
  };
}

// Walks the object toward the point, a frame at a time, at `speed` units per second of scaled
// time: by its transform, or, for a dynamic body, by its velocity, so that solids stop it. Ends
// when it is there, or when a frame brought it no nearer.
Action move_to(StepArgs& a) {
  const std::string object = a.text("object");
  const Point to = point(a, "position");
  const double speed = a.number("speed", 0, false);
  return [object, to, speed](Run& run) {
    Game& game = run.game();
    auto body = [&]() -> Rigidbody2D* {
      auto* rb = run.object(object).get_component<Rigidbody2D>();
      return rb && rb->live() && rb->body_type() == BodyType::Dynamic ? rb : nullptr;
    };
    float before = FLT_MAX;
    for (;;) {
      Transform& t = run.object(object).transform();
      const Vec3 target = with(to, t.position());
      const float left = (target - t.position()).length();
      if (left < 1e-4f || before - left < 1e-5f) break;
      before = left;
      if (game.time_scale() <= 0)
        throw ScenarioError("game time stands still (time scale " + number_text(game.time_scale()) +
                            "), so nothing moves");
      const float step = static_cast<float>(speed * game.delta_time());
      if (Rigidbody2D* rb = body()) {
        // As fast as asked, but no further than the point in one frame.
        const float pace = std::min(static_cast<float>(speed), left / static_cast<float>(game.delta_time()));
        rb->set_velocity((target - t.position()) * (pace / left));
      } else {
        t.set_position(move_towards(t.position(), target, step));
      }
      run.frames(1);
    }
    if (Rigidbody2D* rb = body()) rb->set_velocity({});
  };
}

Action set_velocity(StepArgs& a) {
  const std::string object = a.text("object");
  const Point v = point(a, "velocity");
  return [object, v](Run& run) { run.part<Rigidbody2D>(object).set_velocity({v.x, v.y, 0}); };
}

Action physics(StepArgs& a) {
  std::optional<double> step;
  if (a.has("fixed_step")) step = a.number("fixed_step", 0, false);
  std::optional<Point> gravity;
  if (a.has("gravity")) gravity = point(a, "gravity");
  if (!step && !gravity) a.fail("give \"fixed_step\" (seconds) or \"gravity\" ([x, y]), or both");
  return [step, gravity](Run& run) {
    if (step) run.game().physics().set_fixed_step(*step);
    if (gravity) run.game().physics().set_gravity({gravity->x, gravity->y, 0});
  };
}

Action expect_contacts(StepArgs& a) {
  const json expected = a.optional_value("contacts").value_or(json());
  auto item_ok = [](const json& c) {
    if (!c.is_object() || c.size() != 3) return false;
    for (const char* k : {"kind", "object", "other"})
      if (!c.contains(k) || !c[k].is_string()) return false;
    const std::string kind = c["kind"];
    return kind == "trigger_enter" || kind == "trigger_exit" || kind == "collision_enter";
  };
  if (!expected.is_array() || !std::all_of(expected.begin(), expected.end(), item_ok))
    a.fail(
        "\"contacts\" must be a list of {\"kind\": trigger_enter, trigger_exit or collision_enter, \"object\", "
        "\"other\"}");
  return [expected](Run& run) {
    const json found = contacts_json(run.game().physics().last_contacts());
    if (found != expected) throw ExpectationFailed("contacts told in the latest frame", show(expected), show(found));
  };
}

}  // namespace

void add_physics_steps(StepTable& t) {
  t.add({"place", Timing::now, place});
  t.add({"move_to", Timing::frames, move_to});
  t.add({"set_velocity", Timing::now, set_velocity});
  t.add({"physics", Timing::now, physics});
  t.add({"expect_contacts", Timing::expects, expect_contacts});
}

}  // namespace gv::scenario
