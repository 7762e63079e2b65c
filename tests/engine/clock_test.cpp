// The local clock: calendar arithmetic, the time-stamp format of picture names, parsing of set
// times, and a clock that starts fixed and moves on with the game's real frame time.
#include <gtest/gtest.h>

#include "platform/engine/errors.hpp"
#include "platform/engine/game.hpp"
#include "platform/engine/internal/scene_data.hpp"
#include "platform/engine/registry.hpp"

namespace gv {
namespace {

TEST(LocalTime, CalendarRoundTripsAcrossMonthsYearsAndLeapDays) {
  // The second time of each pair is one millisecond after the first, so most rows carry through
  // each unit up to the day, and further where the month or year ends.
  const std::pair<const char*, const char*> next_day[] = {
      {"2024-02-28 23:59:59.999", "2024-02-29 00:00:00.000"},  // leap year
      {"2023-02-28 23:59:59.999", "2023-03-01 00:00:00.000"},
      {"1900-02-28 23:59:59.999", "1900-03-01 00:00:00.000"},  // century: no leap day
      {"2000-02-28 23:59:59.999", "2000-02-29 00:00:00.000"},  // fourth century: a leap day
      {"2024-12-31 23:59:59.999", "2025-01-01 00:00:00.000"},
      {"0001-01-01 00:00:00.000", "0001-01-01 00:00:00.001"},
  };
  for (const auto& [before, after] : next_day) {
    SCOPED_TRACE(before);
    const LocalTime t = LocalTime::parse(before);
    EXPECT_EQ(t.text(), before);
    // The step is taken on the plain count of milliseconds, so the carry comes from the conversion
    // back to a date.
    EXPECT_EQ(LocalTime::from_millis(t.to_millis() + 1).text(), after);
    EXPECT_EQ(LocalTime::from_millis(t.to_millis()), t);
  }
  // The count starts at the first moment of year 1, the earliest year that parse accepts. A text
  // without a fraction means millisecond 0.
  EXPECT_EQ(LocalTime::parse("0001-01-01 00:00:00").to_millis(), 0);
  EXPECT_EQ(LocalTime::parse("2024-03-05 14:07:09").millisecond, 0);
}

TEST(LocalTime, PictureNamesHaveSeventeenDigitsWithLeadingZeros) {
  // Four digits for the year, two each for month, day, hour, minute and second, and three for
  // milliseconds make seventeen. Year 42 is written 0042, which keeps the width fixed.
  EXPECT_EQ(LocalTime::parse("2024-03-05 04:07:09.002").format("yyyyMMddHHmmssfff"), "20240305040709002");
  EXPECT_EQ(LocalTime::parse("0042-11-25 23:59:58.999").format("yyyyMMddHHmmssfff"), "00421125235958999");
  EXPECT_EQ(LocalTime::parse("2024-03-05 04:07:09.002").format("dd/MM/yyyy HH:mm"), "05/03/2024 04:07");
  // A pattern that is not supported throws instead of giving a name that is partly formatted.
  for (const char* bad : {"yyyyMMddhhmmss", "yyMMdd", "yyyy-MM-dd T"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(LocalTime{}.format(bad), GameError);
  }
}

TEST(LocalTime, RefusesTextsThatAreNoLocalTime) {
  // Besides values out of range, the form is strict: two digits for the month, a space before the
  // time, and a fraction of three digits or none.
  const char* bad[] = {"2023-02-29 00:00:00", "2024-13-01 00:00:00", "2024-00-10 00:00:00",   "2024-04-31 00:00:00",
                       "2024-01-01 24:00:00", "2024-01-01 00:60:00", "2024-01-01 00:00:60",   "0000-01-01 00:00:00",
                       "2024-01-01T00:00:00", "2024-1-01 00:00:00",  "2024-01-01 00:00:00.5", "",
                       "2024-01-01 00:00:0a"};
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    EXPECT_THROW(LocalTime::parse(text), GameError);
  }
}

class ClockTest : public ::testing::Test {
 protected:
  Registry registry;
  // Declared after the registry because members are built in that order and the game is built from
  // it. The build is empty, so the folder need not exist.
  Game game{registry, Build{}, "/nonexistent"};
  std::string stamp() { return game.clock().now().format("yyyyMMddHHmmssfff"); }
};

TEST_F(ClockTest, StartsAtTheMachinesTimeAndMovesOnWithRealFrameTime) {
  const auto machine_ms = [] { return LocalClock::machine_now().to_millis(); };
  const std::int64_t before = machine_ms();
  // Uses a new game, because the fixture's own was made before the first reading and its clock
  // could be earlier than the lower bound.
  const std::int64_t start = Game(registry, Build{}, "/nonexistent").clock().now().to_millis();
  EXPECT_LE(before, start);
  EXPECT_LE(start, machine_ms());

  game.clock().set(LocalTime::parse("2025-01-01 00:00:00"));
  EXPECT_EQ(stamp(), "20250101000000000");
  game.run_frames(60);  // 60 x 1/60 s sums to a hair under 1 s: still a whole second
  EXPECT_EQ(stamp(), "20250101000001000");
  game.set_time_scale(0);  // real time goes on while the game is paused
  game.run_frames(1);
  // 61 frames of 1/60 s make 1016.67 ms, and the part of a millisecond is cut off, not rounded up.
  EXPECT_EQ(stamp(), "20250101000001016");
  // The sum goes from 1016.67 to 1017.17 and then 1017.67 ms, and both read as 1017. The fractions
  // must be kept between frames for the first step to reach 1017 at all.
  game.set_frame_step(0.0005);  // two frames within one millisecond read the same
  game.run_frames(1);
  const std::string a = stamp();
  game.run_frames(1);
  EXPECT_EQ(a, "20250101000001017");
  EXPECT_EQ(stamp(), "20250101000001017");
}

TEST_F(ClockTest, ASetTimeMovesOnFromThereOrIsHeld) {
  // Frames run before the time is set must not count towards it, so the text read back right after
  // setting is exactly the one given.
  game.run_frames(7);
  game.clock().set(LocalTime::parse("2024-12-31 23:59:59.990"));
  EXPECT_EQ(game.clock().now().text(), "2024-12-31 23:59:59.990");
  game.set_frame_step(0.02);
  game.run_frames(1);
  // 20 ms from 59.990 s passes midnight and the end of the year, leaving 10 ms.
  EXPECT_EQ(game.clock().now().text(), "2025-01-01 00:00:00.010");

  // Passing false holds the clock: a hundred frames leave it at the time given, and advancing()
  // reports it.
  game.clock().set(LocalTime::parse("2024-06-01 12:00:00"), false);
  game.run_frames(100);
  EXPECT_EQ(game.clock().now().text(), "2024-06-01 12:00:00.000");
  EXPECT_FALSE(game.clock().advancing());
}

}  // namespace
}  // namespace gv
