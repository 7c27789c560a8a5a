// Skinning costs, each side by side with its plain counterpart in one run:
// the software technique over 100,000 vertices of 4 influences (positions
// and normals) against a bare loop over the same arrays and palette (aim:
// at least 0.8 of its rate, a ratio of at most 1.25); a skinned mesh's frame
// with the hardware technique (palette built and handed to the material)
// against handing over a palette made beforehand. On this null driver the
// material keeps the palette in its own block and nothing is uploaded, so
// that side is 32 copies of 64 bytes and the ratio is the palette's cost
// over them alone; glSkinning_bench.cpp measures the frame against
// the same upload on the OpenGL driver, which uploads when it draws.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "collada/detail/CColladaSoftwareSkinTechnique.h"
#include "collada/skinData.h"
#include "logCapture.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/core/CSharedStringHeap.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"
#include "sideBySide.h"
#include "skinTestSupport.h"

namespace orvane::bench {
namespace {

using collada::detail::CColladaSoftwareSkinTechnique;
using collada::detail::SSkinEntry;
using test::skinning::Bit;

constexpr u32 kVertices = 100000;
constexpr u32 kBones = 32;

struct SSkinningWorld {
  SSkinningWorld() {
    if (!core::CSharedStringHeap::exists()) core::CSharedStringHeap::create();
    driver = new video::CNullDriver(nullptr);
    video::test::addFallbackShader(driver.get());
    std::vector<f32> positions(3 * kVertices), normals(3 * kVertices);
    for (u32 v = 0; v < kVertices; ++v) {
      positions[3 * v] = static_cast<f32>(v % 97);
      positions[3 * v + 1] = static_cast<f32>(v % 89) * 0.5f;
      positions[3 * v + 2] = static_cast<f32>(v % 83) * 0.25f;
      normals[3 * v + 2] = 1.0f;
    }
    influences.resize(static_cast<size_t>(kVertices) * 20);
    for (u32 v = 0; v < kVertices; ++v) {
      u8* record = &influences[static_cast<size_t>(v) * 20];
      for (u32 k = 0; k < 4; ++k) record[k] = static_cast<u8>((v + 7 * k) % kBones);
      const f32 weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
      std::memcpy(record + 4, weights, sizeof(weights));
    }
    source = new scene::CMeshBuffer(Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL),
                                    video::CPrimitiveStream(0, kVertices, video::EPT_TRIANGLES));
    video::CVertexStreams& streams = *source->getVertexStreams();
    streams.setVertexCount(kVertices);
    streams.setStreamAt(streams.find(video::EVA_POSITION),
                        {test::skinning::HostBuffer(driver.get(), positions.data(), kVertices * 12), 0,
                         video::EVAVT_FLOAT, 3, 0, 12, 0});
    streams.setStreamAt(streams.find(video::EVA_NORMAL),
                        {test::skinning::HostBuffer(driver.get(), normals.data(), kVertices * 12), 0,
                         video::EVAVT_FLOAT, 3, 0, 12, 0});
    skin.BoneCount = kBones;
    for (u32 b = 0; b < kBones; ++b) {
      skin.BoneNames.push_back(("bone" + std::to_string(b)).c_str());
      skin.InverseBindMatrices.push_back(test::skinning::Translation(0, -static_cast<f32>(b), 0));
      core::matrix4 joint = test::skinning::Translation(static_cast<f32>(b), static_cast<f32>(b), 0);
      joint[0] = 0.9f;
      joint[1] = 0.1f;
      joints.push_back(joint);
    }
    skin.WeightsPerVertex = 4;
    skin.SourceId = "#bench";
    skin.InfluenceBuffer =
        test::skinning::HostBuffer(driver.get(), influences.data(), static_cast<u32>(influences.size()));
    for (const core::matrix4& joint : joints) binding.Nodes.push_back(&joint);
    binding.Flags = 0;
    // Renderers are defined once per driver: a benchmark runs several times.
    softwareMaterial = test::skinning::AttributeMaterial(driver.get(), "bench-skinned", 800,
                                                         Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL));
    hardwareMaterial = test::skinning::AttributeMaterial(driver.get(), "bench-hardware", 801,
                                                         test::skinning::kSkinnedShaderInputs, kBones);
  }

  video::CNullDriverPtr driver;
  std::vector<u8> influences;
  scene::CMeshBufferPtr source;
  collada::SSkinControllerData skin;
  collada::SBoneBinding binding;
  std::vector<core::matrix4> joints;
  video::CMaterialPtr softwareMaterial, hardwareMaterial;
};

SSkinningWorld& world() {
  static SSkinningWorld instance;
  return instance;
}

// The bare loop: the same palette product, the same arithmetic per vertex.
void plainSkinning(const f32* positions, const f32* normals, const u8* influences,
                   const core::matrix4* joints, const core::matrix4* inverse, f32* outPositions,
                   f32* outNormals) {
  core::matrix4 palette[kBones];
  for (u32 b = 0; b < kBones; ++b) palette[b] = collada::detail::affineProduct(joints[b], inverse[b]);
  for (u32 v = 0; v < kVertices; ++v) {
    const u8* record = influences + static_cast<size_t>(v) * 20;
    f32 weights[4];
    std::memcpy(weights, record + 4, sizeof(weights));
    const f32* p = positions + 3 * v;
    const f32* n = normals + 3 * v;
    f32 sp[3] = {0, 0, 0}, sn[3] = {0, 0, 0};
    for (u32 k = 0; k < 4 && weights[k] != 0.0f; ++k) {
      const core::matrix4& m = palette[record[k]];
      const f32 w = weights[k];
      for (u32 r = 0; r < 3; ++r) {
        sp[r] += w * (m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r]);
        sn[r] += w * (m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2]);
      }
    }
    std::memcpy(outPositions + 3 * v, sp, sizeof(sp));
    std::memcpy(outNormals + 3 * v, sn, sizeof(sn));
  }
}

