#pragma once
// Scene objects: a name, a tag, an active flag, a transform, a parent and children, components.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/errors.hpp"
#include "platform/engine/kind_name.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/math.hpp"

namespace gv {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  GameObject& object() const { return owner_; }
  // The parent object's transform, or null at the top of the hierarchy.
  Transform* parent() const;
  // The same, or a MissingReference naming the object when it has no parent.
  Transform& require_parent() const;
  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    const bool moved = !same_bits(local_position_, p);
    local_position_ = p;
    local_changed(moved);
  }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q) {
    const bool moved = !same_bits(local_rotation_, q);
    local_rotation_ = q;
    local_changed(moved);
  }
  Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_euler_angles(Vec3 degrees) { set_local_rotation(Quat::euler(degrees)); }
  // Scale along the object's own axes (default 1, 1, 1); it scales the children's positions and
  // the object's colliders.
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    const bool moved = !same_bits(local_scale_, s);
    local_scale_ = s;
    local_changed(moved);
  }
  // The product of the scales down from the top, axis by axis (rotations between are not undone).
  Vec3 lossy_scale() const;

  Vec3 position() const;
  // The world position, rotation and scale at once, brought up to date once.
  struct World {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  World world() const;
  // The same for a reader of many transforms at one moment, given the game's transforms version
  // (Game::transforms_version()) read once for them all: no call while the cached values are fresh.
  World world(std::uint64_t transforms_version) const;
  void set_position(Vec3 world);
  Quat rotation() const;
  void set_rotation(Quat world);
  Vec3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }

 private:
  // Makes every cached world value stale when a value moved (one written again as it was, as a
  // camera that follows a hero at rest writes it every frame, keeps them), then tells the 2D world.
  void local_changed(bool moved);
  template <class V>
  static bool same_bits(const V& a, const V& b) {
    return std::memcmp(&a, &b, sizeof(V)) == 0;
  }
  // Tells the 2D world that this object and its children moved (physics/world.cpp).
  void changed();
  // Brings the cached world values up to date, computing each stale ancestor once.
  void update_world() const;
  void world_from_parent() const;

  GameObject& owner_;
  Vec3 local_position_;
  Quat local_rotation_;
  Vec3 local_scale_{1, 1, 1};
  // World values as of the game's transform version `world_version_` (0: never computed).
  mutable std::uint64_t world_version_ = 0;
  mutable Vec3 world_position_;
  mutable Quat world_rotation_;
  mutable Vec3 world_scale_{1, 1, 1};
};

class GameObject {
 public:
  GameObject(Game& game, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject();

  Game& game() const { return game_; }
  Handle handle() const { return handle_; }
  const std::string& name() const { return name_; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag);
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  void set_active(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }

  // Destroyed at the end of the frame, with its children.
  void destroy();
  bool destroying() const { return destroying_; }
  // Survives scene changes (applies to the whole tree of its root).
  void keep_alive();
  bool kept_alive() const;

  // For a final class the exact type is the only match: one comparison of type identities per
  // component instead of a walk of the class tree.
  template <class T>
  T* get_component() const {
    for (const auto& c : components_) {
      if constexpr (std::is_final_v<T>) {
        if (typeid(*c) == typeid(T)) return static_cast<T*>(c.get());
      } else if (auto* t = dynamic_cast<T*>(c.get())) {
        return t;
      }
    }
    return nullptr;
  }
  // The first component of kind T, or a MissingComponent error naming the object and the kind.
  template <class T>
  T& require() const {
    if (T* t = get_component<T>()) return *t;
    throw MissingComponent(quoted_name(name_) + " has no " + kind_name<T>());
  }
  Component* component_named(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Activation epoch: bumped every time the object stops being active, so that sequences
  // started before can tell they must end even if it is active again.
  std::uint32_t epoch() const { return epoch_; }

 private:
  friend class Game;
  friend class Transform;
  Game& game_;
  Handle handle_;
  std::string name_;
  std::string tag_ = "Untagged";
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::int32_t tag_slot_ = -1;
  std::uint32_t epoch_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = false;
  bool doomed_ = false;  // destroyed at the end of this frame: it no longer starts
  bool destroying_ = false;
  bool kept_alive_ = false;  // set on every object of a kept tree
};

inline Game& Component::game() const { return object_->game(); }

// A top-level object's world values are its local ones, to the bit: only a child's are kept in
// the cache, brought up to date through its parents.
inline Vec3 Transform::position() const {
  if (!owner_.parent_) return local_position_;
  update_world();
  return world_position_;
}
inline Quat Transform::rotation() const {
  if (!owner_.parent_) return local_rotation_;
  update_world();
  return world_rotation_;
}
inline Vec3 Transform::lossy_scale() const {
  if (!owner_.parent_) return local_scale_;
  update_world();
  return world_scale_;
}
inline Transform::World Transform::world() const {
  if (!owner_.parent_) return {local_position_, local_rotation_, local_scale_};
  update_world();
  return {world_position_, world_rotation_, world_scale_};
}
inline Transform::World Transform::world(std::uint64_t transforms_version) const {
  if (!owner_.parent_) return {local_position_, local_rotation_, local_scale_};
  if (world_version_ != transforms_version) update_world();
  return {world_position_, world_rotation_, world_scale_};
}

inline Transform* Transform::parent() const { return owner_.parent() ? &owner_.parent()->transform() : nullptr; }
inline Transform& Transform::require_parent() const {
  if (Transform* p = parent()) return *p;
  throw MissingReference(quoted_name(owner_.name()) + " has no parent");
}

}  // namespace gv
