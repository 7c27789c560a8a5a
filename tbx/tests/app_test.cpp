// The application object: device models, launch arguments, window placement,
// start-up switches, position conversions, the frame loop and update, the
// platform event pump, extra contexts and the SDL window of a stand-alone
// program.
#include "tbx/app/app.h"

#include <cstdlib>
#include <fstream>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include "fakeDebuggerTools.h"
#include "isolatedRun.h"
#include "recordingLogOutput.h"
#include "tbx/core/event.h"
#include "tbx/core/eventMacro.h"
#include "tbx/core/infos.h"
#include "tbx/core/thread.h"
#include "tbx/debug/timeReport.h"
#include "tbx/debugger/common.h"
#include "tbx/input/inputManager.h"
#include "tbx/io/fs.h"
#include "tbx/io/perfCounters.h"
#include "testSupport.h"

namespace {

// Argument vectors built from string literals.
struct Args {
  // Owns the strings and hands out a C-style vector into them. The pointers are taken after the
  // move, when the strings are in their final place, so storage must stay unchanged for as long as
  // argv() is in use. The closing null gives argv[argc] == nullptr, as main receives it.
  explicit Args(std::vector<std::string> values) : storage(std::move(values)) {
    // The loop variable is a reference on purpose: a copy would leave pointers to strings that end
    // with each pass.
    for (std::string& value : storage) pointers.push_back(value.data());
    pointers.push_back(nullptr);
  }
  // Counts the strings, not the pointers, which hold one entry more for the closing null.
  int argc() const { return static_cast<int>(storage.size()); }
  char** argv() { return pointers.data(); }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

// The row's name is compared as well as its size, which shows that a lookup returns the table's
// own spelling ("IPHONE4" finds "iPhone4"). An unknown, empty or null name yields the 640 x 480
// default row, so the caller gets a usable reference in these cases too.
TEST(DeviceModel, FindsModelsIgnoringCaseAndFallsBackToDefault) {
  struct Case {
    const char* name;
    const char* row;
    int width;
    int height;
  } cases[] = {
      {"ipad", "iPad", 1024, 768},          {"IPHONE4", "iPhone4", 960, 640}, {"iPad4", "iPad4", 2048, 1536},
      {"iPodTouch", "iPodTouch", 480, 320}, {"unknown", "default", 640, 480}, {"", "default", 640, 480},
      {nullptr, "default", 640, 480},
  };
  for (const Case& c : cases) {
    const tbx::DeviceModel& model = tbx::FindDeviceModel(c.name);
    EXPECT_STREQ(model.name, c.row) << (c.name ? c.name : "(null)");
    EXPECT_EQ(model.width, c.width);
    EXPECT_EQ(model.height, c.height);
  }
}

// A position switch stays open for the values after it until another switch comes: "-posx 10 20"
// ends with 20, while in "-posx 10 -other 30" the 30 is not taken. A value that is no number
// leaves the coordinate unset. For the device, a switch beats the environment's name and the later
// of two switches wins. Argument 0 is read as well, as the last row shows.
TEST(LaunchArguments, ReadPositionsAndDeviceModels) {
  constexpr int kUnset = tbx::CreationSettings::kUnset;
  struct Case {
    std::vector<std::string> args;
    // Handed to the parser as a plain value, so no row depends on the real environment. A name
    // from here is kept as spelled ("ipad"), while a switch gives the model's own spelling
    // ("iPhone4").
    const char* deviceEnv;
    int x;
    int y;
    const char* device;
  } cases[] = {
      {{"prog", "-POSX", "100", "-posy", "50"}, nullptr, 100, 50, ""},
      {{"prog", "-posx", "left"}, nullptr, kUnset, kUnset, ""},
      {{"prog", "-posx", "10", "20"}, nullptr, 20, kUnset, ""},
      {{"prog", "-posx", "10", "-other", "30"}, nullptr, 10, kUnset, ""},
      {{"prog", "-iphone4"}, "ipad", kUnset, kUnset, "iPhone4"},
      {{"prog", "-ipad", "-iphone4"}, nullptr, kUnset, kUnset, "iPhone4"},
      {{"prog"}, "ipad", kUnset, kUnset, "ipad"},
      {{"-ipodtouch4"}, nullptr, kUnset, kUnset, "iPodTouch4"},
  };
  for (Case& c : cases) {
    Args args(c.args);
    tbx::LaunchOptions options;
    tbx::ParseLaunchArguments(args.argc(), args.argv(), c.deviceEnv, options);
    // Names the failing row by its first real argument. With a single argument 1 % 1 is 0, so the
    // index falls back to argument 0 instead of running past the end.
    EXPECT_EQ(options.x, c.x) << c.args[1 % c.args.size()];
    EXPECT_EQ(options.y, c.y);
    EXPECT_STREQ(options.deviceName, c.device);
  }
}

// Each coordinate is resolved on its own, the launch option before the settings, and a position
// exists once both are known. Here x = 100 comes from the options and y = 40 from the settings,
// giving (100, 40); neither source needs to supply the pair.
TEST(WindowPlacement, PositionNeedsBothCoordinates) {
  tbx::CreationSettings cs;
  tbx::LaunchOptions options;
  options.x = 100;
  EXPECT_FALSE(tbx::ResolveWindowPlacement(cs, options).hasPosition);

  cs.y = 40;
  const tbx::WindowPlacement placement = tbx::ResolveWindowPlacement(cs, options);
  EXPECT_TRUE(placement.hasPosition);
  EXPECT_EQ(placement.x, 100);
  EXPECT_EQ(placement.y, 40);

  // Both sources now have a y, and the launch option's 50 replaces the settings' 40.
  options.y = 50;
  EXPECT_EQ(tbx::ResolveWindowPlacement(cs, options).y, 50);
}

// Width and height are filled in separately: a size given in the settings stands, and an unset one
// is read from the device model.
TEST(WindowPlacement, UnsetSizeComesFromTheChosenDeviceModel) {
  tbx::CreationSettings cs;
  tbx::LaunchOptions options;
  Args args({"prog"});
  tbx::ParseLaunchArguments(args.argc(), args.argv(), "ipad", options);
  tbx::WindowPlacement placement = tbx::ResolveWindowPlacement(cs, options);
  EXPECT_EQ(placement.width, 1024);
  EXPECT_EQ(placement.height, 768);

  // Just the width is set, so the result mixes both sources: 800 from the settings and 768 from
  // the iPad row.
  cs.width = 800;
  placement = tbx::ResolveWindowPlacement(cs, options);
  EXPECT_EQ(placement.width, 800);
  EXPECT_EQ(placement.height, 768);

  // Without a launch choice the settings' model is taken and becomes the choice.
  tbx::CreationSettings withModel;
  // The options object is passed by reference and written to: its empty device name becomes
  // "iPhone3g". A caller that reuses one options object for a second call therefore carries the
  // first call's model along.
  withModel.deviceName = "iPhone3g";
  tbx::LaunchOptions none;
  placement = tbx::ResolveWindowPlacement(withModel, none);
  EXPECT_EQ(placement.width, 480);
  EXPECT_STREQ(none.deviceName, "iPhone3g");

  tbx::CreationSettings defaults;
  tbx::LaunchOptions empty;
  placement = tbx::ResolveWindowPlacement(defaults, empty);
  EXPECT_EQ(placement.width, 640);
  EXPECT_EQ(placement.height, 480);
}

// A macro switch takes the loose arguments that follow it, up to the next switch. "loose.txt"
// stands before any switch and is not counted, so the requests are "a.txt" and "b.txt": the count
// is 2 and the last name is kept. Switch names match in any case.
TEST(StartupSwitches, LastMacroWinsAndFunctionalTestIsRecognised) {
  Args args({"prog", "loose.txt", "-startHomeMacro", "a.txt", "b.txt", "-FUNCTIONALTEST"});
  tbx::StartupSwitches switches;
  tbx::ParseStartupSwitches(args.argc(), args.argv(), switches);
  EXPECT_EQ(switches.macroRequests, 2);
  EXPECT_STREQ(switches.macroFile, "b.txt");
  EXPECT_TRUE(switches.macroInHome);
  EXPECT_TRUE(switches.functionalTest);

  // The first switch sits in the place of the program's name and is skipped, which leaves
  // "prog0.txt" a loose argument with no switch before it. What remains is one data macro, so the
  // home flag stays false.
  Args data({"-startHomeMacro", "prog0.txt", "-startdatamacro", "c.txt"});
  tbx::StartupSwitches dataSwitches;
  tbx::ParseStartupSwitches(data.argc(), data.argv(), dataSwitches);
  EXPECT_EQ(dataSwitches.macroRequests, 1);  // argument 0 is not read
  EXPECT_STREQ(dataSwitches.macroFile, "c.txt");
  EXPECT_FALSE(dataSwitches.macroInHome);
  EXPECT_FALSE(dataSwitches.functionalTest);
}

// Orientation 4 swaps the axes and mirrors one of them: window x is the logical y (20), and window
// y is the first size less the logical x (480 - 10 = 470). The inverse must be given the same
// scale, orientation and sizes.
TEST(Positions, QuarterTurnOfTheExampleWindowRoundTrips) {
  const tbx::Point16 window = tbx::LogicalToWindow(tbx::PointF(10, 20), 1.0f, 4, 480, 320);
  EXPECT_EQ(window.x, 20);
  EXPECT_EQ(window.y, 470);
  const tbx::PointF back = tbx::WindowToLogical(window, 1.0f, 4, 480, 320);
  EXPECT_FLOAT_EQ(back.x, 10.0f);
  EXPECT_FLOAT_EQ(back.y, 20.0f);
}

// With a 400 x 300 size and the pixel (30, 50), orientations 0 and 1 change nothing, 2 mirrors
// both axes to (370, 250), 4 gives (50, 370) and 8 gives (250, 30). Scaling comes before turning,
// so the sizes subtracted from are in pixels.
TEST(Positions, EveryOrientationRoundTripsWithScale) {
  struct Case {
    int orientation;
    int x;
    int y;
  } cases[] = {{0, 30, 50}, {1, 30, 50}, {2, 400 - 30, 300 - 50}, {4, 50, 400 - 30}, {8, 300 - 50, 30}};
  for (const Case& c : cases) {
    // Scale 2: the logical point (15.2, 25.2) is the pixel (30, 50) before turning.
    const tbx::Point16 window =
        tbx::LogicalToWindow(tbx::PointF(15.2f, 25.2f), 2.0f, c.orientation, 400, 300);
    EXPECT_EQ(window.x, c.x) << c.orientation;
    EXPECT_EQ(window.y, c.y) << c.orientation;
    const tbx::PointF back = tbx::WindowToLogical(window, 2.0f, c.orientation, 400, 300);
    // The way back gives 15 and 25, not 15.2 and 25.2: the window point holds whole pixels, so
    // 30.4 became 30 and 30 / 2 is 15. A round trip is exact just for points that fall on a pixel.
    EXPECT_FLOAT_EQ(back.x, 15.0f) << c.orientation;
    EXPECT_FLOAT_EQ(back.y, 25.0f) << c.orientation;
  }
}

// ---------------------------------------------------------------------------
// Application objects. Destroying an app ends the process's thread manager, so
// every test that builds one runs its body in a child process of its own.

using tbx_test::RunIsolated;

// Framework globals in a fresh working directory (they rotate "log.txt").
class AppWorld {
 public:
  // Members are built before this body runs, so the globals come to life when the temporary folder
  // is already the working directory.
  AppWorld() {
    mGlobals = new tbx::Globals();
    tbx::SetGlobals(mGlobals);
  }
  ~AppWorld() {
    // The globals go first, while the folder and working directory members still exist; those are
    // destroyed after this body.
    delete mGlobals;
    tbx::SetGlobals(nullptr);
  }
  tbx::Globals* globals() const { return mGlobals; }

