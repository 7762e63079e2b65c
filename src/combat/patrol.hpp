#pragma once
// Waypoint patrol: every frame the object moves toward its target waypoint by at most
// speed × scaled frame time; a frame that finds it already there advances the index and, after
// what the patroller adds on arrival, aims at the waypoint of that index. The running creature,
// the boss's plain patroller, the phase movers and the ending all patrol so.
#include <cstdint>

#include "platform/engine/component.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/ref.hpp"

namespace gv {

class WaypointPatrol : public Component {
 public:
  // Editor-set (each patroller registers them under its own names).
  RefList<Transform> waypoints;
  // State.
  Ref<Transform> target;
  std::int32_t index = 0;

  void update() override;

 protected:
  void aim_first() { target = &waypoints.at(0); }
  virtual float speed() const = 0;
  // Runs on arrival, `index` already advanced; `lap_end` when it has just become the number of
  // waypoints (the patroller puts it back to 0).
  virtual void arrived(bool lap_end) = 0;
};

}  // namespace gv
