// PNG files through libpng: grey, grey with alpha, RGB, palette and RGBA
// images (transparency chunks to alpha, 16-bit samples stripped to 8) read
// into textures and images, and images written in 8- or 16-bit RGB/L+A
// forms. Library errors return to the calling operation's recovery point.
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <png.h>

#include "imageFileCommon.h"
#include "imageLevelReader.h"
#include "orvane/core/processBuffer.h"
#include "orvane/os.h"
#include "orvane/video/IImageLoader.h"
#include "texturePixelConversion.h"
#include "texturePixelFormat.h"

namespace orvane::video {

namespace {

using namespace image_file;

// libpng does not allow its error handler to return. The jump lands at the recovery point last set
// on this png, which the wrappers below set on entry, so they turn a library error into a plain
// false.
void onPNGError(png_structp png, png_const_charp message) {
  os::logWithHint("PNG FATAL ERROR", message, ELL_ERROR);
  png_longjmp(png, 1);
}

// Warnings are dropped, and libpng carries on after them.
void onPNGWarning(png_structp, png_const_charp) {}

// Data source for libpng, which expects the whole length or an error. A short read ends in
// png_error, which does not come back, so a partly filled buffer is never decoded. The length
// limit keeps the comparison with the signed result meaningful.
void readFromFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
  if (length > 0x7FFFFFFF || file->read(data, u32(length)) != s32(length)) png_error(png, "Read Error");
}

// Counterpart of readFromFile: a short write, such as on a full disk, ends the whole writing
// operation through png_error.
void writeToFile(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<io::IWriteFile*>(png_get_io_ptr(png));
  if (length > 0x7FFFFFFF || file->write(data, u32(length)) != s32(length)) png_error(png, "Write Error");
}

// The library calls that may raise an error, each with its own recovery
// point in a frame that holds nothing to destroy: false after an error.
bool pngReadInfo(png_structp png, png_infop info) {
  // setjmp gives 0 when it is set and another value when an error jumps back. The point dies with
  // this frame, so each wrapper has to set its own; jumping to one whose function has returned is
  // undefined.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}
// Applies the transforms requested so far, after which the info structure describes the decoded
// rows and not the file. It therefore comes after the last png_set call and before the rows are
// read.
bool pngUpdateInfo(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_update_info(png, info);
  return true;
}
// rows must have one pointer for each line of the image. Interlaced files fill the rows in several
// passes, which is why the whole image is read at once.
bool pngReadImage(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}
bool pngWrite(png_structp png, png_infop info, u32 width, u32 height, int depth, int colorType, png_bytepp rows,
              int transforms) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, depth, colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Only the pointers are handed over, so the rows and their pixels must stay alive until
  // png_write_png is done.
  png_set_rows(png, info, rows);
  png_write_png(png, info, transforms, nullptr);
  return true;
}

// The read and info structures of one call, destroyed with it.
struct SPNGRead {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  // Runs in the caller's frame, which a jump into a wrapper does not skip, so it also cleans up
  // after library errors. Info is null if its creation failed. A copy would destroy the same
  // structures twice, so the struct is passed by reference.
  ~SPNGRead() {
    if (Png) png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr);
  }
};

// Creates the structures over the file. The texture road's messages carry
// the file name in the text, the image road's as the hint.
bool createRead(SPNGRead& s, io::IReadFile* file, bool textureRoad) {
  // On failure the function just returns false: what was created already sits in s and is
  // destroyed with it.
  s.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPNGError, onPNGWarning);
  if (!s.Png) {
    if (textureRoad)
      os::logf(ELL_ERROR, "LOAD PNG \"%s\": Internal PNG create read struct failure", file->getFileName());
    else
      os::logWithHint("LOAD PNG: Internal PNG create read struct failure\n", file->getFileName(), ELL_ERROR);
    return false;
  }
  s.Info = png_create_info_struct(s.Png);
  if (!s.Info) {
    if (textureRoad)
      os::logf(ELL_ERROR, "LOAD PNG \"%s\": Internal PNG create info struct failure", file->getFileName());
    else
      os::logWithHint("LOAD PNG: Internal PNG create info struct failure\n", file->getFileName(), ELL_ERROR);
    return false;
  }
  // Sizes beyond any texture are refused by the library before it allocates.
  png_set_user_limits(s.Png, kMaxDimension, kMaxDimension);
  // Only the header, palette, transparency and image data are used. The
  // library reads a text, profile or other side chunk whole into one buffer
  // of the size its header claims, so a damaged length would ask for up to
  // 2 GB before the read finds the file too short: such chunks are skipped.
  png_set_keep_unknown_chunks(s.Png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  // libpng keeps the bare file pointer, so the file must outlive s. Reading goes on from the
  // current file position.
  png_set_read_fn(s.Png, file, readFromFile);
  return true;
}

