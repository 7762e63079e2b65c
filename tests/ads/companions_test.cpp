// The reward button countdown and the reward chest's flags.
#include "ads/companions.hpp"

#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// The reward button starts out not interactable, so a pressable button in a test means that
// Five_Sec_ads has freed it.
const char* kScene = R"({"name": "S", "objects": [
  {"name": "Wait"},
  {"name": "Reward", "components": [{"type": "Button", "fields": {"interactable": false}}]},
  {"name": "Countdown", "components": [{"type": "Label", "fields": {"text": ""}}]},
  {"name": "Timer", "components": [{"type": "Five_Sec_ads",
     "fields": {"waitbutt": "Wait", "rewardbutton": "Reward", "countdown": "Countdown"}}]},
  {"name": "Chest", "components": [{"type": "Animator"}, {"type": "Rewardads"}]},
  {"name": "Hero", "tag": "Player"}
]})";

bool pressable(TestGame& g) { return g.component<Button>("Reward").interactable; }

TEST(FiveSecAds, CountsDownInWholeSecondsAndFreesTheButtonAfterFourRealSeconds) {
  TestGame g({kScene});
  g.game().set_frame_step(0.5);
  g.start("S");  // frame 1: started, and the first half second counted
  // One label per frame: the time left runs 4.5, 4.0, 3.5 and so on down to 0, which makes ten
  // entries with the halves rounded up.
  std::vector<std::string> shown{g.label("Countdown")};
  // The limit of 20 entries ends the loop if the wait object is never hidden.
  while (g.active("Wait") && shown.size() < 20) {
    g.frames(1);
    shown.push_back(g.label("Countdown"));
    // The button has to stay locked in frames before 4.5 s of real time; the 1e-9 keeps a clock a
    // hair under 4.5 from counting as earlier.
    if (g.game().real_time() < 4 + 0.5 - 1e-9) {
      EXPECT_FALSE(pressable(g)) << "at " << g.game().real_time();
    }
  }
  // Halves round away from zero; the countdown that lands on 0 hides the wait object.
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "4", "3", "3", "2", "2", "1", "1", "0"}));
  EXPECT_FALSE(g.active("Wait"));
  EXPECT_TRUE(pressable(g));
}

// The countdown follows game time, which a time scale of 0 stops, while the button follows real
// time.
TEST(FiveSecAds, StandsStillWhileTheGameIsPausedButTheButtonStillFrees) {
  TestGame g({kScene});
  g.game().set_time_scale(0);
  g.start("S");
  // 3.9 s and then 4.1 s bracket the four seconds after which the button is freed.
  g.seconds(3.9);
  EXPECT_FALSE(pressable(g));
  g.seconds(0.2);
  EXPECT_TRUE(pressable(g));
  EXPECT_EQ(g.label("Countdown"), "5");
  EXPECT_TRUE(g.active("Wait"));
}

TEST(FiveSecAds, WholeSecondsText) {
  // -0.3 has to give "0" without a minus sign, while the half at -0.5 goes outwards to "-1".
  for (auto [v, text] : {std::pair{4.5f, "5"}, {4.4f, "4"}, {0.4f, "0"}, {-0.3f, "0"}, {-0.5f, "-1"}, {5.f, "5"}})
    EXPECT_EQ(whole_seconds(v), text) << v;
}

TEST(Rewardads, TouchesSetTheChestFlags) {
  TestGame g({kScene});
  g.start("S");
  auto& anim = g.component<Animator>("Chest");
  g.trigger("Chest", "Hero");
  EXPECT_TRUE(anim.get_bool("Chest"));
  EXPECT_FALSE(anim.get_bool("Key"));
  // The trigger contact above sets Chest only; Key needs a collision contact, which is queued and
  // handled in the next frame.
  g.game().queue_contact(Game::ContactKind::collision_enter, g.object("Chest"), g.object("Hero"));
  g.frames(1);
  EXPECT_TRUE(anim.get_bool("Key"));
}

}  // namespace
}  // namespace gv
