// The interface of a billboard: a quad that always faces the active camera,
// of a given size, shaded from a top colour to a bottom colour.
#pragma once

#include "orvane/core/SColor.h"
#include "orvane/core/dimension2d.h"

namespace orvane::scene {

class IBillboardSceneNode {
 public:
  virtual ~IBillboardSceneNode() = default;
  // Width and height; a 0 is stored as 1.
  virtual void setSize(const core::dimension2df& size) = 0;
  virtual const core::dimension2df& getSize() const = 0;
  // The colours reach the vertices at the next render.
  virtual void setColor(video::SColor top, video::SColor bottom) = 0;
  virtual void setColor(video::SColor color) = 0;
  virtual void getColor(video::SColor& top, video::SColor& bottom) const = 0;
};

}  // namespace orvane::scene
