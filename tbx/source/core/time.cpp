// The framework's clock over the platform's monotonic counter, and the local
// calendar date.
#include "tbx/core/time.h"

#include <atomic>

#include "platform/threads.h"

namespace tbx {
namespace {

// Written on the main thread when the application comes back to the
// foreground, read by any thread.
std::atomic<uint64_t> sBackgroundTicks{0};

}  // namespace

uint64_t GetTicks() { return platform::threads::GetTicks(); }

int64_t GetTickFrequency() { return static_cast<int64_t>(platform::threads::GetTickFrequency()); }

double GetSeconds(uint64_t offset) {
  // A signed difference, so an offset beyond the counter reads as negative
  // time rather than wrapping round.
  const int64_t ticks = static_cast<int64_t>(GetTicks() - offset);
  return static_cast<double>(ticks) / static_cast<double>(GetTickFrequency());
}

uint64_t GetMilliseconds() { return static_cast<uint64_t>(GetSeconds(0) * 1000.0); }
uint64_t GetMicroseconds() { return static_cast<uint64_t>(GetSeconds(0) * 1000000.0); }
int64_t GetNanoseconds() { return static_cast<int64_t>(GetSeconds(0) * 1000000000.0); }

uint64_t GetAppMilliseconds() { return static_cast<uint64_t>(GetSeconds(sBackgroundTicks.load()) * 1000.0); }
uint64_t GetAppMicroseconds() {
  return static_cast<uint64_t>(GetSeconds(sBackgroundTicks.load()) * 1000000.0);
}
int64_t GetAppNanoseconds() {
  return static_cast<int64_t>(GetSeconds(sBackgroundTicks.load()) * 1000000000.0);
}

void AddBackgroundTicks(uint64_t ticks) { sBackgroundTicks.fetch_add(ticks); }

void GetLocalDateTime(DateTime& dateTime, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  dateTime.mYear = local.tm_year + 1900;
  dateTime.mDayOfYear = local.tm_yday;
  dateTime.mHour = local.tm_hour;
  dateTime.mMinute = local.tm_min;
  dateTime.mSecond = local.tm_sec;
  dateTime.mMillisecond = 0;
  dateTime.mMonth = local.tm_mon;
  dateTime.mDay = local.tm_mday;
  dateTime.mDayOfWeek = local.tm_wday;
}

void GetLocalDateTime(DateTime& dateTime) { GetLocalDateTime(dateTime, std::time(nullptr)); }

}  // namespace tbx
