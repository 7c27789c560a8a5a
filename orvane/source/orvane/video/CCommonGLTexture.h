// The OpenGL driver's texture: the engine texture keeps the description, the
// sampling state and the host copy; this class owns the OpenGL texture
// object and turns the texture's dirty flags into OpenGL calls.
#pragma once

#include "CCommonGLDriver.h"

namespace orvane::video {

class CCommonGLDriver::CTexture : public ITexture {
 public:
  // desc is the validated description; the host copy keeps the format and
  // layout that were asked for.
  CTexture(std::string name, CCommonGLDriver* driver, const STextureDesc& desc, u32 requestedFormat,
           u32 requestedLayout);

  u32 getGLName() const { return mGLName; }
  bool getNeedsRebind() const { return mNeedsRebind.load(std::memory_order_relaxed); }
  CCommonGLDriver* getGLDriver() const { return mGLDriver; }

  // Applies dirty sampler parameters, then uploads dirty data; true when an
  // upload happened.
  bool commitChanges(bool allocate);
  // Uploads the dirty levels (allocating storage first when asked).
  bool upload(bool allocate);
  // The texture's compressed copy when automatic compression is on and
  // applies to it (logged either way, the size override set); null when the
  // texture's own levels are to be sent.
  ITexturePtr compressForUpload();
  // Sends the dirty sampler parameters of the texture bound on its target.
  void applyParameters();
  // Releases the OpenGL object (through a main-thread task when this thread
  // may not touch the unit table or has no context).
  void deleteGLTexture();

 protected:
  ~CTexture() override;

  bool readBackImpl(u32 pixelFormat, u32 face, u32 level, void* destination) override;
  bool bindImpl(u32 request, u32 option) override;
  bool releaseVideoImpl(u32 request, u32 option) override;
  // Mapping a level of a texture whose data lives only in OpenGL: gives it
  // host data again (reloaded from its file when the manager may, else fresh
  // zeroed memory) and answers the level's address.
  void* lockImpl(u32 mode, u32 face, u32 level) override;
  // OpenGL textures are never mapped in GPU memory.
  void unlockImpl() override;
  void* getVideoLockData() const override;
  bool generateMipmapsImpl() override;

 private:
  friend class CCommonGLDriver;

  // Binds for OpenGL calls: on the main thread through the last unit, else
  // straight on the target. Answers whether the bind was direct.
  bool bindForCall();
  // Undoes a direct bind: unbinds, marks for rebinding and flushes.
  void endDirectBind();
  // Bytes in the format used (0) and in the format asked for (1).
  void computeSizes(s64 (&sizes)[2]) const;
  bool hasNameInUnitTable() const;

  CCommonGLDriver* mGLDriver;
  u32 mGLName = 0;
  // Set when the texture was bound on a thread other than the main thread;
  // also at first, since a new texture may share the address of one the
  // unit table still names.
  std::atomic<bool> mNeedsRebind{true};
};

// The OpenGL target of a texture type and of a face of it.
GLenum getGLTextureTarget(u32 type);
GLenum getGLTextureBinding(u32 type);

}  // namespace orvane::video
