// Loading a generated 50 MiB ".bdae" archive (2,000 geometries, each with a
// mesh, vertex and index chunk, half of the chunks zlib-compressed) with the
// preload flags 0x1c, against reading the same file with read() and inflating
// the same compressed chunks with uncompress, timed in the same run; and a
// 64-byte process-buffer allocation and release against malloc and free.
#include <benchmark/benchmark.h>
// open/read/close are the baseline being compared with; nothing in the
// libraries needs them here.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include "bdaeWriter.h"
#include "benchInstances.h"
#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CColladaResFileManager.h"
#include "orvane/core/processBuffer.h"
#include "orvane/io/CTbxFileSystem.h"
#include "tbx/io/fs.h"

namespace {

namespace bdae = lanthorn::test::bdae;
namespace format = bdae::format;

constexpr uint32_t kGeometries = 2000;
constexpr uint32_t kVertexBytes = 30 * 1024;
constexpr uint32_t kIndexBytes = 9 * 1024;

// Vertex-like data that compresses about two to one: a grid of floats with
// small noise.
std::string VertexData(uint32_t seed, uint32_t size) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 7;
  for (uint32_t i = 0; i + 4 <= size; i += 4) {
    state = state * 214013u + 2531011u;
    const float value = static_cast<float>((i / 12) % 64) * 0.5f + static_cast<float>((state >> 16) % 4) * 0.125f;
    std::memcpy(&bytes[i], &value, 4);
  }
  return bytes;
}

struct Fixture {
  std::string folder;
  std::string path;
  std::vector<std::pair<uint32_t, uint32_t>> compressed;  // archive position and stored size
  std::vector<uint32_t> inflated;                         // their sizes inflated
};

const Fixture& GetFixture() {
  static const Fixture fixture = [] {
    Fixture f;
    char pattern[] = "/tmp/lanthorn-bdae-bench-XXXXXX";
    f.folder = mkdtemp(pattern);
    f.path = f.folder + "/generated.bdae";
    bdae::DocumentWriter doc;
    std::vector<int> meshes;
    for (uint32_t i = 0; i < kGeometries; ++i) {
      const bool zlib = i % 2 == 1;
      const int vertices = doc.rawChunk(VertexData(i, kVertexBytes), zlib);
      const int indices = doc.rawChunk(VertexData(i + kGeometries, kIndexBytes), zlib);
      meshes.push_back(doc.meshChunk(vertices, {indices}, zlib));
    }
    const bdae::Place geometries = doc.library(format::kRootGeometries, kGeometries, format::kGeometrySize);
    for (uint32_t i = 0; i < kGeometries; ++i)
      doc.geometry(geometries.at(i * format::kGeometrySize), "geometry-" + std::to_string(i),
                   "Geometry " + std::to_string(i), meshes[i]);
    bdae::Written written;
    const std::string inner = doc.finish(&written);
    const std::string archive = bdae::Archive(inner);
    const auto innerAt = static_cast<uint32_t>(archive.find(inner.substr(0, 64)));
    for (const bdae::Written::Chunk& chunk : written.chunks)
      if (chunk.zlib) {
        f.compressed.emplace_back(innerAt + chunk.position, chunk.stored);
        f.inflated.push_back(chunk.size);
      }
    bdae::WriteFile(f.path, archive);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(GetFixture().folder, ignored);
    });
    return f;
  }();
  return fixture;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The plain way to the same bytes: one read() of the file, then uncompress
// of each compressed chunk.
void ReadAndInflate(const Fixture& f, std::string& file, std::vector<unsigned char>& out) {
  const int descriptor = open(f.path.c_str(), O_RDONLY);
  const off_t size = lseek(descriptor, 0, SEEK_END);
  file.resize(static_cast<size_t>(size));
  pread(descriptor, file.data(), file.size(), 0);
  close(descriptor);
  for (size_t i = 0; i < f.compressed.size(); ++i) {
    uLongf inflated = f.inflated[i];
    out.resize(inflated);
    uncompress(out.data(), &inflated, reinterpret_cast<const Bytef*>(file.data()) + f.compressed[i].first,
               f.compressed[i].second);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_LoadArchiveAgainstReadAndUncompress(benchmark::State& state) {
  const Fixture& fixture = GetFixture();
  const orvane::bench::CBenchFs fs;
  orvane::io::IFileSystemPtr fileSystem(new orvane::io::CTbxFileSystem());
  boost::intrusive_ptr<orvane::collada::CResFileManager> manager(new orvane::collada::CResFileManager(fileSystem));
  boost::intrusive_ptr<orvane::collada::CColladaAnimationStreamingManager> streaming =
      orvane::bench::StreamingManager();
  std::string file;
  std::vector<unsigned char> out;
  double load = 0, baseline = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    orvane::collada::CResFilePtr loaded = manager->load(fixture.path.c_str(), 0x1c);
    const double loadTime = Seconds(start);
    if (!loaded) state.SkipWithError("the archive did not load");
    loaded = nullptr;
    manager->unloadAll();
    start = std::chrono::steady_clock::now();
    ReadAndInflate(fixture, file, out);
    const double baselineTime = Seconds(start);
    load += loadTime;
    baseline += baselineTime;
    state.SetIterationTime(loadTime);
  }
  state.counters["ratio"] = load > 0 ? baseline / load : 0;
  state.counters["baseline_ms"] = baseline * 1000 / static_cast<double>(state.iterations());
  const auto archiveBytes = static_cast<int64_t>(std::filesystem::file_size(fixture.path));
  state.counters["archive_MiB"] = static_cast<double>(archiveBytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * archiveBytes);
}
BENCHMARK(BM_LoadArchiveAgainstReadAndUncompress)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

// 64-byte blocks: the calling thread's process-buffer heap against malloc
// and free, alternated in the same run.
void BM_ProcessBuffer64AgainstMalloc(benchmark::State& state) {
  orvane::core::initProcessBufferHeap(0x40000);
  constexpr int kRounds = 1000;
  double heap = 0, general = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      void* block = orvane::core::allocProcessBuffer(64);
      benchmark::DoNotOptimize(block);
      orvane::core::releaseProcessBuffer(block);
    }
    const double heapTime = Seconds(start);
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i) {
      void* block = std::malloc(64);
      benchmark::DoNotOptimize(block);
      std::free(block);
    }
    general += Seconds(start);
    heap += heapTime;
    state.SetIterationTime(heapTime);
  }
  state.counters["ratio"] = heap > 0 ? general / heap : 0;
  state.counters["heap_ns"] = heap * 1e9 / (static_cast<double>(state.iterations()) * kRounds);
  state.counters["malloc_ns"] = general * 1e9 / (static_cast<double>(state.iterations()) * kRounds);
  orvane::core::initProcessBufferHeap(0);
}
BENCHMARK(BM_ProcessBuffer64AgainstMalloc)->UseManualTime();

}  // namespace
