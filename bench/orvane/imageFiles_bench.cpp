// Image readers against the plain library decodes of the same 4096 x 4096
// files (PNG through libpng, JPEG through libjpeg), and the run-length TGA
// decode against a memcpy of the decoded size. Files are made in memory by
// the engine's writers (PNG, JPEG) or here (TGA).
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include "orvane/io/CMemoryReadFile.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "video/texturePixelFormat.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Input files are made on first request and cached in static strings, before the timed loops
// start: fileOf encodes picture() with one of the texture manager's writers, and rleTga assembles
// its packets by hand. A loading benchmark wraps the bytes in a memory file and passes it to a
// loader picked by its index. The counterpart decodes or copies the same picture size into a
// buffer allocated anew each iteration.
constexpr u32 kSize = 4096;

// Append only: seek refuses and getPos gives the end of Bytes, so it suits writers that put out
// their file front to back.
class CStringWriteFile : public io::IWriteFile {
 public:
  s32 write(const void* buffer, u32 size) override {
    Bytes.append(static_cast<const char*>(buffer), size);
    return s32(size);
  }
  bool seek(s32, bool) override { return false; }
  s32 getPos() const override { return s32(Bytes.size()); }
  const char* getFileName() const override { return "bench"; }
  std::string Bytes;
};

CTextureManager* manager() {
  // Static because the manager is handed out as a plain pointer and belongs to this driver.
  static CNullDriverPtr driver = new CNullDriver(nullptr);
  return driver->getTextureManager();
}

// A picture with smooth areas and detail, as textures have.
CImagePtr picture() {
  CImagePtr image = new CImage(EPF_R8G8B8, kSize, kSize);
  u8* p = image->getData();
  for (u32 y = 0; y < kSize; ++y)
    for (u32 x = 0; x < kSize; ++x, p += 3) {
      p[0] = u8(x / 16);
      p[1] = u8(y / 16);
      // Blocks of 64 pixels with a small pattern on top, wrapped to a byte: at (65, 3) it is (1 ^
      // 0) * 17 + (195 & 7) = 20.
      p[2] = u8(((x / 64) ^ (y / 64)) * 17 + ((x * y) & 7));
    }
  return image;
}

// The argument is an index into the manager's writers and has to be below 5, the size of the
// cache. An empty entry means not yet made.
const std::string& fileOf(u32 writer) {
  static std::string files[5];
  if (files[writer].empty()) {
    CStringWriteFile out;
    manager()->getWriters()[writer]->writeImage(&out, picture(), 90);
    files[writer] = out.Bytes;
  }
  return files[writer];
}

io::IReadFilePtr memoryFile(const std::string& bytes, const char* name) {
  // The cast is there because the function takes a non-const pointer. The bytes come from the
  // static caches, so they outlive the file.
  return io::createMemoryReadFile(const_cast<char*>(bytes.data()), u32(bytes.size()), name, false);
}

void BM_PngLoadImage(benchmark::State& state) {
  const std::string& png = fileOf(2);
  // Picked by its place in the manager's list, so this index must follow if the order of the
  // loaders changes.
  const IImageLoaderPtr& loader = manager()->getLoaders()[6];
  for (auto _ : state) {
    io::IReadFilePtr file = memoryFile(png, "bench.png");
    benchmark::DoNotOptimize(loader->loadImage(file.get()));
  }
}
BENCHMARK(BM_PngLoadImage)->Unit(benchmark::kMillisecond);

struct SPngSource {
  const std::string* Bytes;
  size_t Position;
};

