// Level views write their overlay labels in the engine GUI's skin font. Tests
// that read the views' pictures leave the labels out: in small viewports they
// cover the level, and their frame counts change from draw to draw.
#pragma once

#include "Orvane/MainOrvaneDevice.h"
#include "orvane/gui/IGUIEnvironment.h"

namespace lanthorn::test {

// Hands the device an environment without a skin, so labels draw nothing,
// for its own lifetime.
class SLabelsLeftOut {
 public:
  explicit SLabelsLeftOut(CMainOrvaneDevice& device)
      : mDevice(device), mEnvironment(orvane::gui::createGUIEnvironment(nullptr)) {
    mEnvironment->setSkin(nullptr);
    mDevice.SetGUIEnvironment(mEnvironment.get());
  }
  ~SLabelsLeftOut() { mDevice.SetGUIEnvironment(nullptr); }
  SLabelsLeftOut(const SLabelsLeftOut&) = delete;
  SLabelsLeftOut& operator=(const SLabelsLeftOut&) = delete;

 private:
  CMainOrvaneDevice& mDevice;
  orvane::gui::IGUIEnvironmentPtr mEnvironment;
};

}  // namespace lanthorn::test
