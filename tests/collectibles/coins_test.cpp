// Coin and diamond pickups, the running sum across scenes, the coin sound, the reset at level
// start, coins that come back, and a label held at a fixed number.
#include "collectibles/coins.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// The colliders that enter: the hero, an enemy and an untagged object.
#define GV_ENTRANTS                                                                  \
  R"({"name": "Hero", "tag": "Player", "components": [{"type": "BoxCollider2D"}]},)" \
  R"({"name": "Enemy", "tag": "Enemy", "components": [{"type": "BoxCollider2D"}]},)" \
  R"({"name": "Thing"},)"

const char* kLevel1 = R"({"name": "Level1", "objects": [)" GV_ENTRANTS R"(
  {"name": "CoinText", "components": [{"type": "Label", "fields": {"text": "0"}}]},
  {"name": "DiamondText", "components": [{"type": "Label"}]},
  {"name": "OtherText", "components": [{"type": "Label", "fields": {"text": "55"}}]},
  {"name": "Coin1", "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]},
  {"name": "Coin2", "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]},
  {"name": "Coin3", "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]},
  {"name": "Coin4", "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]},
  {"name": "Coin5", "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]},
  {"name": "Diamond", "components": [{"type": "Diamondaddition", "fields": {"cointext": "DiamondText"}}]},
  {"name": "Sound", "components": [{"type": "AudioSource", "enabled": false}]},
  {"name": "FX", "components": [{"type": "coinFX", "fields": {"Coin": "Sound"}}]},
  {"name": "Zero", "components": [{"type": "start_to_zero", "fields": {"scoretext": "CoinText"}}]},
  {"name": "Zero2", "components": [{"type": "start_to_zero", "fields": {"scoretext": "OtherText"}}]}
]})";

// No start_to_zero: the sum goes on from the previous level.
const char* kLevel2 = R"({"name": "Level2", "objects": [
  {"name": "Hero", "tag": "Player"},
  {"name": "CoinText", "components": [{"type": "Label"}]},
  {"name": "Coin1", "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]}
]})";

const char* kLevel3 = R"({"name": "Level3", "objects": [
  {"name": "CoinText", "components": [{"type": "Label", "fields": {"text": "stale"}}]},
  {"name": "Zero", "components": [{"type": "start_to_zero", "fields": {"scoretext": "CoinText"}}]}
]})";

std::int32_t sum(TestGame& g) { return coinsaddition::cointsum(g.game()); }

