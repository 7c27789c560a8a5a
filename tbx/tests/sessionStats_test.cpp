// Device, build and session information: the published properties and their
// flags, the launch ids, the program's folders and the session statistics on
// a clock the test drives.
#include "tbx/app/sessionStats.h"

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "isolatedRun.h"
#include "tbx/app/app.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "tbx/core/hash.h"
#include "tbx/core/infos.h"
#include "tbx/core/time.h"
#include "tbx/debugger/debugger.h"
#include "tbx/io/fs.h"
#include "testSupport.h"

namespace stdfs = std::filesystem;
using lanthorn::test::ScopedTempDir;
using lanthorn::test::ScopedWorkingDirectory;

namespace {

// A clock the test moves by hand; ticks run at the real counter's frequency
// so that skipped background time can be read back in milliseconds.
uint64_t sFakeMs = 0;
uint64_t FakeMilliseconds() { return sFakeMs; }
// Multiplies before dividing so that no fraction is lost early. At a frequency of 10,000,000 ticks
// per second, 5000 ms become 50,000,000 ticks.
uint64_t FakeTicks() { return sFakeMs * static_cast<uint64_t>(tbx::GetTickFrequency()) / 1000u; }

// Gives each test its own globals and a new SessionStats on the fake clock. Tests move the clock,
// send an event or call Update, and then read the published properties back through Infos().
class FakeClockStats : public testing::Test {
 protected:
  FakeClockStats() {
    tbx::SetGlobals(mGlobals);
    // The foreground events sent here are for the statistics; the process's
    // debugger, a receiver of every globals, would open its sockets on them.
    mGlobals->GetEventManager()->RemoveEventReceiver(tbx::debugger::Debugger::GetInstance());
    // Set before the statistics are built, because they measure from the time they find then. It
    // also undoes what an earlier test added to the shared counter.
    sFakeMs = 1000000;
    // The clock is passed as two functions, so later changes to sFakeMs are seen at the next
    // reading.
    mStats = new tbx::SessionStats(nullptr, tbx::SessionClock{&FakeMilliseconds, &FakeTicks});
  }
  // Takes things down in reverse order: the statistics go while their globals still exist, and the
  // global pointer is cleared so that it does not keep pointing at deleted memory.
  ~FakeClockStats() override {
    delete mStats;
    delete mGlobals;
    tbx::SetGlobals(nullptr);
  }

  // Only moves the time. The statistics notice it at the next event or Update.
  void Advance(uint64_t ms) { sFakeMs += ms; }
  void Send(tbx::CoreEvent& event) { mGlobals->GetEventManager()->SendEvent(event); }
  tbx::Infos& Infos() { return *mGlobals->GetInfos(); }

  // Created by its initialiser, so it already exists when the constructor body hands it to
  // SetGlobals.
  tbx::Globals* mGlobals = new tbx::Globals();
  tbx::SessionStats* mStats;
};

// Milliseconds the application clock has skipped so far.
int64_t SkippedMilliseconds() {
  // The casts to signed keep the difference from wrapping should the application clock ever be
  // ahead. The total belongs to the process and outlives a test, so tests compare a reading from
  // before with one from after.
  return static_cast<int64_t>(tbx::GetMilliseconds()) - static_cast<int64_t>(tbx::GetAppMilliseconds());
}

}  // namespace

TEST(SessionInfo, HashDjb2) {
  // The empty text gives the start value. Each character then multiplies by 33 and adds itself:
  // for 'a', 5381 * 33 + 97 = 177670.
  EXPECT_EQ(tbx::HashDjb2(""), 5381);
  EXPECT_EQ(static_cast<uint32_t>(tbx::HashDjb2("abc")), 0x0b885c8bu);
  // Characters count as signed bytes.
  EXPECT_EQ(static_cast<uint32_t>(tbx::HashDjb2("\x80")), 0x0002b525u);
}

