// The terrain's geometry pass and its ".terr" file, each against a floor
// measured in the same run:
// - The geometry pass (every tile's vertices, then their lighting) after
//   MarkAllDirty on 256 x 256 tiles, against a plain loop writing six
//   48-byte vertices per tile into the same buffer (aim: at most 4 times).
// - Loading and saving a 256 x 256 ".terr", against reading and writing its
//   bytes with one file call each (aim: at most 5 times).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "IO/MemoryStream.h"
#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTilePool.h"
#include "benchSetUp.h"
#include "testSupport.h"

namespace {

constexpr int kTerrainFileBenchSide = 256;

struct STerrainFileBench : lanthorn::bench::SBenchSetUp {
  STerrainFileBench() {
    log.EnableConsole(false);
    terrain = std::make_unique<CTerrain>(1);
    terrain->Resize({kTerrainFileBenchSide, kTerrainFileBenchSide});
    // A few cliffs, as a worked terrain has.
    for (int c = 8; c < kTerrainFileBenchSide; c += 32)
      for (int r = 8; r < kTerrainFileBenchSide; r += 32) terrain->GetTile(c, r)->RaiseCliffs(63, 1);
    terrain->ResizeTilePool(0);
    vertices.assign(terrain->GetTilePool()->GetCapacity() * 6, STerrainTileVertex{});
    path = (folder.path() / "bench.terr").string();
    terrain->WriteTerrainFile(wxString::FromUTF8(path));
    bytes = lanthorn::test::ReadAll(path);
  }
  CLogManager log;
  std::unique_ptr<CTerrain> terrain;
  std::vector<STerrainTileVertex> vertices;
  lanthorn::test::ScopedTempDir folder{"lanthorn-terrain-file-bench"};
  std::string path;
  std::string bytes;
};

void BM_TerrainGeometryPass(benchmark::State& state) {
  STerrainFileBench& bench = lanthorn::bench::KeptSetUp<STerrainFileBench>();
  CTerrain& terrain = *bench.terrain;
  for (auto _ : state) {
    terrain.MarkAllDirty();
    if (!terrain.BuildQueuedGeometry(bench.vertices.data())) state.SkipWithError("the tile pool ran out");
    terrain.ClearRebuildList();
    terrain.ClearGridList();
    benchmark::DoNotOptimize(bench.vertices.data());
  }
}
BENCHMARK(BM_TerrainGeometryPass)->Unit(benchmark::kMillisecond);

void BM_TerrainGeometryFloor(benchmark::State& state) {
  STerrainFileBench& bench = lanthorn::bench::KeptSetUp<STerrainFileBench>();
  const int tiles = kTerrainFileBenchSide * kTerrainFileBenchSide;
  for (auto _ : state) {
    STerrainTileVertex* out = bench.vertices.data();
    for (int t = 0; t < tiles; ++t)
      for (int k = 0; k < 6; ++k) {
        STerrainTileVertex& vertex = out[t * 6 + k];
        vertex.Pos = orvane::core::vector3df(static_cast<float>(t), static_cast<float>(k), 0.0f);
        for (orvane::core::vector2df& uv : vertex.UV) uv = orvane::core::vector2df(0.5f, 0.5f);
        vertex.Color = orvane::video::SColor(255, 255, 255, 255);
      }
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TerrainGeometryFloor)->Unit(benchmark::kMillisecond);

void BM_TerrainFileLoad(benchmark::State& state) {
  STerrainFileBench& bench = lanthorn::bench::KeptSetUp<STerrainFileBench>();
  const wxString path = wxString::FromUTF8(bench.path);
  for (auto _ : state) {
    if (!bench.terrain->LoadTerrainFile(path)) state.SkipWithError("the file did not load");
    // A load queues every tile for the next frame's pass, which empties the
    // queues again; left alone they would grow by the whole grid each
    // iteration and time their own growth.
    bench.terrain->ClearRebuildList();
    bench.terrain->ClearGridList();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_TerrainFileLoad)->Unit(benchmark::kMillisecond);

void BM_TerrainFileReadFloor(benchmark::State& state) {
  STerrainFileBench& bench = lanthorn::bench::KeptSetUp<STerrainFileBench>();
  std::vector<char> buffer(bench.bytes.size());
  for (auto _ : state) {
    std::FILE* file = std::fopen(bench.path.c_str(), "rb");
    const size_t read = std::fread(buffer.data(), 1, buffer.size(), file);
    std::fclose(file);
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_TerrainFileReadFloor)->Unit(benchmark::kMillisecond);

void BM_TerrainFileSave(benchmark::State& state) {
  STerrainFileBench& bench = lanthorn::bench::KeptSetUp<STerrainFileBench>();
  const wxString path = wxString::FromUTF8(bench.path);
  for (auto _ : state)
    if (!bench.terrain->WriteTerrainFile(path)) state.SkipWithError("the file was not written");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_TerrainFileSave)->Unit(benchmark::kMillisecond);

// One write call, as the save's replacement of the file ends in one too.
void BM_TerrainFileWriteFloor(benchmark::State& state) {
  STerrainFileBench& bench = lanthorn::bench::KeptSetUp<STerrainFileBench>();
  const std::string floorPath = bench.path + ".floor";
  for (auto _ : state) {
    std::FILE* file = std::fopen(floorPath.c_str(), "wb");
    const size_t written = std::fwrite(bench.bytes.data(), 1, bench.bytes.size(), file);
    std::fclose(file);
    benchmark::DoNotOptimize(written);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bench.bytes.size()));
}
BENCHMARK(BM_TerrainFileWriteFloor)->Unit(benchmark::kMillisecond);

}  // namespace
