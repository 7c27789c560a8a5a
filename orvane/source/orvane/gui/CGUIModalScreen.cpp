// The modal screen: focus kept among its children, events behind it
// swallowed, and the blinking frame after a click outside the children.
#include "CGUIModalScreen.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/os.h"

namespace orvane::gui {

CGUIModalScreen::CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, s32 id)
    : IGUIElement(EGUIET_MODAL_SCREEN, environment, parent, id,
                  parent ? parent->getAbsoluteRect() : core::rect<s32>()) {
  setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
  setTabGroup(true);
}

void CGUIModalScreen::updateAbsoluteRect() {
  if (mParent) {
    // The screen is the parent's whole area: nothing left for the alignment
    // to move.
    const core::rect<s32>& parent = mParent->getAbsoluteRect();
    mDesiredRect = core::rect<s32>(0, 0, parent.getWidth(), parent.getHeight());
    mLastParentRect = parent;
  }
  IGUIElement::updateAbsoluteRect();
}

void CGUIModalScreen::addChild(const IGUIElementPtr& child) {
  IGUIElement::addChild(child);
  if (child && child->getParent() == this && mEnvironment) mEnvironment->setFocus(child.get());
}

void CGUIModalScreen::removeChild(const IGUIElementPtr& child) {
  // The screen may go with its last child while this call still runs.
  const SKeepAlive keep(this);
  IGUIElement::removeChild(child);
  if (mChildren.empty()) remove();
}

bool CGUIModalScreen::OnEvent(const tbx::CoreEvent& event) {
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    switch (gui.Kind) {
      case EGEK_ELEMENT_FOCUS_LOST:
        // Only a child of the screen may take the focus from another: a
        // click on the screen itself, outside the children, keeps it.
        if (gui.getElement() != this && isAncestorOf(gui.getElement())) return IGUIElement::OnEvent(event);
        // Refuses the focus change.
        mMouseDownTime = os::getTime();
        return true;
      case EGEK_ELEMENT_FOCUSED:
        if (!isAncestorOf(gui.getCaller()) && mEnvironment) mEnvironment->setFocus(this);
        return false;
      case EGEK_ELEMENT_CLOSED:
        return IGUIElement::OnEvent(event);
      default:
        IGUIElement::OnEvent(event);
        return true;
    }
  }
  if (event.mType == tbx::IET_MOUSE_BTN_DOWN && control::asMouse(event).mButton == 0)
    mMouseDownTime = os::getTime();
  IGUIElement::OnEvent(event);
  return true;
}

void CGUIModalScreen::draw() {
  const IGUISkinPtr skin = mEnvironment ? mEnvironment->getSkin() : nullptr;
  const u32 now = os::getTime();
  if (skin && now - mMouseDownTime < BLINK_TIME_MS && (now / BLINK_HALF_PERIOD_MS) % 2 == 1) {
    for (const IGUIElementPtr& child : mChildren) {
      if (!child->isVisible()) continue;
      core::rect<s32> r = child->getAbsoluteRect();
      r.UpperLeftCorner -= core::position2d<s32>(1, 1);
      r.LowerRightCorner += core::position2d<s32>(1, 1);
      skin->drawRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), r, &mAbsoluteClippingRect);
    }
  }
  IGUIElement::draw();
}

}  // namespace orvane::gui
