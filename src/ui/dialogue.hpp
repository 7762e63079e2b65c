#pragma once
// Conversations shown one sentence at a time, the two components of the boss fight's closing
// scene, and the information trigger.
#include <string>
#include <vector>

#include "platform/engine/codec_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/parts.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/sequence.hpp"

namespace gv {

// A conversation, set in the scene: the speaker and the sentences in the order shown.
struct Dialogue {
  static constexpr const char* record_name = "Dialogue";
  std::string name;
  std::vector<std::string> sentences;
  static void describe(RecordFields<Dialogue>& f);
};

// Idle while its queue is empty, talking while it is not.
class DialogueSystem : public Component {
 public:
  // Editor-set.
  Ref<Label> nametext;
  Ref<Label> dialoguetext;
  // State: the sentences still to show, first one first.
  std::vector<std::string> sentences;

  void StartDialogue(const Dialogue& dialogue);
  void DisplayNextSentence();
  void EndDialogue();
};

class DialogueTrigger : public Component {
 public:
  // Editor-set.
  Dialogue dialogue;

  void TriggerDialogue();
};

// Enables the dialogue enabler of `playerdialogue` when level 14's record exists.
class Load_Dialogue_File : public Component {
 public:
  // Editor-set.
  Ref<GameObject> playerdialogue;

  void start() override;
};

// Once the boss's health is 20 or less, enables the animator of `player` 10 seconds of game time
// later. One wait at a time: no new one starts while one waits.
class PLayer_dialogue_enabler : public Component {
 public:
  // Editor-set.
  Ref<GameObject> player;
  // State: whether a startanime sequence is waiting.
  bool waiting = false;

  void update() override;
  void on_disable() override;

 private:
  Sequence startanime();
};

// Opens the information panel and hides its button when the hero walks in.
class Trigger_information : public Component {
 public:
  // Editor-set.
  Ref<GameObject> informationpanel;
  Ref<GameObject> information_Button;

  void on_trigger_enter_2d(const Collider2D& other) override;
};

}  // namespace gv
