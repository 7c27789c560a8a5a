// The body of the image-reader fuzz targets: the input is a file for one
// loader of the texture manager (by its place in the list), read through
// its header step, into a texture made from that header (the data step),
// and as an image. Whatever loads is read whole; a loaded image is also read
// pixel by pixel, converted to R8G8B8A8, copied into 64 x 64 images and
// filled. Nothing may crash, read outside the input or write outside what it
// allocated.
#pragma once

#include <cstdint>
#include <cstring>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/CImage.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "video/texturePixelFormat.h"
#include "tbx/core/assert.h"

// The image operations that decoded images reach: every pixel read, the
// conversion to R8G8B8A8, rectangle copies into a 64 x 64 image of that
// format and into one of the image's own format with a mip chain (level 1
// too, where compressed blocks come from the same level), then a fill.
inline void exerciseImage(orvane::video::CImage& image, volatile orvane::u8& sum) {
  using namespace orvane;
  using namespace orvane::video;
  for (u32 y = 0; y < image.getHeight(); ++y)
    for (u32 x = 0; x < image.getWidth(); ++x) sum = static_cast<u8>(sum + image.getPixel(x, y).color);
  CImagePtr converted = new CImage(EPF_R8G8B8A8, image);
  if (const u8* pixels = converted->getData()) sum = static_cast<u8>(sum + pixels[converted->getDataSize() - 1]);
  const CImagePtr rgba = new CImage(EPF_R8G8B8A8, core::dimension2du(64, 64));
  const CImagePtr same = new CImage(image.getPixelFormat(), core::dimension2du(64, 64), true);
  const core::recti whole(0, 0, s32(image.getWidth() & 0x7FFFFFFF), s32(image.getHeight() & 0x7FFFFFFF));
  for (const core::position2di& at : {core::position2di(0, 0), core::position2di(-5, 3), core::position2di(16, -8)}) {
    image.copyTo(rgba, at, whole);
    image.copyTo(same, at, whole, nullptr, 1);
  }
  sum = static_cast<u8>(sum + rgba->getData()[64 * 64 * 4 - 1]);
  image.fill(SColor(255, 10, 20, 30));
}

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
      // Odd sizes load into a client copy made first, as the texture manager
      // makes one (files of the texture's own format then go in one
      // mapping); even ones into a texture without one.
      if (size % 2 == 1) {
        texture->lock(1, 0, 0);
        texture->unlock();
      }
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
    exerciseImage(*image, sum);
  }
  (void)sum;
  return 0;
}
