// The editor's render device hosting the framework: globals, app object,
// start-up without a window of its own, frame ticks and shut-down. One test
// per process builds a device: the device leaves its app alive on purpose.
#include "Orvane/MainOrvaneDevice.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Orvane/DummyTbxApp.h"
#include "orvane/io/CTbxFileSystem.h"
#include "tbx/app/app.h"
#include "tbx/core/event.h"
#include "tbx/core/infos.h"
#include "tbx/core/thread.h"
#include "tbx/debug/console.h"
#include "tbx/debug/debugDisplay.h"
#include "tbx/input/inputManager.h"
#include "tbx/io/fs.h"
#include "tbx/io/perfCounters.h"
#include "testSupport.h"

namespace fs = std::filesystem;

namespace {

// Runs each test in a fresh working directory, since the globals rotate
// "log.txt" in the current directory (the editor's place for it: the test
// programs' own log folder is unset here).
class TempWorkingDirectory : public ::testing::Test {
 protected:
  static std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  lanthorn::test::ScopedEnv mLogFolder{"TBX_LOG_FOLDER", nullptr};
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-editor"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
};

// Counts the events that reach it.
class CountingReceiver : public tbx::EventReceiver {
 public:
  bool OnEvent(const tbx::CoreEvent&) override {
    ++count;
    return false;
  }
  int count = 0;
};

using MainOrvaneDevice = TempWorkingDirectory;

TEST_F(MainOrvaneDevice, HostsFrameworkThroughStartupTicksAndShutdown) {
  std::ofstream("log.txt") << "previous run\n";
  char arg0[] = "lanthorn";
  char* argv[] = {arg0, nullptr};

  auto* device = new CMainOrvaneDevice(1, argv);
  EXPECT_EQ(CMainOrvaneDevice::GetSingleton(), device);

  // Construction built the globals in order: the log file rotated the
  // previous log, and the app links to the members built before it.
  tbx::Globals* globals = tbx::GetGlobals();
  ASSERT_NE(globals, nullptr);
  EXPECT_EQ(globals, device->GetGlobals());
  EXPECT_EQ(ReadFile("log.txt.old"), "previous run\n");
  EXPECT_EQ(tbx::GetLogFile(), globals->GetLogFile());
  EXPECT_EQ(globals->GetArgc(), 1);
  EXPECT_EQ(globals->GetArgv(), argv);

  tbx::App* app = tbx::GetApp();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app, device->GetTbxApp());
  EXPECT_EQ(globals->GetApp(), app);
  EXPECT_EQ(app->GetEventManager(), tbx::GetEventManager());
  EXPECT_EQ(app->GetInputManager(), tbx::GetInputManager());
  EXPECT_EQ(app->GetFs(), tbx::GetFs());

  // Without a canvas the engine runs on the null driver; no shader archive
  // can be mounted here, which CreateDevice reports after starting the app.
  EXPECT_EQ(device->CreateDevice(static_cast<wxGLCanvas*>(nullptr)), 2);
  EXPECT_TRUE(tbx::IsMainThread());
  const tbx::CreationSettings& cs = app->GetCreationSettings();
  EXPECT_FALSE(cs.createWindow);
  EXPECT_TRUE(cs.allowSwapControl);
  EXPECT_EQ(cs.colorBits, 24);
  EXPECT_EQ(cs.graphicsApi, 0);
  // The remote debugger stays on 127.0.0.1 unless "OpenNetworkTools" is set.
  EXPECT_FALSE(cs.debuggerOnNetwork);
  EXPECT_EQ(app->GetOrientation(), 1);
  EXPECT_FALSE(app->HasWindow(0));
  int32_t w = -1, h = -1;
  app->GetClientSize(0, w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  // No GL context is current at start-up, so no driver strings exist.
  EXPECT_FALSE(tbx::GetInfos()->Has("gfx.gl.vendor"));

  // The editor's app handles every event except log events, which it leaves
  // alone while the editor has no log manager.
  int logType = -1;
  tbx::GetEventManager()->RegisterUserEventType(logType, "orvane::CLogEvent", sizeof(tbx::CoreEvent));
  int resizeType = -1;
  tbx::GetEventManager()->RegisterUserEventType(resizeType, "orvane::CDeviceResizeEvent",
                                                sizeof(tbx::CoreEvent));
  EXPECT_TRUE(app->OnEvent(tbx::SystemEvent(1)));
  EXPECT_TRUE(app->OnEvent(tbx::CoreEvent(static_cast<uint16_t>(resizeType))));
  EXPECT_FALSE(app->OnEvent(tbx::CoreEvent(static_cast<uint16_t>(logType))));

  // The app takes every event before the receivers registered after it.
  CountingReceiver later;
  tbx::GetEventManager()->AddEventReceiver(&later, 100);
  tbx::GetEventManager()->PostEvent(tbx::SystemEvent(1));
  for (int i = 0; i < 3; ++i) device->Run();
  EXPECT_EQ(later.count, 0);
  tbx::GetEventManager()->RemoveEventReceiver(&later);
  int32_t timestep = -1;
  EXPECT_TRUE(tbx::GetPerfCounters()->GetLatest("frame.timestep", timestep));
  EXPECT_GE(timestep, 0);

  delete device;

  // Every member is gone and nothing reaches them through the globals.
  EXPECT_EQ(tbx::GetGlobals(), nullptr);
  EXPECT_EQ(tbx::GetEventManager(), nullptr);
  EXPECT_EQ(tbx::GetInputManager(), nullptr);
  EXPECT_EQ(tbx::GetLogFile(), nullptr);
  EXPECT_EQ(tbx::GetInfos(), nullptr);
  EXPECT_EQ(tbx::DebugDisplay::GetInstance(), nullptr);
  EXPECT_EQ(tbx::GetFs(), nullptr);
  EXPECT_EQ(CMainOrvaneDevice::GetSingleton(), nullptr);
  // The app object outlives the globals on purpose.
  EXPECT_EQ(tbx::GetApp(), app);
}

}  // namespace

TEST_F(MainOrvaneDevice, FileSystemSetBeforeTheEngineDeviceStandsIn) {
  char arg0[] = "lanthorn";
  char* argv[] = {arg0, nullptr};
  CMainOrvaneDevice device(1, argv);
  EXPECT_EQ(device.GetFileSystem(), nullptr);
  const orvane::io::IFileSystemPtr files(new orvane::io::CTbxFileSystem());
  device.SetFileSystem(files);
  EXPECT_EQ(device.GetFileSystem(), files.get());
  device.SetFileSystem(nullptr);
  EXPECT_EQ(device.GetFileSystem(), nullptr);
}