TEST(Coins, FiveCoinsAndADiamondMakeOneHundredInTheSameSum) {
  TestGame g({kLevel1});
  g.start("Level1");
  for (const char* coin : {"Coin1", "Coin2", "Coin3", "Coin4", "Coin5"}) g.trigger(coin, "Hero");
  EXPECT_EQ(sum(g), 50);
  EXPECT_EQ(g.label("CoinText"), "50");
  g.trigger("Diamond", "Hero");
  EXPECT_EQ(sum(g), 100);
  EXPECT_EQ(g.label("CoinText"), "100");
  EXPECT_EQ(g.label("DiamondText"), "100");
  // The labels follow the sum on every frame, whoever changed it.
  coinsaddition::cointsum(g.game()) = 300;
  g.frames(1);
  EXPECT_EQ(g.label("CoinText"), "300");
  EXPECT_EQ(g.label("DiamondText"), "300");
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(Coins, OnlyTheHeroPicksUpOrSoundsACoin) {
  TestGame g({kLevel1});
  g.start("Level1");
  for (const char* other : {"Enemy", "Thing"}) {
    SCOPED_TRACE(other);
    for (const char* pickup : {"Coin1", "Diamond", "FX"}) g.trigger(pickup, other);
    EXPECT_EQ(sum(g), 0);
    EXPECT_EQ(g.label("CoinText"), "0");
    EXPECT_FALSE(g.component<AudioSource>("Sound").enabled());
  }
  g.trigger("FX", "Hero");
  EXPECT_TRUE(g.component<AudioSource>("Sound").enabled());
  EXPECT_EQ(g.component<AudioSource>("Sound").play_count(), 1);
  EXPECT_EQ(sum(g), 0);  // the sound is not a coin
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(Coins, TheSumSurvivesSceneChangesUntilAStartToZeroStarts) {
  TestGame g({kLevel1, kLevel2, kLevel3});
  g.start("Level1");
  coinsaddition::cointsum(g.game()) = 300;
  g.start("Level2");
  EXPECT_EQ(g.label("CoinText"), "300");
  g.trigger("Coin1", "Hero");
  EXPECT_EQ(sum(g), 310);
  g.start("Level3");
  EXPECT_EQ(sum(g), 0);
  EXPECT_EQ(g.label("CoinText"), "0");
  g.start("Level1");
  g.trigger("Coin1", "Hero");
  EXPECT_EQ(g.label("CoinText"), "10");
}

TEST(Coins, EachRunningGameHasItsOwnSum) {
  TestGame a({kLevel2}), b({kLevel2});
  a.start("Level2");
  b.start("Level2");
  a.trigger("Coin1", "Hero");
  b.frames(1);
  EXPECT_EQ(sum(a), 10);
  EXPECT_EQ(sum(b), 0);
  EXPECT_EQ(b.label("CoinText"), "0");
}

TEST(Coins, TextzeroClearsItsLabelAndLeavesTheSum) {
  TestGame g({kLevel1});
  g.start("Level1");
  g.trigger("Coin1", "Hero");
  g.trigger("Coin2", "Hero");
  g.call("Zero2", "start_to_zero", "Textzero");
  EXPECT_EQ(g.label("OtherText"), "0");
  EXPECT_EQ(sum(g), 20);
  // On a label that a coin also writes, the sum shows again by the end of the frame.
  g.call("Zero", "start_to_zero", "Textzero");
  EXPECT_EQ(g.label("CoinText"), "20");
  EXPECT_EQ(sum(g), 20);
}

// The label shows the sum after every frame, whether others wrote the label (to a text of the same
// length too) or the sum, and whichever was written last.
TEST(Coins, TheLabelShowsTheSumAfterEveryFrameWhoeverWroteEither) {
  TestGame g({kLevel1});
  g.start("Level1");
  g.trigger("Coin1", "Hero");
  for (const char* text : {"99", "1", "100", "", "10 ", "01"}) {
    g.set_label("CoinText", text);
    g.frames(1);
    EXPECT_EQ(g.label("CoinText"), "10") << text;
  }
  coinsaddition::cointsum(g.game()) = -5;
  g.frames(1);
  EXPECT_EQ(g.label("CoinText"), "-5");
  coinsaddition::cointsum(g.game()) = 10;
  g.set_label("CoinText", "-5");
  g.frames(1);
  EXPECT_EQ(g.label("CoinText"), "10");
  EXPECT_EQ(g.label("DiamondText"), "10");
}

TEST(Coins, TheSumStaysAtTheTopOfTheRange) {
  TestGame g({kLevel1});
  g.start("Level1");
  coinsaddition::cointsum(g.game()) = std::numeric_limits<std::int32_t>::max() - 20;
  g.trigger("Diamond", "Hero");
  g.trigger("Coin1", "Hero");
  EXPECT_EQ(sum(g), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(g.label("CoinText"), "2147483647");
}

const char* kTimers = R"({"name": "Timers", "objects": [)" GV_ENTRANTS R"(
  {"name": "CoinText", "components": [{"type": "Label"}]},
  {"name": "CoinA", "active": false, "components": [{"type": "coinsaddition", "fields": {"cointext": "CoinText"}}]},
  {"name": "CoinB", "active": false},
  {"name": "Spikes", "components": [{"type": "BoxCollider2D", "fields": {"is_trigger": true}}]},
  {"name": "Respawn", "components": [{"type": "Coin_Respawn", "fields": {"coins": ["CoinA", "CoinB"], "spikes": "Spikes"}}]},
  {"name": "Held", "components": [{"type": "Label"}]},
  {"name": "HeldToo", "components": [{"type": "Label"}]},
  {"name": "Point", "components": [{"type": "Score_Point", "fields": {"coin": "Held", "i": 25, "script": "Point"}}]},
  {"name": "Keeper", "components": [{"type": "Score_Point", "fields": {"coin": "HeldToo", "i": -7, "script": "Point"}}]}
]})";

