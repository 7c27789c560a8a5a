// Streaming files into textures through the image loaders, each against its
// floor, measured alternately in one run so that a loaded machine shifts
// both alike:
// - a 4096 x 4096 DXT5 DDS with its full chain into a texture of the same
//   format and chain (one mapping, one read) against read() of the same
//   bytes into a buffer ("ratio" is the baseline's time over the load's; the
//   aim is 0.8 or more);
// - a 2048 x 2048 24-bit TGA (top row first) into an R8G8B8A8 texture
//   (staged and converted) against converting the same texels alone
//   ("ratio" is the load's time over the conversion's; the aim is 1.3 or
//   less).
// The files are made once in a fresh temporary folder, removed at exit.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "benchInstances.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "tbx/io/fs.h"
#include "video/texturePixelConversion.h"
#include "video/texturePixelFormat.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr u32 kDdsSide = 4096;
constexpr u32 kTgaSide = 2048;

void putU32(std::string& out, size_t offset, u32 value) {
  for (u32 i = 0; i < 4; ++i) out[offset + i] = char((value >> (8 * i)) & 0xFF);
}

u32 chainLength(u32 side) {
  u32 levels = 1;
  while ((side >> (levels - 1)) > 1) ++levels;
  return levels;
}

class StreamingFiles {
 public:
  StreamingFiles() {
    char pattern[] = "/tmp/lanthorn-streaming-bench-XXXXXX";
    mFolder = mkdtemp(pattern);
    // DXT5: 16 bytes a 4 x 4 block, at least one block a level.
    std::string dds(128, '\0');
    dds.replace(0, 4, "DDS ");
    putU32(dds, 4, 124);
    putU32(dds, 8, 0x1007 | 0x20000 | 0x80000);
    putU32(dds, 12, kDdsSide);
    putU32(dds, 16, kDdsSide);
    putU32(dds, 28, chainLength(kDdsSide));
    putU32(dds, 76, 32);
    putU32(dds, 80, 0x4);
    dds.replace(84, 4, "DXT5");
    putU32(dds, 108, 0x1000 | 0x400000 | 0x8);
    for (u32 level = 0; level < chainLength(kDdsSide); ++level) {
      const u32 blocks = std::max((kDdsSide >> level) / 4, 1u);
      for (u32 i = 0; i < blocks * blocks * 16; ++i) dds.push_back(char((i * 13 + level) & 0xFF));
    }
    mDdsBytes = dds.size() - 128;
    mDds = write("chain.dds", dds);

    std::string tga(18, '\0');
    tga[2] = 2;
    putU32(tga, 12, kTgaSide | (kTgaSide << 16));
    tga[16] = 24;
    tga[17] = 0x20;  // top row first
    mTexels.resize(size_t(kTgaSide) * kTgaSide * 3);
    for (size_t i = 0; i < mTexels.size(); ++i) mTexels[i] = u8((i * 7) & 0xFF);
    tga.append(reinterpret_cast<const char*>(mTexels.data()), mTexels.size());
    tga.append(8, '\0');
    tga.append("TRUEVISION-XFILE.");
    tga.push_back('\0');
    mTga = write("rgb.tga", tga);
  }
  ~StreamingFiles() { std::filesystem::remove_all(mFolder); }

  const std::string& dds() const { return mDds; }
  size_t ddsBytes() const { return mDdsBytes; }
  const std::string& tga() const { return mTga; }
  const std::vector<u8>& texels() const { return mTexels; }

 private:
  std::string write(const char* name, const std::string& bytes) {
    const std::string path = mFolder + "/" + name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
  }

  std::string mFolder;
  std::string mDds;
  size_t mDdsBytes = 0;
  std::string mTga;
  std::vector<u8> mTexels;
};

const StreamingFiles& files() {
  static StreamingFiles instance;
  return instance;
}

// A driver, its manager reading the disk, and a texture of the file's
// description with a client copy, as the manager makes one.
struct SLoadTarget {
  explicit SLoadTarget(const std::string& path, u32 textureFormat = EPF_UNKNOWN) {
    driver = new CNullDriver(nullptr);
    manager = driver->getTextureManager();
    manager->setFileSystem(new io::CTbxFileSystem());
    io::IReadFilePtr file = manager->getFileSystem()->createAndOpenFile(path.c_str());
    loader = manager->findLoader(file.get());
    STextureDesc desc;
    loader->loadTextureHeader(file.get(), desc);
    if (textureFormat != EPF_UNKNOWN) desc.PixelFormat = textureFormat;
    texture = manager->addTexture("target", desc, false);
    texture->lock(1, 0, 0);
    texture->unlock();
  }
  bool load(const std::string& path) const {
    io::IReadFilePtr file = manager->getFileSystem()->createAndOpenFile(path.c_str());
    STextureDesc desc;
    return file && loader->loadTextureHeader(file.get(), desc) && loader->loadTextureData(file.get(), desc, texture.get());
  }

  const orvane::bench::CBenchFs fs;
  CNullDriverPtr driver;
  CTextureManager* manager = nullptr;
  IImageLoaderPtr loader;
  ITexturePtr texture;
};

// The floor of the DDS load: its bytes read into a buffer.
void readAll(const std::string& path, std::vector<char>& buffer) {
  const int fd = open(path.c_str(), O_RDONLY);
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = read(fd, buffer.data() + done, buffer.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  close(fd);
  benchmark::DoNotOptimize(buffer.data());
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DdsChainLoadAgainstRead(benchmark::State& state) {
  const StreamingFiles& f = files();
  SLoadTarget target(f.dds());
  std::vector<char> buffer(f.ddsBytes() + 128);
  double baseline = 0, loads = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    readAll(f.dds(), buffer);
    baseline += seconds(start);
    start = std::chrono::steady_clock::now();
    if (!target.load(f.dds())) state.SkipWithError("the DDS did not load");
    loads += seconds(start);
  }
  state.counters["read_ms"] = baseline * 1000 / double(state.iterations());
  state.counters["load_ms"] = loads * 1000 / double(state.iterations());
  state.counters["ratio"] = loads > 0 ? baseline / loads : 0;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.ddsBytes()));
}
BENCHMARK(BM_DdsChainLoadAgainstRead)->Unit(benchmark::kMillisecond);

void BM_TgaConvertedLoadAgainstConvert(benchmark::State& state) {
  const StreamingFiles& f = files();
  SLoadTarget target(f.tga(), EPF_R8G8B8A8);
  std::vector<u8> converted(size_t(kTgaSide) * kTgaSide * 4);
  double baseline = 0, loads = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    pixel_format::convert(EPF_B8G8R8, f.texels().data(), 0, EPF_R8G8B8A8, converted.data(), 0, kTgaSide, kTgaSide,
                          false);
    benchmark::DoNotOptimize(converted.data());
    baseline += seconds(start);
    start = std::chrono::steady_clock::now();
    if (!target.load(f.tga())) state.SkipWithError("the TGA did not load");
    loads += seconds(start);
  }
  state.counters["convert_ms"] = baseline * 1000 / double(state.iterations());
  state.counters["load_ms"] = loads * 1000 / double(state.iterations());
  state.counters["ratio"] = baseline > 0 ? loads / baseline : 0;
}
BENCHMARK(BM_TgaConvertedLoadAgainstConvert)->Unit(benchmark::kMillisecond);

}  // namespace
