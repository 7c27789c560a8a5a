// What the extension library asks of the render-target manager: textures of
// render targets by name, and temporary targets.
#pragma once

#include "cpputils/FixedString.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/ITexture.h"

namespace comext {

class IRTDelegate {
 public:
  virtual ~IRTDelegate() = default;
  // The texture of an RTA name; null when there is none.
  virtual orvane::video::ITexturePtr getTexture(const FixedString& rtaName) = 0;
  // The texture of one component ("Color", "Depth"...) of a render target.
  virtual orvane::video::ITexturePtr getTexture(const FixedString& target, const FixedString& component) = 0;
  virtual orvane::video::IRenderTargetPtr getRenderTarget(const FixedString& name) = 0;
  // A temporary render target of the size and the four format and attachment
  // codes of an RTO value; its name is returned.
  virtual FixedString getTemporaryRenderTarget(orvane::u32 width, orvane::u32 height, const orvane::u32 codes[4]) = 0;
  virtual void releaseTemporaryRenderTarget(const FixedString& name) = 0;
};

}  // namespace comext
