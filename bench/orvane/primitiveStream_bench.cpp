// Primitive streams on the null driver: the range check of 1,000,000 16-bit
// indices against a plain loop comparing the same indices with the vertex
// end, and the triangulation of a 1,000,000-vertex strip against a plain
// hand-written loop.
#include <benchmark/benchmark.h>

#include <vector>

#include "orvane/video/CNullDriver.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"
#include "videoDriverTestSupport.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Pairs two engine routines with hand-written loops: the index range check in CPrimitiveStream and
// the splitting of a triangle strip by appendTriangles32. Each pair works on the same amount of
// data and counts kCount items per iteration, so the item rates compare directly.
constexpr u32 kCount = 1000000;
constexpr u32 kVertices = 60000;

std::vector<u16> makeIndices() {
  std::vector<u16> indices(kCount);
  // The product wraps in 32 bits for large i, which does no harm: the remainder is still below
  // kVertices. For i = 8 it is 63,352 % 60,000 = 3,352. With every index valid, a check has to
  // look at all of them.
  for (u32 i = 0; i < kCount; ++i) indices[i] = static_cast<u16>((i * 7919u) % kVertices);
  return indices;
}

void BM_CheckVertexStreams16BitIndices(benchmark::State& state) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  const std::vector<u16> indices = makeIndices();
  CVertexStreamsPtr streams = CVertexStreams::createFromMask(1u << EVA_POSITION);
  // Three packed floats per vertex make 12 bytes, 720,000 in all.
  const IBufferPtr vertices = video::test::makeDataBuffer(driver.get(), EBK_VERTEX_DATA, nullptr, kVertices * 12);
  streams->setStream(0, SVertexStream{vertices, 0, EVAVT_FLOAT, 3, 0, 12, 0});
  const IBufferPtr indexBuffer = video::test::makeDataBuffer(driver.get(), EBK_INDEX_DATA, indices.data(), kCount * 2);
  const CPrimitiveStream primitives(indexBuffer, 0, kCount, 0, kVertices, EIT_16BIT, EPT_TRIANGLES);
  for (auto _ : state) benchmark::DoNotOptimize(primitives.checkVertexStreams(*streams, 1u << EVA_POSITION, 1));
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_CheckVertexStreams16BitIndices);

void BM_PlainIndexLoop(benchmark::State& state) {
  const std::vector<u16> indices = makeIndices();
  for (auto _ : state) {
    bool ok = true;
    const u16* data = indices.data();
    // Hides the pointer from the optimiser, so the result cannot be worked out once and reused for
    // every iteration.
    benchmark::DoNotOptimize(data);
    for (u32 i = 0; i < kCount; ++i)
      if (data[i] >= kVertices) {
        ok = false;
        break;
      }
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainIndexLoop);

void BM_AppendStripTriangles(benchmark::State& state) {
  std::vector<u32> out(size_t(kCount) * 3);
  for (auto _ : state) {
    // A strip of n vertices holds n - 2 triangles, here 999,998.
    benchmark::DoNotOptimize(appendTriangles32(EPT_TRIANGLE_STRIP, 0, kCount - 2, out.data(), 12, 0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AppendStripTriangles);

void BM_PlainStripLoop(benchmark::State& state) {
  std::vector<u32> out(size_t(kCount) * 3);
  for (auto _ : state) {
    u32* o = out.data();
    benchmark::DoNotOptimize(o);
    for (u32 k = 0; k < kCount - 2; ++k, o += 3) {
      o[0] = k;
      // Odd triangles swap their last two corners so that all keep the same winding: k = 0 gives
      // 0, 1, 2 and k = 1 gives 1, 3, 2.
      o[1] = (k & 1u) ? k + 2 : k + 1;
      o[2] = (k & 1u) ? k + 1 : k + 2;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainStripLoop);

}  // namespace
