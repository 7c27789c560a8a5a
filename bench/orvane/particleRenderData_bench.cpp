// The last pass of a particle update over 1,500 particles (camera distances,
// bounding box and the farthest-first sort) beside a plain loop computing the
// same distances and sorting them as bare keys (aim: at most 1.5 times). Both
// sides start from the same unsorted order every time.
#include <algorithm>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "particleBenchSupport.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada::ps;

constexpr u32 kParticles = 1500;

void BM_ParticleRenderDataBesideDistanceSort(benchmark::State& state) {
  orvane::bench::CScatteredParticles scattered(kParticles);
  CColladaParticleSystem* system = scattered.system;
  const std::vector<SParticle*> unsorted = system->particles;
  const core::vector3df eye(-3, 2, 50);
  std::vector<f32> keys(kParticles);

  orvane::bench::sideBySide(
      state, "applyRenderData", [&] { system->applyRenderData(0, kParticles); }, "distanceSort",
      [&] {
        for (u32 i = 0; i < kParticles; ++i) {
          const core::vector3df d = unsorted[i]->position - eye;
          keys[i] = d.X * d.X + d.Y * d.Y + d.Z * d.Z;
        }
        std::sort(keys.begin(), keys.end(), std::greater<f32>());
        benchmark::DoNotOptimize(keys.data());
      },
      [&] { std::copy(unsorted.begin(), unsorted.end(), system->particles.begin()); });
}
BENCHMARK(BM_ParticleRenderDataBesideDistanceSort)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
