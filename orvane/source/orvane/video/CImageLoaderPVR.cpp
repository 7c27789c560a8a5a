// Legacy PowerVR texture files (52-byte header, "PVR!" tag): 2D, volume and
// cube-map textures with or without complete mip chains, uncompressed or
// compressed (PVRTC possibly twiddled, DXT, ETC), read into textures and
// images, and written back.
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

// Serves both as the size of the header and as the value its first word must have.
constexpr u32 kHeaderSize = 52;
// The flags share one word with the pixel type, which takes the low 8 bits, so they all lie above
// 0xFF.
constexpr u32 kFlagMipmaps = 0x100;
constexpr u32 kFlagTwiddled = 0x200;
constexpr u32 kFlagCubeMap = 0x1000;
constexpr u32 kFlagVolume = 0x4000;
constexpr u32 kFlagAlpha = 0x8000;

// The header as 13 little-endian words in file order; word 11 is the tag at byte 44. mipCount
// leaves out the top level, dataSize is for one surface, and surfaces is 6 for a cube map and the
// depth for a volume.
struct SPVRHeader {
  u32 Words[13];
  u32 height() const { return Words[1]; }
  u32 width() const { return Words[2]; }
  u32 mipCount() const { return Words[3]; }
  u32 flags() const { return Words[4]; }
  u32 dataSize() const { return Words[5]; }
  u32 surfaces() const { return Words[12]; }
  u32 pixelType() const { return flags() & 0xFF; }
};

// Depends on the enum keeping these formats in one run, with no other format between the two ends.
bool isPVRTC(u32 format) {
  return format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP;
}

// The texture road's formats of the pixel types.
u32 textureFormatOf(u32 type, bool alpha) {
  switch (type) {
    case 0x00: return EPF_A4R4G4B4;
    case 0x01: return EPF_A1R5G5B5;
    case 0x02: case 0x13: return EPF_R5G6B5;
    case 0x04: case 0x15: return EPF_R8G8B8;
    case 0x05: case 0x1A: return EPF_B8G8R8A8;
    case 0x07: case 0x16: return EPF_L8;
    case 0x08: case 0x17: return EPF_L8A8;
    case 0x0C: case 0x18: return EPF_COMPRESSED_RGBA_PVRTC_2BPP;
    case 0x0D: case 0x19: return EPF_COMPRESSED_RGBA_PVRTC_4BPP;
    case 0x10: return EPF_R4G4B4A4;
    case 0x11: return EPF_R5G5B5A1;
    case 0x12: return EPF_R8G8B8A8;
    case 0x1C: return EPF_COMPRESSED_RGBA_PVRTC2_2BPP;
    case 0x1D: return EPF_COMPRESSED_RGBA_PVRTC2_4BPP;
    case 0x20: return alpha ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_COMPRESSED_RGB_S3TC_DXT1;
    case 0x21: case 0x22: return EPF_COMPRESSED_RGBA_S3TC_DXT3;
    case 0x23: case 0x24: return EPF_COMPRESSED_RGBA_S3TC_DXT5;
    case 0x2A: return EPF_A2B10G10R10;
    case 0x36: return EPF_COMPRESSED_RGB8_ETC;
    case 0x39: return EPF_A8;
    case 0x3B: return EPF_L16;
    case 0x50: return EPF_RGBA32F;
    case 0x53: return EPF_RGB32F;
    case 0x56: return EPF_RGBA16F;
    default: return EPF_UNKNOWN;
  }
}

// The image road's fewer formats.
u32 imageFormatOf(u32 type, bool alpha) {
  switch (type) {
    case 0x01: return EPF_A1R5G5B5;
    case 0x10: return EPF_R4G4B4A4;
    case 0x11: return EPF_R5G5B5A1;
    case 0x12: return EPF_R8G8B8A8;
    case 0x13: return EPF_R5G6B5;
    case 0x15: return EPF_R8G8B8;
    case 0x16: return EPF_L8;
    case 0x17: return EPF_L8A8;
    case 0x18: return alpha ? EPF_COMPRESSED_RGBA_PVRTC_2BPP : EPF_COMPRESSED_RGB_PVRTC_2BPP;
    case 0x19: return alpha ? EPF_COMPRESSED_RGBA_PVRTC_4BPP : EPF_COMPRESSED_RGB_PVRTC_4BPP;
    case 0x1C: return EPF_COMPRESSED_RGBA_PVRTC2_2BPP;
    case 0x1D: return EPF_COMPRESSED_RGBA_PVRTC2_4BPP;
    case 0x36: return EPF_COMPRESSED_RGB8_ETC;
    default: return EPF_UNKNOWN;
  }
}

