// The world's frame: rebuild, write transforms, step, read back, queue the contacts.
#include <algorithm>
#include <cmath>

#include "platform/engine/errors.hpp"
#include "platform/engine/internal/physics/impl.hpp"

namespace gv {

namespace {

constexpr int velocity_iterations = 8;
constexpr int position_iterations = 3;

Shape& shape_of(b2Fixture* f) { return *reinterpret_cast<Shape*>(f->GetUserData().pointer); }
bool on_probe(b2Fixture* f) { return f->GetBody() == shape_of(f).node->probe; }

const char* contact_kind_text(Game::ContactKind k) {
  switch (k) {
    case Game::ContactKind::trigger_enter:
      return "trigger_enter";
    case Game::ContactKind::trigger_exit:
      return "trigger_exit";
    case Game::ContactKind::collision_enter:
      return "collision_enter";
  }
  return "";
}

bool same_pose(const Pose& a, const Pose& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && std::fabs(a.angle - b.angle) < 1e-6f;
}
bool same_pose(const b2Transform& xf, const Pose& p) { return same_pose({xf.p, angle_of(xf.q)}, p); }

}  // namespace

Physics2D::Impl::Impl(Vec3 gravity) : world({gravity.x, gravity.y}) {
  world.SetContactListener(this);
  world.SetContactFilter(this);
  b2BodyDef def;
  ground = world.CreateBody(&def);
}

Physics2D::Physics2D(Game& game) : game_(game), impl_(std::make_unique<Impl>(gravity_)) {}
Physics2D::~Physics2D() = default;

void Physics2D::set_fixed_step(double seconds) {
  if (!(seconds > 0)) throw GameError("the fixed step must be above 0 seconds");
  if (seconds != fixed_step_) impl_->changed = true;
  fixed_step_ = seconds;
}

void Physics2D::set_gravity(Vec3 g) {
  gravity_ = g;
  impl_->world.SetGravity({g.x, g.y});
  impl_->stirred = true;
}

// Box2D has already refused pairs of two non-dynamic bodies; a probe pairs only with static
// colliders and other probes (its kinematic body meets the dynamic ones), and only where one of
// the two is a trigger.
bool Physics2D::Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  // Asked just before Box2D makes a contact: the one place that bounds how many there are.
  if (world.GetContactCount() >= max_contacts) {
    over_contacts = true;
    return false;
  }
  const bool pa = on_probe(a), pb = on_probe(b);
  if (!pa && !pb) return true;
  auto partner_ok = [](b2Fixture* f, bool probe) { return probe || f->GetBody()->GetType() == b2_staticBody; };
  if (!partner_ok(a, pa) || !partner_ok(b, pb)) return false;
  return shape_of(a).built_trigger || shape_of(b).built_trigger;
}

void Physics2D::Impl::record(b2Contact* c, bool begin) {
  b2Fixture* fa = c->GetFixtureA();
  b2Fixture* fb = c->GetFixtureB();
  const bool trigger = fa->IsSensor() || fb->IsSensor();
  const Shape* a = &shape_of(fa);
  const Shape* b = &shape_of(fb);
  if (a->serial > b->serial) std::swap(a, b);
  const ContactEvent exit{Game::ContactKind::trigger_exit,
                          a->node->handle,
                          b->node->handle,
                          a->serial,
                          b->serial,
                          !a->leaving,
                          !b->leaving,
                          step,
                          seq++};
  if (!begin && (a->carrying || b->carrying) && !a->leaving && !b->leaving) {
    carried.push_back({exit, trigger});
    return;
  }
  if (begin) {
    auto same = [&](const Carried& k) {
      return k.exit.serial_a == a->serial && k.exit.serial_b == b->serial && k.trigger == trigger;
    };
    if (auto it = std::find_if(carried.begin(), carried.end(), same); it != carried.end()) {
      carried.erase(it);  // it went on
      return;
    }
  }
  if (!begin && !trigger) return;  // solids tell only that they met
  ContactEvent e = exit;
  if (begin) e.kind = trigger ? Game::ContactKind::trigger_enter : Game::ContactKind::collision_enter;
  events.push_back(e);
}

void Physics2D::Impl::end_carried() {
  for (Carried& c : carried)
    if (c.trigger) {
      c.exit.step = step;
      events.push_back(c.exit);
    }
  carried.clear();
}

void Physics2D::Impl::wake_all() {
  for (Node* n : moving) {
    n->body->SetAwake(true);
    if (n->probe) n->probe->SetAwake(true);
  }
  stirred = false;
  changed = true;
}