 private:
  // Declaration order matters: the working directory member is initialised from this folder's
  // path, so the folder has to be built first and destroyed last.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-app"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  tbx::Globals* mGlobals;
};

// An app that stops itself in a chosen frame.
class StoppingApp : public tbx::App {
 public:
  StoppingApp(int stopAtFrame, int32_t returnValue)
      : tbx::App(0), mStopAtFrame(stopAtFrame), mReturnValue(returnValue) {}
  // The base class does its whole frame before the count goes up, so the frame that calls Stop is
  // complete. With mStopAtFrame 2 the first call counts 1 and goes on, and the second counts 2 and
  // stops. Direct calls to Update count as well as those made by the run loop.
  void Update() override {
    tbx::App::Update();
    if (++frames == mStopAtFrame) Stop(mReturnValue);
  }
  int frames = 0;

 private:
  int mStopAtFrame;
  int32_t mReturnValue;
};

// Keeps the display events that reach it.
class DisplayEvents : public tbx::EventReceiver {
 public:
  // Stores a copy, because the reference is good just for the length of the call. The cast to
  // DisplayEvent rests on the type check in front of it.
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (event.mType == tbx::AET_DISPLAY) events.push_back(static_cast<const tbx::DisplayEvent&>(event));
    return false;
  }
  std::vector<tbx::DisplayEvent> events;
};

// The ASSERT macros return from the enclosing function, here the lambda, which is why these bodies
// return nothing. The app is made with new and ended with Destroy instead of delete, and its
// pointer is not used after that call.
TEST(App, StopInsideUpdateEndsRunAndExecuteReturnsTheValue) {
  RunIsolated([] {
    AppWorld world;
    auto* app = new StoppingApp(2, 3);
    ASSERT_TRUE(app->Startup());
    app->Stop(9);  // before Run: Run sets the flag again
    // The result is 3, so the value from the Stop inside the second frame replaces the 9 given
    // before the run.
    EXPECT_EQ(app->Execute(), 3);
    EXPECT_EQ(app->frames, 2);
    EXPECT_FALSE(app->IsRunning());
    app->Destroy();
    EXPECT_EQ(tbx::GetApp(), nullptr);
    EXPECT_EQ(world.globals()->GetApp(), nullptr);
  });
}

TEST(App, FirstUpdatePublishesZeroStepAndUnsampledCounters) {
  RunIsolated([] {
    AppWorld world;
    auto* app = new tbx::App(0);
    ASSERT_TRUE(app->Startup());
    app->Update();
    tbx::debugger::PerfCounters* counters = tbx::GetPerfCounters();
    // No valid reading is negative, so -1 exposes a call that reports success without writing the
    // value; the lower bound below would then fail. The loop resets it for the same reason before
    // each name.
    int32_t value = -1;
    ASSERT_TRUE(counters->GetLatest("frame.timestep", value));
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 50);
    for (const char* name : {"threads.all", "threads.tbx", "runtime.residentSize", "runtime.virtualSize",
                             "runtime.freeMemory", "runtime.usedMemory"}) {
      value = -1;
      ASSERT_TRUE(counters->GetLatest(name, value)) << name;
      EXPECT_EQ(value, 0) << name;
    }
    // No client is connected, so every frame writes the same sample slot.
    EXPECT_EQ(counters->GetFrameIndex(), 0u);
    EXPECT_EQ(counters->GetCounters().at("frame.timestep").values[0],
              counters->GetCounters().at("frame.timestep").values[30]);
    app->Destroy();
  });
}

