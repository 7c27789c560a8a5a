// A frame of 10 particle systems of 150 live particles each through their
// update, beside a floor loop that only moves and ages the same records
// (aim: at most 3 times the floor); and the manager's particle records
// against malloc and free (aim: at least 2 times faster).
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada::ps;

constexpr int kSystems = 10;
constexpr u32 kParticles = 150;
constexpr f32 kFrame = 1.0f / 60.0f;

struct SFullSystems {
  f32 transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  f32 view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -100, 1};
  std::vector<CColladaParticleSystem*> systems;

  SFullSystems() {
    CParticleSystemManager& manager = CParticleSystemManager::getInstance();
    for (int i = 0; i < kSystems; ++i) {
      CColladaParticleSystem* system = manager.createParticleSystem();
      system->setEmitterTransform(transform);
      system->setCameraView(view);
      system->rate = 100000.0f;
      system->maximumParticles = kParticles;
      system->lifetime = 1.0e6f;  // nobody dies while the benchmark runs
      system->emitDirection = core::vector3df(0, 1, 0);
      system->baseSpeed = 2.0f;
      system->particleSpeedScale = 1.0f;
      system->reset();
      system->update(kFrame);
      systems.push_back(system);
    }
  }
  ~SFullSystems() {
    for (CColladaParticleSystem* system : systems) {
      CParticleSystemManager::getInstance().removeParticleSystem(system);
      delete system;
    }
  }
};

void BM_ParticleFrameBesideFloorLoop(benchmark::State& state) {
  SFullSystems full;
  for (CColladaParticleSystem* system : full.systems)
    if (system->particles.size() != kParticles) state.SkipWithError("a system is not full");
  orvane::bench::sideBySide(
      state, "update",
      [&] {
        for (CColladaParticleSystem* system : full.systems) system->update(kFrame);
      },
      "floorLoop",
      [&] {
        for (CColladaParticleSystem* system : full.systems) {
          for (SParticle* p : system->particles) {
            p->position += p->velocity * kFrame;
            p->age += kFrame / p->lifetime;
          }
          benchmark::DoNotOptimize(system->particles.data());
        }
      });
}
BENCHMARK(BM_ParticleFrameBesideFloorLoop)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParticleRecordsBesideMalloc(benchmark::State& state) {
  constexpr int kRecords = 1500;
  CParticleSystemManager& manager = CParticleSystemManager::getInstance();
  std::vector<SParticle*> records(kRecords);
  std::vector<void*> blocks(kRecords);
  // The pool grows once, outside the timing.
  for (SParticle*& p : records) p = manager.allocateParticle();
  for (SParticle* p : records) manager.freeParticle(p);
  orvane::bench::sideBySide(
      state, "allocateParticle",
      [&] {
        for (SParticle*& p : records) p = manager.allocateParticle();
        benchmark::DoNotOptimize(records.data());
        for (SParticle* p : records) manager.freeParticle(p);
      },
      "malloc",
      [&] {
        for (void*& block : blocks) {
          block = std::malloc(sizeof(SParticle));
          // Given the same initial values, as a fair comparison.
          new (block) SParticle();
        }
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks) std::free(block);
      });
}
BENCHMARK(BM_ParticleRecordsBesideMalloc)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
