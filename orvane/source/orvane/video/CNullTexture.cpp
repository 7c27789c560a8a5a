// The null driver's texture: binding succeeds and marks the texture bound and
// its client data uploaded; there is no video memory to lock or read back.
#include "orvane/video/CNullTexture.h"

#include <algorithm>

namespace orvane::video {

namespace {
STextureDesc singleTexel() {
  STextureDesc desc;
  desc.Type = ETT_2D;
  desc.PixelFormat = 13;
  return desc;
}
}  // namespace

CNullTexture::CNullTexture(std::string name, IVideoDriver* driver, const STextureDesc& desc)
    : ITexture(std::move(name), driver, desc, desc.PixelFormat, desc.Layout) {}

CNullTexture::CNullTexture(std::string name) : CNullTexture(std::move(name), nullptr, singleTexel()) {}

bool CNullTexture::readBackImpl(u32, u32, u32, void*) { return false; }

bool CNullTexture::bindImpl(u32 request, u32) {
  ++mBindCount;
  mLastBindRequest = request;
  setFlags(ETF_BOUND, true);
  setFlags(ETF_BIND_FAILED, false);
  setDirtyFlags(ETDF_CLIENT_DATA, false);
  return true;
}

bool CNullTexture::releaseVideoImpl(u32, u32) {
  if (!isBound()) return false;
  setFlags(ETF_BOUND, false);
  return true;
}

void* CNullTexture::lockImpl(u32, u32, u32) { return nullptr; }

void CNullTexture::unlockImpl() {}

}  // namespace orvane::video
