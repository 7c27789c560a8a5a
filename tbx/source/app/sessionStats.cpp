// Device, build and session information: machine facts and launch ids in the
// property store, the program's folders and the session statistics.
#include "tbx/app/sessionStats.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/sysinfo.h"
#include "tbx/app/app.h"
#include "tbx/core/hash.h"
#include "tbx/core/infos.h"
#include "tbx/core/strings.h"
#include "tbx/core/time.h"
#include "tbx/io/fs.h"

namespace tbx {

namespace {

constexpr int32_t kSessionFlags = 9;
constexpr int64_t kIdleThreshold = 20000;   // shorter pauses are not idle time
constexpr int64_t kIdleCheckPeriod = 60000;  // the frame closes a period this long

constexpr int32_t kForegroundCode = 1;
constexpr int32_t kBackgroundCode = 2;

// Locale texts were read into 32-character buffers.
constexpr size_t kLocaleTextLength = 31;

}  // namespace

SessionClock DefaultSessionClock() { return SessionClock{&GetMilliseconds, &GetTicks}; }

// ---------------------------------------------------------------------------
// Session statistics

SessionStats::SessionStats(App* app, const SessionClock& clock)
    : mEvents(app ? app->GetEventManager() : GetEventManager()), mClock(clock) {
  const int64_t now = static_cast<int64_t>(mClock.milliseconds());
  mSessionStart = now;
  mBackgroundStart = now;
  mLastActivity = now;
  // A return to the foreground that comes before any leaving (played by a
  // macro or sent by a remote controller) then adds the time since start-up,
  // not an undefined count.
  mBackgroundStartTicks = static_cast<int64_t>(mClock.ticks());
  if (Infos* infos = GetInfos()) {
    infos->SetInt64("session.start", now, kSessionFlags);
    infos->SetInt64("session.runningDuration", 0, kSessionFlags);
    infos->SetInt64("session.timeInBackground", 0, kSessionFlags);
    infos->SetInt32("session.resumeCount", 0, kSessionFlags);
  }
  if (mEvents) mEvents->AddEventReceiver(this, 1000);
}

SessionStats::~SessionStats() {
  if (mEvents && GetEventManager() == mEvents) mEvents->RemoveEventReceiver(this);
}

void SessionStats::Update() {
  const int64_t now = static_cast<int64_t>(mClock.milliseconds());
  if (Infos* infos = GetInfos()) infos->SetInt64("session.runningDuration", now - mSessionStart, 0);
  if (now - mLastActivity > kIdleCheckPeriod) CheckIdle();
}

bool SessionStats::OnEvent(const CoreEvent& event) {
  if (event.mType == AET_SYSTEM) {
    const int32_t code = static_cast<const SystemEvent&>(event).mCode;
    const int64_t now = static_cast<int64_t>(mClock.milliseconds());
    if (code == kForegroundCode) {
      if (Infos* infos = GetInfos()) infos->SetBool("state.foreground", true, 0);
      AddBackgroundTicks(mClock.ticks() - static_cast<uint64_t>(mBackgroundStartTicks));
      AddToInt64("session.timeInBackground", now - mBackgroundStart);
      AddToInt32("session.resumeCount", 1);
    } else if (code == kBackgroundCode) {
      if (Infos* infos = GetInfos()) infos->SetBool("state.foreground", false, 0);
      CheckIdle();
      mBackgroundStart = static_cast<int64_t>(mClock.milliseconds());
      mBackgroundStartTicks = static_cast<int64_t>(mClock.ticks());
    }
  } else if (event.mType == IET_TOUCHPAD_MOVED) {
    CheckIdle();
  }
  return false;
}

void SessionStats::CheckIdle() {
  const int64_t now = static_cast<int64_t>(mClock.milliseconds());
  const int64_t idle = now - mLastActivity;
  if (idle > kIdleThreshold) {
    if (Infos* infos = GetInfos()) infos->SetInt64("session.idle", infos->GetInt64("session.idle", 0) + idle, 1);
  }
  mLastActivity = now;
}

void SessionStats::AddToInt64(const char* name, int64_t amount) {
  if (Infos* infos = GetInfos()) infos->SetInt64(name, infos->GetInt64(name, 0) + amount, 0);
}

void SessionStats::AddToInt32(const char* name, int32_t amount) {
  if (Infos* infos = GetInfos()) infos->SetInt32(name, infos->GetInt32(name, 0) + amount, 0);
}

// ---------------------------------------------------------------------------
// Device information

bool GetMacAddress(char* buffer, size_t size) {
  uint8_t address[6];
  if (buffer == nullptr || size < 18 || !platform::sysinfo::GetFirstAdapterAddress(address)) return false;
  std::snprintf(buffer, size, "%02X:%02X:%02X:%02X:%02X:%02X", address[0], address[1], address[2], address[3],
                address[4], address[5]);
  return true;
}

void PublishLocaleInfo(Infos& infos, const char* name, LocaleItem item) {
  platform::sysinfo::LocaleTexts texts;
  platform::sysinfo::GetUserLocale(texts);
  std::string text;
  switch (item) {
    case LOCALE_COUNTRY_CODE:
      text = texts.countryCode;
      break;
    case LOCALE_LANGUAGE_CODE:
      text = texts.languageCode;
      break;
    case LOCALE_CURRENCY_SYMBOL:
      text = texts.currencySymbol;
      break;
    case LOCALE_GROUPING_SEPARATOR:
      text = texts.groupingSeparator;
      break;
    case LOCALE_DECIMAL_SEPARATOR:
      text = texts.decimalSeparator;
      break;
  }
  if (text.size() > kLocaleTextLength) text.resize(kLocaleTextLength);
  infos.SetString(name, text, 0);
}

void PublishDeviceInfo(Infos& infos) {
  char mac[18];
  if (GetMacAddress(mac, sizeof(mac))) infos.SetString("device.wifiMacAddress", mac, 0);
  std::string host = platform::sysinfo::GetHostName();
  if (host.size() > 255) host.resize(255);
  infos.SetString("device.name", host, 0);
  // The platform texts keep the values desktop tools and test harnesses
  // already read.
  infos.SetString("device.systemName", "windows", 0);
  int major = 0, minor = 0, patch = 0;
  platform::sysinfo::GetSystemVersion(major, minor, patch);
  char version[64];
  std::snprintf(version, sizeof(version), "%d.%d.%d", major, minor, patch);
  infos.SetString("device.systemVersion", version, 0);
  char machine[96];
  std::snprintf(machine, sizeof(machine), "pc-windows-%s", version);
  infos.SetString("device.machine", machine, 0);
  infos.SetString("device.model", "PC", 0);
  infos.SetString("device.localizedModel", "PC", 0);
  infos.SetString("hw.platform", "win32", 0);
  PublishLocaleInfo(infos, "locale.countryCode", LOCALE_COUNTRY_CODE);
  PublishLocaleInfo(infos, "locale.languageCode", LOCALE_LANGUAGE_CODE);
  PublishLocaleInfo(infos, "locale.currencySymbol", LOCALE_CURRENCY_SYMBOL);
  PublishLocaleInfo(infos, "locale.groupingSeparator", LOCALE_GROUPING_SEPARATOR);
  PublishLocaleInfo(infos, "locale.decimalSeparator", LOCALE_DECIMAL_SEPARATOR);
}

// ---------------------------------------------------------------------------
// Folders

void GetProgramLocation(ProgramLocation& location) {
  Strcpy(location.folder, sizeof(location.folder), ".");
  location.name[0] = '\0';
  const std::string exe = platform::files::GetExecutablePath();
  const size_t slash = exe.rfind('/');
  if (slash != std::string::npos)
    Strcpy(location.folder, sizeof(location.folder), slash == 0 ? "/" : exe.substr(0, slash).c_str());
  std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".exe") == 0) name.resize(name.size() - 4);
  if (name.empty()) name = "UnknownAppName";
  Strcpy(location.name, sizeof(location.name), name.c_str());
}

