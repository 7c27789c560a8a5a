// Loading and relocating a 50 MB resource image with 1,000,000 relocations
// into the arena, against reading the same file with read() and a plain loop
// patching the same fields, timed in the same run; once with the string area
// in the image and once with 100,000 texts kept apart and interned.
#include <benchmark/benchmark.h>
// open/pread/close are the baseline being compared with and the loader's
// source here; nothing in the libraries needs them.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "bdaeWriter.h"
#include "orvane/core/CSharedStringHeap.h"
#include "resFile.h"

namespace {

namespace bdae = lanthorn::test::bdae;

constexpr uint32_t kFields = 1000000;
constexpr uint32_t kStride = 40;
constexpr uint32_t kTexts = 100000;

struct SResImageFixture {
  std::string folder;
  std::string path;
  uint32_t fileSize = 0;
};

const SResImageFixture& GetResImageFixture() {
  static const SResImageFixture fixture = [] {
    SResImageFixture f;
    char pattern[] = "/tmp/lanthorn-resimage-bench-XXXXXX";
    f.folder = mkdtemp(pattern);
    f.path = f.folder + "/image.bdae";
    bdae::ImageWriter image;
    image.setStringsFirst(true);
    const bdae::Place root = image.block(16);
    image.setRoot(root);
    const bdae::Place body = image.block(kFields * kStride);
    // Every tenth field names a text, the others lead somewhere in the body.
    for (uint32_t i = 0; i < kFields - 3; ++i) {
      if (i % 10 == 0)
        image.text(body.at(i * kStride), "text-" + std::to_string(i / 10));
      else
        image.pointer(body.at(i * kStride), body.at((i * 7919u) % kFields * kStride + 16));
    }
    const std::string bytes = image.finish();
    f.fileSize = static_cast<uint32_t>(bytes.size());
    bdae::WriteFile(f.path, bytes);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(GetResImageFixture().folder, ignored);
    });
    return f;
  }();
  return fixture;
}

class FileSource : public res::source {
 public:
  explicit FileSource(const std::string& path) : mDescriptor(open(path.c_str(), O_RDONLY)) {
    mSize = static_cast<uint64_t>(lseek(mDescriptor, 0, SEEK_END));
  }
  ~FileSource() override { close(mDescriptor); }
  int64_t read(void* buffer, uint32_t size) override {
    const ssize_t got = pread(mDescriptor, buffer, size, static_cast<off_t>(mPosition));
    if (got > 0) mPosition += static_cast<uint64_t>(got);
    return got;
  }
  bool seek(uint32_t position) override {
    mPosition = position;
    return position <= mSize;
  }
  uint64_t size() const override { return mSize; }

 private:
  int mDescriptor;
  uint64_t mSize = 0;
  uint64_t mPosition = 0;
};

double ResImageSeconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The plain way: one read() of the file, then each listed field's low word
// moved by the distance from file offsets to the buffer.
void ReadAndPatch(const SResImageFixture& f, std::vector<char>& file) {
  const int descriptor = open(f.path.c_str(), O_RDONLY);
  file.resize(f.fileSize);
  pread(descriptor, file.data(), file.size(), 0);
  close(descriptor);
  uint32_t count;
  std::memcpy(&count, file.data() + 16, 4);
  const auto delta = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(file.data()));
  for (uint32_t i = 1; i < count; ++i) {
    uint32_t at, value;
    std::memcpy(&at, file.data() + 64 + 8 * static_cast<size_t>(i), 4);
    std::memcpy(&value, file.data() + at, 4);
    value += delta;
    std::memcpy(file.data() + at, &value, 4);
  }
  benchmark::DoNotOptimize(file.data());
}

void BM_LoadImageAgainstReadAndPatch(benchmark::State& state) {
  const SResImageFixture& fixture = GetResImageFixture();
  const bool apart = state.range(0) != 0;
  // Kept-apart texts are interned; this host starts no engine.
  if (!orvane::core::CSharedStringHeap::exists()) orvane::core::CSharedStringHeap::create();
  res::setKeepStringsApart(apart);
  std::vector<char> file;
  double load = 0, baseline = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    {
      FileSource source(fixture.path);
      res::fileData data;
      if (data.read(source, nullptr)) state.SkipWithError(res::describe(data.lastStatus()));
      benchmark::DoNotOptimize(data.image());
    }
    const double loadTime = ResImageSeconds(start);
    start = std::chrono::steady_clock::now();
    ReadAndPatch(fixture, file);
    const double baselineTime = ResImageSeconds(start);
    load += loadTime;
    baseline += baselineTime;
    state.SetIterationTime(loadTime);
  }
  res::setKeepStringsApart(false);
  state.counters["ratio"] = load > 0 ? baseline / load : 0;
  state.counters["baseline_ms"] = baseline * 1000 / static_cast<double>(state.iterations());
  state.counters["image_MB"] = static_cast<double>(fixture.fileSize) / 1e6;
}
BENCHMARK(BM_LoadImageAgainstReadAndPatch)
    ->ArgName("stringsApart")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
