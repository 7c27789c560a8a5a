// The proxy video driver: shares the real driver's managers and lets it make
// buffers and textures; it draws nothing itself.
#include "orvane/video/CProxyVideoDriver.h"

#include "tbx/core/assert.h"

namespace orvane::video {

// The base class gets the bare pointer to draw the shared managers from, while mRealDriver holds
// the smart pointer that the forwarding methods below call through.
CProxyVideoDriver::CProxyVideoDriver(const IVideoDriverPtr& realDriver)
    : IVideoDriver(realDriver.get()), mRealDriver(realDriver) {}

CProxyVideoDriver::~CProxyVideoDriver() { mRealDriver = nullptr; }

// Unlike the other forwarding methods, this one tests mRealDriver and reports false when it is
// null; out is then left as it was.
bool CProxyVideoDriver::createBuffer(IBufferPtr& out, const SBufferDescription& description) {
  TBX_ASSERT_MSG(mRealDriver, "px != 0");
  return mRealDriver && mRealDriver->createBuffer(out, description);
}

ITexturePtr CProxyVideoDriver::createTexture(const char* name, const STextureDesc& desc) {
  return mRealDriver->createTexture(name, desc);
}

bool CProxyVideoDriver::reinitializeTexture(ITexture* texture, const STextureDesc& desc) {
  return mRealDriver->reinitializeTexture(texture, desc);
}

u32 CProxyVideoDriver::getDriverType() const { return mRealDriver->getDriverType(); }

u8 CProxyVideoDriver::getColorFormat() const { return mRealDriver->getColorFormat(); }

// Refused without asking the real driver. The output is cleared first, so a caller that passes in
// an old target doesn't go on using it after the false result.
bool CProxyVideoDriver::createRenderTargetImpl(IRenderTargetPtr& out, const core::dimension2d<s32>&, u8,
                                               E_MULTISAMPLING_MODE) {
  out = nullptr;
  return false;
}

bool CProxyVideoDriver::createEmptyRenderTargetImpl(IRenderTargetPtr& out, E_MULTISAMPLING_MODE) {
  out = nullptr;
  return false;
}

bool CProxyVideoDriver::createQueryImpl(IQueryPtr& out, u8) {
  out = nullptr;
  return false;
}

}  // namespace orvane::video
