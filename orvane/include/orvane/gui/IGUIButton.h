// The push button's interface: a caption, image or sprite face that reports
// clicks to its parent, and as a push button stays down until clicked again.
#pragma once

#include "orvane/core/rect.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/gui/IGUIFont.h"
#include "orvane/gui/IGUISpriteBank.h"
#include "orvane/video/ITexture.h"

namespace orvane::gui {

// The button's faces, each of which may keep its own sprite; the button
// draws those of the first two.
enum EGUIButtonState : u8 {
  EGBS_BUTTON_UP = 0,
  EGBS_BUTTON_DOWN,
  EGBS_BUTTON_MOUSE_OVER,
  EGBS_BUTTON_MOUSE_OFF,
  EGBS_BUTTON_FOCUSED,
  EGBS_BUTTON_NOT_FOCUSED,
  EGBS_COUNT,
};

class IGUIButton : public IGUIElement {
 public:
  IGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_BUTTON, environment, parent, id, rectangle) {}

  // Null removes the override.
  virtual void setOverrideFont(const IGUIFontPtr& font) = 0;
  // The image of the released face and the part of it shown; a button
  // without a pressed image shows the same on its pressed face.
  virtual void setImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) = 0;
  // The same with the whole texture.
  virtual void setImage(const video::ITexturePtr& image) {
    setImage(image, image ? core::rect<s32>(0, 0, image->getWidth(), image->getHeight()) : core::rect<s32>());
  }
  virtual void setPressedImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) = 0;
  virtual void setPressedImage(const video::ITexturePtr& image) {
    setPressedImage(image,
                    image ? core::rect<s32>(0, 0, image->getWidth(), image->getHeight()) : core::rect<s32>());
  }
  virtual void setSpriteBank(const IGUISpriteBankPtr& bank) = 0;
  // Index -1 shows no sprite on that face.
  virtual void setSprite(EGUIButtonState state, s32 index, video::SColor color, bool loop) = 0;
  virtual void setIsPushButton(bool isPushButton) = 0;
  void setPushButton(bool isPushButton) { setIsPushButton(isPushButton); }
  virtual bool isPushButton() const = 0;
  virtual void setPressed(bool pressed) = 0;
  virtual bool isPressed() const = 0;
  virtual void setUseAlphaChannel(bool use) = 0;
  virtual bool isAlphaChannelUsed() const = 0;
  bool getUseAlphaChannel() const { return isAlphaChannelUsed(); }
  virtual void setDrawBorder(bool border) = 0;
  virtual bool isDrawingBorder() const = 0;
  bool getDrawBorder() const { return isDrawingBorder(); }
  // Stretches the image over the whole button instead of centring it.
  virtual void setScaleImage(bool scale) = 0;
  virtual bool isScalingImage() const = 0;
};

using IGUIButtonPtr = boost::intrusive_ptr<IGUIButton>;

}  // namespace orvane::gui