void BM_PngPlainLibpng(benchmark::State& state) {
  const std::string& png = fileOf(2);
  std::vector<png_bytep> rows(kSize);
  for (auto _ : state) {
    // The decoded picture is new memory each time, as a loaded image's is.
    std::unique_ptr<u8[]> pixels(new u8[size_t(kSize) * kSize * 3]);
    for (u32 y = 0; y < kSize; ++y) rows[y] = pixels.get() + size_t(y) * kSize * 3;
    png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(read);
    // libpng keeps the pointer to this cursor until the read struct is destroyed, so it has to
    // live through the whole decode. A new one per iteration starts at byte 0 again.
    SPngSource source{&png, 0};
    png_set_read_fn(read, &source, [](png_structp p, png_bytep data, png_size_t length) {
      auto* s = static_cast<SPngSource*>(png_get_io_ptr(p));
      std::memcpy(data, s->Bytes->data() + s->Position, length);
      s->Position += length;
    });
    png_read_info(read, info);
    png_read_image(read, rows.data());
    png_destroy_read_struct(&read, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
}
BENCHMARK(BM_PngPlainLibpng)->Unit(benchmark::kMillisecond);

void BM_JpegLoadImage(benchmark::State& state) {
  const std::string& jpg = fileOf(0);
  const IImageLoaderPtr& loader = manager()->getLoaders()[4];
  for (auto _ : state) {
    io::IReadFilePtr file = memoryFile(jpg, "bench.jpg");
    benchmark::DoNotOptimize(loader->loadImage(file.get()));
  }
}
BENCHMARK(BM_JpegLoadImage)->Unit(benchmark::kMillisecond);

void BM_JpegPlainLibjpeg(benchmark::State& state) {
  const std::string& jpg = fileOf(0);
  for (auto _ : state) {
    std::unique_ptr<u8[]> pixels(new u8[size_t(kSize) * kSize * 3]);
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // Set before the decompressor is created, since creating it can already report an error.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpg.data()), static_cast<unsigned long>(jpg.size()));
    jpeg_read_header(&info, TRUE);
    // Reading the header fills in default settings and starting the decompression puts them to
    // use, so changes belong between the two calls. Without fancy upsampling, colour samples are
    // repeated rather than smoothed.
    info.out_color_space = JCS_RGB;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.get() + size_t(info.output_scanline) * kSize * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
  }
}
BENCHMARK(BM_JpegPlainLibjpeg)->Unit(benchmark::kMillisecond);

// A run-length TGA of 32-bit pixels, top first: runs and raw packets mixed.
const std::string& rleTga() {
  static std::string file;
  if (file.empty()) {
    // The TGA header has 18 bytes, and fields left at zero mean no id text and no colour map. Type
    // 10 is run-length true colour. Sizes go low byte first: 4096 = 0x1000 is stored as 0x00,
    // 0x10.
    file.assign(18, '\0');
    file[2] = 10;
    file[12] = char(kSize & 0xFF);
    file[13] = char(kSize >> 8);
    file[14] = char(kSize & 0xFF);
    file[15] = char(kSize >> 8);
    file[16] = 32;
    file[17] = 0x28;
    u64 pixels = u64(kSize) * kSize;
    u32 n = 0;
    while (pixels) {
      // Packets repeat as one raw of 16 and two runs of 128, 272 pixels together. The minimum
      // trims the end: after 61,680 rounds 256 pixels remain, written as 16, 128 and 112.
      const u32 count = u32(std::min<u64>(pixels, (n % 3) ? 128 : 16));
      if (n % 3) {
        // The high bit marks a run and the low seven bits hold the length less one, so 128 pixels
        // give 0xFF, followed by a single pixel of four bytes.
        file += char(0x80 | (count - 1));
        file.append(4, char(n));
      } else {
        // A raw packet of 16 pixels has the header 0x0F and 64 bytes of pixel data after it.
        file += char(count - 1);
        for (u32 i = 0; i < count * 4; ++i) file += char(i * 13 + n);
      }
      pixels -= count;
      ++n;
    }
  }
  return file;
}

void BM_TgaRunLengthLoadImage(benchmark::State& state) {
  const std::string& tga = rleTga();
  const IImageLoaderPtr& loader = manager()->getLoaders()[5];
  for (auto _ : state) {
    io::IReadFilePtr file = memoryFile(tga, "bench.tga");
    benchmark::DoNotOptimize(loader->loadImage(file.get()));
  }
}
BENCHMARK(BM_TgaRunLengthLoadImage)->Unit(benchmark::kMillisecond);

void BM_TgaDecodedSizeMemcpy(benchmark::State& state) {
  std::vector<u8> from(size_t(kSize) * kSize * 4, 1);
  for (auto _ : state) {
    // Allocated as the decoder allocates its buffer, not zeroed.
    std::unique_ptr<u8[]> to(new u8[from.size()]);
    std::memcpy(to.get(), from.data(), from.size());
    benchmark::DoNotOptimize(to.get());
  }
}
BENCHMARK(BM_TgaDecodedSizeMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
