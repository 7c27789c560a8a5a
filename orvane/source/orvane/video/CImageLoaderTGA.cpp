// Truevision TGA files: uncompressed and run-length true colour and grey
// images of 8, 16, 24 and 32 bits read into textures and images, and images
// and textures written as uncompressed 16-, 24- or 32-bit files with the
// version-2 footer. 32-bit pixels are stored blue, green, red, alpha.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "imageFileCommon.h"
#include "imageLevelReader.h"
#include "orvane/core/processBuffer.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/os.h"
#include "orvane/video/IImageLoader.h"
#include "texturePixelConversion.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

using namespace image_file;

// Read in one call by readHeader and written in one call by writeRows, so an array of this size is
// the whole fixed part of the file before the image ID.
constexpr u32 kHeaderSize = 18;
// The footer is two 4-byte offsets followed by the 18-byte signature, which is why the signature
// is compared and written at byte 8.
constexpr u32 kFooterSize = 26;
// sizeof counts the terminating zero and gives 18. The format stores that zero as well, so the
// check and the writer both use sizeof, not the string length.
constexpr char kSignature[] = "TRUEVISION-XFILE.";

// Values taken out of the raw header one by one, so padding between these members has no effect on
// reading. Bytes 3, 4 and 8 to 11 of the file header are not kept.
struct STGAHeader {
  u8 IdLength;
  u8 ColorMapType;
  u8 ImageType;
  u16 ColorMapLength;
  u8 ColorMapEntrySize;
  u16 Width;
  u16 Height;
  u8 PixelDepth;
  u8 Descriptor;

  u32 bytesPerPixel() const { return PixelDepth / 8u; }
  // A map of 256 entries of 24 bits takes 256 * 3 = 768 bytes. Without a map the result is 0,
  // whatever the length field holds.
  u32 colorMapBytes() const { return ColorMapType ? u32(ColorMapLength) * (ColorMapEntrySize / 8u) : 0u; }
  // The first factor is widened before multiplying, because 65535 x 65535 pixels do not fit in 32
  // bits.
  u64 imageBytes() const { return u64(Width) * Height * bytesPerPixel(); }
  // Bit 5 of the descriptor is set when the first stored row is the top one. When it is clear the
  // rows run from the bottom up and both load paths have to flip them.
  bool topFirst() const { return (Descriptor & 0x20) != 0; }
};

// The file layout of a depth and the format an image of it gets.
bool formatsOfDepth(u32 depth, u32& fileFormat, u32& imageFormat) {
  // Only 24-bit pixels get an image format that differs from the file layout. That difference
  // sends them through a conversion in loadImage even when their rows are already in order.
  switch (depth) {
    case 8: fileFormat = imageFormat = EPF_L8; return true;
    case 16: fileFormat = imageFormat = EPF_A1R5G5B5; return true;
    case 24: fileFormat = EPF_B8G8R8; imageFormat = EPF_R8G8B8; return true;
    case 32: fileFormat = imageFormat = EPF_B8G8R8A8; return true;
    default: return false;
  }
}

// Reads the header, leaving the file after the image ID; refuses image types
// other than 2, 3 and 10, unknown depths, empty sizes and sizes the file
// cannot hold.
bool readHeader(io::IReadFile* file, STGAHeader& header) {
  u8 raw[kHeaderSize];
  // The rewind makes the result independent of earlier reads, such as the one canLoadFileFormat
  // does at the end of the file.
  if (!file->seek(0) || file->read(raw, kHeaderSize) != s32(kHeaderSize)) return false;
  header.IdLength = raw[0];
  header.ColorMapType = raw[1];
  header.ImageType = raw[2];
  header.ColorMapLength = readU16(raw + 5);
  header.ColorMapEntrySize = raw[7];
  header.Width = readU16(raw + 12);
  header.Height = readU16(raw + 14);
  header.PixelDepth = raw[16];
  header.Descriptor = raw[17];
  // The ID has a variable length, so it is stepped over from the current position, which is byte
  // 18 at this point.
  if (header.IdLength && !file->seek(header.IdLength, true)) return false;
  if (header.ImageType != 2 && header.ImageType != 3 && header.ImageType != 10) {
    os::logWithHint("Unsupported TGA file type", file->getFileName(), ELL_ERROR);
    return false;
  }
  u32 fileFormat, imageFormat;
  // The two formats are dropped here and only the depth is tested. Callers can therefore ignore
  // the result of their own formatsOfDepth call after readHeader has succeeded.
  if (!formatsOfDepth(header.PixelDepth, fileFormat, imageFormat)) {
    os::logWithHint("Unsupported TGA format", file->getFileName(), ELL_ERROR);
    return false;
  }
  if (header.Width == 0 || header.Height == 0) return false;
  // Uncompressed pixels must be in the file; run-length data needs at least
  // one packet (a byte and a pixel) per 128 pixels.
  const u64 start = kHeaderSize + header.IdLength + header.colorMapBytes();
  const u64 pixels = u64(header.Width) * header.Height;
  // For 100 x 100 run-length pixels of 24 bits this is 10127 / 128 = 79 packets of 4 bytes, or 316
  // bytes, where the uncompressed image needs 30000.
  const u64 least =
      header.ImageType == 10 ? (pixels + 127) / 128 * (1 + header.bytesPerPixel()) : header.imageBytes();
  if (start + least > u64(file->getSize())) {
    os::logf(ELL_ERROR, "loading %s: read error", file->getFileName());
    return false;
  }
  return true;
}

