// The texture manager's image loaders and writers. A loader is chosen by a
// content test, then by an extension test; it reads a file either into a
// texture (header into a description, then the levels straight into the
// texture the manager made from it) or whole into an image. A writer is
// chosen by extension and stores an image or a texture's levels.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/io/IReadFile.h"
#include "orvane/io/IWriteFile.h"
#include "orvane/video/CImage.h"
#include "orvane/video/ITexture.h"

namespace orvane::video {

class IImageLoader : public IReferenceCounted {
 public:
  // The whole file name is matched (see each format).
  virtual bool canLoadFileExtension(const char* fileName) const = 0;
  // May move the file position; the caller puts it back.
  virtual bool canLoadFileFormat(io::IReadFile* file) const = 0;
  // The file as an image; null when it cannot be read (or images are not
  // supported).
  virtual CImagePtr loadImage(io::IReadFile* file) const = 0;
  virtual bool canLoadTexture() const { return true; }
  virtual bool canLoadImage() const { return true; }
  // Overwrites what the format defines of the caller's description (the
  // manager starts from 2D, "A8R8G8B8", linear, 1 x 1 x 1, no mipmaps).
  virtual bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const = 0;
  // Fills the texture, made from what loadTextureHeader wrote (desc), from
  // the file. A texture smaller than the file takes the file's levels of its
  // own size where the format stores them; its pixel format may differ from
  // the file's, every level is then converted.
  virtual bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const = 0;
};

using IImageLoaderPtr = boost::intrusive_ptr<IImageLoader>;

class IImageWriter : public IReferenceCounted {
 public:
  virtual bool canWriteFileExtension(const char* fileName) const = 0;
  // By default the image's levels (level 0, then the lower ones it holds)
  // go to writeTextureData as a 2D description.
  virtual bool writeImage(io::IWriteFile* file, const CImagePtr& image, u32 param) const;
  // levels holds one pointer per face and level, faces outer, each face's
  // levels from the largest down. param is format-specific (JPEG quality).
  virtual bool writeTextureData(io::IWriteFile* file, const STextureDesc& desc, const void* const* levels,
                                u8 levelCount, u32 param) const = 0;
  // By default the texture's client levels (one without mipmaps, six faces
  // for a cube map) go to writeTextureData; false for an empty texture.
  virtual bool writeTexture(io::IWriteFile* file, const ITexturePtr& texture, u32 param) const;
};

using IImageWriterPtr = boost::intrusive_ptr<IImageWriter>;

// The loaders, in the order the texture manager asks them.
IImageLoaderPtr createImageLoaderPVR();
IImageLoaderPtr createImageLoaderDDS();
IImageLoaderPtr createImageLoaderKTX();
IImageLoaderPtr createImageLoaderBMP();
IImageLoaderPtr createImageLoaderJPG();
IImageLoaderPtr createImageLoaderTGA();
IImageLoaderPtr createImageLoaderPNG();

// The writers, in the order the texture manager asks them.
IImageWriterPtr createImageWriterJPG();
IImageWriterPtr createImageWriterTGA();
IImageWriterPtr createImageWriterPNG();
IImageWriterPtr createImageWriterDDS();
IImageWriterPtr createImageWriterPVR();

}  // namespace orvane::video
