// The engine device: what it builds and logs, its frame step (resizes, task
// handlers, the clock) and its worker thread. Every test builds framework
// globals and an application, whose end tears down the process's thread
// manager, so each runs its body in a child process of its own.
#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "logCapture.h"
#include "orvane/CTbxDevice.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/processBuffer.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/driverTweakables.h"
#include "quietAsserts.h"
#include "tbx/app/app.h"
#include "tbx/app/globals.h"
#include "tbx/core/event.h"
#include "tbx/core/thread.h"
#include "tbx/input/inputManager.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"
#include "testSupport.h"

namespace {

// Runs the body in a child process and passes when that child exits with code 0. A failed check
// inside the body is recorded only in the child, so the exit code carries it to the parent: 1 when
// anything failed, 0 otherwise. An ASSERT returns from the body alone, so the HasFailure test is
// still reached after it.
template <typename Body>
void RunIsolated(Body body) {
  // The threadsafe style starts the test binary again for the child instead of only forking, so
  // the body does not inherit threads or globals from the parent. The child runs the test from its
  // start up to this statement, so code before a RunIsolated call runs there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The empty pattern accepts whatever the child prints to stderr; the exit code alone decides the
  // result. The body's locals are already destroyed when std::exit runs, because body() has
  // returned by then.
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Framework globals and an application in a fresh working directory; the
// renderer field 0 asks for the null driver.
class AppWorld {
 public:
  // The globals are installed before the application is constructed, and the settings are filled
  // in before a test calls createDevice with that application. The 800 by 600 size is also what
  // the cursor test's relative positions are worked out from.
  explicit AppWorld(int32_t renderer = 0) {
    mGlobals = new tbx::Globals();
    tbx::SetGlobals(mGlobals);
    mApp = new tbx::App(0);
    mApp->GetCreationSettings().graphicsApi = renderer;
    mApp->GetCreationSettings().width = 800;
    mApp->GetCreationSettings().height = 600;
  }
  // Takes things down in reverse: the application ends while the globals are still installed, then
  // they are deleted and the global pointer is cleared. Tests declare the AppWorld first so that
  // devices, loggers and receivers declared after it are destroyed before it.
  ~AppWorld() {
    mApp->Destroy();
    delete mGlobals;
    tbx::SetGlobals(nullptr);
  }
  tbx::App* app() const { return mApp; }

 private:
  // The folder must stay declared before the working directory, which is initialised from its
  // path. Members are destroyed in reverse order, after the destructor body, so the application is
  // gone before either of them and the folder goes last.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-device"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  tbx::Globals* mGlobals;
  tbx::App* mApp;
};

// Installs a recording logger for the scope; the device shares it.
using ScopedLogger = orvane::test::LogCapture;

// Null driver that remembers each size passed to onResize, so a test can tell a frame that resized
// from one that did not.
class CountingNullDriver : public orvane::video::CNullDriver {
 public:
  using orvane::video::CNullDriver::CNullDriver;
  // Records first and then forwards, so the base driver still handles the new size as usual.
  void onResize(const orvane::core::dimension2d<orvane::s32>& size, orvane::s32 window) override {
    sizes.push_back(size);
    orvane::video::CNullDriver::onResize(size, window);
  }
  std::vector<orvane::core::dimension2d<orvane::s32>> sizes;
};

// A device whose window has the size the test sets (the framework's
// application cannot report a host window's size without a display).
class SizedDevice : public orvane::CTbxDevice {
 public:
  // Puts a recording driver in place once the base class is built. The driver member points to the
  // same object as videoDriver but keeps the derived type, which gives tests access to the
  // recorded sizes.
  explicit SizedDevice(tbx::App* app) : orvane::CTbxDevice(app, parameters()) {
    driver = new CountingNullDriver(this);
    videoDriver = driver;
  }
  // Static because it is called to build the base class's argument, before any part of this object
  // exists.
  static orvane::SDeviceCreationParameters parameters() {
    orvane::SDeviceCreationParameters p;
    p.version = "0.1.0.2";
    return p;
  }
  // Hands out the two public fields, so a test changes the window's size between frames by
  // assigning to them.
  void queryWindowSize(orvane::s32& w, orvane::s32& h) const override {
    w = width;
    h = height;
  }
  orvane::s32 width = 800;
  orvane::s32 height = 600;
  CountingNullDriver* driver;
};

// Keeps copies of the resize events it receives, so they can be examined after dispatch has ended.
// It returns false, leaving the event open to other receivers.
class ResizeEvents : public tbx::EventReceiver {
 public:
  bool OnEvent(const tbx::CoreEvent& event) override {
    // The type number comes from a registration by name at run time, so it is fetched through the
    // getter and not written as a constant. This check is also what makes the static_cast below
    // valid.
    if (event.mType == orvane::getDeviceResizeEventType())
      events.push_back(static_cast<const orvane::CDeviceResizeEvent&>(event));
    return false;
  }
  std::vector<orvane::CDeviceResizeEvent> events;
};

TEST(Device, CreationLogsTheVersionAndBuildsTheNullDriver) {
  RunIsolated([] {
    AppWorld world(0);
    // The logger has to be installed before createDevice, since the version line is logged during
    // creation.
    ScopedLogger logger;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    EXPECT_EQ(logger->count("Orvane Engine version 0.1.0.2"), 1);
    EXPECT_NE(device->getVideoDriver(), nullptr);
    EXPECT_NE(device->getFileSystem(), nullptr);
    EXPECT_NE(device->getTimer(), nullptr);
    EXPECT_EQ(device->getLogger(), logger.recorder());
    // The scene manager comes from the registered engine factory.
    EXPECT_NE(device->getSceneManager(), nullptr);

    const orvane::SDeviceCreationParameters& p = device->getCreationParameters();
    EXPECT_EQ(p.field1, 0x40000u);
    EXPECT_EQ(p.field2, 128u);
    EXPECT_STREQ(p.version, "0.1.0.2");
    EXPECT_EQ(p.field6, 0x500000u);
    EXPECT_EQ(p.field7, 0xA0000u);
    EXPECT_EQ(p.batchVertexBytes, 0x8000u);
    EXPECT_EQ(p.batchIndexBytes, 0x1000u);

    tbx::EventManager* events = world.app()->GetEventManager();
    // Looking the name up again must give the number the engine already holds, which shows that
    // both sides use one registration. The lower bound of 1000 applies to both engine events.
    EXPECT_EQ(events->GetUserEventType("orvane::CDeviceResizeEvent"), orvane::getDeviceResizeEventType());
    EXPECT_GE(orvane::getDeviceResizeEventType(), 1000);
    EXPECT_EQ(events->GetUserEventType("orvane::CLogEvent"), orvane::getLogEventType());
    EXPECT_GE(orvane::getLogEventType(), 1000);
  });
}

TEST(Device, DriverTypeZeroIsTheNullDriverWithItsTexts) {
  RunIsolated([] {
    AppWorld world(0);
    ScopedLogger logger;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    EXPECT_EQ(logger->count("    Driver : Null", orvane::ELL_INFORMATION), 1);
    EXPECT_EQ(logger->count("    Renderer : NullDriver", orvane::ELL_INFORMATION), 1);
    orvane::video::IVideoDriver* driver = device->getVideoDriver();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->getDriverType(), 0u);
    EXPECT_STREQ(driver->getName(), "NullDriver");
    EXPECT_STREQ(driver->getVendor(), "Not available on this driver.");
    EXPECT_STREQ(driver->getRenderer(), "");
    EXPECT_EQ(driver->getColorFormat(), 4) << "R5G6B5";
  });
}

TEST(Device, PlatformServicesLiveWithTheDevice) {
  RunIsolated([] {
    AppWorld world(0);
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    orvane::CPlatformServicesPtr services = device->getPlatformServices();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->getVersionText(), L"win32 - TBX");
    // More than one reference means that something besides this test's pointer holds the services.
    // After the device is released, the count of 1 is the test's own pointer.
    EXPECT_GT(services->getReferenceCount(), 1);
    device = nullptr;
    EXPECT_EQ(services->getReferenceCount(), 1) << "released with the device and its GUI environment";
  });
}

