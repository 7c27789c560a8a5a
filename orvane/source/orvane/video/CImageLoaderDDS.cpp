// DirectDraw Surface files: 2D, volume and complete cube-map textures with or
// without complete mip chains, block-compressed (named by a four-character
// code) or described by channel masks; read into textures (upper levels
// skipped for smaller textures) and DXT images, and written back.
#include <cstring>
#include <new>

#include "imageFileCommon.h"
#include "imageLevelReader.h"
#include "orvane/os.h"
#include "orvane/video/IImageLoader.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

using namespace image_file;

constexpr u32 kMagic = 0x20534444;  // "DDS "
constexpr u32 kHeaderSize = 124;
// The 4 magic bytes and the 124-byte header put the first pixel byte at offset 128.
constexpr u32 kDataOffset = 4 + kHeaderSize;

constexpr u32 kFlagDepth = 0x800000;
constexpr u32 kPixelFourCC = 0x4;
constexpr u32 kPixelRGB = 0x40;
constexpr u32 kPixelLuminance = 0x20000;
// Two bits, tested together: either one makes the reader use the alpha mask, and the writer sets
// both.
constexpr u32 kPixelAlpha = 0x3;
constexpr u32 kCaps2CubeMap = 0x200;
// Six bits, 0x400 to 0x8000, one for each cube face.
constexpr u32 kCaps2AllFaces = 0xFC00;
constexpr u32 kCaps2Volume = 0x200000;

// Packs the first character into the lowest byte, so "DXT1" becomes 0x31545844, the value a
// little-endian u32 read gives. Going through u8 keeps a character above 0x7F from sign-extending
// over the other bytes. It has to be constexpr because loadImage uses it in case labels.
constexpr u32 fourCC(const char (&code)[5]) {
  return u32(u8(code[0])) | u32(u8(code[1])) << 8 | u32(u8(code[2])) << 16 | u32(u8(code[3])) << 24;
}

// Pairs a file code with an engine format. Several codes may share a format, so the search by code
// gives one answer while the search by format depends on table order.
struct SCode {
  u32 Code;
  u32 Format;
};

// Every code the loader knows. The writer writes the first code of a format:
// "DXT3" and "DXT5" come before "DXT2" and "DXT4".
constexpr SCode kCodes[] = {
    {fourCC("DXT1"), EPF_COMPRESSED_RGBA_S3TC_DXT1},
    {fourCC("DXT3"), EPF_COMPRESSED_RGBA_S3TC_DXT3},
    {fourCC("DXT2"), EPF_COMPRESSED_RGBA_S3TC_DXT3},
    {fourCC("DXT5"), EPF_COMPRESSED_RGBA_S3TC_DXT5},
    {fourCC("DXT4"), EPF_COMPRESSED_RGBA_S3TC_DXT5},
    {fourCC("PTC2"), EPF_COMPRESSED_RGBA_PVRTC_2BPP},
    {fourCC("PTC4"), EPF_COMPRESSED_RGBA_PVRTC_4BPP},
    {fourCC("ETC0"), EPF_COMPRESSED_RGB8_ETC},
    {fourCC("ATC "), EPF_COMPRESSED_ATC_RGB},
    {fourCC("ATCA"), EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA},
    {fourCC("ATCI"), EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA},
    {fourCC("ATI1"), EPF_COMPRESSED_3DC_X},
    {fourCC("ATI2"), EPF_COMPRESSED_3DC_XY},
};

// The header's u32 words, indexed by header offset / 4.
struct SDDSHeader {
  // 31 words that start after the magic, so word n lies at file offset 4 + 4n; the pixel flags in
  // word 19, for example, are at byte 80.
  u32 Words[kHeaderSize / 4];
  u32 size() const { return Words[0]; }
  u32 flags() const { return Words[1]; }
  u32 height() const { return Words[2]; }
  u32 width() const { return Words[3]; }
  u32 depth() const { return Words[5]; }
  u32 mipCount() const { return Words[6]; }
  u32 pixelSize() const { return Words[18]; }
  u32 pixelFlags() const { return Words[19]; }
  u32 code() const { return Words[20]; }
  // Channels 0 to 3 are red, green, blue and alpha, in words 22 to 25.
  u32 mask(u32 i) const { return Words[22 + i]; }
  u32 caps2() const { return Words[27]; }
};

