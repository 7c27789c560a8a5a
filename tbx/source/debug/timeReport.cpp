// The frame-rate counter, the device-testing report and the time report.
#include "tbx/debug/timeReport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "tbx/app/sessionStats.h"
#include "tbx/core/infos.h"
#include "tbx/debug/console.h"
#include "tbx/debugger/profiler.h"
#include "tbx/io/perfCounters.h"

namespace tbx {

namespace {

std::atomic<bool> sFunctionalTestMode{false};
std::atomic<bool> sReportPerfCounters{true};

void SystemLocalDateTime(DateTime& date) { GetLocalDateTime(date); }

const TimeReportClock kSystemClock = {&GetMilliseconds, &SystemLocalDateTime};
std::atomic<const TimeReportClock*> sClock{&kSystemClock};

int64_t Now() { return static_cast<int64_t>(sClock.load()->milliseconds()); }

constexpr const char* kDashes = "-----------------------------";

// The text as a JSON string: quotes, backslashes and control characters are
// escaped, so a report stays valid JSON whatever its values hold.
void AppendJsonText(std::string& text, const std::string& value) {
  text += '"';
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
      text += escaped;
    } else {
      text += c;
    }
  }
  text += '"';
}

void OpenMember(std::string& text, const char* key) {
  if (text.empty() || text.back() != '}')
    text = "{";
  else
    text.back() = ',';
  AppendJsonText(text, key);
  text += ':';
}

