// The OpenGL driver in a window (needs an X display): render states applied
// through the shadow copy against sending every value each pass, and the
// driver's start-up on a context that already exists.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "glBenchWindow.h"

namespace {

using namespace orvane::video;

test::CGLWindowWorld* window() { return test::benchWindow(); }

// Two states that differ in one group (the depth function).
struct SAlternatingStates {
  SRenderState first;
  SRenderState second;
  SAlternatingStates() { second.DepthFunc = ECF_LESS; }
};

void BM_RenderStateThroughShadow(benchmark::State& state) {
  test::CGLWindowWorld* world = window();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  COpenGLDriver* driver = world->driver();
  const SAlternatingStates states;
  orvane::u32 pass = 0;
  for (auto _ : state) driver->applyRenderState(++pass % 2 ? states.second : states.first);
  glFinish();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderStateThroughShadow)->Iterations(100000);

void BM_RenderStateEveryValue(benchmark::State& state) {
  test::CGLWindowWorld* world = window();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  const CCommonGLFunctionPointerSet& gl = world->driver()->getFunctions();
  const SAlternatingStates states;
  orvane::u32 pass = 0;
  for (auto _ : state) test::sendEveryRenderStateValue(gl, ++pass % 2 ? states.second : states.first);
  glFinish();
  state.SetItemsProcessed(state.iterations());
  // OpenGL now holds something else than the driver's shadow.
  world->driver()->restoreShadowState();
}
BENCHMARK(BM_RenderStateEveryValue)->Iterations(100000);

// A second driver started on the window's context: everything start-up does
// but making the context.
void BM_DriverStartUp(benchmark::State& state) {
  test::CGLWindowWorld* world = window();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  for (auto _ : state) {
    boost::intrusive_ptr<COpenGLDriver> driver(new COpenGLDriver(world->device()));
    if (!driver->init()) state.SkipWithError("the driver did not start");
  }
  world->driver()->restoreShadowState();
}
BENCHMARK(BM_DriverStartUp)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
