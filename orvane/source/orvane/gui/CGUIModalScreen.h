// The GUI's modal screen: an element that covers its whole parent, keeps
// the focus among its children, blinks a frame around them when clicked
// outside them, and removes itself when its last child goes.
#pragma once

#include "orvane/gui/IGUIElement.h"

namespace orvane::gui {

class CGUIModalScreen : public IGUIElement {
 public:
  // How long the frame blinks after a click outside, and its half period.
  static constexpr u32 BLINK_TIME_MS = 300;
  static constexpr u32 BLINK_HALF_PERIOD_MS = 70;

  CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id);

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void addChild(const IGUIElementPtr& child) override;
  void removeChild(const IGUIElementPtr& child) override;
  void draw() override;
  // A modal screen keeps nothing of its own in a GUI file, nor the base's.
  void serializeAttributes(io::CAttributes*, const io::SAttributeExchangeOptions* = nullptr) const override {}
  void deserializeAttributes(io::CAttributes*, const io::SAttributeExchangeOptions* = nullptr) override {}

  u32 getMouseDownTime() const { return mMouseDownTime; }

 private:
  u32 mMouseDownTime = 0;
};

}  // namespace orvane::gui
