// The null driver's texture: keeps no video copy; binding marks it bound and
// clean, so headless runs follow the texture's upload protocol.
#pragma once

#include "orvane/video/ITexture.h"

namespace orvane::video {

class CNullTexture : public ITexture {
 public:
  CNullTexture(std::string name, IVideoDriver* driver, const STextureDesc& desc);
  // A 1x1 "A8R8G8B8" 2D texture without a driver.
  explicit CNullTexture(std::string name);

  // What the concrete operations were asked, for tests of the upload protocol.
  u32 getBindCount() const { return mBindCount; }
  u32 getLastBindRequest() const { return mLastBindRequest; }

 protected:
  bool readBackImpl(u32 pixelFormat, u32 face, u32 level, void* destination) override;
  bool bindImpl(u32 request, u32 option) override;
  bool releaseVideoImpl(u32 request, u32 option) override;
  void* lockImpl(u32 mode, u32 face, u32 level) override;
  void unlockImpl() override;
  void* getVideoLockData() const override { return nullptr; }
  bool generateMipmapsImpl() override { return getMipmapCount() >= 2; }

 private:
  u32 mBindCount = 0;
  u32 mLastBindRequest = 0;
};

}  // namespace orvane::video
