// The GUI's push button: a plain button pressed while the left mouse button
// or an activation key is held and clicked on the release, or a push button
// that toggles on every click; it tells its parent of each click.
#pragma once

#include "orvane/gui/IGUIButton.h"

namespace orvane::gui {

// Holds the state of one button and the resources for its faces. Events change mPressed through
// setPressed, which stamps mClickTime with it, and draw picks the normal or pressed image and
// sprite from that state. The setters defined inline only store their value, while those for
// images and sprites also apply fallbacks, so their call order matters: the bank comes before the
// sprites.
class CGUIButton : public IGUIButton {
 public:
  CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
             bool noClip = false);
  ~CGUIButton() override;

  void setOverrideFont(const IGUIFontPtr& font) override { mOverrideFont = font; }
  void setImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) override;
  void setImage(const video::ITexturePtr& image) override;
  void setPressedImage(const video::ITexturePtr& image, const core::rect<s32>& imageRect) override;
  void setPressedImage(const video::ITexturePtr& image) override;
  void setSpriteBank(const IGUISpriteBankPtr& bank) override { mSpriteBank = bank; }
  void setSprite(EGUIButtonState state, s32 index, video::SColor color, bool loop) override;
  // Changing the mode leaves the current pressed state alone.
  void setIsPushButton(bool isPushButton) override { mIsPushButton = isPushButton; }
  bool isPushButton() const override { return mIsPushButton; }
  // Changes the state without posting a click; only OnEvent does that.
  void setPressed(bool pressed) override;
  bool isPressed() const override { return mPressed; }
  void setUseAlphaChannel(bool use) override { mUseAlphaChannel = use; }
  bool isAlphaChannelUsed() const override { return mUseAlphaChannel; }
  void setDrawBorder(bool border) override { mDrawBorder = border; }
  bool isDrawingBorder() const override { return mDrawBorder; }
  void setScaleImage(bool scale) override { mScaleImage = scale; }
  bool isScalingImage() const override { return mScaleImage; }

  bool OnEvent(const tbx::CoreEvent& event) override;
  void draw() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  u32 getClickTime() const { return mClickTime; }
  const video::ITexturePtr& getImage() const { return mImage; }
  const core::rect<s32>& getImageRect() const { return mImageRect; }
  const video::ITexturePtr& getPressedImage() const { return mPressedImage; }
  const core::rect<s32>& getPressedImageRect() const { return mPressedImageRect; }

  struct SSprite {
    // -1 means that the slot has no sprite.
    s32 Index = -1;
    video::SColor Color{0};
    bool Loop = false;
  };
  // A state out of range gives the first slot, so the reference is always valid.
  const SSprite& getSprite(u32 state) const { return mSprites[state < EGBS_COUNT ? state : 0]; }

 private:
  void postClick();
  void drawFace(const video::ITexturePtr& image, const core::rect<s32>& source, bool shift, u32 sprite,
                const core::position2d<s32>& center);

  bool mPressed = false;
  bool mIsPushButton = false;
  bool mUseAlphaChannel = false;
  bool mDrawBorder = true;
  bool mScaleImage = false;
  // Time of the last real change of mPressed, stamped on going down and on coming up alike.
  u32 mClickTime = 0;
  IGUISpriteBankPtr mSpriteBank;
  IGUIFontPtr mOverrideFont;
  // Indexed by EGUIButtonState. draw uses only the slots for button up and button down.
  SSprite mSprites[EGBS_COUNT];
  video::ITexturePtr mImage;
  // The part of the texture to draw, in the texture's own pixels rather than in screen
  // coordinates.
  core::rect<s32> mImageRect;
  // May share the texture of mImage, as setImage fills it while it is empty; draw then shifts the
  // image to show the press.
  video::ITexturePtr mPressedImage;
  core::rect<s32> mPressedImageRect;
};

}  // namespace orvane::gui
