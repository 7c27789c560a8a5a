// The tool bar: where it goes under its parent's other bars, the row of
// buttons, the presses it keeps from what lies below, and its skinned look.
#include "CGUIToolBar.h"

#include "CGUIButton.h"
#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui {

// Ignores the rectangle's position in favour of its own: the bar starts under the full-width bars
// already at its parent's top and takes its height from the skin. Buttons are then added along a
// running x position, mButtonX, which addButton moves on. On each update the bar is stretched to
// the parent's width again, and left presses inside its visible area end here instead of reaching
// what lies below.
CGUIToolBar::CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                         const core::rect<s32>& rectangle)
    : IGUIToolBar(environment, parent, id, rectangle) {
  s32 y = 0, parentWidth = 100;
  if (parent) {
    parentWidth = parent->getAbsoluteRect().getWidth();
    // A child counts only if its top is at or above the y reached so far, so stacked bars are
    // followed in list order: one from 0 to 20, then one from 20 to 44, move y to 20 and then 44.
    for (const IGUIElementPtr& child : parent->getChildren()) {
      const core::rect<s32>& r = child->getAbsoluteRect();
      if (r.UpperLeftCorner.X == 0 && r.UpperLeftCorner.Y <= y && r.LowerRightCorner.X == parentWidth)
        y = r.LowerRightCorner.Y;
    }
  }
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  // Without an environment or a skin the bar gets no height.
  const s32 height = skin ? skin->getSize(EGDS_MENU_HEIGHT) : 0;
  setRelativeRect(core::rect<s32>(0, y, parentWidth, y + height));
}

IGUIButtonPtr CGUIToolBar::addButton(s32 id, const wchar_t* text, const wchar_t* toolTipText,
                                     const video::ITexturePtr& image, const video::ITexturePtr& pressedImage,
                                     bool isPushButton, bool useAlphaChannel) {
  // mButtonX starts at 5, so the first button begins at 8; a 16 pixel wide image ends it at 32,
  // and the next begins at 35.
  mButtonX += 3;
  core::rect<s32> r(mButtonX, 2, 0, 0);
  if (image) {
    r.LowerRightCorner.X = mButtonX + image->getWidth() + 8;
    r.LowerRightCorner.Y = image->getHeight() + 8;
    mButtonX = r.LowerRightCorner.X;
  } else {
    // The button's own update turns the rectangle round; the row starts over.
    mButtonX = 0;
  }
  IGUIButtonPtr button(new CGUIButton(mEnvironment, this, id, r, false));
  if (text) button->setText(text);
  if (toolTipText) button->setToolTipText(toolTipText);
  if (image) button->setImage(image);
  if (pressedImage) button->setPressedImage(pressedImage);
  // Only true is passed on; false leaves the button's own default.
  if (isPushButton) button->setIsPushButton(true);
  if (useAlphaChannel) button->setUseAlphaChannel(true);
  return button;
}

bool CGUIToolBar::OnEvent(const tbx::CoreEvent& event) {
  if (isEnabled() && event.mType == tbx::IET_MOUSE_BTN_DOWN && control::asMouse(event).mButton == 0) {
    const core::position2d<s32> p = control::mousePosition(event);
    // The clipping rectangle is used, not the full one, so a part of the bar that is cut off takes
    // no presses.
    const core::rect<s32>& clip = mAbsoluteClippingRect;
    // Edges inclusive: a press on the bar's last row or column stays here too.
    if (p.X >= clip.UpperLeftCorner.X && p.X <= clip.LowerRightCorner.X && p.Y >= clip.UpperLeftCorner.Y &&
        p.Y <= clip.LowerRightCorner.Y)
      return true;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIToolBar::updateAbsoluteRect() {
  if (mParent) {
    // Set before the base update, so that it works from the parent's present width. The vertical
    // edges stay as they are.
    mDesiredRect.UpperLeftCorner.X = 0;
    mDesiredRect.LowerRightCorner.X = mParent->getAbsoluteRect().getWidth();
  }
  IGUIElement::updateAbsoluteRect();
}

void CGUIToolBar::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  if (!skin) return;
  // Drawn before the base class's part, which would otherwise be painted over.
  skin->drawToolBar(this, mAbsoluteRect, &mAbsoluteClippingRect);
  IGUIElement::draw();
}

}  // namespace orvane::gui
