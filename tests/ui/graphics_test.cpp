// The graphics setting: the record's presence decides at each scene start, the delete button
// goes back to full graphics, and the coin animations stop only through Load_Graphics.
#include "ui/graphics.hpp"

#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Plays the graphics setting across scene starts: saving or deleting the record leaves the running
// scene alone, and the next load applies it. Load_Graphics switches the two effect objects and
// enables More_Settings, which then stops the listed coins' animators. Because that takes a
// further frame, tests let frames pass before they check.
const char* kLevel = R"({"name": "Level", "objects": [
  {"name": "Effects"},
  {"name": "Particles"},
  {"name": "GraphicsText", "components": [{"type": "Label", "fields": {"text": "low"}}]},
  {"name": "Coin1", "components": [{"type": "Animator"}]},
  {"name": "Coin2", "components": [{"type": "Animator"}]},
  {"name": "MoreSettings", "components": [{"type": "More_Settings", "enabled": false, "fields": {"coins": ["Coin1", "Coin2"]}}]},
  {"name": "Settings", "components": [
    {"type": "Load_Graphics", "fields": {"Effects": "Effects", "Particles": "Particles", "moresettings": "MoreSettings"}},
    {"type": "Save_Graphics", "fields": {"savegraphicstext": "GraphicsText"}},
    {"type": "Delete_Graphics"}]}
]})";

struct GraphicsSetting : ::testing::Test {
  TestGame g{{kLevel}};
  void reload() {
    g.game().load_scene("Level");
    g.frames(2);  // the new scene's start-ups, then More_Settings' own start in the next frame
  }
  // The five switches move together. More_Settings is disabled in the scene text, so finding it
  // enabled proves that Load_Graphics did it.
  void expect_graphics(bool reduced) {
    EXPECT_EQ(g.active("Effects"), !reduced);
    EXPECT_EQ(g.active("Particles"), !reduced);
    EXPECT_EQ(g.component<More_Settings>("MoreSettings").enabled(), reduced);
    EXPECT_EQ(g.component<Animator>("Coin1").enabled(), !reduced);
    EXPECT_EQ(g.component<Animator>("Coin2").enabled(), !reduced);
  }
  void expect_full() { expect_graphics(false); }
  void expect_reduced() { expect_graphics(true); }
};

TEST_F(GraphicsSetting, RecordPresentOrAbsentDecidesAtTheNextSceneStart) {
  g.start("Level");
  g.frames(1);
  expect_full();

  g.call("Settings", "Save_Graphics", "Save_GraphicsSettings");
  expect_full();  // the running scene is not changed
  reload();
  expect_reduced();

  // Drops the lines logged so far, so the check below sees only what the two presses log.
  g.new_lines();
  g.call("Settings", "Delete_Graphics", "DeleteSave");
  g.call("Settings", "Delete_Graphics", "DeleteSave");
  EXPECT_EQ(g.new_lines(), (std::vector<std::string>{"Deleted"}));  // the second press does nothing
  EXPECT_FALSE(g.has_file("/Graphicssettings.fun"));
  expect_reduced();
  reload();
  expect_full();
}

TEST_F(GraphicsSetting, AnUnreadableRecordStillMeansReducedGraphics) {
  // The content is no valid record, yet the setting holds and nothing is logged: only the file's
  // existence counts.
  g.put_file("/Graphicssettings.fun", "not a record");
  g.start("Level");
  g.frames(1);
  expect_reduced();
  EXPECT_TRUE(g.new_lines().empty());
}

TEST_F(GraphicsSetting, ACoinWithoutAnimatorStopsTheListThere) {
  // A game of its own beside the fixture's, with More_Settings enabled from the start, so no
  // record is needed. Coin1 is stopped, Plain fails, and Coin3 is not reached and keeps its
  // animator.
  TestGame broken{{R"({"name": "Level", "objects": [
    {"name": "Coin1", "components": [{"type": "Animator"}]},
    {"name": "Plain"},
    {"name": "Coin3", "components": [{"type": "Animator"}]},
    {"name": "MoreSettings", "components": [{"type": "More_Settings", "fields": {"coins": ["Coin1", "Plain", "Coin3"]}}]}
  ]})"}};
  broken.start("Level");
  EXPECT_FALSE(broken.component<Animator>("Coin1").enabled());
  EXPECT_TRUE(broken.component<Animator>("Coin3").enabled());
  EXPECT_EQ(broken.new_lines(),
            (std::vector<std::string>{"error: More_Settings on 'MoreSettings', start: 'Plain' has no Animator"}));
}

}  // namespace
}  // namespace gv
