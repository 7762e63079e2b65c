#pragma once
// The local clock: the wall-clock date and time the game reads (picture names and anything else
// that shows the local time). It starts at the machine's local time, as a phone's does, and then
// moves on with the game's real frame time only, so a run that sets its start is repeatable.
//
//   game.clock().set(LocalTime::parse("2025-01-01 00:00:00"));
//   game.clock().now().format("yyyyMMddHHmmssfff")   // "20250101000001500" after 1.5 s
//   game.clock().set(LocalTime::parse("2024-03-05 14:07:09.042"));
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace gv {

// A local date and time to the millisecond (no time zone: it is already local).
struct LocalTime {
  std::int32_t year = 2025, month = 1, day = 1;  // years 1 to 9999
  std::int32_t hour = 0, minute = 0, second = 0, millisecond = 0;

  // Milliseconds since 0001-01-01 00:00:00.000, and back.
  std::int64_t to_millis() const;
  static LocalTime from_millis(std::int64_t ms);

  // "YYYY-MM-DD HH:MM:SS" with an optional ".mmm"; a GameError for anything else, a date that
  // does not exist (February 30) included.
  static LocalTime parse(std::string_view text);
  // "YYYY-MM-DD HH:MM:SS.mmm".
  std::string text() const;
  // The pattern's fields replaced by the value with leading zeros: yyyy (year), MM (month), dd
  // (day), HH (hour, 00 to 23), mm (minute), ss (second), fff (millisecond); any other character
  // that is not a letter is copied. Other letters are a GameError.
  std::string format(std::string_view pattern) const;

  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

class LocalClock {
 public:
  // The clock reads the game's real time (seconds since the game began) to move on.
  explicit LocalClock(std::function<double()> real_seconds) : real_seconds_(std::move(real_seconds)) {}

  // The machine's local date and time at this moment, to the millisecond: where every game's
  // clock starts. Two runs on one data folder thus name their pictures apart.
  static LocalTime machine_now();

  // The current local time: the time last set (or the start) plus the real time passed since
  // then, to the whole millisecond below; the time set itself while the clock is held.
  LocalTime now() const;
  // From now on the clock reads `time`, moving on with real time when `advancing`, else held.
  void set(LocalTime time, bool advancing = true);
  bool advancing() const { return advancing_; }

 private:
  std::function<double()> real_seconds_;
  std::int64_t base_ms_ = machine_now().to_millis();
  double base_real_ = 0;
  bool advancing_ = true;
};

}  // namespace gv
