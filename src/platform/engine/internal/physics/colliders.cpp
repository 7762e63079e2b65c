/*
 * Passes the life cycle and the setters of colliders and rigid bodies on to the 2D world, and
 * describes these parts to the registry and to JSON. Enabling a part attaches it; from then on
 * world_ leads back to the world, and while it is null a setter only stores its value. Most
 * changes just mark the part's node for the next frame's rebuild, so a size and an offset set in
 * one frame cost one rebuild. Destruction takes the part out at once, since the world keeps raw
 * pointers to it.
 */
#include "platform/engine/physics/colliders.hpp"

#include <cmath>

#include "platform/engine/game.hpp"
#include "platform/engine/registry.hpp"

namespace gv {

// The most derived part of each family leaves the world in its own destructor: by the time this
// base's destructor ran, the part it would name is already gone.
template <class Self>
InWorld<Self>::~InWorld() = default;
template <class Self>
void InWorld<Self>::on_enable() {
  game().physics().attach(self());
}
// The world keeps the part's entry and world_ stays set, so a collider enabled again keeps its
// serial and its place in the contact order.
template <class Self>
void InWorld<Self>::on_disable() {
  if (world_) world_->detach(self());
}
// The object goes: its contacts end now, told to the other side.
template <class Self>
void InWorld<Self>::on_destroy() {
  // forget clears world_, so the destructor that runs later finds null and does not take the part
  // out twice.
  if (world_) world_->forget(self(), true);
}
// The member templates are defined in this source file, so both uses are instantiated here for
// other files to link against.
template class InWorld<ColliderPart>;
template class InWorld<Rigidbody2D>;

// For a part destroyed with world_ still set: the world must drop its pointer, but no exits are
// delivered from a destructor.
ColliderPart::~ColliderPart() {
  if (world_) world_->forget(*this, false);
}
Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->forget(*this, false);
}

void ColliderPart::state(StateOut& out) const {
  out.texts("touching", world_ ? world_->touching(*this) : std::vector<std::string>{});
}

void ColliderPart::reshape() {
  // The world skips this for a disabled collider; attaching marks it for building anyway, so the
  // new values are used then.
  if (world_) world_->reshape(*this);
}
void ColliderPart::set_is_trigger(bool trigger) {
  // A rebuild ends the collider's contacts and begins them anew, so an unchanged flag must not
  // cause one.
  if (is_trigger_ == trigger) return;
  is_trigger_ = trigger;
  reshape();
}
void ColliderPart::set_offset(Vec3 offset) {
  offset_ = offset;
  reshape();
}
void BoxCollider2D::set_size(Vec3 size) {
  size_ = size;
  reshape();
}
void CircleCollider2D::set_radius(float radius) {
  radius_ = radius;
  reshape();
}

void Rigidbody2D::settings_changed() {
  if (world_) world_->body_changed(*this);
}
void Rigidbody2D::set_body_type(BodyType type) {
  // The rebuild compares this with the type the body was built as, and replaces the body when they
  // differ.
  body_type_ = type;
  settings_changed();
}
namespace {
void require_finite(const Component& c, const char* what, std::initializer_list<float> values) {
  for (const float v : values)
    if (!std::isfinite(v))
      throw GameError("Rigidbody2D on " + quoted_name(c.object().name()) + ": " + what + " must be a finite number");
}
}  // namespace

void Rigidbody2D::set_gravity_scale(float scale) {
  // Written as a negated comparison so that NaN, for which every comparison is false, is refused
  // too.
  if (!(std::fabs(scale) <= kMaxGravityScale))
    throw GameError("Rigidbody2D on " + quoted_name(object().name()) + ": the gravity scale must be from " +
                    detail::number_text(-kMaxGravityScale) + " to " + detail::number_text(kMaxGravityScale) +
                    ", found " + detail::number_text(scale));
  gravity_scale_ = scale;
  settings_changed();
}
void Rigidbody2D::set_fixed_rotation(bool fixed) {
  fixed_rotation_ = fixed;
  settings_changed();
}
// The body already moves at velocity_ (read back after each step), so writing it again changes
// nothing and must not wake a resting body.
void Rigidbody2D::set_velocity(Vec3 velocity) {
  if (velocity == velocity_) return;
  // Checked before the assignment, so a refused velocity leaves the old one in place.
  require_finite(*this, "the velocity", {velocity.x, velocity.y, velocity.z});
  velocity_ = velocity;
  // Normally written straight to the Box2D body; a node already queued, without a body or built
  // static goes through the rebuild instead.
  if (world_) world_->velocity_changed(*this);
}

void register_physics(Registry& r) {
  r.add<BoxCollider2D>()
      .doc("a 2D box collider: a trigger reports contacts, a solid one blocks")
      .field("is_trigger", &BoxCollider2D::is_trigger_)
      .field("size", &BoxCollider2D::size_, "width and height (z unused)")
      .field("offset", &BoxCollider2D::offset_, "centre relative to the object (z unused)")
      .routine("set_is_trigger", &BoxCollider2D::set_is_trigger)
      .routine("set_size", &BoxCollider2D::set_size)
      .routine("set_offset", &BoxCollider2D::set_offset);
  r.add<CircleCollider2D>()
      .doc("a 2D circle collider")
      .field("is_trigger", &CircleCollider2D::is_trigger_)
      .field("radius", &CircleCollider2D::radius_)
      .field("offset", &CircleCollider2D::offset_, "centre relative to the object (z unused)")
      .routine("set_is_trigger", &CircleCollider2D::set_is_trigger)
      .routine("set_radius", &CircleCollider2D::set_radius)
      .routine("set_offset", &CircleCollider2D::set_offset);
  r.add<Rigidbody2D>()
      .doc("a 2D rigid body; without one an object's colliders are static")
      .field("body_type", &Rigidbody2D::body_type_)
      .field("gravity_scale", &Rigidbody2D::gravity_scale_)
      .range(-Rigidbody2D::kMaxGravityScale, Rigidbody2D::kMaxGravityScale)
      .field("fixed_rotation", &Rigidbody2D::fixed_rotation_)
      .field("velocity", &Rigidbody2D::velocity_, "linear velocity, world units per second (z unused)")
      .routine("set_gravity_scale", &Rigidbody2D::set_gravity_scale)
      .routine("set_velocity", &Rigidbody2D::set_velocity);
}

json Codec<BodyType>::schema() { return {{"enum", {"Dynamic", "Kinematic", "Static"}}}; }
void Codec<BodyType>::check(const json& j, const CheckContext&) {
  if (!j.is_string() || (j != "Dynamic" && j != "Kinematic" && j != "Static"))
    bad_value("\"Dynamic\", \"Kinematic\" or \"Static\"", j);
}
// Any value other than the two names tested becomes Dynamic, so a misspelt type is caught only by
// check.
void Codec<BodyType>::read(BodyType& v, const json& j, const ReadContext&) {
  v = j == "Kinematic" ? BodyType::Kinematic : j == "Static" ? BodyType::Static : BodyType::Dynamic;
}
json Codec<BodyType>::write(const BodyType& v) {
  return v == BodyType::Kinematic ? "Kinematic" : v == BodyType::Static ? "Static" : "Dynamic";
}
}  // namespace gv