void BM_SoftwareSkinningAgainstAPlainLoop(benchmark::State& state) {
  test::LogCapture log;
  SSkinningWorld& w = world();
  CColladaSoftwareSkinTechnique technique(w.skin, w.binding);
  SSkinEntry entry;
  entry.Material = w.softwareMaterial;
  entry.TechniqueIndex = 0;
  if (!entry.Material ||
      !technique.updateEntry(entry, *w.source, w.driver.get(), false, {video::EBU_NONE, 1, false})) {
    state.SkipWithError(
        ("no skinning set up: " + (log.lines().empty() ? std::string() : log.lines()[0].text)).c_str());
    return;
  }
  std::vector<f32> positions(3 * kVertices), normals(3 * kVertices);
  const video::CVertexStreams& streams = *w.source->getVertexStreams();
  std::memcpy(positions.data(), streams.getPositionStream().Buffer->getData(), positions.size() * 4);
  std::memcpy(normals.data(), streams.cfind(video::EVA_NORMAL)->Buffer->getData(), normals.size() * 4);
  std::vector<f32> outPositions(3 * kVertices), outNormals(3 * kVertices);
  sideBySide(
      state, "software",
      [&] {
        entry.DoneMask = 0;
        technique.skin(0, entry, *w.source);
        benchmark::ClobberMemory();
      },
      "plain",
      [&] {
        f32* outP = outPositions.data();
        f32* outN = outNormals.data();
        benchmark::DoNotOptimize(outP);
        benchmark::DoNotOptimize(outN);
        plainSkinning(positions.data(), normals.data(), w.influences.data(), w.joints.data(),
                      w.skin.InverseBindMatrices.data(), outP, outN);
        benchmark::ClobberMemory();
      });
  state.counters["blends"] = technique.getBlendCount();
}
BENCHMARK(BM_SoftwareSkinningAgainstAPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// A skinned mesh of one small buffer drawn with a skinning material of room
// for its bones: a frame builds the palette from the bones and uploads it.
void BM_HardwareSkinnedFrameAgainstAPreparedUpload(benchmark::State& state) {
  SSkinningWorld& w = world();
  boost::intrusive_ptr<scene::CSimpleMesh> mesh = new scene::CSimpleMesh();
  scene::CMeshBufferPtr small =
      new scene::CMeshBuffer(Bit(video::EVA_POSITION), video::CPrimitiveStream(0, 3, video::EPT_TRIANGLES));
  small->getVertexStreams()->setVertexCount(3);
  mesh->addMeshBuffer(small);
  collada::SSkinControllerData skin = w.skin;
  const collada::CSkinnedMeshPtr skinned = new collada::CSkinnedMesh(
      collada::CColladaDatabase(collada::CResFilePtr(), nullptr), "bench", mesh, skin);
  const video::CMaterialPtr material = w.hardwareMaterial;
  if (!material || !skinned->isValid()) {
    state.SkipWithError("no skinning material");
    return;
  }
  skinned->setMaterial(0, material, nullptr);
  // The skeleton: one node per bone under a root, found by name.
  struct CBone : scene::CEmptySceneNode {
    CBone(scene::ISceneNode* parent, std::string name) : CEmptySceneNode(-1, parent), Name(std::move(name)) {}
    const char* getScopeID() const override { return Name.c_str(); }
    std::string Name;
  };
  const scene::ISceneNodePtr root = new scene::CEmptySceneNode();
  for (u32 b = 0; b < kBones; ++b) {
    scene::ISceneNode* bone = new CBone(root.get(), "bone" + std::to_string(b));
    bone->setPosition({static_cast<f32>(b), 1, 0});
  }
  root->refreshAbsoluteTransformation(true, true);
  skinned->setRootNode(root.get(), false);
  skinned->initRenderBuffers(w.driver.get(), false, video::EBU_NONE, 1);
  const u16 bones = material->getMaterialRenderer()->findParameterOfType(video::ESPT_BONE_MATRICES);
  std::vector<core::matrix4> prepared(kBones);
  for (u32 b = 0; b < kBones; ++b) prepared[b] = test::skinning::Translation(static_cast<f32>(b), 1, 0);
  sideBySide(
      state, "frame",
      [&] {
        for (int repeat = 0; repeat < 100; ++repeat) {
          skinned->onAnimate(0);
          skinned->onRegisterForRendering();
          skinned->prepareBuffer(1, w.driver.get(), 0);
        }
        benchmark::ClobberMemory();
      },
      "upload",
      [&] {
        for (int repeat = 0; repeat < 100; ++repeat)
          for (u32 b = 0; b < kBones; ++b) material->setParameter(bones, b, prepared[b]);
        benchmark::ClobberMemory();
      });
  state.counters["hardware"] = skinned->getBufferTechnique(0) == skinned->getHardwareTechnique();
}
BENCHMARK(BM_HardwareSkinnedFrameAgainstAPreparedUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace orvane::bench
