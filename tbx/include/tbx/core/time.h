// The framework's clock (ticks of a monotonic high-resolution counter and the
// readings derived from them) and the local calendar date.
#pragma once

#include <cstdint>
#include <ctime>

namespace tbx {

// Local calendar date; the field order is fixed.
struct DateTime {
  int32_t mYear;         // full year, e.g. 2012
  int32_t mDayOfYear;    // 0-365
  int32_t mHour;         // 0-23
  int32_t mMinute;       // 0-59
  int32_t mSecond;       // 0-60
  int32_t mMillisecond;  // always 0
  int32_t mMonth;        // 0-11, 0 = January
  int32_t mDay;          // day of the month, 1-31
  int32_t mDayOfWeek;    // 0-6, 0 = Sunday
};

// Readings count from the counter's own origin: only differences are meaningful.
uint64_t GetTicks();
int64_t GetTickFrequency();
double GetSeconds(uint64_t offset);
uint64_t GetMilliseconds();
uint64_t GetMicroseconds();
int64_t GetNanoseconds();

// The same, leaving out the ticks the application spent in the background.
uint64_t GetAppMilliseconds();
uint64_t GetAppMicroseconds();
int64_t GetAppNanoseconds();
void AddBackgroundTicks(uint64_t ticks);

void GetLocalDateTime(DateTime& dateTime);
// The date of a given calendar time, in local time.
void GetLocalDateTime(DateTime& dateTime, std::time_t when);

}  // namespace tbx
