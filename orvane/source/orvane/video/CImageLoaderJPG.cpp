// Baseline JPEG files through libjpeg: grey and colour images read into
// textures (grey stays one channel) and RGB images, and images written as
// RGB JPEG files. libjpeg's errors return to the calling operation's
// recovery point instead of ending the process.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

// jpeglib.h expects size_t and FILE to be declared before it.
#include <jpeglib.h>
#include <jerror.h>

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

// Manager must stay the first member: libjpeg knows only its address, and the handlers cast that
// back to the whole struct to reach Recovery. Recovery is valid only while the function that
// called setjmp is still running.
struct SErrorManager {
  jpeg_error_mgr Manager;
  jmp_buf Recovery;
};

// Takes the place of libjpeg's printing to stderr. The library's standard warning handler reports
// through it too, so a line in the log does not by itself mean that decoding stopped.
void outputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  os::logWithHint("JPEG FATAL ERROR", text, ELL_ERROR);
}

// libjpeg requires that error_exit does not return. The jump skips the frames in between without
// running destructors, and setjmp then returns 1 in jpegReadHeader, jpegDecode or jpegEncode,
// which return false.
void errorExit(j_common_ptr cinfo) {
  cinfo->err->output_message(cinfo);
  longjmp(reinterpret_cast<SErrorManager*>(cinfo->err)->Recovery, 1);
}

void installErrorManager(SErrorManager& errors) {
  // Fills in every handler, so the two replacements have to come after it.
  jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = errorExit;
  errors.Manager.output_message = outputMessage;
}

// The engine file as libjpeg's source, with a buffer of its own.
struct SSource {
  // First member, so that cinfo->src can be cast back to SSource.
  jpeg_source_mgr Manager;
  io::IReadFile* File;
  u8* Buffer;
  // Capacity of Buffer, and the number of bytes asked for at each read.
  u32 Size;
};

// For failures of the engine file, which libjpeg has no message for. The format must take exactly
// one string, the file name. Like errorExit, it does not return.
void endDecoding(j_decompress_ptr cinfo, const char* format, const char* name) {
  os::logf(ELL_ERROR, format, name);
  longjmp(reinterpret_cast<SErrorManager*>(cinfo->err)->Recovery, 1);
}

void initSource(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<SSource*>(cinfo->src);
  const s32 read = source->File->read(source->Buffer, source->Size);
  // Size was already cut to what the file had left, so anything less is a read error and not the
  // end of a short file. A 1500-byte file with a 4096-byte limit has a Size of 1500.
  if (read != s32(source->Size)) endDecoding(cinfo, "loading %s: error reading file", source->File->getFileName());
  source->Manager.next_input_byte = source->Buffer;
  source->Manager.bytes_in_buffer = source->Size;
}

// Returning FALSE makes the running libjpeg call report suspension, which jpegReadHeader and
// jpegDecode treat as failure. A truncated file therefore fails to load instead of being padded. A
// short but non-empty read is accepted, as the last piece of a file seldom fills the buffer.
boolean fillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<SSource*>(cinfo->src);
  const s32 read = source->File->read(source->Buffer, source->Size);
  if (read <= 0) return FALSE;  // suspend
  source->Manager.next_input_byte = source->Buffer;
  source->Manager.bytes_in_buffer = size_t(read);
  return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count) {
  auto* source = reinterpret_cast<SSource*>(cinfo->src);
  if (count <= 0) return;
  if (size_t(count) <= source->Manager.bytes_in_buffer) {
    source->Manager.next_input_byte += count;
    source->Manager.bytes_in_buffer -= size_t(count);
    return;
  }
  // The file position is already past the buffered bytes, so only the rest is sought. Skipping
  // 5000 bytes with 1000 buffered seeks 4000 further and then refills the buffer, because the old
  // contents no longer apply.
  const long beyond = count - long(source->Manager.bytes_in_buffer);
  source->Manager.bytes_in_buffer = 0;
  if (beyond > 0x7FFFFFFF || !source->File->seek(s32(beyond), true))
    endDecoding(cinfo, "loading %s: seek error", source->File->getFileName());
  if (!fillInputBuffer(cinfo)) endDecoding(cinfo, "loading %s: read error after seek", source->File->getFileName());
}

// jpeg_finish_decompress calls this through its pointer, so it must exist; the buffer belongs to
// SDecoder and the file to the caller.
void termSource(j_decompress_ptr) {}

