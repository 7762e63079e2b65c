#include <memory>

#include "platform/engine/registry.hpp"
#include "ui/graphics.hpp"
#include "ui/panels.hpp"

namespace gv {
namespace {

// name, target field, routine that switches on, routine that switches off, the hero entering
// switches on, the hero leaving switches off.
constexpr SwitchKind kObjectSwitches[] = {
    {"Tabs", "Tab", "OpenTab", "CloseTab", false, false},
    {"Enable_Disable_Object", "info1", "EnableObject", "DisableObject", false, false},
    {"Enable_notification", "notification", "Enable_Notify", nullptr, false, false},
};
constexpr SwitchKind kAnimatorSwitches[] = {
    {"Enable_anime", "anime", "Enable_Anime", "Disable_Anime", true, false},
    {"Stop_Animation", "anim", nullptr, "Stop", false, false},
    {"Animator_optimer", "anime", nullptr, nullptr, true, true},
};

template <class Target>
void add_switches(Registry& r, std::span<const SwitchKind> kinds, const char* doc) {
  for (const SwitchKind& k : kinds) {
    auto t = r.add<Switch<Target>>(k.name, [&k] { return std::make_unique<Switch<Target>>(k); });
    t.doc(doc).field(k.field, &Switch<Target>::target);
    if (k.on_routine) t.routine(k.on_routine, &Switch<Target>::switch_on);
    if (k.off_routine) t.routine(k.off_routine, &Switch<Target>::switch_off);
  }
}

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_ui(Registry& r) {
  // ---- the graphics setting
  r.add<Load_Graphics>("Load_Graphics")
      .doc("at start: hides effects and particles and starts More_Settings while the graphics record exists, else the reverse")
      .field("Effects", &Load_Graphics::Effects)
      .field("Particles", &Load_Graphics::Particles)
      .field("moresettings", &Load_Graphics::moresettings, "carries the More_Settings");
  r.add<More_Settings>("More_Settings")
      .doc("at its start: disables the animator of every coin of the list")
      .field("coins", &More_Settings::coins);
  r.add<Delete_Graphics>("Delete_Graphics")
      .doc("deletes the graphics record (back to full graphics)")
      .routine("DeleteSave", &Delete_Graphics::DeleteSave);

  // ---- panels, toggles and animations
  add_switches<GameObject>(r, kObjectSwitches, "activates or deactivates its object");
  add_switches<Animator>(r, kAnimatorSwitches, "enables or disables its animator");
  r.add<ChangeFlag>("Close_Pop")
      .doc("sets \"change\" on its own object's animator")
      .routine("Turnoffpopup", &ChangeFlag::set_change);
  r.add<ChangeFlag>("Change_State")
      .doc("sets \"change\" on its own object's animator")
      .routine("ChangeState", &ChangeFlag::set_change);
  r.add<disableOnStart>("disableOnStart").doc("deactivates rays at start").field("rays", &disableOnStart::rays);
  r.add<Activate_Object>("Activate_Object")
      .doc("on each entry: shows Levelcomplete for the hero with its box collider on, hides it for anything else")
      .field("Levelcomplete", &Activate_Object::Levelcomplete);
}

}  // namespace gv