// Counts the mouse events the framework delivers to it, after the GUI.
class InputCount : public tbx::EventReceiver {
 public:
  bool OnEvent(const tbx::CoreEvent& event) override {
    // The range test relies on the mouse event types being numbered without a gap from button down
    // to wheel.
    if (event.mType >= tbx::IET_MOUSE_BTN_DOWN && event.mType <= tbx::IET_MOUSE_WHEEL) ++count;
    return false;
  }
  int count = 0;
};

// Answers every input event it is given.
class HandlingElement : public orvane::gui::IGUIElement {
 public:
  HandlingElement(orvane::gui::IGUIEnvironment* environment)
      : IGUIElement(orvane::gui::EGUIET_ELEMENT, environment, environment, 9,
                    orvane::core::rect<orvane::s32>(0, 0, 100, 100)) {}
  // Returns true only for a button press, which stops the event there. Other events, such as a
  // move, return false and can travel on to later receivers.
  bool OnEvent(const tbx::CoreEvent& event) override {
    if (event.mType == tbx::IET_MOUSE_BTN_DOWN) ++presses;
    return event.mType == tbx::IET_MOUSE_BTN_DOWN;
  }
  int presses = 0;
};

TEST(Device, MakesTheGUIEnvironmentAndRegistersItForInputBeforeLaterReceivers) {
  RunIsolated([] {
    AppWorld world(0);
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    orvane::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->getVideoDriver(), device->getVideoDriver());
    EXPECT_EQ(gui->getFileSystem(), device->getFileSystem());
    EXPECT_EQ(gui->getOSOperator(), device->getPlatformServices());
    EXPECT_TRUE(gui->getBuiltInFont());
    // The next drawing gives the root the screen's size.
    device->getVideoDriver()->onResize(orvane::core::dimension2d<orvane::s32>(800, 600));
    gui->drawAll();
    ASSERT_EQ(gui->getAbsoluteRect(), orvane::core::rect<orvane::s32>(0, 0, 800, 600));

    // The GUI sees input at priority 200, before a receiver at 100: a press
    // its element handles goes no further; a move nobody handles does.
    tbx::EventManager* events = world.app()->GetEventManager();
    InputCount later;
    events->AddEventReceiver(&later, 100);
    // The rectangle runs from 0 to 100 on both axes, so the press at (50, 50) hits the element and
    // the move to (500, 500) misses it.
    boost::intrusive_ptr<HandlingElement> element(new HandlingElement(gui));
    tbx::MouseEvent press(tbx::IET_MOUSE_BTN_DOWN);
    press.mButton = 0;
    press.mPosition = tbx::Point16(50, 50);
    EXPECT_TRUE(events->SendEvent(press));
    EXPECT_EQ(element->presses, 1);
    EXPECT_EQ(gui->getFocus(), element);
    EXPECT_EQ(later.count, 0);
    tbx::MouseEvent move(tbx::IET_MOUSE_MOVED);
    move.mPosition = tbx::Point16(500, 500);
    EXPECT_FALSE(events->SendEvent(move));
    EXPECT_EQ(later.count, 1);
    // The receiver is a local that the manager knows by address, so it is taken off before it goes
    // out of scope. The element is likewise removed from the GUI and released before the device
    // goes.
    events->RemoveEventReceiver(&later);
    element->remove();
    element = nullptr;
    device = nullptr;
    // The environment went with the device and left the manager.
    EXPECT_FALSE(events->SendEvent(press));
  });
}

