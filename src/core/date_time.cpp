/*
 * Converts between tick counts, calendar fields and text, and does the arithmetic behind DateTime
 * and TimeSpan. The day number, ticks divided by TicksPerDay, links the two sides: the calendar
 * constructor builds it with DaysFromCivil, and Year, Month, Day and the formatters take it apart
 * through Civil. The Add methods that take a double go through RoundedMilliseconds and end in
 * AddTicks, which checks the range before adding. Now and UtcToLocal take their ticks from
 * WallClock.
 */
#include "core/date_time.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/wall_clock.h"

namespace {

// Days from 0001-01-01 to the given civil date (Howard Hinnant's algorithm, shifted from the 1970 epoch).
constexpr int64_t kDaysTo1970 = 719162;

// Counts years from March, so the leap day falls at the end of a year and month lengths follow one
// formula; January and February therefore belong to the year before. 0001-01-01 becomes year 0,
// day 306, and 306 - 719468 + 719162 gives day 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468 + kDaysTo1970;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
  int64_t z = days - kDaysTo1970 + 719468;
  // Division truncates toward zero, so a negative z is shifted first to get the floor; doe then
  // stays within 0..146096.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days before dividing by 365. On the last day of an era, doe = 146096, this
  // is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be 400, one year too
  // many.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

int64_t RoundedMilliseconds(double value, double millisecondsPerUnit) {
  const double ms = value * millisecondsPerUnit;
  const double rounded = ms + (ms >= 0 ? 0.5 : -0.5);
  // The bound keeps the later multiplication by 10,000 ticks inside int64_t: 9.2e14 ms is 9.2e18
  // ticks, just under the maximum of about 9.22e18. NaN and infinity are refused here too, before
  // the cast.
  if (!std::isfinite(rounded) || rounded >= 9.2e14 || rounded <= -9.2e14) {
    throw std::out_of_range("DateTime: added value is out of range");
  }
  return static_cast<int64_t>(rounded);  // truncation after the half shift rounds halves away from zero
}

}  // namespace

TimeSpan TimeSpan::FromDays(double days) {
  return TimeSpan(RoundedMilliseconds(days, 86'400'000.0) * TicksPerMillisecond);
}
TimeSpan TimeSpan::FromHours(double hours) {
  return TimeSpan(RoundedMilliseconds(hours, 3'600'000.0) * TicksPerMillisecond);
}
TimeSpan TimeSpan::FromSeconds(double s) {
  return TimeSpan(RoundedMilliseconds(s, 1000.0) * TicksPerMillisecond);
}
TimeSpan TimeSpan::FromMilliseconds(double ms) {
  return TimeSpan(RoundedMilliseconds(ms, 1.0) * TicksPerMillisecond);
}

std::string TimeSpan::ToString() const {
  int64_t t = ticks_;
  const bool negative = t < 0;
  // Negating the lowest int64_t would overflow, so one is added before the negation and again
  // afterwards, in unsigned arithmetic.
  uint64_t u = negative ? static_cast<uint64_t>(-(t + 1)) + 1 : static_cast<uint64_t>(t);
  const uint64_t days = u / TicksPerDay;
  u %= TicksPerDay;
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%s", negative ? "-" : "");
  // Days and the fraction appear only when they are not zero: -1.5 days prints as "-1.12:00:00".
  if (days) n += std::snprintf(buf + n, sizeof buf - n, "%llu.", static_cast<unsigned long long>(days));
  n += std::snprintf(buf + n, sizeof buf - n, "%02u:%02u:%02u", static_cast<unsigned>(u / TicksPerHour),
                     static_cast<unsigned>(u / TicksPerMinute % 60), static_cast<unsigned>(u / TicksPerSecond % 60));
  if (u % TicksPerSecond) {
    std::snprintf(buf + n, sizeof buf - n, ".%07u", static_cast<unsigned>(u % TicksPerSecond));
  }
  return buf;
}

