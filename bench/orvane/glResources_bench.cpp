// OpenGL uploads through the driver against the bare GL calls of the same
// bytes (needs an X display): a 2,048 x 2,048 RGBA texture, and 10,000
// ranges of 64 bytes of one buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "glBenchWindow.h"
#include "sideBySide.h"
#include "video/CCommonGLBuffer.h"

namespace {

using namespace orvane::video;
using orvane::u32;
using orvane::u8;

constexpr u32 TEXTURE_SIZE = 2048;
constexpr u32 RANGE_COUNT = 10000;
constexpr u32 RANGE_SIZE = 64;
// Ranges 128 bytes apart, so that none joins its neighbour.
constexpr u32 BUFFER_SIZE = RANGE_COUNT * RANGE_SIZE * 2;

void BM_TextureUploadThroughDriver(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  COpenGLDriver* driver = world->driver();
  STextureDesc desc;
  desc.PixelFormat = EPF_R8G8B8A8;
  desc.Width = TEXTURE_SIZE;
  desc.Height = TEXTURE_SIZE;
  ITexturePtr texture = driver->createTexture("bench", desc);
  std::memset(texture->lock(1, 0, 0), 0x5A, texture->getLevelDataSize(0));
  texture->unlock();
  // The OpenGL object and its storage are made before the timing.
  texture->commit(0, 0);
  glFinish();
  for (auto _ : state) {
    texture->markAllDirty();
    texture->commit(0, 0);
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * TEXTURE_SIZE * TEXTURE_SIZE * 4);
}
BENCHMARK(BM_TextureUploadThroughDriver)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TextureUploadBare(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  std::vector<u8> bytes(TEXTURE_SIZE * TEXTURE_SIZE * 4, 0x5A);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // The driver's texture: immutable storage of one level, linear filtering.
  world->driver()->getFunctions().pGlTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, TEXTURE_SIZE, TEXTURE_SIZE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  for (auto _ : state) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, TEXTURE_SIZE, TEXTURE_SIZE, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glFinish();
  }
  glDeleteTextures(1, &name);
  // The driver's unit table no longer matches OpenGL.
  test::benchWindow()->driver()->restoreShadowState();
  state.SetBytesProcessed(state.iterations() * TEXTURE_SIZE * TEXTURE_SIZE * 4);
}
BENCHMARK(BM_TextureUploadBare)->Unit(benchmark::kMillisecond)->Iterations(20);

// The driver's side: a dynamic buffer with client data, 10,000 ranges
// updated, then prepared (uploaded).
struct SDriverRanges {
  explicit SDriverRanges(COpenGLDriver& driver) : Driver(driver) {
    SBufferDescription description;
    description.Usage = EBU_DYNAMIC;
    description.Size = BUFFER_SIZE;
    description.ClientData = new u8[BUFFER_SIZE]();
    description.TakeOwnership = 1;
    driver.createBuffer(Buffer, description);
    driver.prepareBuffer(Buffer.get());
  }
  void run() {
    for (u32 i = 0; i < RANGE_COUNT; ++i) Buffer->updateRange(i * 2 * RANGE_SIZE, RANGE_SIZE, Bytes, EBMF_RANGE_DIRTY);
    Driver.prepareBuffer(Buffer.get());
    glFinish();
  }
  COpenGLDriver& Driver;
  IBufferPtr Buffer;
  const u8 Bytes[RANGE_SIZE] = {7};
};

// The bare side: the same ranges through glBufferSubData.
struct SBareRanges {
  explicit SBareRanges(const CCommonGLFunctionPointerSet& gl) : Gl(gl), Host(BUFFER_SIZE, 0) {
    gl.pGlGenBuffers(1, &Name);
    gl.pGlBindBuffer(GL_ARRAY_BUFFER, Name);
    gl.pGlBufferData(GL_ARRAY_BUFFER, BUFFER_SIZE, Host.data(), GL_DYNAMIC_DRAW);
  }
  ~SBareRanges() { Gl.pGlDeleteBuffers(1, &Name); }
  void run() {
    Gl.pGlBindBuffer(GL_ARRAY_BUFFER, Name);
    for (u32 i = 0; i < RANGE_COUNT; ++i)
      Gl.pGlBufferSubData(GL_ARRAY_BUFFER, i * 2 * RANGE_SIZE, RANGE_SIZE, Host.data() + i * 2 * RANGE_SIZE);
    glFinish();
  }
  const CCommonGLFunctionPointerSet& Gl;
  std::vector<u8> Host;
  GLuint Name = 0;
};

void BM_BufferRangesThroughDriver(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  SDriverRanges ranges(*world->driver());
  for (auto _ : state) ranges.run();
  state.SetItemsProcessed(state.iterations() * RANGE_COUNT);
}
BENCHMARK(BM_BufferRangesThroughDriver)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BufferRangesBare(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  {
    SBareRanges ranges(world->driver()->getFunctions());
    for (auto _ : state) ranges.run();
  }
  world->driver()->restoreShadowState();
  state.SetItemsProcessed(state.iterations() * RANGE_COUNT);
}
BENCHMARK(BM_BufferRangesBare)->Unit(benchmark::kMillisecond)->Iterations(20);

// Both alternately in one run: "ratio" is the driver's rate as a part of the
// bare loop's, the bare time over the driver's (the aim is 0.8 or more).
void BM_BufferRangesRateRatio(benchmark::State& state) {
  test::CGLWindowWorld* world = test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  COpenGLDriver* driver = world->driver();
  SDriverRanges through(*driver);
  {
    SBareRanges bare(driver->getFunctions());
    orvane::bench::sideBySide(
        state, "bare", [&] { bare.run(); }, "driver", [&] { through.run(); },
        [&] { driver->restoreShadowState(); });
  }
  driver->restoreShadowState();
  state.SetItemsProcessed(state.iterations() * RANGE_COUNT);
}
BENCHMARK(BM_BufferRangesRateRatio)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
