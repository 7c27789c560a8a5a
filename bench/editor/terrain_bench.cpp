// The terrain part.
// - RayPick of a steep ray on a 512 x 512 terrain, which walks only the
//   blocks of 16 x 16 tiles the ray crosses, against testing both triangles
//   of every tile in the same run (aim: at least 50 times faster).
// - A resize from 256 x 256 to 512 x 512 about the centre, against
//   constructing the same number of new tiles alone (aim: 2 or better).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainTile.h"
#include "UndoRedo/UndoManager.h"
#include "benchSetUp.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::triangle3df;
using orvane::core::vector3df;

constexpr int kTerrainBenchSide = 512;

// A 512 x 512 terrain without an undo manager (nothing is recorded).
struct STerrainPickBench : lanthorn::bench::SBenchSetUp {
  STerrainPickBench() {
    log.EnableConsole(false);
    terrain = std::make_unique<CTerrain>(1);
    terrain->Resize({kTerrainBenchSide, kTerrainBenchSide});
  }
  CLogManager log;
  std::unique_ptr<CTerrain> terrain;
};

// A slanted ray ending in the terrain's middle.
const vector3df kTerrainRayStart(-3000.0f, 2000.0f, 5000.0f);
const vector3df kTerrainRayEnd(1300.0f, -900.0f, -3000.0f);

void BM_TerrainRayPick(benchmark::State& state) {
  STerrainPickBench& bench = lanthorn::bench::KeptSetUp<STerrainPickBench>();
  for (auto _ : state) {
    vector3df hit;
    triangle3df triangle;
    const bool found = bench.terrain->RayPick(kTerrainRayStart, kTerrainRayEnd, hit, triangle);
    benchmark::DoNotOptimize(found);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_TerrainRayPick)->Unit(benchmark::kMicrosecond);

void BM_TerrainRayEveryTile(benchmark::State& state) {
  STerrainPickBench& bench = lanthorn::bench::KeptSetUp<STerrainPickBench>();
  const line3df segment(kTerrainRayStart, kTerrainRayEnd);
  const float length = kTerrainRayStart.getDistanceFrom(kTerrainRayEnd);
  vector3df direction = kTerrainRayEnd - kTerrainRayStart;
  direction.normalize();
  aabbox3df segmentBox(kTerrainRayStart);
  segmentBox.addInternalPoint(kTerrainRayEnd);
  for (auto _ : state) {
    float best = 3.4028235e38f;
    vector3df hit;
    triangle3df triangle;
    for (int c = 1; c <= kTerrainBenchSide; ++c)
      for (int r = 1; r <= kTerrainBenchSide; ++r)
        bench.terrain->GetTile(c, r)->Pick(segment, length, direction, segmentBox, hit, best, triangle);
    benchmark::DoNotOptimize(best);
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_TerrainRayEveryTile)->Unit(benchmark::kMicrosecond);

// The log alone, for the benchmarks that make their terrains themselves.
struct STerrainLogBench : lanthorn::bench::SBenchSetUp {
  STerrainLogBench() { log.EnableConsole(false); }
  CLogManager log;
};

void BM_TerrainResizeToDouble(benchmark::State& state) {
  lanthorn::bench::KeptSetUp<STerrainLogBench>();
  for (auto _ : state) {
    state.PauseTiming();
    auto terrain = std::make_unique<CTerrain>(1);
    terrain->Resize({kTerrainBenchSide / 2, kTerrainBenchSide / 2});
    state.ResumeTiming();
    terrain->Resize({kTerrainBenchSide, kTerrainBenchSide});
    state.PauseTiming();
    terrain.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TerrainResizeToDouble)->Unit(benchmark::kMillisecond);

void BM_TerrainTilesAlone(benchmark::State& state) {
  lanthorn::bench::KeptSetUp<STerrainLogBench>();
  CTerrain terrain(1);
  const int added = kTerrainBenchSide * kTerrainBenchSide - kTerrainBenchSide * kTerrainBenchSide / 4;
  std::vector<CTerrainTile*> tiles(static_cast<size_t>(added));
  for (auto _ : state) {
    for (int i = 0; i < added; ++i)
      tiles[static_cast<size_t>(i)] = new CTerrainTile(&terrain, 1 + i % kTerrainBenchSide, 1, true);
    state.PauseTiming();
    for (CTerrainTile* tile : tiles) delete tile;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TerrainTilesAlone)->Unit(benchmark::kMillisecond);

}  // namespace
