// The push button: its presses and clicks by mouse and keys, its faces
// drawn through the skin, and its attributes.
#include "CGUIButton.h"

#include "GUIControlSupport.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::gui {

namespace {

// Runs the button's press state and draws the face that matches it. OnEvent turns mouse and key
// input into calls of setPressed, and reports clicks to the parent through postClick; draw then
// reads the state and hands one image, source rectangle and sprite slot to drawFace. setPressed
// also stamps the time from which drawFace plays the sprite. The image setters let the pressed
// face fall back to the normal one, and loading attributes goes through those same setters. A null
// texture gives an empty source rectangle here.
core::rect<s32> buttonWholeTexture(const video::ITexturePtr& texture) {
  return texture ? core::rect<s32>(0, 0, texture->getWidth(), texture->getHeight()) : core::rect<s32>();
}

}  // namespace

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                       const core::rect<s32>& rectangle, bool noClip)
    : IGUIButton(environment, parent, id, rectangle) {
  setNotClipped(noClip);
  setTabStop(true);
  setTabOrder(-1);
}

CGUIButton::~CGUIButton() {
  mPressedImage = nullptr;
  mImage = nullptr;
  mOverrideFont = nullptr;
  mSpriteBank = nullptr;
}

void CGUIButton::setImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) {
  mImage = image;
  mImageRect = imageRect;
  // The first image also serves as the pressed face while none is set. It then stays: after
  // setImage(A) and setImage(B), the pressed face is still A until setPressedImage is called.
  if (!mPressedImage) setPressedImage(mImage, imageRect);
}

void CGUIButton::setImage(const video::ITexturePtr& image) {
  mImage = image;
  // A null image leaves the old rectangle in place, which does no harm because drawFace skips a
  // null image.
  if (image) mImageRect = buttonWholeTexture(image);
  if (!mPressedImage) setPressedImage(mImage);
}

void CGUIButton::setPressedImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) {
  mPressedImage = image;
  mPressedImageRect = imageRect;
}

void CGUIButton::setPressedImage(const video::ITexturePtr& image) {
  mPressedImage = image;
  if (image) mPressedImageRect = buttonWholeTexture(image);
}

void CGUIButton::setSprite(EGUIButtonState state, s32 index, video::SColor color, bool loop) {
  // Faces past the six have no slot.
  if (state >= EGBS_COUNT) return;
  // The bank must be set before the sprites. Without one the slot is switched off with -1, the
  // index that drawFace skips, and its colour and loop flag keep their values.
  if (mSpriteBank) {
    mSprites[state].Index = index;
    mSprites[state].Color = color;
    mSprites[state].Loop = loop;
  } else {
    mSprites[state].Index = -1;
  }
}

void CGUIButton::setPressed(bool pressed) {
  // A repeated call with the same state keeps the old click time, so a key press repeated while
  // the key is held doesn't restart the sprite animation.
  if (pressed == mPressed) return;
  mClickTime = os::getTime();
  mPressed = pressed;
}

void CGUIButton::postClick() { control::postToParent(this, EGEK_BUTTON_CLICKED); }

bool CGUIButton::OnEvent(const tbx::CoreEvent& event) {
  if (!isEnabled()) return IGUIElement::OnEvent(event);
  if (control::isGUIEvent(event)) {
    const GUIEvent& gui = control::asGUIEvent(event);
    // Losing the focus lets go of a plain button without a click, and a later mouse release finds
    // it unpressed. A push button keeps its toggled state.
    if (gui.Kind == EGEK_ELEMENT_FOCUS_LOST && gui.getCaller() == this && !mIsPushButton) setPressed(false);
    return mParent ? mParent->OnEvent(event) : false;
  }
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN: {
      if (control::asMouse(event).mButton != 0) break;
      // A press outside while the button has the focus makes it give up the focus and leave the
      // event unhandled.
      if (mEnvironment->hasFocus(this) && !isPointInside(control::mousePosition(event))) {
        mEnvironment->removeFocus(this);
        return false;
      }
      // A push button waits for the release to toggle, so nothing changes here for it.
      if (!mIsPushButton) setPressed(true);
      mEnvironment->setFocus(this);
      return true;
    }
    case tbx::IET_MOUSE_BTN_UP: {
      if (control::asMouse(event).mButton != 0) break;
      // Kept before setPressed changes the state, since the click decision below depends on it.
      const bool wasPressed = mPressed;
      if (!isPointInside(control::mousePosition(event))) {
        // Dragging off the button before the release cancels the press: the plain button comes up
        // and no click is posted.
        if (!mIsPushButton) setPressed(false);
        return true;
      }
      if (!mIsPushButton) {
        setPressed(false);
        // A release whose press began elsewhere posts no click. The state is changed first, so a
        // parent that asks isPressed while handling the click sees the new value.
        if (wasPressed) postClick();
      } else {
        setPressed(!mPressed);
        if (mPressed != wasPressed) postClick();
      }
      return true;
    }
    case tbx::IET_KEY_PRESSED: {
      const s32 key = control::asKey(event).mKeyCode;
      if (key == control::KEY_RETURN || key == control::KEY_ACTIVATE) {
        // With keys a push button toggles as the key goes down, unlike with the mouse, where it
        // toggles on the release. A plain button is only held down until the key comes up.
        setPressed(mIsPushButton ? !mPressed : true);
        return true;
      }
      if (key == control::KEY_CANCEL && mPressed && !mIsPushButton) {
        // Cancelling clears the state without a click, and the release of the activation key then
        // finds nothing pressed.
        setPressed(false);
        return true;
      }
      break;
    }
    case tbx::IET_KEY_RELEASED: {
      const s32 key = control::asKey(event).mKeyCode;
      if (!mPressed || (key != control::KEY_RETURN && key != control::KEY_ACTIVATE)) break;
      if (!mIsPushButton) setPressed(false);
      postClick();
      return true;
    }
    default:
      break;
  }
  return IGUIElement::OnEvent(event);
}

