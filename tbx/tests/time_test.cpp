// The framework clock and the local calendar date.
#include "tbx/core/time.h"

#include <ctime>

#include <gtest/gtest.h>

namespace {

TEST(Clock, ReadingsTakenInOrderNeverDecrease) {
  uint64_t previousMs = tbx::GetMilliseconds();
  uint64_t previousUs = tbx::GetMicroseconds();
  int64_t previousNs = tbx::GetNanoseconds();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t ms = tbx::GetMilliseconds();
    const uint64_t us = tbx::GetMicroseconds();
    const int64_t ns = tbx::GetNanoseconds();
    // Equal readings are allowed: a pass of the loop can take far less than a millisecond, so
    // neighbouring values often match.
    ASSERT_GE(ms, previousMs);
    ASSERT_GE(us, previousUs);
    ASSERT_GE(ns, previousNs);
    previousMs = ms;
    previousUs = us;
    previousNs = ns;
  }
}

TEST(Clock, ReadingsShareOneOrigin) {
  // Read from the finest unit to the coarsest. The later reading can't fall below the earlier one
  // cut to its unit: 7,654,321 ns gives 7654 us, and the microseconds read next are at least that.
  const int64_t ns = tbx::GetNanoseconds();
  const uint64_t us = tbx::GetMicroseconds();
  const uint64_t ms = tbx::GetMilliseconds();
  // Taken within a few milliseconds of each other.
  EXPECT_LE(static_cast<int64_t>(us) - ns / 1000, 5000);
  EXPECT_GE(static_cast<int64_t>(us) - ns / 1000, 0);
  // The subtraction is unsigned, so milliseconds that lagged behind would wrap to a huge number
  // and fail this check as well.
  EXPECT_LE(ms - us / 1000, 5u);
  EXPECT_GT(tbx::GetTickFrequency(), 0);
}

TEST(Clock, AppTimeTrailsByTheBackgroundTicks) {
  // Ticks per second, so 3600 times this value is one hour.
  const int64_t frequency = tbx::GetTickFrequency();
  // Other tests of the process may have added background time already.
  const int64_t before = static_cast<int64_t>(tbx::GetMilliseconds() - tbx::GetAppMilliseconds());
  const int64_t beforeUs = static_cast<int64_t>(tbx::GetMicroseconds() - tbx::GetAppMicroseconds());
  // One hour in the background.
  tbx::AddBackgroundTicks(static_cast<uint64_t>(frequency) * 3600);
  // Read before the plain clock, so time passing between the two can only lengthen the trail. The
  // lower limit therefore allows 2 ms for truncation, while the upper one allows 50.
  const uint64_t app = tbx::GetAppMilliseconds();
  const uint64_t plain = tbx::GetMilliseconds();
  const int64_t trail = static_cast<int64_t>(plain - app) - before;
  EXPECT_GE(trail, 3600 * 1000 - 2);  // every reading is truncated
  EXPECT_LE(trail, 3600 * 1000 + 50);
  const int64_t trailUs = static_cast<int64_t>(tbx::GetMicroseconds() - tbx::GetAppMicroseconds()) - beforeUs;
  // The two readings inside one expression may be taken in either order, hence the wider slack of
  // 50 ms below the hour.
  EXPECT_GE(trailUs, 3600LL * 1000 * 1000 - 50 * 1000);
}

TEST(DateTime, FirstSecondsOfTheYear) {
  std::tm local{};
  local.tm_year = 2012 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 1;
  local.tm_sec = 5;
  // A negative flag lets mktime work out whether daylight saving applies; a wrong fixed one could
  // shift the hour.
  local.tm_isdst = -1;
  tbx::DateTime date{};
  // mktime reads the fields as local time and the call turns the result back into local time, so
  // the expected values don't depend on the time zone.
  tbx::GetLocalDateTime(date, std::mktime(&local));
  EXPECT_EQ(date.mYear, 2012);
  EXPECT_EQ(date.mDayOfYear, 0);
  EXPECT_EQ(date.mMonth, 0);
  EXPECT_EQ(date.mDay, 1);
  EXPECT_EQ(date.mHour, 0);
  EXPECT_EQ(date.mMinute, 0);
  EXPECT_EQ(date.mSecond, 5);
  // The time passed in has whole seconds only, so no milliseconds remain.
  EXPECT_EQ(date.mMillisecond, 0);
  EXPECT_EQ(date.mDayOfWeek, 0);  // a Sunday
}

TEST(DateTime, MonthIsZeroBasedAndDayOfYearCounted) {
  std::tm local{};
  local.tm_year = 2012 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 14;
  local.tm_min = 7;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  tbx::DateTime date{};
  tbx::GetLocalDateTime(date, std::mktime(&local));
  EXPECT_EQ(date.mMonth, 2);
  EXPECT_EQ(date.mDay, 5);
  // Days before 5 March: 31 in January, 29 in February and 4 in March, so 64 when counting from 0.
  EXPECT_EQ(date.mDayOfYear, 31 + 29 + 4);  // a leap year
  EXPECT_EQ(date.mHour, 14);
  EXPECT_EQ(date.mMinute, 7);
  EXPECT_EQ(date.mSecond, 9);
  EXPECT_EQ(date.mDayOfWeek, 1);  // a Monday
}

TEST(DateTime, NowIsInTheCurrentYear) {
  tbx::DateTime date{};
  tbx::GetLocalDateTime(date);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, while mYear holds the full year.
  EXPECT_EQ(date.mYear, local.tm_year + 1900);
}

}  // namespace
