// The billboard bake of 1,000, 10,000 and 50,000 camera-facing particles
// into a dynamic buffer beside a memcpy of the same bytes (aim: at most 8
// times at 10,000 particles); the time per particle should stay flat over
// the three counts. Both sides run alternately in one process.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CColladaParticleSystemBillboardBaker.h"
#include "orvane/scene/CDynamicBufferPool.h"
#include "orvane/video/CNullDriver.h"
#include "particleBenchSupport.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada::ps;

constexpr u32 kBakeMask = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);

void BM_BillboardBakeBesideMemcpy(benchmark::State& state) {
  const u32 count = static_cast<u32>(state.range(0));
  video::CNullDriverPtr driver = new video::CNullDriver(nullptr);
  orvane::bench::CScatteredParticles scattered(count);
  CColladaParticleSystem* system = scattered.system;
  for (SParticle* p : system->particles) {
    p->angle = scattered.next() * 0.1f;
    p->rotationAxis.set(1, 0, 0);
  }

  CParticleSystemBillboardBaker baker(system, false);
  baker.buildIndexPattern(nullptr);
  const u32 vertices = 4 * count;
  scene::CDynamicBuffer dynamic(driver.get());
  dynamic.setFormat(kBakeMask);
  const u32 stride = dynamic.stride();
  dynamic.resize(vertices * stride, 2 * 6 * count);
  std::vector<u8> source(size_t(vertices) * stride, 1);
  std::vector<u8> target(source.size());
  u32 baked = 0;

  orvane::bench::sideBySide(
      state, "bake",
      [&] { baked = baker.bake(system, nullptr, dynamic.currentSegmentStreams().get(), 0, &dynamic); },
      "memcpy",
      [&] {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::DoNotOptimize(target.data());
      },
      [&] { dynamic.resetFrame(); });
  state.counters["baked"] = baked;
  state.counters["bake_ns_per_particle"] = state.counters["bake_ms"] * 1e6 / count;
}
BENCHMARK(BM_BillboardBakeBesideMemcpy)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
