/*
 * Gives a patroller one action per frame: a step toward its target or, once there, the choice of
 * the next waypoint.
 */
#include "combat/patrol.hpp"

#include "platform/engine/game.hpp"

namespace gv {

void WaypointPatrol::update() {
  Transform& self = object().transform();
  const Vec3 goal = target->position();
  if (!approximately(self.position(), goal)) {
    self.set_position(move_towards(self.position(), goal, speed() * static_cast<float>(game().delta_time())));
    return;
  }
  index += 1;
  arrived(index >= waypoints.size());
  // Must follow arrived(), which wraps `index` at a lap's end; before that it is out of range.
  target = &waypoints.at(index);
}

}  // namespace gv
