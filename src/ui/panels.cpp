/*
 * Does the actual switching behind the small panel components, by setting an object's active flag,
 * an animator's enabled flag or an animator parameter.
 */
#include "ui/panels.hpp"

#include "platform/engine/object.hpp"
#include "shared/tags.hpp"

namespace gv {

template <>
void Switch<GameObject>::apply(bool on) {
  target->set_active(on);
}

template <>
void Switch<Animator>::apply(bool on) {
  target->set_enabled(on);
}

void ChangeFlag::set_change() { object().require<Animator>().set_bool("change", true); }

void disableOnStart::start() { rays->set_active(false); }

void Activate_Object::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return Levelcomplete->set_active(false);
  const auto& box = other.object.require<BoxCollider2D>();
  // A hero whose box collider is off therefore hides the panel.
  Levelcomplete->set_active(box.enabled());
}

}  // namespace gv
