// Texture-related calls into the video driver. Without a driver (tests of
// the manager alone), textures are null textures.
#include "textureDriverAccess.h"

#include "orvane/IDevice.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::video {

bool textureDriverHasFeature(const IVideoDriver* driver, u32 bit) {
  return driver && driver->queryFeature(bit);
}

bool textureDriverHasOption(const IVideoDriver* driver, u32 option) {
  return driver && driver->getOption(option);
}

bool textureDriverHasContext(const IVideoDriver* driver) { return !driver || driver->hasGraphicsContext(); }

CTextureManager* textureDriverGetManager(const IVideoDriver* driver) {
  return driver ? driver->getTextureManager() : nullptr;
}

io::IFileSystem* textureDriverGetFileSystem(const IVideoDriver* driver) {
  return driver && driver->getDevice() ? driver->getDevice()->getFileSystem() : nullptr;
}

void textureDriverNotifyUpload(IVideoDriver* driver, ITexture* texture, u32 request, bool onMainThread) {
  // Only a driver with video storage needs to hear of uploads; the null
  // driver keeps none, so there is nobody to tell yet.
  (void)driver;
  (void)texture;
  (void)request;
  (void)onMainThread;
}

ITexturePtr textureDriverCreateTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc) {
  if (driver) return driver->addTexture(name, desc);
  return new CNullTexture(name, nullptr, desc);
}

bool textureDriverReinitializeTexture(IVideoDriver* driver, ITexture* texture, const STextureDesc& desc) {
  if (!texture) return false;
  if (driver) return driver->checkTextureCreation(texture->getName().c_str(), desc) && driver->reinitializeTexture(texture, desc);
  texture->reinitialize(desc, desc.PixelFormat, desc.Layout);
  return true;
}

}  // namespace orvane::video