// Seeks to 4 and reads the header; false unless the size field equals what
// was read and the pixel-format size is 32.
bool readHeader(io::IReadFile* file, SDDSHeader& header) {
  u8 raw[kHeaderSize];
  if (!file->seek(4)) return false;
  const s32 read = file->read(raw, kHeaderSize);
  if (read < 8) return false;
  std::memset(header.Words, 0, sizeof(header.Words));
  // Words beyond a short read keep the zero from the memset. As the pixel-format size is word 18,
  // a header of fewer than 76 bytes leaves it zero and fails the test below.
  for (u32 i = 0; i < u32(read) / 4; ++i) header.Words[i] = readU32(raw + i * 4);
  return header.size() == u32(read) && header.pixelSize() == 32;
}

// The texture description of the header, or false after the message.
bool describe(io::IReadFile* file, const SDDSHeader& header, STextureDesc& desc) {
  // Shared by the texture and image paths, so both apply the same limits. It works from the header
  // words and the file size and does not move the file position.
  const char* name = file->getFileName();
  desc.Layout = ETL_LINEAR;
  // The cube flag is tested before the volume flag, so a header with both is taken as a cube map
  // and its depth is dropped below.
  if (header.caps2() & kCaps2CubeMap) {
    if ((header.caps2() & kCaps2AllFaces) != kCaps2AllFaces) {
      os::logf(ELL_ERROR, "loading %s: partial cube map not supported", name);
      return false;
    }
    desc.Type = ETT_CUBE_MAP;
  } else {
    desc.Type = (header.caps2() & kCaps2Volume) ? ETT_3D : ETT_2D;
  }
  desc.Width = header.width();
  desc.Height = header.height();
  // The depth word counts only when its flag is set. A flagged depth of zero is refused even for a
  // 2D file, because the zero test comes before depth is forced to 1 for other types.
  desc.Depth = (header.flags() & kFlagDepth) ? header.depth() : 1;
  if (desc.Width == 0 || desc.Height == 0 || desc.Depth == 0 || desc.Width > kMaxDimension ||
      desc.Height > kMaxDimension || desc.Depth > kMaxDimension)
    return false;
  if (desc.Type != ETT_3D) desc.Depth = 1;
  // Counts of 0 and 1 both mean a single level, so neither is compared with the full chain length.
  desc.HasMipmaps = header.mipCount() > 1;
  if (desc.HasMipmaps) {
    const u32 expected = getFullChainLength(desc.Width, desc.Height, desc.Depth);
    if (header.mipCount() != expected) {
      os::logf(ELL_ERROR, "loading %s: only complete mipmap chains are supported; expected %u, got %u", name,
               expected, header.mipCount());
      return false;
    }
  }
  if (header.pixelFlags() & kPixelFourCC) {
    const u32 code = header.code();
    desc.PixelFormat = EPF_UNKNOWN;
    for (const SCode& c : kCodes)
      if (c.Code == code) desc.PixelFormat = c.Format;
    // Both codes are in kCodes, so the format is already known here; this test concerns the size
    // alone. A 256 x 128 texture passes and a 256 x 100 one is refused.
    if ((code == fourCC("PTC2") || code == fourCC("PTC4")) &&
        (!isPowerOfTwo(desc.Width) || !isPowerOfTwo(desc.Height))) {
      os::logf(ELL_ERROR, "loading %s: NPOT PVRTC tetures not supported", name);
      return false;
    }
    if (desc.PixelFormat == EPF_UNKNOWN) {
      os::logf(ELL_ERROR, "loading %s: unknown FourCC -- %c%c%c%c", name, char(code), char(code >> 8),
               char(code >> 16), char(code >> 24));
      return false;
    }
  } else {
    // A luminance file gives its one channel in the red mask. Copying it to green and blue makes
    // the search see three equal masks: a red mask of 0xFF is looked up as 0xFF, 0xFF, 0xFF.
    const bool luminance = (header.pixelFlags() & kPixelLuminance) != 0;
    const u32 red = header.mask(0);
    const u32 green = luminance ? red : header.mask(1);
    const u32 blue = luminance ? red : header.mask(2);
    const u32 alpha = (header.pixelFlags() & kPixelAlpha) ? header.mask(3) : 0;
    // All-zero masks describe no format (the search would answer the first
    // format without masks).
    desc.PixelFormat = (red | green | blue | alpha) ? pixel_format::findFormatByMasks(red, green, blue, alpha)
                                                    : EPF_UNKNOWN;
    if (desc.PixelFormat == EPF_UNKNOWN) {
      os::logf(ELL_ERROR, "loading %s: unknown pixel format (0x%08x, 0x%08x, 0x%08x, 0x%08x)", name, red, green,
               blue, alpha);
      return false;
    }
  }
  // Every face's chain must be in the file.
  const u64 faceBytes = pixel_format::computeMipChainSize64(desc.PixelFormat, desc.Width, desc.Height,
                                                            desc.Depth, u8(getFileLevelCount(desc)), false);
  // Sizes are kept in 64 bits until they are checked. One 256 x 256 DXT1 level takes 64 x 64
  // blocks of 8 bytes, 32768 in all; as a cube map that is 196608, so the file needs at least
  // 196736 bytes with its header. Extra bytes after the data are accepted.
  const u64 bytes = faceBytes * (desc.Type == ETT_CUBE_MAP ? 6 : 1);
  if (bytes == 0 || bytes > kMaxDecodedBytes || kDataOffset + bytes > u64(file->getSize())) {
    os::logf(ELL_ERROR, "loading %s: read error", name);
    return false;
  }
  return true;
}