// Names the format the rows will have after loadTextureData's transforms, not the one stored in
// the file. A change to either side needs the matching change in the other, or the row pitch no
// longer fits the decoded rows.
bool formatOfHeader(png_structp png, png_infop info, u32& format) {
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  switch (png_get_color_type(png, info)) {
    // A transparency chunk becomes a full alpha channel, so grey grows from one byte per pixel to
    // two. 16-bit samples need no case of their own because they are stripped to 8.
    case PNG_COLOR_TYPE_GRAY: format = transparency ? EPF_L8A8 : EPF_L8; return true;
    case PNG_COLOR_TYPE_RGB:
    case PNG_COLOR_TYPE_PALETTE: format = transparency ? EPF_R8G8B8A8 : EPF_R8G8B8; return true;
    case PNG_COLOR_TYPE_GRAY_ALPHA: format = EPF_L8A8; return true;
    case PNG_COLOR_TYPE_RGB_ALPHA: format = EPF_R8G8B8A8; return true;
    default: return false;
  }
}

// Reads the header into the file's description (2D, one level).
bool readDescription(SPNGRead& s, io::IReadFile* file, STextureDesc& desc) {
  // On success the header stays parsed in s, so loadTextureData can go on to request transforms
  // and decode with the same structures.
  if (!file->seek(0) || !createRead(s, file, true) || !pngReadInfo(s.Png, s.Info)) return false;
  u32 format;
  if (!formatOfHeader(s.Png, s.Info, format)) return false;
  desc.Type = ETT_2D;
  desc.PixelFormat = format;
  desc.Layout = ETL_LINEAR;
  desc.Width = png_get_image_width(s.Png, s.Info);
  desc.Height = png_get_image_height(s.Png, s.Info);
  desc.Depth = 1;
  desc.HasMipmaps = 0;
  // Counts 4 bytes per pixel whatever the format, the most that formatOfHeader can yield: a
  // 1024x1024 grey image is measured as 4 MiB.
  return u64(desc.Width) * desc.Height * 4 <= kMaxDecodedBytes;
}

// The one level of a PNG file, read whole through row pointers.
class CPNGLevelReader : public CImageLevelReader {
 public:
  // Decoded rows keep the file's big-endian 16-bit samples: fixed up.
  CPNGLevelReader(io::IReadFile* file, const STextureDesc& desc, png_structp png)
      : CImageLevelReader(file, desc, false, false, SLevelReaderFlags{false, false, false}), mPng(png) {}
  // There is no lower level to start from, so a range that begins after level 0 is refused.
  bool setLevelRange(u32 first, u32 end) override { return first == 0 && CImageLevelReader::setLevelRange(0, end); }
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override {
    if (mDone) return false;
    // Set before anything can fail, because libpng can run through the image data only once: a
    // failed attempt must not be repeated on the same structure.
    mDone = true;
    u8* destination = writer.getLevelDestination(0, 0);
    if (!destination) return false;
    // The rows are spaced by the description's format, so the png must already have its transforms
    // applied through pngUpdateInfo.
    const u32 pitch = pixel_format::computePitch(mDesc.PixelFormat, mDesc.Width);
    core::CProcessBufferArray<png_bytep> rows(mDesc.Height);
    if (!rows.get()) return false;
    // The widening to size_t keeps the offset from wrapping at 32 bits in large images.
    for (u32 y = 0; y < mDesc.Height; ++y) rows[y] = destination + size_t(y) * pitch;
    if (!pngReadImage(mPng, rows.get())) return false;
    face = level = 0;
    return true;
  }

 private:
  png_structp mPng;
  bool mDone = false;
};

// Brings 1-, 2- and 4-bit samples to one per byte. Grey values are scaled to the full range, so a
// 1-bit 1 becomes 255, while palette indices are only unpacked: index 3 must stay 3 to find its
// colour.
void expandSmallSamples(png_structp png, int colorType, int depth) {
  if (depth >= 8) return;
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_expand_gray_1_2_4_to_8(png);
  else
    png_set_packing(png);
}

class CPNGImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override {
    return nameEndsWith(name, ".PNG") || nameEndsWith(name, ".png");
  }

  bool canLoadFileFormat(io::IReadFile* file) const override {
    png_byte signature[8];
    return file && file->seek(0) && file->read(signature, 8) == 8 && png_sig_cmp(signature, 0, 8) == 0;
  }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    SPNGRead s;
    // Works on a copy so that the caller's description is untouched when the file is refused.
    STextureDesc read = desc;
    if (!file || !readDescription(s, file, read)) return false;
    desc = read;
    return true;
  }

  bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const override {
    SPNGRead s;
    STextureDesc fileDesc;
    if (!file || !texture || !readDescription(s, file, fileDesc)) return false;
    // A PNG has a single level of full size, so the file, the requested description and the
    // texture must all agree. A texture created smaller, to hold only lower levels, is refused
    // here.
    if (fileDesc.Width != desc.Width || fileDesc.Height != desc.Height || u32(texture->getWidth()) != desc.Width ||
        u32(texture->getHeight()) != desc.Height) {
      os::logf(ELL_ERROR, "loading %s: PNG Format does not support loading of low res mipmap", file->getFileName());
      return false;
    }
    // Taken before pngUpdateInfo, which changes the colour type: a palette image would no longer
    // be recognised as one afterwards.
    const int colorType = png_get_color_type(s.Png, s.Info);
    if (png_get_valid(s.Png, s.Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.Png);
    if (png_get_bit_depth(s.Png, s.Info) == 16) png_set_strip_16(s.Png);
    expandSmallSamples(s.Png, colorType, png_get_bit_depth(s.Png, s.Info));
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.Png);
    // From here the rows have the layout that fileDesc.PixelFormat names, which the reader counts
    // on.
    if (!pngUpdateInfo(s.Png, s.Info)) return false;
    CPNGLevelReader reader(file, fileDesc, s.Png);
    return loadTextureLevels(reader, fileDesc, texture);
  }

  // Unlike the texture road, this one turns grey into RGB, so the image is either R8G8B8 or
  // R8G8B8A8.
  CImagePtr loadImage(io::IReadFile* file) const override {
    if (!file) return nullptr;
    png_byte signature[8];
    if (!file->seek(0) || file->read(signature, 8) != 8) {
      os::logWithHint("LOAD PNG: can't read file\n", file->getFileName(), ELL_ERROR);
      return nullptr;
    }
    if (png_sig_cmp(signature, 0, 8) != 0) {
      os::logWithHint("LOAD PNG: not really a png\n", file->getFileName(), ELL_ERROR);
      return nullptr;
    }
    SPNGRead s;
    if (!createRead(s, file, false)) return nullptr;
    // The signature has been consumed above, so libpng must be told to expect the file from byte 8
    // on; otherwise it would look for the signature in the first chunk.
    png_set_sig_bytes(s.Png, 8);
    if (!pngReadInfo(s.Png, s.Info)) return nullptr;
    const int colorType = png_get_color_type(s.Png, s.Info);
    const int depth = png_get_bit_depth(s.Png, s.Info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.Png);
    expandSmallSamples(s.Png, colorType, depth);
    if (png_get_valid(s.Png, s.Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.Png);
    if (depth == 16) png_set_strip_16(s.Png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.Png);
    if (!pngUpdateInfo(s.Png, s.Info)) return nullptr;
    const u32 width = png_get_image_width(s.Png, s.Info);
    const u32 height = png_get_image_height(s.Png, s.Info);
    // Asked after the update, so it covers alpha made from a transparency chunk as well: a grey
    // file with such a chunk arrives here as RGBA.
    const bool alpha = png_get_color_type(s.Png, s.Info) == PNG_COLOR_TYPE_RGB_ALPHA;
    if (u64(width) * height * 4 > kMaxDecodedBytes) return nullptr;
    CImagePtr image = new CImage(alpha ? EPF_R8G8B8A8 : EPF_R8G8B8, width, height);
    if (!image->getData()) {
      os::logWithHint("LOAD PNG: Internal PNG create image struct failure\n", file->getFileName(), ELL_ERROR);
      return nullptr;
    }
    core::CProcessBufferArray<png_bytep> rows(height);
    if (!rows.get()) {
      os::logWithHint("LOAD PNG: Internal PNG create row pointers failure\n", file->getFileName(), ELL_ERROR);
      return nullptr;
    }
    // Uses the image's own pitch, so libpng decodes straight into the image without a second copy.
    for (u32 y = 0; y < height; ++y) rows[y] = image->getData() + size_t(y) * image->getPitch();
    return pngReadImage(s.Png, rows.get()) ? image : nullptr;
  }
};

struct SPNGWrite {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  // Works as in SPNGRead: the structures are released on every return from writeImage, including
  // the one after a library error.
  ~SPNGWrite() {
    if (Png) png_destroy_write_struct(&Png, Info ? &Info : nullptr);
  }
};

