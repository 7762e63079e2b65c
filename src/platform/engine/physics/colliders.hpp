#pragma once
// 2D colliders and rigid bodies: the engine parts that give a scene object a shape in the 2D world.
// Their fields are set in scene files; at run time they change through the setters (also public
// routines, so scenarios and buttons reach them), which tell the world. docs/engine.md, "2D
// physics", says how contacts come from them.
#include <string>

#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/math.hpp"
#include "platform/engine/parts.hpp"

namespace gv {

class Physics2D;
struct Node;  // the world's own record of an object with colliders or a body
class Registry;

// Static: never moves by itself (an object without a body is static too). Kinematic: moved by
// its transform or its velocity, pushes dynamic bodies and is not pushed. Dynamic: gravity,
// velocity and contacts move it.
enum class BodyType { Dynamic, Kinematic, Static };

template <>
struct Codec<BodyType> {
  static std::string kind() { return "body type"; }
  static json schema();
  static void check(const json& j, const CheckContext&);
  static void read(BodyType& v, const json& j, const ReadContext&);
  static json write(const BodyType& v);
  static void bind(BodyType&, const Component*, const char*) {}
};

// A part that is in the 2D world while it is live: it joins when enabled and active, leaves when
// it stops being so, and goes at once with its object. Self is the part's class.
template <class Self>
class InWorld : public Part {
 public:
  ~InWorld() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 protected:
  Physics2D* world_ = nullptr;  // set while the world holds the part

 private:
  friend class Physics2D;
  Self& self() { return static_cast<Self&>(*this); }
};

// What every collider shares: an offset from its object's position, trigger or solid, and its
// place in the world while it is live (enabled, awake, its object active).
class ColliderPart : public InWorld<ColliderPart> {
 public:
  ~ColliderPart() override;
  bool is_trigger() const { return is_trigger_; }
  void set_is_trigger(bool trigger);
  Vec3 offset() const { return offset_; }
  void set_offset(Vec3 offset);
  // For dumps: the objects it touches now.
  void state(StateOut& out) const override;

 protected:
  // Called by setters whose change alters the shape.
  void reshape();

 private:
  friend class Physics2D;
  friend void register_physics(Registry& r);
  bool is_trigger_ = false;  // a trigger reports contacts; a solid collider blocks
  Vec3 offset_;
};

class BoxCollider2D final : public ColliderPart {
 public:
  static constexpr const char* class_name = "BoxCollider2D";
  Vec3 size() const { return size_; }
  void set_size(Vec3 size);

 private:
  friend void register_physics(Registry& r);
  Vec3 size_{1, 1, 0};
};

class CircleCollider2D final : public ColliderPart {
 public:
  static constexpr const char* class_name = "CircleCollider2D";
  float radius() const { return radius_; }
  void set_radius(float radius);

 private:
  friend void register_physics(Registry& r);
  float radius_ = 0.5f;
};

class Rigidbody2D final : public InWorld<Rigidbody2D> {
 public:
  // Far past any level's use, and far below where gravity times the scale overflows a float.
  static constexpr float kMaxGravityScale = 1000;
  ~Rigidbody2D() override;
  static constexpr const char* class_name = "Rigidbody2D";
  BodyType body_type() const { return body_type_; }
  void set_body_type(BodyType type);
  float gravity_scale() const { return gravity_scale_; }
  void set_gravity_scale(float scale);
  bool fixed_rotation() const { return fixed_rotation_; }
  void set_fixed_rotation(bool fixed);
  // World units per second; read back from the world after every step. A scale or velocity that
  // is not a finite number is refused (GameError), so it never reaches the world.
  Vec3 velocity() const { return velocity_; }
  void set_velocity(Vec3 velocity);

 private:
  friend class Physics2D;
  friend void register_physics(Registry& r);
  void settings_changed();
  // Its object's node in the world while the world holds it (set when attached, cleared when
  // forgotten), so that changing the body needs no look-up.
  Node* node_ = nullptr;
  BodyType body_type_ = BodyType::Dynamic;
  float gravity_scale_ = 1;
  bool fixed_rotation_ = false;
  Vec3 velocity_;
};

extern template class InWorld<ColliderPart>;
extern template class InWorld<Rigidbody2D>;

void register_physics(Registry& r);

}  // namespace gv