// Steps frames until `done` holds (at most `limit` seconds) and returns the real time then.
double real_time_when(TestGame& g, const std::function<bool()>& done, double limit = 10) {
  const double until = g.game().real_time() + limit;
  while (!done() && g.game().real_time() < until) g.frames(1);
  return g.game().real_time();
}

TEST(CoinRespawn, EachEntryBringsTheCoinsBackThreeRealSecondsLater) {
  TestGame g({kTimers});
  g.start("Timers");
  g.game().set_time_scale(0);  // real-time waits go on while the game is paused
  g.new_lines();
  auto& spikes = g.component<BoxCollider2D>("Spikes");
  const double step = g.game().frame_step();

  g.trigger("Respawn", "Hero");
  const double first = g.game().real_time();
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"This on"});
  EXPECT_FALSE(spikes.is_trigger());

  g.seconds(1 - step);
  g.trigger("Respawn", "Hero");
  EXPECT_NEAR(g.game().real_time() - first, 1, 1e-9);
  EXPECT_EQ(g.new_lines(), std::vector<std::string>{"This on"});

  EXPECT_NEAR(real_time_when(g, [&] { return g.active("CoinA"); }) - first, 3, 1e-9);
  EXPECT_TRUE(g.active("CoinB"));
  EXPECT_TRUE(spikes.is_trigger());

  // Taken again before the second entry's sequence is due: it brings them back at 4 s, and sets
  // the spikes back to a trigger once more.
  g.object("CoinA").set_active(false);
  g.object("CoinB").set_active(false);
  spikes.set_is_trigger(false);
  EXPECT_NEAR(real_time_when(g, [&] { return g.active("CoinA"); }) - first, 4, 1e-9);
  EXPECT_TRUE(g.active("CoinB"));
  EXPECT_TRUE(spikes.is_trigger());

  // A coin brought back counts again.
  g.trigger("CoinA", "Hero");
  EXPECT_EQ(coinsaddition::cointsum(g.game()), 10);

  // Nothing else was pending.
  g.object("CoinA").set_active(false);
  g.seconds(5);
  EXPECT_FALSE(g.active("CoinA"));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(CoinRespawn, IgnoresEveryoneButTheHero) {
  TestGame g({kTimers});
  g.start("Timers");
  g.new_lines();
  g.trigger("Respawn", "Enemy");
  g.trigger("Respawn", "Thing");
  EXPECT_TRUE(g.component<BoxCollider2D>("Spikes").is_trigger());
  g.seconds(4);
  EXPECT_FALSE(g.active("CoinA"));
  EXPECT_TRUE(g.new_lines().empty());
}

TEST(ScorePoint, HoldsItsLabelForThreeRealSecondsThenStops) {
  TestGame g({kTimers});
  g.game().set_time_scale(0);
  g.start("Timers");
  const double started = g.game().real_time();
  EXPECT_EQ(g.label("Held"), "25");
  EXPECT_EQ(g.label("HeldToo"), "-7");

  // Rewritten every frame up to and including the one in which 3 s have passed.
  double last_written = started;
  while (g.game().real_time() - started < 10) {
    g.set_label("Held", "x");
    g.frames(1);
    if (g.label("Held") != "25") break;
    last_written = g.game().real_time();
  }
  EXPECT_NEAR(last_written - started, 3, 1e-9);
  EXPECT_FALSE(g.component<Score_Point>("Point").enabled());
  g.frames(10);
  EXPECT_EQ(g.label("Held"), "x");

  // Keeper switched Point off, not itself: it goes on writing.
  EXPECT_TRUE(g.component<Score_Point>("Keeper").enabled());
  g.set_label("HeldToo", "x");
  g.frames(1);
  EXPECT_EQ(g.label("HeldToo"), "-7");
  EXPECT_TRUE(g.new_lines().empty());
}

}  // namespace
}  // namespace gv
