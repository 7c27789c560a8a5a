// The harbour sample's meshes (and its terrain tile set): the committed
// files are exactly what their generator writes ("orvane_asset_generator sample-meshes
// samples/content/common" rewrites them),
// every mesh constructs through the engine's collada factory with its
// textures found in the sample's textures folder beside the meshes folder,
// and stands as the editor shows it: z up, in centimetres, on its origin.
#include "sampleMeshes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buildPaths.h"
#include "colladaTestSupport.h"
#include "materialRendererTestSupport.h"
#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CTextureManager.h"

namespace orvane::test {
namespace {

const std::string kContent = LANTHORN_SAMPLE_CONTENT;

TEST(SampleMeshes, CommittedFilesAreTheGeneratorsOutput) {
  const auto files = bdae::SampleMeshFiles();
  EXPECT_EQ(files.size(), 10u + 16u + 3u)
      << "ten meshes (the skinned guard wears the guard's textures) and their sixteen textures, the terrain"
         " tile set and its two textures";
  for (const auto& file : files) {
    const std::string committed = bdae::ReadFile(kContent + "/" + file.path);
    EXPECT_EQ(committed.size(), file.bytes.size()) << file.path;
    EXPECT_TRUE(committed == file.bytes) << file.path << " differs from the generator's output";
  }
}

class SampleMeshConstruction : public ColladaTest {
 protected:
  void SetUp() override {
    ColladaTest::SetUp();
    mDriver = new video::CNullDriver(nullptr);
    mDriver->getTextureManager()->setFileSystem(mFileSystem);
    video::test::addFallbackShader(mDriver.get());
  }
  void TearDown() override {
    if (mDriver) mDriver->getTextureManager()->removeAll();
    mDriver = nullptr;
    ColladaTest::TearDown();
  }
  video::CNullDriverPtr mDriver;
};

TEST_F(SampleMeshConstruction, EveryMeshBuildsItsSceneAndFindsItsTextures) {
  for (const std::string& name : bdae::SampleMeshNames()) {
    SCOPED_TRACE(name);
    mLog.clear();
    const std::string path = kContent + "/meshes/" + name + ".bdae";
    collada::CColladaDatabase database(path.c_str());
    ASSERT_TRUE(database.getResFile());
    const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    const scene::ISceneNodePtr node = root->findNodeByName(name.c_str());
    ASSERT_TRUE(node);
    EXPECT_TRUE(root->findNodeByType(scene::ESNT_COLLADA_MESH)) << "the geometry instance became a mesh node";

    const auto textures = bdae::SampleTextureNames(name);
    ASSERT_FALSE(textures.empty());
    for (size_t i = 0; i < textures.size(); ++i) {
      const collada::ITextureHandle texture = database.constructImageByIndex(mDriver.get(), static_cast<s32>(i));
      ASSERT_TRUE(texture) << textures[i];
      const std::string textureName = texture->getName();
      EXPECT_EQ(textureName.substr(textureName.size() - textures[i].size()), textures[i]);
      EXPECT_EQ(texture->getWidth(), 16);
    }
    // Nothing missing: no file, texture, effect or renderer.
    for (const auto& line : mLog.lines())
      for (const char* missing : {"Cannot open", "Could not find", "not found", "not valid", "pink wireframe"})
        EXPECT_EQ(line.text.find(missing), std::string::npos) << line.text;
  }
}

// The box of every mesh node, from its file: the people and props stand on
// their origin, the quay's walking surface lies a metre above the water
// (its hidden floor just below that surface), and the harbour light is six metres
// tall with its occluder inside the tower.
struct SMeshBox {
  const char* file;
  const char* node;
  core::vector3df min, max;
};

const SMeshBox kMeshBoxes[] = {
    {"quay", "quay", {-800, -400, 0}, {800, 400, 100}},
    {"quay", "collide_quay_floor", {-800, -400, 95}, {800, 400, 95}},
    {"crate", "crate", {-50, -50, 0}, {50, 50, 100}},
    {"barrel", "barrel", {-40, -40, 0}, {40, 40, 100}},
    {"guard", "guard", {-25, -15, 0}, {25, 15, 175}},
    {"merchant", "merchant", {-30, -20, 0}, {30, 20, 165}},
    {"lighthouse", "lighthouse", {-120, -120, 0}, {120, 120, 600}},
    {"lighthouse", "occluder_lighthouse_tower", {-80, -80, 0}, {80, 80, 480}},
    {"bake_quay", "bake_quay", {-600, -400, 0}, {600, 400, 400}},
    {"bake_crate", "bake_crate", {-50, -50, 0}, {50, 50, 100}},
};

TEST_F(SampleMeshConstruction, MeshesStandZUpInCentimetres) {
  for (const SMeshBox& expected : kMeshBoxes) {
    SCOPED_TRACE(expected.node);
    const std::string path = kContent + "/meshes/" + expected.file + ".bdae";
    collada::CColladaDatabase database(path.c_str());
    ASSERT_TRUE(database.getResFile());
    const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    const scene::ISceneNodePtr node = root->findNodeByName(expected.node);
    ASSERT_TRUE(node);
    // The node holds its geometry instance, a mesh node.
    const scene::ISceneNodePtr instance = node->findNodeByType(scene::ESNT_COLLADA_MESH);
    ASSERT_TRUE(instance);
    const scene::IMesh* mesh = scene::getNodeMesh(instance.get());
    ASSERT_NE(mesh, nullptr);
    const core::aabbox3df& box = mesh->getBoundingBox();
    for (u32 axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(box.MinCorner[axis], expected.min[axis], 0.01f) << "axis " << axis;
      EXPECT_NEAR(box.MaxCorner[axis], expected.max[axis], 0.01f) << "axis " << axis;
    }
  }
}

// The baked quay and crate: every buffer's vertices carry a second UV set,
// the lightmap's; the other meshes' do not. (Their bake effect's renderer
// needs linked programs: the sample's bake in the running editor shows it.)
TEST_F(SampleMeshConstruction, BakedMeshesCarryASecondUvSet) {
  for (const std::string& name : bdae::SampleMeshNames()) {
    SCOPED_TRACE(name);
    const bool baked = name == "bake_quay" || name == "bake_crate";
    const std::string path = kContent + "/meshes/" + name + ".bdae";
    collada::CColladaDatabase database(path.c_str());
    ASSERT_TRUE(database.getResFile());
    const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    const scene::ISceneNodePtr node = root->findNodeByName(name.c_str());
    ASSERT_TRUE(node);
    const scene::ISceneNodePtr instance = node->findNodeByType(scene::ESNT_COLLADA_MESH);
    ASSERT_TRUE(instance);
    const scene::IMesh* mesh = scene::getNodeMesh(instance.get());
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->getMeshBufferCount(), 0u);
    for (u32 i = 0; i < mesh->getMeshBufferCount(); ++i) {
      const scene::CMeshBuffer* buffer = mesh->getMeshBuffer(i);
      ASSERT_NE(buffer, nullptr);
      ASSERT_TRUE(buffer->getVertexStreams());
      const auto second = static_cast<video::E_VERTEX_ATTRIBUTE>(video::EVA_TEXCOORD0 + 1);
      EXPECT_EQ(buffer->getVertexStreams()->find(second) != buffer->getVertexStreams()->end(), baked) << i;
    }
  }
}

// Every plain node of a sample's scene answers its id in the file as its UID,
// so lookups by UID (node bindings, animation targets, mesh sources) find it.
TEST_F(SampleMeshConstruction, NodesAnswerTheirDocumentIdsAsUids) {
  for (const std::string& name : bdae::SampleMeshNames()) {
    SCOPED_TRACE(name);
    const std::string path = kContent + "/meshes/" + name + ".bdae";
    collada::CColladaDatabase database(path.c_str());
    ASSERT_TRUE(database.getResFile());
    const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
    ASSERT_TRUE(root);
    std::vector<scene::ISceneNodePtr> nodes;
    root->collectNodesOfType(scene::ESNT_COLLADA_NODE, nodes);
    ASSERT_FALSE(nodes.empty());
    for (const scene::ISceneNodePtr& node : nodes) {
      const auto* plain = static_cast<const collada::CColladaSceneNode*>(node.get());
      ASSERT_NE(plain->getDescription(), nullptr);
      const char* uid = node->getUID();
      ASSERT_NE(uid, nullptr);
      EXPECT_EQ(database.findNode(uid), plain->getDescription()) << "UID \"" << uid << "\"";
      EXPECT_EQ(root->findNodeByUID(uid), node) << uid;
    }
    EXPECT_TRUE(root->findNodeByUID(name.c_str())) << "the mesh's node, by its id";
  }
}

// The skinned guard: its scene holds a skinned-mesh node ("daes") over the
// skin of its mesh, bound to the skeleton guard_spine > guard_arm; its
// one clip (0 to 1000 ms) lifts the shoulder joint from 130 to 190 cm, so
// half way the arm's vertices stand 30 cm higher and at the end 60 cm,
// while the body's and the head's stay where the mesh has them.
TEST_F(SampleMeshConstruction, SkinnedGuardRaisesItsArmOverItsClip) {
  ASSERT_EQ(bdae::SampleSkinnedMeshNames(), std::vector<std::string>{"guard_skinned"});
  const std::string path = kContent + "/meshes/guard_skinned.bdae";
  collada::CColladaDatabase database(path.c_str());
  ASSERT_TRUE(database.getResFile());
  const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  for (const auto& line : mLog.lines())
    for (const char* missing :
         {"not available", "Refused", "Cannot open", "Could not find", "not found", "not valid"})
      EXPECT_EQ(line.text.find(missing), std::string::npos) << line.text;
  const scene::ISceneNodePtr holder = root->findNodeByName("guard_skinned");
  ASSERT_TRUE(holder);
  const scene::ISceneNodePtr node = holder->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
  ASSERT_TRUE(node);
  auto* skin = dynamic_cast<collada::CSkinnedMesh*>(scene::getNodeMesh(node.get()));
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->getMeshBufferCount(), 2u) << "the uniform (body and arm) and the face";
  ASSERT_TRUE(root->findNodeByName("guard_spine") && root->findNodeByName("guard_arm"));