TEST(App, WithoutWindowStartupLeavesSdlVideoAlone) {
  RunIsolated([] {
    AppWorld world;
    auto* app = new tbx::App(0);
    // A size and an orientation are given but no window is asked for. The client size must
    // therefore read 0 x 0 later on, not 800 x 600.
    tbx::CreationSettings cs;
    cs.width = 800;
    cs.height = 600;
    cs.initialOrientation = 1;
    app->SetCreationSettings(cs);
    ASSERT_TRUE(app->Startup());
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_TRUE(tbx::IsMainThread());
    EXPECT_FALSE(app->HasWindow(0));
    EXPECT_FALSE(app->HasWindow(1));
    EXPECT_EQ(app->GetWindowStatus(0), -1);
    // Starting from -1 shows that GetClientSize writes both outputs even when there is no window.
    int32_t w = -1, h = -1;
    app->GetClientSize(0, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(app->MakeCurrent(0));
    EXPECT_FALSE(app->HasContext());
    EXPECT_STREQ(app->GetDeviceName(), "default");
    EXPECT_EQ(app->GetNativeWindow().graphicsApi, 16);

    // A window of zero size has no normalised positions.
    const tbx::PointF normal = app->NormalizePosition(tbx::Point16(10, 20));
    // Dividing 10 by a width of zero would give infinity, which does not compare equal to 0, so
    // these two checks fail if the zero size is not handled apart.
    EXPECT_EQ(normal.x, 0.0f);
    EXPECT_EQ(normal.y, 0.0f);

    app->Destroy();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  });
}

// The mask in force after start-up is 12, which is 4 + 8. A request passes when its bit is in the
// mask: 8 does, 2 does not, and 0 has no bit at all. A refused request leaves the current
// orientation as it was, and the initial 1 stays in force although the mask no longer holds it.
TEST(App, OrientationFollowsTheSupportedMask) {
  RunIsolated([] {
    AppWorld world;
    auto* app = new tbx::App(0);
    EXPECT_EQ(app->GetOrientation(), 0);
    tbx::CreationSettings cs;
    cs.initialOrientation = 1;  // checked against the mask before the settings' 12 replaces it
    app->SetCreationSettings(cs);
    ASSERT_TRUE(app->Startup());
    EXPECT_EQ(app->GetOrientation(), 1);
    EXPECT_FALSE(app->SetOrientation(2));
    EXPECT_EQ(app->GetOrientation(), 1);
    EXPECT_TRUE(app->SetOrientation(8));
    EXPECT_EQ(app->GetOrientation(), 8);
    EXPECT_FALSE(app->SetOrientation(0));
    app->Destroy();
  });
}

TEST(App, PumpWithoutSdlVideoFindsNoEvents) {
  RunIsolated([] {
    AppWorld world;
    auto* app = new StoppingApp(3, 5);
    ASSERT_TRUE(app->Startup());
    // Without video SDL has no event queue and answers -1, which must read as
    // "no event" rather than as something to retry.
    SDL_Event event;
    // Confirms the condition the rest depends on; if SDL answered 0 here, the pump's handling of
    // -1 would go untested.
    ASSERT_EQ(SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_ALLEVENTS), -1);
    // Called once directly, then again through the full loop: a pump that kept asking on -1 would
    // not return from this line.
    app->GetImpl()->PumpEvents();
    EXPECT_EQ(app->Execute(), 5);
    EXPECT_EQ(app->frames, 3);
    app->Destroy();
  });
}