std::string PropertyText(const char* name) {
  Infos* infos = GetInfos();
  return infos ? infos->GetString(name, "") : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Frame-rate counter

void FpsCounter::Tick() {
  const int64_t now = Now();
  if (mLastTick != 0) AddSample(now - mLastTick);
  mLastTick = now;
}

void FpsCounter::AddSample(int64_t milliseconds) {
  mSamples[mSampleCount % kCapacity] = milliseconds;
  ++mSampleCount;
}

int64_t FpsCounter::GetAverageFrameTime() const {
  const uint32_t count = GetSampleCount();
  if (count == 0) return 0;
  int64_t sum = 0;
  for (uint32_t i = 0; i < count; ++i) sum += mSamples[i];
  return sum / static_cast<int64_t>(count);
}

int64_t FpsCounter::GetFps() const {
  const int64_t average = GetAverageFrameTime();
  return average == 0 ? 0 : 1000 / average;
}

FpsCounter& GetFpsCounter() {
  static FpsCounter sCounter;
  return sCounter;
}

void SetFunctionalTestMode(bool on) { sFunctionalTestMode.store(on); }
bool IsFunctionalTestMode() { return sFunctionalTestMode.load(); }
void SetReportPerfCounters(bool on) { sReportPerfCounters.store(on); }

void SetTimeReportClock(const TimeReportClock* clock) { sClock.store(clock ? clock : &kSystemClock); }

// ---------------------------------------------------------------------------
// Device-testing report

void AppendJsonField(std::string& text, const char* key, const std::string& value) {
  OpenMember(text, key);
  AppendJsonText(text, value);
  text += '}';
}

void AppendJsonField(std::string& text, const char* key, int64_t value) {
  OpenMember(text, key);
  text += std::to_string(value);
  text += '}';
}

void AppendJsonField(std::string& text, const char* key, uint64_t value) {
  OpenMember(text, key);
  text += std::to_string(value);
  text += '}';
}

void AppendJsonField(std::string& text, const char* key, const std::map<std::string, std::string>& value) {
  std::string nested;
  for (const auto& [name, member] : value) AppendJsonField(nested, name.c_str(), member);
  OpenMember(text, key);
  text += nested.empty() ? "{}" : nested;
  text += '}';
}

void WriteDeviceTestReport(const char* tag) { WriteDeviceTestReport(tag, {}); }

void WriteDeviceTestReport(const char* tag, const std::map<std::string, std::string>& custom) {
  if (!IsFunctionalTestMode()) return;
  DateTime date{};
  sClock.load()->localDateTime(date);
  char timestamp[64];
  std::snprintf(timestamp, sizeof(timestamp), "%04d-%02d-%02dT%02d:%02d:%02d", date.mYear, date.mMonth + 1,
                date.mDay, date.mHour, date.mMinute, date.mSecond);
  RuntimeMemoryInfo memory;
  GetRuntimeMemoryInfo(memory);

  std::string text;
  AppendJsonField(text, "tag", std::string(tag ? tag : ""));
  AppendJsonField(text, "timestamp", std::string(timestamp));
  AppendJsonField(text, "fps", GetFpsCounter().GetFps());
  AppendJsonField(text, "taskResidentSize", memory.residentSize / 1024);
  AppendJsonField(text, "taskVirtualSize", memory.virtualSize / 1024);
  AppendJsonField(text, "freeMemory", memory.freeMemory / 1024);
  AppendJsonField(text, "usedMemory", memory.usedMemory / 1024);
  for (const char* name : {"session.launchUid", "build.uuid", "device.name", "device.machine",
                           "device.systemVersion", "game.name", "game.version", "build.uuid", "session.launchUid"})
    AppendJsonField(text, name, PropertyText(name));
  if (sReportPerfCounters.load()) {
    std::map<std::string, std::string> counters;
    for (const auto& [name, counter] : GetPerfCounters()->GetCounters())
      counters[name] = std::to_string(counter.values[debugger::PerfCounters::kWindow]);
    AppendJsonField(text, "perfCounters", counters);
  }
  if (!custom.empty()) AppendJsonField(text, "custom", custom);
  std::printf("#ios_device_testing %s\n\n", text.c_str());
  std::fflush(stdout);
}

void WriteDeviceTestEnd() {
  if (!IsFunctionalTestMode()) return;
  std::printf("#ios_device_testing_terminate \n\n");
  std::fflush(stdout);
}

void StartTestProfiling() {
  if (IsFunctionalTestMode()) debugger::Profiler::GetInstance().StartCapture(nullptr, true);
}

void StopTestProfiling(const char* fileName) {
  if (IsFunctionalTestMode()) debugger::Profiler::GetInstance().StopCapture(fileName);
}

// ---------------------------------------------------------------------------
// Time report

void TimeReportScope::Start() {
  mStart = Now();
  mBegunEvent = false;
  if (debugger::LoadingCategory().IsEnabled()) {
    debugger::ProfilerEvent event;
    event.Set(mName.c_str(), mDescription.empty() ? nullptr : mDescription.c_str(), 1);
    debugger::Profiler::GetInstance().BeginEvent(event);
    mBegunEvent = true;
  }
}

void TimeReportScope::Stop() {
  if (mBegunEvent) debugger::Profiler::EndEvent(debugger::Profiler::GetInstance(), nullptr);
  mBegunEvent = false;
  if (mStart == 0) return;
  TimeReportEntry timing;
  timing.name = mName;
  timing.total = static_cast<int32_t>(Now() - mStart);
  TimeReport::GetInstance().Add(timing);
  mStart = 0;
}

TimeReport& TimeReport::GetInstance() {
  static TimeReport sReport;
  return sReport;
}

TimeReportEntry& TimeReport::EntryLocked(const std::string& name) {
  auto found = mEntries.find(name);
  if (found == mEntries.end()) {
    TimeReportEntry entry;
    entry.name = name;
    found = mEntries.emplace(name, entry).first;
  }
  return found->second;
}

void TimeReport::Add(const TimeReportEntry& timing) {
  mMutex.Lock();
  TimeReportEntry& entry = EntryLocked(timing.name);
  entry.name = timing.name;
  entry.total += timing.total;
  entry.reserved += timing.reserved;
  entry.count += 1;
  mMutex.Unlock();
}

TimeReportEntry TimeReport::GetEntry(const std::string& name) {
  mMutex.Lock();
  TimeReportEntry entry = EntryLocked(name);
  mMutex.Unlock();
  return entry;
}

std::vector<TimeReportEntry> TimeReport::GetEntries() {
  mMutex.Lock();
  std::vector<TimeReportEntry> entries;
  for (const auto& [name, entry] : mEntries) entries.push_back(entry);
  mMutex.Unlock();
  return entries;
}

void TimeReport::Begin(const char* name) {
  debugger::SetDefaultCategoryEnabled(false);
  debugger::Profiler::GetInstance().StartCapture(debugger::LoadingCategories(), false);
  mMutex.Lock();
  mEntries.clear();
  mName = name ? name : "";
  mScope.SetName(mName);
  mScope.Start();
  mMutex.Unlock();
}

void TimeReport::End() {
  mScope.Stop();
  debugger::Profiler::GetInstance().StopCapture(nullptr);
  debugger::SetDefaultCategoryEnabled(true);
  mMutex.Lock();
  Console::PrintLine("%s", kDashes);
  Console::PrintLine("   Time Report: %s ", mName.c_str());
  Console::PrintLine("%s", kDashes);
  const TimeReportEntry own = EntryLocked(mName);
  if (!mEntries.empty() && own.total > 0) {
    std::vector<TimeReportEntry> sorted;
    for (const auto& [name, entry] : mEntries) sorted.push_back(entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimeReportEntry& a, const TimeReportEntry& b) { return a.total > b.total; });
    for (const TimeReportEntry& entry : sorted)
      Console::PrintLine("% 6.02f sec : %s", entry.total / 1000.0, entry.name.c_str());
  }
  Console::PrintLine("%s", kDashes);
  WriteDeviceTestReport(mName.c_str(), {{"duration", std::to_string(own.total)}});
  mMutex.Unlock();
}

}  // namespace tbx
