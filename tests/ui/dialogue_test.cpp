// Dialogue: the dialogue system's states, the trigger that finds it, and the boss fight's closing
// components, whose wait runs on game time.
#include "ui/dialogue.hpp"

#include <gtest/gtest.h>

#include "platform/character/character.hpp"
#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

const char* kScene = R"({"name": "Talk", "objects": [
  {"name": "Hero", "tag": "Player"},
  {"name": "Enemy", "tag": "Enemy"},
  {"name": "Name", "components": [{"type": "Label", "fields": {"text": ""}}]},
  {"name": "Sentence", "components": [{"type": "Label", "fields": {"text": "-"}}]},
  {"name": "Box", "components": [{"type": "DialogueSystem", "fields": {"nametext": "Name", "dialoguetext": "Sentence"}}]},
  {"name": "Guide", "components": [{"type": "DialogueTrigger", "fields": {"dialogue": {"name": "Guide", "sentences": ["One.", "Two.", "Three."]}}}]},
  {"name": "Elder", "components": [{"type": "DialogueTrigger", "fields": {"dialogue": {"name": "Elder", "sentences": ["Hush.", "Listen."]}}}]},
  {"name": "Mute", "components": [{"type": "DialogueTrigger", "fields": {"dialogue": {"name": "Mute"}}}]},
  {"name": "Panel", "active": false},
  {"name": "InfoButton"},
  {"name": "Sign", "components": [{"type": "Trigger_information", "fields": {"informationpanel": "Panel", "information_Button": "InfoButton"}}]}
]})";

struct Dialogues : ::testing::Test {
  TestGame g{{kScene}};
  void SetUp() override { g.start("Talk"); }
  void talk(const char* who) { g.call(who, "DialogueTrigger", "TriggerDialogue"); }
  void next() { g.call("Box", "DialogueSystem", "DisplayNextSentence"); }
  std::size_t queued() { return g.component<DialogueSystem>("Box").sentences.size(); }
};

TEST_F(Dialogues, TheStateTableOfTheDialogueSystem) {
  const std::vector<std::string> ended{"End of conversation."};
  next();  // idle, next: logs the end
  EXPECT_EQ(g.new_lines(), ended);
  EXPECT_EQ(g.label("Sentence"), "-");

  talk("Guide");  // idle, start: name and first sentence, talking
  EXPECT_EQ(g.label("Name"), "Guide");
  EXPECT_EQ(g.label("Sentence"), "One.");
  EXPECT_EQ(queued(), 2u);
  next();
  next();  // talking, next: the last sentence, idle again
  EXPECT_EQ(g.label("Sentence"), "Three.");
  EXPECT_EQ(queued(), 0u);
  EXPECT_TRUE(g.new_lines().empty());
  next();  // one more press logs the end and leaves the last sentence on screen
  EXPECT_EQ(g.new_lines(), ended);
  EXPECT_EQ(g.label("Sentence"), "Three.");

  talk("Mute");  // a conversation without sentences: name shown, ended at once
  EXPECT_EQ(g.label("Name"), "Mute");
  EXPECT_EQ(g.label("Sentence"), "Three.");
  EXPECT_EQ(g.new_lines(), ended);
}

TEST_F(Dialogues, ASecondConversationDropsTheRemainderOfTheFirst) {
  talk("Guide");
  talk("Elder");
  EXPECT_EQ(g.label("Name"), "Elder");
  EXPECT_EQ(g.label("Sentence"), "Hush.");
  next();
  EXPECT_EQ(g.label("Sentence"), "Listen.");
  next();
  EXPECT_EQ(g.label("Sentence"), "Listen.");
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"End of conversation."}));
}

TEST_F(Dialogues, WithoutAnActiveDialogueSystemTheTriggerChangesNothing) {
  g.component<DialogueSystem>("Box").set_enabled(false);
  talk("Guide");
  EXPECT_EQ(g.label("Name"), "");
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{
                "error: DialogueTrigger on 'Guide', TriggerDialogue: the scene has no active DialogueSystem"}));
}

