// Level views write their overlay labels in the engine GUI's skin font. Tests
// that read the views' pictures leave the labels out: in small viewports they
// cover the level, and their frame counts change from draw to draw.
#pragma once

#include "Orvane/MainOrvaneDevice.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/os.h"

namespace lanthorn::test {

// Hands the device an environment without a skin, so labels draw nothing,
// for its own lifetime. Without a driver the environment cannot load its
// built-in font and says so at error level: that line is this helper's doing,
// not the level's, so the engine's log is quiet while it is made.
class SLabelsLeftOut {
 public:
  explicit SLabelsLeftOut(CMainOrvaneDevice& device) : mDevice(device), mEnvironment(MakeQuietly()) {
    mEnvironment->setSkin(nullptr);
    mDevice.SetGUIEnvironment(mEnvironment.get());
  }
  ~SLabelsLeftOut() { mDevice.SetGUIEnvironment(nullptr); }
  SLabelsLeftOut(const SLabelsLeftOut&) = delete;
  SLabelsLeftOut& operator=(const SLabelsLeftOut&) = delete;

 private:
  static orvane::gui::IGUIEnvironmentPtr MakeQuietly() {
    const orvane::ELOG_LEVEL level = orvane::os::getLogLevel();
    orvane::os::setLogLevel(orvane::ELL_NONE);
    orvane::gui::IGUIEnvironmentPtr environment(orvane::gui::createGUIEnvironment(nullptr));
    orvane::os::setLogLevel(level);
    return environment;
  }

  CMainOrvaneDevice& mDevice;
  orvane::gui::IGUIEnvironmentPtr mEnvironment;
};

}  // namespace lanthorn::test