// The decompressor with its error manager, source and buffer; destroyed
// with the call that made it.
struct SDecoder {
  jpeg_decompress_struct Info;
  SErrorManager Errors;
  SSource Source;
  // Set once jpeg_create_decompress has returned. Until then Info is uninitialised, and the
  // destructor must not pass it to the library.
  bool Created = false;
  core::CProcessBufferArray<u8> Buffer;

  // A source buffer of the smaller of bufferSize and the file's remaining size.
  SDecoder(io::IReadFile* file, u32 bufferSize)
      : Buffer(std::min<u64>(bufferSize, u64(std::max(file->getSize() - file->getPos(), 0)))) {
    installErrorManager(Errors);
    Info.err = &Errors.Manager;
    Source.File = file;
    Source.Buffer = Buffer.get();
    // Repeats the sum that sized Buffer, and both must agree. They count from the current
    // position, so callers seek to 0 before they construct the decoder.
    Source.Size = u32(std::min<u64>(bufferSize, u64(std::max(file->getSize() - file->getPos(), 0))));
    Source.Manager.init_source = initSource;
    Source.Manager.fill_input_buffer = fillInputBuffer;
    Source.Manager.skip_input_data = skipInputData;
    Source.Manager.resync_to_restart = jpeg_resync_to_restart;
    Source.Manager.term_source = termSource;
    Source.Manager.next_input_byte = nullptr;
    // Starts empty; initSource makes the first read when the header is parsed.
    Source.Manager.bytes_in_buffer = 0;
  }
  ~SDecoder() {
    if (Created) jpeg_destroy_decompress(&Info);
  }
  // Info and Source hold pointers into this object, which a copy would leave aimed at the old one.
  SDecoder(const SDecoder&) = delete;
  SDecoder& operator=(const SDecoder&) = delete;
};

// The library calls that may fail, each with its recovery point in a frame
// that holds nothing to destroy.
bool jpegReadHeader(SDecoder& d) {
  // Covers an empty file and a failed allocation before libjpeg is entered.
  if (!d.Buffer.get() || d.Source.Size == 0) return false;
  if (setjmp(d.Errors.Recovery)) return false;
  jpeg_create_decompress(&d.Info);
  d.Created = true;
  // Must follow the create call, which clears the structure apart from its error manager.
  d.Info.src = &d.Source.Manager;
  if (jpeg_read_header(&d.Info, TRUE) != JPEG_HEADER_OK) return false;
  // The limit counts 3 bytes a pixel even for grey, since loadImage expands grey to RGB. The
  // product needs 64 bits: 50000 x 50000 x 3 is 7.5 billion.
  return d.Info.image_width > 0 && d.Info.image_height > 0 && d.Info.image_width <= kMaxDimension &&
         d.Info.image_height <= kMaxDimension && u64(d.Info.image_width) * d.Info.image_height * 3 <= kMaxDecodedBytes;
}

// Decodes every scan line into rows pitch bytes apart; false on an error or
// when the data ends early.
bool jpegDecode(SDecoder& d, u8* destination, u32 pitch) {
  // A fresh recovery point is needed, because the frame that set the one in jpegReadHeader has
  // returned and must not be jumped to.
  if (setjmp(d.Errors.Recovery)) return false;
  if (!jpeg_start_decompress(&d.Info)) return false;
  while (d.Info.output_scanline < d.Info.output_height) {
    JSAMPROW row = destination + size_t(d.Info.output_scanline) * pitch;
    // libjpeg advances output_scanline itself. A result of 0 means the source suspended, and
    // looping on would not end.
    if (jpeg_read_scanlines(&d.Info, &row, 1) != 1) return false;
  }
  // Finishing reads on to the end-of-image marker, so a file cut off after its last row still
  // fails.
  return jpeg_finish_decompress(&d.Info) == TRUE;
}

// Call between jpegReadHeader, which sets libjpeg's defaults for these fields, and jpegDecode,
// which acts on them. Without rgb a grey file keeps its one channel. A conversion libjpeg lacks,
// such as CMYK to RGB, ends at the recovery point.
void setUpDecoding(SDecoder& d, bool rgb) {
  d.Info.do_fancy_upsampling = FALSE;
  if (rgb) {
    d.Info.out_color_space = JCS_RGB;
    d.Info.out_color_components = 3;
  }
}