// Flags is the start value of the header's flags word: the pixel type with the alpha and twiddled
// bits that belong to the format. The mipmap and cube-map bits depend on the texture and are added
// by writeTextureData.
struct SWriterFlags {
  u32 Format;
  u32 Flags;
};

// EPF_COMPRESSED_RGBA_PVRTC_2BPP has 0x820C, which is kFlagAlpha 0x8000, kFlagTwiddled 0x200 and
// pixel type 0x0C.
constexpr SWriterFlags kWriterFlags[] = {
    {EPF_L8, 0x07},
    {EPF_L16, 0x3B},
    {EPF_A8, 0x8039},
    {EPF_L8A8, 0x8008},
    {EPF_R5G6B5, 0x02},
    {EPF_A4R4G4B4, 0x8000},
    {EPF_R4G4B4A4, 0x8010},
    {EPF_A1R5G5B5, 0x8001},
    {EPF_R5G5B5A1, 0x8011},
    {EPF_R8G8B8, 0x04},
    {EPF_B8G8R8A8, 0x8005},
    {EPF_R8G8B8A8, 0x8012},
    {EPF_A2B10G10R10, 0x802A},
    {EPF_COMPRESSED_RGB_S3TC_DXT1, 0x20},
    {EPF_COMPRESSED_RGBA_S3TC_DXT1, 0x8020},
    {EPF_COMPRESSED_RGBA_S3TC_DXT3, 0x8021},
    {EPF_COMPRESSED_RGBA_S3TC_DXT5, 0x8023},
    {EPF_COMPRESSED_RGB_PVRTC_2BPP, 0x20C},
    {EPF_COMPRESSED_RGBA_PVRTC_2BPP, 0x820C},
    {EPF_COMPRESSED_RGB_PVRTC_4BPP, 0x20D},
    {EPF_COMPRESSED_RGBA_PVRTC_4BPP, 0x820D},
    {EPF_COMPRESSED_RGB8_ETC, 0x36},
    {EPF_RGBA16F, 0x8056},
    {EPF_RGB32F, 0x8053},
    {EPF_RGBA32F, 0x8050},
};

// Reads and checks the header (file position after it).
bool readHeader(io::IReadFile* file, SPVRHeader& h) {
  u8 raw[kHeaderSize];
  if (!file->seek(0) || file->read(raw, kHeaderSize) != s32(kHeaderSize) || std::memcmp(raw + 44, "PVR!", 4) != 0)
    return false;
  // The tag word is converted along with the others, so that the index of a word stays its byte
  // offset divided by 4.
  for (u32 i = 0; i < 13; ++i) h.Words[i] = readU32(raw + i * 4);
  if (h.Words[0] != kHeaderSize) return false;
  // The flag promises at least one level below the top one. Without the flag the count is ignored,
  // whatever it holds.
  if ((h.flags() & kFlagMipmaps) && h.mipCount() == 0) return false;
  if ((h.flags() & kFlagCubeMap) && h.surfaces() != 6) return false;
  // With zero sizes and sizes above kMaxDimension gone, the chain length and size computations
  // that follow work on bounded values.
  if (h.width() == 0 || h.height() == 0 || h.surfaces() == 0 || h.width() > kMaxDimension ||
      h.height() > kMaxDimension || h.surfaces() > kMaxDimension)
    return false;
  if (h.flags() & kFlagMipmaps) {
    // For a volume the surfaces are its slices and count as a dimension of the chain; the faces of
    // a cube map do not.
    const u32 depth = (h.flags() & kFlagVolume) ? h.surfaces() : 1;
    // The chain length includes the top level and mipCount does not: a 256x256 texture has 9
    // levels, so the file must say 8.
    if (getFullChainLength(h.width(), h.height(), depth) != h.mipCount() + 1) {
      os::logf(ELL_ERROR, "loading %s: incomplete mipmap chain not supported", file->getFileName());
      return false;
    }
  }
  return true;
}

// The file holds the header and every surface's data, no more, no less.
bool checkFileSize(io::IReadFile* file, const SPVRHeader& h) {
  // Six surfaces of 32 bytes need a file of exactly 52 + 192 = 244 bytes. The u64 product keeps
  // large counts from wrapping into a match.
  if (u64(kHeaderSize) + u64(h.surfaces()) * h.dataSize() != u64(file->getSize())) {
    os::logf(ELL_ERROR, "loading %s: file size mismatches header info", file->getFileName());
    return false;
  }
  return true;
}