// Declares no fields, so nothing carries over between calls: each load reads the header again. The
// load methods start at byte 4 and do not compare the magic; canLoadFileFormat does that.
class CDDSImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override { return nameContains(name, ".dds"); }

  bool canLoadFileFormat(io::IReadFile* file) const override {
    u8 magic[4];
    return file && file->seek(0) && file->read(magic, 4) == 4 && readU32(magic) == kMagic;
  }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    SDDSHeader header;
    return file && readHeader(file, header) && describe(file, header, desc);
  }

  bool loadTextureData(io::IReadFile* file, const STextureDesc&, ITexture* texture) const override {
    SDDSHeader header;
    STextureDesc fileDesc;
    // The caller's description is ignored in favour of one made from the file, since the level
    // offsets depend on the stored size and not on the size of the texture being filled.
    if (!file || !readHeader(file, header) || !describe(file, header, fileDesc) || !file->seek(kDataOffset))
      return false;
    // The blocks and texels are stored as a texture holds them.
    CMipChainLevelReader reader(file, fileDesc, false, true, false, true);
    return loadTextureLevels(reader, fileDesc, texture);
  }

  CImagePtr loadImage(io::IReadFile* file) const override {
    SDDSHeader header;
    if (!file || !readHeader(file, header)) return nullptr;
    // readHeader accepts a shorter header if its size field agrees; images need all 124 bytes.
    // Both bits of 0x1001 must be set, which the writer's 0x1007 satisfies.
    if (header.size() != kHeaderSize || (header.flags() & 0x1001) != 0x1001) return nullptr;
    // A flagged depth of zero gets past this test but is refused later by describe.
    if ((header.flags() & kFlagDepth) && header.depth()) {
      os::log("UNSUPORTED DDS FORMAT TEXTURE", ELL_ERROR);
      return nullptr;
    }
    if (!(header.pixelFlags() & kPixelFourCC)) {
      os::log("UNKNOWN DDS FORMAT TEXTURE", ELL_ERROR);
      return nullptr;
    }
    u32 format;
    switch (header.code()) {
      case fourCC("DXT1"):
        format = EPF_COMPRESSED_RGBA_S3TC_DXT1;
        os::log("DDS : EPF_DXT1 format", ELL_INFORMATION);
        break;
      case fourCC("DXT2"):
      case fourCC("DXT3"):
        format = EPF_COMPRESSED_RGBA_S3TC_DXT3;
        os::log("DDS : EPF_DXT3 format", ELL_INFORMATION);
        break;
      case fourCC("DXT4"):
      case fourCC("DXT5"):
        format = EPF_COMPRESSED_RGBA_S3TC_DXT5;
        os::log("DDS : EPF_DXT5 format", ELL_INFORMATION);
        break;
      // Codes that kCodes lists for textures but that are not DXT end here, without a message.
      default: return nullptr;
    }
    // The chain is checked as for textures and its real size read.
    STextureDesc desc;
    // describe has compared the data size with the file size, so the allocation below is bounded
    // by what the file holds. For a cube map it checks six faces, but one chain is read, so the
    // image holds the first face.
    if (!describe(file, header, desc)) return nullptr;
    const u32 levels = getFileLevelCount(desc);
    const u64 bytes = pixel_format::computeMipChainSize64(format, desc.Width, desc.Height, 1, u8(levels), false);
    u8* data = new (std::nothrow) u8[size_t(bytes)];
    if (!data) return nullptr;
    // A short read frees the buffer here. After a full read it is handed to the CImage and not
    // freed by this method.
    if (!file->seek(kDataOffset) || file->read(data, u32(bytes)) != s32(bytes)) {
      delete[] data;
      os::logf(ELL_ERROR, "loading %s: read error", file->getFileName());
      return nullptr;
    }
    // The image is given the number of levels below the top one: a 9-level chain passes 8.
    return new CImage(format, core::dimension2du(desc.Width, desc.Height), data, u32(bytes), levels - 1, true);
  }
};