// The one level of a JPEG file.
class CJPGLevelReader : public CImageLevelReader {
 public:
  // Decoded row by row, ready as it comes.
  CJPGLevelReader(io::IReadFile* file, const STextureDesc& desc, SDecoder& decoder)
      : CImageLevelReader(file, desc, false, true, SLevelReaderFlags{false, true, false}), mDecoder(decoder) {}
  // With a single stored level, a range that starts below the top cannot be served.
  bool setLevelRange(u32 first, u32 end) override { return first == 0 && CImageLevelReader::setLevelRange(0, end); }
  bool readNextLevel(ILevelWriter& writer, u32& face, u32& level) override {
    if (mDone) return false;
    // Set before decoding, so a failed attempt is not repeated on a decompressor that has already
    // consumed its input.
    mDone = true;
    u8* destination = writer.getLevelDestination(0, 0);
    if (!destination ||
        !jpegDecode(mDecoder, destination, pixel_format::computePitch(mDesc.PixelFormat, mDesc.Width)))
      return false;
    face = level = 0;
    return true;
  }

 private:
  // Held by reference: the decoder must outlive the reader and have its header read already.
  SDecoder& mDecoder;
  bool mDone = false;
};

class CJPGImageLoader : public IImageLoader {
 public:
  bool canLoadFileExtension(const char* name) const override {
    return nameContains(name, ".jpg") || nameContains(name, ".JPG");
  }

  bool canLoadFileFormat(io::IReadFile* file) const override {
    u8 head[10];
    if (!file || file->getSize() <= 5 || !file->seek(0) || file->read(head, 10) != 10) return false;
    // In a JFIF file the name follows the 2-byte start marker, the 2-byte segment marker and the
    // 2-byte length, hence offset 6.
    return std::memcmp(head + 6, "JFIF", 4) == 0 || std::memcmp(head + 6, "FIFJ", 4) == 0;
  }

  bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override {
    if (!file || !file->seek(0)) return false;
    // A small buffer is enough because no pixels are decoded; longer headers are read through
    // fillInputBuffer and skipInputData.
    SDecoder d(file, 4096);
    if (!jpegReadHeader(d)) return false;
    describe(d, desc);
    return true;
  }

  bool loadTextureData(io::IReadFile* file, const STextureDesc& desc, ITexture* texture) const override {
    if (!file || !texture || !file->seek(0)) return false;
    // The buffer takes the whole file, so one read supplies all the compressed data.
    SDecoder d(file, u32(file->getSize()));
    if (!jpegReadHeader(d)) return false;
    // The file has one size to offer, so both the description and the texture must match it
    // exactly.
    if (d.Info.image_width != desc.Width || d.Info.image_height != desc.Height ||
        u32(texture->getWidth()) != desc.Width || u32(texture->getHeight()) != desc.Height) {
      os::logf(ELL_ERROR, "loading %s: JPG Format does not support loading of low res mipmap", file->getFileName());
      return false;
    }
    STextureDesc fileDesc;
    describe(d, fileDesc);
    // Must agree with the format chosen in describe, which sets the row pitch. For a width of 100,
    // grey rows take 100 bytes and colour rows 300; a mismatch would make rows overlap or leave
    // gaps.
    setUpDecoding(d, d.Info.num_components > 1);
    CJPGLevelReader reader(file, fileDesc, d);
    return loadTextureLevels(reader, fileDesc, texture);
  }

  CImagePtr loadImage(io::IReadFile* file) const override {
    if (!file || !file->seek(0)) return nullptr;
    SDecoder d(file, u32(file->getSize()));
    if (!jpegReadHeader(d)) return nullptr;
    // Images are RGB whatever the file holds, so a grey file is expanded to three equal channels.
    setUpDecoding(d, true);
    // Every row is decoded into the image: no need to clear it first.
    CImagePtr image = new CImage(EPF_R8G8B8, d.Info.image_width, d.Info.image_height, 1, 0, false);
    if (!image->getData() || !jpegDecode(d, image->getData(), image->getPitch())) return nullptr;
    return image;
  }

 private:
  static void describe(const SDecoder& d, STextureDesc& desc) {
    desc.Type = ETT_2D;
    desc.PixelFormat = d.Info.num_components == 1 ? EPF_L8 : EPF_R8G8B8;
    desc.Layout = ETL_LINEAR;
    desc.Width = d.Info.image_width;
    desc.Height = d.Info.image_height;
    desc.Depth = 1;
    desc.HasMipmaps = 0;
  }
};

// The engine file as libjpeg's destination, through a 4096-byte buffer.
struct SDestination {
  // First member, for the same cast from cinfo->dest.
  jpeg_destination_mgr Manager;
  io::IWriteFile* File;
  JOCTET Buffer[4096];
};

