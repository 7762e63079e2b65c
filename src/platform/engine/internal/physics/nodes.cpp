// Building the world's bodies and fixtures from the parts, and taking them down again.
// Changes wait in the rebuild list until the next frame, so a collider switched several times
// within a frame is built once, and contacts change from the next step.
#include <algorithm>
#include <cmath>

#include "platform/engine/internal/physics/impl.hpp"

namespace gv {

namespace {

b2BodyType b2_type(BodyType t) {
  switch (t) {
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Static:
      return b2_staticBody;
  }
  return b2_staticBody;
}

// Box2D needs shapes with a finite area: a zero or negative size in a scene becomes a sliver, a
// huge one is cut to a million units.
constexpr float min_extent = 1e-3f, max_extent = 1e6f;
float extent(float v) { return std::clamp(std::fabs(v), min_extent, max_extent); }

}  // namespace

float angle_of(const GameObject& o) {
  const Quat q = o.transform().rotation();
  // No turn: the turned x axis is then exactly (1, +0, 0), at the angle +0 (with a finite w).
  if (q.unturned() && std::isfinite(q.w)) return 0.0f;
  const Vec3 x = q * Vec3{1, 0, 0};
  return plane_angle(x.y, x.x);
}

Pose pose_of(const GameObject& o) {
  const Vec3 p = o.transform().position();
  const float angle = angle_of(o);
  const Vec3 s = o.transform().lossy_scale();
  return {{p.x, p.y}, angle, {s.x, s.y}};
}

Node& Physics2D::Impl::node_of(const GameObject& o) {
  auto& slot = nodes[&o];
  if (!slot) {
    slot = std::make_unique<Node>();
    slot->object = &o;
    slot->handle = o.handle();
  }
  return *slot;
}

void Physics2D::Impl::queue(Node& n) {
  stirred = true;
  if (n.queued) return;
  n.queued = true;
  rebuild.push_back(&n);
}

void Physics2D::Impl::build(Node& n) {
  n.queued = false;
  const bool any_live = std::any_of(n.shapes.begin(), n.shapes.end(), [](Shape* s) { return s->live; });
  const bool want_body = any_live || n.rb_live;
  const BodyType type = n.rb_live ? n.rb->body_type() : BodyType::Static;
  // A new body for the same colliders carries their contacts over.
  if (n.body && (!want_body || type != n.built)) destroy_bodies(n, want_body);
  for (Shape* s : n.shapes)
    if (s->dirty && s->fixture) destroy_fixtures(*s);
  if (want_body && !n.body) {
    create_bodies(n, type);
  } else if (n.body) {
    for (Shape* s : n.shapes)
      if (s->live && !s->fixture) create_fixtures(n, *s);
    if (n.settings_dirty) apply_settings(n);
  }
  for (Shape* s : n.shapes) s->dirty = false;
  n.settings_dirty = false;
}

// Ends every contact of the node's colliders; those of colliders no longer wanted are told only
// to the other side. With `carry`, the contacts of colliders that stay as they were are held
// until the next step shows whether they go on.
void Physics2D::Impl::destroy_bodies(Node& n, bool carry) {
  for (Shape* s : n.shapes) {
    s->leaving = !s->live;
    s->carrying = carry && s->live && !s->dirty;
  }
  std::erase(moving, &n);
  if (n.body == ground) {
    for (Shape* s : n.shapes)
      if (s->fixture) ground->DestroyFixture(s->fixture);
  } else {
    if (n.probe) world.DestroyBody(n.probe);
    world.DestroyBody(n.body);
  }
  n.body = n.probe = nullptr;
  for (Shape* s : n.shapes) {
    s->fixture = s->probe = nullptr;
    s->leaving = s->carrying = false;
  }
}

void Physics2D::Impl::destroy_fixtures(Shape& s) {
  s.leaving = !s.live;
  if (s.probe) s.node->probe->DestroyFixture(s.probe);
  s.node->body->DestroyFixture(s.fixture);
  s.fixture = s.probe = nullptr;
  s.leaving = false;
}

void Physics2D::Impl::create_bodies(Node& n, BodyType type) {
  const Pose pose = pose_of(*n.object);
  n.built = type;
  n.built_scale = pose.scale;
  if (type == BodyType::Static && !n.own_static) {
    n.body = ground;
    n.ground_pose = pose;
    for (Shape* s : n.shapes)
      if (s->live) create_fixtures(n, *s);
    return;
  }
  b2BodyDef def;
  def.type = b2_type(type);
  def.position = pose.position;
  def.angle = pose.angle;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&n);
  n.body = world.CreateBody(&def);
  if (type == BodyType::Kinematic) {
    b2BodyDef probe;
    probe.type = b2_dynamicBody;
    probe.position = pose.position;
    probe.angle = pose.angle;
    probe.gravityScale = 0;
    probe.fixedRotation = true;
    probe.userData.pointer = reinterpret_cast<std::uintptr_t>(&n);
    n.probe = world.CreateBody(&probe);
  }
  for (Shape* s : n.shapes)
    if (s->live) create_fixtures(n, *s);
  if (type != BodyType::Static) {
    moving.push_back(&n);
    apply_settings(n);
  }
}

