#pragma once
// Inside the 2D world: Box2D, one node per object with colliders or a body, and the contact
// listener. Only the physics room includes this.
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/game.hpp"
#include "platform/engine/physics/colliders.hpp"
#include "platform/engine/physics/world.hpp"

namespace gv {

struct Node;

// One collider in the world. Its serial (the order it first joined the world) orders contacts.
struct Shape {
  ColliderPart* part = nullptr;
  Node* node = nullptr;
  std::uint64_t serial = 0;
  b2Fixture* fixture = nullptr;
  b2Fixture* probe = nullptr;  // its sensor copy on the node's probe body
  bool live = false;           // wanted in the world (enabled, awake, object active)
  bool dirty = false;          // to be rebuilt in the next frame
  bool built_trigger = false;  // whether the built fixture is a trigger
  bool leaving = false;        // its fixtures are going: its own object is not told the exits
  bool carrying = false;       // its fixtures are rebuilt as they were: its contacts go on
};

// The pose of an object in the plane: world position, rotation about Z (radians), and its scale
// along its own x and y.
struct Pose {
  b2Vec2 position;
  float angle;
  b2Vec2 scale{1, 1};
};

// One object with colliders or a body. Box2D walks every body at every step, so static colliders
// share one ground body, their shapes placed where their object stands; a static object that is
// moved later gets a body of its own. Box2D pairs a kinematic body only with dynamic ones, yet
// a kinematic collider must meet static and kinematic triggers too: a kinematic node carries a
// probe, a dynamic body without gravity holding trigger copies of its colliders, kept on the
// kinematic body's pose and paired (by the filter) only with static colliders and other probes.
struct Node {
  const GameObject* object = nullptr;
  Handle handle;
  b2Body* body = nullptr;
  b2Body* probe = nullptr;
  BodyType built = BodyType::Static;
  bool own_static = false;   // static, on a body of its own since it was first moved
  Pose ground_pose{};        // where its shapes were put on the ground body
  b2Vec2 built_scale{1, 1};  // the scale its shapes were made at
  Rigidbody2D* rb = nullptr;
  bool rb_live = false;
  bool settings_dirty = false;
  bool queued = false;         // in the rebuild list
  std::vector<Shape*> shapes;  // in the order they joined
};

// A contact that began or ended, between the colliders `a` and `b` (a joined the world first).
struct ContactEvent {
  Game::ContactKind kind;
  Handle a, b;
  std::uint64_t serial_a, serial_b;
  bool tell_a, tell_b;
  int step;
  std::uint32_t seq;
};

struct Physics2D::Impl : b2ContactListener, b2ContactFilter {
  explicit Impl(Vec3 gravity);

  b2World world;
  std::unordered_map<const GameObject*, std::unique_ptr<Node>> nodes;  // looked up, never walked
  std::unordered_map<const ColliderPart*, std::unique_ptr<Shape>> shapes;
  std::vector<Node*> rebuild;  // nodes changed since the last frame, in the order they changed
  std::vector<Node*> moving;   // dynamic and kinematic nodes, in the order they were built
  std::vector<Handle> moved;   // objects whose transform was set since the last frame
  std::vector<ContactEvent> events;
  // What a frame takes from the lists above, and its walk of children: kept, so that their room
  // is reused and a frame allocates nothing once they have grown.
  std::vector<Node*> rebuilding;
  std::vector<Handle> moved_taken;
  std::vector<const GameObject*> stack;
  std::vector<ContactEvent> told;
  // Contacts of colliders rebuilt as they were (a new body for the same shapes), held until the
  // next step tells whether they go on (their begin is then not told) or really ended.
  struct Carried {
    ContactEvent exit;
    bool trigger;
  };
  std::vector<Carried> carried;
  b2Body* ground = nullptr;
  std::uint64_t next_serial = 1;
  int step = 0;
  std::uint32_t seq = 0;
  // Resting bodies sleep, and Box2D wakes them only for what it moves itself: whatever is changed
  // by hand (a body, fixture, pose or gravity) sets this, and the next frame wakes every body.
  bool stirred = false;
  // Something was changed by hand since the last step taken (the wake above, a new fixed step, a
  // probe put back on its body): the next step is taken even with every body asleep, since it
  // finds new pairs, and Box2D keeps the step length for the next one's warm start.
  bool changed = false;
  // A pair was refused since the world held max_contacts (ShouldCollide).
  bool over_contacts = false;
  // The object whose transform the read-back is writing, when that write needs no placing in the
  // next frame (see read_back): its move is not listed.
  const GameObject* reading_back = nullptr;

  Node& node_of(const GameObject& o);
  void queue(Node& n);
  void build(Node& n);
  void place(Node& n);
  // False, with the body put back where its object is and at rest, when the step left it at a
  // position or velocity that is not a finite number.
  bool read_back(Node& n);
  void drop_node_if_empty(Node& n);
  void sorted_events(std::vector<ContactEvent>& out);
  void destroy_fixtures(Shape& s);
  // Carried contacts that no step began again: they ended.
  void end_carried();
  void wake_all();
  bool any_awake() const;

  // b2ContactListener, b2ContactFilter
  void BeginContact(b2Contact* c) override { record(c, true); }
  void EndContact(b2Contact* c) override { record(c, false); }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

 private:
  void record(b2Contact* c, bool begin);
  void destroy_bodies(Node& n, bool carry);
  void create_bodies(Node& n, BodyType type);
  void create_fixtures(Node& n, Shape& s);
  void rescale(Node& n, b2Vec2 scale);
  void apply_settings(Node& n);
};

Pose pose_of(const GameObject& o);
// The object's rotation about Z, in radians, as pose_of gives it.
float angle_of(const GameObject& o);

// std::atan2(y, x), the same to the bit, without the call for no turn at all: for a zero y and a
// positive x it is y itself (a signed zero). Most bodies never turn, and a read of an angle each
// step was a good part of the world's own work in a frame.
inline float plane_angle(float y, float x) { return y == 0 && x > 0 ? y : std::atan2(y, x); }
// b2Rot::GetAngle(), the same way.
inline float angle_of(const b2Rot& q) { return plane_angle(q.s, q.c); }

}  // namespace gv
