// Music and sound switches: which audio source each routine switches, and what a switch restarts.
#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Jump and Music start enabled and play at load, while the tracks, the trap noise and the fanfare
// start disabled. Broken holds both kinds of bad reference: Silent exists but has no AudioSource,
// and its SoundFX has no jump at all.
const char* kScene = R"({"name": "Settings", "objects": [
  {"name": "Hero", "tag": "Player"},
  {"name": "Enemy", "tag": "Enemy"},
  {"name": "Jump", "components": [{"type": "AudioSource", "fields": {"clip": "jump"}}]},
  {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "theme", "loop": true}}]},
  {"name": "Track1", "components": [{"type": "AudioSource", "enabled": false}]},
  {"name": "Track2", "components": [{"type": "AudioSource", "enabled": false}]},
  {"name": "TrapNoise", "components": [{"type": "AudioSource", "enabled": false}]},
  {"name": "TrapAnim", "components": [{"type": "Animator"}]},
  {"name": "Fanfare", "components": [{"type": "AudioSource", "enabled": false}]},
  {"name": "Silent"},
  {"name": "Switches", "components": [
    {"type": "SoundFX", "fields": {"jump": "Jump"}},
    {"type": "Enable_music", "fields": {"music": "Music"}},
    {"type": "intro_music", "fields": {"music1": "Track1", "music2": "Track2"}},
    {"type": "Trap_Sound", "fields": {"music": "TrapNoise", "anime": "TrapAnim"}}]},
  {"name": "Broken", "components": [{"type": "Enable_music", "fields": {"music": "Silent"}}, {"type": "SoundFX"}]},
  {"name": "LevelEnd", "components": [{"type": "Level_Complete_SoundFX", "fields": {"levelcomplete": "Fanfare"}}]}
]})";

// GoogleTest makes a new fixture object for each test, so every test starts from a freshly loaded
// scene and no switch carries over.
struct Fixture : ::testing::Test {
  TestGame g{{kScene}};
  void SetUp() override { g.start("Settings"); }
  AudioSource& source(const std::string& o) { return g.component<AudioSource>(o); }
};

using SoundToggles = Fixture;

TEST_F(SoundToggles, EachRoutineSwitchesItsSource) {
  struct Case {
    const char* component;
    const char* routine;
    const char* source;
    bool on;
  };
  // The rows run in order in one game. Sources that start on are switched off first and the others
  // on first, so each row makes a real change and a routine that did nothing would be noticed.
  const Case cases[] = {
      {"SoundFX", "TurnOFF", "Jump", false},
      {"SoundFX", "TurnON", "Jump", true},
      {"Enable_music", "Disablemusic", "Music", false},
      {"Enable_music", "Enablemusic", "Music", true},
      {"intro_music", "Enablemusic1", "Track1", true},
      {"intro_music", "Disablemusic1", "Track1", false},
      {"intro_music", "Enablemusic2", "Track2", true},
      {"intro_music", "Disablemusic2", "Track2", false},
      {"Trap_Sound", "enablesound", "TrapNoise", true},
      {"Trap_Sound", "disablesound", "TrapNoise", false},
  };
  for (const Case& c : cases) {
    g.call("Switches", c.component, c.routine);
    EXPECT_EQ(source(c.source).enabled(), c.on) << c.component << "." << c.routine;
    // Enabling a source must also start it and disabling must stop it, so both states are checked
    // against the same flag.
    EXPECT_EQ(source(c.source).playing(), c.on) << c.component << "." << c.routine;
  }
  EXPECT_TRUE(g.new_lines().empty());
}

TEST_F(SoundToggles, SwitchingOnRestartsOnlyWhatWasOff) {
  g.call("Switches", "SoundFX", "TurnOFF");
  // Switching off twice must be harmless: the source stays off and the next TurnON counts as a
  // single restart.
  g.call("Switches", "SoundFX", "TurnOFF");
  EXPECT_FALSE(source("Jump").enabled());
  g.call("Switches", "SoundFX", "TurnON");
  EXPECT_EQ(source("Jump").play_count(), 2);  // once at load, once now

  // The intro tracks are independent: the second does not switch the first off.
  g.call("Switches", "intro_music", "Enablemusic1");
  g.call("Switches", "intro_music", "Enablemusic2");
  EXPECT_TRUE(source("Track1").playing());
  EXPECT_TRUE(source("Track2").playing());
}

// The scene gives TrapAnim no enabled flag, so its disabled state comes from the start of the
// scene and not from the layout.
TEST_F(SoundToggles, TheTrapStandsStillFromStartUp) { EXPECT_FALSE(g.component<Animator>("TrapAnim").enabled()); }

TEST_F(SoundToggles, LevelCompleteSoundIsTheHerosAndPlaysOnce) {
  // Only the object tagged Player may set it off; Enemy enters first, so a missing tag check would
  // show as an enabled source.
  g.trigger("LevelEnd", "Enemy");
  EXPECT_FALSE(source("Fanfare").enabled());
  g.trigger("LevelEnd", "Hero");
  // The second entry finds the source already enabled, and enabling it again does not restart it,
  // so the play count stays at 1.
  g.trigger("LevelEnd", "Hero");
  EXPECT_TRUE(source("Fanfare").playing());
  EXPECT_EQ(source("Fanfare").play_count(), 1);
}

TEST_F(SoundToggles, MusicSwitchedOffPlaysAgainInTheSceneLoadedAnew) {
  g.call("Switches", "Enable_music", "Disablemusic");
  g.game().load_scene("Settings");
  // The load takes effect with the next frame. The source is looked up after it, because the
  // scene's objects have been made anew.
  g.frames(1);
  EXPECT_TRUE(source("Music").playing());
}

TEST_F(SoundToggles, NoSourceOrNoReferenceSwitchesNothing) {
  g.call("Broken", "Enable_music", "Enablemusic");
  g.call("Broken", "SoundFX", "TurnOFF");
  // The two failures read differently: a reference to an object without the component names that
  // object, and an unset reference names the field. Both errors also name the routine that
  // stopped.
  EXPECT_EQ(g.new_lines(),
            (std::vector<std::string>{"error: Enable_music on 'Broken', Enablemusic: 'Silent' has no AudioSource",
                                      "error: SoundFX on 'Broken', TurnOFF: SoundFX.jump on 'Broken' is not set"}));
  // The failed TurnOFF on Broken must not reach the source that the other SoundFX holds.
  EXPECT_TRUE(source("Jump").enabled());
}

}  // namespace
}  // namespace gv