// Expects a header that readHeader accepted. desc is filled in along the way and counts only when
// the result is true.
bool describe(io::IReadFile* file, const SPVRHeader& h, STextureDesc& desc) {
  const char* name = file->getFileName();
  // The cube-map flag wins if both are set, and Depth then stays 1 because it is taken from the
  // type chosen here and not from the volume flag.
  desc.Type = (h.flags() & kFlagCubeMap) ? ETT_CUBE_MAP : (h.flags() & kFlagVolume) ? ETT_3D : ETT_2D;
  desc.Layout = (h.flags() & kFlagTwiddled) ? ETL_SWIZZLED : ETL_LINEAR;
  desc.Width = h.width();
  desc.Height = h.height();
  desc.Depth = desc.Type == ETT_3D ? h.surfaces() : 1;
  desc.HasMipmaps = (h.flags() & kFlagMipmaps) != 0;
  if (!checkFileSize(file, h)) return false;
  desc.PixelFormat = textureFormatOf(h.pixelType(), (h.flags() & kFlagAlpha) != 0);
  if (isPVRTC(desc.PixelFormat) && (!isPowerOfTwo(h.width()) || !isPowerOfTwo(h.height()))) {
    os::logf(ELL_ERROR, "loading %s: NPOT PVRTC tetures not supported", name);
    return false;
  }
  if (desc.PixelFormat == EPF_UNKNOWN) {
    os::logf(ELL_ERROR, "loading %s: pixel format %0x02u not supported", name, h.pixelType());
    return false;
  }
  // Twiddling is accepted for compressed formats only, so an ETL_SWIZZLED layout never leaves here
  // with an uncompressed format.
  if ((h.flags() & kFlagTwiddled) && !pixel_format::isCompressed(desc.PixelFormat)) {
    os::logf(ELL_ERROR, "loading %s: twiddled format not supported", name);
    return false;
  }
  // Each surface's data must hold its chain.
  const u32 faces = desc.Type == ETT_CUBE_MAP ? 6 : 1;
  // For a volume the depth is already part of this size, so faces stays 1 there although the
  // header counts the slices as surfaces.
  const u64 chain = pixel_format::computeMipChainSize64(desc.PixelFormat, desc.Width, desc.Height, desc.Depth,
                                                        u8(getFileLevelCount(desc)), false);
  // The header has been read from the file by now, so the size is at least 52 and the unsigned
  // subtraction cannot wrap.
  if (chain > kMaxDecodedBytes || chain * faces > u64(file->getSize()) - kHeaderSize) {
    os::logf(ELL_ERROR, "loading %s: file size mismatches header info", name);
    return false;
  }
  return true;
}

class CPVRImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override { return nameContains(name, ".pvr"); }

  // Looks only at the size word and the tag. A file that passes can still be refused by the fuller
  // checks of readHeader and describe.
  bool canLoadFileFormat(io::IReadFile* file) const override {
    u8 raw[kHeaderSize];
    return file && file->seek(0) && file->read(raw, kHeaderSize) == s32(kHeaderSize) &&
           readU32(raw) == kHeaderSize && std::memcmp(raw + 44, "PVR!", 4) == 0;
  }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    SPVRHeader h;
    return file && readHeader(file, h) && describe(file, h, desc);
  }

  // Everything is derived from the file again, and the description passed in is not used. The
  // explicit seek puts the reader at the first surface, whatever the checks did to the position.
  bool loadTextureData(io::IReadFile* file, const STextureDesc&, ITexture* texture) const override {
    SPVRHeader h;
    STextureDesc fileDesc;
    if (!file || !readHeader(file, h) || !describe(file, h, fileDesc) || !file->seek(kHeaderSize)) return false;
    // The data is stored as a texture holds it.
    CMipChainLevelReader reader(file, fileDesc, false, true, false, true);
    return loadTextureLevels(reader, fileDesc, texture);
  }

  // Loads the first surface only, so a cube map yields its first face. No seek is needed because
  // readHeader leaves the file just after the header and checkFileSize only asks for its size.
  CImagePtr loadImage(io::IReadFile* file) const override {
    SPVRHeader h;
    if (!file || !readHeader(file, h) || !checkFileSize(file, h)) return nullptr;
    const u32 format = imageFormatOf(h.pixelType(), (h.flags() & kFlagAlpha) != 0);
    if (format == EPF_UNKNOWN) {
      os::logWithHint("PVR loader", "unsupported format", ELL_ERROR);
      return nullptr;
    }
    // An empty surface is refused as well as an oversized one, so the allocation below has a
    // bounded size that is not zero.
    if (h.dataSize() == 0 || h.dataSize() > kMaxDecodedBytes) return nullptr;
    u8* data = new (std::nothrow) u8[h.dataSize()];
    if (!data) return nullptr;
    if (file->read(data, h.dataSize()) != s32(h.dataSize())) {
      // Until the CImage is created the buffer belongs to this method, so this exit has to free
      // it.
      delete[] data;
      os::logWithHint("corrupt PVR file", file->getFileName(), ELL_ERROR);
      return nullptr;
    }
    // The header's count already leaves out the top level and is passed on as it is; without the
    // mipmap flag it may hold anything, so 0 is used.
    const u32 lower = (h.flags() & kFlagMipmaps) ? h.mipCount() : 0;
    return new CImage(format, core::dimension2du(h.width(), h.height()), data, h.dataSize(), lower, true);
  }
};

