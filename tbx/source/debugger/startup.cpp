// The debugger objects that exist from program start: the framework's
// profiler categories, the loading list, the visualizer categories and the
// debugger's process-wide values. The profiler's accessor lives here, so any
// program that profiles links these registrations too.
#include <atomic>
#include <cstdint>
#include <string>

#include "tbx/core/time.h"
#include "tbx/debugger/profiler.h"
#include "tbx/debugger/visualizer.h"

namespace tbx::debugger {

Profiler& Profiler::GetInstance() {
  static Profiler* profiler = new Profiler();  // lives until the process ends
  return *profiler;
}

namespace {
std::atomic<bool> sDefaultEnable{true};
}  // namespace

bool GetDefaultEnable() { return sDefaultEnable.load(); }
void SetDefaultCategoryEnabled(bool enabled) { sDefaultEnable.store(enabled); }

// Function-local statics: a lock used during another file's static
// initialisation still finds its category. They are all touched below, in
// this order, so each exists (and has its id) from start-up.
ProfilerCategory& DefaultCategory() {
  static ProfilerCategory category("<default>", GetDefaultEnable());
  return category;
}

ProfilerCategory& ConditionCategory() {
  static ProfilerCategory category("tbx/Synchronization/Condition", false);
  return category;
}

ProfilerCategory& MutexCategory() {
  static ProfilerCategory category("tbx/Synchronization/Mutex", false);
  return category;
}

ProfilerCategory& SemaphoreCategory() {
  static ProfilerCategory category("tbx/Synchronization/Semaphore", false);
  return category;
}

ProfilerCategory& ThreadCategory() {
  static ProfilerCategory category("tbx/Thread", false);
  return category;
}

ProfilerCategory& StreamCategory() {
  static ProfilerCategory category("tbx/Stream", false);
  return category;
}

ProfilerCategory& LoadingCategory() {
  static ProfilerCategory category("tbx/Loading", false);
  return category;
}

ProfilerCategory* const* LoadingCategories() {
  static ProfilerCategory* const list[] = {&LoadingCategory(), nullptr};
  return list;
}

VisualizerCategory& DefaultVisualizerCategory() {
  static VisualizerCategory category("<default>", true);
  return category;
}

VisualizerCategory& ImmediateVisualizerCategory() {
  static VisualizerCategory category("<immediate>", true);
  return category;
}

namespace {

uint64_t& ProcessStart() {
  static uint64_t start = GetMicroseconds();
  return start;
}

[[maybe_unused]] const bool sRegistered =
    (DefaultCategory(), ConditionCategory(), MutexCategory(), SemaphoreCategory(), ThreadCategory(),
     StreamCategory(), LoadingCategory(), LoadingCategories(), DefaultVisualizerCategory(), ImmediateVisualizerCategory(),
     ProcessStart(), true);

}  // namespace

uint64_t GetProcessStartMicroseconds() { return ProcessStart(); }

}  // namespace tbx::debugger
