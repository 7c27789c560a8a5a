// The engine's program-wide services of orvane::os: log entry points that
// reach the installed logger, the engine clock (real time and a virtual time
// that can be stopped, started and sped up) and a small random generator.
#pragma once

#include <cstdarg>

#include "orvane/ILogger.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::os {

// The installed logger. No reference is taken: whoever installs a logger
// (the engine device) keeps it alive while it is installed and uninstalls it
// (null) before dropping it.
void setLogger(ILogger* logger);
ILogger* getLogger();

// Each does nothing and answers 0 while no logger is installed.
s32 log(const char* text, ELOG_LEVEL level = ELL_INFORMATION);
// After forwarding, level 5 breaks into an attached debugger, also without a logger.
s32 logWithHint(const char* text, const char* hint, ELOG_LEVEL level = ELL_INFORMATION);
s32 logf(ELOG_LEVEL level, const char* format, ...) __attribute__((format(printf, 2, 3)));
s32 logfInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void setLogLevel(ELOG_LEVEL level);
// ELL_NONE (4) without a logger.
ELOG_LEVEL getLogLevel();

// Clock: all times in milliseconds of the framework's monotonic counter.
u64 getRealTime();
u64 getRealTimeMicroseconds();
// The virtual time; it advances only when tick (or a resetting call) runs,
// so within a frame it is constant.
u32 getTime();
void tick();
// The number of tick calls: the engine's frame number.
u32 getTickCount();
void setTime(u32 time);
// Stops nest: each stop needs its start before the clock runs again.
void stop();
void start();
// A negative speed is taken as 0 (the time stands still, but the clock does
// not count as stopped).
void setSpeed(f32 speed);
f32 getSpeed();
bool isTimerStopped();
void initVirtualTimer();

// L'Ecuyer's multiplicative congruential generator (multiplier 40692, modulus
// 2147483399) from the program-wide seed 0x0F0F0F0F; values lie in
// [1, 2147483398]. Safe to call from several threads.
s32 random();

}  // namespace orvane::os
