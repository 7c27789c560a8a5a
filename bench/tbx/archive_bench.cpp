// Registering a 20,000-entry stored zip with the archive registry (walking its
// local headers) against libzip's zip_open plus zip_stat_index of every entry.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tbx/io/archiveRegistry.h"
#include "zipWriter.h"

namespace {

constexpr int kEntries = 20000;

// The archive file, removed when the benchmark program ends.
struct ArchiveFile {
  std::string path;
  ~ArchiveFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
};

// Builds the zip on the first call and hands out the same path after that. Both benchmarks call it
// ahead of their timing loops, so the build is never measured.
const std::string& ArchivePath() {
  static const ArchiveFile file = [] {
    std::vector<lanthorn::test::ZipTestEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
      char entry[64];
      std::snprintf(entry, sizeof(entry), "data/folder%02d/file%05d.bin", i % 50, i);
      // Bodies run from 64 to 127 bytes: entry 7 holds 71, and entry 64 is back at 64.
      entries.push_back({entry, std::string(64 + i % 64, 'x'), 0});
    }
    const std::string zip = lanthorn::test::BuildZip(entries);
    const std::string name =
        (std::filesystem::temp_directory_path() / ("lanthorn-archive-bench-" + std::to_string(getpid()) + ".zip"))
            .string();
    // The unnamed stream is closed at the end of this statement, so its buffer is flushed before
    // the path is handed out.
    std::ofstream(name, std::ios::binary) << zip;
    // Built straight into the static: a temporary ArchiveFile would delete the zip as it went
    // away.
    return ArchiveFile{name};
  }();
  return file.path;
}

void BM_ArchiveRegistryAdd(benchmark::State& state) {
  const std::string& path = ArchivePath();
  tbx::ArchiveRegistry& registry = tbx::GetArchiveRegistry();
  for (auto _ : state) {
    registry.AddArchive(path.c_str(), nullptr, 0);
    benchmark::DoNotOptimize(registry.Exists("data/folder07/file00007.bin"));
    // Emptying the registry stays out of the time and lets the next pass add the archive afresh.
    state.PauseTiming();
    registry.Clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ArchiveRegistryAdd)->Unit(benchmark::kMillisecond);

void BM_LibzipOpenAndStat(benchmark::State& state) {
  const std::string& path = ArchivePath();
  for (auto _ : state) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
      state.SkipWithError("zip_open failed");
      break;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    zip_stat_t stat;
    for (zip_int64_t i = 0; i < count; ++i) zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &stat);
    benchmark::DoNotOptimize(stat.size);
    // Nothing was changed, so the archive is dropped without a write-back. This release is timed,
    // unlike the registry's Clear.
    zip_discard(archive);
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LibzipOpenAndStat)->Unit(benchmark::kMillisecond);

}  // namespace