// Call this straight after readHeader: the seek is relative and relies on the file standing just
// past the image ID. Afterwards the file stands at the first pixel or packet.
bool skipColorMap(io::IReadFile* file, const STGAHeader& header) {
  const u32 bytes = header.colorMapBytes();
  return bytes == 0 || file->seek(s32(bytes), true);
}

// Decodes run-length packets from the file's position into a new buffer of
// width x height pixels; null when the data ends early or a packet runs past
// the image.
u8* loadCompressedImage(io::IReadFile* file, const STGAHeader& header, u32* size) {
  // Declared outside the branch because the profiler scope below is given a pointer to it. The
  // text is put together only when the category is enabled.
  char detail[512];
  const char* shown = nullptr;
  if (DriverResourceCategory().IsEnabled()) {
    std::snprintf(detail, sizeof(detail), "File: %s", file->getFullPath());
    shown = detail;
  }
  tbx::debugger::ProfilerScope profile("[Orvane] loadCompressedImage", shown, DriverResourceCategory());
  const s32 position = file->getPos();
  const s32 remaining = file->getSize() - position;
  if (remaining <= 0) return nullptr;
  // The packets are decoded where they lie when the file is in memory, else
  // from a copy of the rest of the file; either way the file ends up at its
  // end.
  u32 held = 0;
  const u8* contents = file->viewContents(held);
  // Owns the bytes only on the read path and lives until the function returns, since packed points
  // into it during decoding.
  std::unique_ptr<u8[]> copy;
  const u8* packed = nullptr;
  // The seek comes last so that the position moves only once the view is known to reach the end.
  // Moving it earlier would make the read in the other branch start at the wrong place.
  if (contents && position >= 0 && u64(position) + u64(remaining) <= held && file->seek(remaining, true)) {
    packed = contents + position;
  } else {
    copy.reset(new (std::nothrow) u8[size_t(remaining)]);
    if (!copy || file->read(copy.get(), u32(remaining)) != remaining) return nullptr;
    packed = copy.get();
  }

  const u32 bytes = header.bytesPerPixel();
  const size_t total = size_t(header.imageBytes());
  u8* out = new (std::nothrow) u8[total];
  if (!out) return nullptr;
  const u8* in = packed;
  const u8* const inEnd = packed + remaining;
  size_t produced = 0;
  while (produced < total) {
    if (in >= inEnd) break;
    const u8 packet = *in++;
    // The low seven bits hold the count less one. Packet 0x82 repeats one pixel 3 times, and
    // packet 0x02 is followed by 3 separate pixels.
    const size_t count = (packet & 0x7Fu) + 1u;
    const size_t length = count * bytes;
    // Checked before either kind of packet writes, so produced never passes total and the
    // subtraction cannot wrap.
    if (length > total - produced) break;
    if (packet & 0x80) {
      if (size_t(inEnd - in) < bytes) break;
      // Packets start at any byte, so the pixel is copied through a local with memcpy and not read
      // through a u32 pointer.
      if (bytes == 4) {
        u32 pixel;
        std::memcpy(&pixel, in, 4);
        for (size_t i = 0; i < count; ++i) std::memcpy(out + produced + i * 4, &pixel, 4);
      } else {
        for (size_t i = 0; i < count; ++i) std::memcpy(out + produced + i * bytes, in, bytes);
      }
      in += bytes;
    } else {
      if (size_t(inEnd - in) < length) break;
      std::memcpy(out + produced, in, length);
      in += length;
    }
    produced += length;
  }
  // All early exits from the loop end up here. A partly decoded image is not returned; the buffer
  // is freed and the caller gets null.
  if (produced < total) {
    delete[] out;
    os::logf(ELL_ERROR, "loading %s: corrupt run-length data", file->getFileName());
    return nullptr;
  }
  if (size) *size = u32(total);
  return out;
}

