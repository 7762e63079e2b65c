// World transforms through the parents (position, rotation, scale), cached until any local value
// changes.
#include <vector>

#include "platform/engine/game.hpp"

namespace gv {

namespace {
Vec3 scaled(Vec3 v, Vec3 s) { return {v.x * s.x, v.y * s.y, v.z * s.z}; }
}  // namespace

void Transform::local_changed(bool moved) {
  if (moved) ++owner_.game().transforms_.version;
  changed();
}

void Transform::world_from_parent() const {
  Game& game = owner_.game();
  if (const GameObject* parent = owner_.parent_) {
    const Transform& p = parent->transform_;
    world_rotation_ = p.world_rotation_ * local_rotation_;
    world_position_ = p.world_position_ + p.world_rotation_ * scaled(local_position_, p.world_scale_);
    world_scale_ = scaled(local_scale_, p.world_scale_);
  } else {
    world_rotation_ = local_rotation_;
    world_position_ = local_position_;
    world_scale_ = local_scale_;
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
  for (; parent && parent->transform_.world_version_ != now; parent = parent->parent_)
    chain.push_back(&parent->transform_);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->world_from_parent();
}

void Transform::set_position(Vec3 world) {
  if (!owner_.parent_) {
    set_local_position(world);
    return;
  }
  const Transform& p = owner_.parent_->transform_;
  const Vec3 s = p.lossy_scale();
  // A parent scaled to 0 along an axis keeps the local value there: any would do.
  const Vec3 v = p.rotation().inverse() * (world - p.position());
  const Vec3 now = local_position_;
  set_local_position({s.x != 0 ? v.x / s.x : now.x, s.y != 0 ? v.y / s.y : now.y, s.z != 0 ? v.z / s.z : now.z});
}
void Transform::set_rotation(Quat world) {
  set_local_rotation(owner_.parent_ ? owner_.parent_->transform_.rotation().inverse() * world : world);
}

}  // namespace gv
