// TGA files (uncompressed and run-length, true colour and grey) loaded
// straight into a texture as "A8R8G8B8" texels. Everything read from the file
// is checked against the file's size before it is trusted.
#include <cctype>
#include <cstring>
#include <vector>

#include "orvane/io/IReadFile.h"
#include "orvane/video/IImageLoader.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

constexpr u32 kHeaderSize = 18;
constexpr u32 kFooterSize = 26;
constexpr char kFooterSignature[] = "TRUEVISION-XFILE.";
// Bigger than any texture a driver accepts; keeps a hostile header from
// asking for gigabytes.
constexpr u32 kMaxDimension = 16384;

struct STGAHeader {
  u8 IdLength;
  u8 ColorMapType;
  u8 ImageType;
  u16 ColorMapLength;
  u8 ColorMapEntrySize;
  u16 Width;
  u16 Height;
  u8 BitsPerPixel;
  u8 Descriptor;
};

u16 readU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

bool readHeader(io::IReadFile* file, STGAHeader& header) {
  u8 raw[kHeaderSize];
  if (!file->seek(0) || file->read(raw, kHeaderSize) != static_cast<s32>(kHeaderSize)) return false;
  header.IdLength = raw[0];
  header.ColorMapType = raw[1];
  header.ImageType = raw[2];
  header.ColorMapLength = readU16(raw + 5);
  header.ColorMapEntrySize = raw[7];
  header.Width = readU16(raw + 12);
  header.Height = readU16(raw + 14);
  header.BitsPerPixel = raw[16];
  header.Descriptor = raw[17];
  const bool grey = header.ImageType == 3 || header.ImageType == 11;
  const bool colour = header.ImageType == 2 || header.ImageType == 10;
  if (header.ColorMapType != 0 || (!grey && !colour)) return false;
  if (grey && header.BitsPerPixel != 8) return false;
  if (colour && header.BitsPerPixel != 24 && header.BitsPerPixel != 32) return false;
  if (header.Width == 0 || header.Height == 0 || header.Width > kMaxDimension ||
      header.Height > kMaxDimension)
    return false;
  // The texels must fit the file: a short file claiming a huge image would
  // otherwise have its texture allocated before the data runs out. Run-length
  // data needs at least one packet (a byte and one texel) per 128 texels.
  const u64 texels = u64(header.Width) * header.Height;
  const u64 bytes = header.BitsPerPixel / 8u;
  const u64 least = header.ImageType >= 9 ? (texels + 127) / 128 * (1 + bytes) : texels * bytes;
  return kHeaderSize + header.IdLength + least <= u64(file->getSize());
}

void writeTexel(u8* out, const u8* in, u32 bytes) {
  if (bytes == 1) {
    out[0] = out[1] = out[2] = in[0];
    out[3] = 255;
  } else {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
    out[3] = bytes == 4 ? in[3] : 255;
  }
}

class CImageLoaderTGA : public IImageLoader {
 public:
  bool isALoadableFileExtension(const char* fileName) const override {
    if (!fileName) return false;
    const size_t length = std::strlen(fileName);
    if (length < 4) return false;
    const char* extension = fileName + length - 4;
    const char expected[] = ".tga";
    for (int i = 0; i < 4; ++i)
      if (std::tolower(static_cast<unsigned char>(extension[i])) != expected[i]) return false;
    return true;
  }

  bool isALoadableFileFormat(io::IReadFile* file) const override {
    const s32 size = file ? file->getSize() : 0;
    if (size < static_cast<s32>(kHeaderSize + kFooterSize)) return false;
    char footer[kFooterSize];
    if (!file->seek(size - static_cast<s32>(kFooterSize)) ||
        file->read(footer, kFooterSize) != static_cast<s32>(kFooterSize))
      return false;
    return std::memcmp(footer + 8, kFooterSignature, sizeof(kFooterSignature)) == 0;
  }

