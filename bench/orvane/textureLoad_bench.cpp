// Loading 200 TGA textures (64x64, 32 bits, stored bottom-up) through the
// texture manager's getTexture on the null driver, against reading the same
// files with read() and copying their BGRA texels top-down into a buffer. The
// files are made once in a fresh temporary folder, removed at exit.
#include <benchmark/benchmark.h>
// open/read/close are the baseline being compared with; nothing in the
// libraries needs them here.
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

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr int kFiles = 200;
constexpr u32 kSide = 64;

class TextureFiles {
 public:
  TextureFiles() {
    char pattern[] = "/tmp/lanthorn-tga-bench-XXXXXX";
    mFolder = mkdtemp(pattern);
    for (int f = 0; f < kFiles; ++f) {
      std::string bytes(18, '\0');
      bytes[2] = 2;
      bytes[12] = char(kSide);
      bytes[14] = char(kSide);
      bytes[16] = 32;
      for (u32 i = 0; i < kSide * kSide * 4; ++i) bytes.push_back(char((i * 7 + f) & 0xFF));
      bytes.append(8, '\0');
      bytes.append("TRUEVISION-XFILE.");
      bytes.push_back('\0');
      const std::string path = mFolder + "/t" + std::to_string(f) + ".tga";
      std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
      mPaths.push_back(path);
    }
  }
  ~TextureFiles() { std::filesystem::remove_all(mFolder); }
  const std::vector<std::string>& paths() const { return mPaths; }

 private:
  std::string mFolder;
  std::vector<std::string> mPaths;
};

const TextureFiles& files() {
  static TextureFiles instance;
  return instance;
}

void BM_GetTextureTGA(benchmark::State& state) {
  const orvane::bench::CBenchFs fs;
  const std::vector<std::string>& paths = files().paths();
  CNullDriverPtr driver = new CNullDriver(nullptr);
  CTextureManager* manager = driver->getTextureManager();
  manager->setFileSystem(new io::CTbxFileSystem());
  for (auto _ : state) {
    for (const std::string& path : paths) benchmark::DoNotOptimize(manager->getTexture(path.c_str(), nullptr).get());
    state.PauseTiming();
    manager->removeAll();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_GetTextureTGA)->Unit(benchmark::kMillisecond);

// The baseline's work for every file.
void ReadAndCopyAll(std::vector<char>& file, std::vector<u8>& texels) {
  for (const std::string& path : files().paths()) {
    const int fd = open(path.c_str(), O_RDONLY);
    const ssize_t n = read(fd, file.data(), file.size());
    close(fd);
    benchmark::DoNotOptimize(n);
    for (u32 y = 0; y < kSide; ++y)
      std::memcpy(&texels[y * kSide * 4], &file[18 + (kSide - 1 - y) * kSide * 4], kSide * 4);
    benchmark::DoNotOptimize(texels.data());
  }
}

void BM_ReadAndCopyBGRA(benchmark::State& state) {
  std::vector<char> file(18 + kSide * kSide * 4 + 26);
  std::vector<u8> texels(kSide * kSide * 4);
  for (auto _ : state) ReadAndCopyAll(file, texels);
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadAndCopyBGRA)->Unit(benchmark::kMillisecond);

// Both, alternately, in one run: "ratio" is getTexture's rate as a part of
// the baseline's (the aim is 0.6 or more).
void BM_GetTextureRateRatio(benchmark::State& state) {
  const orvane::bench::CBenchFs fs;
  const std::vector<std::string>& paths = files().paths();
  CNullDriverPtr driver = new CNullDriver(nullptr);
  CTextureManager* manager = driver->getTextureManager();
  manager->setFileSystem(new io::CTbxFileSystem());
  std::vector<char> file(18 + kSide * kSide * 4 + 26);
  std::vector<u8> texels(kSide * kSide * 4);
  double baseline = 0;
  double textures = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ReadAndCopyAll(file, texels);
    baseline += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (const std::string& path : paths) benchmark::DoNotOptimize(manager->getTexture(path.c_str(), nullptr).get());
    textures += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    manager->removeAll();
    state.ResumeTiming();
  }
  state.counters["read_copy_ms"] = baseline * 1000 / static_cast<double>(state.iterations());
  state.counters["get_texture_ms"] = textures * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = textures > 0 ? baseline / textures : 0;
}
BENCHMARK(BM_GetTextureRateRatio)->Unit(benchmark::kMillisecond);

}  // namespace
