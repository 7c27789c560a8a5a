// Rasterising 50,000 triangles into a 100 x 100 x 20 navigation-space grid,
// against a bare loop that marks the same cells (the aim is a ratio of 5 or
// less), and against one that marks every cell of the triangles' boxes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "LevelManager/BuiltinObjects/NavSpaceObject.h"
#include "LogManager/LogManager.h"
#include "benchSetUp.h"
#include "tbx/core/msRandom.h"

namespace {

using orvane::core::triangle3df;
using orvane::core::vector3df;

// Small triangles scattered over the grid, one to two cells across, and the
// grid's corners so that the grid spans exactly 100 x 100 x 20 cells.
std::vector<triangle3df> Triangles() {
  tbx::MsRandom random(7);
  const auto unit = [&] { return static_cast<float>(random.Next()) / 32767.0f; };
  std::vector<triangle3df> triangles;
  // Grown by the agent radius (0.3), the corners lie inside the grid's.
  triangles.emplace_back(vector3df(0.5f, 0.5f, 0.5f), vector3df(1, 0.5f, 0.5f), vector3df(0.5f, 1, 0.5f));
  triangles.emplace_back(vector3df(99.5f, 99.5f, 19.5f), vector3df(99, 99.5f, 19.5f), vector3df(99.5f, 99, 19.5f));
  while (triangles.size() < 50000) {
    const vector3df a(unit() * 95 + 2, unit() * 95 + 2, unit() * 15 + 2);
    triangles.emplace_back(a, a + vector3df(unit() * 2 - 1, unit() * 2 - 1, unit()),
                           a + vector3df(unit() * 2 - 1, unit(), unit() * 2 - 1));
  }
  return triangles;
}

struct SGrid : lanthorn::bench::SBenchSetUp {
  SGrid() {
    log.EnableConsole(false);
    space.SetCellSize(1.0f);
    space.SetAgentRadius(0.3f);
    space.AddCollisionTriangles(triangles, orvane::core::matrix4());
    space.ComputeBounds();
    space.BuildGrid();
    // The rasteriser also marks each triangle's copy raised by the agent
    // radius along its normal.
    for (const triangle3df& t : triangles) {
      const vector3df lift = (t.pointB - t.pointA).crossProduct(t.pointC - t.pointA).normalize() * 0.3f;
      rasterized.push_back(t);
      rasterized.emplace_back(t.pointA + lift, t.pointB + lift, t.pointC + lift);
    }
    for (const triangle3df& t : rasterized) space.RasterizeTriangle(t.pointA, t.pointB, t.pointC, marked);
  }
  CLogManager log;
  std::vector<triangle3df> triangles = Triangles();
  CNavSpaceObject space{1};
  std::vector<triangle3df> rasterized;
  std::vector<int32_t> marked;
};

// Every cell of a triangle's box, without testing it: the walk the
// rasteriser makes before it tests a cell.
void MarkBoxes(const CNavSpaceObject& space, const std::vector<triangle3df>& triangles, std::vector<uint8_t>& cells) {
  const vector3df& origin = space.GetOrigin();
  const float size = space.GetCellSize();
  const int sizes[3] = {space.GetSizeX(), space.GetSizeY(), space.GetSizeZ()};
  for (const triangle3df& t : triangles) {
    orvane::core::aabbox3df box(t.pointA);
    box.includePoint(t.pointB);
    box.includePoint(t.pointC);
    int from[3], to[3];
    for (unsigned k = 0; k < 3; ++k) {
      from[k] = std::max(0, static_cast<int>(std::floor((box.MinCorner[k] - origin[k]) / size)));
      to[k] = std::min(sizes[k], static_cast<int>(std::ceil((box.MaxCorner[k] - origin[k]) / size)));
    }
    for (int z = from[2]; z < to[2]; ++z)
      for (int y = from[1]; y < to[1]; ++y)
        for (int x = from[0]; x < to[0]; ++x) cells[static_cast<size_t>(x + sizes[0] * (y + sizes[1] * z))] = 1;
  }
}

void BM_RasterizeOverMarkingRatio(benchmark::State& state) {
  SGrid grid;
  std::vector<uint8_t> cells(grid.space.GetCells().size());
  double rasterize = 0;
  double mark = 0;
  double boxes = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    grid.space.RasterizeTriangles();
    rasterize += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int32_t cell : grid.marked) cells[static_cast<size_t>(cell)] = 1;
    benchmark::DoNotOptimize(cells.data());
    mark += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    MarkBoxes(grid.space, grid.rasterized, cells);
    benchmark::DoNotOptimize(cells.data());
    boxes += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["box_ms"] = boxes * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio_to_boxes"] = boxes > 0 ? rasterize / boxes : 0;
  state.counters["cells"] = static_cast<double>(grid.space.GetCells().size());
  state.counters["marked"] = static_cast<double>(grid.marked.size());
  state.counters["rasterize_ms"] = rasterize * 1000 / static_cast<double>(state.iterations());
  state.counters["mark_ms"] = mark * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = mark > 0 ? rasterize / mark : 0;
}
BENCHMARK(BM_RasterizeOverMarkingRatio)->Unit(benchmark::kMillisecond);

}  // namespace