class CDDSImageWriter : public IImageWriter {
 public:
  bool canWriteFileExtension(const char* name) const override {
    return nameContains(name, ".dds") || nameContains(name, ".DDS");
  }

  // The levels array runs face by face, each face with levelCount entries from the largest down,
  // so a cube map needs 6 * levelCount pointers. With HasMipmaps set, the chain must be complete
  // if describe is to accept the file again.
  bool writeTextureData(io::IWriteFile* file, const STextureDesc& desc, const void* const* levels, u8 levelCount,
                        u32) const override {
    if (!file || !levels || levelCount == 0 || desc.Layout != ETL_LINEAR) return false;
    if (!desc.HasMipmaps && levelCount != 1) return false;
    const u32 format = desc.PixelFormat;
    const SPixelFormatDesc& pf = pixel_format::getDesc(format);
    if (format >= EPF_UNKNOWN) return false;
    // Stays 0 for a format without a code, which sends the header down the channel-mask branch.
    u32 code = 0;
    for (const SCode& c : kCodes) {
      if (c.Format == format) {
        code = c.Code;
        break;
      }
    }
    const u32 depth = desc.Depth ? desc.Depth : 1;
    const bool cube = desc.Type == ETT_CUBE_MAP;
    // Sizes are computed with this depth, so a Depth value left in a 2D or cube description does
    // not enlarge its levels.
    const u32 volumeDepth = desc.Type == ETT_3D ? depth : 1;

    u32 words[kHeaderSize / 4] = {};
    words[0] = kHeaderSize;
    // A mipmapped 2D DXT1 texture gives 0x1007 | 0x20000 | 0x80000 = 0xA1007; an uncompressed one
    // without mipmaps gives 0x100F.
    words[1] = 0x1007 | (depth >= 2 ? kFlagDepth : 0) | (desc.HasMipmaps ? 0x20000 : 0) | (code ? 0x80000 : 0x8);
    words[2] = desc.Height;
    words[3] = desc.Width;
    words[4] = pixel_format::isCompressed(format)
                   ? pixel_format::computeVolumeSize(format, desc.Width, desc.Height, volumeDepth)
                   : pixel_format::computePitch(format, desc.Width);
    words[5] = depth;
    words[6] = desc.HasMipmaps ? levelCount : 0;
    words[18] = 32;
    if (code) {
      words[19] = kPixelFourCC;
      words[20] = code;
    } else {
      const bool luminance = (pf.flags & EPFF_LUMINANCE) != 0;
      const bool alpha = (pf.flags & EPFF_ALPHA) != 0;
      // A luminance format with alpha gives 0x20003, and a colour format with alpha gives 0x43.
      words[19] = (luminance ? kPixelLuminance : 0) | (pf.componentCount > 2 ? kPixelRGB : 0) |
                  (alpha ? kPixelAlpha : 0);
      words[21] = pf.bitsPerPixel;
      // Luminance formats keep their red mask too: the reader finds them by it.
      if (pf.componentCount > 2 || luminance) {
        words[22] = pf.masks[0];
        if (pf.componentCount > 2) {
          words[23] = pf.masks[1];
          words[24] = pf.masks[2];
        }
      }
      if (alpha) words[25] = pf.masks[3];
    }
    words[26] = 0x1000 | (cube ? 0x8 : 0) | (desc.HasMipmaps ? 0x400000 : 0);
    // 0xFE00 is the cube flag 0x200 plus all six face bits 0xFC00, the combination describe
    // requires.
    words[27] = cube ? 0xFE00 : desc.Type == ETT_3D ? kCaps2Volume : 0;

    u8 raw[4 + kHeaderSize];
    writeU32(raw, kMagic);
    for (u32 i = 0; i < kHeaderSize / 4; ++i) writeU32(raw + 4 + i * 4, words[i]);
    if (file->write(raw, sizeof(raw)) != s32(sizeof(raw))) return false;
    const u32 faces = cube ? 6 : 1;
    for (u32 f = 0; f < faces; ++f) {
      for (u32 l = 0; l < levelCount; ++l) {
        const void* data = levels[f * levelCount + l];
        // The size is held in 64 bits and limited to 0x7FFFFFFF because write reports its count as
        // an s32. A failure part-way returns false and leaves the bytes already written in the
        // file.
        const u64 bytes = pixel_format::computeMipLevelSize64(format, desc.Width, desc.Height, volumeDepth, l, false);
        if (!data || bytes > 0x7FFFFFFF || file->write(data, u32(bytes)) != s32(bytes)) return false;
      }
    }
    return true;
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderDDS() { return new CDDSImageLoader; }
IImageWriterPtr createImageWriterDDS() { return new CDDSImageWriter; }

}  // namespace orvane::video
