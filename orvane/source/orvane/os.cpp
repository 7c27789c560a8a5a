// Program-wide state of orvane::os: the installed logger, the engine clock
// and the L'Ecuyer generator. One thread (the engine device's) writes the
// logger and the clock, others may read them: each value is an atomic word.
#include "orvane/os.h"

#include <atomic>
#include <cstdint>

#include "tbx/core/assert.h"
#include "tbx/core/time.h"

namespace orvane::os {
namespace {

std::atomic<ILogger*> sLogger{nullptr};

// The clock's state; the virtual time is lastVirtualTime plus the real time
// between startRealTime and staticTime, scaled by speed.
std::atomic<s32> sStopCounter{0};  // 0 = running
std::atomic<u32> sLastVirtualTime{0};
std::atomic<u64> sStartRealTime{0};
std::atomic<u64> sStaticTime{0};
std::atomic<f32> sSpeed{1.0f};
std::atomic<u32> sTickCount{0};

std::atomic<s32> sRandomSeed{0x0F0F0F0F};

constexpr std::memory_order kRelaxed = std::memory_order_relaxed;

u64 now() { return tbx::GetMicroseconds() / 1000; }

void resetRealTimes() {
  const u64 t = now();
  sStaticTime.store(t, kRelaxed);
  sStartRealTime.store(t, kRelaxed);
}

// seed x 40692 mod 2147483399 by Schrage's method, so no product overflows.
s32 nextRandom(s32 seed) {
  constexpr s32 kModulus = 2147483399;
  constexpr s32 kMultiplier = 40692;
  constexpr s32 kQuotient = 52774;  // kModulus / kMultiplier
  constexpr s32 kRemainder = 3791;  // kModulus % kMultiplier
  s32 next = kMultiplier * (seed % kQuotient) - kRemainder * (seed / kQuotient);
  if (next < 0) next += kModulus;
  return next;
}

}  // namespace

void setLogger(ILogger* logger) { sLogger.store(logger, std::memory_order_release); }

ILogger* getLogger() { return sLogger.load(std::memory_order_acquire); }

s32 log(const char* text, ELOG_LEVEL level) {
  ILogger* logger = getLogger();
  return logger ? logger->log(text, level) : 0;
}

s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL level) {
  ILogger* logger = getLogger();
  const s32 result = logger ? logger->logWithHint(text, hint, level) : 0;
  if (level == ELL_FATAL) tbx::BreakIntoDebugger();
  return result;
}

s32 logf(ELOG_LEVEL level, const char* format, ...) {
  ILogger* logger = getLogger();
  if (!logger) return 0;
  va_list args;
  va_start(args, format);
  const s32 result = logger->logv(level, format, args);
  va_end(args);
  return result;
}

s32 logfInfo(const char* format, ...) {
  ILogger* logger = getLogger();
  if (!logger) return 0;
  va_list args;
  va_start(args, format);
  const s32 result = logger->logv(ELL_INFORMATION, format, args);
  va_end(args);
  return result;
}

void setLogLevel(ELOG_LEVEL level) {
  if (ILogger* logger = getLogger()) logger->setLogLevel(level);
}

ELOG_LEVEL getLogLevel() {
  ILogger* logger = getLogger();
  return logger ? logger->getLogLevel() : ELL_NONE;
}

u64 getRealTime() { return now(); }

u64 getRealTimeMicroseconds() { return tbx::GetMicroseconds(); }

u32 getTime() {
  if (sStopCounter.load(kRelaxed) != 0) return sLastVirtualTime.load(kRelaxed);
  const u64 staticTime = sStaticTime.load(kRelaxed);
  const u64 startRealTime = sStartRealTime.load(kRelaxed);
  const u64 elapsed = staticTime > startRealTime ? staticTime - startRealTime : 0;
  // Scaled in double precision: a float product would lose whole
  // milliseconds once the engine has run for a few hours.
  const f64 scaled = static_cast<f64>(elapsed) * static_cast<f64>(sSpeed.load(kRelaxed));
  const u64 advance = scaled >= 18446744073709549568.0 ? UINT64_MAX : static_cast<u64>(scaled);
  return static_cast<u32>(sLastVirtualTime.load(kRelaxed) + advance);
}

void tick() {
  sStaticTime.store(now(), kRelaxed);
  sTickCount.fetch_add(1, kRelaxed);
}

u32 getTickCount() { return sTickCount.load(kRelaxed); }

void setTime(u32 time) {
  resetRealTimes();
  sLastVirtualTime.store(time, kRelaxed);
}

void stop() {
  if (sStopCounter.load(kRelaxed) == 0) sLastVirtualTime.store(getTime(), kRelaxed);
  sStopCounter.fetch_sub(1, kRelaxed);
}

void start() {
  if (sStopCounter.fetch_add(1, kRelaxed) + 1 == 0) resetRealTimes();
}

void setSpeed(f32 speed) {
  sLastVirtualTime.store(getTime(), kRelaxed);
  resetRealTimes();
  sSpeed.store(speed < 0.0f ? 0.0f : speed, kRelaxed);
}

f32 getSpeed() { return sSpeed.load(kRelaxed); }

bool isTimerStopped() { return sStopCounter.load(kRelaxed) != 0; }

void initVirtualTimer() { resetRealTimes(); }

s32 random() {
  s32 seed = sRandomSeed.load(kRelaxed);
  s32 next;
  do {
    next = nextRandom(seed);
  } while (!sRandomSeed.compare_exchange_weak(seed, next, kRelaxed));
  return next;
}

}  // namespace orvane::os