  const scene::ISceneNodeAnimatorPtr animator = database.constructAnimator();
  auto* set = dynamic_cast<collada::CSceneNodeAnimatorSet*>(animator.get());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->getAnimationSet()->getClipCount(), 1);
  set->onAttachedToNode(root.get());
  ASSERT_TRUE(set->setCurrentClip(0));

  // The uniform's buffer: the body's box (24 vertices), then the arm's.
  const auto positions = [&](f32 time) {
    set->animateNode(root.get(), time);
    root->onAnimate(time);
    root->refreshAbsoluteTransformation(true, true);
    skin->onAnimate(time);
    skin->onRegisterForRendering();
    skin->prepareBuffer(0, mDriver.get(), 0);
    std::vector<core::vector3df> out;
    const scene::CMeshBuffer* buffer = skin->getMeshBuffer(0);
    const video::SVertexStreamEntry* stream = buffer->getVertexStreams()->cfind(video::EVA_POSITION);
    if (stream == buffer->getVertexStreams()->end() || !stream->Buffer) return out;
    video::SMappedVertexStream map(stream, video::EBA_READ);
    const u32 first = buffer->getPrimitiveStream().getFirstVertex();
    for (u32 v = first; map.get() && v < buffer->getPrimitiveStream().getVertexEnd(); ++v) {
      core::vector3df p;
      std::memcpy(&p, map.get() + static_cast<size_t>(v) * stream->Stride, sizeof(p));
      out.push_back(p);
    }
    return out;
  };
  const std::vector<core::vector3df> bind = positions(0);
  ASSERT_EQ(bind.size(), 48u);
  for (u32 v = 0; v < 24; ++v) {
    EXPECT_TRUE(bind[v].X >= -25 && bind[v].X <= 25 && bind[v].Z >= 0 && bind[v].Z <= 140) << v;
    EXPECT_TRUE(bind[24 + v].X >= 25 && bind[24 + v].X <= 37 && bind[24 + v].Z >= 70 && bind[24 + v].Z <= 130)
        << 24 + v;
  }
  struct Case {
    f32 time;
    f32 lift;
  } cases[] = {{500, 30}, {1000, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const std::vector<core::vector3df> posed = positions(c.time);
    ASSERT_EQ(posed.size(), bind.size());
    for (u32 v = 0; v < 48; ++v) {
      const f32 lift = v < 24 ? 0.0f : c.lift;
      EXPECT_NEAR(posed[v].X, bind[v].X, 1e-3f) << v;
      EXPECT_NEAR(posed[v].Y, bind[v].Y, 1e-3f) << v;
      EXPECT_NEAR(posed[v].Z, bind[v].Z + lift, 1e-3f) << v;
    }
  }
}

