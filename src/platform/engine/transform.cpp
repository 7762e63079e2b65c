// World transforms through the parents, cached until any local value changes.
#include <vector>

#include "platform/engine/game.hpp"

namespace gv {

// One count per game stands for all its transforms: moving it makes each cached world value stale
// at once, so no walk down to the children is needed.
void Transform::local_changed() {
  ++owner_.game().transforms_.version;
  changed();
}

// Reads the parent's cached fields directly, so the parent must already be current; update_world()
// sees to that order.
void Transform::world_from_parent() const {
  Game& game = owner_.game();
  if (const GameObject* parent = owner_.parent_) {
    const Transform& p = parent->transform_;
    world_rotation_ = p.world_rotation_ * local_rotation_;
    world_position_ = p.world_position_ + p.world_rotation_ * local_position_;
  } else {
    world_rotation_ = local_rotation_;
    world_position_ = local_position_;
  }
  world_version_ = game.transforms_.version;
  ++game.transforms_.computed;
}

void Transform::update_world() const {
  const std::uint64_t now = owner_.game().transforms_.version;
  if (world_version_ == now) return;
  const GameObject* parent = owner_.parent_;
  if (!parent || parent->transform_.world_version_ == now) return world_from_parent();
  // Stale parents: from the nearest fresh ancestor (or the top) down, each once.
  std::vector<const Transform*> chain{this};
  // The chain runs from child to ancestor, so it is walked backwards below: each parent is
  // computed before the child that reads it.
  for (; parent && parent->transform_.world_version_ != now; parent = parent->parent_) chain.push_back(&parent->transform_);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->world_from_parent();
}

Vec3 Transform::position() const {
  update_world();
  return world_position_;
}
void Transform::set_position(Vec3 world) {
  if (!owner_.parent_) {
    set_local_position(world);
    return;
  }
  // Undoes world = parent position + parent rotation * local: under an unrotated parent at x = 10,
  // world x = 12 gives local x = 2.
  const Transform& p = owner_.parent_->transform_;
  set_local_position(p.rotation().inverse() * (world - p.position()));
}
Quat Transform::rotation() const {
  update_world();
  return world_rotation_;
}
void Transform::set_rotation(Quat world) {
  set_local_rotation(owner_.parent_ ? owner_.parent_->transform_.rotation().inverse() * world : world);
}

}  // namespace gv
