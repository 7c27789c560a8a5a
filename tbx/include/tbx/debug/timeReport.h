// Diagnostics for automated device testing and loading times: the frame-rate
// counter, the one-line JSON device-testing report printed in functional-test
// mode (with the test-end marker and the test profiler capture), and the time
// report of named, timed sections.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tbx/core/synchronization.h"
#include "tbx/core/time.h"

namespace tbx {

class FpsCounter {
 public:
  static constexpr uint32_t GetCapacity() { return kCapacity; }

  // Once per frame: adds the time since the previous tick.
  void Tick();
  void AddSample(int64_t milliseconds);
  uint32_t GetSampleCount() const { return mSampleCount < kCapacity ? mSampleCount : kCapacity; }
  // 0 without samples.
  int64_t GetAverageFrameTime() const;
  // 0 when the average frame time is 0.
  int64_t GetFps() const;

 private:
  static constexpr uint32_t kCapacity = 10;
  int64_t mLastTick = 0;
  int64_t mSamples[kCapacity] = {};
  uint32_t mSampleCount = 0;
};

// The process-wide frame-rate counter, built on first use.
FpsCounter& GetFpsCounter();

// The application's "functionalTest" switch turns this on.
void SetFunctionalTestMode(bool on);
bool IsFunctionalTestMode();
// Whether device-testing reports carry the performance counters (on).
void SetReportPerfCounters(bool on);

// JSON building by appends: each adds one member to the object in `text`
// (starting one when `text` does not end with '}'). Texts are escaped; a map
// becomes a nested object of text members.
void AppendJsonField(std::string& text, const char* key, const std::string& value);
void AppendJsonField(std::string& text, const char* key, int64_t value);
void AppendJsonField(std::string& text, const char* key, uint64_t value);
void AppendJsonField(std::string& text, const char* key, const std::map<std::string, std::string>& value);

// Only in functional-test mode; otherwise they do nothing.
void WriteDeviceTestReport(const char* tag);
void WriteDeviceTestReport(const char* tag, const std::map<std::string, std::string>& custom);
void WriteDeviceTestEnd();
void StartTestProfiling();
void StopTestProfiling(const char* fileName);

// The clock the counter, the sections and the report's timestamp read; tests
// drive their own. Null restores the system clock.
struct TimeReportClock {
  uint64_t (*milliseconds)();             // tbx::GetMilliseconds
  void (*localDateTime)(DateTime& date);  // tbx::GetLocalDateTime
};
void SetTimeReportClock(const TimeReportClock* clock);

struct TimeReportEntry {
  std::string name;
  int32_t total = 0;  // milliseconds
  int32_t count = 0;
  int32_t reserved = 0;  // summed like the total; nothing reads it
};

// A timed section; while the "tbx/Loading" category is on it is also a
// profiler event.
class TimeReportScope {
 public:
  explicit TimeReportScope(const char* name = "", const char* description = "")
      : mName(name ? name : ""), mDescription(description ? description : "") {}
  void Start();
  // Adds the timing to the process-wide report; nothing when not running.
  void Stop();
  bool IsRunning() const { return mStart != 0; }
  void SetName(const std::string& name) { mName = name; }
  const std::string& GetName() const { return mName; }

 private:
  std::string mName;
  std::string mDescription;
  int64_t mStart = 0;
  bool mBegunEvent = false;  // Stop ends only an event that Start began
};

class TimeReport {
 public:
  static TimeReport& GetInstance();

  // Clears the entries and starts the report's own section and a profiler
  // capture of the loading category.
  void Begin(const char* name);
  // Stops both, prints the totals longest first and writes a device-testing
  // report with the duration.
  void End();
  void Add(const TimeReportEntry& timing);
  TimeReportEntry GetEntry(const std::string& name);
  std::vector<TimeReportEntry> GetEntries();

 private:
  TimeReport() = default;
  TimeReportEntry& EntryLocked(const std::string& name);

  std::map<std::string, TimeReportEntry> mEntries;
  TimeReportScope mScope;
  std::string mName;
  Mutex mMutex;
};

}  // namespace tbx
