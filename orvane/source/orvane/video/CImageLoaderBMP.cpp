// Windows bitmap files: palettised 1-, 4- and 8-bit images (plain or
// run-length encoded), 16- and 32-bit images with or without channel masks
// and 24-bit images, read into textures and images. The information header
// may be the 40-byte form or a larger one; rows may be stored either way up.
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imageFileCommon.h"
#include "imageLevelReader.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/IImageLoader.h"
#include "texturePixelConversion.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

using namespace image_file;

// The 14-byte file header plus the 40-byte information header, read in one go; larger information
// headers are picked up later by seeking.
constexpr u32 kHeaderSize = 54;

struct SBMPHeader {
  u32 DataOffset;
  u32 InfoSize;
  u32 Width;
  u32 Height;
  bool TopFirst;
  u16 Bits;
  u32 Compression;
  u32 ImageSize;
  // Bytes of one stored row including its padding to a multiple of four.
  u32 RowSize;
  // Channel masks (red, green, blue, alpha) and how many there are.
  u32 Masks[4];
  u32 MaskCount;
  // The colour table between the headers and the pixel data.
  std::vector<u32> Table;
  // The format of the file's pixels (16 and 32 bits).
  u32 Format;
  // Bits that setFillBits ORs into each pixel to make it opaque; 0 leaves the pixels as stored.
  u32 FillBits;
};

const char* nameOf(io::IReadFile* file) { return file->getFileName(); }