void SetUpProgramFolders(int platformFlags) {
  Fs* fs = GetFs();
  if (fs == nullptr) return;
  ProgramLocation location;
  GetProgramLocation(location);
  fs->SetUpDefaultRoots(location.name, platformFlags, location.folder);
}

// ---------------------------------------------------------------------------
// Launch properties

void PublishLaunchProperties(Infos& infos, int argc, char** argv) {
  std::string args;
  for (int i = 0; i < argc && argv; ++i) {
    if (argv[i]) args += argv[i];
    args += ';';
  }
  infos.SetString("session.argv", args, 5);

  const int32_t count = infos.GetInt32("session.launchCount", 0);
  const std::string uuid = infos.GetString("build.uuid", "");
  const std::string lastUuid = infos.GetString("build.lastUuid", "");
  const std::string mac = infos.GetString("device.wifiMacAddress", "00:00:00:00:00:00");

  char id[16];
  const std::string launch = uuid + mac + ":" + std::to_string(count);
  std::snprintf(id, sizeof(id), "%08x", static_cast<uint32_t>(HashDjb2(launch.c_str())));
  infos.SetString("session.launchUid", id, 14);
  const std::string lastLaunch = lastUuid + mac + ":" + std::to_string(count - 1);
  std::snprintf(id, sizeof(id), "%08x", static_cast<uint32_t>(HashDjb2(lastLaunch.c_str())));
  infos.SetString("session.lastLaunchUid", id, 15);
}

}  // namespace tbx