TEST(Device, TheEngineStartMakesTheAssetManagersAndTheScratchHeapAndItsEndFreesThem) {
  RunIsolated([] {
    AppWorld world(0);
    EXPECT_EQ(orvane::collada::CResFileManager::getInst(), nullptr);
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    orvane::collada::CResFileManager* manager = orvane::collada::CResFileManager::getInst();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->getFileSystem(), device->getFileSystem());
    EXPECT_NE(orvane::collada::CColladaAnimationStreamingManager::getInst(), nullptr);
    // The heap is 0x10000 bytes, 65536, of which 65528 are free while nothing is allocated.
    EXPECT_EQ(orvane::core::getProcessBufferFreeSize(), 0x10000u - 8u);
    // A second engine leaves the first one's heap as it is.
    void* block = orvane::core::allocProcessBuffer(100);
    {
      orvane::IDevicePtr second = orvane::createDevice(world.app());
      ASSERT_TRUE(second);
      EXPECT_EQ(orvane::collada::CResFileManager::getInst(), manager);
    }
    EXPECT_EQ(orvane::collada::CResFileManager::getInst(), manager);
    // The distance from begin to top is not zero because the 100 byte block is still held. A heap
    // set up anew by the second device, or freed at its end, would have lost it. The block is
    // released before the first device goes, as that frees the heap.
    EXPECT_EQ(orvane::core::getProcessBufferHeap().getTop() - orvane::core::getProcessBufferHeap().getBegin(), 27);
    orvane::core::releaseProcessBuffer(block);
    device = nullptr;
    EXPECT_EQ(orvane::collada::CResFileManager::getInst(), nullptr);
    EXPECT_EQ(orvane::collada::CColladaAnimationStreamingManager::getInst(), nullptr);
    EXPECT_EQ(orvane::core::getProcessBufferHeap().getBegin(), nullptr);
  });
}

