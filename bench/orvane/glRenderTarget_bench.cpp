// The OpenGL driver's render targets in a window (needs an X display): the
// read-back of a 1,024 x 1,024 block against a bare glReadPixels, and a
// texture target pushed, drawn into (one triangle) and popped against binding
// its frame buffer and drawing by hand.
#include <benchmark/benchmark.h>

#include <vector>

#include "glBenchDraw.h"
#include "video/CCommonGLRenderTarget.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr s32 READ_SIZE = 1024;

// The shared window's driver; null, with the run marked skipped, without a display.
COpenGLDriver* windowDriver(benchmark::State& state) {
  video::test::CGLWindowWorld* world = video::test::benchWindow();
  if (!world) state.SkipWithError("needs an X display");
  return world ? world->driver() : nullptr;
}

// A texture target of the size, built and left current.
IRenderTargetPtr currentTarget(COpenGLDriver& driver, s32 size) {
  IRenderTargetPtr target;
  driver.createRenderTarget(target, core::dimension2d<s32>(size, size), EPF_R8G8B8A8, EMM_NONE);
  driver.pushRenderTarget(target);
  driver.clearBuffers(ECB_COLOR);
  core::rect<s32> none(0, 0, 0, 0);
  driver.prepareReadBack(none);
  return target;
}

void BM_ReadPixelsDriver(benchmark::State& state) {
  COpenGLDriver* window = windowDriver(state);
  if (!window) return;
  COpenGLDriver& driver = *window;
  IRenderTargetPtr target = currentTarget(driver, READ_SIZE);
  std::vector<u32> pixels(READ_SIZE * READ_SIZE);
  const core::rect<s32> area(0, 0, READ_SIZE, READ_SIZE);
  for (auto _ : state) driver.readPixels(area, EPF_R8G8B8A8, 0, 2, 1, pixels.data());
  driver.popRenderTarget();
  state.SetBytesProcessed(state.iterations() * READ_SIZE * READ_SIZE * 4);
}
BENCHMARK(BM_ReadPixelsDriver)->Iterations(200);

void BM_ReadPixelsBare(benchmark::State& state) {
  COpenGLDriver* window = windowDriver(state);
  if (!window) return;
  COpenGLDriver& driver = *window;
  IRenderTargetPtr target = currentTarget(driver, READ_SIZE);
  std::vector<u32> pixels(READ_SIZE * READ_SIZE);
  for (auto _ : state) glReadPixels(0, 0, READ_SIZE, READ_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  driver.popRenderTarget();
  state.SetBytesProcessed(state.iterations() * READ_SIZE * READ_SIZE * 4);
}
BENCHMARK(BM_ReadPixelsBare)->Iterations(200);

constexpr s32 TARGET_SIZE = 64;

// 1,000 rounds a run: push, draw one triangle, pop, and the window bound again.
void BM_PushDrawPopDriver(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  COpenGLDriver* window = scene ? windowDriver(state) : nullptr;
  if (!window) return;
  COpenGLDriver& driver = *window;
  IRenderTargetPtr target = currentTarget(driver, TARGET_SIZE);
  driver.popRenderTarget();
  // Each draw reaches OpenGL inside its target, as the bare loop's does.
  const bool batching = driver.getOption(EVDO_BATCHING);
  driver.setOption(EVDO_BATCHING, false);
  const core::matrix4 identity;
  for (u32 kind = 0; kind < ETS_COUNT; ++kind) driver.setTransform(kind, identity);
  driver.setMaterial(scene->Material);
  const CPrimitiveStream triangle(0, 3, EPT_TRIANGLES);
  core::rect<s32> none(0, 0, 0, 0);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      driver.pushRenderTarget(target);
      driver.drawPrimitives(scene->Streams.get(), triangle);
      driver.popRenderTarget();
      driver.prepareReadBack(none);
    }
    glFinish();
  }
  driver.setOption(EVDO_BATCHING, batching);
}
BENCHMARK(BM_PushDrawPopDriver)->Iterations(20);

void BM_PushDrawPopBare(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  COpenGLDriver* window = scene ? windowDriver(state) : nullptr;
  if (!window) return;
  COpenGLDriver& driver = *window;
  IRenderTargetPtr target = currentTarget(driver, TARGET_SIZE);
  const GLuint framebuffer = static_cast<CCommonGLDriver::CTextureRenderTarget*>(target.get())->getGLFramebuffer();
  const CCommonGLFunctionPointerSet& gl = driver.getFunctions();
  GLuint buffer = video::test::setUpBareTriangle(driver, *scene);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      gl.pGlBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
      glViewport(0, 0, TARGET_SIZE, TARGET_SIZE);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      gl.pGlBindFramebuffer(GL_FRAMEBUFFER, 0);
      glViewport(0, 0, 320, 240);
    }
    glFinish();
  }
  gl.pGlDeleteBuffers(1, &buffer);
  driver.popRenderTarget();
  driver.restoreShadowState();
}
BENCHMARK(BM_PushDrawPopBare)->Iterations(20);

}  // namespace