// Called by libjpeg when compression starts, and by emptyOutputBuffer to make the whole buffer
// free again.
void initDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<SDestination*>(cinfo->dest);
  destination->Manager.next_output_byte = destination->Buffer;
  destination->Manager.free_in_buffer = sizeof(destination->Buffer);
}

boolean emptyOutputBuffer(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<SDestination*>(cinfo->dest);
  // libjpeg calls this when the buffer is full and expects all 4096 bytes to be written, whatever
  // free_in_buffer says. ERREXIT jumps to the recovery point, so the reset below runs only after a
  // complete write.
  if (destination->File->write(destination->Buffer, sizeof(destination->Buffer)) != s32(sizeof(destination->Buffer)))
    ERREXIT(cinfo, JERR_FILE_WRITE);
  initDestination(cinfo);
  return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<SDestination*>(cinfo->dest);
  // Writes the part not yet flushed: with 1000 bytes free, the last 3096 go out.
  const u32 left = u32(sizeof(destination->Buffer) - destination->Manager.free_in_buffer);
  if (left && destination->File->write(destination->Buffer, left) != s32(left)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The caller sets Info.err, the file and the destination handlers before jpegEncode. After a
// recovery jump jpegEncode returns normally, so this destructor still releases the compressor.
struct SEncoder {
  jpeg_compress_struct Info;
  SErrorManager Errors;
  SDestination Destination;
  bool Created = false;
  ~SEncoder() {
    if (Created) jpeg_destroy_compress(&Info);
  }
};

// The row buffer comes from the caller, so a jump out of libjpeg skips no destructor here. It must
// hold three bytes for each pixel of a row.
bool jpegEncode(SEncoder& e, const CImage& image, u32 quality, u8* row) {
  if (setjmp(e.Errors.Recovery)) return false;
  jpeg_create_compress(&e.Info);
  e.Created = true;
  e.Info.dest = &e.Destination.Manager;
  e.Info.image_width = image.getWidth();
  e.Info.image_height = image.getHeight();
  e.Info.input_components = 3;
  e.Info.in_color_space = JCS_RGB;
  // Chooses its settings from in_color_space, so that is set first; it also resets the quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&e.Info);
  jpeg_set_quality(&e.Info, int(quality), TRUE);
  jpeg_start_compress(&e.Info, TRUE);
  const u8* source = image.getData();
  while (e.Info.next_scanline < e.Info.image_height) {
    // Converts one row at a time into the shared buffer, which keeps memory use to a single RGB
    // row. An unsupported source format returns false here, with the file incomplete.
    if (!pixel_format::convert(image.getPixelFormat(), source + size_t(e.Info.next_scanline) * image.getPitch(),
                               s32(image.getPitch()), EPF_R8G8B8, row, 0, image.getWidth(), 1))
      return false;
    JSAMPROW rows[1] = {row};
    jpeg_write_scanlines(&e.Info, rows, 1);
  }
  jpeg_finish_compress(&e.Info);
  return true;
}

class CJPGImageWriter : public IImageWriter {
 public:
  bool canWriteFileExtension(const char* name) const override {
    return nameEndsWith(name, ".jpg") || nameEndsWith(name, ".jpeg") || nameEndsWith(name, ".JPG") ||
           nameEndsWith(name, ".JPEG");
  }

  bool writeImage(io::IWriteFile* file, const CImagePtr& image, u32 param) const override {
    // Block-compressed images are refused because the encoder steps through the source row by row.
    if (!file || !image || !image->getData() || pixel_format::isCompressed(image->getPixelFormat())) return false;
    core::CProcessBufferArray<u8> row(size_t(image->getWidth()) * 3);
    if (!row.get()) return false;
    SEncoder e;
    installErrorManager(e.Errors);
    e.Info.err = &e.Errors.Manager;
    e.Destination.File = file;
    e.Destination.Manager.init_destination = initDestination;
    e.Destination.Manager.empty_output_buffer = emptyOutputBuffer;
    e.Destination.Manager.term_destination = termDestination;
    // A param of 0 selects quality 75; other values are passed on as the quality, which libjpeg
    // limits to 1 to 100.
    return jpegEncode(e, *image, param ? param : 75, row.get());
  }

  // Textures are not written as JPEG; callers have to go through writeImage.
  bool writeTextureData(io::IWriteFile*, const STextureDesc&, const void* const*, u8, u32) const override {
    return false;
  }
};

}  // namespace

IImageLoaderPtr createImageLoaderJPG() { return new CJPGImageLoader; }
IImageWriterPtr createImageWriterJPG() { return new CJPGImageWriter; }

}  // namespace orvane::video