// Reads the headers, the table and the masks; false after the message.
bool readHeader(io::IReadFile* file, SBMPHeader& h) {
  u8 raw[kHeaderSize];
  if (!file->seek(0) || file->read(raw, kHeaderSize) != s32(kHeaderSize) || raw[0] != 'B' || raw[1] != 'M')
    return false;
  h.DataOffset = readU32(raw + 10);
  h.InfoSize = readU32(raw + 14);
  h.Width = readU32(raw + 18);
  // A negative height marks rows stored top first. The s64 lets even -2147483648 be negated
  // without overflow.
  const s64 height = s32(readU32(raw + 22));
  h.TopFirst = height < 0;
  h.Height = u32(height < 0 ? -height : height);
  h.Bits = readU16(raw + 28);
  h.Compression = readU32(raw + 30);
  h.ImageSize = readU32(raw + 34);
  if (h.Compression > 3) {
    os::logf(ELL_ERROR, "loading %s: compression %u mode not supported", nameOf(file), h.Compression);
    return false;
  }
  if (h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 16 && h.Bits != 24 && h.Bits != 32) {
    os::logf(ELL_ERROR, "loading %s: invalid BMP BPP - %u", nameOf(file), h.Bits);
    return false;
  }
  if (h.Width == 0 || h.Height == 0 || h.Width > kMaxDimension || h.Height > kMaxDimension) return false;
  // Run-length modes are tied to one depth each, 1 to 8 bits and 2 to 4 bits, and mode 3 supplies
  // channel masks, which only 16- and 32-bit pixels have.
  if ((h.Compression == 1 && h.Bits != 8) || (h.Compression == 2 && h.Bits != 4) ||
      (h.Compression == 3 && h.Bits != 16 && h.Bits != 32)) {
    os::logf(ELL_ERROR, "loading %s: compression %u mode not supported", nameOf(file), h.Compression);
    return false;
  }
  // Files may leave the image size at 0, so it is taken as what follows the data offset. An offset
  // beyond the end of the file gives 0, not a wrapped value.
  if (h.ImageSize == 0) h.ImageSize = u32(std::max<s64>(s64(file->getSize()) - h.DataOffset, 0));
  h.ImageSize = (h.ImageSize + 3) & ~3u;
  // The bits are rounded up to bytes and then to four bytes: 3 pixels of 24 bits are 9 bytes,
  // stored as 12.
  h.RowSize = u32(((u64(h.Width) * h.Bits + 7) / 8 + 3) & ~u64(3));

  // The table starts after the information header, whatever its size.
  const u32 tableStart = h.InfoSize >= 40 && 14 + u64(h.InfoSize) <= h.DataOffset ? 14 + h.InfoSize : kHeaderSize;
  const u32 gap = h.DataOffset > tableStart ? h.DataOffset - tableStart : 0;
  // Room for 256 colours and four masks, in entries of four bytes. The limit also bounds the
  // allocation below, since the offset comes from the file.
  if (gap / 4 > 256 + 4) return false;
  std::memset(h.Masks, 0, sizeof(h.Masks));
  h.MaskCount = 0;
  if (gap >= 4) {
    std::vector<u8> table(gap / 4 * 4);
    if (!file->seek(s32(tableStart)) || file->read(table.data(), u32(table.size())) != s32(table.size())) {
      os::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
      return false;
    }
    for (u32 i = 0; i < gap / 4; ++i) h.Table.push_back(readU32(table.data() + i * 4));
  }
  if (h.Bits == 16 || h.Bits == 32) {
    if (h.Compression == 3 && h.InfoSize >= 52) {
      // A larger information header holds the masks itself.
      u8 masks[16] = {};
      // A header of 52 bytes ends after the blue mask; from 56 bytes on it has an alpha mask too.
      const u32 count = h.InfoSize >= 56 ? 4 : 3;
      if (!file->seek(54) || file->read(masks, count * 4) != s32(count * 4)) {
        os::logf(ELL_ERROR, "loading %s: corrupt BMP header", nameOf(file));
        return false;
      }
      for (u32 i = 0; i < count; ++i) h.Masks[i] = readU32(masks + i * 4);
      h.MaskCount = count;
    } else if (gap >= 4 && gap < 12) {
      os::logf(ELL_ERROR, "loading %s: corrupt BMP header", nameOf(file));
      return false;
    } else if (gap >= 12) {
      // These masks follow the information header, so they were read as the first entries of the
      // table. The gap of at least 12 bytes guarantees three of them.
      h.MaskCount = std::min<u32>(u32(h.Table.size()), 4);
      for (u32 i = 0; i < h.MaskCount; ++i) h.Masks[i] = h.Table[i];
    }
    const u32 wordMask = h.Bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    // Without a full set of masks the usual layouts apply. The spare top bit of 16-bit pixels is
    // set to make them opaque, while 32-bit pixels keep their fourth byte.
    if (h.MaskCount < 3) {
      h.Format = h.Bits == 16 ? EPF_A1R5G5B5 : EPF_B8G8R8A8;
      h.FillBits = h.Bits == 16 ? 0x8000u : 0u;
    } else {
      const u32 rgb = h.Masks[0] | h.Masks[1] | h.Masks[2];
      // Bits that no colour uses count as alpha: masks 0x7C00, 0x03E0 and 0x001F leave 0x8000,
      // while 0xF800, 0x07E0 and 0x001F leave none.
      const u32 alpha = ~rgb & wordMask;
      h.Format = pixel_format::findFormatByMasks(h.Masks[0], h.Masks[1], h.Masks[2], alpha);
      if (h.Format == EPF_UNKNOWN || pixel_format::getDesc(h.Format).bitsPerPixel != h.Bits) {
        os::logf(ELL_ERROR, "loading %s: BMP format not supported", nameOf(file));
        return false;
      }
      // Leftover bits carry real alpha only if a fourth mask names exactly them; otherwise they
      // are filled so that the image is opaque.
      h.FillBits = alpha && !(h.MaskCount > 3 && h.Masks[3] == alpha) ? alpha : 0u;
    }
  } else {
    h.Format = h.Bits == 24 ? EPF_B8G8R8 : EPF_R5G5B5A1;
    h.FillBits = 0;
  }
  // The pixels must be in the file; run-length data may stand for at most
  // 1024 times its size.
  const u64 rows = u64(h.RowSize) * h.Height;
  const bool rle = h.Compression == 1 || h.Compression == 2;
  const u64 fileSize = u64(file->getSize());
  // Checked before the pixel buffers are allocated, so a small file with huge dimensions is
  // refused early. Plain rows must be there in full.
  if (rows > kMaxDecodedBytes || (rle ? rows > fileSize * 1024 : h.DataOffset + rows > fileSize)) {
    os::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
    return false;
  }
  return true;
}

