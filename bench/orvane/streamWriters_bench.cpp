// The binary stream writers against the plain loops they stand for: one
// million vertices in four streams against a bare interleaving loop, and
// equal-width indices against memcpy. Both write into memory.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "orvane/io/streamWriters.h"
#include "orvane/video/CNullDriver.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// Measures how fast io::writeVertexStreams and io::writePrimitiveStream move bytes and, as
// separate benchmarks, how fast a hand-written loop and memcpy move the same data. The four
// benchmarks read one fixture, built at the first call and outside the timed loops, so a writer
// and its counterpart start from the same source buffers. The writers fill a fixed-size memory
// sink that is rewound before each pass. Both members of a pair report the same byte count per
// iteration, so their rates compare directly.
constexpr u32 kVertices = 1000000;
constexpr u32 kIndices = 3000000;

// A write file that copies into a buffer it keeps, as a file cache would.
class CMemorySink : public io::IWriteFile {
 public:
  // The whole capacity is allocated and zero-filled here, so no growth of the vector falls inside
  // a timed loop.
  explicit CMemorySink(size_t capacity) : mBytes(capacity) {}
  s32 write(const void* buffer, u32 size) override {
    // A chunk that does not fit is refused whole: nothing is copied, the position stays and 0
    // comes back. The capacity therefore has to cover a full pass.
    if (mPosition + size > mBytes.size()) return 0;
    std::memcpy(mBytes.data() + mPosition, buffer, size);
    mPosition += size;
    return s32(size);
  }
  bool seek(s32 position, bool) override {
    mPosition = size_t(position);
    return true;
  }
  s32 getPos() const override { return s32(mPosition); }
  const char* getFileName() const override { return "sink"; }
  u8* data() { return mBytes.data(); }

 private:
  std::vector<u8> mBytes;
  size_t mPosition = 0;
};

IBufferPtr makeBuffer(IVideoDriver* driver, u16 kind, u32 size) {
  SBufferDescription description;
  description.Kind = kind;
  description.Size = size;
  u8* data = new u8[size];
  // The pattern wraps at 256: byte 9 holds 279 - 256 = 23. Read as 16-bit indices, the bytes give
  // values of at most 65,535, below kVertices.
  for (u32 i = 0; i < size; ++i) data[i] = u8(i * 31);
  description.ClientData = data;
  // The buffer takes over the array, which is why nothing deletes it here.
  description.TakeOwnership = 1;
  IBufferPtr buffer;
  driver->createBuffer(buffer, description);
  return buffer;
}

struct SFixture {
  SFixture() {
    streams = CVertexStreams::createFromMask((1u << EVA_TEXCOORD0) | (1u << EVA_NORMAL) | (1u << EVA_COLOR0));
    streams->setVertexCount(kVertices);
    const struct {
      u16 type;
      u8 count;
      u16 stride;
    } layout[] = {{EVAVT_FLOAT, 3, 12}, {EVAVT_FLOAT, 2, 8}, {EVAVT_FLOAT, 3, 12}, {EVAVT_UBYTE, 4, 4}};
    // The rows of the layout go to streams 0 to 3 in order. The bare loop reads the same stream
    // numbers with these strides written out, so a changed row needs the same change there.
    for (u32 k = 0; k < 4; ++k)
      streams->setStream(k, {makeBuffer(driver.get(), EBK_VERTEX_DATA, kVertices * layout[k].stride), 0,
                             layout[k].type, layout[k].count, 0, layout[k].stride});
    indices = CPrimitiveStream(makeBuffer(driver.get(), EBK_INDEX_DATA, kIndices * 2), 0, kIndices, 0, kVertices,
                               EIT_16BIT, EPT_TRIANGLES);
  }
  // Initialized before the constructor body, which creates its buffers through it. Being declared
  // first, it is also the last member released, after the streams and indices.
  boost::intrusive_ptr<CNullDriver> driver = new CNullDriver(nullptr);
  CVertexStreamsPtr streams;
  CPrimitiveStream indices;
};

SFixture& fixture() {
  static SFixture f;
  return f;
}

void BM_WriteVertexStreams(benchmark::State& state) {
  SFixture& f = fixture();
  boost::intrusive_ptr<CMemorySink> sink = new CMemorySink(size_t(kVertices) * 40);
  for (auto _ : state) {
    // Without the rewind the sink would stay full after the first pass and refuse later writes,
    // leaving nothing to measure.
    sink->seek(0, false);
    io::writeVertexStreams(f.streams, sink, 0);
    benchmark::DoNotOptimize(sink->data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kVertices) * 40);
}
BENCHMARK(BM_WriteVertexStreams)->Unit(benchmark::kMillisecond);

// The same interleaving written by hand: position, texture coordinates and
// normal copied, colour copied, 40 bytes a vertex.
void BM_BareInterleavingLoop(benchmark::State& state) {
  SFixture& f = fixture();
  std::vector<u8> out(size_t(kVertices) * 40);
  const u8* p = static_cast<const u8*>(f.streams->getStream(0).Buffer->getData());
  const u8* t = static_cast<const u8*>(f.streams->getStream(1).Buffer->getData());
  const u8* n = static_cast<const u8*>(f.streams->getStream(2).Buffer->getData());
  const u8* c = static_cast<const u8*>(f.streams->getStream(3).Buffer->getData());
  for (auto _ : state) {
    u8* o = out.data();
    // The four copies cover 12 + 8 + 12 + 4 = 36 bytes and the output advances by 40, so the last
    // 4 bytes of a vertex keep the zeros of the vector.
    for (u32 v = 0; v < kVertices; ++v, o += 40) {
      std::memcpy(o, p + v * 12, 12);
      std::memcpy(o + 12, t + v * 8, 8);
      std::memcpy(o + 20, n + v * 12, 12);
      std::memcpy(o + 32, c + v * 4, 4);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kVertices) * 40);
}
BENCHMARK(BM_BareInterleavingLoop)->Unit(benchmark::kMillisecond);

void BM_WriteEqualWidthIndices(benchmark::State& state) {
  SFixture& f = fixture();
  boost::intrusive_ptr<CMemorySink> sink = new CMemorySink(size_t(kIndices) * 2);
  for (auto _ : state) {
    sink->seek(0, false);
    // The same stream is passed twice, which is what makes the two index widths equal.
    io::writePrimitiveStream(f.indices, f.indices, sink, 0);
    benchmark::DoNotOptimize(sink->data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kIndices) * 2);
}
BENCHMARK(BM_WriteEqualWidthIndices)->Unit(benchmark::kMillisecond);

void BM_IndicesMemcpy(benchmark::State& state) {
  SFixture& f = fixture();
  std::vector<u8> out(size_t(kIndices) * 2);
  const void* in = f.indices.getIndexBuffer()->getData();
  for (auto _ : state) {
    std::memcpy(out.data(), in, out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kIndices) * 2);
}
BENCHMARK(BM_IndicesMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
