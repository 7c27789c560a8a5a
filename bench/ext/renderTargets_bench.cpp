// 100,000 acquire and release pairs of temporary render targets on a warm
// pool of the render-target manager (null driver), against 100,000 look-ups
// of the same pool keys in a std::map<std::string, ...>.
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "commonExtend/CRTMgr.h"
#include "orvane/engineStartCounting.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

namespace {

using Size = orvane::core::dimension2d<orvane::s32>;

constexpr int PAIRS = 100000;
// The sizes the post-process asks for, each with a texture colour and a
// 16-bit depth render buffer.
const Size SIZES[] = {{256, 256}, {512, 512}, {128, 64}, {1024, 512}};

void BM_TempRenderTargetAcquireRelease(benchmark::State& state) {
  orvane::startEngine();
  boost::intrusive_ptr<orvane::video::CNullDriver> driver(new orvane::video::CNullDriver(nullptr));
  {
    comext::CRTMgr manager(driver.get());
    FixedString name;
    for (const Size& size : SIZES) manager.acquireTempRTO(size, 1, 15, 0, 53, name);
    manager.releaseAllTempRTOs();
    for (auto _ : state) {
      for (int i = 0; i < PAIRS; ++i) {
        benchmark::DoNotOptimize(manager.acquireTempRTO(SIZES[i & 3], 1, 15, 0, 53, name));
        manager.releaseTempRTO(name);
      }
    }
  }
  driver->getTextureManager()->removeAll();
}
BENCHMARK(BM_TempRenderTargetAcquireRelease)->Unit(benchmark::kMillisecond);

void BM_StdMapLookupOfTheSameKeys(benchmark::State& state) {
  std::map<std::string, std::vector<int>> pool;
  for (const Size& size : SIZES) pool[comext::CRTMgr::makeTempPoolKey(size, 1, 15, 0, 53)].push_back(0);
  for (auto _ : state) {
    for (int i = 0; i < PAIRS; ++i) {
      const Size& size = SIZES[i & 3];
      benchmark::DoNotOptimize(pool.find(comext::CRTMgr::makeTempPoolKey(size, 1, 15, 0, 53)));
    }
  }
}
BENCHMARK(BM_StdMapLookupOfTheSameKeys)->Unit(benchmark::kMillisecond);

}  // namespace
