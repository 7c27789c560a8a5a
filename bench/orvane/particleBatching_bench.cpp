// 100 batched billboard systems of 100 particles each, baked into one pool
// entry and drawn through the OpenGL driver (needs an X display), beside one
// static buffer of the same 20,000 triangles drawn by a bare GL loop (aim: at
// most 2 times). Both sides alternate in one process and draw into a 64 x 64
// viewport of the shared window; each frame ends with glFinish. Beside it,
// particle records from the manager's pool against malloc and free, and 500
// systems in two materials batched by the pool against each system drawn with
// a draw of its own from the same buffers.
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "glBenchDraw.h"
#include "particleSystemTestSupport.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using collada::ps::CRenderDataStep;
using collada::ps::SParticle;
using collada::ps::test::CParticleSystemDriver;

constexpr u32 kSystems = 100;
constexpr u32 kParticles = 100;
constexpr f32 kHalfSize = 0.002f;

// Particle `i` of system `s`: a 100 x 100 grid over clip space.
core::vector3df particleBatchingCentre(u32 s, u32 i) {
  return core::vector3df(-0.99f + 0.0198f * static_cast<f32>(i), -0.99f + 0.0198f * static_cast<f32>(s), 0);
}

void BM_BatchedParticleSystemsBesideOneStaticBuffer(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  if (!scene) return;
  video::COpenGLDriver& driver = *video::test::benchWindow()->driver();
  // The billboard baker writes texture coordinates and colours beside the positions.
  const u32 mask = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);

  std::vector<std::unique_ptr<CParticleSystemDriver>> systems;
  std::vector<CRenderDataStep*> steps;
  for (u32 s = 0; s < kSystems; ++s) {
    auto& d = *systems.emplace_back(std::make_unique<CParticleSystemDriver>());
    d.param<video::CMaterialPtr>(91) = scene->Material;
    d.param<s32>(3) = 0;  // billboards
    d.param<u32>(96) = mask;
    d.param<u32>(14) = kParticles;
    d.param<u8>(94) = 1;  // batched
    d.param<s32>(2) = 0;  // drawn in list order
    d.system->reset();
    collada::ps::CParticleSystemManager::getInstance().reserveCapacity(d.system, kParticles);
    d.system->setParticleCount(kParticles);
    for (u32 i = 0; i < kParticles; ++i) {
      SParticle& p = *d.system->particles[i];
      p = SParticle();
      p.position = particleBatchingCentre(s, i);
      p.size.set(2 * kHalfSize, 2 * kHalfSize, 1);
    }
    steps.push_back(d.system);
  }

  // The same quads (camera-facing under the identity view) as two triangles each.
  std::vector<f32> positions;
  std::vector<u16> indices;
  for (u32 s = 0; s < kSystems; ++s)
    for (u32 i = 0; i < kParticles; ++i) {
      const core::vector3df c = particleBatchingCentre(s, i);
      const u16 first = static_cast<u16>(positions.size() / 3);
      const f32 corners[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
      for (const auto& corner : corners)
        positions.insert(positions.end(), {c.X + corner[0] * kHalfSize, c.Y + corner[1] * kHalfSize, 0});
      for (const u16 k : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<u16>(first + k));
    }

  const core::rect<s32> viewport(0, 0, 64, 64);
  driver.setViewPort(viewport);
  video::test::setIdentityTransforms(driver);
  bool allBaked = true;
  GLuint vertexBuffer = 0;
  GLuint indexBuffer = 0;
  orvane::bench::sideBySide(
      state, "batched",
      [&] {
        allBaked = collada::ps::test::drawParticleFrame(steps) && allBaked;
        glFinish();
      },
      "bare",
      [&] {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
      },
      [&, bare = false]() mutable {
        // Before the batched side: the driver's state; before the bare side:
        // the static buffers bound with the program.
        bare = !bare;
        if (bare) {
          const auto& gl = driver.getFunctions();
          gl.pGlDeleteBuffers(1, &vertexBuffer);
          vertexBuffer = video::test::setUpBareTriangle(driver, *scene);
          gl.pGlBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(f32)), positions.data(),
                           GL_STATIC_DRAW);
          if (!indexBuffer) gl.pGlGenBuffers(1, &indexBuffer);
          gl.pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
          gl.pGlBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(u16)), indices.data(),
                           GL_STATIC_DRAW);
          glViewport(0, 0, 64, 64);
        } else {
          driver.restoreShadowState();
          driver.setViewPort(viewport);
          video::test::setIdentityTransforms(driver);
        }
      });
  state.counters["all_baked"] = allBaked ? 1 : 0;
  driver.getFunctions().pGlDeleteBuffers(1, &vertexBuffer);
  driver.getFunctions().pGlDeleteBuffers(1, &indexBuffer);
  driver.restoreShadowState();
}
BENCHMARK(BM_BatchedParticleSystemsBesideOneStaticBuffer)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 500 billboard systems of 50 particles, the first half in one material and
// the second in another, as the scene manager draws them sorted by material:
// batched by the pool (two runs of one material: two draws) against each
// system flushed at its own turn, as before an item that is no batched
// particle system (500 draws from the same pool buffers, the same bakes).
// Aim: the batched frame at most half the time.
void BM_FiveHundredSystemsBatchedBesideOneDrawEach(benchmark::State& state) {
  constexpr u32 kCount = 500;
  constexpr u32 kEach = 50;
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  if (!scene) return;
  video::COpenGLDriver& driver = *video::test::benchWindow()->driver();
  const video::CMaterialPtr second = video::test::makeProgramMaterial(driver, scene->Program);
  const u32 mask = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);
  std::vector<std::unique_ptr<CParticleSystemDriver>> systems;
  std::vector<CRenderDataStep*> steps;
  for (u32 s = 0; s < kCount; ++s) {
    auto& d = *systems.emplace_back(std::make_unique<CParticleSystemDriver>());
    d.param<video::CMaterialPtr>(91) = s < kCount / 2 ? scene->Material : second;
    d.param<s32>(3) = 0;
    d.param<u32>(96) = mask;
    d.param<u32>(14) = kEach;
    d.param<u8>(94) = 1;
    d.param<s32>(2) = 0;
    d.system->reset();
    collada::ps::CParticleSystemManager::getInstance().reserveCapacity(d.system, kEach);
    d.system->setParticleCount(kEach);
    for (u32 i = 0; i < kEach; ++i) {
      SParticle& p = *d.system->particles[i];
      p = SParticle();
      p.position.set(-0.99f + 0.0396f * static_cast<f32>(i), -0.99f + 0.00396f * static_cast<f32>(s), 0);
      p.size.set(2 * kHalfSize, 2 * kHalfSize, 1);
    }
    steps.push_back(d.system);
  }
  const core::rect<s32> viewport(0, 0, 64, 64);
  driver.setViewPort(viewport);
  video::test::setIdentityTransforms(driver);
  bool allBaked = true;
  // The driver counts a frame's draws when the frame ends.
  const auto drawsOfAFrame = [&](const std::vector<CRenderDataStep*>& atOnce) {
    driver.beginScene(0);
    video::test::setIdentityTransforms(driver);
    allBaked = collada::ps::test::drawParticleFrame(steps, atOnce) && allBaked;
    driver.endScene();
    driver.setViewPort(viewport);
    video::test::setIdentityTransforms(driver);
    return driver.getDrawCallCount(0xF);
  };
  state.counters["batched_draws"] = drawsOfAFrame({});
  state.counters["own_draws"] = drawsOfAFrame(steps);
  orvane::bench::sideBySide(
      state, "batched",
      [&] {
        allBaked = collada::ps::test::drawParticleFrame(steps) && allBaked;
        glFinish();
      },
      "own",
      [&] {
        allBaked = collada::ps::test::drawParticleFrame(steps, steps) && allBaked;
        glFinish();
      });
  state.counters["all_baked"] = allBaked ? 1 : 0;
}
BENCHMARK(BM_FiveHundredSystemsBatchedBesideOneDrawEach)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1,000,000 particle records taken from the manager's pool and given back,
// each initialised on the way out, beside malloc and free of the record's 192
// bytes (aim: the pool at least 2 times faster, ratio at most 0.5).
void BM_ParticleRecordPairsBesideMalloc(benchmark::State& state) {
  constexpr int kPairs = 1000000;
  collada::ps::CParticleSystemManager& manager = collada::ps::CParticleSystemManager::getInstance();
  orvane::bench::sideBySide(
      state, "records",
      [&] {
        for (int i = 0; i < kPairs; ++i) {
          SParticle* record = manager.allocateParticle();
          benchmark::DoNotOptimize(record);
          manager.freeParticle(record);
        }
      },
      "malloc",
      [&] {
        for (int i = 0; i < kPairs; ++i) {
          void* record = std::malloc(sizeof(SParticle));
          benchmark::DoNotOptimize(record);
          std::free(record);
        }
      });
}
BENCHMARK(BM_ParticleRecordPairsBesideMalloc)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

// The same million records as the particle update takes them: 100 at a time
// under one taking of the pool's lock, beside 100 mallocs and frees.
void BM_ParticleRecordBatchesBesideMalloc(benchmark::State& state) {
  constexpr int kBatches = 10000;
  constexpr u32 kBatch = 100;
  collada::ps::CParticleSystemManager& manager = collada::ps::CParticleSystemManager::getInstance();
  SParticle* records[kBatch];
  void* blocks[kBatch];
  orvane::bench::sideBySide(
      state, "records",
      [&] {
        for (int i = 0; i < kBatches; ++i) {
          manager.allocateParticles(records, kBatch);
          benchmark::DoNotOptimize(records);
          manager.freeParticles(records, kBatch);
        }
      },
      "malloc",
      [&] {
        for (int i = 0; i < kBatches; ++i) {
          for (void*& block : blocks) block = std::malloc(sizeof(SParticle));
          benchmark::DoNotOptimize(blocks);
          for (void* block : blocks) std::free(block);
        }
      });
}
BENCHMARK(BM_ParticleRecordBatchesBesideMalloc)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
