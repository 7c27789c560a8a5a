// Render targets: what every target has (size, viewport, scissor,
// multisampling mode) and the frame-buffer target with its depth, stencil and
// colour attachment slots. The concrete driver supplies bind and unbind.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/position2d.h"
#include "orvane/core/rect.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class IVideoDriver;

enum E_MULTISAMPLING_MODE : u16 {
  EMM_NONE = 0,
  EMM_2X = 1,
  EMM_4X = 2,
  EMM_4XR = 3,
  EMM_8X = 4,
  EMM_16X = 5,
  // Only when creating targets: the mode of the window surface.
  EMM_INHERITED = 6,
  EMM_UNKNOWN = 255,
};

// "None" ... "16X", "Inherited"; "unknown" for anything else.
const char* getMultisamplingModeName(u32 mode);
// Samples per mode: 0, 2, 4, 4, 8, 16; 0 for anything else.
u32 getMultisamplingSamples(u32 mode);
// Keeps 0 to 5, gives EMM_UNKNOWN for anything else.
E_MULTISAMPLING_MODE toMultisamplingMode(s32 value);

enum E_ATTACHMENT_TYPE : u8 {
  EAT_DEPTH = 0,
  EAT_STENCIL = 1,
  EAT_COLOR = 2,
  EAT_DEPTH_STENCIL = 3,
};

// "Depth", "Stencil", "Color", "Depth+Stencil"; "unknown" otherwise.
const char* getAttachmentTypeName(u32 type);
// "Position X", "Negative X", ... "Negative Z"; "unknown" otherwise.
const char* getCubeFaceName(u32 face);

// A render buffer made by the concrete driver: an attachment that is not a
// texture (it cannot be sampled).
class IRenderBuffer : public virtual IReferenceCounted {
 public:
  IRenderBuffer(u8 pixelFormat, const core::dimension2d<s32>& size)
      : mPixelFormat(pixelFormat), mSize(size) {}

  u8 getPixelFormat() const { return mPixelFormat; }
  const core::dimension2d<s32>& getSize() const { return mSize; }

 private:
  u8 mPixelFormat;
  core::dimension2d<s32> mSize;
};

using IRenderBufferPtr = boost::intrusive_ptr<IRenderBuffer>;

class IRenderTarget : public virtual IReferenceCounted {
 public:
  IRenderTarget(IVideoDriver* driver, const core::dimension2d<s32>& size, E_MULTISAMPLING_MODE mode);
  IRenderTarget(const IRenderTarget&) = delete;
  IRenderTarget& operator=(const IRenderTarget&) = delete;

  IVideoDriver* getDriver() const { return mDriver; }
  const core::dimension2d<s32>& getSize() const { return mSize; }
  const core::rect<s32>& getViewport() const { return mViewport; }
  const core::rect<s32>& getScissor() const { return mScissor; }
  bool getScissorTest() const { return mScissorTest; }
  E_MULTISAMPLING_MODE getMultisamplingMode() const {
    return static_cast<E_MULTISAMPLING_MODE>(mMultisamplingMode);
  }
  // Set after construction and every attachment change: the driver binds the
  // target again even when it is already bound.
  bool needsRebind() const { return mRebind; }
  void setRebind(bool rebind) { mRebind = rebind; }

  // The rectangle is clamped into the target first.
  void setViewport(const core::rect<s32>& viewport);
  void setScissor(const core::rect<s32>& scissor);
  void setScissorTest(bool enable);

  // Window surfaces: where the target sits in its window. Origin and margins
  // all 0 mean the target fills the window.
  const core::position2d<s32>& getSurfaceOrigin() const { return mSurfaceOrigin; }
  const core::dimension2d<s32>& getSurfaceMargins() const { return mSurfaceMargins; }
  void setSurfacePlacement(const core::position2d<s32>& origin, const core::dimension2d<s32>& margins) {
    mSurfaceOrigin = origin;
    mSurfaceMargins = margins;
  }
  // A window target follows its window's size (the driver's onResize).
  void setSize(const core::dimension2d<s32>& size) { mSize = size; }
  // The rotation of a window surface against the caller's view: 0 to 3 for
  // 0, 90, 180 and 270 degrees.
  u8 getOrientation() const { return mOrientation; }
  // A quarter turn more or less swaps width and height, and the axes of the
  // viewport and scissor rectangle, which are kept in the caller's view.
  void setOrientation(u8 orientation);