DateTime::DateTime(int64_t ticks) : ticks_(ticks) {
  if (ticks < 0 || ticks > MaxTicks) throw std::out_of_range("DateTime: ticks out of range");
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  // The month is tested before DaysInMonth is called, which itself throws for a month outside
  // 1..12.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    throw std::out_of_range("DateTime: invalid calendar date or time");
  }
  ticks_ = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * TimeSpan::TicksPerDay +
           hour * TimeSpan::TicksPerHour + minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond +
           millisecond * TimeSpan::TicksPerMillisecond;
}

bool DateTime::IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw std::out_of_range("DateTime: month out of range");
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime DateTime::Now() {
  return DateTime(WallClock::LocalNowTicks());
}

DateTime DateTime::UtcToLocal(DateTime utc) {
  return DateTime(WallClock::UtcToLocalTicks(utc.Ticks()));
}

DateTime DateTime::FromUnixSecondsUtc(double seconds) {
  // Rounds to the nearest tick, not to whole milliseconds as the Add methods do. Negative seconds
  // give times before 1970.
  return DateTime(kDaysTo1970 * TimeSpan::TicksPerDay).AddTicks(static_cast<int64_t>(std::llround(seconds * 1e7)));
}

void DateTime::Civil(int& year, int& month, int& day) const {
  CivilFromDays(ticks_ / TimeSpan::TicksPerDay, year, month, day);
}

int DateTime::Year() const {
  int y, m, d;
  Civil(y, m, d);
  return y;
}
int DateTime::Month() const {
  int y, m, d;
  Civil(y, m, d);
  return m;
}
int DateTime::Day() const {
  int y, m, d;
  Civil(y, m, d);
  return d;
}
int DateTime::DayOfWeek() const {
  // Day 0, 0001-01-01, is a Monday, hence the + 1. 1970-01-01 is day 719162, and 719163 % 7 = 4, a
  // Thursday.
  return static_cast<int>((ticks_ / TimeSpan::TicksPerDay + 1) % 7);
}

DateTime DateTime::Date() const {
  return DateTime(ticks_ - ticks_ % TimeSpan::TicksPerDay);
}

DateTime DateTime::AddTicks(int64_t ticks) const {
  // Compares with the room left instead of forming the sum first, which could overflow for a large
  // positive count.
  if ((ticks > 0 && ticks_ > MaxTicks - ticks) || (ticks < 0 && ticks_ < -ticks)) {
    throw std::out_of_range("DateTime: result is out of range");
  }
  return DateTime(ticks_ + ticks);
}
// A day is a flat 24 hours of wall-clock time, so a whole number of days keeps the time of day,
// whatever the zone does.
DateTime DateTime::AddDays(double v) const {
  return AddTicks(TimeSpan::FromDays(v).Ticks());
}
DateTime DateTime::AddHours(double v) const {
  return AddTicks(TimeSpan::FromHours(v).Ticks());
}
DateTime DateTime::AddMinutes(double v) const {
  return AddTicks(RoundedMilliseconds(v, 60'000.0) * TimeSpan::TicksPerMillisecond);
}
DateTime DateTime::AddSeconds(double v) const {
  return AddTicks(TimeSpan::FromSeconds(v).Ticks());
}
DateTime DateTime::AddMilliseconds(double v) const {
  return AddTicks(TimeSpan::FromMilliseconds(v).Ticks());
}

std::string DateTime::ToString() const {
  int y, m, d;
  Civil(y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", y, m, d, Hour(), Minute(), Second());
  return buf;
}

std::string DateTime::ToIsoString() const {
  int y, m, d;
  Civil(y, m, d);
  char buf[40];
  // The fraction is the ticks within the second, always seven digits, so no precision is lost.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07d", y, m, d, Hour(), Minute(), Second(),
                static_cast<int>(ticks_ % TimeSpan::TicksPerSecond));
  return buf;
}
