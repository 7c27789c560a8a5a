// The GUI's tool bar: placed below the bars already across its parent's
// top, stretched with the parent, and its buttons laid out left to right.
#pragma once

#include "orvane/gui/IGUIToolBar.h"

namespace orvane::gui {

class CGUIToolBar : public IGUIToolBar {
 public:
  CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle);

  IGUIButtonPtr addButton(s32 id, const wchar_t* text, const wchar_t* toolTipText, const video::ITexturePtr& image,
                          const video::ITexturePtr& pressedImage, bool isPushButton, bool useAlphaChannel) override;

  bool OnEvent(const tbx::CoreEvent& event) override;
  void updateAbsoluteRect() override;
  void draw() override;

  s32 getButtonX() const { return mButtonX; }

 private:
  s32 mButtonX = 5;
};

}  // namespace orvane::gui
