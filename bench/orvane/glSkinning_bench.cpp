// A skinned mesh's frame with the hardware matrix technique on the OpenGL
// driver (needs an X display): the palette of 32 bones built from the
// skeleton and handed to the material, then the draw that uploads it to the
// program, against the same draw after handing over a palette made
// beforehand (aim: within 1.2 times). The driver uploads a material's
// parameters when it draws, so both sides draw the same small strip; on the
// null driver (skinning_bench.cpp) the "upload" is only the material's own
// 64-byte copies.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "collada/skinData.h"
#include "glBenchWindow.h"
#include "glDrawSupport.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "sideBySide.h"

namespace {

using namespace orvane;
using namespace orvane::video;

// This must equal the array length 32 written out in the vertex shader below, because the shader
// text does not take it from here. Bone indices are stored as u8, so a larger count would also
// have to stay within 256.
constexpr u32 kGLSkinBones = 32;

// Adding 0.5 before int() rounds the index, so one that arrives as 2.9999 selects bone 3 and not
// bone 2. Only the x and y influences are summed, which matches the two weights per vertex set up
// in the benchmark.
constexpr const char* kGLSkinVertex =
    "attribute vec4 Position;\n"
    "attribute vec4 SkinWeights;\n"
    "attribute vec4 SkinIndices;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "uniform mat4 BoneMatrices[32];\n"
    "uniform vec4 WeightMask;\n"
    "void main() {\n"
    "  vec4 w = SkinWeights * WeightMask;\n"
    "  vec4 p = w.x * (BoneMatrices[int(SkinIndices.x + 0.5)] * Position)\n"
    "         + w.y * (BoneMatrices[int(SkinIndices.y + 0.5)] * Position);\n"
    "  gl_Position = WorldViewProjectionMatrix * vec4(p.xyz, 1.0);\n"
    "}\n";
constexpr const char* kGLSkinFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// A bone that can be told apart by its scope id. The benchmark names its nodes with the same
// "bone0" to "bone31" strings that it puts in the skin's BoneNames, so the two loops must build
// them alike.
class CGLBenchBone : public scene::CEmptySceneNode {
 public:
  CGLBenchBone(scene::ISceneNode* parent, std::string name)
      : CEmptySceneNode(-1, parent), mName(std::move(name)) {}
  // The pointer leads into mName, so it is valid only while the node lives.
  const char* getScopeID() const override { return mName.c_str(); }

