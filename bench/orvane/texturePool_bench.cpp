// The resident-texture pool's choice of the texture to evict over 10,000
// listed textures, beside std::min_element over the same last-used frames;
// and the nearest-points collector's visits beside std::partial_sort.
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/core/CPointTree.h"
#include "orvane/os.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CNullTexture.h"
#include "orvane/video/ITexturePolicy.h"

namespace {

using namespace orvane;

constexpr int kPoolTextures = 10000;

// Every textures used in the frame just passed, so makeRoom looks at all of
// them and then refuses: one full search per call, nothing evicted.
struct SPoolBench {
  SPoolBench() {
    video::STextureDesc desc;
    desc.Width = 4;
    desc.Height = 4;
    for (int i = 0; i < kPoolTextures; ++i) {
      textures.push_back(new video::CNullTexture("t", driver.get(), desc));
      pool.add(textures.back().get());
    }
    os::tick();
    for (auto& t : textures) pool.touch(t.get());
    // The pool's own frames: every texture used in this frame.
    frames.assign(kPoolTextures, os::getTickCount());
  }
  boost::intrusive_ptr<video::CNullDriver> driver = new video::CNullDriver(nullptr);
  std::vector<video::ITexturePtr> textures;
  video::CTextureMemoryPool pool{u64(kPoolTextures) * 64, nullptr, nullptr};
  std::vector<u32> frames;
};

SPoolBench& poolBench() {
  static SPoolBench bench;
  return bench;
}

void BM_TexturePoolMakeRoom(benchmark::State& state) {
  SPoolBench& b = poolBench();
  for (auto _ : state) benchmark::DoNotOptimize(b.pool.makeRoom(64));
  state.SetItemsProcessed(state.iterations() * kPoolTextures);
}
BENCHMARK(BM_TexturePoolMakeRoom);

void BM_TexturePoolMinElementFloor(benchmark::State& state) {
  SPoolBench& b = poolBench();
  for (auto _ : state) {
    benchmark::DoNotOptimize(b.frames.data());
    benchmark::DoNotOptimize(*std::min_element(b.frames.begin(), b.frames.end()));
  }
  state.SetItemsProcessed(state.iterations() * kPoolTextures);
}
BENCHMARK(BM_TexturePoolMinElementFloor);

constexpr u32 kVisits = 1000000;
constexpr u32 kNearest = 16;

std::vector<core::vector3df> visitPoints() {
  std::mt19937 random(9);
  std::uniform_real_distribution<f32> coordinate(-100, 100);
  std::vector<core::vector3df> points(kVisits);
  for (auto& p : points) p = core::vector3df(coordinate(random), coordinate(random), coordinate(random));
  return points;
}

void BM_NearestPointsCollectorVisits(benchmark::State& state) {
  static const std::vector<core::vector3df> points = visitPoints();
  u32 ids[kNearest];
  for (auto _ : state) {
    core::SNearestPointsCollector collector(ids, kNearest, core::vector3df(1, 2, 3), 1000.f);
    for (u32 i = 0; i < kVisits; ++i) collector.visit(i, points[i]);
    benchmark::DoNotOptimize(ids[0]);
    benchmark::DoNotOptimize(collector.Count);
  }
  state.SetItemsProcessed(state.iterations() * kVisits);
}
BENCHMARK(BM_NearestPointsCollectorVisits)->Unit(benchmark::kMillisecond);

// The floor: the same squared distances computed and partially sorted.
void BM_NearestPointsPartialSortFloor(benchmark::State& state) {
  static const std::vector<core::vector3df> points = visitPoints();
  std::vector<std::pair<f32, u32>> distances(kVisits);
  for (auto _ : state) {
    const core::vector3df query(1, 2, 3);
    for (u32 i = 0; i < kVisits; ++i) {
      const core::vector3df d = points[i] - query;
      distances[i] = {d.X * d.X + d.Y * d.Y + d.Z * d.Z, i};
    }
    std::partial_sort(distances.begin(), distances.begin() + kNearest, distances.end());
    benchmark::DoNotOptimize(distances[0]);
  }
  state.SetItemsProcessed(state.iterations() * kVisits);
}
BENCHMARK(BM_NearestPointsPartialSortFloor)->Unit(benchmark::kMillisecond);

}  // namespace