bool Physics2D::Impl::any_awake() const {
  return std::any_of(moving.begin(), moving.end(),
                     [](const Node* n) { return n->body->IsAwake() || (n->probe && n->probe->IsAwake()); });
}

void Physics2D::Impl::sorted_events(std::vector<ContactEvent>& out) {
  out.swap(events);
  events.clear();
  std::sort(out.begin(), out.end(), [](const ContactEvent& x, const ContactEvent& y) {
    if (x.step != y.step) return x.step < y.step;
    if (x.serial_a != y.serial_a) return x.serial_a < y.serial_a;
    if (x.serial_b != y.serial_b) return x.serial_b < y.serial_b;
    return x.seq < y.seq;
  });
}

void Physics2D::Impl::place(Node& n) {
  if (!n.body) return;
  const Pose pose = pose_of(*n.object);
  if (pose.scale.x != n.built_scale.x || pose.scale.y != n.built_scale.y) {
    stirred = true;
    if (n.body == ground) n.ground_pose = pose;
    rescale(n, pose.scale);
  }
  if (n.body == ground) {
    if (same_pose(n.ground_pose, pose)) return;
    stirred = true;
    n.own_static = true;
    destroy_bodies(n, true);
    create_bodies(n, BodyType::Static);
  } else if (!same_pose(n.body->GetTransform(), pose)) {
    stirred = true;
    n.body->SetTransform(pose.position, pose.angle);
  }
}

bool Physics2D::Impl::read_back(Node& n) {
  GameObject& o = const_cast<GameObject&>(*n.object);
  const b2Transform& xf = n.body->GetTransform();
  const float body_angle = angle_of(xf.q);
  const b2Vec2 speed = n.body->GetLinearVelocity();
  // Only the position and the turn are compared: the scale a pose has is not asked for here.
  const Vec3 p = o.transform().position();
  const float angle = angle_of(o);
  if (!xf.p.IsValid() || !std::isfinite(body_angle) || !speed.IsValid()) {
    n.body->SetTransform({p.x, p.y}, angle);
    n.body->SetLinearVelocity({0, 0});
    n.body->SetAngularVelocity(0);
    if (n.rb) n.rb->velocity_ = {};
    changed = true;
    return false;
  }
  if (!same_pose({xf.p, body_angle}, {{p.x, p.y}, angle})) {
    // An object at the top with no children is then exactly where its body is (its local position
    // is its world one), so placing it in the next frame would change nothing; any other may
    // carry colliders of its children along, or come back from its parent's space a little off.
    if (!o.parent() && o.children().empty()) reading_back = &o;
    o.transform().set_position({xf.p.x, xf.p.y, p.z});
    reading_back = nullptr;
    if (std::fabs(body_angle - angle) >= 1e-6f) {
      Vec3 e = o.transform().euler_angles();
      e.z = body_angle * 180.0f / b2_pi;
      o.transform().set_euler_angles(e);
    }
  }
  if (n.rb) n.rb->velocity_ = {speed.x, speed.y, 0};
  return true;
}

