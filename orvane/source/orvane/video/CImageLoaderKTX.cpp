// KTX 1.1 texture files of either byte order: 1D, 2D, 3D and cube-map
// textures with or without complete mip chains in the OpenGL formats the
// engine has. Textures only: there is no image road.
#include <cstring>

#include "imageFileCommon.h"
#include "imageLevelReader.h"
#include "orvane/os.h"
#include "orvane/video/IImageLoader.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

using namespace image_file;

// The format probe and readHeader both compare all twelve bytes, so a file with another identifier
// is refused before any header field is used.
constexpr u8 kIdentifier[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr u32 kHeaderSize = 64;

// Header fields in the host's byte order. LittleEndian is kept with them because the packed pixel
// types and the image size words in the data depend on it too. A Height or Depth of 0 means that
// the texture lacks this dimension.
struct SKTXHeader {
  bool LittleEndian;
  u32 Type, TypeSize, Format, InternalFormat, BaseInternalFormat;
  u32 Width, Height, Depth, ArrayElements, Faces, Levels, KeyValueBytes;
};

// Key is a bare internal format in kCompressed and a pair() value in kUncompressed, so a lookup
// has to build its key in the form of the table it searches.
struct SFormatPair {
  u32 Key;
  u32 Format;
};

constexpr SFormatPair kCompressed[] = {
    {0x83F0, EPF_COMPRESSED_RGB_S3TC_DXT1},         {0x83F1, EPF_COMPRESSED_RGBA_S3TC_DXT1},
    {0x83F2, EPF_COMPRESSED_RGBA_S3TC_DXT3},        {0x83F3, EPF_COMPRESSED_RGBA_S3TC_DXT5},
    {0x8C4C, EPF_COMPRESSED_SRGB_S3TC_DXT1},        {0x8C4D, EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT1},
    {0x8C4E, EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT3},  {0x8C4F, EPF_COMPRESSED_SRGB_ALPHA_S3TC_DXT5},
    {0x8C01, EPF_COMPRESSED_RGB_PVRTC_2BPP},        {0x8C00, EPF_COMPRESSED_RGB_PVRTC_4BPP},
    {0x8C03, EPF_COMPRESSED_RGBA_PVRTC_2BPP},       {0x8C02, EPF_COMPRESSED_RGBA_PVRTC_4BPP},
    {0x8A54, EPF_COMPRESSED_SRGB_PVRTC_2BPP},       {0x8A55, EPF_COMPRESSED_SRGB_PVRTC_4BPP},
    {0x8A56, EPF_COMPRESSED_SRGB_ALPHA_PVRTC_2BPP}, {0x8A57, EPF_COMPRESSED_SRGB_ALPHA_PVRTC_4BPP},
    {0x9137, EPF_COMPRESSED_RGBA_PVRTC2_2BPP},      {0x9138, EPF_COMPRESSED_RGBA_PVRTC2_4BPP},
    {0x93F0, EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_2BPP}, {0x93F1, EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP},
    {0x8D64, EPF_COMPRESSED_RGB8_ETC},              {0x8C92, EPF_COMPRESSED_ATC_RGB},
    {0x8C93, EPF_COMPRESSED_ATC_RGBA_EXPLICIT_ALPHA}, {0x87EE, EPF_COMPRESSED_ATC_RGBA_INTERPOLATED_ALPHA},
    {0x87F9, EPF_COMPRESSED_3DC_X},                 {0x87FA, EPF_COMPRESSED_3DC_XY},
};

// glFormat << 16 | glType; the packed 8-8-8-8 types depend on the byte order.
constexpr u32 pair(u32 format, u32 type) { return format << 16 | type; }
// pair(0x1907, 0x1401) gives the key 0x19071401. Types 0x8035 and 0x8367 have no entry here, as
// formatOf settles them before it searches this table.
constexpr SFormatPair kUncompressed[] = {
    {pair(0x1906, 0x1401), EPF_A8},           {pair(0x1907, 0x1401), EPF_R8G8B8},
    {pair(0x1907, 0x1406), EPF_RGB32F},       {pair(0x1907, 0x8363), EPF_R5G6B5},
    {pair(0x1907, 0x8D61), EPF_RGB16F},       {pair(0x1908, 0x1401), EPF_R8G8B8A8},
    {pair(0x1908, 0x1406), EPF_RGBA32F},      {pair(0x1908, 0x8033), EPF_R4G4B4A4},
    {pair(0x1908, 0x8034), EPF_R5G5B5A1},     {pair(0x1908, 0x8368), EPF_A2B10G10R10},
    {pair(0x1908, 0x8D61), EPF_RGBA16F},      {pair(0x1909, 0x1401), EPF_L8},
    {pair(0x1909, 0x1403), EPF_L16},          {pair(0x1909, 0x1406), EPF_LF},
    {pair(0x190A, 0x1401), EPF_L8A8},         {pair(0x80E0, 0x1401), EPF_B8G8R8},
    {pair(0x80E1, 0x1401), EPF_B8G8R8A8},     {pair(0x80E1, 0x8365), EPF_A4R4G4B4},
    {pair(0x80E1, 0x8366), EPF_A1R5G5B5},     {pair(0x1902, 0x1403), EPF_DEPTH16},
    {pair(0x1902, 0x1405), EPF_DEPTH32},      {pair(0x84F9, 0x84FA), EPF_DEPTH24_STENCIL8},
    {pair(0x8D99, 0x1404), EPF_RGBA32I},
};

u32 formatOf(const SKTXHeader& h) {
  // A Format of 0 marks compressed data, for which only the internal format counts. A miss ends
  // here and does not go on to the uncompressed table.
  if (h.Format == 0) {
    for (const SFormatPair& p : kCompressed)
      if (p.Key == h.InternalFormat) return p.Format;
    return EPF_UNKNOWN;
  }
  const bool little = h.LittleEndian;
  // A packed type fixes the place of each channel in a 32-bit word, so the order of the bytes in
  // the file turns round with the byte order: 0x1908 with 0x8035 is A, B, G, R in a little-endian
  // file and R, G, B, A in a big-endian one.
  if (h.Format == 0x1908 && h.Type == 0x8035) return little ? EPF_A8B8G8R8 : EPF_R8G8B8A8;
  if (h.Format == 0x1908 && h.Type == 0x8367) return little ? EPF_R8G8B8A8 : EPF_A8B8G8R8;
  if (h.Format == 0x80E1 && h.Type == 0x8035) return little ? EPF_A8R8G8B8 : EPF_B8G8R8A8;
  if (h.Format == 0x80E1 && h.Type == 0x8367) return little ? EPF_B8G8R8A8 : EPF_A8R8G8B8;
  for (const SFormatPair& p : kUncompressed)
    if (p.Key == pair(h.Format, h.Type)) return p.Format;
  return EPF_UNKNOWN;
}

u32 readWord(const u8* p, bool littleEndian) { return littleEndian ? readU32(p) : readU32BE(p); }

// Reads and checks the header, leaving the file after it; false after the
// message (a wrong identifier fails silently).
bool readHeader(io::IReadFile* file, SKTXHeader& h) {
  u8 raw[kHeaderSize];
  if (!file->seek(0) || file->read(raw, kHeaderSize) != s32(kHeaderSize) ||
      std::memcmp(raw, kIdentifier, sizeof(kIdentifier)) != 0)
    return false;
  // The byte order must be known before the words below are read. Any value other than 1 in this
  // byte is taken as big-endian.
  h.LittleEndian = raw[12] == 1;
  // This list follows the order of the words in the file, so its entries cannot be rearranged.
  // Twelve words from offset 16 end at 16 + 48 = 64, the end of the header.
  u32* fields[] = {&h.Type,  &h.TypeSize, &h.Format,        &h.InternalFormat, &h.BaseInternalFormat,
                   &h.Width, &h.Height,   &h.Depth,         &h.ArrayElements,  &h.Faces,
                   &h.Levels, &h.KeyValueBytes};
  for (u32 i = 0; i < 12; ++i) *fields[i] = readWord(raw + 16 + i * 4, h.LittleEndian);
  const char* name = file->getFileName();
  if (h.ArrayElements) {
    os::logf(ELL_ERROR, "loading %s: texture arrays not supported", name);
    return false;
  }
  if (h.Width == 0) {
    os::logf(ELL_ERROR, "loading %s: null width in file", name);
    return false;
  }
  if (h.Height == 0 && h.Depth > 0) {
    os::logf(ELL_ERROR, "loading %s: invalid dimensions in file (height == 0 while detph > 0)", name);
    return false;
  }
  if (h.Width > kMaxDimension || h.Height > kMaxDimension || h.Depth > kMaxDimension) return false;
  // Absent dimensions count as 1 for the chain length. A 256x256 file passes with 9 levels, or
  // with 0 or 1, which both mean a single level; counts in between are refused because HasMipmaps
  // can only tell a full chain from one level.
  if (h.Levels > 1 && h.Levels != getFullChainLength(h.Width, std::max(h.Height, 1u), std::max(h.Depth, 1u))) {
    os::logf(ELL_ERROR, "loading %s: incomplete mipmap chain not supported", name);
    return false;
  }
  // A cube map needs a height and no depth. With that settled here, describe can take six faces as
  // a cube map without looking at the dimensions.
  if (h.Faces == 6 && (h.Height == 0 || h.Depth > 0)) {
    os::logf(ELL_ERROR, "loading %s: invalid cube map dimensions", name);
    return false;
  }
  if (h.Faces != 1 && h.Faces != 6) {
    os::logf(ELL_ERROR, "loading %s: invalid number of faces in file", name);
    return false;
  }
  return true;
}

// Turns a header that readHeader accepted into the engine's description and compares the size it
// implies with the file's. desc is filled before the checks are through, so its content counts
// only when the result is true.
bool describe(io::IReadFile* file, const SKTXHeader& h, STextureDesc& desc) {
  desc.Type = h.Faces == 6 ? ETT_CUBE_MAP : h.Height && h.Depth ? ETT_3D : h.Height ? ETT_2D : ETT_1D;
  desc.Width = h.Width;
  // Absent dimensions become 1, so that a 1D texture of width 64 is sized as 64x1x1 and not as
  // nothing.
  desc.Height = std::max(h.Height, 1u);
  desc.Depth = std::max(h.Depth, 1u);
  desc.HasMipmaps = h.Levels > 1;
  desc.PixelFormat = formatOf(h);
  // A format the engine does not have cannot be filled.
  if (desc.PixelFormat == EPF_UNKNOWN) {
    os::logf(ELL_ERROR, "loading %s: unsupported format (glFormat 0x%04x, glType 0x%04x, glInternalFormat 0x%04x)",
             file->getFileName(), h.Format, h.Type, h.InternalFormat);
    return false;
  }
  // Relies on the PVRTC and PVRTC2 formats forming one unbroken run in the enum: a format inserted
  // between these two ends would be treated as PVRTC.
  const bool pvrtc =
      desc.PixelFormat >= EPF_COMPRESSED_RGB_PVRTC_2BPP && desc.PixelFormat <= EPF_COMPRESSED_SRGB_ALPHA_PVRTC2_4BPP;
  // A Height of 0 belongs to a 1D texture and is left out of the power-of-two test.
  if (pvrtc && (!isPowerOfTwo(h.Width) || (h.Height && !isPowerOfTwo(h.Height)))) {
    os::logf(ELL_ERROR, "loading %s: NPOT PVRTC textures not supported", file->getFileName());
    return false;
  }
  desc.Layout = pvrtc ? ETL_SWIZZLED : ETL_LINEAR;
  // Every level of every face must be in the file.
  const u64 bytes = pixel_format::computeMipChainSize64(desc.PixelFormat, desc.Width, desc.Height,
                                                        desc.Type == ETT_3D ? desc.Depth : 1,
                                                        u8(getFileLevelCount(desc)), false) *
                    h.Faces;
  // The sum leaves out the size words and padding, so it is a lower bound: a 4x4 R8G8B8A8 texture
  // without mipmaps needs at least 64 + 64 bytes besides its key/value data. The u64 terms keep a
  // huge KeyValueBytes from wrapping the sum to a small number.
  if (bytes > kMaxDecodedBytes || kHeaderSize + u64(h.KeyValueBytes) + bytes > u64(file->getSize())) {
    os::logf(ELL_ERROR, "loading %s: read error", file->getFileName());
    return false;
  }
  return true;
}

// Levels one after another, each a u32 image size and the faces' images,
// every image padded to 4 bytes.
class CKTXLevelReader : public CImageLevelReader {
 public:
  // Padded levels: never one read; big-endian words are swapped.
  CKTXLevelReader(io::IReadFile* file, const STextureDesc& desc, bool littleEndian)
      : CImageLevelReader(file, desc, false, littleEndian, SLevelReaderFlags{false, littleEndian, false}),
        mFaces(desc.Type == ETT_CUBE_MAP ? 6 : 1) {}

  // Walks from the current file position, which must be the first image size word, to level first.
  // On true the file stands at the first image of the range and mImageSize holds that image's
  // size, which readNextLevel relies on.
  bool setLevelRange(u32 first, u32 end) override {
    // Must come first, since the loop and the result below read mFirst and mEnd. The end is cut to
    // the number of levels in the file.
    CImageLevelReader::setLevelRange(first, std::min(end, getFileLevelCount(mDesc)));
    for (mLevel = 0; mLevel < mFirst; ++mLevel) {
      if (!readImageSize()) return false;
      // An image of 10 bytes takes 12 in the file, so a cube-map level of that size skips 72 bytes
      // after its size word.
      const u64 skip = ((u64(mImageSize) + 3) & ~u64(3)) * mFaces;
      if (skip > u64(mFile->getSize() - mFile->getPos()) || !mFile->seek(s32(skip), true)) {
        os::logf(ELL_ERROR, "loading %s: seek error", mFile->getFileName());
        return false;
      }
    }
    mFace = 0;
    // An empty range reads no size word and gives false.
    return mFirst < mEnd && readImageSize();
  }

  // Delivers one image per call, with the faces of a level together. The level reported is counted
  // from mFirst: when the range starts at 2, the file's level 3 is level 1 for the writer.
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override {
    if (mLevel >= mEnd) return false;
    u8* destination = writer.getLevelDestination(mFace, mLevel - mFirst);
    if (!destination || mFile->read(destination, mImageSize) != s32(mImageSize)) return false;
    // Gives 0 to 3. A size of 10 leaves 4 - 2 = 2; a size of 12 leaves 4 - 0 = 4, which the outer
    // mask turns into 0.
    const u32 padding = (4 - (mImageSize & 3)) & 3;
    if (padding && !mFile->seek(s32(padding), true)) return false;
    face = mFace;
    level = mLevel - mFirst;
    if (++mFace == mFaces) {
      mFace = 0;
      // One size word serves all faces of a level, so the next is read only after the last face.
      // If that word is bad, the image just read is still delivered and the following call returns
      // false because mLevel equals mEnd.
      if (++mLevel < mEnd && !readImageSize()) mLevel = mEnd;
    }
    return true;
  }

 private:
  // The image size of the current level, which must be the level's size in
  // the file's format (the destination holds no more).
  bool readImageSize() {
    u8 raw[4];
    if (mFile->read(raw, 4) != 4) {
      os::logf(ELL_ERROR, "loading %s: read error", mFile->getFileName());
      return false;
    }
    mImageSize = readWord(raw, mLittleEndian);
    // The expected size is taken from mLevel, so mLevel must already name the level whose size
    // word comes next in the file.
    const u64 expected = pixel_format::computeMipLevelSize64(mDesc.PixelFormat, mDesc.Width, mDesc.Height,
                                                             mDesc.Type == ETT_3D ? mDesc.Depth : 1, mLevel, false);
    if (mImageSize != expected) {
      os::logf(ELL_ERROR, "loading %s: image size %u of level %u differs from the level's size %llu",
               mFile->getFileName(), mImageSize, mLevel, static_cast<unsigned long long>(expected));
      return false;
    }
    return true;
  }

  u32 mFaces;
  u32 mFace = 0;
  u32 mLevel = 0;
  // Bytes of one face of level mLevel, without its padding.
  u32 mImageSize = 0;
};

class CKTXImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override { return nameContains(name, ".ktx"); }

  // Moves the file position. The loading methods go back to the start by themselves, so a probe
  // does not have to restore it.
  bool canLoadFileFormat(io::IReadFile* file) const override {
    u8 raw[12];
    return file && file->seek(0) && file->read(raw, 12) == 12 && std::memcmp(raw, kIdentifier, 12) == 0;
  }

  bool canLoadImage() const override { return false; }
  CImagePtr loadImage(io::IReadFile*) const override { return nullptr; }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    SKTXHeader h;
    return file && readHeader(file, h) && describe(file, h, desc);
  }

  // The header is read again because the reader needs its byte order and a file position just
  // after it. The description passed in is not used; the levels are laid out by the file's own.
  bool loadTextureData(io::IReadFile* file, const STextureDesc&, ITexture* texture) const override {
    SKTXHeader h;
    STextureDesc fileDesc;
    if (!file || !readHeader(file, h) || !describe(file, h, fileDesc)) return false;
    // The seek starts at the end of the header and ends at the first image size word, where the
    // reader begins. The comparison comes first so that a count larger than the file does not
    // reach the cast to a signed offset.
    if (h.KeyValueBytes > u32(file->getSize()) || !file->seek(s32(h.KeyValueBytes), true)) return false;
    CKTXLevelReader reader(file, fileDesc, h.LittleEndian);
    return loadTextureLevels(reader, fileDesc, texture);
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderKTX() { return new CKTXImageLoader; }

}  // namespace orvane::video
