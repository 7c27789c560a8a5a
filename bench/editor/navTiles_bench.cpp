// Building the navigation tiles of a level of about 200,000 triangles over
// nine tiles with the tile builder, against the same Recast and Detour calls
// made directly on the same soups (the aim is a ratio of 0.9 or better); the
// conversion to the tile files' version-4 layout and back is measured apart.
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "LogManager/LogManager.h"
#include "NavMeshTileBuilder/InputGeometry.h"
#include "NavMeshTileBuilder/NavTileData.h"
#include "NavMeshTileBuilder/Sample_TileMesh.h"
#include "benchSetUp.h"

namespace {

constexpr float kOrigin = -10000.0f;
constexpr float kTile = 200.0f;
constexpr int kFirstTile = 49;  // tiles 49..51 in x and y
constexpr float kPatch = 50.0f;
constexpr int kQuadsPerPatch = 26;

struct STile {
  int tx, ty;
  float bmin[3], bmax[3];
  InputMesh soup;
};

// Rolling ground cut into patches of 50 x 50 units, offset by half a patch
// so that the patches on tile borders go whole into both tiles, as the
// navigation-mesh export hands them over.
void AddPatch(InputMesh& soup, float x0, float z0) {
  const int base = soup.GetVertexCount();
  const float step = kPatch / kQuadsPerPatch;
  for (int i = 0; i <= kQuadsPerPatch; ++i)
    for (int j = 0; j <= kQuadsPerPatch; ++j) {
      const float x = x0 + i * step, z = z0 + j * step;
      soup.AddVertex(x, 2.0f * std::sin(x * 0.05f) + 1.5f * std::cos(z * 0.07f), z);
    }
  const int row = kQuadsPerPatch + 1;
  for (int i = 0; i < kQuadsPerPatch; ++i)
    for (int j = 0; j < kQuadsPerPatch; ++j) {
      const int a = base + i * row + j, b = a + 1, c = a + row + 1, d = a + row;
      soup.AddTriangle(a, b, c);
      soup.AddTriangle(a, c, d);
    }
}

const std::vector<STile>& NavTilesLevel() {
  static const std::vector<STile> tiles = [] {
    std::vector<STile> out;
    for (int ty = kFirstTile; ty < kFirstTile + 3; ++ty)
      for (int tx = kFirstTile; tx < kFirstTile + 3; ++tx) {
        STile t{tx, ty, {}, {}, {}};
        t.bmin[0] = kOrigin + kTile * tx;
        t.bmin[1] = -500;
        t.bmin[2] = kOrigin + kTile * ty;
        t.bmax[0] = t.bmin[0] + kTile;
        t.bmax[1] = 5000;
        t.bmax[2] = t.bmin[2] + kTile;
        out.push_back(std::move(t));
      }
    const float levelMin = kOrigin + kTile * kFirstTile - kPatch / 2;
    const int patches = static_cast<int>(3 * kTile / kPatch);
    for (int i = 0; i < patches; ++i)
      for (int j = 0; j < patches; ++j) {
        const float x0 = levelMin + i * kPatch, z0 = levelMin + j * kPatch;
        for (STile& t : out)
          if (x0 <= t.bmax[0] && x0 + kPatch >= t.bmin[0] && z0 <= t.bmax[2] && z0 + kPatch >= t.bmin[2])
            AddPatch(t.soup, x0, z0);
      }
    return out;
  }();
  return tiles;
}

// The log the builder writes to, silent, kept for the benchmarks of this file.
struct SQuietLog : lanthorn::bench::SBenchSetUp {
  SQuietLog() { log.EnableConsole(false); }
  CLogManager log;
};

CLogManager& QuietLog() { return lanthorn::bench::KeptSetUp<SQuietLog>().log; }

// A fresh geometry over a copy of the tile's soup; the copy is not timed.
void SetTileMesh(benchmark::State& state, const STile& t, InputGeometry& geometry) {
  state.PauseTiming();
  auto soup = std::make_unique<InputMesh>(t.soup);
  state.ResumeTiming();
  geometry.SetMesh(std::move(soup));
}

// The tile builder as the export drives it: a geometry per tile, then the
// tile's data in the files' layout.
void BM_TileBuilder(benchmark::State& state) {
  QuietLog();
  const auto& level = NavTilesLevel();
  Sample_TileMesh builder;
  int64_t bytes = 0;
  for (auto _ : state) {
    for (const STile& t : level) {
      InputGeometry geometry;
      SetTileMesh(state, t, geometry);
      builder.HandleMeshChanged(&geometry);
      int size = 0;
      auto data = builder.BuildTileData(t.tx, t.ty, t.bmin, t.bmax, size);
      if (!data) state.SkipWithError("a tile was not built");
      bytes += size;
      builder.HandleMeshChanged(nullptr);
    }
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TileBuilder)->Unit(benchmark::kMillisecond)->Iterations(3);

// The part of the builder's time spent indexing the soups in chunks.
void BM_InputGeometry(benchmark::State& state) {
  QuietLog();
  const auto& level = NavTilesLevel();
  for (auto _ : state)
    for (const STile& t : level) {
      InputGeometry geometry;
      SetTileMesh(state, t, geometry);
      benchmark::DoNotOptimize(geometry.GetChunkyMesh());
    }
}
BENCHMARK(BM_InputGeometry)->Unit(benchmark::kMillisecond);

// The same settings and Recast and Detour calls over each whole soup,
// without chunks; the data stays in Detour's version 7.
std::vector<unsigned char> DirectTile(const STile& t, rcContext& ctx) {
  rcConfig cfg;
  std::memset(&cfg, 0, sizeof(cfg));
  cfg.cs = 0.2f;
  cfg.ch = 0.2f;
  cfg.walkableSlopeAngle = 55;
  cfg.walkableHeight = 9;
  cfg.walkableClimb = 2;
  cfg.walkableRadius = 1;
  cfg.maxEdgeLen = 59;
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 25;
  cfg.mergeRegionArea = 400;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = 1000;
  cfg.borderSize = 4;
  cfg.width = cfg.height = 1008;
  cfg.detailSampleDist = 1.2f;
  cfg.detailSampleMaxError = 0.2f;
  rcVcopy(cfg.bmin, t.bmin);
  rcVcopy(cfg.bmax, t.bmax);
  cfg.bmin[0] -= 0.8f;
  cfg.bmin[2] -= 0.8f;
  cfg.bmax[0] += 0.8f;
  cfg.bmax[2] += 0.8f;

  const int nv = t.soup.GetVertexCount(), nt = t.soup.GetTriangleCount();
  rcHeightfield* solid = rcAllocHeightfield();
  rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, t.soup.GetVertices(), nv, t.soup.GetTriangles(), nt,
                          areas.data());
  rcRasterizeTriangles(&ctx, t.soup.GetVertices(), nv, t.soup.GetTriangles(), areas.data(), nt, *solid,
                       cfg.walkableClimb);
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
  rcFreeHeightField(solid);
  rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
  rcBuildDistanceField(&ctx, *chf);
  rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea);
  rcContourSet* cset = rcAllocContourSet();
  rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  for (int i = 0; i < pmesh->npolys; ++i) {
    if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    pmesh->flags[i] = 1;
  }
  dtNavMeshCreateParams params;
  std::memset(&params, 0, sizeof(params));
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.tileX = t.tx;
  params.tileY = t.ty;
  rcVcopy(params.bmin, t.bmin);
  rcVcopy(params.bmax, t.bmax);
  params.walkableHeight = 1.8f;
  params.walkableRadius = 0.1f;
  params.walkableClimb = 0.5f;
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  dtCreateNavMeshData(&params, &data, &size);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  std::vector<unsigned char> out(data, data + size);
  dtFree(data);
  return out;
}

