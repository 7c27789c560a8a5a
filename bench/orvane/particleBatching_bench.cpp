// 100 batched billboard systems of 100 particles each, baked into one pool
// entry and drawn through the OpenGL driver (needs an X display), beside one
// static buffer of the same 20,000 triangles drawn by a bare GL loop (aim: at
// most 2 times). Both sides alternate in one process and draw into a 64 x 64
// viewport of the shared window; each frame ends with glFinish. Beside it,
// particle records from the manager's pool against malloc and free, and 500
// systems in two materials batched by the pool against each system drawn with
// a draw of its own from the same buffers, and the batched 500 beside one
// bare draw of their triangles, the driver's floor under both of those sides.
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

// Quads of half size kHalfSize around `centres`, camera-facing under the
// identity view, as two triangles each in one static buffer drawn by a bare
// GL call: what the driver costs for the same triangles without any engine
// work (positions only, no texture coordinates or colours).
class CBareQuads {
 public:
  explicit CBareQuads(const std::vector<core::vector3df>& centres) {
    for (const core::vector3df& c : centres) {
      const u32 first = static_cast<u32>(mPositions.size() / 3);
      const f32 corners[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
      for (const auto& corner : corners)
        mPositions.insert(mPositions.end(), {c.X + corner[0] * kHalfSize, c.Y + corner[1] * kHalfSize, 0});
      for (const u32 k : {0, 1, 2, 0, 2, 3}) mIndices.push_back(first + k);
    }
  }
  CBareQuads(const CBareQuads&) = delete;
  CBareQuads& operator=(const CBareQuads&) = delete;
  ~CBareQuads() {
    if (!mDriver) return;
    mDriver->getFunctions().pGlDeleteBuffers(1, &mVertexBuffer);
    mDriver->getFunctions().pGlDeleteBuffers(1, &mIndexBuffer);
    mDriver->restoreShadowState();
  }

  // Before the bare side: the static buffers bound with the scene's program
  // in a 64 x 64 viewport. 16-bit indices while they reach every vertex.
  void bind(video::COpenGLDriver& driver, const video::test::SDrawScene& scene) {
    mDriver = &driver;
    const auto& gl = driver.getFunctions();
    gl.pGlDeleteBuffers(1, &mVertexBuffer);
    mVertexBuffer = video::test::setUpBareTriangle(driver, scene);
    gl.pGlBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mPositions.size() * sizeof(f32)), mPositions.data(),
                     GL_STATIC_DRAW);
    if (!mIndexBuffer) gl.pGlGenBuffers(1, &mIndexBuffer);
    gl.pGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    if (shortIndices()) {
      const std::vector<u16> narrow(mIndices.begin(), mIndices.end());
      gl.pGlBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(narrow.size() * sizeof(u16)), narrow.data(),
                       GL_STATIC_DRAW);
    } else {
      gl.pGlBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mIndices.size() * sizeof(u32)), mIndices.data(),
                       GL_STATIC_DRAW);
    }
    glViewport(0, 0, 64, 64);
  }
  void draw() const {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mIndices.size()),
                   shortIndices() ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
    glFinish();
  }
  // Gives the driver back its state after the bare side, for the engine's.
  static void restoreEngineState(video::COpenGLDriver& driver, const core::rect<s32>& viewport) {
    driver.restoreShadowState();
    driver.setViewPort(viewport);
    video::test::setIdentityTransforms(driver);
  }

 private:
  bool shortIndices() const { return mPositions.size() / 3 <= 65536; }

  std::vector<f32> mPositions;
  std::vector<u32> mIndices;
  video::COpenGLDriver* mDriver = nullptr;
  GLuint mVertexBuffer = 0;
  GLuint mIndexBuffer = 0;
};

// `count` batched billboard systems of `each` particles, drawn in list order,
// system s in material(s), its particle i of size 2 kHalfSize at centre(s, i).
class CBillboardSystems {
 public:
  template <class Material, class Centre>
  CBillboardSystems(u32 count, u32 each, Material material, Centre centre) {
    // The billboard baker writes texture coordinates and colours beside the positions.
    const u32 mask = (1u << video::EVA_POSITION) | (1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0);
    for (u32 s = 0; s < count; ++s) {
      auto& d = *mSystems.emplace_back(std::make_unique<CParticleSystemDriver>());
      d.param<video::CMaterialPtr>(91) = material(s);
      d.param<s32>(3) = 0;  // billboards
      d.param<u32>(96) = mask;
      d.param<u32>(14) = each;
      d.param<u8>(94) = 1;  // batched
      d.param<s32>(2) = 0;  // drawn in list order
      d.system->reset();
      collada::ps::CParticleSystemManager::getInstance().reserveCapacity(d.system, each);
      d.system->setParticleCount(each);
      for (u32 i = 0; i < each; ++i) {
        SParticle& p = *d.system->particles[i];
        p = SParticle();
        p.position = centre(s, i);
        p.size.set(2 * kHalfSize, 2 * kHalfSize, 1);
        centres.push_back(p.position);
      }
      steps.push_back(d.system);
    }
  }