// The editor's scene manager skips, in its animation pass, the nodes that
// have no work of their own (no animators, no change); the clip moves only
// the joints. The skinned node still starts a new skinning every frame, so
// its arm follows the clip there too.
TEST_F(SampleMeshConstruction, SkinnedGuardFollowsItsClipWhenThePassSkipsQuietNodes) {
  const std::string path = kContent + "/meshes/guard_skinned.bdae";
  collada::CColladaDatabase database(path.c_str());
  const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  const scene::ISceneNodePtr node = root->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
  ASSERT_TRUE(node);
  auto* skin = dynamic_cast<collada::CSkinnedMesh*>(scene::getNodeMesh(node.get()));
  ASSERT_NE(skin, nullptr);
  const scene::CSceneManagerPtr manager(new scene::CSceneManager(nullptr, mDriver.get()));
  manager->setQuietSubtreesSkipped(true);
  manager->getRootSceneNode()->addChild(root.get());
  const scene::ISceneNodeAnimatorPtr animator = database.constructAnimator();
  auto* set = dynamic_cast<collada::CSceneNodeAnimatorSet*>(animator.get());
  ASSERT_NE(set, nullptr);
  set->onAttachedToNode(root.get());
  ASSERT_TRUE(set->setCurrentClip(0));

  // The arm's lowest vertex height after a frame at the clip's time: the
  // clip poses the joints, the scene's pass animates, the node draws.
  const auto armBottom = [&](f32 time) {
    set->animateNode(root.get(), time);
    manager->update(16.0f, false);
    skin->onRegisterForRendering();
    skin->prepareBuffer(0, mDriver.get(), 0);
    const scene::CMeshBuffer* buffer = skin->getMeshBuffer(0);
    const video::SVertexStreamEntry* stream = buffer->getVertexStreams()->cfind(video::EVA_POSITION);
    if (stream == buffer->getVertexStreams()->end() || !stream->Buffer) return -1.0f;
    video::SMappedVertexStream map(stream, video::EBA_READ);
    f32 lowest = 1e9f;
    const u32 first = buffer->getPrimitiveStream().getFirstVertex();
    for (u32 v = first + 24; map.get() && v < first + 48; ++v) {
      core::vector3df p;
      std::memcpy(&p, map.get() + static_cast<size_t>(v) * stream->Stride, sizeof(p));
      lowest = std::min(lowest, p.Z);
    }
    return lowest;
  };
  // Frames at the clip's start let the pass settle on what has work.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(armBottom(0), 70.0f, 1e-3f);
  struct Case {
    f32 time;
    f32 bottom;
  } cases[] = {{500, 100}, {1000, 130}, {1000, 130}, {0, 70}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(armBottom(c.time), c.bottom, 1e-3f);
  }
  root->remove();
}

}  // namespace
}  // namespace orvane::test