class CPVRImageWriter : public IImageWriter {
 public:
  bool canWriteFileExtension(const char* name) const override {
    return nameContains(name, ".pvr") || nameContains(name, ".PVR");
  }

  // levels holds the pointers of one surface after another, each with its levels from the largest
  // down. The header goes out first, then the data in the same order.
  bool writeTextureData(io::IWriteFile* file, const STextureDesc& desc, const void* const* levels, u8 levelCount,
                        u32) const override {
    if (!file || !levels || levelCount == 0) return false;
    // Without mipmaps the header says 0 lower levels, so more than one level could not be
    // described.
    if (!desc.HasMipmaps && levelCount != 1) return false;
    u32 flags = 0;
    bool known = false;
    for (const SWriterFlags& f : kWriterFlags) {
      if (f.Format == desc.PixelFormat) {
        flags = f.Flags;
        known = true;
      }
    }
    // A flags value of 0 cannot serve as the sign of a missing format, since the pixel type 0x00
    // exists; the separate bool keeps the two apart.
    if (!known) {
      os::logf(ELL_ERROR, "Pixel format %0x04u not supported by PVR", desc.PixelFormat);
      return false;
    }
    const bool cube = desc.Type == ETT_CUBE_MAP;
    const u32 surfaces = cube ? 6 : 1;
    if (desc.HasMipmaps) flags |= kFlagMipmaps;
    if (cube) flags |= kFlagCubeMap;
    const SPixelFormatDesc& pf = pixel_format::getDesc(desc.PixelFormat);
    const u64 dataSize =
        pixel_format::computeMipChainSize64(desc.PixelFormat, desc.Width, desc.Height, 1, levelCount, false);
    // The header has one 32-bit word for the size of a surface, so a larger chain cannot be
    // written.
    if (dataSize > 0xFFFFFFFFu) return false;
    u8 raw[kHeaderSize];
    // The same order as the accessors of SPVRHeader, height before width. The count of levels
    // leaves out the top one, so 9 levels are stored as 8. The tag and the surface count fill the
    // last two words.
    const u32 words[11] = {kHeaderSize, desc.Height,       desc.Width,  desc.HasMipmaps ? levelCount - 1u : 0u,
                           flags,       u32(dataSize),     pf.bitsPerPixel, pf.masks[0],
                           pf.masks[1], pf.masks[2],       pf.masks[3]};
    for (u32 i = 0; i < 11; ++i) writeU32(raw + i * 4, words[i]);
    std::memcpy(raw + 44, "PVR!", 4);
    writeU32(raw + 48, surfaces);
    if (file->write(raw, kHeaderSize) != s32(kHeaderSize)) return false;
    for (u32 s = 0; s < surfaces; ++s) {
      for (u32 l = 0; l < levelCount; ++l) {
        // With 3 levels per face, face 2 level 1 is at index 2 * 3 + 1 = 7.
        const void* data = levels[s * levelCount + l];
        // These sizes have to add up to dataSize for each surface, because checkFileSize demands
        // an exact match when the file is read. Both computations therefore take the same format
        // and dimensions.
        const u32 bytes = pixel_format::computeMipLevelSize(desc.PixelFormat, desc.Width, desc.Height, l, false);
        // A missing level or a short write stops here, with the header and the earlier levels
        // already in the file.
        if (!data || file->write(data, bytes) != s32(bytes)) return false;
      }
    }
    return true;
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderPVR() { return new CPVRImageLoader; }
IImageWriterPtr createImageWriterPVR() { return new CPVRImageWriter; }

}  // namespace orvane::video