// Decodes run-length data into rows of the padded row size. Encoders code a
// row's padding too (packets that run past the width into the fill bytes),
// so pixels are placed by their position in the whole buffer: only a packet
// that reaches beyond the buffer makes the data corrupt (false).
bool decodeRunLength(const u8* in, size_t inSize, const SBMPHeader& h, u8* out, size_t outSize) {
  const bool nibbles = h.Compression == 2;
  // Padding counts as pixels here: 5 pixels of 4 bits take 3 bytes, padded to 4, so a row is 8
  // positions long.
  const size_t rowPixels = nibbles ? size_t(h.RowSize) * 2 : h.RowSize;
  const size_t bufferPixels = nibbles ? outSize * 2 : outSize;
  size_t x = 0, y = 0;
  size_t i = 0;
  const auto position = [&] { return y * rowPixels + x; };
  // x is not wrapped at the end of a row; a packet that runs on simply lands in the next row
  // through position().
  auto put = [&](u32 value) {
    const size_t at = position();
    if (at >= bufferPixels) return false;
    if (nibbles) {
      u8& byte = out[at / 2];
      // The even pixel of a pair sits in the high half of the byte, and the other half is kept.
      byte = (at & 1) ? u8((byte & 0xF0) | (value & 0xF)) : u8((byte & 0x0F) | (value << 4));
    } else {
      out[at] = u8(value);
    }
    ++x;
    return true;
  };
  while (i + 1 < inSize) {
    const u8 first = in[i], second = in[i + 1];
    i += 2;
    if (first) {
      // A 4-bit run alternates between the two halves of its byte: count 3 with 0x12 writes 1, 2,
      // 1.
      for (u32 n = 0; n < first; ++n)
        if (!put(nibbles ? ((n & 1) ? second & 0xF : second >> 4) : second)) return false;
      continue;
    }
    switch (second) {
      case 0:
        x = 0;
        ++y;
        break;
      case 1: return true;
      case 2:
        if (i + 1 >= inSize) return false;
        x += in[i];
        y += in[i + 1];
        i += 2;
        // A skip may land exactly on the end of the buffer, since nothing is written yet; the next
        // put would then fail.
        if (position() > bufferPixels) return false;
        break;
      default: {
        const size_t bytes = nibbles ? (second + 1u) / 2u : second;
        if (i + bytes > inSize) return false;
        for (u32 n = 0; n < second; ++n) {
          const u8 byte = in[i + (nibbles ? n / 2 : n)];
          if (!put(nibbles ? ((n & 1) ? byte & 0xF : byte >> 4) : byte)) return false;
        }
        // Literal packets are padded to an even length: five 4-bit pixels take 3 bytes, and 4 are
        // skipped.
        i += (bytes + 1) & ~size_t(1);
      }
    }
    if (y >= h.Height) return true;
  }
  // Data that stops without an end marker is accepted, and the pixels it did not reach stay 0.
  return true;
}