// OpenGL without a window has no context: its driver finds no version and
// refuses to start.
TEST(Device, CreatesRefreshesAndDeletesTheDriversTweakables) {
  RunIsolated([] {
    AppWorld world(0);
    ScopedLogger logger;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    orvane::video::CVideoDriverTweakable* tweakables = orvane::video::getDriverTweakables();
    ASSERT_NE(tweakables, nullptr);
    EXPECT_EQ(tweakables->getDriver(), device->getVideoDriver());
    EXPECT_EQ(tweakables->getDevice(), device.get());
    tweakables->LoadFromText("<attributes><int name=\"Shader Subsitute Type\" value=\"2\"/></attributes>");
    // The value is loaded as text and then checked after one frame step, which covers the refresh
    // as well as the parsing.
    device->run();
    EXPECT_EQ(orvane::video::getActiveShaderSubstituteType(), 2);
    device = nullptr;
    EXPECT_EQ(orvane::video::getDriverTweakables(), nullptr);
  });
}

// Each row pairs a renderer setting with the exact text it logs. The texts are compared as
// spelled, so a change of wording in the engine has to be made here too.
TEST(Device, RenderersWithoutAUsableDriverGiveNoDevice) {
  struct Case {
    int32_t renderer;
    const char* message;
  } cases[] = {
      {0x100, "DIRECT3D9 Driver was not compiled into this dll. Try another one."},
      {0x200, "Unable to create video driver of unknown type or type not cimpiled in."},
      {0x2, "Unable to create video driver of unknown type or type not cimpiled in."},
      {16, "Could not create OpenGL driver."},
      {3, "Could not create OpenGL driver."},
  };
  // Each case gets its own child, since each needs new globals and a new application. Capturing by
  // reference works because the child goes through this loop itself until it reaches its own case.
  for (const Case& c : cases) {
    RunIsolated([&] {
      AppWorld world(c.renderer);
      ScopedLogger logger;
      lanthorn::test::QuietAsserts quiet;
      EXPECT_FALSE(orvane::createDevice(world.app())) << c.renderer;
      EXPECT_EQ(logger->count(c.message), 1) << c.renderer;
      // This loop would pass without checking anything if no line matched; the count of 1 above is
      // what guarantees that a line is found and its level tested.
      for (const auto& line : logger->lines()) {
        if (line.text == c.message) {
          EXPECT_EQ(line.level, orvane::ELL_ERROR);
        }
      }
    });
  }
}

