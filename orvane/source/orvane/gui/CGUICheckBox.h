// The GUI's check box: a square box, checked or not, and the caption after
// it; a left click, Return or the second activation key toggles it.
#pragma once

#include "orvane/gui/IGUICheckBox.h"

namespace orvane::gui {

class CGUICheckBox : public IGUICheckBox {
 public:
  CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
               const core::rect<s32>& rectangle);

  void setChecked(bool checked) override { mChecked = checked; }
  bool isChecked() const override { return mChecked; }

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  bool isPressed() const { return mPressed; }

 private:
  void toggle();

  bool mPressed = false;
  bool mChecked;
  u32 mCheckTime = 0;
};

}  // namespace orvane::gui