void Physics2D::Impl::create_fixtures(Node& n, Shape& s) {
  const ColliderPart& part = *s.part;
  b2PolygonShape box;
  b2CircleShape circle;
  b2Shape* shape = nullptr;
  const b2Vec2 k = n.built_scale;
  b2Vec2 center{part.offset().x * k.x, part.offset().y * k.y};
  float angle = 0;
  if (n.body == ground) {  // in world space
    const b2Rot r(n.ground_pose.angle);
    center = n.ground_pose.position + b2Mul(r, center);
    angle = n.ground_pose.angle;
  }
  if (const auto* b = dynamic_cast<const BoxCollider2D*>(&part)) {
    box.SetAsBox(extent(b->size().x * k.x) / 2, extent(b->size().y * k.y) / 2, center, angle);
    shape = &box;
  } else {
    circle.m_radius =
        extent(static_cast<const CircleCollider2D&>(part).radius() * std::max(std::fabs(k.x), std::fabs(k.y)));
    circle.m_p = center;
    shape = &circle;
  }
  b2FixtureDef def;
  def.shape = shape;
  def.isSensor = part.is_trigger();
  def.density = 1;
  def.userData.pointer = reinterpret_cast<std::uintptr_t>(&s);
  s.fixture = n.body->CreateFixture(&def);
  s.built_trigger = part.is_trigger();
  if (n.probe) {
    def.isSensor = true;
    def.density = 0;
    s.probe = n.probe->CreateFixture(&def);
  }
}

// New sizes for every collider of the node: their contacts end and begin anew, as for a new size.
void Physics2D::Impl::rescale(Node& n, b2Vec2 scale) {
  for (Shape* s : n.shapes)
    if (s->fixture) destroy_fixtures(*s);
  n.built_scale = scale;
  for (Shape* s : n.shapes)
    if (s->live) create_fixtures(n, *s);
}

void Physics2D::Impl::apply_settings(Node& n) {
  if (!n.rb || !n.body || n.built == BodyType::Static) return;
  const Rigidbody2D& rb = *n.rb;
  n.body->SetGravityScale(rb.gravity_scale());
  n.body->SetFixedRotation(rb.fixed_rotation());
  n.body->SetLinearVelocity({rb.velocity().x, rb.velocity().y});
}

void Physics2D::Impl::drop_node_if_empty(Node& n) {
  if (!n.shapes.empty() || n.rb) return;
  if (n.body) {
    stirred = true;
    destroy_bodies(n, false);
  }
  std::erase(rebuild, &n);
  nodes.erase(n.object);
}

// ---------------------------------------------------------------- what the parts tell

void Physics2D::attach(ColliderPart& c) {
  auto& slot = impl_->shapes[&c];
  if (!slot) {
    Node& n = impl_->node_of(c.object());
    slot = std::make_unique<Shape>();
    slot->part = &c;
    slot->node = &n;
    slot->serial = impl_->next_serial++;
    n.shapes.push_back(slot.get());
  }
  c.world_ = this;
  slot->live = true;
  slot->dirty = true;
  impl_->queue(*slot->node);
}

void Physics2D::detach(ColliderPart& c) {
  auto it = impl_->shapes.find(&c);
  if (it == impl_->shapes.end()) return;
  it->second->live = false;
  it->second->dirty = true;
  impl_->queue(*it->second->node);
}

void Physics2D::reshape(ColliderPart& c) {
  auto it = impl_->shapes.find(&c);
  if (it == impl_->shapes.end() || !it->second->live) return;
  it->second->dirty = true;
  impl_->queue(*it->second->node);
}

void Physics2D::forget(ColliderPart& c, bool tell) {
  c.world_ = nullptr;
  auto it = impl_->shapes.find(&c);
  if (it == impl_->shapes.end()) return;
  Shape& s = *it->second;
  Node& n = *s.node;
  std::vector<ContactEvent> ended;
  if (s.fixture) {
    s.live = false;
    impl_->stirred = true;
    impl_->step = 0;
    impl_->destroy_fixtures(s);
  }
  // Contacts carried over a rebuild that no step has begun again end with it.
  std::erase_if(impl_->carried, [&](const Impl::Carried& c) {
    if (c.exit.serial_a != s.serial && c.exit.serial_b != s.serial) return false;
    if (c.trigger) {
      ContactEvent e = c.exit;
      (e.serial_a == s.serial ? e.tell_a : e.tell_b) = false;
      impl_->events.push_back(e);
    }
    return true;
  });
  impl_->sorted_events(ended);
  std::erase(n.shapes, &s);
  impl_->shapes.erase(it);
  impl_->drop_node_if_empty(n);
  if (tell) tell_now(ended);
}

void Physics2D::attach(Rigidbody2D& b) {
  Node& n = impl_->node_of(b.object());
  b.world_ = this;
  b.node_ = &n;
  n.rb = &b;
  n.rb_live = true;
  n.settings_dirty = true;
  impl_->queue(n);
}

Node* Physics2D::held_node(const Rigidbody2D& b) { return b.node_ && b.node_->rb == &b ? b.node_ : nullptr; }

void Physics2D::detach(Rigidbody2D& b) {
  Node* n = held_node(b);
  if (!n) return;
  n->rb_live = false;
  impl_->queue(*n);
}

void Physics2D::body_changed(Rigidbody2D& b) {
  Node* n = held_node(b);
  if (!n) return;
  n->settings_dirty = true;
  impl_->queue(*n);
}

// A controller sets its body's velocity every frame: rebuilding the node for it each time would
// cost more than the rest of its bookkeeping. The world is stirred all the same, as by a rebuild.
void Physics2D::velocity_changed(Rigidbody2D& b) {
  Node* n = held_node(b);
  if (!n) return;
  if (n->queued || !n->body || n->built == BodyType::Static) return body_changed(b);
  n->body->SetLinearVelocity({b.velocity().x, b.velocity().y});
  impl_->stirred = true;
}

// The body goes at the next frame's rebuild; until then nothing steps the world.
void Physics2D::forget(Rigidbody2D& b, bool) {
  Node* n = held_node(b);
  b.world_ = nullptr;
  b.node_ = nullptr;
  if (!n) return;
  n->rb = nullptr;
  n->rb_live = false;
  impl_->queue(*n);
  impl_->drop_node_if_empty(*n);
}

}  // namespace gv
