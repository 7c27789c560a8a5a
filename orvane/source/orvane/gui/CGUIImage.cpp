// The image: its texture drawn unscaled from the corner or stretched over
// the element, and its attributes.
#include "CGUIImage.h"

#include "GUIControlSupport.h"

#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/gui/IGUISkin.h"
#include "orvane/io/CAttributes.h"

namespace orvane::gui {

// An invisible image returns before the base class draw, so nothing that draw does happens either.
void CGUIImage::draw() {
  if (!isVisible()) return;
  const IGUISkinPtr skin = mEnvironment->getSkin();
  video::IVideoDriver* driver = mEnvironment->getVideoDriver();
  if (!mTexture) {
    if (skin) skin->drawRectangle(this, skin->getColor(EGDC_3D_DARK_SHADOW), mAbsoluteRect, &mAbsoluteClippingRect);
  } else {
    const core::rect<s32> source(0, 0, mTexture->getWidth(), mTexture->getHeight());
    // Unscaled, the texture keeps its own size from the element's corner. A 64 by 64 texture in a
    // 32 by 32 element reaches past it, and only the clipping rectangle cuts it off.
    const core::rect<s32> destination =
        mScaleImage ? mAbsoluteRect : core::rect<s32>(mAbsoluteRect.UpperLeftCorner, source.getSize());
    control::drawImage(driver, mTexture.get(), destination, source, &mAbsoluteClippingRect, mColor,
                       mUseAlphaChannel);
  }
  // Comes last so that what the base class draws lands on top of the image.
  IGUIElement::draw();
}

void CGUIImage::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  IGUIElement::serializeAttributes(out, options);
  out->addTexture("Texture", mTexture);
  out->addBool("UseAlphaChannel", mUseAlphaChannel);
  out->addColor("Color", mColor);
  out->addBool("ScaleImage", mScaleImage);
}

// The names must match those in serializeAttributes, or saved settings are lost on loading.
void CGUIImage::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  IGUIElement::deserializeAttributes(in, options);
  setImage(in->getAttributeAsTexture("Texture"));
  setUseAlphaChannel(in->getAttributeAsBool("UseAlphaChannel"));
  setColor(in->getAttributeAsColor("Color"));
  setScaleImage(in->getAttributeAsBool("ScaleImage"));
}

}  // namespace orvane::gui
