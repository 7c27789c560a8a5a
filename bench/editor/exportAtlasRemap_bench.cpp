// The remap step of the export atlas: 1,000 mesh nodes, each with a mesh
// buffer of its own whose material draws a region of an atlas, get vertex
// data of their own with texture-coordinate set 0 moved into the region
// (CLevelManager::RemapAtlasTexCoords), against a plain loop that copies
// the same vertex bytes and rewrites the same coordinate pairs (the aim is
// a ratio of 2 or better, copies included on both sides).
#include <cstring>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "LevelManager/LevelManager.h"
#include "atlasTestSupport.h"
#include "orvane/engineStartCounting.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IBuffer.h"

namespace {

constexpr orvane::u32 kRemapBuffers = 1000;
constexpr orvane::u32 kRemapVertices = 256;
// Position (3 floats), then texture coordinates 0 (2 floats).
constexpr orvane::u32 kRemapStride = 20;

struct SRemapTag : orvane::IReferenceCounted {};

struct SRemapBench {
  SRemapBench() {
    orvane::startEngine();
    renderer = orvane::scene::atlas_test::defineAtlasRenderer(
        driver.get(), "RemapBenchDiffuse",
        {{{"DiffuseMapSampler", orvane::video::ESPT_TEXTURE, orvane::video::ESPVT_SAMPLER_2D, 0}}}, 911);
    atlas = orvane::scene::atlas_test::makeTexture(driver.get(), "atlas", 64, 64);
    // Scale (0.25, 0.5), offset (0.5, 0).
    region = driver->getTextureManager()->createVirtualTexture("rock_virtual", atlas, 32, 0, 16, 32);
    region->getScaleAndOffset(scale, offset);
    material = orvane::video::CMaterial::allocate(renderer, "rock");
    material->setParameter(material->getParameterID("DiffuseMapSampler"), 0, region);
    material->setUserData(new SRemapTag);

    vertices.resize(kRemapVertices * kRemapStride / sizeof(float));
    for (orvane::u32 v = 0; v < kRemapVertices; ++v) {
      float* at = vertices.data() + v * kRemapStride / sizeof(float);
      at[0] = float(v);
      at[1] = float(v % 16);
      at[2] = 0;
      at[3] = float(v % 8) / 8;
      at[4] = float(v % 4) / 4;
    }
    for (orvane::u32 b = 0; b < kRemapBuffers; ++b) {
      orvane::scene::CSimpleMeshPtr mesh(new orvane::scene::CSimpleMesh(0));
      mesh->addMeshBuffer(MeshBuffer(), material, nullptr);
      nodes.push_back(new orvane::scene::CMeshSceneNode(mesh));
    }
  }
  ~SRemapBench() {
    nodes.clear();
    material = nullptr;
    region = nullptr;
    atlas = nullptr;
    renderer = nullptr;
    driver = nullptr;
    orvane::stopEngine();
  }

  orvane::scene::CMeshBufferPtr MeshBuffer() {
    const orvane::u32 size = kRemapVertices * kRemapStride;
    auto* bytes = new orvane::u8[size];
    std::memcpy(bytes, vertices.data(), size);
    orvane::video::SBufferDescription description;
    description.Size = size;
    description.ClientData = bytes;
    description.TakeOwnership = 1;
    orvane::video::IBufferPtr buffer;
    driver->createBuffer(buffer, description);
    const orvane::video::CVertexStreamsPtr streams = orvane::video::CVertexStreams::createFromMask(
        (1u << orvane::video::EVA_POSITION) | (1u << orvane::video::EVA_TEXCOORD0));
    streams->setVertexCount(kRemapVertices);
    orvane::video::SVertexStream position;
    position.Buffer = buffer;
    position.ValueType = orvane::video::EVAVT_FLOAT;
    position.ArraySize = 3;
    position.Stride = kRemapStride;
    streams->setStream(0, position);
    orvane::video::SVertexStream uv = position;
    uv.Offset = 12;
    uv.ArraySize = 2;
    streams->setStream(1, uv);
    return new orvane::scene::CMeshBuffer(
        streams, orvane::video::CPrimitiveStream(nullptr, 0, 3, 0, kRemapVertices, orvane::video::EIT_16BIT,
                                                 orvane::video::EPT_TRIANGLES));
  }

  orvane::video::CNullDriverPtr driver{new orvane::video::CNullDriver(nullptr)};
  orvane::video::CMaterialRendererPtr renderer;
  orvane::video::ITexturePtr atlas;
  orvane::video::ITexturePtr region;
  orvane::video::CMaterialPtr material;
  float scale[3] = {1, 1, 1};
  float offset[3] = {0, 0, 0};
  std::vector<float> vertices;
  orvane::scene::SSceneNodeArray nodes;
};

SRemapBench& RemapBench() {
  static SRemapBench bench;
  return bench;
}

// Each run gives every buffer a new copy of its vertex data with the
// coordinates moved again (the buffer the previous run made is let go).
void BM_RemapAtlasTexCoords(benchmark::State& state) {
  SRemapBench& bench = RemapBench();
  for (auto _ : state) {
    if (!CLevelManager::RemapAtlasTexCoords(bench.nodes)) {
      state.SkipWithError("a buffer was not remapped");
      return;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRemapBuffers);
}
BENCHMARK(BM_RemapAtlasTexCoords)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The floor: the same bytes, each buffer copied into a new block that
// replaces the old one, every coordinate pair rewritten in the copy.
void BM_RemapAtlasTexCoordsPlainLoop(benchmark::State& state) {
  SRemapBench& bench = RemapBench();
  const orvane::u32 size = kRemapVertices * kRemapStride;
  std::vector<std::unique_ptr<orvane::u8[]>> buffers(kRemapBuffers);
  for (auto& buffer : buffers) {
    buffer.reset(new orvane::u8[size]);
    std::memcpy(buffer.get(), bench.vertices.data(), size);
  }
  for (auto _ : state) {
    for (auto& buffer : buffers) {
      std::unique_ptr<orvane::u8[]> copy(new orvane::u8[size]);
      std::memcpy(copy.get(), buffer.get(), size);
      for (orvane::u32 v = 0; v < kRemapVertices; ++v) {
        orvane::u8* at = copy.get() + 12 + size_t(v) * kRemapStride;
        float uv[2];
        std::memcpy(uv, at, sizeof uv);
        uv[0] = uv[0] * bench.scale[0] + bench.offset[0];
        uv[1] = uv[1] * bench.scale[1] + bench.offset[1];
        std::memcpy(at, uv, sizeof uv);
      }
      benchmark::DoNotOptimize(copy.get());
      buffer = std::move(copy);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRemapBuffers);
}
BENCHMARK(BM_RemapAtlasTexCoordsPlainLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
