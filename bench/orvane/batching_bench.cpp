// Dynamic batching on the null driver: 10,000 draws of 12 vertices (four
// triangles, float positions) each under its own world matrix, against a bare
// loop that transforms and rebases the same data into plain arrays; and the
// block copy of a 16-bit triangle list by appendTriangles against memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "orvane/core/BatchUtils.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CNullDriver.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::video;

constexpr u32 kDraws = 10000;
constexpr u32 kVertices = 12;

std::vector<f32> itemPositions() {
  std::vector<f32> positions;
  for (u32 i = 0; i < kVertices; ++i) positions.insert(positions.end(), {f32(i), f32(i % 3), f32(i % 5)});
  return positions;
}

std::vector<core::matrix4> worlds() {
  std::vector<core::matrix4> matrices(kDraws);
  for (u32 i = 0; i < kDraws; ++i) {
    matrices[i][12] = f32(i);
    matrices[i][13] = f32(i % 7);
  }
  return matrices;
}

// The batched draws' set-up: a null driver batching a one-pass renderer of a
// linked unlit program, the item's positions in a client buffer.
struct SBatchedDraws {
  SBatchedDraws() : driver(new CNullDriver(nullptr)), matrices(worlds()), primitives(0, kVertices, EPT_TRIANGLES) {
    IShaderPtr shader = new IShader(1, "batched", nullptr);
    shader->setFlags(shader->getFlags() | IShader::FLAG_LINKED | IShader::FLAG_UNLIT_STATIC);
    shader->setVertexAttributes({SShaderVertexAttribute("position", EVA_POSITION, EVCT_FLOAT, 3, 0)});
    SMaterialRendererPassSource pass;
    pass.Shader = shader.get();
    SMaterialRendererTechniqueSource technique;
    technique.Passes = &pass;
    technique.PassCount = 1;
    SMaterialRendererSource source;
    source.Driver = driver.get();
    source.Name = "r";
    source.Techniques = &technique;
    source.TechniqueCount = 1;
    CMaterialRenderer::allocate(renderer, source);
    material = CMaterial::allocate(renderer, "m");
    SBufferDescription description;
    description.Size = u32(positions.size() * 4);
    description.ClientData = const_cast<f32*>(positions.data());
    driver->createBuffer(buffer, description);
    streams = CVertexStreams::createFromMask(1);
    streams->setupStreams(buffer, 1);
    streams->setVertexCount(kVertices);
    driver->setOption(EVDO_BATCHING, true);
    driver->beginScene(0);
    driver->setMaterial(material);
  }
  ~SBatchedDraws() { driver->endScene(); }
  // One frame: every draw under its own matrix, then the batch flushed.
  void draw() {
    for (u32 i = 0; i < kDraws; ++i) {
      driver->setTransform(ETS_WORLD, matrices[i]);
      driver->drawPrimitives(streams.get(), primitives);
    }
    driver->flush(1);
  }

  CNullDriverPtr driver;
  const std::vector<f32> positions = itemPositions();
  const std::vector<core::matrix4> matrices;
  const CPrimitiveStream primitives;
  CMaterialRendererPtr renderer;
  CMaterialPtr material;
  IBufferPtr buffer;
  CVertexStreamsPtr streams;
};

void BM_BatchedDraws(benchmark::State& state) {
  SBatchedDraws draws;
  for (auto _ : state) draws.draw();
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_BatchedDraws)->Unit(benchmark::kMillisecond);

// What batching does at the least: each item's positions through its world
// matrix into the batch, its indices rebased, flushed when the batch is full.
struct SBareBatching {
  void run() {
    u32 used = 0, indexUsed = 0;
    for (u32 i = 0; i < kDraws; ++i) {
      if (used + kVertices > batchVertices || indexUsed + kVertices > indices.size()) {
        benchmark::DoNotOptimize(vertices.data());
        used = indexUsed = 0;
      }
      const core::matrix4& m = matrices[i];
      for (u32 v = 0; v < kVertices; ++v) {
        const f32* p = &positions[3 * v];
        f32* o = &vertices[3 * (used + v)];
        o[0] = p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12];
        o[1] = p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13];
        o[2] = p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14];
        indices[indexUsed + v] = static_cast<u16>(used + v);
      }
      used += kVertices;
      indexUsed += kVertices;
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(indices.data());
  }

  const std::vector<f32> positions = itemPositions();
  const std::vector<core::matrix4> matrices = worlds();
  const u32 batchVertices = 0x8000 / 12;
  std::vector<f32> vertices = std::vector<f32>(batchVertices * 3);
  std::vector<u16> indices = std::vector<u16>(0x1000 / 2);
};

void BM_BareTransformAndRebase(benchmark::State& state) {
  SBareBatching bare;
  for (auto _ : state) bare.run();
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_BareTransformAndRebase)->Unit(benchmark::kMillisecond);

// Both alternately in one run: "ratio" is the batched draws over the bare
// loop (the aim is 2 or less).
void BM_BatchedDrawsAgainstBareLoopRatio(benchmark::State& state) {
  SBatchedDraws draws;
  SBareBatching bare;
  orvane::bench::sideBySide(state, "batched", [&] { draws.draw(); }, "bare", [&] { bare.run(); });
  state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_BatchedDrawsAgainstBareLoopRatio)->Iterations(300)->Unit(benchmark::kMillisecond);

constexpr u32 kTriangles = 30000;

void BM_AppendTrianglesBlockCopy(benchmark::State& state) {
  CNullDriverPtr driver = new CNullDriver(nullptr);
  std::vector<u16> source(kTriangles * 3);
  for (u32 i = 0; i < source.size(); ++i) source[i] = u16(i);
  SBufferDescription description;
  description.Kind = EBK_INDEX_DATA;
  description.Size = u32(source.size() * 2);
  description.ClientData = source.data();
  IBufferPtr in, out;
  driver->createBuffer(in, description);
  std::vector<u16> target(source.size());
  description.ClientData = target.data();
  driver->createBuffer(out, description);
  const CPrimitiveStream inPS(in, 0, u32(source.size()), 0, u32(source.size()), EIT_16BIT, EPT_TRIANGLES);
  CPrimitiveStream outPS(out, 0, 0, 0, 0, EIT_16BIT, EPT_TRIANGLES);
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::appendTriangles(inPS, 0, kTriangles, outPS, 0, 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s64(source.size() * 2));
}
BENCHMARK(BM_AppendTrianglesBlockCopy);

void BM_MemcpyIndices(benchmark::State& state) {
  std::vector<u16> source(kTriangles * 3), target(kTriangles * 3);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size() * 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s64(source.size() * 2));
}
BENCHMARK(BM_MemcpyIndices);

}  // namespace
