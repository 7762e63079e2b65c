// World transforms through the parents.
#include "platform/engine/object.hpp"

namespace gv {

Vec3 Transform::position() const {
  if (!owner_.parent_) return local_position_;
  const Transform& p = owner_.parent_->transform_;
  return p.position() + p.rotation() * local_position_;
}
void Transform::set_position(Vec3 world) {
  if (!owner_.parent_) {
    set_local_position(world);
    return;
  }
  const Transform& p = owner_.parent_->transform_;
  set_local_position(p.rotation().inverse() * (world - p.position()));
}
Quat Transform::rotation() const {
  if (!owner_.parent_) return local_rotation_;
  return owner_.parent_->transform_.rotation() * local_rotation_;
}
void Transform::set_rotation(Quat world) {
  set_local_rotation(owner_.parent_ ? owner_.parent_->transform_.rotation().inverse() * world : world);
}

}  // namespace gv
