// The image's interface: one texture at its own size from the element's
// corner or stretched over it, tinted by a colour.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/gui/IGUIElement.h"
#include "orvane/video/ITexture.h"

namespace orvane::gui {

class IGUIImage : public IGUIElement {
 public:
  IGUIImage(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
      : IGUIElement(EGUIET_IMAGE, environment, parent, id, rectangle) {}

  // Null shows a dark rectangle.
  virtual void setImage(const video::ITexturePtr& texture) = 0;
  virtual void setColor(video::SColor color) = 0;
  virtual void setScaleImage(bool scale) = 0;
  virtual void setUseAlphaChannel(bool use) = 0;
  virtual bool isImageScaled() const = 0;
  virtual bool isAlphaChannelUsed() const = 0;
};

using IGUIImagePtr = boost::intrusive_ptr<IGUIImage>;

}  // namespace orvane::gui
