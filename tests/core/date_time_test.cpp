/*
 * Checks date arithmetic in 100-nanosecond ticks counted from 1 January of year 1, from calendar
 * fields and rounding to day counts and the local clock. Most cases compare fixed dates and need
 * no clock. The last test overrides the global WallClock step by step and puts it back at the end,
 * since later tests share it.
 */
#include "core/date_time.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/wall_clock.h"

TEST(DateTime, TicksAndCalendarFields) {
  const DateTime d(2023, 1, 1, 0, 0, 0, 500);
  // The half second is the tail of the number: 500 ms are 5,000,000 ticks.
  EXPECT_EQ(d.Ticks(), 638081280005000000LL);
  EXPECT_EQ(d.Year(), 2023);
  EXPECT_EQ(d.Month(), 1);
  EXPECT_EQ(d.Day(), 1);
  EXPECT_EQ(d.Millisecond(), 500);
  EXPECT_EQ(d.DayOfWeek(), 0);  // a Sunday
  EXPECT_EQ(DateTime(1, 1, 1).Ticks(), 0);
  EXPECT_EQ(DateTime(2024, 2, 29).AddDays(1), DateTime(2024, 3, 1));
  EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 59).ToString(), "2023/12/31 23:59:59");
  // 2023 is no leap year, and the date is rejected rather than rolled over to 1 March.
  EXPECT_THROW(DateTime(2023, 2, 29), std::out_of_range);
}

TEST(DateTime, AdditionsRoundToTheNearestMillisecondHalvesAwayFromZero) {
  const DateTime base(2023, 6, 1, 12, 0, 0);
  struct Case {
    double seconds;
    int64_t expectTicks;
  } cases[] = {
      {0.0004, 0},          // below half a millisecond
      {0.0005, 10'000},     // half rounds up
      {-0.0005, -10'000},   // and away from zero when negative
      {0.0014999, 10'000},  //
      {1.5, 15'000'000},    //
      {-3.5 * 86400, -3'024'000'000'000LL},
  };
  for (auto& c : cases) {
    EXPECT_EQ((base.AddSeconds(c.seconds) - base).Ticks(), c.expectTicks) << c.seconds;
  }
  EXPECT_EQ(base.AddDays(-3.5), DateTime(2023, 5, 29, 0, 0, 0));
  EXPECT_EQ(base.AddHours(-24), DateTime(2023, 5, 31, 12, 0, 0));
  // Leaving the range at either end throws instead of wrapping around.
  EXPECT_THROW(DateTime::MaxValue().AddDays(1), std::out_of_range);
  EXPECT_THROW(DateTime::MinValue().AddSeconds(-1), std::out_of_range);
}

TEST(TimeSpan, WholeDaysTruncateTowardZero) {
  const DateTime a(2023, 6, 10, 12, 0, 0);
  // Rounding down would give -2 here.
  EXPECT_EQ((a.AddDays(-1.5) - a).Days(), -1);
  EXPECT_DOUBLE_EQ((a.AddDays(-1.5) - a).TotalDays(), -1.5);
  EXPECT_EQ((a.AddDays(2.9) - a).Days(), 2);
  EXPECT_DOUBLE_EQ((a.AddHours(36) - a).TotalHours(), 36.0);
  EXPECT_EQ(TimeSpan(-TimeSpan::TicksPerDay - 1).ToString(), "-1.00:00:00.0000001");
}

TEST(DateTime, CalendarDaysUseLocalMidnight) {
  // Two minutes across midnight count as a day, while almost 24 hours within one date count as
  // none.
  EXPECT_EQ(CalendarDaysBetween(DateTime(2023, 3, 1, 23, 59), DateTime(2023, 3, 2, 0, 1)), 1);
  EXPECT_EQ(CalendarDaysBetween(DateTime(2023, 3, 1, 0, 1), DateTime(2023, 3, 1, 23, 59)), 0);
  EXPECT_EQ(CalendarDaysBetween(DateTime(2023, 3, 2, 0, 1), DateTime(2023, 3, 1, 23, 59)), -1);
  EXPECT_EQ(DateTime(2023, 3, 1, 23, 59).Date(), DateTime(2023, 3, 1));
}

TEST(DateTime, LocalClockFollowsThePlatform) {
  WallClock::SetUtcOffsetSeconds(9 * 3600);
  EXPECT_EQ(DateTime::UtcToLocal(DateTime(2023, 1, 1, 0, 0, 0)), DateTime(2023, 1, 1, 9, 0, 0));
  const DateTime before = DateTime::Now();
  WallClock::SetOffsetSeconds(86400);
  const TimeSpan moved = DateTime::Now() - before;
  EXPECT_NEAR(moved.TotalHours(), 24.0, 0.01);
  WallClock::SetSource([] { return DateTime(2030, 5, 5, 5, 5, 5).Ticks(); });
  // A source replaces the clock outright: the day and the nine hours set above are not added.
  EXPECT_EQ(DateTime::Now(), DateTime(2030, 5, 5, 5, 5, 5));
  WallClock::SetSource(nullptr);
  WallClock::SetOffsetSeconds(0);
  // nullopt removes the override, whereas 0 would pin local time to UTC.
  WallClock::SetUtcOffsetSeconds(std::nullopt);
}
