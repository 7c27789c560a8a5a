// What the extension library asks of the render-target manager: textures of
// attachments and outputs by name, outputs' frame buffers, and pooled
// temporary outputs.
#pragma once

#include "cpputils/FixedString.h"
#include "orvane/core/dimension2d.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/ITexture.h"

namespace comext {

class IRTDelegate {
 public:
  virtual ~IRTDelegate() = default;
  // The texture of an attachment; empty when there is none or it is a render
  // buffer.
  virtual orvane::video::ITexturePtr getRTATexture(const FixedString& attachmentName) = 0;
  // The texture of an output's "Color" or "Depth" attachment; empty (logged)
  // for a missing output or another selector.
  virtual orvane::video::ITexturePtr getTextureFrom(const FixedString& outputName,
                                                    const FixedString& selector) = 0;
  // An output's frame buffer; empty when there is no such output.
  virtual orvane::video::IRenderTargetPtr getRTOFrameBuffer(const FixedString& outputName) = 0;
  // A temporary output of the size, colour attachment type and format, and
  // depth attachment type and format (type 3: none), in use until released.
  // Its name goes to outputName.
  virtual orvane::video::IRenderTargetPtr acquireTempRTO(const orvane::core::dimension2d<orvane::s32>& size,
                                                         orvane::u32 colorType, orvane::u32 colorFormat,
                                                         orvane::u32 depthType, orvane::u32 depthFormat,
                                                         FixedString& outputName) = 0;
  // Hands a temporary back to its pool; an unknown name changes nothing.
  virtual void releaseTempRTO(const FixedString& outputName) = 0;
  virtual void releaseAllTempRTOs() = 0;
};

}  // namespace comext
