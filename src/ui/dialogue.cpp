#include "ui/dialogue.hpp"

#include "combat/phases.hpp"
#include "platform/character/character.hpp"
#include "platform/engine/codec.hpp"
#include "platform/engine/game.hpp"
#include "shared/tags.hpp"
#include "storage/presence.hpp"

namespace gv {
namespace {
constexpr const Record_file& kLevel14File = record_file("/Level14.fun");
constexpr std::int32_t kEndingHealth = 20;  // where the ending phase ends the fight
constexpr double kAnimatorDelaySeconds = 10;
}  // namespace

void Dialogue::describe(RecordFields<Dialogue>& f) { f("name", &Dialogue::name)("sentences", &Dialogue::sentences); }

void DialogueSystem::StartDialogue(const Dialogue& dialogue) {
  nametext->text = dialogue.name;
  sentences = dialogue.sentences;  // whatever was left of the last conversation is dropped
  DisplayNextSentence();
}

void DialogueSystem::DisplayNextSentence() {
  if (sentences.empty()) return EndDialogue();
  // Out of the queue first: a press whose label is missing still uses up its sentence.
  std::string sentence = std::move(sentences.front());
  sentences.erase(sentences.begin());
  dialoguetext->text = std::move(sentence);
}

void DialogueSystem::EndDialogue() { game().log().info("End of conversation."); }

void DialogueTrigger::TriggerDialogue() {
  DialogueSystem* system = game().find_first_active<DialogueSystem>();
  if (!system) throw MissingComponent("the scene has no active DialogueSystem");
  system->StartDialogue(dialogue);
}

void Load_Dialogue_File::start() {
  if (!record_found(game(), kLevel14File)) return;
  playerdialogue->require<PLayer_dialogue_enabler>().set_enabled(true);
}

void PLayer_dialogue_enabler::update() {
  Ending_Phase* ending = Ending_Phase::instence(game());
  if (!ending) throw MissingReference("Ending_Phase.instence is empty");
  const auto health = ending->CycloneEnemy->require<HealthAbility>().current_health();
  if (health <= kEndingHealth && !waiting) start_sequence("startanime", startanime());
}

// A sequence whose object is deactivated is dropped at its next wait, so it no longer counts.
void PLayer_dialogue_enabler::on_disable() {
  if (!object().active_in_hierarchy()) waiting = false;
}

Sequence PLayer_dialogue_enabler::startanime() {
  waiting = true;
  co_await wait_seconds(kAnimatorDelaySeconds);
  waiting = false;
  player->require<Animator>().set_enabled(true);
}

void Trigger_information::on_trigger_enter_2d(const Collider2D& other) {
  if (!other.compare_tag(kPlayerTag)) return;
  informationpanel->set_active(true);
  information_Button->set_active(false);
}

}  // namespace gv
