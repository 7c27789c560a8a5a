// A frame of 10 particle systems of 150 live particles each through their
// update, beside a floor loop that only moves and ages the same records
// (aim: at most 3 times the floor); and the manager's particle records
// against malloc and free (aim: at least 2 times faster); the colours of
// 100,000 newborns with every variation beside a plain HSV round trip over
// bytes, and their starting points on a sphere beside drawing the same
// numbers and scaling a table direction (aims: at most 1.5 times each).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "orvane/collada/particlesystem/CColladaParticleSystem.h"
#include "orvane/collada/particlesystem/CParticleSystemManager.h"
#include "orvane/collada/particlesystem/emitterShapes.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::collada::ps;

// Times the particle code with sideBySide, which gets two closures per benchmark: the engine call
// first, then a plain loop doing comparable work. Two fixtures prepare the systems. SFullSystems
// runs real updates until its systems are full, while SNewborns sets count and clock by hand so
// that one initialiser can be called alone. Systems and records come from the single
// CParticleSystemManager, so each fixture unregisters and deletes what it created before the next
// benchmark starts.
constexpr int kSystems = 10;
constexpr u32 kParticles = 150;
constexpr f32 kFrame = 1.0f / 60.0f;

// Ten systems filled to their cap. The matrices are members, so the arrays handed to the systems
// outlive the constructor.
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
      // At 100,000 births a second a frame of 1/60 s asks for about 1,666 particles, far above the
      // cap of 150, so the single update below is meant to fill the system.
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
    // Removal from the manager does not delete the system, so both steps are needed, and in this
    // order: the manager must not be left listing a freed system.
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
  // Both closures advance the same particles, so positions and ages carry over from one side to
  // the other.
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
            // Age is a fraction of the lifetime: 1/60 s of a million seconds adds about 1.7e-8 per
            // frame.
            p->age += kFrame / p->lifetime;
          }
          benchmark::DoNotOptimize(system->particles.data());
        }
      });
}
BENCHMARK(BM_ParticleFrameBesideFloorLoop)->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ParticleRecordsBesideMalloc(benchmark::State& state) {
  // As many records as the ten full systems of the frame benchmark hold: 10 x 150.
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
        // All 1,500 records are taken before the first is given back, so the pool has to serve
        // them all at once instead of handing one record round.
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

// One system holding `count` newborn records.
struct SNewborns {
  f32 transform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  CColladaParticleSystem* system;

  // Capacity is reserved before the count is raised, because the count is set directly and no
  // update runs to create the particles.
  explicit SNewborns(u32 count) : system(CParticleSystemManager::getInstance().createParticleSystem()) {
    system->setEmitterTransform(transform);
    CParticleSystemManager::getInstance().reserveCapacity(system, count);
    system->setParticleCount(count);
    system->time = 1.0f;
    system->deltaTime = 0.1f;
    // Spreads the births evenly over the frame: 0.1 s over 100,000 newborns is one every
    // microsecond.
    system->birthInterval = 0.1f / static_cast<f32>(count);
  }
  ~SNewborns() {
    CParticleSystemManager::getInstance().removeParticleSystem(system);
    delete system;
  }
};

constexpr u32 kNewborns = 100000;

void BM_NewbornColoursBesideAPlainHsvLoop(benchmark::State& state) {
  SNewborns newborns(kNewborns);
  CColladaParticleSystem& system = *newborns.system;
  const u8 base[4] = {200, 120, 40, 255};
  std::memcpy(system.diffuseColor, base, 4);
  const f32 variation[4] = {20.0f, 0.2f, 0.2f, 0.1f};
  std::memcpy(system.colorVariation, variation, sizeof(variation));
  std::vector<u8> bytes(kNewborns * 4);
  CRandom random;
  orvane::bench::sideBySide(
      state, "initPColor", [&] { system.initPColor(0, kNewborns); }, "plainLoop",
      [&] {
        f32 hsva[4];
        // The base colour is converted once, outside the loop; only the way back to bytes is paid
        // per particle.
        toHsv(base, hsva);
        for (u32 i = 0; i < kNewborns; ++i) {
          f32 r[4];
          for (f32& value : r) value = random.uniform01();
          f32 varied[4];
          // Maps a draw from 0..1 to -variation..+variation: 0.75 with a hue variation of 20 gives
          // 0.75 * 40 - 20 = +10 degrees. Hue is clamped to 0..360, the other three channels to
          // 0..1.
          for (u32 c = 0; c < 4; ++c)
            varied[c] = std::clamp(hsva[c] + (r[c] * 2.0f * variation[c] - variation[c]), 0.0f, c ? 1.0f : 360.0f);
          fromHsv(varied, &bytes[i * 4]);
        }
        benchmark::DoNotOptimize(bytes.data());
      });
}
BENCHMARK(BM_NewbornColoursBesideAPlainHsvLoop)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_SphereStartsBesideTableDraws(benchmark::State& state) {
  SNewborns newborns(kNewborns);
  CColladaParticleSystem& system = *newborns.system;
  system.shapeKind = 1;
  system.reset();
  // Capacity and count are set again after reset, so initPPosition has all 100,000 records
  // whatever reset did to them.
  CParticleSystemManager::getInstance().reserveCapacity(&system, kNewborns);
  system.setParticleCount(kNewborns);
  const core::vector3df* table = getSphereDirectionTable();
  std::vector<core::vector3df> points(kNewborns);
  CRandom random;
  orvane::bench::sideBySide(
      state, "initPPosition", [&] { system.initPPosition(0, kNewborns); }, "tableDraws",
      [&] {
        for (u32 i = 0; i < kNewborns; ++i) {
          // Scaling by the count minus one keeps the index inside the table even for a draw of
          // exactly 1.
          const u32 k = static_cast<u32>(random.uniform01() * (kSphereDirectionCount - 1));
          points[i] = table[k] * (random.uniform01() * 2.0f);
        }
        benchmark::DoNotOptimize(points.data());
      });
}
BENCHMARK(BM_SphereStartsBesideTableDraws)->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
