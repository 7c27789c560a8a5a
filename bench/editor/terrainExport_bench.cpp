// The terrain's block of the level export against a floor measured in the
// same run: exporting a 128 x 128 terrain with cliffs and clean pages (no
// image file is read or written) against writing the same bytes into a
// memory stream value by value (aim: at most 3 times).
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TerrainTile.h"
#include "benchSetUp.h"
#include "testSupport.h"

namespace {

constexpr int kTerrainExportBenchSide = 128;

struct STerrainExportBench : lanthorn::bench::SBenchSetUp {
  STerrainExportBench() {
    log.EnableConsole(false);
    terrain = std::make_unique<CTerrain>(1);
    terrain->Resize({kTerrainExportBenchSide, kTerrainExportBenchSide});
    terrain->SetPlayableSize({kTerrainExportBenchSide, kTerrainExportBenchSide});
    // Raised blocks with cliffs on their sides.
    for (int c = 8; c < kTerrainExportBenchSide; c += 16)
      for (int r = 8; r < kTerrainExportBenchSide; r += 16) terrain->GetTile(c, r)->RaiseCliffs(63, 1);
    terrain->ClearRttDirty();
    place.folder = folder.path().string();
    place.levelName = "bench";
    place.renderTextures = false;
    CMemoryStream stream(1 << 20);
    terrain->ExportTo(stream, place);
    bytes.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    terrain->ClearRebuildList();
    terrain->ClearGridList();
  }
  CLogManager log;
  std::unique_ptr<CTerrain> terrain;
  lanthorn::test::ScopedTempDir folder{"lanthorn-terrain-export-bench"};
  STerrainExportPlace place;
  std::vector<unsigned char> bytes;
};

void BM_TerrainExport(benchmark::State& state) {
  STerrainExportBench& bench = lanthorn::bench::KeptSetUp<STerrainExportBench>();
  if (bench.bytes.empty()) state.SkipWithError("the terrain was not exported");
  for (auto _ : state) {
    CMemoryStream stream(1 << 20);
    if (!bench.terrain->ExportTo(stream, bench.place)) state.SkipWithError("the export failed");
    // The editor's rebuild that the export queues belongs to the next frame.
    bench.terrain->ClearRebuildList();
    bench.terrain->ClearGridList();
    benchmark::DoNotOptimize(stream.GetBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_TerrainExport)->Unit(benchmark::kMillisecond);

void BM_TerrainExportFloor(benchmark::State& state) {
  STerrainExportBench& bench = lanthorn::bench::KeptSetUp<STerrainExportBench>();
  for (auto _ : state) {
    // The values one by one, as the export writes its fields.
    CMemoryStream stream(1 << 20);
    const size_t words = bench.bytes.size() / 4;
    for (size_t w = 0; w < words; ++w) {
      int value = 0;
      std::memcpy(&value, bench.bytes.data() + w * 4, 4);
      stream.WriteInt(value);
    }
    for (size_t b = words * 4; b < bench.bytes.size(); ++b) stream.WriteUChar(bench.bytes[b]);
    benchmark::DoNotOptimize(stream.GetBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_TerrainExportFloor)->Unit(benchmark::kMillisecond);

}  // namespace
