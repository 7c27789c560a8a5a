// The OpenGL driver's buffer: one to three OpenGL buffer objects (copies), so
// that a buffer rewritten every frame is written into a copy the GPU is not
// reading, with one set of stale byte ranges per copy.
#pragma once

#include <atomic>

#include "CCommonGLDriver.h"

namespace orvane::video {

class CCommonGLDriver::CBuffer : public IBuffer {
 public:
  // Bits of the bind state.
  enum : u32 {
    BIND_STATE_REBIND = 0x1,        // bound on another thread: bind again before use
    BIND_STATE_HOST_BLOCK = 0x2,    // the mapping is a temporary host block
    BIND_STATE_SCRATCH_BLOCK = 0x4, // ... taken from the thread's scratch heap
    BIND_STATE_USED = 0x8,          // drawn from since the copies last rotated
  };

  CBuffer(CCommonGLDriver* driver, const SBufferDescription& description);

  u32 getGLName(u32 copy) const;
  u8 getCurrentCopy() const { return mCurrentCopy; }
  u8 getNextCopy() const { return mNextCopy; }
  u32 getBindState() const { return mBindState.load(std::memory_order_relaxed); }
  bool creationFailed() const { return (getFlags() & EBF_DRIVER_STATE) != 0; }
  GLenum getTarget() const;

  // Uploads the current copy's stale ranges, or the whole host copy (flags:
  // 1 invalidate, 4 through a mapping).
  void update(u32 flags);
  // The name to bind now; moves to the next copy when this one was drawn
  // from since the last move.
  u32 selectCopy();
  // Makes the next copy current and answers its name's slot.
  u32& acquireNextCopy();
  void deleteGLBuffers();

 protected:
  ~CBuffer() override;

  void bindImpl(u32 a, u32 b) override;
  void unbindImpl(u32 reason, u32 b) override;
  void* mapImpl(E_BUFFER_ACCESS access, u32 offset, u32 size, u32 flags) override;
  void unmapImpl() override;
  // For a host-block mapping opened with EBMF_EXPLICIT_FLUSH this is what
  // reaches OpenGL: the range goes out with glBufferSubData, and the unmap
  // sends nothing more. For an OpenGL mapping it is glFlushMappedBufferRange.
  void flushMappedRangeImpl(u32 offset, u32 size) override;
  bool transferImpl(u32, u32) override { return false; }
  bool createBufferImpl(IBufferPtr& out, const SBufferDescription& description) const override;
  void uploadRangeImpl(u32 offset, u32 size, const void* data, u32 uploadFlags, u32 reserved) override;
  void updateImpl(CDirtyRangeSet& ranges, u32 gap, u32 uploadFlags) override;

 private:
  friend class CCommonGLDriver;

  // Binds name for OpenGL calls; answers whether it was bound directly
  // (off the main thread), to be undone by endDirectBind.
  bool bindForCall(u32 name);
  void endDirectBind();
  // Records a range as stale in every copy.
  void addStaleRange(u32 offset, u32 size);
  void uploadDirtyRanges(u32 flags);
  void freeHostBlock();

  CCommonGLDriver* mGLDriver;
  u32 mGLNames[ORVANE_MAX_HOST_BUFFER_COUNT] = {};
  u8 mCurrentCopy = 0;
  u8 mNextCopy = 0;
  // The bytes each copy still lacks.
  CDirtyRangeSet mDirtyRanges[ORVANE_MAX_HOST_BUFFER_COUNT];
  std::atomic<u32> mBindState{0};
  u8* mHostBlock = nullptr;
  bool mExplicitFlush = false;
};

}  // namespace orvane::video
