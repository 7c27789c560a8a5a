// Sequential reading of a 64 MiB file through tbx::FileStream (with the
// framework globals, so every read passes the stream manager) against a plain
// read() loop over the same file, at two block sizes. The file is made in a
// fresh temporary folder and removed with it when the program ends.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "benchGlobals.h"
#include "plainRead.h"
#include "tbx/app/globals.h"
#include "tbx/io/fileStream.h"

namespace {

constexpr uint32_t kFileSize = 64u << 20;

// The temporary folder with the file, made the working directory while the
// globals live (their log file goes there), and everything removed at exit.
class BenchWorld {
 public:
  BenchWorld() : mPrevious(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tbx-filestream-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    mFolder = pattern;
    std::filesystem::current_path(mFolder);
    mPath = (mFolder / "sequential.bin").string();
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 977);
    std::ofstream out(mPath, std::ios::binary);
    for (uint32_t written = 0; written < kFileSize; written += static_cast<uint32_t>(block.size()))
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    out.close();
    mGlobals.emplace();
  }
  ~BenchWorld() {
    mGlobals.reset();
    std::error_code ignored;
    std::filesystem::current_path(mPrevious, ignored);
    std::filesystem::remove_all(mFolder, ignored);
  }

  const std::string& Path() const { return mPath; }

 private:
  std::filesystem::path mPrevious;
  std::filesystem::path mFolder;
  std::string mPath;
  std::optional<lanthorn::bench::CBenchGlobals> mGlobals;
};

BenchWorld& World() {
  static BenchWorld world;
  return world;
}

void BM_FileStreamSequentialRead(benchmark::State& state) {
  const std::string& path = World().Path();
  std::vector<char> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    tbx::FileStream stream(path.c_str(), tbx::Read);
    if (!stream.IsOpened()) {
      state.SkipWithError("cannot open the file");
      break;
    }
    uint64_t total = 0;
    int32_t n;
    while ((n = stream.Read(block.data(), static_cast<uint32_t>(block.size()))) > 0)
      total += static_cast<uint32_t>(n);
    if (total != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

void BM_PlainReadLoop(benchmark::State& state) {
  const std::string& path = World().Path();
  std::vector<char> block(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const int64_t total = bench::PlainReadLoop(path, block);
    if (total < 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    if (static_cast<uint64_t>(total) != kFileSize) state.SkipWithError("short read");
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFileSize);
}

BENCHMARK(BM_FileStreamSequentialRead)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainReadLoop)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