  bool supportsTextureLoading() const override { return true; }
  bool supportsImageLoading() const override { return false; }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    STGAHeader header;
    if (!file || !readHeader(file, header)) return false;
    desc.Type = ETT_2D;
    desc.PixelFormat = pixel_format::EPF_A8R8G8B8;
    desc.Layout = ETL_LINEAR;
    desc.Width = header.Width;
    desc.Height = header.Height;
    desc.Depth = 1;
    desc.HasMipmaps = 0;
    return true;
  }

  bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const override {
    STGAHeader header;
    if (!file || !texture || !readHeader(file, header)) return false;
    if (desc.Width != header.Width || desc.Height != header.Height) return false;
    if (static_cast<u32>(texture->getWidth()) != header.Width ||
        static_cast<u32>(texture->getHeight()) != header.Height ||
        texture->getClientPixelFormat() != pixel_format::EPF_A8R8G8B8)
      return false;

    const u32 bytes = header.BitsPerPixel / 8;
    const u32 texels = static_cast<u32>(header.Width) * header.Height;
    const u32 colorMapBytes =
        header.ColorMapType ? header.ColorMapLength * ((header.ColorMapEntrySize + 7u) / 8u) : 0u;
    const s32 dataStart = static_cast<s32>(kHeaderSize + header.IdLength + colorMapBytes);
    const s32 available = file->getSize() - dataStart;
    if (available <= 0 || !file->seek(dataStart)) return false;
    const bool topDown = (header.Descriptor & 0x20) != 0;

    // Uncompressed 32-bit texels are already what the texture holds: read
    // them straight into it and put the rows in order there.
    if (header.ImageType == 2 && bytes == 4 && u64(available) >= u64(texels) * 4) {
      u8* target = static_cast<u8*>(texture->lock(1, 0, 0));
      if (!target) return false;
      const u32 row = u32(header.Width) * 4;
      const u32 pitch = texture->getPitch(0);
      bool read = true;
      if (pitch == row) {
        read = file->read(target, texels * 4) == s32(texels * 4);
      } else {
        for (u32 y = 0; y < header.Height && read; ++y) read = file->read(target + size_t(y) * pitch, row) == s32(row);
      }
      if (read && !topDown) {
        std::vector<u8> swap(row);
        for (u32 y = 0; y < header.Height / 2u; ++y) {
          u8* a = target + size_t(y) * pitch;
          u8* b = target + size_t(header.Height - 1 - y) * pitch;
          std::memcpy(swap.data(), a, row);
          std::memcpy(a, b, row);
          std::memcpy(b, swap.data(), row);
        }
      }
      texture->unlock();
      return read;
    }
    std::vector<u8> raw(static_cast<size_t>(available));
    if (file->read(raw.data(), static_cast<u32>(available)) != available) return false;

    std::vector<u8> texelsIn(static_cast<size_t>(texels) * bytes);
    if (header.ImageType >= 9) {
      size_t in = 0;
      size_t out = 0;
      while (out < texelsIn.size()) {
        if (in >= raw.size()) return false;
        const u8 packet = raw[in++];
        const size_t count = (packet & 0x7F) + 1u;
        if (out + count * bytes > texelsIn.size()) return false;
        if (packet & 0x80) {
          if (in + bytes > raw.size()) return false;
          for (size_t i = 0; i < count; ++i) std::memcpy(&texelsIn[out + i * bytes], &raw[in], bytes);
          in += bytes;
        } else {
          if (in + count * bytes > raw.size()) return false;
          std::memcpy(&texelsIn[out], &raw[in], count * bytes);
          in += count * bytes;
        }
        out += count * bytes;
      }
    } else {
      if (raw.size() < texelsIn.size()) return false;
      std::memcpy(texelsIn.data(), raw.data(), texelsIn.size());
    }

    u8* target = static_cast<u8*>(texture->lock(1, 0, 0));
    if (!target) return false;
    const u32 pitch = texture->getPitch(0);
    // Rows are stored bottom-up unless descriptor bit 5 says top-down.
    for (u32 y = 0; y < header.Height; ++y) {
      const u32 sourceRow = topDown ? y : header.Height - 1 - y;
      const u8* in = &texelsIn[static_cast<size_t>(sourceRow) * header.Width * bytes];
      u8* out = target + static_cast<size_t>(y) * pitch;
      for (u32 x = 0; x < header.Width; ++x) writeTexel(out + x * 4, in + x * bytes, bytes);
    }
    texture->unlock();
    return true;
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderTGA() { return new CImageLoaderTGA; }

}  // namespace orvane::video
