// The engine device: the root object of the engine inside one framework
// application. It owns the video driver, the file system, the timer, the
// cursor control and the engine's worker thread, and runs the frame step.
#pragma once

#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "orvane/CPlatformServices.h"
#include "orvane/CTaskHandler.h"
#include "orvane/ILogger.h"
#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector2d.h"
#include "tbx/core/event.h"

namespace tbx {
class App;
}

namespace orvane {

namespace video {
class IVideoDriver;
}
namespace io {
class IFileSystem;
}
namespace scene {
class CSceneManager;
}
namespace gui {
class IGUIEnvironment;
}
namespace collada {
class CResFileManager;
class CColladaAnimationStreamingManager;
}

class CWorkerPool;

// The record the device is created with; see createDevice for the values.
struct SDeviceCreationParameters {
  u32 field1 = 0;
  u32 field2 = 0;
  bool field3 = false;
  bool field4 = false;
  const char* version = nullptr;
  u32 field6 = 0;
  u32 field7 = 0;
  // Byte capacities of the vertex and index buffers of each batch buffer.
  u32 batchVertexBytes = 0;
  u32 batchIndexBytes = 0;
};

// A view of the engine clock (orvane::os) as an object.
class ITimer : public IReferenceCounted {
 public:
  virtual u32 getRealTime() const = 0;
  virtual u32 getTime() const = 0;
  virtual void setTime(u32 time) = 0;
  virtual void stop() = 0;
  virtual void start() = 0;
  virtual void setSpeed(f32 speed) = 0;
  virtual f32 getSpeed() const = 0;
  virtual bool isStopped() const = 0;
  virtual void tick() = 0;
};

// The mouse cursor over the device's window.
class ICursorControl : public IReferenceCounted {
 public:
  virtual void setVisible(bool visible) = 0;
  virtual bool isVisible() const = 0;
  virtual void setPosition(s32 x, s32 y) = 0;
  virtual void setPosition(const core::vector2d<s32>& position) = 0;
  virtual void setPosition(f32 x, f32 y) = 0;
  virtual void setPosition(const core::vector2d<f32>& position) = 0;
  virtual core::vector2d<s32> getPosition() = 0;
  virtual core::vector2d<f32> getRelativePosition() = 0;
  virtual void setReferenceRect(const void* rect) = 0;
};

// Type ids of the device's events; -1 until a device registers them.
s32 getDeviceResizeEventType();
s32 getLogEventType();

// The resize event the device posts when the window size changes.
struct CDeviceResizeEvent : tbx::CoreEvent {
  CDeviceResizeEvent() : tbx::CoreEvent(static_cast<u16>(getDeviceResizeEventType())) {}
  s32 previousWidth = 0;
  s32 previousHeight = 0;
  s32 newWidth = 0;
  s32 newHeight = 0;
};

// A log line for receivers that show engine warnings (2) and errors (3).
struct CLogEvent : tbx::CoreEvent {
  CLogEvent() : tbx::CoreEvent(static_cast<u16>(getLogEventType())) {}
  const char* message = nullptr;
  s32 level = 0;
};

class IDevice : public IReferenceCounted {
 public:
  // Binds the task handlers to the calling thread and starts the worker.
  explicit IDevice(const SDeviceCreationParameters& parameters);
  ~IDevice() override;
  IDevice(const IDevice&) = delete;
  IDevice& operator=(const IDevice&) = delete;

  virtual void yield() = 0;
  virtual void sleep(u32 milliseconds, bool pauseTimer) = 0;
  virtual void setWindowCaption(const wchar_t* text) = 0;
  virtual bool isWindowActive() const = 0;
  virtual bool isWindowFocused() const = 0;
  virtual bool isWindowMinimized() const = 0;
  virtual bool isFullscreen() const;
  // Pixel format 4, R5G6B5.
  virtual s32 getColorFormat() const { return 4; }
  virtual void closeDevice() = 0;
  virtual void setResizeAble(bool resize) = 0;
  virtual void setGammaRamp(f32 gamma) { (void)gamma; }
  virtual bool activateJoysticks(void* joystickInfo) {
    (void)joystickInfo;
    return false;
  }
  // The platform part of the frame step.
  virtual bool updatePlatform() = 0;

  // The frame step: advances the engine clock, runs this thread's queued
  // render and extension tasks, then updatePlatform. Call it on the thread
  // that created the device.
  bool run();

  video::IVideoDriver* getVideoDriver() const { return videoDriver.get(); }
  io::IFileSystem* getFileSystem() const { return fileSystem.get(); }
  ICursorControl* getCursorControl() const { return cursorControl.get(); }
  ITimer* getTimer() const { return timer.get(); }
  ILogger* getLogger() const { return logger.get(); }
  // The version text, clipboard and machine facts; made by the concrete device.
  CPlatformServices* getPlatformServices() const { return platformServices.get(); }
  // Made through the registered engine factory once the video driver exists;
  // null without a driver.
  scene::CSceneManager* getSceneManager() const { return sceneManager.get(); }
  // Made after the driver; it receives the framework's input events.
  gui::IGUIEnvironment* getGUIEnvironment() const { return guiEnvironment.get(); }

  const SDeviceCreationParameters& getCreationParameters() const { return creationParameters; }
  u32 getFrameCount() const { return frameCount; }

 protected:
  // Stops the worker and releases what the device built, in the order that
  // keeps each part's users alive; idempotent. The most derived destructor
  // calls it, while the device is still whole for the driver's teardown.
  void shutdown();

  boost::intrusive_ptr<video::IVideoDriver> videoDriver;
  boost::intrusive_ptr<ICursorControl> cursorControl;
  boost::intrusive_ptr<ITimer> timer;
  boost::intrusive_ptr<ILogger> logger;
  boost::intrusive_ptr<io::IFileSystem> fileSystem;
  boost::intrusive_ptr<scene::CSceneManager> sceneManager;
  boost::intrusive_ptr<gui::IGUIEnvironment> guiEnvironment;
  CPlatformServicesPtr platformServices;
  SDeviceCreationParameters creationParameters;
  CTaskHandler renderTaskHandler;
  CTaskHandler extensionTaskHandler;
  u32 frameCount = 0;
  std::unique_ptr<CWorkerPool> workerPool;
  // Made by the device that has a file system; ended with the device.
  boost::intrusive_ptr<collada::CResFileManager> resFileManager;
  boost::intrusive_ptr<collada::CColladaAnimationStreamingManager> animationStreamingManager;

 private:
  // Whether this device still counts as a started engine.
  bool engineStarted = false;
};

using IDevicePtr = boost::intrusive_ptr<IDevice>;

// Creates the engine device of the application; null when no video driver
// could be created. `app` must outlive the device.
IDevicePtr createDevice(tbx::App* app);

}  // namespace orvane