// The pixel rows of the file (padded row size, as stored), run-length data
// decoded; null after the message.
std::unique_ptr<u8[]> readPixels(io::IReadFile* file, const SBMPHeader& h, size_t& size) {
  const size_t rows = size_t(h.RowSize) * h.Height;
  size = (rows + 3) & ~size_t(3);
  const bool rle = h.Compression == 1 || h.Compression == 2;
  const s64 available = s64(file->getSize()) - h.DataOffset;
  // Run-length data may be cut short, so whatever the file has up to the stated size is taken;
  // plain rows need their exact length.
  const u64 wanted = rle ? std::min<u64>(h.ImageSize, u64(std::max<s64>(available, 0))) : rows;
  if (available < 0 || u64(available) < wanted || !file->seek(s32(h.DataOffset))) {
    os::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
    return nullptr;
  }
  // The buffer starts out zeroed because run-length data can skip pixels, which then read as
  // palette index 0.
  std::unique_ptr<u8[]> data(new (std::nothrow) u8[size]());
  if (!data) return nullptr;
  if (!rle) {
    if (file->read(data.get(), u32(rows)) != s32(rows)) {
      os::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
      return nullptr;
    }
    return data;
  }
  std::unique_ptr<u8[]> packed(new (std::nothrow) u8[size_t(wanted) + 1]);
  if (!packed || file->read(packed.get(), u32(wanted)) != s32(wanted)) {
    os::logf(ELL_ERROR, "loading %s: read error", nameOf(file));
    return nullptr;
  }
  if (!decodeRunLength(packed.get(), size_t(wanted), h, data.get(), size)) {
    os::logf(ELL_ERROR, "loading %s: corrupt BMP file", nameOf(file));
    return nullptr;
  }
  return data;
}

// Works on rows as stored, stepping by RowSize, so it has to run before the rows are repacked or
// converted. memcpy avoids typed access to the byte buffer.
void setFillBits(u8* data, const SBMPHeader& h) {
  if (!h.FillBits) return;
  for (u32 y = 0; y < h.Height; ++y) {
    u8* row = data + size_t(y) * h.RowSize;
    if (h.Bits == 16) {
      for (u32 x = 0; x < h.Width; ++x) {
        u16 v;
        std::memcpy(&v, row + x * 2, 2);
        v = u16(v | h.FillBits);
        std::memcpy(row + x * 2, &v, 2);
      }
    } else {
      for (u32 x = 0; x < h.Width; ++x) {
        u32 v;
        std::memcpy(&v, row + x * 4, 4);
        v |= h.FillBits;
        std::memcpy(row + x * 4, &v, 4);
      }
    }
  }
}

// The palette of a palettised file in R5G5B5A1: the table with full alpha,
// or black and white for 1-bit files.
std::vector<u16> makePalette(const SBMPHeader& h) {
  if (h.Bits == 1) return {0x0001, 0xFFFF};
  const size_t count = std::min<size_t>(h.Table.size(), 256);
  // An empty table still yields one opaque black entry, so the palette passed on is never empty.
  std::vector<u16> palette(std::max<size_t>(count, 1), 0x0001);
  for (size_t i = 0; i < count; ++i) {
    // The fourth byte of a table entry is not alpha in this file type, so it is overwritten with
    // 255.
    const u32 bgra = h.Table[i] | 0xFF000000u;
    u8 bytes[4];
    writeU32(bytes, bgra);
    // Each entry is converted as a 1 x 1 image, with pitches of 4 and 2 bytes.
    pixel_format::convert(EPF_B8G8R8A8, bytes, 4, EPF_R5G5B5A1, &palette[i], 2, 1, 1);
  }
  return palette;
}

