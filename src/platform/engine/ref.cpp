/*
 * Holds what references need a complete GameObject for: stepping between an object and its
 * transform, and wording a failed list access.
 */
#include "platform/engine/ref.hpp"

#include "platform/engine/object.hpp"

namespace gv {

Transform* transform_of(GameObject* object) { return object ? &object->transform() : nullptr; }
GameObject& object_of(Transform& transform) { return transform.object(); }

void fail_list_item(const Component* owner, const char* field, std::int64_t index, std::size_t size, bool out_of_range,
                    bool was_set) {
  // A list never bound has no owner, so its message starts with the bare field name.
  std::string who = owner ? owner->type_name() + "." + field + " on '" + owner->object().name() + "'" : field;
  if (out_of_range)
    throw MissingReference(who + " has no item " + std::to_string(index) + " (it holds " + std::to_string(size) + ")");
  // Here the index was valid, so was_set alone picks the reason.
  throw MissingReference(who + " item " + std::to_string(index) +
                         (was_set ? " refers to a destroyed object" : " is not set"));
}

}  // namespace gv