TEST(Device, FirstFrameAt800By600ResizesOnceAndPostsTheEvent) {
  RunIsolated([] {
    AppWorld world;
    ScopedLogger logger;
    ResizeEvents receiver;
    boost::intrusive_ptr<SizedDevice> device(new SizedDevice(world.app()));
    tbx::EventManager* events = world.app()->GetEventManager();
    events->AddEventReceiver(&receiver, 1000, {orvane::getDeviceResizeEventType()});

    EXPECT_TRUE(device->run());
    // The frame step posts the event to the queue, so it reaches the receiver only through this
    // dispatch. The driver's resize needs no dispatch.
    events->DispatchQueuedEvents();
    EXPECT_EQ(logger->count("Resizing window (800 600)"), 1);
    ASSERT_EQ(device->driver->sizes.size(), 1u);
    EXPECT_EQ(device->driver->sizes[0], orvane::core::dimension2d<orvane::s32>(800, 600));
    ASSERT_EQ(receiver.events.size(), 1u);
    // The previous size is 0 by 0 because no size has been accepted yet in this process. Over the
    // three frames the width goes from 0 to 800, stays at 800, then goes from 800 to 1024, which
    // gives two events.
    EXPECT_EQ(receiver.events[0].previousWidth, 0);
    EXPECT_EQ(receiver.events[0].previousHeight, 0);
    EXPECT_EQ(receiver.events[0].newWidth, 800);
    EXPECT_EQ(receiver.events[0].newHeight, 600);

    // The same size again changes nothing.
    EXPECT_TRUE(device->run());
    events->DispatchQueuedEvents();
    EXPECT_EQ(logger->count("Resizing window (800 600)"), 1);
    EXPECT_EQ(device->driver->sizes.size(), 1u);
    EXPECT_EQ(receiver.events.size(), 1u);

    // A new size reports the last accepted one as the previous size.
    device->width = 1024;
    device->run();
    events->DispatchQueuedEvents();
    ASSERT_EQ(receiver.events.size(), 2u);
    EXPECT_EQ(receiver.events[1].previousWidth, 800);
    EXPECT_EQ(receiver.events[1].newWidth, 1024);
    EXPECT_EQ(device->getFrameCount(), 3u);
    events->RemoveEventReceiver(&receiver);
  });
}

TEST(Device, TooSmallOrEmptyWindowsAreIgnored) {
  RunIsolated([] {
    AppWorld world;
    ScopedLogger logger;
    boost::intrusive_ptr<SizedDevice> device(new SizedDevice(world.app()));
    device->width = 1;
    device->run();
    device->run();
    // An ignored size is not stored as accepted, so the next frame finds the same difference and
    // logs again: two frames, two lines. A width of 0 is passed over without a line.
    EXPECT_EQ(logger->count("Ignoring resize operation to (1 600)"), 2);
    device->width = 0;
    device->run();
    EXPECT_EQ(logger->count("Ignoring resize operation to (0 600)"), 0);
    EXPECT_TRUE(device->driver->sizes.empty());
    // Starting from -1 shows that the zeros below were written by the call. The accepted size is
    // read without a device object, so it is shared state that a fresh process resets.
    orvane::s32 w = -1, h = -1;
    orvane::CTbxDevice::getLastAcceptedSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
  });
}

TEST(Device, WorkerThreadRunsBackgroundTasksAndStopsWithTheDevice) {
  RunIsolated([] {
    AppWorld world;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    // Atomic because the worker writes it while the test thread owns it. The initial 0 stands for
    // a task that never ran.
    std::atomic<uint64_t> ranOn{0};
    // Built with false, and deleted by the test below: the object has to outlive its run so that
    // Wait can be called on it. The frame step test passes true and never deletes its tasks.
    auto* task = new tbx::Task([&] { ranOn = tbx::GetCurrentThreadIdentifier(); }, false);
    orvane::pushTask(orvane::getBackgroundTaskManager(), task);
    ASSERT_TRUE(task->Wait(2000));
    delete task;
    EXPECT_NE(ranOn.load(), 0u);
    EXPECT_NE(ranOn.load(), tbx::GetCurrentThreadIdentifier());
    device = nullptr;  // joins the worker
  });
}