// The application starts the remote debugger when its settings ask, unless
// the environment keeps it closed (as the test programs do); a debugger that
// runs already stays as it is, and the second application starts all the same.
TEST(App, StartsTheRemoteDebuggerOnlyWhenAskedAndOnce) {
  struct Case {
    const char* name;
    // Null and "off" are the values that matter; "on" is there to show that another value does not
    // block the start.
    const char* environment;  // TBX_REMOTE_DEBUGGER; null: unset
    bool enable;
    bool listens;
  };
  const Case cases[] = {
      {"asked", nullptr, true, true},
      {"asked, other value", "on", true, true},
      {"switched off by the environment", "off", true, false},
      {"not asked", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunIsolated([&c] {
      // Has to be in place before Startup, and its scope covers the second application as well, so
      // both see the same environment.
      lanthorn::test::ScopedEnv environment("TBX_REMOTE_DEBUGGER", c.environment);
      AppWorld world;
      tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
      tbx::CreationSettings cs;
      cs.enableDebugger = c.enable;
      cs.debuggerPort = 0;  // any free port: parallel test programs never compete
      auto* app = new tbx::App(0);
      app->SetCreationSettings(cs);
      ASSERT_TRUE(app->Startup());
      EXPECT_EQ(debugger->IsListening(), c.listens);
      // Port 0 was asked for, so the number really in use can be learned just by asking the
      // debugger after start-up.
      const int port = debugger->GetPort();
      app->Destroy();
      // A second application in the process finds the first one's debugger.
      auto* second = new tbx::App(0);
      second->SetCreationSettings(cs);
      ASSERT_TRUE(second->Startup());
      EXPECT_EQ(debugger->IsListening(), c.listens);
      if (c.listens) {
        // The system picks a port anew for each socket bound to port 0, so an unchanged number
        // tells that the debugger of the first application kept running through its Destroy.
        EXPECT_EQ(debugger->GetPort(), port);
      }
      second->Destroy();
    });
  }
}

TEST(App, F1OnKeyboardZeroLaunchesTheDesktopDebugger) {
  RunIsolated([] {
    // The test programs keep the debugger closed; this one asks for it.
    lanthorn::test::ScopedEnv debuggerOn("TBX_REMOTE_DEBUGGER", nullptr);
    AppWorld world;
    tbx_test::FakeDebuggerTools tools;
    tbx::debugger::SetToolsPath(tools.Path().c_str());
    tbx::debugger::Debugger* debugger = tbx::debugger::Debugger::GetInstance();
    // Reads the present settings and changes the port alone, so the other network settings keep
    // their values. This comes before Startup, after which the debugger is already listening.
    tbx::debugger::NetworkSettings network = debugger->GetSettings();
    network.port = 0;  // any free port: parallel test programs never compete
    debugger->Configure(network);
    auto* app = new tbx::App(0);
    ASSERT_TRUE(app->Startup());
    ASSERT_TRUE(debugger->IsListening());
    // Built after start-up because the port is not known earlier. Every launched command line is
    // expected to end with this text.
    const std::string arguments = " -connect 127.0.0.1 " + std::to_string(debugger->GetPort());
    tbx::Keyboard* keys = tbx::GetInputManager()->GetKeyboard(0);
    struct Case {
      const char* name;
      std::vector<int> held;
      const char* program;  // null: nothing is launched
    };
    const Case cases[] = {
        {"F1 alone", {}, "tbxDebugger"},
        {"F1 with left Shift", {99}, nullptr},
        {"F1 with left Ctrl", {93}, "tbxDebuggerConsole"},
    };
    // Grows across the cases and is compared as a whole list: one line after the first case, still
    // one after the Shift case, two after the Ctrl case. A launch in the Shift case that is
    // noticed late would still break the comparison of the next one.
    std::vector<std::string> expected;
    for (const Case& c : cases) {
      // The modifiers go down before F1 (key 40 here), so they are already held when its press is
      // seen.
      for (int key : c.held) keys->SendKeyEvent(key, true);
      keys->SendKeyEvent(40, true);
      app->Update();  // delivers the keys
      app->Update();  // F1 was pressed since the frame began
      if (c.program) expected.push_back(c.program + arguments);
      // The launched program is a process of its own and writes its line some time later, hence a
      // wait for a number of lines instead of a single read.
      EXPECT_EQ(tools.WaitLines(expected.size()), expected) << c.name;
      // Everything is released and two more frames run, so that the next case starts with no key
      // held and its F1 counts as a new press.
      for (int key : c.held) keys->SendKeyEvent(key, false);
      keys->SendKeyEvent(40, false);
      app->Update();
      app->Update();
    }
    app->Destroy();
  });
}

TEST(App, ExtraContextsAreRefusedWithoutContexts) {
  RunIsolated([] {
    AppWorld world;
    auto* app = new tbx::App(0);
    tbx::CreationSettings cs;
    cs.extraContexts = 2;  // more than the pool holds: reported and cut to the pool's size
    app->SetCreationSettings(cs);
    ASSERT_TRUE(app->Startup());
    EXPECT_EQ(app->GetCreationSettings().extraContexts, TBX_MAX_EXTRA_CONTEXT);
    EXPECT_FALSE(app->AcquireExtraContext());
    EXPECT_FALSE(app->ReleaseExtraContext());
    // The refused release must not lower the count: it stays 0 and does not become -1.
    EXPECT_EQ(app->GetExtraContextsInUse(), 0);

    // A framework thread that ends hands its context back through the app;
    // with none held nothing changes.
    tbx::Thread thread;
    ASSERT_TRUE(thread.Start(0));
    thread.Join();
    EXPECT_EQ(app->GetExtraContextsInUse(), 0);
    app->Destroy();
  });
}

TEST(App, FunctionalTestSwitchTurnsTheModeOn) {
  RunIsolated([] {
    AppWorld world;
    Args args({"prog", "-functionalTest", "-startDataMacro", "m.txt"});
    // The arguments go to the globals before Startup, which reads the switches. The check between
    // the two shows that handing them over does not turn the mode on by itself. No "m.txt" is
    // written by this test, and start-up has to succeed all the same.
    world.globals()->SetArguments(args.argc(), args.argv());
    auto* app = new tbx::App(0);
    ASSERT_FALSE(tbx::IsFunctionalTestMode());
    ASSERT_TRUE(app->Startup());
    EXPECT_TRUE(tbx::IsFunctionalTestMode());
    app->Destroy();
  });
}

TEST(App, SdlWindowPostsDisplayEventsAndHandlesQuitAndResize) {
  RunIsolated([] {
    // SDL reads the driver's name when video starts, so this must come before Startup.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Cleared so that the value read back further down can come from nowhere but the app's
    // start-up.
    unsetenv("SDL_VIDEO_WINDOW_POS");
    AppWorld world;
    Args args({"prog", "-posx", "100", "-posy", "50"});
    // Parsed straight into the process-wide launch options, from which start-up takes the
    // position.
    tbx::ParseLaunchArguments(args.argc(), args.argv(), nullptr, tbx::GetLaunchOptions());
    DisplayEvents display;
    // Registered before Startup, since the first display event is sent during it and would
    // otherwise be missed.
    world.globals()->GetEventManager()->AddEventReceiver(&display, 500);

    auto* app = new tbx::App(0);
    tbx::CreationSettings cs;
    cs.createWindow = true;
    cs.graphicsApi = 0;  // the dummy video driver has no OpenGL
    cs.width = 320;
    cs.height = 200;
    app->SetCreationSettings(cs);
    ASSERT_TRUE(app->Startup());
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    ASSERT_NE(app->GetImpl()->GetSurface(), nullptr);
    const char* position = std::getenv("SDL_VIDEO_WINDOW_POS");
    ASSERT_NE(position, nullptr);
    EXPECT_STREQ(position, "100,50");

    // Kind 0 is sent before the window exists, kind 1 posted once it does.
    ASSERT_EQ(display.events.size(), 1u);
    EXPECT_EQ(display.events[0].mKind, 0);
    EXPECT_EQ(display.events[0].mSizes[0].width, 320);
    EXPECT_EQ(display.events[0].mSizes[0].height, 200);

    // Resize and key are queued together and handled in one Update. The posted kind 1 event is
    // delivered first and still carries the old width of 320; kind 4 follows with 640 x 400, which
    // makes three events in all.
    SDL_Event resize = {};
    resize.type = SDL_VIDEORESIZE;
    resize.resize.w = 640;
    resize.resize.h = 400;
    ASSERT_EQ(SDL_PushEvent(&resize), 0);
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    ASSERT_EQ(SDL_PushEvent(&key), 0);
    app->Update();
    ASSERT_EQ(display.events.size(), 3u);
    EXPECT_EQ(display.events[1].mKind, 1);
    EXPECT_EQ(display.events[1].mSizes[0].width, 320);
    EXPECT_EQ(display.events[2].mKind, 4);
    EXPECT_EQ(display.events[2].mSizes[0].width, 640);
    EXPECT_EQ(display.events[2].mSizes[0].height, 400);
    EXPECT_EQ(app->GetImpl()->GetSurface()->w, 640);
    // Keyboard events stay queued for the input manager, which takes them
    // later in the same frame.
    EXPECT_TRUE(tbx::GetInputManager()->GetKeyboard(0)->IsKeyDown(10));

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 0);
    app->Update();
    EXPECT_FALSE(app->IsRunning());
    ASSERT_EQ(display.events.size(), 4u);
    EXPECT_EQ(display.events[3].mKind, 3);

    // The receiver lives on this stack frame, so it is taken off the event manager before it goes
    // out of scope.
    world.globals()->GetEventManager()->RemoveEventReceiver(&display);
    app->Destroy();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  });
}

