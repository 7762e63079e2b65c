// The end of a level: the new coin total, stars on the result panel, the game-over panel.
#include <gtest/gtest.h>

#include "support/test_game.hpp"

namespace gv {
namespace {

using testing::TestGame;

// Panel starts inactive, so its score_count does not start until a test activates it. The label of
// Total begins as "as it was", which lets a test tell an untouched label from one that was
// written. Panel and End point at the same ScoreText, Show1 and Show2, so a test drives one or the
// other, not both.
const char* kResult = R"({"name": "Result", "objects": [
  {"name": "Hero", "tag": "Player", "components": [{"type": "BoxCollider2D"}]},
  {"name": "Enemy", "tag": "Enemy"},
  {"name": "Thing"},
  {"name": "ScoreText", "components": [{"type": "Label", "fields": {"text": "0"}}]},
  {"name": "Show1", "components": [{"type": "Label"}]},
  {"name": "Show2", "components": [{"type": "Label"}]},
  {"name": "Star1", "active": false}, {"name": "Star2", "active": false}, {"name": "Star3", "active": false},
  {"name": "Panel", "active": false, "components": [{"type": "score_count", "fields": {
      "scoretext": "ScoreText", "show_score": "Show1", "showcoin_score": "Show2",
      "star1": "Star1", "star2": "Star2", "star3": "Star3"}}]},
  {"name": "GameOverPanel", "active": false},
  {"name": "End", "components": [{"type": "GameOver_script", "fields": {
      "scoretext": "ScoreText", "show_score": "Show1", "showcoin_score": "Show2", "Gameover": "GameOverPanel"}}]},
  {"name": "Prev", "components": [{"type": "Label"}]},
  {"name": "Now", "components": [{"type": "Label"}]},
  {"name": "Total", "components": [{"type": "Label", "fields": {"text": "as it was"}}]},
  {"name": "Sum", "components": [{"type": "Total_coins", "fields": {"prevcoin": "Prev", "nowcoin": "Now", "totalcoin": "Total"}}]}
]})";

TEST(TotalCoins, AddsTheLevelsCountToTheStoredTotalForAnyCollider) {
  for (const char* other : {"Hero", "Enemy", "Thing"}) {
    SCOPED_TRACE(other);
    TestGame g({kResult});
    g.start("Result");
    // The leading space and zero must parse as decimal: 250 + 100 = 350. Read as octal, 0250 would
    // be 168 and the total 268.
    g.set_label("Prev", " 0250");
    g.set_label("Now", "100");
    g.trigger("Sum", other);
    EXPECT_EQ(g.label("Total"), "350");
    g.trigger("Sum", other);  // unchanged labels, same total
    // The sum is rebuilt from the two labels at each contact; adding to the shown total would give
    // 450.
    EXPECT_EQ(g.label("Total"), "350");
    EXPECT_TRUE(g.new_lines().empty());
  }
}

TEST(TotalCoins, ABadLabelLeavesTheTotalAsItWas) {
  // The bad text is in either label: a letter, a thousands separator, an empty text, and
  // 2147483648, one more than a 32-bit int can hold.
  const std::pair<const char*, const char*> cases[] = {{"x", "100"}, {"250", "1,000"}, {"", "5"}, {"5", "2147483648"}};
  for (const auto& [prev, now] : cases) {
    SCOPED_TRACE(std::string(prev) + " + " + now);
    TestGame g({kResult});
    g.start("Result");
    g.set_label("Prev", prev);
    g.set_label("Now", now);
    g.trigger("Sum", "Hero");
    EXPECT_EQ(g.label("Total"), "as it was");
    const auto lines = g.new_lines();
    // ASSERT ends the test here when the count is wrong, so lines[0] below is not read from an
    // empty vector.
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(lines[0].rfind("error: Total_coins on 'Sum', trigger enter: ", 0), 0u) << lines[0];
  }
}

TEST(TotalCoins, StaysAtTheTopOfTheRange) {
  TestGame g({kResult});
  g.start("Result");
  // 2147483647 is the largest 32-bit int; adding 10 has to stop there and neither wrap to a
  // negative total nor leave the old text.
  g.set_label("Prev", "2147483647");
  g.set_label("Now", "10");
  g.trigger("Sum", "Hero");
  EXPECT_EQ(g.label("Total"), "2147483647");
}

