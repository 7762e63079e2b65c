#pragma once
// The 2D world of one running game, on Box2D. Game owns it and runs it in the contacts phase of
// every frame (docs/engine.md, "2D physics"):
//   1. colliders and bodies changed since the last frame are rebuilt (a removed one ends its
//      contacts with an exit told to the side that remains);
//   2. transforms moved since the last frame are written to their bodies;
//   3. the world takes as many fixed steps as the frame's scaled time holds;
//   4. dynamic and kinematic bodies are read back into their transforms;
//   5. the contacts that began and ended are queued for the contacts phase, in a fixed order:
//      by step, then by the pair's colliders in the order they joined the world.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/handle.hpp"
#include "platform/engine/math.hpp"

class b2World;

namespace gv {

class Game;
class GameObject;
class ColliderPart;
class Rigidbody2D;
struct ContactEvent;
struct Node;

// One contact as told to one object, for expectations and the state dump.
struct ContactRecord {
  std::string kind;      // "trigger_enter", "trigger_exit", "collision_enter"
  std::string receiver;  // the object told
  std::string other;     // the other collider's object
};

class Physics2D {
 public:
  explicit Physics2D(Game& game);
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // Seconds of scaled time per step (default 1/60); a frame takes at most max_steps steps.
  void set_fixed_step(double seconds);
  double fixed_step() const { return fixed_step_; }
  static constexpr int max_steps = 8;
  // The most contacts (touching pairs of colliders, triggers included) the world keeps at once.
  // A level has tens; colliders piled on one spot ask for their count squared, and with it for
  // time and memory without bound. A step that would go past it makes no further contact and
  // ends the frame with a GameError, in this frame and every later one.
  static constexpr int max_contacts = 10'000;
  void set_gravity(Vec3 g);
  Vec3 gravity() const { return gravity_; }
  // A step with no awake body and nothing changed by hand since the previous step changes
  // nothing, so it is left out. With `true` every step is taken anyway: tests compare the two.
  void set_step_when_idle(bool step) { step_when_idle_ = step; }
  // No dynamic or kinematic body is awake.
  bool resting() const;

  // The frame's part of the contacts phase (steps 1 to 5 above).
  void frame();
  // The contacts told in the latest frame that ran, in the order told (geometry only; injected
  // contacts are not among them).
  const std::vector<ContactRecord>& last_contacts() const { return last_contacts_; }

  // Box2D's world itself, to be looked at only: the benchmarks copy its bodies into a bare world.
  const b2World& box2d() const;

  // The objects whose colliders touch `c` now, in the order their colliders joined the world.
  std::vector<std::string> touching(const ColliderPart& c) const;

  // ---- called by the parts (colliders.cpp) and transforms ----
  void attach(ColliderPart& c);
  void detach(ColliderPart& c);
  void reshape(ColliderPart& c);
  // Removes the collider now; with `tell`, the exits it ends are told at once to the other side.
  void forget(ColliderPart& c, bool tell);
  void attach(Rigidbody2D& b);
  void detach(Rigidbody2D& b);
  void body_changed(Rigidbody2D& b);
  // A new velocity only: a built body takes it at once, as the next rebuild would have set it.
  void velocity_changed(Rigidbody2D& b);
  void forget(Rigidbody2D& b, bool tell);
  void moved(const GameObject& o);

  struct Impl;  // Box2D and the bookkeeping (world.cpp)

 private:
  void queue(const std::vector<ContactEvent>& events);
  // The node a body keeps while the world holds it; null otherwise.
  static Node* held_node(const Rigidbody2D& b);
  void tell_now(const std::vector<ContactEvent>& events);
  Game& game_;
  double fixed_step_ = 1.0 / 60.0;
  double accumulated_ = 0;
  bool step_when_idle_ = false;
  Vec3 gravity_{0, -9.81f, 0};
  std::unique_ptr<Impl> impl_;  // after gravity_, which it is made with
  std::vector<ContactRecord> last_contacts_;
};

}  // namespace gv