// Each load starts with readHeader, steps over the colour map and then takes the pixels either
// straight from the file or from loadCompressedImage. No state is kept between calls, so loading
// the data reads the header again.
class CTGAImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override {
    return nameContains(name, ".tga") || nameContains(name, ".TGA");
  }

  // Recognises a file by its version-2 footer alone. A file without one is answered with false
  // here, although the load methods do not look at the footer.
  bool canLoadFileFormat(io::IReadFile* file) const override {
    const s32 size = file ? file->getSize() : 0;
    if (size <= 25) return false;
    char footer[kFooterSize];
    if (!file->seek(size - s32(kFooterSize)) || file->read(footer, kFooterSize) != s32(kFooterSize)) return false;
    return std::memcmp(footer + 8, kSignature, sizeof(kSignature)) == 0;
  }

  // Reports the layout in the file, so a 24-bit file gives EPF_B8G8R8 here while loadImage returns
  // it as EPF_R8G8B8. Other members of desc keep the values they had.
  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    STGAHeader header;
    if (!file || !readHeader(file, header)) return false;
    u32 fileFormat = EPF_UNKNOWN, imageFormat = EPF_UNKNOWN;
    formatsOfDepth(header.PixelDepth, fileFormat, imageFormat);
    desc.PixelFormat = fileFormat;
    desc.Width = header.Width;
    desc.Height = header.Height;
    return true;
  }

  bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const override {
    STGAHeader header;
    if (!file || !texture || !readHeader(file, header)) return false;
    // Only one full-size level is stored, so both the description and the texture must have
    // exactly the size in the header.
    if (desc.Width != header.Width || desc.Height != header.Height || u32(texture->getWidth()) != header.Width ||
        u32(texture->getHeight()) != header.Height) {
      os::logf(ELL_ERROR, "loading %s: TGA Format does not support loading of low res mipmap", file->getFileName());
      return false;
    }
    if (!skipColorMap(file, header)) return false;
    STextureDesc fileDesc;
    fileDesc.Type = ETT_2D;
    u32 imageFormat = EPF_UNKNOWN;
    formatsOfDepth(header.PixelDepth, fileDesc.PixelFormat, imageFormat);
    fileDesc.Width = header.Width;
    fileDesc.Height = header.Height;
    io::IReadFilePtr source(file);
    if (header.ImageType == 10) {
      u32 size = 0;
      u8* decoded = loadCompressedImage(file, header, &size);
      if (!decoded) return false;
      // Wrapping the decoded pixels as a file lets the reader below treat both image types alike:
      // its source starts at the first pixel in either case.
      source = io::createMemoryReadFile(decoded, size, file->getFileName(), true);
    }
    // Rows stored bottom first are flipped on the way, so they are not ready
    // for a straight read into the texture.
    CMipChainLevelReader reader(source.get(), fileDesc, !header.topFirst(), true, false, header.topFirst());
    return loadTextureLevels(reader, fileDesc, texture);
  }

  CImagePtr loadImage(io::IReadFile* file) const override {
    STGAHeader header;
    if (!file || !readHeader(file, header) || !skipColorMap(file, header)) return nullptr;
    u32 fileFormat = EPF_UNKNOWN, imageFormat = EPF_UNKNOWN;
    formatsOfDepth(header.PixelDepth, fileFormat, imageFormat);
    const u32 bytes = u32(header.imageBytes());
    u8* pixels = nullptr;
    if (header.ImageType == 10) {
      pixels = loadCompressedImage(file, header, nullptr);
      if (!pixels) return nullptr;
    } else {
      pixels = new (std::nothrow) u8[bytes];
      if (!pixels) return nullptr;
      if (file->read(pixels, bytes) != s32(bytes)) {
        delete[] pixels;
        os::logf(ELL_ERROR, "loading %s: read error", file->getFileName());
        return nullptr;
      }
    }
    CImagePtr image;
    // The pixels can serve as the image unchanged only when neither format nor row order differs.
    // The buffer then goes to the image and is not deleted here, unlike in the other branch.
    if (fileFormat == imageFormat && header.topFirst()) {
      image = new CImage(imageFormat, core::dimension2du(header.Width, header.Height), pixels, bytes, 0, true);
    } else {
      image = new CImage(imageFormat, header.Width, header.Height);
      // The image allocates its own pixels in this branch. If it has none the conversion is
      // skipped, the source buffer is still freed, and the last line returns null.
      if (image->getData())
        pixel_format::convert(fileFormat, pixels, 0, imageFormat, image->getData(), s32(image->getPitch()),
                              header.Width, header.Height, !header.topFirst());
      delete[] pixels;
    }
    return image->getData() ? image : nullptr;
  }
};