void Physics2D::frame() {
  Impl& w = *impl_;
  last_contacts_.clear();
  w.step = 0;
  // 1. rebuilds (a node may leave the list while another is built, so take it first)
  std::vector<Node*>& rebuild = w.rebuilding;
  rebuild.clear();
  rebuild.swap(w.rebuild);
  for (Node* n : rebuild) w.build(*n);
  // 2. transforms set since the last frame, with the colliders of their children
  std::vector<Handle>& moved = w.moved_taken;
  moved.clear();
  moved.swap(w.moved);
  std::vector<const GameObject*>& stack = w.stack;
  stack.clear();
  for (Handle h : moved) {
    const GameObject* o = game_.object(h);
    if (!o) continue;
    stack.push_back(o);
    while (!stack.empty()) {
      const GameObject* top = stack.back();
      stack.pop_back();
      if (auto it = w.nodes.find(top); it != w.nodes.end()) w.place(*it->second);
      for (const GameObject* c : top->children()) stack.push_back(c);
    }
  }
  if (w.stirred) w.wake_all();
  // 3. fixed steps of scaled time
  accumulated_ += game_.delta_time();
  int steps = 0;
  bool stepped = false;
  while (accumulated_ + 1e-9 >= fixed_step_ && steps < max_steps) {
    ++steps;
    w.step = steps;
    for (Node* n : w.moving)
      if (n->probe) {
        if (!same_pose(n->probe->GetTransform(), {n->body->GetPosition(), n->body->GetAngle()})) {
          n->probe->SetTransform(n->body->GetPosition(), n->body->GetAngle());
          w.changed = true;
        }
        n->probe->SetLinearVelocity(n->body->GetLinearVelocity());
      }
    // Box2D solves only islands of awake bodies and updates only contacts with an awake side; with
    // none awake and nothing changed by hand (no new proxy or pose, the same step length) the
    // step changes nothing, so it is left out.
    if (w.changed || step_when_idle_ || w.any_awake()) {
      w.world.Step(static_cast<float>(fixed_step_), velocity_iterations, position_iterations);
      w.changed = false;
      stepped = true;
    }
    accumulated_ -= fixed_step_;
  }
  if (w.over_contacts)
    throw GameError("the 2D world holds more than " + std::to_string(max_contacts) +
                    " contacts at once (colliders piled on one another); a scene may ask for at most that many");
  if (steps == max_steps) accumulated_ = std::min(accumulated_, fixed_step_);
  if (steps > 0) w.end_carried();
  // 4. bodies that moved themselves (without a step taken, every body is where its object is, at
  // the velocity read back last: a pose or velocity set by hand since makes the next step be taken)
  if (stepped)
    for (Node* n : w.moving)
      if (!w.read_back(*n))
        game_.log().error("Rigidbody2D on " + quoted_name(n->object->name()) +
                          ", physics step: its position or velocity is no longer a finite number; it is put back where "
                          "it was, at rest");
  // 5. the frame's contacts, for the contacts phase that follows
  std::vector<ContactEvent>& events = w.told;
  events.clear();
  w.sorted_events(events);
  queue(events);
}

// Each contact is told to both objects, the one whose collider joined the world first first.
const b2World& Physics2D::box2d() const { return impl_->world; }

void Physics2D::queue(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& e : events) {
    GameObject* a = game_.object(e.a);
    GameObject* b = game_.object(e.b);
    if (!a || !b) continue;
    if (e.tell_a) {
      game_.queue_contact(e.kind, *a, *b);
      last_contacts_.push_back({contact_kind_text(e.kind), a->name(), b->name()});
    }
    if (e.tell_b) {
      game_.queue_contact(e.kind, *b, *a);
      last_contacts_.push_back({contact_kind_text(e.kind), b->name(), a->name()});
    }
  }
}

// Exits of a collider that goes with its object: told now, while the object still exists.
void Physics2D::tell_now(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& e : events) {
    GameObject* a = game_.object(e.a);
    GameObject* b = game_.object(e.b);
    if (!a || !b) continue;
    for (auto [receiver, other, tell] : {std::tuple{a, b, e.tell_a}, std::tuple{b, a, e.tell_b}}) {
      if (!tell || !receiver->active_in_hierarchy()) continue;
      last_contacts_.push_back({contact_kind_text(e.kind), receiver->name(), other->name()});
      game_.deliver_contact(e.kind, *receiver, *other);
    }
  }
}

std::vector<std::string> Physics2D::touching(const ColliderPart& c) const {
  auto it = impl_->shapes.find(&c);
  if (it == impl_->shapes.end() || !it->second->fixture) return {};
  const Shape& s = *it->second;
  std::vector<const Shape*> others;
  for (b2Body* body : {s.node->body, s.node->probe}) {
    if (!body) continue;
    for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
      b2Contact* contact = e->contact;
      if (!contact->IsTouching()) continue;
      b2Fixture* fa = contact->GetFixtureA();
      b2Fixture* fb = contact->GetFixtureB();
      if (fa == s.fixture || fa == s.probe) others.push_back(&shape_of(fb));
      if (fb == s.fixture || fb == s.probe) others.push_back(&shape_of(fa));
    }
  }
  std::sort(others.begin(), others.end(), [](const Shape* x, const Shape* y) { return x->serial < y->serial; });
  std::vector<std::string> names;
  for (const Shape* o : others) names.push_back(o->node->object->name());
  return names;
}

bool Physics2D::resting() const { return !impl_->any_awake(); }

void Physics2D::moved(const GameObject& o) {
  if (!impl_->nodes.empty() && &o != impl_->reading_back) impl_->moved.push_back(o.handle());
}

void Transform::changed() { owner_.game().physics().moved(owner_); }

}  // namespace gv
