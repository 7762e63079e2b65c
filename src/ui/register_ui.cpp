/*
 * Tells the registry which component types the user interface offers, with the class names,
 * documentation, fields and routines that scenes refer to. Types with a behaviour of their own are
 * registered one by one in register_ui. The plain on/off switches come from two constant tables
 * that add_switches walks, so that one class template serves several scene names. The registered
 * factories keep pointing at the table rows, which therefore have to live as long as the registry
 * and its components.
 */
#include <memory>

#include "platform/engine/registry.hpp"
#include "ui/dialogue.hpp"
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
// Enable_anime is switched on by its routine or by the entering hero, but off only by its routine.
// Animator_optimer has no routines at all, so only the hero's contacts move it.
constexpr SwitchKind kAnimatorSwitches[] = {
    {"Enable_anime", "anime", "Enable_Anime", "Disable_Anime", true, false},
    {"Stop_Animation", "anim", nullptr, "Stop", false, false},
    {"Animator_optimer", "anime", nullptr, nullptr, true, true},
};

// Registers one type per row. The rows of a table share one C++ class and are told apart by the
// row handed to the constructor.
template <class Target>
void add_switches(Registry& r, std::span<const SwitchKind> kinds, const char* doc) {
  // k has to stay a reference: the factory captures the row by reference and the Switch stores a
  // reference to it too. With a copy, both would dangle once the iteration ends.
  for (const SwitchKind& k : kinds) {
    auto t = r.add<Switch<Target>>(k.name, [&k] { return std::make_unique<Switch<Target>>(k); });
    t.doc(doc).field(k.field, &Switch<Target>::target);
    // A null name leaves that direction without a routine: Stop_Animation gets Stop only,
    // Enable_notification gets Enable_Notify only.
    if (k.on_routine) t.routine(k.on_routine, &Switch<Target>::switch_on);
    if (k.off_routine) t.routine(k.off_routine, &Switch<Target>::switch_off);
  }
}

}  // namespace

// Every component type of this area, under the class names the scene files use.
void register_ui(Registry& r) {
  // ---- dialogue
  r.add<DialogueSystem>()
      .doc("shows a conversation one sentence at a time: the speaker in nametext, the sentence in dialoguetext")
      .field("nametext", &DialogueSystem::nametext)
      .field("dialoguetext", &DialogueSystem::dialoguetext)
      .field("sentences", &DialogueSystem::sentences, "the sentences still to show, first one first")
      .routine("StartDialogue", &DialogueSystem::StartDialogue)
      .routine("DisplayNextSentence", &DialogueSystem::DisplayNextSentence)
      .routine("EndDialogue", &DialogueSystem::EndDialogue);
  r.add<DialogueTrigger>()
      .doc("starts its conversation on the scene's first active dialogue system")
      .field("dialogue", &DialogueTrigger::dialogue, "the speaker's name and the sentences in order")
      .routine("TriggerDialogue", &DialogueTrigger::TriggerDialogue);
  r.add<Load_Dialogue_File>()
      .doc("at start: enables the PLayer_dialogue_enabler of playerdialogue when level 14's record exists")
      .field("playerdialogue", &Load_Dialogue_File::playerdialogue, "carries the PLayer_dialogue_enabler");
  r.add<PLayer_dialogue_enabler>()
      .doc(
          "once the boss's health is 20 or less, enables player's animator 10 s of game time later; one wait at a time")
      .field("player", &PLayer_dialogue_enabler::player, "carries the animator")
      .field("waiting", &PLayer_dialogue_enabler::waiting, "whether a wait is running");
  r.add<Trigger_information>()
      .doc("the hero entering opens informationpanel and hides information_Button")
      .field("informationpanel", &Trigger_information::informationpanel)
      .field("information_Button", &Trigger_information::information_Button);

  // ---- the graphics setting
  r.add<Load_Graphics>()
      .doc(
          "at start: hides effects and particles and starts More_Settings while the graphics record exists, else the "
          "reverse")
      .field("Effects", &Load_Graphics::Effects)
      .field("Particles", &Load_Graphics::Particles)
      .field("moresettings", &Load_Graphics::moresettings, "carries the More_Settings");
  r.add<More_Settings>()
      .doc("at its start: disables the animator of every coin of the list")
      .field("coins", &More_Settings::coins);
  r.add<Delete_Graphics>()
      .doc("deletes the graphics record (back to full graphics)")
      .routine("DeleteSave", &Delete_Graphics::DeleteSave);

  // ---- panels, toggles and animations
  add_switches<GameObject>(r, kObjectSwitches, "activates or deactivates its object");
  // The target type is spelled out because it appears in no parameter and cannot be deduced. It
  // has to be one of the two types for which Switch::apply is specialised.
  add_switches<Animator>(r, kAnimatorSwitches, "enables or disables its animator");
  // ChangeFlag is registered twice under explicit names, because scenes know it by two class
  // names, each with its own routine name for the same method.
  r.add<ChangeFlag>("Close_Pop")
      .doc("sets \"change\" on its own object's animator")
      .routine("Turnoffpopup", &ChangeFlag::set_change);
  r.add<ChangeFlag>("Change_State")
      .doc("sets \"change\" on its own object's animator")
      .routine("ChangeState", &ChangeFlag::set_change);
  r.add<disableOnStart>().doc("deactivates rays at start").field("rays", &disableOnStart::rays);
  r.add<Activate_Object>()
      .doc("on each entry: shows Levelcomplete for the hero with its box collider on, hides it for anything else")
      .field("Levelcomplete", &Activate_Object::Levelcomplete);
}

}  // namespace gv
