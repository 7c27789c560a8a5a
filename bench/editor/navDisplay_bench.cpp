// The navigation displays' geometry builds on the null driver, each beside a
// bare loop in the same run: the navigation space node's Build of a
// 100 x 100 x 100 grid with half its cells shown against filling arrays of
// the same sizes (markers, their indices, the lattice and its indices) in
// plain loops; the navigation mesh node's SetGeometry of 100,000 triangles
// against a memcpy of the same bytes into fresh arrays.
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "../orvane/sideBySide.h"
#include "Orvane/SceneNodes/NavMeshSceneNode.h"
#include "Orvane/SceneNodes/NavSpaceSceneNode.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"

namespace {

using orvane::u16;
using orvane::u32;
using orvane::u8;
using orvane::core::vector3df;

constexpr u32 kNavGridSide = 100;
constexpr u32 kNavMeshTriangles = 100000;

struct SNavDisplayBench {
  SNavDisplayBench() {
    orvane::startEngine();
    scene = new orvane::scene::CSceneManager(nullptr, driver.get(), nullptr);
    space = new CNavSpaceSceneNode(1);
    scene->getRootSceneNode()->addChild(space.get());
    space->Init(false);
    mesh = new CNavMeshSceneNode(2);
    scene->getRootSceneNode()->addChild(mesh.get());
    mesh->Init(true);
    // Every other cell shown (code 2), the others not (code 3).
    codes.resize(size_t{kNavGridSide} * kNavGridSide * kNavGridSide);
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = (i % 2 == 0) ? 2 : 3;
    // A strip of triangles: vertex i + 2 closes triangle i, so the indices
    // stay below 65,536 for every 3 of them reused.
    for (u32 i = 0; i < 65000; ++i) positions.emplace_back(float(i % 250), float(i / 250), 0.0f);
    for (u32 t = 0; t < kNavMeshTriangles; ++t) {
      const u32 a = t % 64998;
      indices.insert(indices.end(), {u16(a), u16(a + 1), u16(a + 2)});
    }
  }
  ~SNavDisplayBench() {
    space->remove();
    mesh->remove();
    space = nullptr;
    mesh = nullptr;
    scene = nullptr;
    driver = nullptr;
    orvane::stopEngine();
  }

  orvane::video::CNullDriverPtr driver{new orvane::video::CNullDriver(nullptr)};
  orvane::scene::CSceneManagerPtr scene;
  CNavSpaceSceneNodePtr space;
  CNavMeshSceneNodePtr mesh;
  std::vector<uint8_t> codes;
  std::vector<vector3df> positions;
  std::vector<u16> indices;
};

SNavDisplayBench& NavDisplayBench() {
  static SNavDisplayBench* bench = new SNavDisplayBench();
  return *bench;
}

// The same arrays a Build makes, filled without the node: eight zeroed
// records and 36 indices per shown cell, then the lattice's vertices and
// indices, each array allocated once.
void BareSpaceFill(const std::vector<uint8_t>& codes) {
  size_t shown = 0;
  for (uint8_t code : codes) shown += code == 2 ? 1 : 0;
  const u32 n = kNavGridSide;
  const size_t lines = 2 * ((size_t{n} + 1) * (2 * size_t{n} + 2) + (size_t{n} + 1) * (n + 1));
  std::unique_ptr<SColoredVertex[]> markers(new SColoredVertex[8 * shown]());
  std::unique_ptr<u32[]> markerIndices(new u32[36 * shown]());
  std::unique_ptr<SColoredVertex[]> lattice(new SColoredVertex[lines]());
  std::unique_ptr<u32[]> latticeIndices(new u32[lines]());
  const orvane::video::SColor color(255, 127, 0, 0);
  size_t v = 0;
  u32* out = markerIndices.get();
  for (size_t cell = codes.size(); cell-- > 0;) {
    if (codes[cell] != 2) continue;
    const vector3df m(float(cell % n) + 0.5f, float(cell / n % n) + 0.5f, float(cell / n / n) + 0.5f);
    for (int corner = 0; corner < 8; ++corner)
      markers[v + corner] =
          SColoredVertex{m + vector3df(corner & 1 ? 0.05f : -0.05f, corner & 2 ? 0.05f : -0.05f,
                                       corner & 4 ? 0.05f : -0.05f),
                         color};
    for (u32 k = 0; k < 36; ++k) *out++ = static_cast<u32>(v) + (k % 8);
    v += 8;
  }
  for (size_t l = 0; l < lines; ++l) {
    lattice[l] = SColoredVertex{vector3df(float(l % n), float(l / n % n), float(l / n / n)), color};
    latticeIndices[l] = static_cast<u32>(l);
  }
  benchmark::DoNotOptimize(markers.get());
  benchmark::DoNotOptimize(markerIndices.get());
  benchmark::DoNotOptimize(lattice.get());
  benchmark::DoNotOptimize(latticeIndices.get());
}

// Build against the bare fill, alternately in one run: "ratio" is the
// node's median over the bare loop's (the aim is 2 or less).
void BM_NavSpaceBuildAgainstBareFillRatio(benchmark::State& state) {
  SNavDisplayBench& bench = NavDisplayBench();
  orvane::bench::sideBySide(
      state, "build",
      [&] {
        bench.space->Build(vector3df(0, 0, 0), 1.0f, kNavGridSide, kNavGridSide, kNavGridSide, bench.codes);
      },
      "bare", [&] { BareSpaceFill(bench.codes); });
  state.counters["markers"] = bench.space->GetMarkerVertexCount();
}
BENCHMARK(BM_NavSpaceBuildAgainstBareFillRatio)->Iterations(10)->Unit(benchmark::kMillisecond);

// SetGeometry against a memcpy of the same bytes (both vertex copies and
// the indices) into fresh arrays: "ratio" is SetGeometry's median over the
// copy's.
void BM_NavMeshSetGeometryAgainstMemcpyRatio(benchmark::State& state) {
  SNavDisplayBench& bench = NavDisplayBench();
  const size_t vertexBytes = bench.positions.size() * sizeof(SColoredVertex);
  const size_t indexBytes = bench.indices.size() * sizeof(u16);
  std::vector<SColoredVertex> source(bench.positions.size());
  orvane::bench::sideBySide(
      state, "setGeometry", [&] { bench.mesh->SetGeometry(bench.positions, bench.indices); }, "memcpy",
      [&] {
        std::unique_ptr<u8[]> fill(new u8[vertexBytes]);
        std::unique_ptr<u8[]> line(new u8[vertexBytes]);
        std::unique_ptr<u8[]> copied(new u8[indexBytes]);
        std::memcpy(fill.get(), source.data(), vertexBytes);
        std::memcpy(line.get(), source.data(), vertexBytes);
        std::memcpy(copied.get(), bench.indices.data(), indexBytes);
        benchmark::DoNotOptimize(fill.get());
        benchmark::DoNotOptimize(line.get());
        benchmark::DoNotOptimize(copied.get());
      });
  state.counters["indices"] = bench.mesh->GetIndexCount();
}
BENCHMARK(BM_NavMeshSetGeometryAgainstMemcpyRatio)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