void CGUIButton::drawFace(const video::ITexturePtr& image, const core::rect<s32>& source, bool shift, u32 sprite,
                          const core::position2d<s32>& center) {
  if (image) {
    // Centres the source part on the button: around (50, 20) a 32 by 16 image starts at (34, 12),
    // or at (35, 13) when shifted.
    core::position2d<s32> corner(center.X - source.getWidth() / 2, center.Y - source.getHeight() / 2);
    if (shift) corner += core::position2d<s32>(1, 1);
    // A scaled image fills the whole button, so the shift has no effect on it.
    const core::rect<s32> destination = mScaleImage ? mAbsoluteRect : core::rect<s32>(corner, source.getSize());
    control::drawImage(mEnvironment->getVideoDriver(), image.get(), destination, source, &mAbsoluteClippingRect,
                       video::SColor(255, 255, 255, 255), mUseAlphaChannel);
  }
  const SSprite& s = mSprites[sprite];
  // Drawn after the image so that the sprite lies on top. The two times tell the bank how long the
  // current state has lasted.
  if (mSpriteBank && s.Index != -1)
    mSpriteBank->drawSprite(static_cast<u32>(s.Index), center, &mAbsoluteClippingRect, s.Color, mClickTime,
                            os::getTime(), s.Loop, true);
}

void CGUIButton::draw() {
  if (!isVisible()) return;
  // Without a skin the button has nothing to draw its panes and caption with.
  const IGUISkinPtr skin = mEnvironment->getSkin();
  if (skin) {
    const IGUIFontPtr font = mOverrideFont ? mOverrideFont : skin->getFont(EGDF_BUTTON);
    const core::position2d<s32> center = mAbsoluteRect.getCenter();
    if (mPressed) {
      if (mDrawBorder) skin->drawPressedButtonPane(this, mAbsoluteRect, &mAbsoluteClippingRect);
      // The image moves only if both faces show the same part of the same texture. A pressed image
      // of its own already makes the press visible.
      const bool shift = mPressedImage && mPressedImage == mImage && mPressedImageRect == mImageRect;
      drawFace(mPressedImage, mPressedImageRect, shift, EGBS_BUTTON_DOWN, center);
    } else {
      if (mDrawBorder) skin->drawButtonPane(this, mAbsoluteRect, &mAbsoluteClippingRect);
      drawFace(mImage, mImageRect, false, EGBS_BUTTON_UP, center);
    }
    if (!mText.empty() && font) {
      core::rect<s32> r = mAbsoluteRect;
      // Only the top edge moves, so the centre drops by half of that: a rectangle from 10 to 30
      // becomes 12 to 30, with its middle at 21 instead of 20.
      if (mPressed) r.UpperLeftCorner.Y += 2;
      font->draw(mText.c_str(), r, skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT), true, true,
                 &mAbsoluteClippingRect);
    }
  }
  IGUIElement::draw();
}

void CGUIButton::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addBool("PushButton", mIsPushButton);
  // For a plain button the pressed state lasts only while it is held, so it isn't stored, and
  // loading resets it to false.
  if (mIsPushButton) out->addBool("Pressed", mPressed);
  out->addTexture("Image", mImage);
  out->addRect("ImageRect", mImageRect);
  out->addTexture("PressedImage", mPressedImage);
  out->addRect("PressedImageRect", mPressedImageRect);
  out->addBool("Border", mDrawBorder);
  out->addBool("UseAlphaChannel", mUseAlphaChannel);
}

void CGUIButton::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  mIsPushButton = in->getAttributeAsBool("PushButton");
  mPressed = mIsPushButton ? in->getAttributeAsBool("Pressed") : false;
  const core::rect<s32> imageRect = in->getAttributeAsRect("ImageRect");
  // Without a proper stored rectangle the overload that takes the whole texture is used.
  if (control::isProperRect(imageRect))
    setImage(in->getAttributeAsTexture("Image"), imageRect);
  else
    setImage(in->getAttributeAsTexture("Image"));
  // The pressed face is read after the normal one, because setImage may fill an empty pressed face
  // and the stored values have to win.
  const core::rect<s32> pressedRect = in->getAttributeAsRect("PressedImageRect");
  if (control::isProperRect(pressedRect))
    setPressedImage(in->getAttributeAsTexture("PressedImage"), pressedRect);
  else
    setPressedImage(in->getAttributeAsTexture("PressedImage"));
  setDrawBorder(in->getAttributeAsBool("Border"));
  mUseAlphaChannel = in->getAttributeAsBool("UseAlphaChannel");
  updateAbsoluteRect();
}

}  // namespace orvane::gui
