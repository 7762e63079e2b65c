/*
 * Converts local times between calendar fields, text and a count of milliseconds since the start
 * of year 1, and runs a clock on top of that count. LocalClock::set stores a starting time
 * together with the real-seconds reading at that moment; now adds the real time passed since then,
 * or returns the starting time unchanged when the clock is not advancing. No time zone enters the
 * arithmetic; only machine_now asks the system for one.
 */
#include "platform/engine/clock.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/engine/errors.hpp"

namespace gv {
namespace {

namespace ch = std::chrono;
constexpr std::int64_t kMsPerDay = 86'400'000;
constexpr ch::sys_days kFirstDay = ch::sys_days{ch::year{1} / ch::January / 1};

ch::year_month_day date(std::int32_t y, std::int32_t m, std::int32_t d) {
  return ch::year{y} / ch::month{static_cast<unsigned>(m)} / ch::day{static_cast<unsigned>(d)};
}

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// Expects digits only, checked by the caller; parse passes four at most, so v cannot overflow.
std::int32_t number(std::string_view s) {
  std::int32_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string padded(std::int32_t v, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*d", width, v);
  return buf;
}

}  // namespace

std::int64_t LocalTime::to_millis() const {
  // chrono counts days from 1970, hence the subtraction. 0001-01-02 00:00:01.500 is 1 day and 1500
  // ms: 86400000 + 1500 = 86401500.
  const std::int64_t days = (ch::sys_days{date(year, month, day)} - kFirstDay).count();
  return days * kMsPerDay + ((std::int64_t{hour} * 60 + minute) * 60 + second) * 1000 + millisecond;
}

LocalTime LocalTime::from_millis(std::int64_t ms) {
  std::int64_t days = ms / kMsPerDay, rest = ms % kMsPerDay;
  // Division rounds toward zero, so a time before year 1 leaves a negative rest. For -1 ms, day 0
  // and rest -1 become day -1 and rest 86399999, which is 23:59:59.999.
  if (rest < 0) {
    rest += kMsPerDay;
    --days;
  }
  const ch::year_month_day d{kFirstDay + ch::days{days}};
  LocalTime t;
  t.year = static_cast<int>(d.year());
  t.month = static_cast<std::int32_t>(static_cast<unsigned>(d.month()));
  t.day = static_cast<std::int32_t>(static_cast<unsigned>(d.day()));
  t.millisecond = static_cast<std::int32_t>(rest % 1000);
  t.second = static_cast<std::int32_t>(rest / 1000 % 60);
  t.minute = static_cast<std::int32_t>(rest / 60'000 % 60);
  t.hour = static_cast<std::int32_t>(rest / 3'600'000);
  return t;
}

LocalTime LocalTime::parse(std::string_view s) {
  const auto bad = [&](const char* why) {
    throw GameError("\"" + std::string(s) + "\" is not a local time \"YYYY-MM-DD HH:MM:SS[.mmm]\": " + why);
  };
  // '9' stands for a digit; the milliseconds may be left out.
  constexpr std::string_view shape = "9999-99-99 99:99:99.999";
  // Either 23 characters or 19 without the milliseconds. This comes first, as the loop below
  // indexes shape by positions in s.
  if (s.size() != shape.size() && s.size() != shape.size() - 4) bad("wrong length");
  for (std::size_t i = 0; i < s.size(); ++i)
    if (shape[i] == '9' ? !digits(s.substr(i, 1)) : s[i] != shape[i]) bad("wrong shape");
  LocalTime t{number(s.substr(0, 4)),
              number(s.substr(5, 2)),
              number(s.substr(8, 2)),
              number(s.substr(11, 2)),
              number(s.substr(14, 2)),
              number(s.substr(17, 2)),
              s.size() == shape.size() ? number(s.substr(20, 3)) : 0};
  // The shape allows digits only, so nothing is negative and upper bounds suffice below. ok()
  // knows month lengths and leap years: 2023-02-29 is refused.
  if (t.year < 1 || !date(t.year, t.month, t.day).ok()) bad("no such date");
  if (t.hour > 23 || t.minute > 59 || t.second > 59) bad("no such time of day");
  return t;
}

std::string LocalTime::text() const { return format("yyyy-MM-dd HH:mm:ss.fff"); }

// A run of one repeated letter is a field, and its length is also the width to pad to; other
// characters are copied. At 9:05, "HH:mm" gives "09:05". Case matters: MM is the month, mm the
// minute. A run not in the table, such as "yy", throws.
std::string LocalTime::format(std::string_view pattern) const {
  struct Field {
    std::string_view token;
    std::int32_t LocalTime::*value;
  };
  static constexpr Field kFields[] = {
      {"yyyy", &LocalTime::year}, {"MM", &LocalTime::month},  {"dd", &LocalTime::day},         {"HH", &LocalTime::hour},
      {"mm", &LocalTime::minute}, {"ss", &LocalTime::second}, {"fff", &LocalTime::millisecond}};
  std::string out;
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      out += c;
      ++i;
      continue;
    }
    std::size_t run = i;
    while (run < pattern.size() && pattern[run] == c) ++run;
    const std::string_view token = pattern.substr(i, run - i);
    const Field* f = nullptr;
    for (const Field& k : kFields)
      if (k.token == token) f = &k;
    if (!f)
      throw GameError("time format \"" + std::string(pattern) + "\": unknown field \"" + std::string(token) + "\"");
    out += padded(this->*(f->value), static_cast<int>(token.size()));
    i = run;
  }
  return out;
}

LocalTime LocalClock::machine_now() {
  const auto since_epoch = ch::duration_cast<ch::milliseconds>(ch::system_clock::now().time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(since_epoch / 1000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return {};
  LocalTime t;
  t.year = std::clamp(local.tm_year + 1900, 1, 9999);
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = std::min(local.tm_sec, 59);  // a leap second reads as the one before it
  t.millisecond = static_cast<std::int32_t>(since_epoch % 1000);
  return t;
}

LocalTime LocalClock::now() const {
  if (!advancing_) return LocalTime::from_millis(base_ms_);
  // Real time is a sum of frame steps: 60 steps of 1/60 s may come to a hair under one second,
  // which must still read as a whole second.
  const double elapsed = real_seconds_() - base_real_;
  // The allowance is in milliseconds: 999.9999999 plus 0.000001 floors to 1000, not 999.
  const auto ms = static_cast<std::int64_t>(std::floor(elapsed * 1000.0 + 1e-6));
  return LocalTime::from_millis(base_ms_ + ms);
}

// Both bases are taken together, so elapsed time starts from zero at each call.
void LocalClock::set(LocalTime time, bool advancing) {
  base_ms_ = time.to_millis();
  base_real_ = real_seconds_();
  advancing_ = advancing;
}

}  // namespace gv
