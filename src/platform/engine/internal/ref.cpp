/*
 * Points references at objects and components, and words the MissingReference errors for those
 * that cannot be followed. point_at stores the target's handle together with the handle tables of
 * its game, and fail later reads those tables to choose its message.
 */
#include "platform/engine/ref.hpp"

#include "platform/engine/game.hpp"

namespace gv {

Transform* transform_of(GameObject* object) { return object ? &object->transform() : nullptr; }
GameObject& object_of(Transform& transform) { return transform.object(); }

void fail_list_item(const Component* owner, const char* field, std::int64_t index, std::size_t size, bool out_of_range,
                    bool was_set) {
  // Without an owner the field text alone names the reference.
  std::string who = owner ? owner->type_name() + "." + field + " on " + quoted_name(owner->object().name()) : field;
  if (out_of_range)
    throw MissingReference(who + " has no item " + std::to_string(index) + " (it holds " + std::to_string(size) + ")");
  throw MissingReference(who + " item " + std::to_string(index) +
                         (was_set ? " refers to a destroyed object" : " is not set"));
}

void RefBase::point_at(GameObject* o) {
  tables_ = &o->game().handle_tables();
  target_ = o->handle();
}
void RefBase::point_at(Component* c) {
  tables_ = &c->game().handle_tables();
  target_ = c->handle();
}
void RefBase::fail() const {
  std::string who =
      owner_ ? owner_->type_name() + "." + field_ + " on " + quoted_name(owner_->object().name()) : field_;
  // Null tables_ means there is no target to speak of; otherwise the handle once had one.
  throw MissingReference(who + (tables_ ? " refers to a destroyed object" : " is not set"));
}

}  // namespace gv
