// The texture manager's image loaders: a content test and an extension test
// to pick one, a header read into a texture description and a data load
// straight into a texture's client memory.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/IReadFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class IImageLoader : public IReferenceCounted {
 public:
  virtual bool isALoadableFileExtension(const char* fileName) const = 0;
  // May move the file position; the caller puts it back.
  virtual bool isALoadableFileFormat(io::IReadFile* file) const = 0;
  // The file as an image; null when it cannot be read (or images are not
  // supported).
  virtual CImagePtr loadImage(io::IReadFile* file) const {
    (void)file;
    return nullptr;
  }
  virtual bool supportsTextureLoading() const = 0;
  virtual bool supportsImageLoading() const = 0;
  // Fills type, pixel format, layout, usage, size, depth and mipmaps.
  virtual bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const = 0;
  // Fills the texture's client data (locking it) from the file, which must
  // describe what desc says. A texture smaller than the file's top level
  // (dropped levels, proxies) takes the file's levels of its own sizes.
  virtual bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const = 0;
};

using IImageLoaderPtr = boost::intrusive_ptr<IImageLoader>;

// Uncompressed and run-length true-colour and grey TGA files, 8, 24 and 32
// bits a texel, to "A8R8G8B8" texels.
IImageLoaderPtr createImageLoaderTGA();

}  // namespace orvane::video
