// The OpenGL driver's off-screen render targets and render buffers: frame
// buffers built from the target's attachment slots on first bind, attachments
// discarded when a target is left, multisampled targets resolved into their
// textures by a blit, and render-buffer storage with its memory counters.
#pragma once

#include "CCommonGLDriver.h"

namespace orvane::video {

class CCommonGLDriver::CRenderBuffer : public IRenderBuffer {
 public:
  // The name a render buffer keeps once its storage was given up for good:
  // createGLRenderBuffer never makes storage for it again.
  static constexpr u32 NO_STORAGE = ~0u;
  // Bit 28 of the formats word: made without a requested format.
  static constexpr u32 UNREQUESTED_FLAG = 1u << 28;

  // usedFormat is what OpenGL stores, requestedFormat what the caller asked
  // for (EPF_UNKNOWN: nothing asked for). samples above 1: multisampled.
  CRenderBuffer(CCommonGLDriver* driver, u8 usedFormat, u8 requestedFormat, const core::dimension2d<s32>& size,
                u32 samples);

  u32 getGLName() const { return mGLName; }
  u8 getRequestedFormat() const { return static_cast<u8>((mFormats >> 8) & 0xFF); }
  u32 getSamples() const { return mSamples; }
  // Storage exists.
  bool isReady() const { return mGLName != 0 && mGLName != NO_STORAGE; }
  // Makes the storage when there is none yet; the calling thread owns the
  // context.
  void createGLRenderBuffer();
  // Gives the storage (and its counted bytes) back and keeps `name` as the
  // name: 0 lets the next use make storage again, NO_STORAGE does not.
  void releaseStorage(u32 name);

 protected:
  ~CRenderBuffer() override;

 private:
  friend class CCommonGLDriver;

  CCommonGLDriver* mGLDriver;
  // Bits 0-7 the format used, 8-15 the format requested, bit 28
  // UNREQUESTED_FLAG.
  u32 mFormats;
  u32 mSamples;
  u32 mGLName = 0;
};

using CGLRenderBufferPtr = boost::intrusive_ptr<CCommonGLDriver::CRenderBuffer>;

class CCommonGLDriver::CTextureRenderTarget : public IFramebufferRenderTarget {
 public:
  // Attach flags: the multisampled target asks for textures resolved later
  // (1) and for the resolve frame buffer being built (2).
  static constexpr u32 ATTACH_RESOLVED_LATER = 1;
  static constexpr u32 ATTACH_RESOLVE_FRAMEBUFFER = 2;

  explicit CTextureRenderTarget(CCommonGLDriver* driver, E_MULTISAMPLING_MODE mode = EMM_NONE);

  void bind() override;
  // Leaving the target: poppedWindowTarget says whether its contents may be
  // discarded, next is the target bound instead (may be null).
  void unbind(bool poppedWindowTarget, IRenderTarget* next, u32 event) override;

  u32 getGLFramebuffer() const { return mFramebuffer; }
  bool getNeedsAttachFlag() const { return mNeedsAttach; }
  // Whether the attachments must be attached again: the flag, or an
  // attachment whose object has no OpenGL storage yet (the flag is then
  // raised).
  bool needsAttach();
  // Binds the frame buffer `name` at target (making one when name is 0),
  // attaching every slot first when `attach` is set; answers the name.
  u32 buildFrameBuffer(GLenum target, u32 name, u32 flags, bool attach);
  // Invalidates what need not survive the target: colour slots marked
  // discardable that `next` does not share, depth and stencil marked so or
  // never written. Without `discard` only a missed opportunity is recorded.
  void discardAttachments(bool discard, const IRenderTarget* next);

 protected:
  ~CTextureRenderTarget() override;

  // Attaches one slot to the frame buffer bound at target.
  virtual void attachImpl(GLenum target, GLenum attachmentPoint, SAttachment& attachment, u32 flags);
  // Finishes rendering into the target.
  virtual void resolveImpl(bool discard, const IRenderTarget* next);
  // The plain bind; also what a multisampled target does while the analyzer
  // captures.
  void bindPlain();
  // Front faces wound the other way while rendering into a texture.
  void flipFrontFace();
  // Releases frame-buffer names now, or through a task on the context's
  // thread.
  void releaseFramebuffers(const u32* names, u32 count);

  CCommonGLDriver* mGLDriver;
  u32 mFramebuffer = 0;
  bool mNeedsAttach = true;
};

class CCommonGLDriver::CMultisampleRenderTarget : public CTextureRenderTarget {
 public:
  // mode 1 to 5; the samples are the mode's count or the driver's maximum,
  // whichever is smaller.
  CMultisampleRenderTarget(CCommonGLDriver* driver, E_MULTISAMPLING_MODE mode);

  void bind() override;
  u32 getSamples() const;
  u32 getResolveFramebuffer() const { return mResolveFramebuffer; }
  // The multisampled render buffer standing in for a slot (null before the
  // first bind).
  const CRenderBuffer* getCachedRenderBuffer(u32 slot) const {
    return slot < 2 + MAX_COLOR_ATTACHMENTS ? mCached[slot].get() : nullptr;
  }

 protected:
  ~CMultisampleRenderTarget() override;

  void attachImpl(GLenum target, GLenum attachmentPoint, SAttachment& attachment, u32 flags) override;
  void resolveImpl(bool discard, const IRenderTarget* next) override;

 private:
  bool bindsPlain() const { return mCaptureOption; }

  CGLRenderBufferPtr mCached[2 + MAX_COLOR_ATTACHMENTS];
  u32 mResolveFramebuffer = 0;
  bool mCaptureOption = false;
  bool mResolveNeedsAttach = true;
};

// The status text of an incomplete frame buffer; null for a status without
// one.
const char* getFramebufferStatusText(GLenum status);

}  // namespace orvane::video
