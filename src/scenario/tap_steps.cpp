// Touches as a finger makes them: `tap` at a point of the screen, or at the centre of an object's
// rectangle, reaching the topmost raycast target there; delivered in the next frame, with presses.
#include <array>
#include <cmath>
#include <optional>

#include "platform/engine/screen.hpp"
#include "scenario/steps.hpp"

namespace gv::scenario {

namespace {

Action tap(StepArgs& a) {
  std::optional<std::array<float, 2>> at;
  if (auto j = a.optional_value("at")) {
    const auto number = [](const json& n) {
      return n.is_number() && std::isfinite(n.get<double>()) && std::fabs(n.get<double>()) < 1e7;
    };
    if (!j->is_array() || j->size() != 2 || !number((*j)[0]) || !number((*j)[1]))
      a.fail("\"at\" must be two numbers [x, y] in pixels of the reference resolution, found " + brief(*j));
    at = std::array<float, 2>{(*j)[0].get<float>(), (*j)[1].get<float>()};
  }
  const std::optional<std::string> object = a.optional_text("object");
  if (at.has_value() == object.has_value()) a.fail("a tap needs either \"at\" or \"object\"");
  // "presses": the object the tap must press, or null for a tap that presses nothing.
  std::optional<json> presses = a.optional_value("presses");
  if (presses && !presses->is_null() && !presses->is_string())
    a.fail("\"presses\" is an object's name or null, found " + brief(*presses));
  return [at, object, presses](Run& run) {
    Vec2 point;
    std::optional<Hit> found;
    if (at) {
      point = {(*at)[0], (*at)[1]};
      found = hit_at(run.game(), point.x, point.y);
    } else {
      found = hit_at_centre(run.game(), run.object(*object), point);
      if (!found)
        throw ScenarioError("object \"" + *object + "\" stands under no canvas: it has no place on the screen to tap");
    }
    const Hit hit = *found;
    const float x = point.x, y = point.y;
    if (presses) {
      const json made = hit.pressed ? json(hit.handler->name()) : json(nullptr);
      if (made != *presses)
        throw ExpectationFailed("a tap at [" + number_text(x) + ", " + number_text(y) + "]",
                                presses->is_null() ? "no press" : "a press of \"" + presses->get<std::string>() + "\"",
                                "it reaches " + received(hit));
    }
    if (hit.pressed) run.game().queue_press(*hit.handler);
  };
}

}  // namespace

void add_tap_steps(StepTable& t) { t.add({"tap", Timing::queued, tap, Phase::calls, true}); }

}  // namespace gv::scenario