TEST(Device, FrameStepRunsRenderAndExtensionTasksOnItsThread) {
  RunIsolated([] {
    AppWorld world;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    std::vector<uint64_t> threads;
    for (tbx::TaskManager* manager : {&orvane::getRenderTaskManager(), &orvane::getExtensionTaskManager()})
      manager->Push(new tbx::Task([&] { threads.push_back(tbx::GetCurrentThreadIdentifier()); }, true),
                    false);
    device->run();
    // The count is read straight after run() with no waiting, so both tasks must have finished
    // inside the frame step. The plain vector needs no lock as long as they run on this thread.
    ASSERT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads[0], tbx::GetCurrentThreadIdentifier());
    EXPECT_EQ(threads[1], tbx::GetCurrentThreadIdentifier());
  });
}

TEST(Device, SleepWithPausedTimerKeepsTheVirtualTime) {
  RunIsolated([] {
    AppWorld world;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    // getTime returns the time stored by the last tick, so each measurement needs a tick before it
    // and another after the sleep.
    orvane::os::tick();
    orvane::u32 before = orvane::os::getTime();
    device->sleep(20, true);
    orvane::os::tick();
    // With the timer paused, the 20 ms sleep must not show up in the virtual time. The bound
    // leaves room for a little real time spent outside the pause, and the next check shows that
    // the timer was started again.
    EXPECT_LT(orvane::os::getTime() - before, 20u);
    EXPECT_FALSE(device->getTimer()->isStopped());

    before = orvane::os::getTime();
    device->sleep(20, false);
    orvane::os::tick();
    EXPECT_GE(orvane::os::getTime() - before, 20u);
  });
}

TEST(Device, InstalledLoggerIsSharedAndOutlivesTheFirstDevice) {
  RunIsolated([] {
    AppWorld world;
    ScopedLogger logger;
    orvane::IDevicePtr first = orvane::createDevice(world.app());
    orvane::IDevicePtr second = orvane::createDevice(world.app());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getLogger(), logger.recorder());
    EXPECT_EQ(second->getLogger(), logger.recorder());
    // Dropping the first device must leave the logger installed, because the second device still
    // uses it.
    first = nullptr;
    EXPECT_EQ(orvane::os::getLogger(), logger.recorder());
    EXPECT_EQ(logger->count("Orvane Engine version 0.1.0.2"), 2);
  });
}

TEST(Device, WithoutAnInstalledLoggerNothingIsInstalled) {
  RunIsolated([] {
    AppWorld world;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->getLogger(), nullptr);
    EXPECT_EQ(orvane::os::getLogger(), nullptr);
  });
}

TEST(CursorControl, ReportsVisibleAndThePointerOfMouseZero) {
  RunIsolated([] {
    AppWorld world;
    orvane::IDevicePtr device = orvane::createDevice(world.app());
    ASSERT_TRUE(device);
    orvane::ICursorControl* cursor = device->getCursorControl();
    ASSERT_NE(cursor, nullptr);
    EXPECT_TRUE(cursor->isVisible());
    cursor->setVisible(false);
    // The control still reports visible after setVisible(false); the call changes nothing here.
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_EQ(cursor->getPosition(), orvane::core::vector2d<orvane::s32>(0, 0));
    EXPECT_EQ(cursor->getRelativePosition(), orvane::core::vector2d<orvane::f32>(0.0f, 0.0f));

    tbx::GetInputManager()->GetMouse(0)->SendMovedEvent(200.0f, 150.0f, 0);
    // The move is delivered only when the queue is dispatched, so the position must be read after
    // this call.
    tbx::GetEventManager()->DispatchQueuedEvents();
    EXPECT_EQ(cursor->getPosition(), orvane::core::vector2d<orvane::s32>(200, 150));
    // The position is divided by the window's size from AppWorld: 200 / 800 and 150 / 600 both
    // give 0.25, which a float holds exactly.
    EXPECT_EQ(cursor->getRelativePosition(), orvane::core::vector2d<orvane::f32>(0.25f, 0.25f));
  });
}

}  // namespace
