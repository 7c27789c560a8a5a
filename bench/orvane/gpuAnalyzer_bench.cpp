// The GPU analyzer: coding a 1920 x 1080 coverage mask of a random pattern,
// against a plain loop packing the same pixels into bits; and a frame of 500
// triangle draws through the OpenGL driver (needs an X display) analysed with
// the colour read-backs, against the same frame unanalysed.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "glBenchDraw.h"
#include "orvane/debugger/CGPUAnalyzer.h"

namespace {

using namespace orvane;
using debugger::CGPUAnalyzer;

constexpr s32 MASK_WIDTH = 1920;
constexpr s32 MASK_HEIGHT = 1080;
constexpr int FRAME_DRAWS = 500;

// Touched bytes of a random pattern: runs of in and out pixels of random
// length, so that tiles are full, empty and mixed.
const std::vector<u8>& randomTouchedMask() {
  static const std::vector<u8> mask = [] {
    std::vector<u8> bytes(size_t(MASK_WIDTH) * MASK_HEIGHT);
    std::mt19937 random(193);
    std::uniform_int_distribution<int> runLength(1, 40);
    u8 value = 0;
    for (size_t i = 0; i < bytes.size();) {
      const size_t end = std::min(bytes.size(), i + size_t(runLength(random)));
      for (; i < end; ++i) bytes[i] = value;
      value ^= 1;
    }
    return bytes;
  }();
  return mask;
}

void BM_CoverageMaskBuild1080p(benchmark::State& state) {
  const std::vector<u8>& touched = randomTouchedMask();
  CGPUAnalyzer::SCoverageEncoder encoder;
  CGPUAnalyzer::CCoverageMask mask;
  CGPUAnalyzer::CCoverageMask::SSource8 source;
  source.Data = touched.data();
  source.Pitch = MASK_WIDTH;
  source.Test = 1;
  for (auto _ : state) benchmark::DoNotOptimize(mask.build(MASK_WIDTH, MASK_HEIGHT, encoder, source));
  state.SetItemsProcessed(state.iterations() * MASK_WIDTH * MASK_HEIGHT);
}
BENCHMARK(BM_CoverageMaskBuild1080p)->Unit(benchmark::kMillisecond);

// The plain loop: every pixel's test into one bit, row by row.
void BM_PlainBitPacking1080p(benchmark::State& state) {
  const std::vector<u8>& touched = randomTouchedMask();
  std::vector<u8> bits((touched.size() + 7) / 8);
  for (auto _ : state) {
    std::fill(bits.begin(), bits.end(), 0);
    for (size_t i = 0; i < touched.size(); ++i)
      if (touched[i] & 1) bits[i >> 3] |= u8(1u << (i & 7));
    benchmark::DoNotOptimize(bits.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * MASK_WIDTH * MASK_HEIGHT);
}
BENCHMARK(BM_PlainBitPacking1080p)->Unit(benchmark::kMillisecond);

// One frame of FRAME_DRAWS triangles in a 64 x 64 viewport of the shared
// window; analysed when `analyse`.
void drawFrame(video::COpenGLDriver& driver, const video::test::SDrawScene& scene, bool analyse) {
  if (analyse) driver.requestGPUAnalysis(debugger::EGAF_TRIANGLES | debugger::EGAF_READ_FRAME_BUFFER);
  driver.beginScene(0);
  driver.setViewPort(core::rect<s32>(0, 0, 64, 64));
  const core::matrix4 identity;
  for (u32 kind = 0; kind < video::ETS_COUNT; ++kind) driver.setTransform(kind, identity);
  driver.setMaterial(scene.Material);
  const video::CPrimitiveStream triangle(0, 3, video::EPT_TRIANGLES);
  for (int i = 0; i < FRAME_DRAWS; ++i) driver.drawPrimitives(scene.Streams.get(), triangle);
  driver.endScene();
  glFinish();
  if (analyse) driver.getGPUAnalyzer()->reset();
}

void BM_FrameOf500Draws(benchmark::State& state) {
  video::test::SDrawScene* scene = video::test::drawSceneOrSkip(state);
  if (!scene) return;
  video::COpenGLDriver& driver = *video::test::benchWindow()->driver();
  const bool analyse = state.range(0) != 0;
  for (auto _ : state) drawFrame(driver, *scene, analyse);
  state.SetItemsProcessed(state.iterations() * FRAME_DRAWS);
  state.SetLabel(analyse ? "analysed" : "plain");
}
BENCHMARK(BM_FrameOf500Draws)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
