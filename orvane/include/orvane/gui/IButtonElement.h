// The push button's interface: a text or image face that reports clicks, and
// as a push button stays down until pressed again.
#pragma once

#include "orvane/core/rect.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISpriteBank.h"
#include "orvane/video/ITexture.h"

namespace orvane::gui {

// The button's faces, each of which may show its own sprite.
enum EGUIButtonState : u8 {
  EGBS_BUTTON_UP = 0,
  EGBS_BUTTON_DOWN,
  EGBS_BUTTON_MOUSE_OVER,
  EGBS_BUTTON_MOUSE_OFF,
  EGBS_BUTTON_FOCUSED,
  EGBS_BUTTON_NOT_FOCUSED,
  EGBS_COUNT,
};

class IButtonElement : public IGUIElement {
 public:
  IButtonElement(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_BUTTON, environment, parent, id, rectangle) {}

  virtual void setOverrideFont(const IGUIFontPtr& font) = 0;
  // The image of the face that is up; the rectangle picks a part of it (an
  // empty one: the whole image).
  virtual void setImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) = 0;
  virtual void setPressedImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) = 0;
  virtual void setSpriteBank(const IGUISpriteBankPtr& bank) = 0;
  // Index -1 shows no sprite on that face.
  virtual void setSprite(EGUIButtonState state, s32 index, video::SColor color, bool loop) = 0;
  virtual void setIsPushButton(bool isPushButton) = 0;
  virtual bool isPushButton() const = 0;
  virtual void setPressed(bool pressed) = 0;
  virtual bool isPressed() const = 0;
  virtual void setUseAlphaChannel(bool use) = 0;
  virtual bool isAlphaChannelUsed() const = 0;
  virtual void setDrawBorder(bool border) = 0;
  virtual bool isDrawingBorder() const = 0;
  // Stretches the image over the whole button instead of centring it.
  virtual void setScaleImage(bool scale) = 0;
  virtual bool isScalingImage() const = 0;
};

using IButtonElementPtr = boost::intrusive_ptr<IButtonElement>;

}  // namespace orvane::gui