// Formats whose rows libpng takes as they are (with the swap-alpha or BGR
// transform for two of them); every other one goes through 8-bit RGB(A).
bool isWrittenDirectly(u32 format) {
  // A format added here also needs a correct colour type, depth and transform in writeImage, since
  // its rows reach libpng without conversion.
  switch (format) {
    case EPF_L8:
    case EPF_L16:
    case EPF_L8A8:
    case EPF_R8G8B8:
    case EPF_R8G8B8_SRGB:
    case EPF_R8G8B8A8:
    case EPF_R8G8B8A8_SRGB:
    case EPF_A8R8G8B8:
    case EPF_B8G8R8A8: return true;
    default: return false;
  }
}

class CPNGImageWriter : public IImageWriter {
 public:
  bool canWriteFileExtension(const char* name) const override {
    return nameContains(name, ".png") || nameContains(name, ".PNG");
  }

  bool writeImage(io::IWriteFile* file, const CImagePtr& image, u32) const override {
    if (!file || !image || !image->getData()) return false;
    const u32 format = image->getPixelFormat();
    const SPixelFormatDesc& pf = pixel_format::getDesc(format);
    if (format >= EPF_UNKNOWN || (pf.flags & (EPFF_FLOAT | EPFF_COMPRESSED | EPFF_DEPTH | EPFF_STENCIL))) {
      os::log("PGNWriter: can only handle fixed bit width RGB/L+A formats", ELL_ERROR);
      return false;
    }
    SPNGWrite s;
    s.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPNGError, onPNGWarning);
    if (!s.Png) {
      os::log("PNGWriter: Internal PNG create write struct failure\n", ELL_ERROR);
      return false;
    }
    s.Info = png_create_info_struct(s.Png);
    if (!s.Info) {
      os::log("PNGWriter: Internal PNG create info struct failure\n", ELL_ERROR);
      return false;
    }
    // Declared outside the conversion block because the row pointers lead into it until pngWrite
    // is done.
    std::vector<u8> converted;
    u32 rowFormat = format;
    const u8* data = image->getData();
    u32 pitch = image->getPitch();
    const u32 width = image->getWidth(), height = image->getHeight();
    if (!isWrittenDirectly(format)) {
      // From here on rowFormat describes the rows, while format keeps naming the image.
      rowFormat = (pf.flags & EPFF_ALPHA) ? EPF_R8G8B8A8 : EPF_R8G8B8;
      const u64 bytes = u64(width) * height * ((pf.flags & EPFF_ALPHA) ? 4 : 3);
      if (bytes > kMaxDecodedBytes) {
        os::log("PNGWriter: Internal PNG create image failure\n", ELL_ERROR);
        return false;
      }
      converted.resize(size_t(bytes));
      if (!pixel_format::convert(format, data, s32(pitch), rowFormat, converted.data(), 0, width, height))
        return false;
      data = converted.data();
      // convert was given a destination pitch of 0, so the rows are found again by the pitch
      // computed for rowFormat and not by the image's.
      pitch = pixel_format::computePitch(rowFormat, width);
    }
    std::vector<png_bytep> rows(height);
    // libpng's row type is not const, hence the cast on the image's pixels.
    for (u32 y = 0; y < height; ++y) rows[y] = const_cast<u8*>(data) + size_t(y) * pitch;
    const SPixelFormatDesc& written = pixel_format::getDesc(rowFormat);
    // PNG colour types are sums of bits, 2 for colour and 4 for alpha: L8 and L16 give 0, L8A8
    // gives 4, R8G8B8 gives 2 and R8G8B8A8 gives 6.
    const int colorType = ((written.flags & EPFF_ALPHA) ? 4 : 0) + ((written.flags & EPFF_LUMINANCE) ? 0 : 2);
    const int depth = rowFormat == EPF_L16 ? 16 : 8;
    int transforms = PNG_TRANSFORM_IDENTITY;
    // A8R8G8B8 has its alpha first and B8G8R8A8 its blue first, while PNG stores R, G, B, A.
    // libpng reorders the channels as it writes, so neither format needs the conversion buffer.
    if (rowFormat == EPF_A8R8G8B8) transforms = PNG_TRANSFORM_SWAP_ALPHA;
    if (rowFormat == EPF_B8G8R8A8) transforms = PNG_TRANSFORM_BGR;
    // PNG stores 16-bit samples big-endian; the engine's are little-endian.
    if (depth == 16) transforms |= PNG_TRANSFORM_SWAP_ENDIAN;
    png_set_write_fn(s.Png, file, writeToFile, nullptr);
    return pngWrite(s.Png, s.Info, width, height, depth, colorType, rows.data(), transforms);
  }

  bool writeTextureData(io::IWriteFile*, const STextureDesc&, const void* const*, u8, u32) const override {
    return false;
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderPNG() { return new CPNGImageLoader; }
IImageWriterPtr createImageWriterPNG() { return new CPNGImageWriter; }

}  // namespace orvane::video