// With no stored count, build id or hardware address, the ids are built from defaults: zeros for
// the address, 0 for this launch and -1 for the one before.
TEST(SessionInfo, LaunchIdsWithNothingStored) {
  tbx::Infos infos;
  char arg0[] = "prog";
  char arg1[] = "-ls";
  char arg2[] = "a b.lvs";
  char* argv[] = {arg0, arg1, arg2};
  tbx::PublishLaunchProperties(infos, 3, argv);
  // A semicolon follows every argument, the last one too, and spaces are kept.
  EXPECT_EQ(infos.GetString("session.argv", ""), "prog;-ls;a b.lvs;");
  EXPECT_EQ(infos.Find("session.argv", 0).value.GetFlags(), 5);
  // 00:00:00:00:00:00:0 and 00:00:00:00:00:00:-1
  EXPECT_EQ(infos.GetString("session.launchUid", ""), "e3b81271");
  EXPECT_EQ(infos.Find("session.launchUid", 0).value.GetFlags(), 14);
  EXPECT_EQ(infos.GetString("session.lastLaunchUid", ""), "5aba605f");
  EXPECT_EQ(infos.Find("session.lastLaunchUid", 0).value.GetFlags(), 15);
}

TEST(SessionInfo, LaunchIdsFromStoredValues) {
  tbx::Infos infos;
  // The stored count is used as it is for this launch, and one less for the last: 4 and 3 in the
  // texts shown below.
  infos.SetInt32("session.launchCount", 4, 0);
  infos.SetString("build.uuid", "u1", 0);
  infos.SetString("build.lastUuid", "u0", 0);
  infos.SetString("device.wifiMacAddress", "AA:BB:CC:DD:EE:FF", 0);
  tbx::PublishLaunchProperties(infos, 0, nullptr);
  // The fallback "x" tells a published empty string from a missing property: with no arguments the
  // property exists and is empty.
  EXPECT_EQ(infos.GetString("session.argv", "x"), "");
  EXPECT_EQ(infos.GetString("session.launchUid", ""), "85063985");      // u1AA:BB:CC:DD:EE:FF:4
  EXPECT_EQ(infos.GetString("session.lastLaunchUid", ""), "b8df0b23");  // u0AA:BB:CC:DD:EE:FF:3
}

