// The engine device over the framework application: builds the engine's
// parts in order, runs the frame step and follows window resizes.
#include "orvane/CTbxDevice.h"

#include <string>

#include <atomic>

#include "orvane/CLanFactory.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/processBuffer.h"
#include "orvane/engineStartCounting.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/driverTweakables.h"
#include "video/createOpenGLDriver.h"
#include "tbx/app/app.h"
#include "tbx/core/assert.h"
#include "tbx/core/thread.h"
#include "tbx/input/inputManager.h"
#include "tbx/task/taskDirector_impl.h"

namespace orvane {

namespace {

// Program-wide, touched only by the device's thread.
int sDeviceResizeEventType = -1;
int sLogEventType = -1;
s32 sLastWidth = 0;
s32 sLastHeight = 0;
// Devices alive: the first gives its thread the default scratch heap, the
// last frees the heap of the thread that ends it.
std::atomic<int> sEngineStarts{0};

// The engine clock as an object; it has no state of its own.
class CTimer : public ITimer {
 public:
  CTimer() { os::initVirtualTimer(); }
  u32 getRealTime() const override { return static_cast<u32>(os::getRealTime()); }
  u32 getTime() const override { return os::getTime(); }
  void setTime(u32 time) override { os::setTime(time); }
  void stop() override { os::stop(); }
  void start() override { os::start(); }
  void setSpeed(f32 speed) override { os::setSpeed(speed); }
  f32 getSpeed() const override { return os::getSpeed(); }
  bool isStopped() const override { return os::isTimerStopped(); }
  void tick() override { os::tick(); }
};

// The cursor over the device's window: the pointer of the framework's mouse 0.
class CTbxCursorControl : public ICursorControl {
 public:
  CTbxCursorControl(tbx::InputManager* input, IDevice* device, u32 width, u32 height)
      : mInput(input), mDevice(device), mWidth(width), mHeight(height) {}

  void setVisible(bool) override {}
  bool isVisible() const override { return mVisible; }
  void setPosition(s32, s32) override {}
  void setPosition(const core::vector2d<s32>& position) override { setPosition(position.X, position.Y); }
  void setPosition(f32 x, f32 y) override {
    setPosition(static_cast<s32>(x * static_cast<f32>(mWidth)),
                static_cast<s32>(y * static_cast<f32>(mHeight)));
  }
  void setPosition(const core::vector2d<f32>& position) override { setPosition(position.X, position.Y); }
  core::vector2d<s32> getPosition() override {
    tbx::Mouse* mouse = mInput ? mInput->GetMouse(0) : nullptr;
    if (mouse == nullptr) return core::vector2d<s32>(0, 0);
    const tbx::Point16 position = mouse->GetCursor(0).GetPosition();
    return core::vector2d<s32>(position.x, position.y);
  }
  core::vector2d<f32> getRelativePosition() override {
    const core::vector2d<s32> position = getPosition();
    // A window without area has no relative positions.
    if (mWidth == 0 || mHeight == 0) return core::vector2d<f32>(0.0f, 0.0f);
    return core::vector2d<f32>(static_cast<f32>(position.X) / static_cast<f32>(mWidth),
                               static_cast<f32>(position.Y) / static_cast<f32>(mHeight));
  }
  void setReferenceRect(const void*) override {}

 private:
  tbx::InputManager* mInput;
  [[maybe_unused]] IDevice* mDevice;
  u32 mWidth;
  u32 mHeight;
  bool mVisible = true;
};

// A second device (or one of a new event manager) finds the name already
// registered and takes its id: registering a name twice is refused.
void registerEventType(tbx::EventManager& events, int& slot, const char* name, u32 size) {
  slot = events.GetUserEventType(name);
  if (slot < 0) {
    slot = -1;
    events.RegisterUserEventType(slot, name, size);
  }
}

u32 settingOrZero(s32 value) {
  return value == tbx::CreationSettings::kUnset || value < 0 ? 0u : static_cast<u32>(value);
}

}  // namespace

// The engine's one background worker.
class CWorkerPool {
 public:
  CWorkerPool() : mDirector(getBackgroundTaskManager()) {
    tbx::TaskWorkerParams params;
    params.stackSize = 64 * 1024;
    params.context = true;  // texture loads need one of the application's shared contexts
    // One step below normal priority.
    mDirector.SetWorkerCount(1, params, -1);
  }
  int getWorkerCount() const { return mDirector.GetWorkerCount(); }