  // Makes the target the API's output.
  virtual void bind() = 0;
  // The target stops being the output: poppedWindowTarget is the driver's
  // flag, next the target bound instead (may be null), event the analyzer's
  // event number.
  virtual void unbind(bool poppedWindowTarget, IRenderTarget* next, u32 event) = 0;

  // x1, y1 at most the size, x0, y0 at least 0, and never beyond x1, y1.
  core::rect<s32> clampToSize(const core::rect<s32>& r) const;

 protected:
  ~IRenderTarget() override = default;

  IVideoDriver* mDriver;
  core::dimension2d<s32> mSize;
  core::rect<s32> mViewport;
  core::rect<s32> mScissor;
  u16 mMultisamplingMode;
  bool mScissorTest = false;
  bool mRebind = true;
  core::position2d<s32> mSurfaceOrigin{0, 0};
  core::dimension2d<s32> mSurfaceMargins{0, 0};
  u8 mOrientation = 0;

 private:
  bool isCurrent() const;
};

using IRenderTargetPtr = boost::intrusive_ptr<IRenderTarget>;

// One attachment slot. It holds one reference to its texture or render buffer.
struct SAttachment {
  enum E_KIND : u8 { EK_TEXTURE = 0, EK_RENDER_BUFFER = 1, EK_EMPTY = 255 };

  u8 Kind = EK_EMPTY;
  u8 Face = 0;
  u8 Level = 0;
  u8 Discardable = 0;
  ITexturePtr Texture;
  IRenderBufferPtr RenderBuffer;

  bool isEmpty() const { return Kind == EK_EMPTY; }
  // 62 (no format) when empty.
  u8 getPixelFormat() const;
  // The object held, for comparing slots.
  const void* getObject() const;
  void release();
};

class IFramebufferRenderTarget : public IRenderTarget {
 public:
  static constexpr u8 SLOT_DEPTH = 0;
  static constexpr u8 SLOT_STENCIL = 1;
  static constexpr u8 SLOT_COLOR0 = 2;
  static constexpr u8 MAX_COLOR_ATTACHMENTS = 4;
  static constexpr u8 NO_PIXEL_FORMAT = 62;
  // Index that appends a colour attachment (and, for depth and stencil,
  // refuses to replace a filled slot).
  static constexpr u8 APPEND = 255;

  IFramebufferRenderTarget(IVideoDriver* driver, E_MULTISAMPLING_MODE mode);

  bool setTexture(E_ATTACHMENT_TYPE type, const ITexturePtr& texture, u8 face = 0, u8 level = 0,
                  u8 colorIndex = APPEND);
  bool setRenderBuffer(E_ATTACHMENT_TYPE type, const IRenderBufferPtr& buffer, u8 colorIndex = APPEND,
                       bool discardable = false);

  // Depth or stencil: 1 when filled; colour: the colour count; depth+stencil:
  // 0 neither, 1 one or both with the same object, 2 both with different ones.
  u32 hasAttachment(E_ATTACHMENT_TYPE type) const;
  const SAttachment* getAttachment(E_ATTACHMENT_TYPE type, u32 index = 0) const;
  // The kind of a filled slot, 255 otherwise.
  u8 getAttachmentKind(E_ATTACHMENT_TYPE type, u32 index = 0) const;
  u8 getColorAttachmentCount() const { return mColorAttachmentCount; }

 protected:
  ~IFramebufferRenderTarget() override;

  // The slot to fill for the attachment, emptied; null (after an error line)
  // when the attachment does not fit the target.
  SAttachment* addAttachment(E_ATTACHMENT_TYPE type, u8 pixelFormat, const core::dimension2d<s32>& size,
                             const void* object, u8 colorIndex);

  SAttachment mSlots[2 + MAX_COLOR_ATTACHMENTS];
  u8 mColorAttachmentCount = 0;
};

using IFramebufferRenderTargetPtr = boost::intrusive_ptr<IFramebufferRenderTarget>;

}  // namespace orvane::video