void BM_DirectRecastDetour(benchmark::State& state) {
  const auto& level = NavTilesLevel();
  rcContext ctx(false);
  int64_t bytes = 0;
  for (auto _ : state)
    for (const STile& t : level) {
      auto data = DirectTile(t, ctx);
      if (data.empty()) state.SkipWithError("a tile was not built");
      bytes += static_cast<int64_t>(data.size());
    }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DirectRecastDetour)->Unit(benchmark::kMillisecond)->Iterations(3);

// Version 7 to the files' version 4 and back, for the nine tiles.
void BM_Version4Conversion(benchmark::State& state) {
  QuietLog();
  const auto& level = NavTilesLevel();
  rcContext ctx(false);
  std::vector<std::vector<unsigned char>> tiles;
  for (const STile& t : level) tiles.push_back(DirectTile(t, ctx));
  for (auto _ : state)
    for (const auto& v7 : tiles) {
      int size4 = 0, size7 = 0;
      auto v4 = ConvertNavTileToVersion4(v7.data(), static_cast<int>(v7.size()), size4, "bench");
      DetourTileData back = ConvertNavTileToVersion7(v4.get(), size4, size7, "bench");
      benchmark::DoNotOptimize(back.get());
    }
}
BENCHMARK(BM_Version4Conversion)->Unit(benchmark::kMicrosecond);

}  // namespace