// Holds no state: every load reads the header again from the start of the file, so the calls do
// not depend on one another.
class CBMPImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override {
    return nameContains(name, ".bmp") || nameContains(name, ".BMP");
  }

  bool canLoadFileFormat(io::IReadFile* file) const override {
    u8 magic[2];
    return file && file->seek(0) && file->read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
  }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    SBMPHeader h;
    if (!file || !readHeader(file, h)) return false;
    desc.Type = ETT_2D;
    desc.Layout = ETL_LINEAR;
    desc.PixelFormat = h.Format;
    desc.Width = h.Width;
    desc.Height = h.Height;
    desc.Depth = 1;
    desc.HasMipmaps = 0;
    return true;
  }

  bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const override {
    SBMPHeader h;
    if (!file || !texture || !readHeader(file, h)) return false;
    // The file has a single level, so the description and the texture must both have its exact
    // size.
    if (h.Width != desc.Width || h.Height != desc.Height || u32(texture->getWidth()) != h.Width ||
        u32(texture->getHeight()) != h.Height) {
      os::logf(ELL_ERROR, "loading %s: BMP Format does not support loading of low res mipmap", nameOf(file));
      return false;
    }
    size_t size = 0;
    std::unique_ptr<u8[]> pixels = readPixels(file, h, size);
    if (!pixels) return false;
    STextureDesc fileDesc;
    fileDesc.PixelFormat = h.Format;
    fileDesc.Width = h.Width;
    fileDesc.Height = h.Height;
    // The rows handed on are packed at the natural pitch, which can be shorter than the padded
    // rows of the file.
    const u32 pitch = pixel_format::computePitch(h.Format, h.Width);
    u8* prepared = new (std::nothrow) u8[size_t(pitch) * h.Height];
    if (!prepared) return false;
    // Palettised pixels are expanded to 16 bits here. Files stored bottom first are flipped in the
    // same pass.
    if (h.Bits <= 8) {
      const std::vector<u16> palette = makePalette(h);
      pixel_format::unpackPalette(pixels.get(), s32(h.RowSize), u8(h.Bits), EPF_R5G5B5A1, palette.data(),
                                  u32(palette.size()), prepared, s32(pitch), h.Width, h.Height, !h.TopFirst);
    } else {
      setFillBits(pixels.get(), h);
      // Rows lose their padding and come top first.
      pixel_format::copy(h.Format, pixels.get(), s32(h.RowSize), prepared, s32(pitch), h.Width, h.Height,
                         !h.TopFirst, 0);
    }
    io::IReadFilePtr memory = io::createMemoryReadFile(prepared, pitch * h.Height, nameOf(file), true);
    // Already unpacked top first in the file's format.
    CMipChainLevelReader reader(memory.get(), fileDesc, false, true, false, true);
    // The reader works on the raw pointer of the memory file, so memory has to stay alive until
    // this call returns.
    return loadTextureLevels(reader, fileDesc, texture);
  }

  CImagePtr loadImage(io::IReadFile* file) const override {
    SBMPHeader h;
    if (!file || !readHeader(file, h)) return nullptr;
    size_t size = 0;
    std::unique_ptr<u8[]> pixels = readPixels(file, h, size);
    if (!pixels) return nullptr;
    u32 source = h.Format, target = h.Format;
    if (h.Bits <= 8) {
      CImagePtr image = new CImage(EPF_R5G5B5A1, h.Width, h.Height);
      if (!image->getData()) return nullptr;
      const std::vector<u16> palette = makePalette(h);
      pixel_format::unpackPalette(pixels.get(), s32(h.RowSize), u8(h.Bits), EPF_R5G5B5A1, palette.data(),
                                  u32(palette.size()), image->getData(), s32(image->getPitch()), h.Width, h.Height,
                                  !h.TopFirst);
      return image;
    }
    // A copy, so that the fill bits can be changed for this image while h keeps what the header
    // gave.
    SBMPHeader image = h;
    if (h.Bits == 16) {
      // Layouts with alpha in the top bits are turned into those with alpha in the low bits; other
      // 16-bit formats stay as they are.
      target = source == EPF_A1R5G5B5 ? EPF_R5G5B5A1 : source == EPF_A4R4G4B4 ? EPF_R4G4B4A4 : source;
    } else if (h.Bits == 24) {
      target = EPF_R8G8B8;
    } else if (h.MaskCount < 4) {
      // 32-bit rows keep the top byte the file stores unless a fourth mask says otherwise.
      image.FillBits = 0;
    }
    setFillBits(pixels.get(), image);
    CImagePtr result = new CImage(target, h.Width, h.Height);
    // The fill bits belong to the source layout, so they were set before this conversion moves the
    // channels. A refused conversion drops the image and returns null.
    if (!result->getData() || !pixel_format::convert(source, pixels.get(), s32(h.RowSize), target, result->getData(),
                                                     s32(result->getPitch()), h.Width, h.Height, !h.TopFirst))
      return nullptr;
    return result;
  }
};

}  // namespace

// The loader class is local to this file, so callers reach it only through the IImageLoader
// interface.
IImageLoaderPtr createImageLoaderBMP() { return new CBMPImageLoader; }

}  // namespace orvane::video
