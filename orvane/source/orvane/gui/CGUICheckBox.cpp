// The check box: toggled by a click or a key, told to the parent, drawn
// through the skin, and its one attribute.
#include "CGUICheckBox.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"

namespace orvane::gui {

// Keeps a checked flag that a completed press flips. A mouse button or key going down only sets
// mPressed; the release clears it and calls toggle, which tells the parent. Losing the focus or
// pressing the cancel key in between clears mPressed, so the release that follows changes nothing.
// draw shows both flags through the skin.
CGUICheckBox::CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUICheckBox(environment, parent, id, rectangle), mChecked(checked) {
  setTabStop(true);
  setTabOrder(-1);
}

void CGUICheckBox::toggle() {
  // Flipped before the event is posted, so a parent that reads the check box in its handler gets
  // the new value.
  mChecked = !mChecked;
  control::postToParent(this, EGEK_CHECKBOX_CHANGED);
}

bool CGUICheckBox::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    if (gui.Kind == EGEK_ELEMENT_FOCUS_LOST && gui.getCaller() == this) mPressed = false;
    return IGUIElement::OnEvent(event);
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (control::asMouse(event).mButton != 0) break;
      mPressed = true;
      // Drawing passes this time to the skin as the start of the check icon's animation.
      mCheckTime = os::getTime();
      mEnvironment->setFocus(this);
      return true;
    case tbx::IET_MOUSE_BTN_UP: {
      if (control::asMouse(event).mButton != 0) break;
      // Saved before removeFocus, which can bring a focus-lost event back to this object and clear
      // mPressed.
      const bool wasPressed = mPressed;
      mEnvironment->removeFocus(this);
      mPressed = false;
      // Three things are needed to toggle: a press that began here, a parent to tell, and a
      // release inside the rectangle.
      if (wasPressed && mParent && isPointInside(control::mousePosition(event))) toggle();
      return true;
    }
    case tbx::IET_KEY_PRESSED: {
      const s32 key = control::asKey(event).mKeyCode;
      if (key == control::KEY_RETURN || key == control::KEY_ACTIVATE) {
        mPressed = true;
        return true;
      }
      if (key == control::KEY_CANCEL && mPressed) {
        mPressed = false;
        return true;
      }
      break;
    }
    case tbx::IET_KEY_RELEASED: {
      const s32 key = control::asKey(event).mKeyCode;
      // A release without a matching press, for example after a cancel, falls through to the base
      // class.
      if (!mPressed || (key != control::KEY_RETURN && key != control::KEY_ACTIVATE)) break;
      mPressed = false;
      if (mParent) toggle();
      return true;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

void CGUICheckBox::draw() {
  if (!isVisible()) return;
  if (const IGUISkinPtr skin = mEnvironment->getSkin()) {
    const s32 w = skin->getSize(EGDS_CHECK_BOX_WIDTH);
    const s32 left = mAbsoluteRect.UpperLeftCorner.X;
    // Centres the square box vertically: in an element 30 high, a box of 16 starts 7 below the
    // top.
    const s32 top = mAbsoluteRect.UpperLeftCorner.Y + (mAbsoluteRect.getHeight() - w) / 2;
    const core::rect<s32> box(left, top, left + w, top + w);
    // A held or disabled check box gets the face colour as its background.
    skin->drawSunkenPane(this, skin->getColor(mPressed || !isEnabled() ? EGDC_3D_FACE : EGDC_ACTIVE_CAPTION), false,
                         true, box, &mAbsoluteClippingRect);
    if (mChecked)
      skin->drawIcon(this, EGDI_CHECK_BOX_CHECKED, box.getCenter(), mCheckTime, os::getTime(), false,
                     &mAbsoluteClippingRect);
    if (!mText.empty()) {
      if (const IGUIFontPtr font = skin->getFont(EGDF_DEFAULT)) {
        core::rect<s32> caption = mAbsoluteRect;
        // The caption starts 5 pixels right of the box, so a box 16 wide puts the text 21 from the
        // left edge.
        caption.UpperLeftCorner.X += w + 5;
        font->draw(mText.c_str(), caption, skin->getColor(EGDC_BUTTON_TEXT), false, true, &mAbsoluteClippingRect);
      }
    }
  }
  // Outside the skin test, so the base class still draws when there is no skin.
  IGUIElement::draw();
}

void CGUICheckBox::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addBool("Checked", mChecked);
}

void CGUICheckBox::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  // Set directly rather than through toggle, so loading posts no change event to the parent.
  mChecked = in->getAttributeAsBool("Checked");
  IGUIElement::deserializeAttributes(in, options);
}

}  // namespace orvane::gui
