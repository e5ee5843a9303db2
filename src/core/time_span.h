/*
 * Holds a duration as one signed tick count, from which the totals, the components and the text
 * are derived. The From functions round to whole milliseconds, while the constructor and the
 * operators work on exact ticks.
 */
#pragma once
// TimeSpan: a signed difference of two DateTimes in 100 ns ticks.
#include <compare>
#include <cstdint>
#include <string>

class TimeSpan {
 public:
  static constexpr int64_t TicksPerMillisecond = 10'000;
  static constexpr int64_t TicksPerSecond = 10'000'000;
  static constexpr int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr int64_t TicksPerDay = 24 * TicksPerHour;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(int64_t ticks) : ticks_(ticks) {}
  // The From functions throw std::out_of_range for NaN, infinity or a magnitude of 9.2e14 ms and
  // more. FromSeconds(0.0004) is 0.4 ms and rounds to zero.
  static TimeSpan FromDays(double days);
  static TimeSpan FromHours(double hours);
  static TimeSpan FromSeconds(double seconds);
  static TimeSpan FromMilliseconds(double milliseconds);

  constexpr int64_t Ticks() const { return ticks_; }
  // The Total functions give the whole span in one unit, with its fraction: 36 hours is 1.5 days
  // here, while Days() is 1 and Hours() is 12.
  double TotalDays() const { return static_cast<double>(ticks_) / TicksPerDay; }
  double TotalHours() const { return static_cast<double>(ticks_) / TicksPerHour; }
  double TotalMinutes() const { return static_cast<double>(ticks_) / TicksPerMinute; }
  double TotalSeconds() const { return static_cast<double>(ticks_) / TicksPerSecond; }
  double TotalMilliseconds() const { return static_cast<double>(ticks_) / TicksPerMillisecond; }
  // Whole components, truncated toward zero as integer division does: -1.5 days has Days() == -1.
  constexpr int Days() const { return static_cast<int>(ticks_ / TicksPerDay); }
  // The remainder keeps the sign of the span, so -1.5 days has Hours() == -12, to go with Days()
  // == -1.
  constexpr int Hours() const { return static_cast<int>((ticks_ / TicksPerHour) % 24); }
  constexpr int Minutes() const { return static_cast<int>((ticks_ / TicksPerMinute) % 60); }
  constexpr int Seconds() const { return static_cast<int>((ticks_ / TicksPerSecond) % 60); }

  constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
  constexpr auto operator<=>(const TimeSpan&) const = default;

  // "[-]d.hh:mm:ss.fffffff", the round-trip form.
  std::string ToString() const;

 private:
  int64_t ticks_ = 0;
};
