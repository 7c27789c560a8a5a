// A character of three skinned modules (head, robe, hands: three bands of
// the window, two bones each, one bone of each moved) drawn on a real
// context (Mesa's software renderer) with a program that skins in its
// vertex stage: once merged into one group over a shared bone palette, once
// unmerged (palette limit off, each module from its own buffer). Both read
// back the same pixels. The test runs in a child process of its own, since
// the framework application ends with its process's threads.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "colladaTestSupport.h"
#include "glDrawSupport.h"
#include "glWindowSupport.h"
#include "logCapture.h"
#include "orvane/collada/CModularMesh.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "platform/gl.h"

namespace orvane::test {
namespace modularMeshGui_test {

using collada::CModularMesh;
namespace format = bdae::format;

constexpr s32 kCharacterWindow = 64;

constexpr const char* kCharacterSkinningVertex =
    "attribute vec4 Position;\n"
    "attribute vec4 SkinWeights;\n"
    "attribute vec4 SkinIndices;\n"
    "uniform mat4 WorldViewProjectionMatrix;\n"
    "uniform mat4 BoneMatrices[8];\n"
    "uniform vec4 WeightMask;\n"
    "void main() {\n"
    "  vec4 w = SkinWeights * WeightMask;\n"
    "  vec4 p = w.x * (BoneMatrices[int(SkinIndices.x + 0.5)] * Position)\n"
    "         + w.y * (BoneMatrices[int(SkinIndices.y + 0.5)] * Position)\n"
    "         + w.z * (BoneMatrices[int(SkinIndices.z + 0.5)] * Position)\n"
    "         + w.w * (BoneMatrices[int(SkinIndices.w + 0.5)] * Position);\n"
    "  gl_Position = WorldViewProjectionMatrix * vec4(p.xyz, 1.0);\n"
    "}\n";
constexpr const char* kCharacterWhiteFragment = "void main() { gl_FragColor = vec4(1.0); }\n";

// Per module: its id and the band (bottom and top y in clip space) of its
// quad; the quad's left vertices follow its first bone, the right ones its
// second (moved up by 0.1 and right by 0.2 for the robe and the hands).
struct SBand {
  const char* id;
  f32 bottom, top;
};
const SBand kBands[3] = {{"head", 0.35f, 0.8f}, {"robe", -0.3f, 0.25f}, {"hands", -0.85f, -0.4f}};

std::string CharacterDocument() {
  bdae::DocumentWriter doc;
  const bdae::Place geometries = doc.library(format::kRootGeometries, 3, format::kGeometrySize);
  const bdae::Place controllers = doc.library(format::kRootControllers, 3, format::kControllerSize);
  bdae::ModularMesh record;
  for (u32 m = 0; m < 3; ++m) {
    const SBand& band = kBands[m];
    bdae::MeshDescription mesh;
    mesh.sources = {{12, 0, 6, 3}};
    mesh.vertexChunk = doc.rawChunk(
        bdae::Floats({-0.6f, band.bottom, 0, 0.2f, band.bottom, 0, 0.2f, band.top, 0, -0.6f, band.top, 0}),
        false);
    bdae::MeshGroup group;
    group.lastVertex = 3;
    group.indexCount = 6;
    group.indexChunk = doc.rawChunk(bdae::Indices16({0, 1, 2, 0, 2, 3}), false);
    mesh.groups = {group};
    const std::string id = band.id;
    doc.geometry(geometries.at(m * format::kGeometrySize), "shape-" + id, id,
                 bdae::DescribedMeshChunk(doc, mesh, false));
    bdae::DocumentWriter::SkinRecord skin;
    skin.source = "#shape-" + id;
    skin.joints = {id + "-left", id + "-right"};
    skin.maxInfluences = m == 1 ? 4 : 2;
    const auto influence = &bdae::DocumentWriter::Influence;
    const std::vector<float> left = m == 1 ? std::vector<float>{1, 0, 0, 0} : std::vector<float>{1, 0};
    const std::vector<float> right = m == 1 ? std::vector<float>{1, 0, 0, 0} : std::vector<float>{1, 0};
    skin.influences = influence({0, 1, 0, 0}, left, skin.maxInfluences) +
                      influence({1, 0, 0, 0}, right, skin.maxInfluences) +
                      influence({1, 0, 0, 0}, right, skin.maxInfluences) +
                      influence({0, 1, 0, 0}, left, skin.maxInfluences);
    doc.controller(controllers.at(m * format::kControllerSize), 0, id, id, doc.skinChunk(skin, false));
    record.visible.push_back({id, "#" + id, {{"#" + id}}});
  }
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 7);
  for (u32 m = 0; m < 3; ++m) {
    const std::string id = kBands[m].id;
    doc.node(top.at((2 * m) * format::kNodeSize), id + "-left", id + "-left");
    doc.node(top.at((2 * m + 1) * format::kNodeSize), id + "-right", id + "-right");
  }
  const bdae::Place character = top.at(6 * format::kNodeSize);
  doc.node(character, "character", "character");
  doc.instance(doc.instances(character, 1), format::kModularMeshInstance,
               bdae::ModularMeshInstance(doc, record));
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

using Image = std::vector<u8>;

Image ReadCharacterWindow() {
  Image pixels(static_cast<size_t>(kCharacterWindow) * kCharacterWindow * 4);
  glFinish();
  glReadPixels(0, 0, kCharacterWindow, kCharacterWindow, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void DrawCharacterBothWays(const std::string& path) {
  orvane::test::LogCapture log;
  {
    video::test::CGLWindowWorld world(kCharacterWindow, kCharacterWindow);
    video::COpenGLDriver* driver = world.driver();
    ASSERT_TRUE(driver) << "no OpenGL driver on the window";
    // The documents' manager, over the window application's file system
    // (the engine made the animation streaming manager).
    const boost::intrusive_ptr<io::CTbxFileSystem> files = new io::CTbxFileSystem();
    const boost::intrusive_ptr<collada::CResFileManager> manager = new collada::CResFileManager(files);
    const auto program = video::test::makeGLSLProgram(*driver, "character", kCharacterSkinningVertex,
                                                      kCharacterWhiteFragment, 41);
    EXPECT_TRUE(program->link() || program->isLinked());
    const video::CMaterialPtr material = video::test::makeProgramMaterial(*driver, program);
    ASSERT_TRUE(material);

    collada::CColladaDatabase database(path.c_str(), 0, nullptr);
    const collada::CRootSceneNodePtr root = database.constructScene(driver);
    ASSERT_TRUE(root);
    std::vector<scene::ISceneNodePtr> nodes;
    root->collectNodesOfType(scene::ESNT_COLLADA_MESH_VARIANT, nodes);
    ASSERT_EQ(nodes.size(), 1u);
    auto* mesh = dynamic_cast<CModularMesh*>(scene::getNodeMesh(nodes[0].get()));
    ASSERT_TRUE(mesh);
    for (const char* moved : {"robe-right", "hands-right"}) {
      const scene::ISceneNodePtr bone = root->findNodeByName(moved);
      ASSERT_TRUE(bone) << moved;
      bone->setPosition({0.2f, 0.1f, 0.0f});
    }
    root->refreshAbsoluteTransformation(true, true);
    for (u32 s = 0; s < mesh->getSlotCount(); ++s) {
      collada::CSkinnedMesh* module = mesh->getModuleMesh(s);
      ASSERT_TRUE(module);
      module->setMaterial(0, material, nullptr);
      module->initRenderBuffers(driver, false, video::EBU_NONE, 1);
    }

    Image drawn[2];
    for (int side = 0; side < 2; ++side) {
      // Side 1: the palette limit off, every module drawn from its own buffer.
      if (side == 1) mesh->setStateFlags(mesh->getStateFlags() & ~u32(CModularMesh::EMF_PALETTE_LIMIT));
      mesh->refreshModuleTargets();
      mesh->rebuild(true);
      ASSERT_EQ(mesh->getMeshBufferCount(), side == 0 ? 1u : 3u);
      ASSERT_TRUE(driver->beginScene(0));
      driver->setClearColor(video::SColor(0, 0, 0, 255));
      driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
      video::test::setIdentityTransforms(*driver);
      mesh->onAnimate(0);
      mesh->onRegisterForRendering();
      for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
        mesh->prepareBuffer(0, driver, i);
        mesh->prepareBuffer(1, driver, i);
        driver->setMaterial(mesh->getMaterial(i));
        const scene::CMeshBuffer& buffer = *mesh->getMeshBuffer(i);
        driver->drawPrimitives(buffer.getVertexStreams().get(), buffer.getPrimitiveStream());
      }
      driver->flush(1);
      drawn[side] = ReadCharacterWindow();
      video::test::saveScreenshot(side == 0 ? "ModularMeshGui.Merged.ppm" : "ModularMeshGui.Unmerged.ppm",
                                  kCharacterWindow, kCharacterWindow);
      driver->endScene();
    }
    int differing = 0, lit = 0;
    for (size_t i = 0; i < drawn[0].size(); ++i) {
      differing += std::abs(int(drawn[0][i]) - int(drawn[1][i])) > 1;
      lit += drawn[0][i] > 128 && i % 4 == 0;
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lit, 300);
    // The moved bone carries the robe's right edge past where the quad ends
    // (x 0.2, pixel 38): at x 0.3 (pixel 41), y 0.2 (pixel 38) it is lit.
    EXPECT_GT(drawn[0][(static_cast<size_t>(38) * kCharacterWindow + 41) * 4], 128);
    // The head's bones stay: nothing right of x 0.25 (pixel 40) at y 0.6 (pixel 51).
    EXPECT_LT(drawn[0][(static_cast<size_t>(51) * kCharacterWindow + 42) * 4], 128);
  }
  if (::testing::Test::HasFailure())
    for (const auto& line : log.lines()) std::printf("log %d: %s\n", int(line.level), line.text.c_str());
}

class ModularMeshGui : public testing::Test {
 protected:
  lanthorn::test::ScopedTempDir mDir{"lanthorn-modular-gui"};
};

TEST_F(ModularMeshGui, MergedAndUnmergedModulesDrawTheSamePixels) {
  const std::string path = mDir.path().string() + "/character.bdae";
  ASSERT_TRUE(bdae::WriteFile(path, CharacterDocument()));
  if (std::getenv("LANTHORN_GL_TEST_INLINE")) {
    DrawCharacterBothWays(path);
    return;
  }
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        DrawCharacterBothWays(path);
        std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace modularMeshGui_test
}  // namespace orvane::test