// Destroying the app ends the process's thread manager: the body runs in a
// child process.
TEST(SessionInfo, AppPublishesDeviceAndSessionProperties) {
  tbx_test::RunIsolated([] {
    ScopedTempDir dir("lanthorn-session");
    // Entered before the app is created, because the home and tmp folders are made below the
    // working directory and should vanish with the temporary one.
    ScopedWorkingDirectory cwd(dir.path());
    tbx::Globals* globals = new tbx::Globals();
    // The app publishes into the current globals, so they have to be in place before it is
    // constructed.
    tbx::SetGlobals(globals);
    {
      auto* app = new tbx::App(7);  // keeps the working directory, home and tmp below it
      tbx::Infos& infos = *globals->GetInfos();
      struct Row {
        const char* name;
        int32_t type;
        int32_t flags;
      };
      // The expected type and flags of each property. In this table the device and locale rows
      // carry flags 0 and the session rows 9.
      const Row rows[] = {
          {"device.name", tbx::EVT_STRING, 0},
          {"device.systemName", tbx::EVT_STRING, 0},
          {"device.systemVersion", tbx::EVT_STRING, 0},
          {"device.machine", tbx::EVT_STRING, 0},
          {"device.model", tbx::EVT_STRING, 0},
          {"device.localizedModel", tbx::EVT_STRING, 0},
          {"hw.platform", tbx::EVT_STRING, 0},
          {"locale.countryCode", tbx::EVT_STRING, 0},
          {"locale.languageCode", tbx::EVT_STRING, 0},
          {"locale.currencySymbol", tbx::EVT_STRING, 0},
          {"locale.groupingSeparator", tbx::EVT_STRING, 0},
          {"locale.decimalSeparator", tbx::EVT_STRING, 0},
          {"session.start", tbx::EVT_INT64, 9},
          {"session.runningDuration", tbx::EVT_INT64, 9},
          {"session.timeInBackground", tbx::EVT_INT64, 9},
          {"session.resumeCount", tbx::EVT_INT32, 9},
      };
      for (const Row& row : rows) {
        // EVT_ANY accepts whatever type is stored, so a wrong type shows up as a type mismatch
        // below and not as a missing property.
        const tbx::InfoResult found = infos.Find(row.name, tbx::EVT_ANY);
        ASSERT_EQ(found.status, 0) << row.name;
        EXPECT_EQ(found.value.GetType(), row.type) << row.name;
        EXPECT_EQ(found.value.GetFlags(), row.flags) << row.name;
      }
      EXPECT_EQ(infos.GetString("device.systemName", ""), "windows");
      EXPECT_EQ(infos.GetString("device.model", ""), "PC");
      EXPECT_EQ(infos.GetString("device.localizedModel", ""), "PC");
      EXPECT_EQ(infos.GetString("hw.platform", ""), "win32");
      const std::string version = infos.GetString("device.systemVersion", "");
      EXPECT_TRUE(std::regex_match(version, std::regex("[0-9]+\\.[0-9]+\\.[0-9]+"))) << version;
      // Derived from the version read above: 10.0.1 would give pc-windows-10.0.1.
      EXPECT_EQ(infos.GetString("device.machine", ""), "pc-windows-" + version);
      // The address is optional, since a machine may have no such adapter. When it is published,
      // it must be six pairs of upper-case hexadecimal digits.
      if (infos.Has("device.wifiMacAddress")) {
        const std::string mac = infos.GetString("device.wifiMacAddress", "");
        EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9A-F]{2}:){5}[0-9A-F]{2}"))) << mac;
      }
      // The process locale stays C whatever the user's is.
      EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

      // Folders with platform flags 7: the working directory stays.
      EXPECT_EQ(stdfs::current_path(), dir.path());
      tbx::Fs* fs = globals->GetFs();
      EXPECT_STREQ(fs->GetDataRoot(), ".");
      EXPECT_EQ(stdfs::path(fs->GetHomeRoot()), dir.path() / "home");
      EXPECT_EQ(stdfs::path(fs->GetTempRoot()), dir.path() / "tmp");
      EXPECT_TRUE(stdfs::is_directory(dir.path() / "home"));
      EXPECT_TRUE(stdfs::is_directory(dir.path() / "tmp"));
      // Ends the app while the globals it was created with still exist; they are deleted only
      // after this block.
      app->Destroy();
    }
    delete globals;
    tbx::SetGlobals(nullptr);
  });
}

TEST(SessionInfo, ProgramLocationComesFromTheExecutable) {
  tbx::ProgramLocation location;
  tbx::GetProgramLocation(location);
  // The link names the running executable, which gives an answer independent of
  // GetProgramLocation. The expected name is the full file name, with its extension if it has one.
  const stdfs::path exe = stdfs::read_symlink("/proc/self/exe");
  EXPECT_EQ(stdfs::path(location.folder), exe.parent_path());
  EXPECT_EQ(std::string(location.name), exe.filename().string());
}

