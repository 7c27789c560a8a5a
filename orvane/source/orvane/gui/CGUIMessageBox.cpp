// The message box: its layout from the skin's sizes, its answers by button
// and keyboard shortcut, and its attributes.
#include "CGUIMessageBox.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {

namespace {

// The sizes and texts a message box takes when the environment has no skin.
constexpr s32 MESSAGE_BOX_BUILT_IN_SIZES[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
// Indexed by flag bit: entry i belongs to the button whose flag is 1 << i, so the order must match
// EMESSAGE_BOX_FLAG.
const wchar_t* const MESSAGE_BOX_BUILT_IN_TEXTS[4] = {L"OK", L"Cancel", L"Yes", L"No"};

}  // namespace

CGUIMessageBox::CGUIMessageBox(IGUIEnvironment* environment, const wchar_t* caption, const wchar_t* text,
                               s32 flags, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGUIWindow(environment, parent, id, rectangle), mFlags(flags), mMessageText(text ? text : L"") {
  mType = EGUIET_MESSAGE_BOX;
  environment->setFocus(nullptr);
  dropTitleBarButtons();
  if (caption) setText(caption);
  // The focus has to be on the box before refreshControls runs, because that passes it on to the
  // first button only if the box holds it.
  environment->setFocus(this);
  refreshControls();
}

CGUIMessageBox::~CGUIMessageBox() {
  mMessageText.clear();
  mStaticText = nullptr;
  mOkButton = nullptr;
  mCancelButton = nullptr;
  mYesButton = nullptr;
  mNoButton = nullptr;
}

// Can be called again at any time after a change of flags or text: children that exist are moved
// and relabelled, missing ones are created, and buttons whose flag is gone are removed. The
// message is placed first, since its wrapped height decides the box's height and the buttons' row.
void CGUIMessageBox::refreshControls() {
  const IGUISkinPtr skin = mEnvironment->getSkin();
  const auto size = [&skin](s32 index) { return skin ? skin->getSize(index) : MESSAGE_BOX_BUILT_IN_SIZES[index]; };
  const s32 bh = size(EGDS_BUTTON_HEIGHT);
  const s32 bw = size(EGDS_BUTTON_WIDTH);
  const s32 title = size(EGDS_WINDOW_BUTTON_WIDTH) + 2;
  const s32 gap = size(EGDS_WINDOW_BUTTON_WIDTH);
  const s32 W = mAbsoluteClippingRect.getWidth();
  const s32 H = mAbsoluteClippingRect.getHeight();

  // A provisional rectangle whose width matters most, as it sets where the text wraps; its height
  // is replaced once the text is measured. With a box 400 wide and buttons 80 wide, the message
  // runs from x 40 to 360.
  core::rect<s32> message(bw / 2, title + bh / 2, bw / 2 + (W - bw), title + bh / 2 + (H - 3 * bh));
  if (!mStaticText) {
    mStaticText = mEnvironment->addStaticText(mMessageText.c_str(), message, false, false, this, -1, false);
    mStaticText->setWordWrap(true);
    mStaticText->setSubElement(true);
  } else {
    mStaticText->setRelativeRect(message);
    mStaticText->setText(mMessageText.c_str());
  }
  const s32 th = mStaticText->getTextHeight();
  message.LowerRightCorner.Y = message.UpperLeftCorner.Y + th;
  mStaticText->setRelativeRect(message);

  // The 2.5 button heights are half a one above the text, half between text and buttons, the
  // button itself, and half below it. Text 40 high, buttons 30 and a title of 17 give 40 + 75 + 17
  // = 132.
  const s32 boxHeight = th + static_cast<s32>(2.5f * static_cast<f32>(bh)) + title;
  const s32 parentHeight = mParent ? mParent->getAbsoluteRect().getHeight() : 0;
  core::rect<s32> box = mRelativeRect;
  // Only the vertical position is centred; the left and right edges stay as they were. In a parent
  // 600 high, a box of 132 starts at 234.
  box.UpperLeftCorner.Y = (parentHeight - boxHeight) / 2;
  box.LowerRightCorner.Y = box.UpperLeftCorner.Y + boxHeight;
  setRelativeRect(box);

  // Read again because the box has just been given a new rectangle.
  const s32 width = mAbsoluteClippingRect.getWidth();
  s32 count = 0;
  for (s32 bit = 0; bit < 4; ++bit) count += (mFlags >> bit) & 1;
  // Each button counts with one gap. Two buttons of 80 with gaps of 15 in a width of 400 start at
  // (400 - 190) / 2 = 105, the second at 200.
  core::rect<s32> r((width - count * (bw + gap)) / 2, message.UpperLeftCorner.Y + th + bh / 2, 0, 0);
  r.LowerRightCorner = r.UpperLeftCorner + core::position2d<s32>(bw, bh);

  // Same order as the flag bits, so one index picks the slot, the flag and the text.
  IGUIButtonPtr* const slots[4] = {&mOkButton, &mCancelButton, &mYesButton, &mNoButton};
  IGUIElement* focusMe = nullptr;
  for (s32 i = 0; i < 4; ++i) {
    IGUIButtonPtr& button = *slots[i];
    if (mFlags & (1 << i)) {
      if (!button) {
        button = mEnvironment->addButton(r, this, -1, nullptr, nullptr);
        if (button) button->setSubElement(true);
      } else {
        button->setRelativeRect(r);
      }
      if (button) button->setText(skin ? skin->getDefaultText(i) : MESSAGE_BOX_BUILT_IN_TEXTS[i]);
      // Advances only for buttons that are shown, so a cleared flag leaves no hole in the row.
      r += core::position2d<s32>(bw + gap, 0);
      if (!focusMe) focusMe = button.get();
    } else if (button) {
      button->remove();
      // The null pointer marks the button as absent for OnEvent and lets a later refresh create it
      // anew.
      button = nullptr;
    }
  }
  // A focus that already sits on a child or elsewhere is left alone.
  if (mEnvironment->hasFocus(this) && focusMe) mEnvironment->setFocus(focusMe);
}

bool CGUIMessageBox::answer(s32 kind) {
  // The answer removes the box, which may drop its last reference.
  const SKeepAlive keep(this);
  // Posted before remove, while the box is still attached to the parent that is to receive the
  // answer.
  control::postToParent(this, kind);
  remove();
  return true;
}

bool CGUIMessageBox::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return CGUIWindow::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    if (gui.Kind == EGEK_BUTTON_CLICKED) {
      IGUIElement* caller = gui.getCaller();
      // The caller is tested for null first, since the pointer of an absent button is null as well
      // and would compare equal.
      if (caller && caller == mOkButton.get()) return answer(EGEK_MESSAGEBOX_OK);
      const IGUIButtonPtr close = getCloseButton();
      if (caller && (caller == mCancelButton.get() || caller == close.get())) return answer(EGEK_MESSAGEBOX_CANCEL);
      if (caller && caller == mYesButton.get()) return answer(EGEK_MESSAGEBOX_YES);
      if (caller && caller == mNoButton.get()) return answer(EGEK_MESSAGEBOX_NO);
    }
    return CGUIWindow::OnEvent(event);
  }
  if (event.mType == tbx::IET_KEY_PRESSED) {
    const s32 key = control::asKey(event).mKeyCode;
    // A key press only shows the button as pressed and records it in mPressed; the answer is sent
    // when the key is released.
    const auto press = [this](const IGUIButtonPtr& button) {
      button->setPressed(true);
      mPressed = true;
    };
    if (key == control::KEY_N && mNoButton) {
      press(mNoButton);
    } else if (key == control::KEY_Y && mYesButton) {
      press(mYesButton);
    } else if (key == control::KEY_RETURN && mOkButton) {
      press(mOkButton);
    } else if (key == control::KEY_CANCEL) {
      // With another shortcut held, this key calls it off instead of cancelling the box: after
      // Return then this key, the OK button springs back and releasing Return sends nothing.
      if (mPressed) {
        for (const IGUIButtonPtr* button : {&mOkButton, &mYesButton, &mNoButton})
          if (*button) (*button)->setPressed(false);
        mPressed = false;
      } else if (mCancelButton) {
        press(mCancelButton);
      } else if (const IGUIButtonPtr close = getCloseButton(); close && close->isVisible()) {
        press(close);
      }
    }
    return CGUIWindow::OnEvent(event);
  }
  if (event.mType == tbx::IET_KEY_RELEASED) {
    // Without a press recorded here, a release is no answer. A Return held since before the box
    // appeared therefore does not dismiss it when let go.
    if (!mPressed) return CGUIWindow::OnEvent(event);
    const s32 key = control::asKey(event).mKeyCode;
    if (key == control::KEY_RETURN && mOkButton) return answer(EGEK_MESSAGEBOX_OK);
    if (key == control::KEY_CANCEL && (mCancelButton || getCloseButton())) return answer(EGEK_MESSAGEBOX_CANCEL);
    if (key == control::KEY_Y && mYesButton) return answer(EGEK_MESSAGEBOX_YES);
    if (key == control::KEY_N && mNoButton) return answer(EGEK_MESSAGEBOX_NO);
    return CGUIWindow::OnEvent(event);
  }
  return CGUIWindow::OnEvent(event);
}

void CGUIMessageBox::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addBool("OkayButton", (mFlags & EMBF_OK) != 0);
  out->addBool("CancelButton", (mFlags & EMBF_CANCEL) != 0);
  out->addBool("YesButton", (mFlags & EMBF_YES) != 0);
  out->addBool("NoButton", (mFlags & EMBF_NO) != 0);
  out->addString("MessageText", mMessageText.c_str());
}

void CGUIMessageBox::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  // The four booleans are packed back into flag bits, the reverse of serializeAttributes.
  mFlags = (in->getAttributeAsBool("OkayButton") ? EMBF_OK : 0) |
           (in->getAttributeAsBool("CancelButton") ? EMBF_CANCEL : 0) |
           (in->getAttributeAsBool("YesButton") ? EMBF_YES : 0) | (in->getAttributeAsBool("NoButton") ? EMBF_NO : 0);
  mMessageText = in->getAttributeAsStringW("MessageText");
  IGUIElement::deserializeAttributes(in, options);
  // Comes last, so that the controls are rebuilt from the flags, message and base attributes just
  // read.
  refreshControls();
}

}  // namespace orvane::gui
