// Draws through the OpenGL driver (needs an X display): 10,000 draws of one
// triangle with one material through drawPrimitives, against a bare GL loop
// of the same program and buffer (10,000 glDrawArrays), both into a 64 x 64
// viewport of the shared window.
#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchDraw.h"

namespace {

using namespace orvane::video;

constexpr int DRAWS = 10000;

using test::SDrawScene;
using test::drawSceneOrSkip;

void BM_DrawPrimitives(benchmark::State& state) {
  SDrawScene* scene = drawSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  driver->setViewPort(orvane::core::rect<orvane::s32>(0, 0, 64, 64));
  const orvane::core::matrix4 identity;
  for (orvane::u32 kind = 0; kind < ETS_COUNT; ++kind) driver->setTransform(kind, identity);
  driver->setMaterial(scene->Material);
  const CPrimitiveStream triangle(0, 3, EPT_TRIANGLES);
  for (auto _ : state) {
    for (int i = 0; i < DRAWS; ++i) driver->drawPrimitives(scene->Streams.get(), triangle);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * DRAWS);
}
BENCHMARK(BM_DrawPrimitives)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_BareGLDrawLoop(benchmark::State& state) {
  SDrawScene* scene = drawSceneOrSkip(state);
  if (!scene) return;
  COpenGLDriver* driver = test::benchWindow()->driver();
  glViewport(0, 0, 64, 64);
  GLuint buffer = test::setUpBareTriangle(*driver, *scene);
  for (auto _ : state) {
    for (int i = 0; i < DRAWS; ++i) glDrawArrays(GL_TRIANGLES, 0, 3);
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * DRAWS);
  driver->getFunctions().pGlDeleteBuffers(1, &buffer);
  // OpenGL now holds something else than the driver's shadow.
  driver->restoreShadowState();
}
BENCHMARK(BM_BareGLDrawLoop)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