TEST(SessionInfo, WithoutBitOneTheProgramFolderBecomesTheWorkingDirectory) {
  ScopedTempDir launch("lanthorn-launch");
  ScopedTempDir program("lanthorn-program");
  ScopedWorkingDirectory cwd(launch.path());
  tbx::Fs fs;
  // 6 is 7 without the lowest bit, so this call changes the working directory to the program
  // folder and places home and tmp there.
  fs.SetUpDefaultRoots("Viewer", 6, program.path().c_str());
  EXPECT_EQ(stdfs::current_path(), program.path());
  EXPECT_EQ(stdfs::path(fs.GetHomeRoot()), program.path() / "home");
  EXPECT_EQ(stdfs::path(fs.GetTempRoot()), program.path() / "tmp");

  // The first call moved the working directory. It is set back to the launch folder so that the
  // call with 7 has something other than the program folder to keep.
  ScopedWorkingDirectory back(launch.path());
  fs.SetUpDefaultRoots("Viewer", 7, program.path().c_str());
  EXPECT_EQ(stdfs::current_path(), launch.path());
  EXPECT_EQ(stdfs::path(fs.GetHomeRoot()), launch.path() / "home");
}

// The times are chosen around two limits: 30000 ms of idling is added at the next touch, while
// 15000 ms is too short and leaves the sum alone.
TEST_F(FakeClockStats, IdlePeriodsLongerThanTwentySecondsCount) {
  tbx::TouchEvent moved(tbx::IET_TOUCHPAD_MOVED);
  moved.mDevice = nullptr;
  Advance(30000);
  Send(moved);
  EXPECT_EQ(Infos().GetInt64("session.idle", -1), 30000);
  EXPECT_EQ(Infos().Find("session.idle", 0).value.GetFlags(), 1);
  Advance(15000);
  Send(moved);
  EXPECT_EQ(Infos().GetInt64("session.idle", -1), 30000);
  // The frame closes a period once it has lasted a minute.
  Advance(60000);
  // Exactly 60000 ms have passed since the last touch, which is not yet enough; the millisecond
  // added next tips it over.
  mStats->Update();
  EXPECT_EQ(Infos().GetInt64("session.idle", -1), 30000);
  Advance(1);
  mStats->Update();
  // 30000 from the first period plus 60001 from this one. The 15000 ms between them are missing
  // here but do count in the running duration: 30000 + 15000 + 60000 + 1 = 105001.
  EXPECT_EQ(Infos().GetInt64("session.idle", -1), 90001);
  EXPECT_EQ(Infos().GetInt64("session.runningDuration", -1), 105001);
  EXPECT_EQ(Infos().Find("session.runningDuration", 0).value.GetFlags(), 9);
}

TEST_F(FakeClockStats, ResumeAddsBackgroundTimeAndTheAppClockSkipsIt) {
  // In these tests code 2 sends the program to the background and code 1 brings it back.
  tbx::SystemEvent leave(2);
  tbx::SystemEvent back(1);
  Send(leave);
  EXPECT_FALSE(Infos().Find("state.foreground", tbx::EVT_BOOL).value.GetBool());
  const int64_t skippedBefore = SkippedMilliseconds();
  Advance(5000);
  Send(back);
  EXPECT_TRUE(Infos().Find("state.foreground", tbx::EVT_BOOL).value.GetBool());
  EXPECT_EQ(Infos().GetInt64("session.timeInBackground", -1), 5000);
  EXPECT_EQ(Infos().GetInt32("session.resumeCount", -1), 1);
  EXPECT_EQ(Infos().Find("session.resumeCount", 0).value.GetFlags(), 9);
  // The two clocks are read one after the other and ticks are rounded to milliseconds, hence the
  // tolerance of 2 ms.
  EXPECT_NEAR(static_cast<double>(SkippedMilliseconds() - skippedBefore), 5000.0, 2.0);
}

// Without a leave event there is no time of leaving, so the resume counts from the creation of the
// statistics: the 250 ms advanced here.
TEST_F(FakeClockStats, ResumeWithoutLeavingCountsFromStartUp) {
  const int64_t skippedBefore = SkippedMilliseconds();
  Advance(250);
  tbx::SystemEvent back(1);
  Send(back);
  EXPECT_EQ(Infos().GetInt64("session.timeInBackground", -1), 250);
  EXPECT_NEAR(static_cast<double>(SkippedMilliseconds() - skippedBefore), 250.0, 2.0);
}
