// The small panel and animation components: who entering or leaving a trigger switches what.
#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Anim's Animator and the panels start switched off, so that showing them is a visible change;
// Rays starts on because its component has to hide it. HeroNoBox has the hero's tag but no
// collider, for the error path.
const char* kScene = R"({"name": "Panels", "objects": [
  {"name": "Hero", "tag": "Player", "components": [{"type": "BoxCollider2D"}]},
  {"name": "HeroNoBox", "tag": "Player"},
  {"name": "Enemy", "tag": "Enemy", "components": [{"type": "BoxCollider2D"}]},
  {"name": "Panel", "active": false},
  {"name": "Info", "active": false},
  {"name": "Notice", "active": false},
  {"name": "Rays"},
  {"name": "LevelComplete", "active": false},
  {"name": "Anim", "components": [{"type": "Animator", "enabled": false}]},
  {"name": "Popup", "components": [{"type": "Animator"}, {"type": "Close_Pop"}, {"type": "Change_State"}]},
  {"name": "Buttons", "components": [
    {"type": "Tabs", "fields": {"Tab": "Panel"}},
    {"type": "Enable_Disable_Object", "fields": {"info1": "Info"}},
    {"type": "Enable_notification", "fields": {"notification": "Notice"}},
    {"type": "Stop_Animation", "fields": {"anim": "Anim"}},
    {"type": "disableOnStart", "fields": {"rays": "Rays"}}]},
  {"name": "LevelEnd", "components": [{"type": "Activate_Object", "fields": {"Levelcomplete": "LevelComplete"}}]},
  {"name": "AnimZone", "components": [{"type": "Enable_anime", "fields": {"anime": "Anim"}}]},
  {"name": "Optimer", "components": [{"type": "Animator_optimer", "fields": {"anime": "Anim"}}]}
]})";

// GoogleTest builds a new fixture for each test, so each one begins with a freshly started scene
// and no panel state carries over.
struct Panels : ::testing::Test {
  TestGame g{{kScene}};
  void SetUp() override { g.start("Panels"); }
  bool anim_on() { return g.component<Animator>("Anim").enabled(); }
  // The exit is only queued here; the frame run after it lets the receiver handle the contact
  // before the caller checks the result.
  void leave(const std::string& receiver, const std::string& other) {
    g.game().queue_contact(Game::ContactKind::trigger_exit, g.object(receiver), g.object(other));
    g.frames(1);
  }
};

TEST_F(Panels, ButtonRoutinesSwitchTheirTargets) {
  struct Case {
    const char* component;
    const char* routine;
    const char* object;
    bool active;
  };
  // The rows run in order on one game. Each opening comes before the closing of the same object,
  // because Panel and Info start hidden and a closing tried first would pass without doing
  // anything.
  const Case cases[] = {
      {"Tabs", "OpenTab", "Panel", true},
      {"Tabs", "CloseTab", "Panel", false},
      {"Enable_Disable_Object", "EnableObject", "Info", true},
      {"Enable_Disable_Object", "DisableObject", "Info", false},
      {"Enable_notification", "Enable_Notify", "Notice", true},
  };
  for (const Case& c : cases) {
    g.call("Buttons", c.component, c.routine);
    EXPECT_EQ(g.object(c.object).active_self(), c.active) << c.component << "." << c.routine;
  }
  EXPECT_FALSE(g.active("Rays"));  // deactivated at start

  g.call("AnimZone", "Enable_anime", "Enable_Anime");
  EXPECT_TRUE(anim_on());
  g.call("Buttons", "Stop_Animation", "Stop");
  EXPECT_FALSE(anim_on());

  g.call("Popup", "Close_Pop", "Turnoffpopup");
  EXPECT_TRUE(g.component<Animator>("Popup").get_bool("change"));
  // Compares the whole list of writes, so a repeated write or a write to another parameter fails,
  // which get_bool alone would not show.
  EXPECT_EQ(g.component<Animator>("Popup").writes(), (std::vector<ParameterWrite>{{"change", true}}));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST_F(Panels, LevelCompleteShowsForTheHeroWithItsBoxAndHidesForAnythingElse) {
  g.trigger("LevelEnd", "Hero");
  EXPECT_TRUE(g.active("LevelComplete"));
  g.trigger("LevelEnd", "Enemy");
  EXPECT_FALSE(g.active("LevelComplete"));

  g.trigger("LevelEnd", "Hero");
  // The panel is up from the line before, so the hide is seen: with its box disabled, even the
  // hero counts as anything else.
  g.component<BoxCollider2D>("Hero").set_enabled(false);
  g.trigger("LevelEnd", "Hero");
  EXPECT_FALSE(g.active("LevelComplete"));

  g.component<BoxCollider2D>("Hero").set_enabled(true);
  g.trigger("LevelEnd", "Hero");
  // Takes the lines logged so far and drops them, so that the comparison below sees the error
  // alone.
  g.new_lines();
  g.trigger("LevelEnd", "HeroNoBox");  // an error, and the panel stays as it was
  EXPECT_TRUE(g.active("LevelComplete"));
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{
                "error: Activate_Object on 'LevelEnd', trigger enter: 'HeroNoBox' has no BoxCollider2D"}));
}

TEST_F(Panels, OptimerRunsTheAnimationOnlyWhileTheHeroIsInside) {
  g.trigger("Optimer", "Enemy");
  EXPECT_FALSE(anim_on());
  g.trigger("Optimer", "Hero");
  EXPECT_TRUE(anim_on());
  leave("Optimer", "Enemy");
  EXPECT_TRUE(anim_on());
  leave("Optimer", "Hero");
  EXPECT_FALSE(anim_on());

  // Enable_anime switches on when the hero enters, and leaving changes nothing.
  g.trigger("AnimZone", "Enemy");
  // Both zones drive the same animator. It is off here because the hero's exit from Optimer
  // stopped it, so this shows that the enemy did not start it.
  EXPECT_FALSE(anim_on());
  g.trigger("AnimZone", "Hero");
  leave("AnimZone", "Hero");
  EXPECT_TRUE(anim_on());
}

}  // namespace
}  // namespace gv
