// What the GUI's small dialogs share: the title bar's close button with the
// OK and Cancel buttons at their right edge, dragging by the mouse inside
// the parent, and the frame with its title.
#pragma once

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIButton.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"

namespace orvane::gui::dialog {

struct SButtons {
  IGUIButtonPtr Close;
  IGUIButtonPtr Ok;
  IGUIButtonPtr Cancel;
};

// The three buttons as sub-elements of the dialog, kept at its right edge
// when it is resized. Without a skin the built-in button side (15) and
// texts stand in.
inline SButtons addButtons(IGUIEnvironment* environment, IGUIElement* dialog) {
  const IGUISkinPtr skin = environment->getSkin();
  const s32 B = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
  const auto text = [&skin](s32 index, const wchar_t* builtIn) { return skin ? skin->getDefaultText(index) : builtIn; };
  const s32 W = dialog->getRelativeRect().getWidth();
  SButtons buttons;
  buttons.Close = environment->addButton(core::rect<s32>(W - B - 4, 3, W - 4, 3 + B), dialog, -1, L"",
                                         text(EGDT_WINDOW_CLOSE, L"Close"));
  buttons.Close->setSubElement(true);
  buttons.Close->setTabStop(false);
  if (const IGUISpriteBankPtr sprites = skin ? skin->getSpriteBank() : nullptr) {
    buttons.Close->setSpriteBank(sprites);
    const s32 icon = static_cast<s32>(skin->getIcon(EGDI_WINDOW_CLOSE));
    buttons.Close->setSprite(EGBS_BUTTON_UP, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
    buttons.Close->setSprite(EGBS_BUTTON_DOWN, icon, skin->getColor(EGDC_WINDOW_SYMBOL), false);
  }
  buttons.Ok = environment->addButton(core::rect<s32>(W - 80, 30, W - 10, 50), dialog, -1, text(EGDT_MSG_BOX_OK, L"OK"));
  buttons.Cancel = environment->addButton(core::rect<s32>(W - 80, 55, W - 10, 75), dialog, -1,
                                          text(EGDT_MSG_BOX_CANCEL, L"Cancel"));
  for (const IGUIButtonPtr& button : {buttons.Close, buttons.Ok, buttons.Cancel}) {
    button->setSubElement(true);
    button->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
  }
  return buttons;
}

// The rectangle of a dialog of the size centred in the parent's absolute
// rectangle, relative to the parent.
inline core::rect<s32> centredRect(IGUIElement* parent, s32 width, s32 height) {
  const core::rect<s32> area = parent ? parent->getAbsoluteRect() : core::rect<s32>();
  const s32 x = (area.getWidth() - width) / 2;
  const s32 y = (area.getHeight() - height) / 2;
  return core::rect<s32>(x, y, x + width, y + height);
}

// A left-button drag of a dialog by the mouse.
struct SDrag {
  // The press starts a drag and gives the dialog the focus; a move while
  // dragging moves the dialog by the pointer's motion since the step before,
  // except that a pointer outside the parent less a 1-pixel margin leaves
  // it where it is; the release ends the drag, and with releaseFocus takes
  // the focus away. True when the event was one of these (consumed).
  bool onMouse(IGUIElement* dialog, const tbx::CoreEvent& event, bool releaseFocus) {
    switch (event.mType) {
      case tbx::IET_MOUSE_BTN_DOWN:
        if (control::asMouse(event).mButton != 0) return false;
        Start = control::mousePosition(event);
        Active = true;
        dialog->getEnvironment()->setFocus(dialog);
        return true;
      case tbx::IET_MOUSE_BTN_UP:
        if (control::asMouse(event).mButton != 0) return false;
        Active = false;
        if (releaseFocus) dialog->getEnvironment()->removeFocus(dialog);
        return true;
      case tbx::IET_MOUSE_MOVED:
        if (!Active) return false;
        moveTo(dialog, control::mousePosition(event));
        return true;
      default:
        return false;
    }
  }

  core::position2d<s32> Start{0, 0};
  bool Active = false;

 private:
  void moveTo(IGUIElement* dialog, const core::position2d<s32>& p) {
    if (IGUIElement* parent = dialog->getParent()) {
      const core::rect<s32>& r = parent->getAbsoluteRect();
      if (p.X < r.UpperLeftCorner.X + 1 || p.Y < r.UpperLeftCorner.Y + 1 || p.X > r.LowerRightCorner.X - 1 ||
          p.Y > r.LowerRightCorner.Y - 1)
        return;
    }
    dialog->move(p - Start);
    Start = p;
  }
};

// Tells the parent through the answer (the dialog's sending operation),
// then removes the dialog, which may drop its last reference meanwhile.
template <class Dialog>
bool answerAndClose(Dialog* dialog, void (Dialog::*answer)()) {
  const IGUIElement::SKeepAlive keep(dialog);
  (dialog->*answer)();
  dialog->remove();
  return true;
}

// The window background with its title bar in the active border colour,
// and the title in the bar left of the close button; nothing without a skin.
inline void drawFrame(IGUIElement* dialog, const wchar_t* title) {
  const IGUISkinPtr skin = dialog->getEnvironment()->getSkin();
  if (!skin) return;
  const core::rect<s32>& clip = dialog->getAbsoluteClippingRect();
  core::rect<s32> bar =
      skin->drawWindowBackground(dialog, true, skin->getColor(EGDC_ACTIVE_BORDER), dialog->getAbsoluteRect(), &clip);
  if (!title || !*title) return;
  bar.UpperLeftCorner.X += 2;
  bar.LowerRightCorner.X -= skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) + 5;
  if (const IGUIFontPtr font = skin->getFont(EGDF_WINDOW))
    font->draw(title, bar, skin->getColor(EGDC_ACTIVE_CAPTION), false, true, &clip);
}

}  // namespace orvane::gui::dialog