 private:
  std::string mName;
};

// Builds one skinned mesh and a matching ready-made palette, then times 100 animated frames
// against 100 frames that only hand over the palette and draw. Everything up to the viewport and
// transforms is set-up outside both timed callables, and each set-up failure skips the run instead
// of timing something else.
void BM_GLHardwareSkinnedFrameAgainstAPreparedUpload(benchmark::State& state) {
  video::test::CGLWindowWorld* world = video::test::benchWindow();
  if (!world) {
    state.SkipWithError("needs an X display");
    return;
  }
  COpenGLDriver& driver = *world->driver();
  const CGLSLShaderCodePtr vertex = video::test::makeGLSLCode(driver, "v", 0, kGLSkinVertex);
  const CGLSLShaderCodePtr fragment = video::test::makeGLSLCode(driver, "f", 1, kGLSkinFragment);
  if (!vertex->isCompiled() || !fragment->isCompiled()) {
    state.SkipWithError("the skinning program did not compile");
    return;
  }
  const boost::intrusive_ptr<CGLSLShader> program =
      new CGLSLShader(41, "bench-skinning", vertex, fragment, false, 7, &driver);
  // The run goes on if link() succeeds or if the program already counts as linked; only when both
  // are false is it skipped.
  if (!program->link() && !program->isLinked()) {
    state.SkipWithError("the skinning program did not link");
    return;
  }
  const CMaterialPtr material = video::test::makeProgramMaterial(driver, program);
  // Twelve vertices, each half on two of the bones.
  std::vector<f32> positions;
  // A string serves as a plain byte buffer here. The appends give explicit lengths, so zero bytes
  // among the indices do not cut the data short.
  std::string influences;
  for (u32 v = 0; v < 12; ++v) {
    // The vertices form a grid of three columns and four rows, 0.1 apart: v = 7 is column 1, row
    // 2, at (-0.4, -0.3, 0).
    const f32 p[3] = {-0.5f + 0.1f * static_cast<f32>(v % 3), -0.5f + 0.1f * static_cast<f32>(v / 3), 0.0f};
    positions.insert(positions.end(), p, p + 3);
    // Each vertex takes 12 bytes, four u8 indices and then two floats. Vertex 5 gets bones 5 and 6
    // at 0.5 each, with the last two indices zero; the weights add up to 1, and the whole buffer
    // is 144 bytes.
    const u8 bones[4] = {static_cast<u8>(v % kGLSkinBones), static_cast<u8>((v + 1) % kGLSkinBones), 0, 0};
    const f32 weights[2] = {0.5f, 0.5f};
    influences.append(reinterpret_cast<const char*>(bones), 4);
    influences.append(reinterpret_cast<const char*>(weights), sizeof(weights));
  }
  boost::intrusive_ptr<scene::CSimpleMesh> source = new scene::CSimpleMesh();
  scene::CMeshBufferPtr buffer =
      new scene::CMeshBuffer(1u << EVA_POSITION, CPrimitiveStream(0, 12, EPT_TRIANGLES));
  buffer->getVertexStreams()->setVertexCount(12);
  buffer->getVertexStreams()->setStream(
      0, video::test::describeStream(
             video::test::makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_NONE, positions), EVAVT_FLOAT, 3, 12));
  source->addMeshBuffer(buffer);
  collada::SSkinControllerData skin;
  skin.BoneCount = kGLSkinBones;
  for (u32 b = 0; b < kGLSkinBones; ++b) skin.BoneNames.push_back("bone" + std::to_string(b));
  skin.WeightsPerVertex = 2;
  skin.SourceId = "#bench";
  skin.InfluenceBuffer = video::test::makeDataBuffer(driver, EBK_VERTEX_DATA, EBU_NONE, influences.data(),
                                                     static_cast<u32>(influences.size()));
  const scene::ISceneNodePtr root = new scene::CEmptySceneNode();
  for (u32 b = 0; b < kGLSkinBones; ++b) {
    scene::ISceneNode* bone = new CGLBenchBone(root.get(), "bone" + std::to_string(b));
    // Bone b stands 0.01 * b along x, so bone 31 is at 0.31. The prepared palette further down
    // uses the same offsets, and the two must be changed together.
    bone->setPosition({0.01f * static_cast<f32>(b), 0.0f, 0.0f});
  }
  // The bones were only just moved, so this has to come after the loop for their absolute
  // transforms to include the new positions.
  root->refreshAbsoluteTransformation(true, true);
  const collada::CSkinnedMeshPtr mesh = new collada::CSkinnedMesh(
      collada::CColladaDatabase(collada::CResFilePtr(), nullptr), "bench", source, skin);
  mesh->setMaterial(0, material, nullptr);
  mesh->setRootNode(root.get(), false);
  mesh->initRenderBuffers(&driver, false, EBU_NONE, 1);
  // Without this check the "frame" side could time another skinning path, and the ratio would no
  // longer describe the hardware technique.
  if (!mesh->getBufferTechnique(0) || mesh->getBufferTechnique(0) != mesh->getHardwareTechnique()) {
    state.SkipWithError("the mesh does not skin with the hardware technique");
    return;
  }
  // The parameter's index is looked up once here, so the search is not part of the "upload" time.
  const u16 bones = material->getMaterialRenderer()->findParameterOfType(ESPT_BONE_MATRICES);
  std::vector<core::matrix4> prepared(kGLSkinBones);
  for (u32 b = 0; b < kGLSkinBones; ++b)
    prepared[b].setTranslation({0.01f * static_cast<f32>(b), 0.0f, 0.0f});

  driver.setViewPort(core::rect<s32>(0, 0, 16, 16));
  video::test::setIdentityTransforms(driver);
  // Both sides draw from this one mesh buffer, so the geometry cancels out of the comparison.
  const scene::CMeshBuffer& out = *mesh->getMeshBuffer(0);
  constexpr int kFrames = 100;
  orvane::bench::sideBySide(
      state, "frame",
      [&] {
        for (int frame = 0; frame < kFrames; ++frame) {
          // The palette has to be in the material before the draw, since the draw is what uploads
          // it; the animation and buffer steps therefore come first in each frame.
          mesh->onAnimate(0);
          mesh->onRegisterForRendering();
          mesh->prepareBuffer(1, &driver, 0);
          driver.setMaterial(mesh->getMaterial(0));
          driver.drawPrimitives(out.getVertexStreams().get(), out.getPrimitiveStream());
        }
      },
      "upload",
      [&] {
        for (int frame = 0; frame < kFrames; ++frame) {
          // Hands over all 32 matrices, 2,048 bytes, from element 0. It is repeated every frame so
          // that this side also passes a full palette before each draw.
          material->setParameter(bones, prepared.data(), 0, kGLSkinBones);
          driver.setMaterial(material);
          driver.drawPrimitives(out.getVertexStreams().get(), out.getPrimitiveStream());
        }
      },
      [] { glFinish(); });
}
// Wall-clock time also counts the waiting inside glFinish, which the thread's CPU time can miss.
BENCHMARK(BM_GLHardwareSkinnedFrameAgainstAPreparedUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