TEST(AppGui, GlWindowUnderXGivesContextsSizesAndDriverStrings) {
  const char* display = std::getenv("DISPLAY");
  // Decided before the child process is started: without a display the test counts as skipped, not
  // failed.
  if (display == nullptr || display[0] == '\0') GTEST_SKIP() << "needs an X display";
  RunIsolated(
      [] {
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The X server may refuse a connection made right after another one;
        // SDL video started here is the one the app's start-up then finds.
        bool video = false;
        for (int attempt = 0; attempt < 20 && !video; ++attempt)
          video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        ASSERT_TRUE(video) << SDL_GetError();
        AppWorld world;
        auto* app = new tbx::App(0);
        tbx::CreationSettings cs;
        cs.createWindow = true;
        cs.width = 480;
        cs.height = 320;
        cs.initialOrientation = 4;
        cs.extraContexts = 1;
        app->SetCreationSettings(cs);
        ASSERT_TRUE(app->Startup());
        ASSERT_TRUE(app->HasWindow(0));
        EXPECT_EQ(app->GetWindowStatus(0), 0);
        EXPECT_TRUE(app->HasContext());
        EXPECT_NE(app->GetNativeWindow().mainContext, nullptr);
        EXPECT_EQ(app->GetNativeWindow().mainContext, platform::gl::GetCurrentContext());
        EXPECT_FALSE(tbx::GetInfos()->GetString("gfx.gl.vendor", "").empty());
        EXPECT_FALSE(tbx::GetInfos()->GetString("gfx.gl.version", "").empty());
        EXPECT_FALSE(tbx::GetInfos()->GetString("gfx.gl.renderer", "").empty());

        int32_t w = 0, h = 0;
        // The client size is that of the window and ignores the orientation, while the screen size
        // below follows it.
        app->GetClientSize(0, w, h);
        EXPECT_EQ(w, 480);
        EXPECT_EQ(h, 320);
        app->GetScreenSize(0, w, h);
        EXPECT_EQ(w, 320);  // a quarter turn swaps the screen
        EXPECT_EQ(h, 480);
        ASSERT_EQ(app->GetOrientation(), 4);
        // Same numbers as the quarter turn in the position tests, now with size and orientation
        // taken from the live window: 480 - 10 = 470.
        const tbx::Point16 window = app->ToWindowPosition(tbx::PointF(10, 20), true);
        EXPECT_EQ(window.x, 20);
        EXPECT_EQ(window.y, 470);
        const tbx::PointF back = app->FromWindowPosition(window, true);
        EXPECT_FLOAT_EQ(back.x, 10.0f);
        EXPECT_FLOAT_EQ(back.y, 20.0f);

        // One shared context with its own drawable: the main thread, holding
        // the main context, neither takes nor returns it; another thread does.
        EXPECT_EQ(app->GetCreationSettings().extraContexts, 1);
        const platform::gl::Context extra = app->GetNativeWindow().extraContexts[0];
        EXPECT_NE(extra, nullptr);
        EXPECT_FALSE(app->AcquireExtraContext());
        EXPECT_FALSE(app->ReleaseExtraContext());
        // The worker just records its results in these flags. They are read after join, which
        // orders the worker's writes before the checks, so no atomics are needed.
        bool acquired = false, wasCurrent = false, released = false;
        std::thread worker([&] {
          acquired = app->AcquireExtraContext();
          wasCurrent = platform::gl::GetCurrentContext() == extra;
          released = app->ReleaseExtraContext();
        });
        worker.join();
        EXPECT_TRUE(acquired);
        EXPECT_TRUE(wasCurrent);
        EXPECT_TRUE(released);
        EXPECT_EQ(app->GetExtraContextsInUse(), 0);
        // After the worker's acquire and release, the main thread can still make its own context
        // current.
        EXPECT_TRUE(app->MakeCurrent(0));
        EXPECT_TRUE(app->HasContext());

        app->Destroy();
        // Video was started by the test before the app existed, and Destroy shuts it down even so.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
      },
      /*skipExitHandlers=*/true);
}

