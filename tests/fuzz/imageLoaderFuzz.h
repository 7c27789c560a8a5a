// The body of the image-reader fuzz targets: the input is a file for one
// loader of the texture manager (by its place in the list), read through
// its header step, into a texture made from that header (the data step),
// and as an image. Whatever loads is read whole. Nothing may crash, read
// outside the input or write outside what it allocated.
#pragma once

#include <cstdint>
#include <cstring>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "video/texturePixelFormat.h"
#include "tbx/core/assert.h"

inline int fuzzImageLoader(size_t slot, const uint8_t* data, size_t size, const char* name) {
  using namespace orvane;
  using namespace orvane::video;
  static const bool quiet = (tbx::SetAssertsEnabled(false), os::setLogLevel(ELL_NONE), true);
  (void)quiet;
  static CNullDriverPtr driver = new CNullDriver(nullptr);
  if (size > (1u << 22)) return 0;
  CTextureManager* manager = driver->getTextureManager();
  const IImageLoaderPtr& loader = manager->getLoaders()[slot];

  u8* block = new u8[size + 1];
  if (size > 0) std::memcpy(block, data, size);
  io::IReadFilePtr file = io::createMemoryReadFile(block, static_cast<u32>(size), name, true);
  volatile u8 sum = 0;
  STextureDesc desc;
  desc.PixelFormat = EPF_A8R8G8B8;
  if (loader->loadTextureHeader(file.get(), desc)) {
    desc.Usage = ETU_STATIC;
    if (ITexturePtr texture = manager->addTexture("fuzz", desc, false)) {
      if (loader->loadTextureData(file.get(), desc, texture.get())) {
        for (u32 face = 0; face < texture->getFaceCount(); ++face) {
          const u8* texels = static_cast<const u8*>(texture->getClientData(face, 0));
          for (u32 i = 0; texels && i < texture->getLevelDataSize(0); ++i) sum = static_cast<u8>(sum + texels[i]);
        }
      }
      manager->removeAll();
    }
  }
  if (CImagePtr image = loader->loadImage(file.get())) {
    const u8* pixels = image->getData();
    for (u32 i = 0; pixels && i < image->getDataSize(); ++i) sum = static_cast<u8>(sum + pixels[i]);
  }
  (void)sum;
  return 0;
}
