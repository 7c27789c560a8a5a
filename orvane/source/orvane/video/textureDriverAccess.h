// What textures and the texture manager ask of the video driver, in one place:
// its feature bits, options, texture manager, and texture creation.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/video/ITexture.h"

namespace orvane::io {
class IFileSystem;
}

namespace orvane::video {

class CTextureManager;
class IVideoDriver;

bool textureDriverHasFeature(const IVideoDriver* driver, u32 bit);
bool textureDriverHasOption(const IVideoDriver* driver, u32 option);
// Whether texture data can reach the driver now; true without a driver.
bool textureDriverHasContext(const IVideoDriver* driver);
CTextureManager* textureDriverGetManager(const IVideoDriver* driver);
// The file system of the driver's engine device; null without one.
io::IFileSystem* textureDriverGetFileSystem(const IVideoDriver* driver);
// The driver hears of a texture upload when it has the feature for it.
void textureDriverNotifyUpload(IVideoDriver* driver, ITexture* texture, u32 request, bool onMainThread);
// Null when the driver refuses the description. Without a driver, a null texture.
ITexturePtr textureDriverCreateTexture(IVideoDriver* driver, const char* name, const STextureDesc& desc);
bool textureDriverReinitializeTexture(IVideoDriver* driver, ITexture* texture, const STextureDesc& desc);

}  // namespace orvane::video