TEST(GameOver, OpensThePanelBelowSixtyForAnyCollider) {
  // The limit is exclusive: 59 opens the panel, 60 does not. A negative count opens it too, and "
  // 059" is compared as 59.
  const std::pair<const char*, bool> cases[] = {{"59", true}, {"60", false},  {"0", true},
                                                {"-5", true}, {" 059", true}, {"1000", false}};
  for (const char* other : {"Hero", "Enemy", "Thing"}) {
    for (const auto& [count, over] : cases) {
      SCOPED_TRACE(std::string(other) + " at \"" + count + "\"");
      TestGame g({kResult});
      g.start("Result");
      g.set_label("ScoreText", count);
      g.trigger("End", other);
      EXPECT_EQ(g.active("GameOverPanel"), over);
      EXPECT_EQ(g.label("Show1"), count);  // shown as it is, not normalised
      EXPECT_EQ(g.label("Show2"), count);
    }
  }
}

TEST(GameOver, ABadCountIsShownButOpensNothing) {
  TestGame g({kResult});
  g.start("Result");
  // Taking the leading 12 as the number would open the panel, since 12 is below 60; the whole text
  // has to parse.
  g.set_label("ScoreText", "12a");
  g.trigger("End", "Hero");
  EXPECT_EQ(g.label("Show1"), "12a");
  EXPECT_EQ(g.label("Show2"), "12a");
  EXPECT_FALSE(g.active("GameOverPanel"));
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("error: GameOver_script on 'End', trigger enter: ", 0), 0u) << lines[0];
}

TEST(ScoreCount, TwoStarsFrom150AndThreeFrom190) {
  struct Case {
    const char* count;
    bool one, two, three;
  };
  // The first two stars come together at 150, so no case has one alone. 149 and 189 are the last
  // counts before each step.
  const Case cases[] = {{"0", false, false, false},   {"149", false, false, false}, {"150", true, true, false},
                        {"189", true, true, false},   {"190", true, true, true},    {"5000", true, true, true},
                        {"-200", false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    TestGame g({kResult});
    g.start("Result");
    g.set_label("ScoreText", c.count);
    // The count must be in ScoreText before this, because activation leads to the one start that
    // reads it.
    g.object("Panel").set_active(true);
    g.frames(1);
    EXPECT_EQ(g.label("Show1"), c.count);
    EXPECT_EQ(g.label("Show2"), c.count);
    EXPECT_EQ(g.active("Star1"), c.one);
    EXPECT_EQ(g.active("Star2"), c.two);
    EXPECT_EQ(g.active("Star3"), c.three);
  }
}

TEST(ScoreCount, OnAHiddenPanelReadsTheCountWhenThePanelIsFirstShown) {
  TestGame g({kResult});
  g.start("Result");
  g.frames(5);
  EXPECT_EQ(g.label("Show1"), "");  // not started while hidden
  g.set_label("ScoreText", "190");
  g.object("Panel").set_active(true);
  g.frames(1);
  EXPECT_EQ(g.label("Show1"), "190");
  EXPECT_TRUE(g.active("Star3"));
  // Once only: hiding and showing it again reads nothing new.
  g.object("Panel").set_active(false);
  // A second reading would turn Show1 into "10".
  g.set_label("ScoreText", "10");
  g.object("Panel").set_active(true);
  g.frames(1);
  EXPECT_EQ(g.label("Show1"), "190");
  EXPECT_TRUE(g.active("Star3"));
}

TEST(ScoreCount, ABadCountEndsItAfterTheCopies) {
  TestGame g({kResult});
  g.start("Result");
  // Drops the lines logged so far, so that the count at the end covers the panel's start alone.
  g.new_lines();
  g.set_label("ScoreText", "1.5");
  g.object("Panel").set_active(true);
  // Two frames, so a start that was tried again would log a second line.
  g.frames(2);
  EXPECT_EQ(g.label("Show1"), "1.5");
  EXPECT_EQ(g.label("Show2"), "1.5");
  EXPECT_FALSE(g.active("Star1"));
  EXPECT_FALSE(g.active("Star2"));
  EXPECT_FALSE(g.active("Star3"));
  const auto lines = g.new_lines();
  ASSERT_EQ(lines.size(), 1u);  // a start-up runs once, so it fails once
  EXPECT_EQ(lines[0].rfind("error: score_count on 'Panel', start: ", 0), 0u) << lines[0];
}

}  // namespace
}  // namespace gv
