// One animation frame of 20 emitters of 500 particles, each with three
// tracks and two force fields (the emitters' onAnimate), against a floor
// loop moving the same records by velocity x dt x 1000 (aim: at most 5
// times). Both sides alternate in one run; the counters give their medians.
#include <benchmark/benchmark.h>

#include "../orvane/sideBySide.h"
#include "emitterBenchSetUp.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace {

constexpr float kFrameMs = 16.0f;

void BM_EmitterFramesBesideAFloorLoop(benchmark::State& state) {
  const orvane::scene::CEmptySceneNodePtr parent(new orvane::scene::CEmptySceneNode());
  const std::vector<cindel::CEmitterInstancePtr> emitters = emitter_bench::MakeFullEmitters(*parent);
  for (const cindel::CEmitterInstancePtr& emitter : emitters) {
    if (emitter->getParticleCount() != emitter_bench::kParticlesEach) {
      state.SkipWithError("an emitter did not fill its pool");
      return;
    }
  }
  const float dt = kFrameMs * 0.001f;
  orvane::bench::sideBySide(
      state, "onAnimate",
      [&] {
        for (const cindel::CEmitterInstancePtr& emitter : emitters) emitter->onAnimate(kFrameMs);
      },
      "floor",
      [&] {
        for (const cindel::CEmitterInstancePtr& emitter : emitters) {
          cindel::CFpsParticleArray& particles = emitter->getParticles();
          for (int i = 0; i < particles.getCount(); ++i)
            particles[i].position += particles[i].velocity * dt * 1000.0f;
        }
        benchmark::ClobberMemory();
      });
  state.counters["particles"] = static_cast<double>(emitters.back()->getParticleCount());
}
BENCHMARK(BM_EmitterFramesBesideAFloorLoop)->Iterations(400)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