 private:
  tbx::TaskDirector<tbx::TaskWorker> mDirector;  // stops and joins the worker when destroyed
};

s32 getDeviceResizeEventType() { return sDeviceResizeEventType; }
s32 getLogEventType() { return sLogEventType; }

// ---------------------------------------------------------------------------
// IDevice

IDevice::IDevice(const SDeviceCreationParameters& parameters)
    : creationParameters(parameters),
      renderTaskHandler(&getRenderTaskManager, 5),
      extensionTaskHandler(&getExtensionTaskManager, 500) {
  if (tbx::EventManager* events = tbx::GetEventManager()) {
    registerEventType(*events, sDeviceResizeEventType, "orvane::CDeviceResizeEvent",
                      sizeof(CDeviceResizeEvent));
    registerEventType(*events, sLogEventType, "orvane::CLogEvent", sizeof(CLogEvent));
  }

  timer = new CTimer;

  // A logger installed before the device is shared with it; the device's
  // logger (possibly none) is then the installed one.
  logger = os::getLogger();
  os::setLogger(logger.get());

  os::log((std::string("Orvane Engine version ") + (parameters.version ? parameters.version : "")).c_str(),
          ELL_INFORMATION);

  renderTaskHandler.bindToCurrentThread();
  extensionTaskHandler.bindToCurrentThread();
  engineStarted = true;
  if (sEngineStarts.fetch_add(1) == 0) core::initDefaultProcessBufferHeap();
  workerPool = std::make_unique<CWorkerPool>();
}

IDevice::~IDevice() { shutdown(); }

void IDevice::shutdown() {
  // Loads from now on run at once: the worker is about to go.
  if (videoDriver)
    if (video::CTextureManager* textures = videoDriver->getTextureManager())
      textures->setTaskQueue(nullptr, 0);
  workerPool.reset();
  // Loaded files may still ask the file system to unload their dependencies.
  animationStreamingManager = nullptr;
  resFileManager = nullptr;
  if (guiEnvironment) {
    if (tbx::EventManager* events = tbx::GetEventManager()) events->RemoveEventReceiver(guiEnvironment.get());
    // Its fonts and skin hold the driver's textures.
    guiEnvironment = nullptr;
  }
  // The scene's nodes hold the driver's materials and buffers.
  sceneManager = nullptr;
  cursorControl = nullptr;
  videoDriver = nullptr;
  platformServices = nullptr;
  timer = nullptr;
  fileSystem = nullptr;
  if (logger) {
    // The last holder uninstalls the logger before it goes.
    if (logger->getReferenceCount() == 1 && os::getLogger() == logger.get()) os::setLogger(nullptr);
    logger = nullptr;
  }
  renderTaskHandler.unbind();
  extensionTaskHandler.unbind();
  if (engineStarted) {
    engineStarted = false;
    if (sEngineStarts.fetch_sub(1) == 1) core::freeProcessBufferHeapAtExit();
  }
}

bool IDevice::isFullscreen() const {
  tbx::App* app = tbx::GetApp();
  return app && app->GetCreationSettings().fullscreen;
}

bool IDevice::run() {
  ++frameCount;
  os::tick();
  renderTaskHandler.run();
  extensionTaskHandler.run();
  return updatePlatform();
}

// ---------------------------------------------------------------------------
// CTbxDevice

CTbxDevice::CTbxDevice(tbx::App* application, const SDeviceCreationParameters& parameters)
    : IDevice(parameters), app(application) {
  startEngine();
  // The text the engine's platform layer has always reported.
  platformServices = new CPlatformServices(L"win32 - TBX");
  const tbx::CreationSettings settings = app ? app->GetCreationSettings() : tbx::CreationSettings();
  // Before the driver, so that its buffers are registered.
  if (settings.enableDebugger && !debugger::CDebugger::getInstance()) {
    engineDebugger = std::make_unique<debugger::CDebugger>();
    engineDebugger->init(this);
  }
  fileSystem = CLanFactory::getInstance()->createFileSystem(app ? app->GetFs() : nullptr);
  // One of each for the process: a second engine uses the first one's.
  if (!collada::CResFileManager::getInst()) resFileManager = new collada::CResFileManager(fileSystem);
  if (!collada::CColladaAnimationStreamingManager::getInst())
    animationStreamingManager = new collada::CColladaAnimationStreamingManager;
  cursorControl = new CTbxCursorControl(app ? app->GetInputManager() : nullptr, this,
                                        settingOrZero(settings.width), settingOrZero(settings.height));
  createVideoDriver();
  // Texture loads started on this thread go to the engine's worker.
  if (videoDriver && workerPool)
    if (video::CTextureManager* textures = videoDriver->getTextureManager())
      textures->setTaskQueue(&getBackgroundTaskManager(), workerPool->getWorkerCount());
  video::createDriverTweakables(videoDriver.get());
  if (videoDriver) sceneManager = CLanFactory::getInstance()->createSceneManager(videoDriver, fileSystem);
  createGUIEnvironment();
}

void CTbxDevice::createGUIEnvironment() {
  if (!videoDriver) return;
  guiEnvironment = gui::createGUIEnvironment(fileSystem.get(), videoDriver.get(), platformServices.get());
  if (tbx::EventManager* events = tbx::GetEventManager())
    events->AddEventReceiver(guiEnvironment.get(), 200,
                             {tbx::IET_KEY_PRESSED, tbx::IET_KEY_RELEASED, tbx::IET_MOUSE_BTN_DOWN,
                              tbx::IET_MOUSE_BTN_UP, tbx::IET_MOUSE_MOVED, tbx::IET_MOUSE_WHEEL,
                              tbx::IET_TOUCHPAD_BEGAN, tbx::IET_TOUCHPAD_ENDED, tbx::IET_TOUCHPAD_MOVED});
}

CTbxDevice::~CTbxDevice() {
  video::destroyDriverTweakables();
  shutdown();
  engineDebugger.reset();
  stopEngine();
}

void CTbxDevice::createVideoDriver() {
  const s32 renderer = app ? app->GetCreationSettings().graphicsApi : 0;
  static const char* const kUnknownType =
      "Unable to create video driver of unknown type or type not cimpiled in.";
  bool openGL = false;
  if (renderer == 3) {
    openGL = true;
  } else if ((renderer & 0x2) || (renderer & 0x1)) {
    os::log(kUnknownType, ELL_ERROR);
  } else if (renderer & 0x70) {
    openGL = true;
  } else if (renderer == 0x100) {
    os::log("DIRECT3D9 Driver was not compiled into this dll. Try another one.", ELL_ERROR);
  } else if (renderer == 0x200) {
    os::log(kUnknownType, ELL_ERROR);
  } else {
    videoDriver = new video::CNullDriver(this);
  }
  if (openGL) {
    videoDriver = video::createOpenGLDriver(this);
    if (!videoDriver) os::log("Could not create OpenGL driver.", ELL_ERROR);
  }
  {
    TBX_ASSERT_MSG(videoDriver,
                   "[Orvane: Error] - Video driver failed to initialize\nSolutions:\n1. Update your video "
                   "driver\n2. Launch the application in admin mode\n3. Compile the application on your "
                   "workstation\n4. Use a nVidia GPU if it's not the case\n5. There's an active remote user "
                   "on that PC. Diconnect it\n");
  }
}

void CTbxDevice::yield() { tbx::YieldThread(); }

void CTbxDevice::sleep(u32 milliseconds, bool pauseTimer) {
  const bool pause = pauseTimer && timer && !timer->isStopped();
  if (pause) timer->stop();
  tbx::Sleep(milliseconds);
  if (pause) timer->start();
}

tbx::NativeWindowInfo* CTbxDevice::getPlatformWindowData() const {
  return app ? &app->GetNativeWindow() : nullptr;
}

void CTbxDevice::getLastAcceptedSize(s32& width, s32& height) {
  width = sLastWidth;
  height = sLastHeight;
}

void CTbxDevice::queryWindowSize(s32& width, s32& height) const {
  width = 0;
  height = 0;
  if (app) app->GetScreenSize(0, width, height);
}

bool CTbxDevice::updatePlatform() {
  s32 width = 0;
  s32 height = 0;
  queryWindowSize(width, height);
  if (width != 0 && height != 0 && (width != sLastWidth || height != sLastHeight)) {
    if (width < 2 || height < 2) {
      os::logf(ELL_INFORMATION, "Ignoring resize operation to (%d %d)", width, height);
    } else {
      os::logf(ELL_INFORMATION, "Resizing window (%d %d)", width, height);
      if (videoDriver) videoDriver->onResize(core::dimension2d<s32>(width, height));
      CDeviceResizeEvent event;
      event.previousWidth = sLastWidth;
      event.previousHeight = sLastHeight;
      event.newWidth = width;
      event.newHeight = height;
      if (tbx::EventManager* events = app ? app->GetEventManager() : tbx::GetEventManager())
        if (sDeviceResizeEventType >= 0) events->PostEvent(event);
      sLastWidth = width;
      sLastHeight = height;
    }
  }
  if (videoDriver) {
    video::refreshDriverTweakables(videoDriver.get());
    if (video::CTextureManager* textures = videoDriver->getTextureManager()) textures->getWatcher().update();
  }
  return true;
}

// ---------------------------------------------------------------------------

IDevicePtr createDevice(tbx::App* app) {
  SDeviceCreationParameters parameters;
  parameters.field1 = 0x40000;
  parameters.field2 = 128;
  parameters.field3 = false;
  parameters.field4 = false;
  parameters.version = "0.1.0.2";
  parameters.field6 = 0x500000;
  parameters.field7 = 0xA0000;
  parameters.batchVertexBytes = 0x8000;
  parameters.batchIndexBytes = 0x1000;

  IDevicePtr device(new CTbxDevice(app, parameters));
  if (!device->getVideoDriver()) {
    device->closeDevice();
    device->run();
    return nullptr;
  }
  return device;
}

}  // namespace orvane
