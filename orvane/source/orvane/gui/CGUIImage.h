// The GUI's image: one texture at its own size or stretched over the
// element, tinted; a dark rectangle without one.
#pragma once

#include "orvane/gui/IGUIImage.h"

namespace orvane::gui {

// The setters only store values and draw reads them afresh, so a change shows at the next draw.
// Setting a texture does not resize the element.
class CGUIImage : public IGUIImage {
 public:
  CGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIImage(environment, parent, id, rectangle) {}

  // A null texture is allowed: draw then fills the rectangle instead.
  void setImage(const video::ITexturePtr& texture) override { mTexture = texture; }
  void setColor(video::SColor color) override { mColor = color; }
  void setScaleImage(bool scale) override { mScaleImage = scale; }
  void setUseAlphaChannel(bool use) override { mUseAlphaChannel = use; }
  bool isImageScaled() const override { return mScaleImage; }
  bool isAlphaChannelUsed() const override { return mUseAlphaChannel; }

  void draw() override;
  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in,
                             const io::SAttributeExchangeOptions* options = nullptr) override;

  const video::ITexturePtr& getImage() const { return mTexture; }
  video::SColor getColor() const { return mColor; }

 private:
  // Opaque white, the neutral value for a tint.
  video::SColor mColor{255, 255, 255, 255};
  video::ITexturePtr mTexture;
  // The texture's alpha is not asked for until setUseAlphaChannel turns it on.
  bool mUseAlphaChannel = false;
  // Off, so the texture's size rather than the element's decides the area drawn.
  bool mScaleImage = false;
};

}  // namespace orvane::gui
