// Exporting 200 effects of 5 emitters to a binary effects file against
// fwrite of the same bytes (the export's atomic replace also flushes the file
// and its folder to disk, so the file image alone is timed too, and the same
// bytes through the same replace), and importing that file against fread of it
// plus loading its string table, in the same run; the aim is 4x or less each.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "ParticlesSystem/CPSEffect.h"
#include "ParticlesSystem/EffectsManager.h"
#include "benchSetUp.h"
#include "effectsBenchProject.h"
#include "orvane/io/CTbxFileSystem.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "platform/files.h"

namespace effects_file_bench {

using effects_bench::kEffects;
using effects_bench::kEmittersEach;
using effects_bench::MakeEmitter;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}


struct SEffectsSetUp : lanthorn::bench::SBenchSetUp {
  SEffectsSetUp() {
    log.EnableConsole(false);
    manager.SetSceneManager(new orvane::scene::CSceneManager(nullptr, nullptr, fileSystem.get()));
    for (int i = 0; i < kEffects; ++i) {
      effects.push_back(std::make_unique<CPSEffect>(wxString::Format("Effect%d", i)));
      for (int e = 0; e < kEmittersEach; ++e) effects.back()->AddEmitter(MakeEmitter(i, e));
      view.push_back(effects.back().get());
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    exported = (folder / "lanthorn-effects-bench.bin").string();
    plain = (folder / "lanthorn-effects-bench-plain.bin").string();
    replaced = (folder / "lanthorn-effects-bench-replaced.bin").string();
  }
  ~SEffectsSetUp() {
    std::error_code ignored;
    std::filesystem::remove(exported, ignored);
    std::filesystem::remove(plain, ignored);
    std::filesystem::remove(replaced, ignored);
  }
  CLogManager log;
  boost::intrusive_ptr<orvane::io::CTbxFileSystem> fileSystem{new orvane::io::CTbxFileSystem()};
  CEffectsManagerCQE manager;
  orvane::scene::CEmptySceneNodePtr parent{new orvane::scene::CEmptySceneNode()};
  std::vector<std::unique_ptr<CPSEffect>> effects;
  std::vector<const CPSEffect*> view;
  std::string exported;
  std::string plain;
  std::string replaced;
};

void BM_ExportOverFwriteRatio(benchmark::State& state) {
  SEffectsSetUp setUp;
  const std::vector<unsigned char> bytes = CEffectsManager::ExportImage(setUp.view, "");
  double exportSeconds = 0;
  double writeSeconds = 0;
  double imageSeconds = 0;
  double replaceSeconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CEffectsManager::Export(setUp.exported, setUp.view, ""));
    exportSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CEffectsManager::ExportImage(setUp.view, ""));
    imageSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    if (FILE* file = std::fopen(setUp.plain.c_str(), "wb")) {
      benchmark::DoNotOptimize(std::fwrite(bytes.data(), 1, bytes.size(), file));
      std::fclose(file);
    }
    writeSeconds += Seconds(start);
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(platform::files::ReplaceFile(setUp.replaced, bytes.data(), bytes.size()));
    replaceSeconds += Seconds(start);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["export_ms"] = exportSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["fwrite_ms"] = writeSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["image_ms"] = imageSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["replace_ms"] = replaceSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = writeSeconds > 0 ? exportSeconds / writeSeconds : 0;
  // The image made and written with fwrite, against fwrite alone.
  state.counters["image_ratio"] = writeSeconds > 0 ? (imageSeconds + writeSeconds) / writeSeconds : 0;
  // Against the same bytes written through the same atomic replace, flushes
  // included: what the export adds to the durable write.
  state.counters["replace_ratio"] = replaceSeconds > 0 ? exportSeconds / replaceSeconds : 0;
}
BENCHMARK(BM_ExportOverFwriteRatio)->Unit(benchmark::kMillisecond);

// The floor of an import: the file read with fread and its body's string
// table loaded.
void ReadFileAndStringTable(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return;
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  benchmark::DoNotOptimize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  // The body stream begins after the header and directory; its table is
  // what a reader of the file must load before any effect.
  size_t at = 12;
  for (int i = 0; i < kEffects; ++i) {
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at, 4);
    at += 8 + length;
  }
  at += 4;
  CMemoryStream body(bytes.data() + at, static_cast<int>(bytes.size() - at), false);
  benchmark::DoNotOptimize(body.ReadStringTable());
}

void BM_ImportOverFreadRatio(benchmark::State& state) {
  SEffectsSetUp setUp;
  CEffectsManager::Export(setUp.exported, setUp.view, "");
  double importSeconds = 0;
  double readSeconds = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<CPSEffect>> read;
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(setUp.manager.Import(setUp.exported, setUp.parent, read));
    importSeconds += Seconds(start);
    state.PauseTiming();
    read.clear();
    state.ResumeTiming();
    start = std::chrono::steady_clock::now();
    ReadFileAndStringTable(setUp.exported);
    readSeconds += Seconds(start);
  }
  state.counters["import_ms"] = importSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["fread_ms"] = readSeconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = readSeconds > 0 ? importSeconds / readSeconds : 0;
}
BENCHMARK(BM_ImportOverFreadRatio)->Unit(benchmark::kMillisecond);

// The two sides of the import ratio apart, each for a process of its own
// (bench/ratios.py): in the ratio above the floor's first allocation, the
// file's bytes, consolidates the heap blocks of the effects freed just before
// it, so the floor pays for the import's garbage. Here the import pays for
// its own (freed untimed, consolidated by the next import's allocations) and
// the floor for nothing but its work.
void BM_EffectsImport(benchmark::State& state) {
  SEffectsSetUp setUp;
  CEffectsManager::Export(setUp.exported, setUp.view, "");
  double held = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<CPSEffect>> read;
    // The heap's figures walk its free lists: untimed, as the end's are.
    state.PauseTiming();
    const struct mallinfo2 start = mallinfo2();
    const size_t before = start.uordblks + start.hblkhd;
    state.ResumeTiming();
    benchmark::DoNotOptimize(setUp.manager.Import(setUp.exported, setUp.parent, read));
    state.PauseTiming();
    const struct mallinfo2 end = mallinfo2();
    held = static_cast<double>(end.uordblks + end.hblkhd - before);
    read.clear();
    state.ResumeTiming();
  }
  // The heap the imported effects hold, per emitter.
  state.counters["held_bytes_per_emitter"] = held / (kEffects * kEmittersEach);
}
BENCHMARK(BM_EffectsImport)->Unit(benchmark::kMillisecond);

void BM_EffectsFreadAndStringTable(benchmark::State& state) {
  SEffectsSetUp setUp;
  CEffectsManager::Export(setUp.exported, setUp.view, "");
  for (auto _ : state) ReadFileAndStringTable(setUp.exported);
}
BENCHMARK(BM_EffectsFreadAndStringTable)->Unit(benchmark::kMillisecond);

}  // namespace effects_file_bench
