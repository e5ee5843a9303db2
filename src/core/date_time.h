#pragma once
// DateTime: 100 ns ticks since 0001-01-01 00:00 (proleptic Gregorian), local wall-clock time, no zone.
// Additions take a double and round it to whole milliseconds, halves away from zero, before adding;
// results outside 0001-01-01 .. 9999-12-31 throw std::out_of_range.
#include <compare>
#include <cstdint>
#include <string>

#include "core/time_span.h"

class DateTime {
 public:
  static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999LL;  // 9999-12-31 23:59:59.9999999

  constexpr DateTime() = default;
  explicit DateTime(int64_t ticks);
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

  static DateTime MinValue() { return DateTime(0); }
  static DateTime MaxValue() { return DateTime(MaxTicks); }
  // The device's local clock (through the platform's wall clock, which tests may move).
  static DateTime Now();
  // A UTC instant given as a DateTime in UTC, converted to the device's local wall-clock time.
  static DateTime UtcToLocal(DateTime utc);
  // Seconds since 1970-01-01 00:00 UTC as a UTC DateTime.
  static DateTime FromUnixSecondsUtc(double seconds);
  static bool IsLeapYear(int year);
  static int DaysInMonth(int year, int month);

  constexpr int64_t Ticks() const { return ticks_; }
  DateTime Date() const;
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerHour) % 24); }
  int Minute() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMinute) % 60); }
  int Second() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerSecond) % 60); }
  int Millisecond() const { return static_cast<int>((ticks_ / TimeSpan::TicksPerMillisecond) % 1000); }
  int DayOfWeek() const;  // 0 = Sunday
  TimeSpan TimeOfDay() const { return TimeSpan(ticks_ % TimeSpan::TicksPerDay); }

  DateTime AddDays(double days) const;
  DateTime AddHours(double hours) const;
  DateTime AddMinutes(double minutes) const;
  DateTime AddSeconds(double seconds) const;
  DateTime AddMilliseconds(double milliseconds) const;
  DateTime AddTicks(int64_t ticks) const;

  DateTime operator+(TimeSpan span) const { return AddTicks(span.Ticks()); }
  DateTime operator-(TimeSpan span) const { return AddTicks(-span.Ticks()); }
  TimeSpan operator-(DateTime other) const { return TimeSpan(ticks_ - other.ticks_); }
  constexpr auto operator<=>(const DateTime&) const = default;

  // "yyyy/MM/dd HH:mm:ss" for log lines.
  std::string ToString() const;
  // "yyyy-MM-ddTHH:mm:ss.fffffff".
  std::string ToIsoString() const;

 private:
  void Civil(int& year, int& month, int& day) const;
  int64_t ticks_ = 0;
};

// Whole calendar days between the date parts of two date-times: local midnight is the day boundary.
inline int CalendarDaysBetween(DateTime from, DateTime to) {
  return (to.Date() - from.Date()).Days();
}