class CTGAImageWriter : public IImageWriter {
 public:
  bool canWriteFileExtension(const char* name) const override {
    return nameContains(name, ".tga") || nameContains(name, ".TGA");
  }

  bool writeImage(io::IWriteFile* file, const CImagePtr& image, u32) const override {
    if (!file || !image || !image->getData()) return false;
    return writeRows(file, image->getPixelFormat(), image->getWidth(), image->getHeight(), image->getPitch(),
                     image->getData());
  }

  bool writeTextureData(io::IWriteFile* file, const STextureDesc& desc, const void* const* levels, u8 levelCount,
                        u32) const override {
    if (!file || !levels || levelCount == 0 || !levels[0] || desc.Type != ETT_2D) return false;
    if (desc.HasMipmaps)
      os::log("Trying to save texture with mipmaps in TGA: only the first level will be used.", ELL_WARNING);
    // The first level is taken to have no padding beyond the pitch computed for its format and
    // width, since the caller passes no pitch.
    return writeRows(file, desc.PixelFormat, desc.Width, desc.Height,
                     pixel_format::computePitch(desc.PixelFormat, desc.Width), levels[0]);
  }

 private:
  // Shared by both public methods. A false result after the header has been written leaves a
  // partial file behind.
  static bool writeRows(io::IWriteFile* file, u32 format, u32 width, u32 height, u32 pitch, const void* data) {
    if (pixel_format::isCompressed(format) || format >= EPF_UNKNOWN) {
      os::logWithHint("TGA writer: compressed and unknown pixel formats cannot be written",
                      pixel_format::getName(format), ELL_ERROR);
      return false;
    }
    // The header holds 16-bit sizes: larger images would be stored wrong.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF) {
      os::logf(ELL_ERROR, "writing %s: TGA files hold sizes from 1 to 65535 pixels, not %u x %u",
               file->getFileName(), width, height);
      return false;
    }
    // Any depth other than 16 or 24 bits is written as 32-bit, so an 8-bit grey image grows to
    // four bytes per pixel. The low four descriptor bits give the alpha bits (8, 1 or 0), and 0x20
    // marks the top row as first.
    u32 rowFormat = EPF_B8G8R8A8;
    u8 depth = 32, descriptor = 0x28;
    switch (pixel_format::getDesc(format).bitsPerPixel) {
      case 16: rowFormat = EPF_A1R5G5B5; depth = 16; descriptor = 0x21; break;
      case 24: rowFormat = EPF_B8G8R8; depth = 24; descriptor = 0x20; break;
      default: break;
    }
    // Fields left at zero mean no image ID, no colour map and an origin of 0. Type 2 is
    // uncompressed true colour.
    u8 header[kHeaderSize] = {};
    header[2] = 2;
    writeU16(header + 12, width);
    writeU16(header + 14, height);
    header[16] = depth;
    header[17] = descriptor;
    if (file->write(header, kHeaderSize) != s32(kHeaderSize)) return false;

    const u32 rowBytes = pixel_format::computePitch(rowFormat, width);
    // One row is converted and written at a time, so the extra memory is a single row and not a
    // second image.
    core::CProcessBufferArray<u8> row(rowBytes);
    if (!row.get()) return false;
    const u8* source = static_cast<const u8*>(data);
    for (u32 y = 0; y < height; ++y, source += pitch) {
      if (!pixel_format::convert(format, source, s32(pitch), rowFormat, row.get(), s32(rowBytes), width, 1) ||
          file->write(row.get(), rowBytes) != s32(rowBytes))
        return false;
    }
    // The two offsets stay zero, which says that the file has no extension area and no developer
    // directory.
    u8 footer[kFooterSize] = {};
    std::memcpy(footer + 8, kSignature, sizeof(kSignature));
    return file->write(footer, kFooterSize) == s32(kFooterSize);
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderTGA() { return new CTGAImageLoader; }
IImageWriterPtr createImageWriterTGA() { return new CTGAImageWriter; }

}  // namespace orvane::video
