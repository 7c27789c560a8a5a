// A loader for the small DDS files the test texture converter writes: DXT1
// and DXT5 top levels only. The image loaders will take this over.
#pragma once

#include <cstring>
#include <string>

#include "orvane/video/IImageLoader.h"
#include "video/texturePixelFormat.h"

namespace orvane::video::test {

class CDDSTestLoader : public IImageLoader {
 public:
  bool isALoadableFileExtension(const char* fileName) const override {
    const std::string name = fileName ? fileName : "";
    // The name must be longer than the four characters of the extension, so "a.dds" passes and
    // ".dds" alone does not. The comparison is case sensitive, so "a.DDS" fails.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".dds") == 0;
  }
  bool isALoadableFileFormat(io::IReadFile* file) const override {
    // Reads from the file's current position and leaves it moved on; loadTextureHeader seeks to
    // the start itself.
    char magic[4] = {};
    return file->read(magic, 4) == 4 && std::memcmp(magic, "DDS ", 4) == 0;
  }
  bool supportsTextureLoading() const override { return true; }
  bool supportsImageLoading() const override { return false; }
  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    u8 header[128];
    if (!file->seek(0) || file->read(header, 128) != 128 || std::memcmp(header, "DDS ", 4) != 0) return false;
    desc.Type = ETT_2D;
    desc.Height = word(header + 12);
    desc.Width = word(header + 16);
    desc.HasMipmaps = 0;
    if (std::memcmp(header + 84, "DXT1", 4) == 0)
      desc.PixelFormat = pixel_format::EPF_COMPRESSED_RGB_S3TC_DXT1;
    else if (std::memcmp(header + 84, "DXT5", 4) == 0)
      desc.PixelFormat = pixel_format::EPF_COMPRESSED_RGBA_S3TC_DXT5;
    else
      return false;
    // desc is already filled in when this check fails. A 4 x 4 DXT1 image is one block of 8 bytes,
    // so its file needs at least 136 bytes.
    return desc.Width > 0 && desc.Height > 0 && u32(file->getSize()) >= 128 + levelSize(desc);
  }
  bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const override {
    void* target = texture->lock(1, 0, 0);
    if (!target) return false;
    const u32 size = levelSize(desc);
    // The texture is unlocked below whether or not the read was complete.
    const bool ok = file->seek(128) && file->read(target, size) == s32(size);
    texture->unlock();
    return ok;
  }

 private:
  // Joins four bytes lowest first, whatever the machine's byte order: 0, 1, 0, 0 gives 256.
  static u32 word(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
  static u32 levelSize(const STextureDesc& desc) {
    return pixel_format::computeSize(desc.PixelFormat, desc.Width, desc.Height);
  }
};

}  // namespace orvane::video::test
