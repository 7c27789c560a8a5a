// The terrain's block of the level export against a floor measured in the
// same run: exporting a 128 x 128 terrain with cliffs and clean pages (no
// image file is read or written) against writing the same bytes into a
// memory stream value by value (aim: at most 3 times). The terrain's node
// stands on the render device, as in the editor: its frame step builds the
// tiles' geometry, which the export then reads. That frame step runs between
// the timed exports, as the editor's next frame does after an export.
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
#include "TerrainBuilder/TiledTerrainSceneNode.h"
#include "levelViewBench.h"
#include "testSupport.h"

namespace {

constexpr int kTerrainExportBenchSide = 128;

struct STerrainExportBench : SLevelViewBench {
  STerrainExportBench() : SLevelViewBench(nullptr, 16) {
    terrain = std::make_unique<CTerrain>(1);
    terrain->Resize({kTerrainExportBenchSide, kTerrainExportBenchSide});
    terrain->SetPlayableSize({kTerrainExportBenchSide, kTerrainExportBenchSide});
    // Raised blocks with cliffs on their sides.
    for (int c = 8; c < kTerrainExportBenchSide; c += 16)
      for (int r = 8; r < kTerrainExportBenchSide; r += 16) terrain->GetTile(c, r)->RaiseCliffs(63, 1);
    terrain->ClearRttDirty();
    Frame();
    place.folder = folder.path().string();
    place.levelName = "bench";
    place.renderTextures = false;
    CMemoryStream stream(1 << 20);
    terrain->ExportTo(stream, place);
    bytes.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
    Frame();
  }
  ~STerrainExportBench() { terrain.reset(); }
  STerrainExportBench(const STerrainExportBench&) = delete;
  STerrainExportBench& operator=(const STerrainExportBench&) = delete;
  // The editor's frame step of the terrain: the queued tiles' geometry built
  // in the node's buffer.
  void Frame() {
    if (CTiledTerrainSceneNode* node = terrain->GetTerrainNode()) node->onAnimate(10);
  }
  bool NodeBuffer() const {
    CTiledTerrainSceneNode* node = terrain->GetTerrainNode();
    return node != nullptr && node->GetTileVertexBuffer();
  }
  std::unique_ptr<CTerrain> terrain;
  lanthorn::test::ScopedTempDir folder{"lanthorn-terrain-export-bench"};
  STerrainExportPlace place;
  std::vector<unsigned char> bytes;
};

void BM_TerrainExport(benchmark::State& state) {
  STerrainExportBench& bench = lanthorn::bench::KeptSetUp<STerrainExportBench>();
  if (bench.bytes.empty()) state.SkipWithError("the terrain was not exported");
  if (!bench.NodeBuffer()) state.SkipWithError("the terrain's node has no vertex buffer");
  for (auto _ : state) {
    CMemoryStream stream(1 << 20);
    if (!bench.terrain->ExportTo(stream, bench.place)) state.SkipWithError("the export failed");
    benchmark::DoNotOptimize(stream.GetBuffer());
    // The editor's rebuild that the export queues belongs to the next frame.
    state.PauseTiming();
    bench.Frame();
    state.ResumeTiming();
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