// Uses a folder and working directory of its own instead of AppWorld, because RunApp makes and
// destroys the globals itself. The app comes from CreateApp, defined below outside the unnamed
// namespace so that the framework can link to it. The launch options outlast the globals, so the
// device chosen by "-ipad" can still be read at the end.
TEST(App, RunAppRunsTheProgramsAppAndDestroysTheGlobals) {
  RunIsolated([] {
    lanthorn::test::ScopedTempDir folder("lanthorn-runapp");
    lanthorn::test::ScopedWorkingDirectory workingDirectory(folder.path());
    Args args({"prog", "-ipad"});
    EXPECT_EQ(tbx::RunApp(args.argc(), args.argv()), 7);
    EXPECT_EQ(tbx::GetGlobals(), nullptr);
    EXPECT_EQ(tbx::GetApp(), nullptr);
    EXPECT_STREQ(tbx::GetLaunchOptions().deviceName, "iPad");
  });
}

}  // namespace

// The program's app for RunApp: it stops with 7 in its second frame.
tbx::App* tbx::CreateApp(int, char**) { return new StoppingApp(2, 7); }

TEST(App, LastStartupMacroPlaysAndIsDeletedWhenFinished) {
  RunIsolated([] {
    AppWorld world;
    lanthorn::test::ScopedTempDir home("lanthorn-macro-home");
    {
      // The stream is a temporary: it closes, and so writes the file out, at the end of the
      // statement. The two files differ in their last number, which arrives as the event's mCode
      // and tells which macro was played.
      std::ofstream(home.path() / "a.txt") << "AET_SYSTEM 101 none 0 1\n";
      std::ofstream(home.path() / "b.txt") << "AET_SYSTEM 101 none 0 2\n";
    }
    Args args({"prog", "-startHomeMacro", "a.txt", "b.txt"});
    world.globals()->SetArguments(args.argc(), args.argv());
    struct Systems : tbx::EventReceiver {
      bool OnEvent(const tbx::CoreEvent& event) override {
        if (event.mType == tbx::AET_SYSTEM) codes.push_back(static_cast<const tbx::SystemEvent&>(event).mCode);
        return false;
      }
      std::vector<int32_t> codes;
    } systems;
    world.globals()->GetEventManager()->AddEventReceiver(&systems, 1000);
    auto* app = new tbx::App(0);
    // Set between construction and Startup: the macro switch names a file in the home folder, and
    // start-up is where it is opened.
    tbx::GetFs()->SetHomeRoot(home.path().string().c_str());
    ASSERT_TRUE(app->Startup());
    tbx::EventMacro* macro = app->GetImpl()->GetMacro();
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(macro->GetFileName(), "b.txt");
    EXPECT_TRUE(macro->IsPlaying());
    // Keeps what the two frames print out of the test's own output; the captured text is dropped.
    testing::internal::CaptureStdout();
    app->Update();  // plays the macro to its end
    app->Update();  // the finished macro is deleted
    testing::internal::GetCapturedStdout();
    // Exactly one code, 2: "b.txt" played once and "a.txt" not at all.
    EXPECT_EQ(systems.codes, std::vector<int32_t>{2});
    // Asks the app again instead of using the pointer fetched earlier, which is dangling once the
    // finished macro has been deleted.
    EXPECT_EQ(app->GetImpl()->GetMacro(), nullptr);
    world.globals()->GetEventManager()->RemoveEventReceiver(&systems);
    app->Destroy();
  });
}