  std::vector<CRenderDataStep*> steps;
  std::vector<core::vector3df> centres;

 private:
  std::vector<std::unique_ptr<CParticleSystemDriver>> mSystems;
};

// The batched frame of `steps` beside one bare draw of the same quads around
// `centres`, alternating, in a 64 x 64 viewport; each frame ends with glFinish.
void batchedFramesBesideBareQuads(benchmark::State& state, const video::test::SDrawScene& scene,
                                  const std::vector<CRenderDataStep*>& steps,
                                  const std::vector<core::vector3df>& centres) {
  video::COpenGLDriver& driver = *video::test::benchWindow()->driver();
  CBareQuads bareQuads(centres);
  const core::rect<s32> viewport(0, 0, 64, 64);
  driver.setViewPort(viewport);
  video::test::setIdentityTransforms(driver);
  bool allBaked = true;
  orvane::bench::sideBySide(
      state, "batched",
      [&] {
        allBaked = collada::ps::test::drawParticleFrame(steps) && allBaked;
        glFinish();
      },
      "bare", [&] { bareQuads.draw(); },
      [&, bare = false]() mutable {
        // Before the batched side: the driver's state; before the bare side:
        // the static buffers bound with the program.
        bare = !bare;
        if (bare)
          bareQuads.bind(driver, scene);
        else
          CBareQuads::restoreEngineState(driver, viewport);
      });
  state.counters["all_baked"] = allBaked ? 1 : 0;
}

void BM_BatchedParticleSystemsBesideOneStaticBuffer(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  if (!scene) return;
  CBillboardSystems systems(
      kSystems, kParticles, [&](u32) { return scene->Material; }, particleBatchingCentre);
  batchedFramesBesideBareQuads(state, *scene, systems.steps, systems.centres);
}
BENCHMARK(BM_BatchedParticleSystemsBesideOneStaticBuffer)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 500 billboard systems of 50 particles, the first half in one material and
// the second in another, as the scene manager draws them sorted by material.
// The systems hold their materials.
CBillboardSystems fiveHundredSystems(video::COpenGLDriver& driver, const video::test::SDrawScene& scene) {
  constexpr u32 kCount = 500;
  const video::CMaterialPtr second = video::test::makeProgramMaterial(driver, scene.Program);
  return CBillboardSystems(
      kCount, 50, [&](u32 s) { return s < kCount / 2 ? scene.Material : second; },
      [](u32 s, u32 i) {
        return core::vector3df(-0.99f + 0.0396f * static_cast<f32>(i), -0.99f + 0.00396f * static_cast<f32>(s), 0);
      });
}

// The 500 systems batched by the pool (two runs of one material: two draws,
// and a third where the second run crosses from the first 65,536-vertex
// segment into the next) against each system flushed at its own turn, as
// before an item that is no batched particle system (500 draws and one more
// for the system that crosses the segments; the same pool buffers, the same
// bakes). Aim: the batched frame at most half the time.
void BM_FiveHundredSystemsBatchedBesideOneDrawEach(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  if (!scene) return;
  video::COpenGLDriver& driver = *video::test::benchWindow()->driver();
  const CBillboardSystems systems = fiveHundredSystems(driver, *scene);
  const std::vector<CRenderDataStep*>& steps = systems.steps;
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

// The batched frame of the 500 systems beside what the driver alone costs
// for their 50,000 triangles: one bare draw from a static buffer. Every frame
// of the benchmark above, batched or not, draws these triangles, so the
// bare time is a floor under both of its sides: with a batched frame of B,
// a floor of F and D the other side's extra cost of its 499 more draws, the
// ratio there is B / (B + D) >= F / (F + D).
void BM_FiveHundredSystemsBatchedBesideABareDraw(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  if (!scene) return;
  video::COpenGLDriver& driver = *video::test::benchWindow()->driver();
  const CBillboardSystems systems = fiveHundredSystems(driver, *scene);
  batchedFramesBesideBareQuads(state, *scene, systems.steps, systems.centres);
}
BENCHMARK(BM_FiveHundredSystemsBatchedBesideABareDraw)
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