// What a failing press did before its failure stays done: the sentence is out of the queue, so
// presses on a box without its sentence label still reach the end of the conversation.
TEST(DialogueWiring, APressWithoutTheSentenceLabelStillUsesUpItsSentence) {
  TestGame g{{R"({"name": "Talk", "objects": [
    {"name": "Name", "components": [{"type": "Label", "fields": {"text": ""}}]},
    {"name": "Box", "components": [{"type": "DialogueSystem", "fields": {"nametext": "Name"}}]},
    {"name": "Guide", "components": [{"type": "DialogueTrigger", "fields": {"dialogue": {"name": "Guide", "sentences": ["One.", "Two."]}}}]}
  ]})"}};
  g.start("Talk");
  g.call("Guide", "DialogueTrigger", "TriggerDialogue");
  EXPECT_EQ(g.label("Name"), "Guide");
  EXPECT_EQ(g.component<DialogueSystem>("Box").sentences, (std::vector<std::string>{"Two."}));
  g.call("Box", "DialogueSystem", "DisplayNextSentence");
  EXPECT_TRUE(g.component<DialogueSystem>("Box").sentences.empty());
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines)
    EXPECT_NE(line.find("dialoguetext on 'Box' is not set"), std::string::npos) << line;
  g.call("Box", "DialogueSystem", "DisplayNextSentence");
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"End of conversation."}));
}

TEST_F(Dialogues, TheInformationPanelOpensForTheHeroOnly) {
  g.trigger("Sign", "Enemy");
  EXPECT_FALSE(g.active("Panel"));
  EXPECT_TRUE(g.active("InfoButton"));
  g.trigger("Sign", "Hero");
  EXPECT_TRUE(g.active("Panel"));
  EXPECT_FALSE(g.active("InfoButton"));
}

// The closing scene of the boss fight; the ending phase only gives the game its instance here.
const char* kEnding = R"({"name": "Ending", "objects": [
  {"name": "Boss", "components": [{"type": "HealthAbility", "fields": {"current_health": 21}},
    {"type": "Ending_Phase", "enabled": false, "fields": {"CycloneEnemy": "Boss"}}]},
  {"name": "Hero", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Talk", "components": [{"type": "PLayer_dialogue_enabler", "enabled": false, "fields": {"player": "Hero"}}]},
  {"name": "Loader", "components": [{"type": "Load_Dialogue_File", "fields": {"playerdialogue": "Talk"}}]}
]})";
const char* kNoBoss = R"({"name": "NoBoss", "objects": [
  {"name": "Talk", "components": [{"type": "PLayer_dialogue_enabler"}]}
]})";

struct Ending : ::testing::Test {
  TestGame g{{kEnding, kNoBoss}};
  bool animator_on() { return g.component<Animator>("Hero").enabled(); }
  void set_health(std::int32_t h) { g.component<HealthAbility>("Boss").set_current_health(h); }
  void start_with_level14() {
    g.put_file("/Level14.fun", "present");  // only its existence counts
    g.start("Ending");
  }
};

TEST_F(Ending, TheEnablerRunsOnlyWhenLevel14IsSaved) {
  g.start("Ending");
  EXPECT_FALSE(g.component<PLayer_dialogue_enabler>("Talk").enabled());
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"Data not found."}));
  g.put_file("/Level14.fun", "present");
  g.game().load_scene("Ending");
  g.frames(1);
  EXPECT_TRUE(g.component<PLayer_dialogue_enabler>("Talk").enabled());
  EXPECT_TRUE(g.new_lines().empty());
}

TEST_F(Ending, AtHealth20TheAnimatorIsEnabledTenSecondsOfGameTimeLater) {
  start_with_level14();
  g.frames(1);  // the enabler starts in the frame after it was enabled
  g.seconds(20);
  EXPECT_FALSE(animator_on());  // 21: nothing happens

  set_health(20);
  g.frames(1);  // the first frame at 20 starts the wait
  EXPECT_TRUE(g.component<PLayer_dialogue_enabler>("Talk").waiting);
  g.game().set_time_scale(0);
  g.seconds(30);  // paused: the wait does not run down, and no second wait starts
  EXPECT_FALSE(animator_on());
  g.game().set_time_scale(1);
  g.seconds(10 - 1.0 / 60);
  EXPECT_FALSE(animator_on());
  g.frames(1);
  EXPECT_TRUE(animator_on());

  // A health above 20 again starts nothing new; a sequence started still runs to its end.
  g.component<Animator>("Hero").set_enabled(false);
  set_health(50);
  g.seconds(20);
  EXPECT_FALSE(animator_on());

  // A wait dropped with its hidden object no longer holds back the next one.
  set_health(20);
  g.frames(1);
  g.object("Talk").set_active(false);
  g.frames(1);
  g.object("Talk").set_active(true);
  g.frames(1);
  g.seconds(10);
  EXPECT_TRUE(animator_on());
}

TEST_F(Ending, WithoutTheEndingInstanceEveryFrameFails) {
  g.start("NoBoss");
  g.frames(2);
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 3u);  // the first frame and the two after it
  EXPECT_EQ(lines[0], "error: PLayer_dialogue_enabler on 'Talk', update: Ending_Phase.instence is empty");
}

}  // namespace
}  // namespace gv
