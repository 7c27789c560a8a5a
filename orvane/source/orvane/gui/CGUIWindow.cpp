// The movable window: its title-bar buttons, dragging inside the parent,
// the close request to the parent, and its skinned background and title.
#include "CGUIWindow.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui {

namespace {

// The window's buttons without a skin: the side of each and their texts.
constexpr s32 WINDOW_BUILT_IN_BUTTON_WIDTH = 15;

}  // namespace

// Builds the three title-bar buttons as children of the window, taking sizes, texts and icons from
// the skin, or built-in sizes and texts without one. A null environment leaves all three button
// members null, which the rest of the class allows for.
CGUIWindow::CGUIWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle)
    : IGUIWindow(environment, parent, id, rectangle) {
  const IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  const s32 buttonWidth = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : WINDOW_BUILT_IN_BUTTON_WIDTH;
  const IGUISpriteBankPtr sprites = skin ? skin->getSpriteBank() : nullptr;
  const video::SColor symbolColour = skin ? skin->getColor(EGDC_WINDOW_SYMBOL) : video::SColor(255, 255, 255, 255);

  struct SButtonKind {
    s32 Text;
    const wchar_t* BuiltInText;
    s32 Icon;
    IGUIButtonPtr* Slot;
  };
  // The table's order is the placement order from the right edge inwards. Slot points at the
  // member to fill, so the loop below can treat the three alike.
  const SButtonKind kinds[] = {
      {EGDT_WINDOW_CLOSE, L"Close", EGDI_WINDOW_CLOSE, &mCloseButton},
      {EGDT_WINDOW_RESTORE, L"Restore", EGDI_WINDOW_RESTORE, &mRestoreButton},
      {EGDT_WINDOW_MINIMIZE, L"Minimize", EGDI_WINDOW_MINIMIZE, &mMinimizeButton},
  };
  // With a window 200 wide and buttons of 15, close spans x 181 to 196, restore 164 to 179 and
  // minimize 147 to 162: a margin of 4 at the right and gaps of 2.
  s32 x = mRelativeRect.getWidth() - buttonWidth - 4;
  for (const SButtonKind& kind : kinds) {
    if (environment) {
      *kind.Slot = environment->addButton(core::rect<s32>(x, 3, x + buttonWidth, 3 + buttonWidth), this, -1,
                                          L"", skin ? skin->getDefaultText(kind.Text) : kind.BuiltInText);
    }
    x -= buttonWidth + 2;
    IGUIButton* button = kind.Slot->get();
    if (!button) continue;
    // Restore and minimize keep their places but start hidden; whoever wants them shown must make
    // them visible.
    if (kind.Slot != &mCloseButton) button->setVisible(false);
    button->setSubElement(true);
    button->setTabStop(false);
    // Both horizontal edges follow the parent's right side and both vertical edges its top, so the
    // buttons stay in the corner when the window is resized.
    button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    if (sprites) {
      button->setSpriteBank(sprites);
      const s32 icon = static_cast<s32>(skin->getIcon(kind.Icon));
      button->setSprite(EGBS_BUTTON_UP, icon, symbolColour, false);
      button->setSprite(EGBS_BUTTON_DOWN, icon, symbolColour, false);
    }
  }
  setTabGroup(true);
  setTabStop(true);
  setTabOrder(-1);
}

CGUIWindow::~CGUIWindow() {
  mRestoreButton = nullptr;
  mMinimizeButton = nullptr;
  mCloseButton = nullptr;
}

// Takes the two buttons out of the window but does not clear the members, so their getters still
// return the removed buttons. The close button stays.
void CGUIWindow::dropTitleBarButtons() {
  if (mMinimizeButton) mMinimizeButton->remove();
  if (mRestoreButton) mRestoreButton->remove();
}

// GUI events go on to the base class even after being acted on, except a close click, which is
// consumed. Left presses, left releases and moves during a drag are consumed too; everything else
// falls through to the base class.
bool CGUIWindow::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    switch (gui.Kind) {
      case EGEK_ELEMENT_FOCUS_LOST:
        // The release may go elsewhere once the focus is lost, so the drag ends here rather than
        // waiting for it.
        mDragging = false;
        break;
      case EGEK_ELEMENT_FOCUSED:
        if (mParent && isAncestorOf(gui.getCaller())) mParent->bringToFront(IGUIElementPtr(this));
        break;
      case EGEK_BUTTON_CLICKED:
        if (mCloseButton && gui.getCaller() == mCloseButton.get()) {
          // A parent that returns true for the closed event keeps the window open. False, or no
          // parent at all, lets the removal below go ahead.
          if (mParent && control::postToParent(this, EGEK_ELEMENT_CLOSED)) return true;
          // Removing itself may drop the window's last reference.
          const SKeepAlive keep(this);
          remove();
          return true;
        }
        break;
      default:
        break;
    }
    return IGUIElement::OnEvent(event);
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (control::asMouse(event).mButton != 0) break;
      mDragStart = control::mousePosition(event);
      mDragging = true;
      if (mParent) mParent->bringToFront(IGUIElementPtr(this));
      return true;
    case tbx::IET_MOUSE_BTN_UP:
      if (control::asMouse(event).mButton != 0) break;
      mDragging = false;
      return true;
    case tbx::IET_MOUSE_MOVED: {
      if (!mDragging) break;
      const core::position2d<s32> p = control::mousePosition(event);
      if (mParent) {
        const core::rect<s32>& r = mParent->getAbsoluteRect();
        // Outside the parent less a 1-pixel margin the move is consumed without touching
        // mDragStart. For a parent spanning x 0 to 800, x from 1 to 799 is accepted; when the
        // pointer comes back, the window catches up with the whole distance in one step.
        if (p.X < r.UpperLeftCorner.X + 1 || p.Y < r.UpperLeftCorner.Y + 1 || p.X > r.LowerRightCorner.X - 1 ||
            p.Y > r.LowerRightCorner.Y - 1)
          return true;
      }
      // Moves by the motion since the last accepted step: from (50, 10) to (53, 14) shifts the
      // window by (3, 4). The start must then advance, or the next event would add the same
      // distance again.
      move(p - mDragStart);
      mDragStart = p;
      return true;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIWindow::draw() {
  if (!isVisible()) return;
  if (const IGUISkinPtr skin = mEnvironment->getSkin()) {
    // The skin returns the title bar's rectangle, which the caption below is fitted into.
    core::rect<s32> title = skin->drawWindowBackground(this, true, skin->getColor(EGDC_ACTIVE_BORDER),
                                                       mAbsoluteRect, &mAbsoluteClippingRect);
    if (!mText.empty()) {
      title.UpperLeftCorner.X += skin->getSize(EGDS_TEXT_DISTANCE_X);
      title.UpperLeftCorner.Y += skin->getSize(EGDS_TEXT_DISTANCE_Y);
      title.LowerRightCorner.X = title.LowerRightCorner.X - skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
      if (const IGUIFontPtr font = skin->getFont(EGDF_WINDOW))
        font->draw(mText.c_str(), title, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &mAbsoluteClippingRect);
    }
  }
  // Runs last, so that what the base class draws lands over the background and title; it runs
  // without a skin too.
  IGUIElement::draw();
}

}  // namespace orvane::gui
