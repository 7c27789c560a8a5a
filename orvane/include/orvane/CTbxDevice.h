// The engine device over the framework application: window size, resizes
// and the framework's services; see IDevice.h.
#pragma once

#include <memory>

#include "orvane/IDevice.h"
#include "orvane/debugger/CDebugger.h"

namespace tbx {
struct NativeWindowInfo;
}

namespace orvane {

class CTbxDevice : public IDevice {
 public:
  // `app` is not owned and must outlive the device.
  CTbxDevice(tbx::App* app, const SDeviceCreationParameters& parameters);
  ~CTbxDevice() override;

  void yield() override;
  void sleep(u32 milliseconds, bool pauseTimer) override;
  void setWindowCaption(const wchar_t* text) override { (void)text; }
  bool isWindowActive() const override { return true; }
  bool isWindowFocused() const override { return true; }
  bool isWindowMinimized() const override { return false; }
  void closeDevice() override {}
  void setResizeAble(bool resize) override { (void)resize; }
  bool updatePlatform() override;

  // The application's platform window record, filled before the device exists.
  tbx::NativeWindowInfo* getPlatformWindowData() const;
  tbx::App* getApp() const { return app; }

  // The last window size the device accepted (program-wide; 0 by 0 at first).
  static void getLastAcceptedSize(s32& width, s32& height);

 protected:
  // The application's window size, width and height swapped for the landscape
  // orientations unless the platform turns the display itself.
  virtual void queryWindowSize(s32& width, s32& height) const;

 private:
  void createVideoDriver();
  // The GUI environment over the driver, registered for the input events.
  void createGUIEnvironment();

  tbx::App* app;
  // The engine debugger, made by the first device of the process that has
  // the debugger switched on.
  std::unique_ptr<debugger::CDebugger> engineDebugger;
};

}  // namespace orvane
