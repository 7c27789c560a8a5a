// The particle-effect model's hot paths: the update of a full pool of 500
// particles with colour, size and direction tracks of 5 keys and two force
// fields against a plain loop moving the same records by velocity x dt x
// 1000: the particle's own update(dt), update(dt, sources) with what the
// step reads gathered once a pass, and the emitter's frame (StepParticles,
// the box grown in the same pass) (each ratio should stay within 5); and
// sphere spawn positions against a loop drawing the same four numbers each
// (within 1.5).
#include <chrono>

#include <benchmark/benchmark.h>

#include "../../editor/tests/effectPartsSupport.h"
#include "ParticlesSystem/CFpsParticleArray.h"

namespace {

using orvane::core::vector3df;

constexpr int kSpherePositions = 100000;
constexpr int kUpdatePasses = 200;

void FillTracks(effect_parts_test::CTestEmitterView& emitter) {
  emitter.color = std::make_unique<cindel::CPSAnim_Color>();
  emitter.size = std::make_unique<cindel::CPSAnim_Size>();
  emitter.direction = std::make_unique<cindel::CPSAnim_Dir>();
  emitter.color->setNumKeyFrames(5);
  emitter.size->setNumKeyFrames(5);
  emitter.direction->setNumKeyFrames(5);
  for (int key = 0; key < 5; ++key) {
    const float time = key * 0.25f;
    emitter.color->setKeyFrame(key, time, 50.0f * key, 255, 10, 255);
    emitter.size->setKeyFrame(key, time, 1.0f + key, 2.0f);
    emitter.direction->setKeyFrame(key, time, 0.001f, 0.0f, 0.0005f * key);
  }
  emitter.fields.push_back(new cindel::CFFGravity(vector3df(0, 0, -0.03f), 0, 1));
  emitter.fields.push_back(new cindel::CFFSpin(0, 360, 0, 1));
}

void BM_UpdateOverPlainMoveRatio(benchmark::State& state) {
  effect_parts_test::CTestEmitterView emitter;
  FillTracks(emitter);
  cindel::CFpsParticleArray pool;
  while (pool.getFreeCount() > 0) {
    cindel::SParticle& particle = *pool.add();
    particle.init(&emitter);
    // Long enough that no particle dies during the run.
    particle.lifeTime = 1e6f;
    particle.age = static_cast<float>(pool.getCount()) * 1000.0f;
    particle.startVelocity = vector3df(0.001f, 0, 0);
    particle.velocity = particle.startVelocity;
  }
  const float dt = 0.016f;
  double update = 0;
  double emitterPath = 0;
  double frame = 0;
  double plain = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kUpdatePasses; ++pass) {
      for (int i = 0; i < pool.getCount(); ++i) pool[i].update(dt);
    }
    update += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kUpdatePasses; ++pass) {
      const cindel::SParticleStepSources sources = cindel::SParticleStepSources::Of(&emitter);
      for (int i = 0; i < pool.getCount(); ++i) pool[i].update(dt, sources);
    }
    emitterPath += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kUpdatePasses; ++pass) {
      // The emitter's frame: its sources gathered once, the box grown in the
      // pass that steps the particles.
      cindel::SParticleStepSources sources = cindel::SParticleStepSources::Of(&emitter);
      sources.bounds = nullptr;
      orvane::core::aabbox3df box(pool[0].position);
      cindel::StepParticles(pool, dt, sources, &emitter, box);
      benchmark::DoNotOptimize(box);
    }
    frame += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < kUpdatePasses; ++pass) {
      for (int i = 0; i < pool.getCount(); ++i) {
        cindel::SParticle& particle = pool[i];
        particle.position += particle.velocity * dt * 1000.0f;
      }
      benchmark::ClobberMemory();
    }
    plain += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double count = static_cast<double>(state.iterations()) * kUpdatePasses * cindel::CFpsParticleArray::kCapacity;
  state.counters["update_ns"] = update * 1e9 / count;
  state.counters["sources_ns"] = emitterPath * 1e9 / count;
  state.counters["plain_ns"] = plain * 1e9 / count;
  state.counters["ratio"] = plain > 0 ? update / plain : 0;
  state.counters["sourcesRatio"] = plain > 0 ? emitterPath / plain : 0;
  state.counters["frame_ns"] = frame * 1e9 / count;
  state.counters["frameRatio"] = plain > 0 ? frame / plain : 0;
}
BENCHMARK(BM_UpdateOverPlainMoveRatio)->Unit(benchmark::kMillisecond);

void BM_SpherePositionOverDrawsRatio(benchmark::State& state) {
  cindel::CEmitter_Sphere sphere(vector3df(1, 2, 3));
  sphere.setRadiusInner(1.0f);
  sphere.setRadiusOuter(2.0f);
  double shape = 0;
  double draws = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vector3df sum;
    for (int i = 0; i < kSpherePositions; ++i) {
      vector3df p;
      sphere.generatePosition(p);
      sum += p;
    }
    benchmark::DoNotOptimize(sum);
    shape += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    int64_t total = 0;
    for (int i = 0; i < kSpherePositions; ++i) {
      for (int k = 0; k < 4; ++k) total += orvane::os::random();
    }
    benchmark::DoNotOptimize(total);
    draws += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double count = static_cast<double>(state.iterations()) * kSpherePositions;
  state.counters["sphere_ns"] = shape * 1e9 / count;
  state.counters["draws_ns"] = draws * 1e9 / count;
  state.counters["ratio"] = draws > 0 ? shape / draws : 0;
}
BENCHMARK(BM_SpherePositionOverDrawsRatio)->Unit(benchmark::kMillisecond);

}  // namespace
