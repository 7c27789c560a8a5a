// The debug view's blend scope with the debugger showing no visualisation
// (mode 0, as every draw of the OpenGL driver has it) around 10,000 draws on
// the null driver, against the same draws without it, in one run: on the
// null driver a draw costs next to nothing, so the ratio bounds what the
// scope adds to a real draw.
#include <benchmark/benchmark.h>

#include "orvane/debugger/viewOptions.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "sideBySide.h"
#include "video/SDebugViewBlendScope.h"

namespace {

constexpr int kScopedDraws = 10000;

struct SScopeBench {
  SScopeBench() {
    orvane::startEngine();
    streams = orvane::video::CVertexStreams::createFromMask(1);
    streams->setVertexCount(3);
  }
  orvane::video::CNullDriverPtr driver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CVertexStreamsPtr streams;
};

SScopeBench& ScopeBench() {
  static SScopeBench* bench = new SScopeBench();
  return *bench;
}

void BM_DebugViewScopeInModeZeroAgainstNoScopeRatio(benchmark::State& state) {
  SScopeBench& bench = ScopeBench();
  orvane::debugger::setDebugViewState({});
  orvane::video::IVideoDriver& driver = *bench.driver;
  const orvane::video::CPrimitiveStream triangle(0, 3, orvane::video::EPT_TRIANGLES);
  orvane::bench::sideBySide(
      state, "scoped",
      [&] {
        for (int i = 0; i < kScopedDraws; ++i) {
          const orvane::video::SDebugViewBlendScope scope(driver, driver.getRenderState().BlendColor, nullptr,
                                                          0);
          driver.drawPrimitives(bench.streams.get(), triangle);
        }
      },
      "bare",
      [&] {
        for (int i = 0; i < kScopedDraws; ++i) driver.drawPrimitives(bench.streams.get(), triangle);
      });
  state.SetItemsProcessed(state.iterations() * kScopedDraws);
}
BENCHMARK(BM_DebugViewScopeInModeZeroAgainstNoScopeRatio)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
