// Device, build and session information of the application's desktop layer:
// the machine facts and the launch identifiers it publishes in the property
// store, the program's folders, and the session statistics (start, running,
// idle and background times, resumes) kept up to date for the whole run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tbx/core/event.h"

namespace tbx {

class App;
class Infos;

// The process's memory figures in bytes. The desktop platform has no queries
// for them and leaves the record as it is, so a zeroed record stays zero.
struct RuntimeMemoryInfo {
  uint64_t residentSize = 0;
  uint64_t virtualSize = 0;
  uint64_t freeMemory = 0;
  uint64_t usedMemory = 0;
  uint64_t reserved[2] = {};
};

inline void GetRuntimeMemoryInfo(RuntimeMemoryInfo& info) { (void)info; }

// The clock the statistics read; tests drive their own.
struct SessionClock {
  uint64_t (*milliseconds)();  // tbx::GetMilliseconds
  uint64_t (*ticks)();         // tbx::GetTicks, the high-resolution counter
};
SessionClock DefaultSessionClock();

class SessionStats : public EventReceiver {
 public:
  // Publishes "session.start" and zeroed durations (flags 9) and registers
  // with the app's event manager (the globals' one without an app) at
  // priority 1000.
  explicit SessionStats(App* app, const SessionClock& clock = DefaultSessionClock());
  // Unregisters, so no event reaches a destroyed object.
  ~SessionStats() override;
  SessionStats(const SessionStats&) = delete;
  SessionStats& operator=(const SessionStats&) = delete;

  // Foreground changes and touch movement; always false.
  bool OnEvent(const CoreEvent& event) override;
  // Per frame: the running duration, and an idle check once a minute has passed.
  void Update();
  // Closes the current idle measurement: a period over 20 s adds to "session.idle".
  void CheckIdle();

 private:
  // Adds to a stored number of that type (0 when absent or of another type).
  void AddToInt64(const char* name, int64_t amount);
  void AddToInt32(const char* name, int32_t amount);

  EventManager* mEvents;
  SessionClock mClock;
  int64_t mSessionStart;
  int64_t mBackgroundStart;
  int64_t mBackgroundStartTicks;
  int64_t mLastActivity;
};

// The first network adapter's address as "%02X:%02X:%02X:%02X:%02X:%02X";
// false (buffer untouched) when there is none or it does not fit.
bool GetMacAddress(char* buffer, size_t size);

enum LocaleItem {
  LOCALE_COUNTRY_CODE,
  LOCALE_LANGUAGE_CODE,
  LOCALE_CURRENCY_SYMBOL,
  LOCALE_GROUPING_SEPARATOR,
  LOCALE_DECIMAL_SEPARATOR,
};
// One text of the user's locale (at most 31 characters) as a string property, flags 0.
void PublishLocaleInfo(Infos& infos, const char* name, LocaleItem item);

// The device properties ("device.*", "hw.platform", "locale.*"), all flags 0.
void PublishDeviceInfo(Infos& infos);

// The program's folder and name, taken from the executable's path (so neither
// depends on how the program was started); only a trailing ".exe" is cut.
struct ProgramLocation {
  char folder[1024];
  char name[256];
};
void GetProgramLocation(ProgramLocation& location);

// Folders of the platform layer: unless platformFlags bit 1 (value 1) is set
// the program folder becomes the working directory; the data root is ".";
// value 2 puts the home root and value 4 the temporary root under the working
// directory; both folders are created.
void SetUpProgramFolders(int platformFlags);

// "session.argv" (every argument followed by ";"), "session.launchUid" and
// "session.lastLaunchUid" from the stored launch count, build ids and address.
void PublishLaunchProperties(Infos& infos, int argc, char** argv);

}  // namespace tbx
