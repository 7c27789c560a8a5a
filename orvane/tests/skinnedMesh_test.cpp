// The skinned mesh of a written skin controller over a triangle: its
// vertices after the bones moved, the technique chosen per buffer and again
// after setMaterial, skinned drawing switched off and on, the posed box from
// bone boxes or bone positions, a skeleton root re-targeted by name, the
// buffer limit, and controllers it cannot build refused with their id.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collada/detail/ISkinTechnique.h"
#include "collada/skinData.h"
#include "colladaTestSupport.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSharedProcessBufferCache.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/video/CNullDriver.h"
#include "orvane/video/CVertexStreams.h"
#include "skinTestSupport.h"

namespace orvane::test {
namespace skinnedMesh_test {

using collada::CSkinnedMesh;
using collada::CSkinnedMeshPtr;
using skinning::Bit;
using SkinRecord = bdae::DocumentWriter::SkinRecord;

// A node found by scope id (its bone name) and by UID.
class CJointNode : public scene::CEmptySceneNode {
 public:
  CJointNode(scene::ISceneNode* parent, const char* uid, const char* scopeId, const core::vector3df& position)
      : CEmptySceneNode(-1, parent), mUID(uid), mScopeID(scopeId) {
    setPosition(position);
  }
  const char* getUID() const override { return mUID.c_str(); }
  const char* getScopeID() const override { return mScopeID.c_str(); }

 private:
  std::string mUID;
  std::string mScopeID;
};

// root > Hip (0, 0, 0) > Arm (0, 2, 0): the bind pose of the skin below.
struct SJointTree {
  SJointTree(const char* hipUid = "hip-uid", const char* armUid = "arm-uid", const char* hip = "Hip",
             const char* arm = "Arm")
      : Root(new CJointNode(nullptr, "root", "root", {0, 0, 0})) {
    Hip = new CJointNode(Root.get(), hipUid, hip, {0, 0, 0});
    Arm = new CJointNode(Hip, armUid, arm, {0, 2, 0});
    refresh();
  }
  void refresh() {
    Root->updateAbsoluteTransformation();
    Hip->updateAbsoluteTransformation();
    Arm->updateAbsoluteTransformation();
  }
  boost::intrusive_ptr<CJointNode> Root;
  scene::ISceneNode* Hip;
  scene::ISceneNode* Arm;
};

struct SV3 {
  f32 x, y, z;
};

// The triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) facing +Z: vertices 0 and 1
// follow the hip, vertex 2 half the hip and half the arm.
const bdae::TriangleShape kTriangle{{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}};

SkinRecord TriangleSkin() {
  SkinRecord skin;
  skin.source = "#shape-0";
  skin.joints = {"Hip", "Arm"};
  // The arm is bound at (0, 2, 0): its inverse bind matrix moves it back.
  skin.inverseBindMatrices = {{}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, 0, 1}};
  skin.maxInfluences = 2;
  skin.influences = bdae::DocumentWriter::Influence({0, 0}, {1, 0}, 2) +
                    bdae::DocumentWriter::Influence({0, 0}, {1, 0}, 2) +
                    bdae::DocumentWriter::Influence({0, 1}, {0.5f, 0.5f}, 2);
  return skin;
}

class SkinnedMesh : public ColladaDriverTest {
 protected:
  // The skin's scene and the document's meshes go before the driver their
  // materials were made with.
  void TearDown() override {
    mRoot = nullptr;
    mDatabase = collada::CColladaDatabase(collada::CResFilePtr(), nullptr);
    ColladaDriverTest::TearDown();
  }
  // The skin of the document, built into a root of its own; null when refused.
  CSkinnedMeshPtr Build(const SkinRecord& record) {
    bdae::DocumentWriter doc;
    bdae::TriangleShapes(doc, {kTriangle});
    const bdae::Place entry = doc.library(bdae::format::kRootControllers, 1, bdae::format::kControllerSize);
    doc.controller(entry, 0, "skin", "Skin", doc.skinChunk(record, false));
    mDatabase = collada::CColladaDatabase(
        Write("skin" + std::to_string(mFiles++) + ".bdae", doc.finish()).c_str(), 0, nullptr);
    mRoot = new collada::CRootSceneNode(mDatabase);
    const collada::IMeshHandle mesh = mDatabase.constructControllerById(mDriver.get(), "skin", mRoot.get());
    return dynamic_cast<CSkinnedMesh*>(mesh.get());
  }

  video::CMaterialPtr Material(u32 attributes, u16 boneMatrices = 0) {
    ++mMaterials;
    return skinning::AttributeMaterial(mDriver.get(), "skinned" + std::to_string(mMaterials),
                                       static_cast<u16>(900 + mMaterials), attributes, boneMatrices);
  }

  // A new frame in which buffer 0 is registered and prepared.
  void Frame(CSkinnedMesh& skin) {
    skin.onAnimate(static_cast<f32>(mFrames++));
    skin.onRegisterForRendering();
    skin.prepareBuffer(0, mDriver.get(), 0);
  }

  static std::vector<SV3> Read(const scene::CMeshBuffer* buffer, u32 attribute) {
    std::vector<SV3> values;
    if (!buffer) return values;
    const video::CVertexStreams& streams = *buffer->getVertexStreams();
    const video::SVertexStreamEntry* stream = streams.cfind(attribute);
    if (stream == streams.end() || !stream->Buffer) return values;
    video::SMappedVertexStream map(stream, video::EBA_READ);
    const u32 first = buffer->getPrimitiveStream().getFirstVertex();
    for (u32 v = first; map.get() && v < buffer->getPrimitiveStream().getVertexEnd(); ++v) {
      SV3 value;
      std::memcpy(&value, map.get() + static_cast<size_t>(v) * stream->Stride, sizeof(value));
      values.push_back(value);
    }
    return values;
  }

  static void ExpectVertices(const std::vector<SV3>& actual, const std::vector<SV3>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t v = 0; v < actual.size(); ++v) {
      EXPECT_NEAR(actual[v].x, expected[v].x, 1e-5f) << "vertex " << v;
      EXPECT_NEAR(actual[v].y, expected[v].y, 1e-5f) << "vertex " << v;
      EXPECT_NEAR(actual[v].z, expected[v].z, 1e-5f) << "vertex " << v;
    }
  }

  collada::CColladaDatabase mDatabase{collada::CResFilePtr(), nullptr};
  collada::CRootSceneNodePtr mRoot;
  int mFiles = 0;
  int mMaterials = 0;
  int mFrames = 0;
};

TEST_F(SkinnedMesh, SkinsTheSourceByTheMovedBones) {
  const CSkinnedMeshPtr skin = Build(TriangleSkin());
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->getKind(), collada::ECMT_SKINNED);
  EXPECT_STREQ(skin->getObjectId(), "skin");
  EXPECT_EQ(skin->getMeshBufferCount(), 1u);
  EXPECT_EQ(skin->getSkin().BoneCount, 2);
  EXPECT_EQ(skin->getSkin().WeightsPerVertex, 2u);
  EXPECT_EQ(skin->getSkin().SourceId, "#shape-0");

  SJointTree joints;
  skin->setRootNode(joints.Root.get(), false);
  skin->initRenderBuffers(mDriver.get(), false, video::EBU_NONE, 1);
  ASSERT_TRUE(skin->getBufferTechnique(0));
  EXPECT_TRUE(skin->getBufferTechnique(0)->isSoftware());
  Frame(*skin);
  // In bind pose every palette entry is the identity.
  ExpectVertices(Read(skin->getMeshBuffer(0), video::EVA_POSITION), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});

  // The arm moves up by 1 and the hip by 1 along X: vertex 2 takes half of each.
  joints.Arm->setPosition({0, 3, 0});
  joints.Hip->setPosition({1, 0, 0});
  joints.refresh();
  Frame(*skin);
  ExpectVertices(Read(skin->getMeshBuffer(0), video::EVA_POSITION), {{1, 0, 0}, {2, 0, 0}, {1, 1.5f, 0}});
  // The source is untouched and skinned buffers are drawn under the identity.
  ExpectVertices(Read(skin->getSourceMesh()->getMeshBuffer(0), video::EVA_POSITION),
                 {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  EXPECT_TRUE(skin->getRootTransformation().isIdentity());
  EXPECT_EQ(mRoot->getPendingSkins().size(), 1u);
}

TEST_F(SkinnedMesh, ChoosesTheTechniqueAgainAfterSetMaterial) {
  const CSkinnedMeshPtr skin = Build(TriangleSkin());
  ASSERT_TRUE(skin);
  SJointTree joints;
  skin->setRootNode(joints.Root.get(), false);
  skin->setMaterial(0, Material(skinning::kSkinnedShaderInputs, 8), nullptr);
  skin->initRenderBuffers(mDriver.get(), false, video::EBU_NONE, 1);
  ASSERT_TRUE(skin->getBufferTechnique(0));
  EXPECT_EQ(skin->getBufferTechnique(0), skin->getHardwareTechnique());
  EXPECT_FALSE(skin->bufferUsesOwnStreams(0));

  skin->setMaterial(0, Material(Bit(video::EVA_POSITION)), nullptr);
  EXPECT_EQ(skin->getSourceMesh()->getMaterial(0), skin->getMaterial(0));
  skin->updateBufferTechnique(0);
  EXPECT_EQ(skin->getBufferTechnique(0), skin->getSoftwareTechnique());
  EXPECT_TRUE(skin->anyBufferUsesOwnStreams());
  Frame(*skin);
  ExpectVertices(Read(skin->getMeshBuffer(0), video::EVA_POSITION), {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});

  // Too few bone matrices for two bones: the software technique.
  skin->setMaterial(0, Material(skinning::kSkinnedShaderInputs, 1), nullptr);
  skin->updateBufferTechnique(0);
  EXPECT_EQ(skin->getBufferTechnique(0), skin->getSoftwareTechnique());
}

TEST_F(SkinnedMesh, SkinnedDrawingOffSharesTheSourceStreamsAgain) {
  const CSkinnedMeshPtr skin = Build(TriangleSkin());
  ASSERT_TRUE(skin);
  SJointTree joints;
  skin->setRootNode(joints.Root.get(), false);
  skin->setMaterial(0, Material(Bit(video::EVA_POSITION) | Bit(video::EVA_NORMAL)), nullptr);
  skin->initRenderBuffers(mDriver.get(), false, video::EBU_NONE, 1);
  Frame(*skin);
  const video::CVertexStreams& source = *skin->getSourceMesh()->getMeshBuffer(0)->getVertexStreams();
  const video::CVertexStreams& out = *skin->getMeshBuffer(0)->getVertexStreams();
  const auto bufferOf = [](const video::CVertexStreams& streams, u32 attribute) {
    return streams.cfind(attribute)->Buffer.get();
  };
  ASSERT_TRUE(bufferOf(out, video::EVA_POSITION));
  EXPECT_NE(bufferOf(out, video::EVA_POSITION), bufferOf(source, video::EVA_POSITION));
  EXPECT_NE(bufferOf(out, video::EVA_NORMAL), bufferOf(source, video::EVA_NORMAL));

  skin->setSkinnedDrawing(false);
  EXPECT_FALSE(skin->isSkinnedDrawing());
  EXPECT_EQ(bufferOf(out, video::EVA_POSITION), bufferOf(source, video::EVA_POSITION));
  EXPECT_EQ(bufferOf(out, video::EVA_NORMAL), bufferOf(source, video::EVA_NORMAL));
  EXPECT_EQ(skin->getBoundingBox(), skin->getSourceMesh()->getBoundingBox());

  skin->setSkinnedDrawing(true);
  EXPECT_NE(bufferOf(out, video::EVA_POSITION), bufferOf(source, video::EVA_POSITION));
  joints.Arm->setPosition({0, 4, 0});
  joints.refresh();
  Frame(*skin);
  ExpectVertices(Read(skin->getMeshBuffer(0), video::EVA_POSITION), {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}});
}

TEST_F(SkinnedMesh, BoxComesFromTheBoneBoxesOrTheBonePositions) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> boxes;
    core::aabbox3df expected;
  } cases[] = {
      // The hip at (0, 0, 0) and the arm moved to (0, 3, 0).
      {"bone positions", {}, core::aabbox3df(0, 0, 0, 0, 3, 0)},
      {"bone boxes under the bones",
       {{-1, -1, -1, 1, 1, 1}, {0, 0, 0, 1, 1, 1}},
       core::aabbox3df(-1, -1, -1, 1, 4, 1)},
      {"an inverted bone box is left out",
       {{-1, -1, -1, 1, 1, 1}, {1, 1, 1, 0, 0, 0}},
       core::aabbox3df(-1, -1, -1, 1, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SkinRecord record = TriangleSkin();
    record.jointBoxes = c.boxes;
    const CSkinnedMeshPtr skin = Build(record);
    ASSERT_TRUE(skin);
    // Without a skeleton the source's box.
    EXPECT_EQ(skin->getBoundingBox(), skin->getSourceMesh()->getBoundingBox());
    SJointTree joints;
    joints.Arm->setPosition({0, 3, 0});
    joints.refresh();
    skin->setRootNode(joints.Root.get(), false);
    skin->onAnimate(0);
    EXPECT_EQ(skin->getBoundingBox(), c.expected);
  }
}

TEST_F(SkinnedMesh, RetargetedRootFindsTheBonesByName) {
  const CSkinnedMeshPtr skin = Build(TriangleSkin());
  ASSERT_TRUE(skin);
  SJointTree first;
  skin->setRootNode(first.Root.get(), false);
  skin->initRenderBuffers(mDriver.get(), false, video::EBU_NONE, 1);
  Frame(*skin);
  EXPECT_EQ(skin->getBinding().Nodes[1], &first.Arm->getAbsoluteTransformation());

  // The new skeleton names its nodes otherwise; the UIDs match.
  SJointTree second("hip-uid", "arm-uid", "pelvis", "limb");
  second.Arm->setPosition({0, 3, 0});
  second.refresh();
  skin->setRootNode(second.Root.get(), true);
  EXPECT_EQ(skin->getBinding().NameMap.at("Hip"), core::stringc("hip-uid"));
  EXPECT_EQ(skin->getBinding().NameMap.at("Arm"), core::stringc("arm-uid"));
  Frame(*skin);
  EXPECT_EQ(skin->getBinding().Nodes[0], &second.Hip->getAbsoluteTransformation());
  EXPECT_EQ(skin->getBinding().Nodes[1], &second.Arm->getAbsoluteTransformation());
  ExpectVertices(Read(skin->getMeshBuffer(0), video::EVA_POSITION), {{0, 0, 0}, {1, 0, 0}, {0, 1.5f, 0}});
}

TEST_F(SkinnedMesh, TakesAtMost32SourceBuffers) {
  for (u32 buffers : {32u, 33u}) {
    SCOPED_TRACE(buffers);
    boost::intrusive_ptr<scene::CSimpleMesh> source = new scene::CSimpleMesh();
    for (u32 i = 0; i < buffers; ++i)
      source->addMeshBuffer(new scene::CMeshBuffer(Bit(video::EVA_POSITION), video::CPrimitiveStream()));
    collada::SSkinControllerData data;
    data.SourceId = "#many";
    LogCapture log;
    const CSkinnedMeshPtr skin = new CSkinnedMesh(mDatabase, "many", source, data);
    EXPECT_EQ(skin->isValid(), buffers == 32);
    EXPECT_EQ(skin->getMeshBufferCount(), buffers == 32 ? 32u : 0u);
    EXPECT_EQ(skinning::LinesWith(log, "skin controller many is refused: its source has 33 buffers"),
              buffers == 32 ? 0 : 1);
  }
}

TEST_F(SkinnedMesh, ControllersItCannotBuildAreRefusedWithTheirId) {
  struct Case {
    const char* name;
    SkinRecord record;
    const char* logged;
  } cases[] = {
      {"a source without '#'",
       [] {
         auto r = TriangleSkin();
         r.source = "shape-0";
         return r;
       }(),
       "its source is not a local reference"},
      {"no source mesh",
       [] {
         auto r = TriangleSkin();
         r.source = "#nothing";
         return r;
       }(),
       "its source mesh could not be built"},
      {"no influence data",
       [] {
         auto r = TriangleSkin();
         r.influences.clear();
         return r;
       }(),
       "its influence data could not be loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(Build(c.record));
    EXPECT_EQ(skinning::LinesWith(log, std::string("skin controller skin is refused: ") + c.logged), 1);
    EXPECT_EQ(mRoot->getPendingSkins().size(), 0u);
  }
}

// A scene of the skeleton Hip > Arm (bound at (0, 2, 0)), the node "body"
// with an instance of the skin and a billboard node: the document's bytes.
std::string SkinSceneBytes() {
  namespace format = bdae::format;
  bdae::DocumentWriter doc;
  bdae::TriangleShapes(doc, {kTriangle});
  const bdae::Place controllers = doc.library(format::kRootControllers, 1, format::kControllerSize);
  doc.controller(controllers, 0, "skin", "Skin", doc.skinChunk(TriangleSkin(), false));
  const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
  const bdae::Place top = doc.visualScene(scenes, "scene", 3);
  doc.node(top, "Hip", "Hip");
  const bdae::Place arm = doc.children(top, 1);
  doc.node(arm, "Arm", "Arm");
  bdae::NodeTransform armAt;
  armAt.position[1] = 2;
  bdae::SetNodeTransform(doc, arm, armAt);
  const bdae::Place body = top.at(format::kNodeSize);
  doc.node(body, "body", "Body");
  doc.instance(doc.instances(body, 1), bdae::kController, bdae::GeometryInstance(doc, "#skin", {}));
  const bdae::Place board = top.at(2 * format::kNodeSize);
  doc.node(board, "board", "Board");
  bdae::BillboardData(doc, board, 2, 0, {0, 1, 0});
  bdae::SceneInstances(doc, {"#scene"});
  return doc.finish();
}

// Built through constructScene, the skin draws the hand-computed blend after
// the bones moved and the scene was updated.
TEST_F(SkinnedMesh, ASceneWithASkinAndABillboardConstructsAndSkins) {
  const std::string path = Write("scene.bdae", SkinSceneBytes());
  LogCapture log;
  collada::CColladaDatabase database(path.c_str(), 0, nullptr);
  const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  EXPECT_EQ(skinning::LinesWith(log, "not available in this engine build"), 0);
  const scene::ISceneNodePtr boardNode = root->findNodeByName("Board");
  ASSERT_TRUE(boardNode);
  EXPECT_EQ(boardNode->getType(), scene::MakeNodeType('d', 'a', 'e', 'b'));
  const scene::ISceneNodePtr skinNode = root->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
  ASSERT_TRUE(skinNode);
  auto* skin = dynamic_cast<CSkinnedMesh*>(scene::getNodeMesh(skinNode.get()));
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->getRootNode(), root.get());
  EXPECT_TRUE(root->getPendingSkins().empty());

  const scene::ISceneNodePtr hip = root->findNodeByName("Hip");
  const scene::ISceneNodePtr armNode = root->findNodeByName("Arm");
  ASSERT_TRUE(hip && armNode);
  hip->setPosition({1, 0, 0});
  armNode->setPosition({0, 3, 0});
  root->onAnimate(0);
  root->refreshAbsoluteTransformation(true, true);
  Frame(*skin);
  ExpectVertices(Read(skin->getMeshBuffer(0), video::EVA_POSITION), {{1, 0, 0}, {2, 0, 0}, {1, 1.5f, 0}});
}

// The scene's root placed away from the origin, as a level object places
// it: the bones' absolute transformations carry the placement, so the skin's
// posed box and skinned vertices already stand there. The node's world box
// and what it draws (the skinned vertices under its absolute transformation)
// take the placement once, not twice.
TEST_F(SkinnedMesh, APlacedSceneDrawsItsSkinWhereItIsPlaced) {
  const std::string path = Write("placed.bdae", SkinSceneBytes());
  collada::CColladaDatabase database(path.c_str(), 0, nullptr);
  const collada::CRootSceneNodePtr root = database.constructScene(mDriver.get());
  ASSERT_TRUE(root);
  const scene::ISceneNodePtr skinNode = root->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
  ASSERT_TRUE(skinNode);
  auto* skin = dynamic_cast<CSkinnedMesh*>(scene::getNodeMesh(skinNode.get()));
  ASSERT_TRUE(skin);
  const core::vector3df placed(200, -340, 100);
  root->setPosition(placed);
  root->onAnimate(0);
  root->refreshAbsoluteTransformation(true, true);
  Frame(*skin);
  skinNode->onAnimate(1);

  // No bone boxes: the box spans the bones, the hip at the placement and the
  // arm 2 above it.
  EXPECT_EQ(skinNode->getTransformedBoundingBox(), core::aabbox3df(200, -340, 100, 200, -338, 100));
  EXPECT_EQ(skinNode->getAbsolutePosition(), core::vector3df(200, -339, 100));
  // The bind pose, drawn at the placement.
  const std::vector<SV3> skinned = Read(skin->getMeshBuffer(0), video::EVA_POSITION);
  ASSERT_EQ(skinned.size(), 3u);
  std::vector<SV3> drawn;
  for (const SV3& v : skinned) {
    core::vector3df at(v.x, v.y, v.z);
    skinNode->getAbsoluteTransformation().transformVect(at);
    drawn.push_back({at.X, at.Y, at.Z});
  }
  ExpectVertices(drawn, {{200, -340, 100}, {201, -340, 100}, {200, -339, 100}});
}

// Instances of one skin of a written document draw from one set of skinned
// buffers, each skinning its own pose into them before its draw, and give
// the vertices an instance of its own gives.
TEST_F(SkinnedMesh, InstancesOfOneSkinShareItsSkinnedBuffersAndDrawTheirOwnPoses) {
  const std::string path = Write("shared.bdae", SkinSceneBytes());
  collada::CColladaDatabase database(path.c_str(), 0, nullptr);
  struct SInstance {
    collada::CRootSceneNodePtr root;
    CSkinnedMesh* skin;
  };
  const auto make = [&] {
    SInstance instance{database.constructScene(mDriver.get()), nullptr};
    if (!instance.root) return instance;
    const scene::ISceneNodePtr node = instance.root->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
    instance.skin = node ? dynamic_cast<CSkinnedMesh*>(scene::getNodeMesh(node.get())) : nullptr;
    return instance;
  };
  const auto pose = [&](SInstance& instance, f32 hipX) {
    instance.root->findNodeByName("Hip")->setPosition({hipX, 0, 0});
    instance.root->findNodeByName("Arm")->setPosition({0, 3, 0});
    instance.root->onAnimate(0);
    instance.root->refreshAbsoluteTransformation(true, true);
    Frame(*instance.skin);
  };
  std::vector<SInstance> instances;
  for (int i = 0; i < 100; ++i) {
    instances.push_back(make());
    ASSERT_TRUE(instances.back().skin) << i;
  }
  collada::CSharedProcessBufferCache& cache = collada::CSharedProcessBufferCache::instance();
  for (SInstance& instance : instances) pose(instance, 1);
  const collada::SSharedProcessBufferKey key = instances[0].skin->getSharedProcessBufferKey();
  ASSERT_TRUE(instances[0].skin->isSharingProcessBuffers());
  EXPECT_EQ(cache.getUserCount(key), 100);
  for (const SInstance& instance : instances)
    EXPECT_EQ(instance.skin->getMeshBuffer(0), instances[0].skin->getMeshBuffer(0));

  // Two poses: each draw gets its own.
  pose(instances[1], 5);
  const scene::CMeshBuffer* shared = instances[0].skin->getMeshBuffer(0);
  instances[0].skin->prepareBuffer(1, mDriver.get(), 0);
  ExpectVertices(Read(shared, video::EVA_POSITION), {{1, 0, 0}, {2, 0, 0}, {1, 1.5f, 0}});
  instances[1].skin->prepareBuffer(1, mDriver.get(), 0);
  ExpectVertices(Read(shared, video::EVA_POSITION), {{5, 0, 0}, {6, 0, 0}, {5, 1.5f, 0}});
  instances[0].skin->prepareBuffer(1, mDriver.get(), 0);
  ExpectVertices(Read(shared, video::EVA_POSITION), {{1, 0, 0}, {2, 0, 0}, {1, 1.5f, 0}});
  // An instance of its own draws the same.
  SInstance own = make();
  ASSERT_TRUE(own.skin);
  own.skin->setProcessBufferSharing(false);
  own.skin->initRenderBuffers(mDriver.get(), false, 4, 2);
  pose(own, 5);
  EXPECT_FALSE(own.skin->isSharingProcessBuffers());
  EXPECT_NE(own.skin->getMeshBuffer(0), shared);
  ExpectVertices(Read(own.skin->getMeshBuffer(0), video::EVA_POSITION), {{5, 0, 0}, {6, 0, 0}, {5, 1.5f, 0}});

  // Another material (reading other attributes) moves an instance to an
  // entry of its own.
  instances[7].skin->setMaterial(
      0,
      skinning::AttributeMaterial(mDriver.get(), "shared-normals", 790,
                                  skinning::Bit(video::EVA_POSITION) | skinning::Bit(video::EVA_NORMAL)),
      nullptr);
  pose(instances[7], 1);
  EXPECT_EQ(cache.getUserCount(key), 99);
  EXPECT_NE(instances[7].skin->getSharedProcessBufferKey(), key);
  EXPECT_EQ(cache.getUserCount(instances[7].skin->getSharedProcessBufferKey()), 1);
  EXPECT_NE(instances[7].skin->getMeshBuffer(0), shared);
  ExpectVertices(Read(instances[7].skin->getMeshBuffer(0), video::EVA_POSITION),
                 {{1, 0, 0}, {2, 0, 0}, {1, 1.5f, 0}});

  const size_t before = cache.getEntryCount();
  instances.clear();
  EXPECT_EQ(cache.getUserCount(key), 0);
  EXPECT_EQ(cache.getEntryCount(), before - 2) << "both entries go with their last users";
}

// A null driver that counts the buffers made through it.
class CBufferCountingDriver : public video::CNullDriver {
 public:
  CBufferCountingDriver() : CNullDriver(nullptr) {}
  bool createBuffer(video::IBufferPtr& out, const video::SBufferDescription& description) override {
    ++Created;
    return CNullDriver::createBuffer(out, description);
  }
  u32 Created = 0;
};

// An instance of a configuration that other instances hold takes their
// skinned buffers without making any of its own first: when its buffers are
// first built, when they are built again, and on the frame after its
// material was given again (as a scene's construction gives the bound
// materials their attribute maps). The first instance of a configuration
// makes its own.
TEST_F(SkinnedMesh, AnInstanceJoiningHeldBuffersMakesNoBuffersOfItsOwn) {
  const boost::intrusive_ptr<CBufferCountingDriver> driver(new CBufferCountingDriver);
  video::test::addFallbackShader(driver.get());
  const std::string path = Write("joining.bdae", SkinSceneBytes());
  const std::string copy = Write("joining-copy.bdae", SkinSceneBytes());
  collada::CColladaDatabase database(path.c_str(), 0, nullptr);
  collada::CColladaDatabase alone(copy.c_str(), 0, nullptr);
  std::vector<collada::CRootSceneNodePtr> roots;
  const auto scene = [&](collada::CColladaDatabase& from) -> CSkinnedMesh* {
    roots.push_back(from.constructScene(driver.get()));
    if (!roots.back()) return nullptr;
    const scene::ISceneNodePtr node = roots.back()->findNodeByType(scene::MakeNodeType('d', 'a', 'e', 's'));
    return node ? dynamic_cast<CSkinnedMesh*>(scene::getNodeMesh(node.get())) : nullptr;
  };
  // The skin alone, before anything built its buffers.
  std::vector<CSkinnedMeshPtr> skins;
  const auto bare = [&](collada::CColladaDatabase& from) -> CSkinnedMesh* {
    roots.push_back(new collada::CRootSceneNode(from));
    skins.push_back(dynamic_cast<CSkinnedMesh*>(
        from.constructControllerById(driver.get(), "skin", roots.back().get()).get()));
    if (skins.back()) skins.back()->setProcessBufferSharing(true);
    return skins.back().get();
  };
  CSkinnedMesh* held = scene(database);
  ASSERT_TRUE(held);
  ASSERT_TRUE(held->isSharingProcessBuffers());
  const collada::SSharedProcessBufferKey key = held->getSharedProcessBufferKey();
  collada::CSharedProcessBufferCache& cache = collada::CSharedProcessBufferCache::instance();

  struct SCase {
    const char* name;
    std::function<CSkinnedMesh*()> prepare;  // not counted
    std::function<void(CSkinnedMesh&)> act;  // counted
    bool joins;
    s32 newUsers;  // of the held configuration
    u32 created;
  };
  const auto init = [&](CSkinnedMesh& skin) { skin.initRenderBuffers(driver.get(), false, 4, 2); };
  const auto materialAgainThenFrame = [&](CSkinnedMesh& skin) {
    skin.setMaterial(0, skin.getMaterial(0), skin.getMaterialVertexAttributeMap(0));
    skin.onAnimate(0);
    skin.onRegisterForRendering();
  };
  const SCase cases[] = {
      {"a later instance's first build", [&] { return bare(database); }, init, true, 1, 0},
      {"a sharing instance built again", [&] { return scene(database); }, init, true, 0, 0},
      {"a sharing instance's frame after its material was given again", [&] { return scene(database); },
       materialAgainThenFrame, true, 0, 0},
      // Its one buffer's storage for the skinned vertices.
      {"the first instance of its file", [&] { return bare(alone); }, init, false, 0, 1},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSkinnedMesh* skin = c.prepare();
    ASSERT_TRUE(skin);
    const s32 users = cache.getUserCount(key);
    const u32 before = driver->Created;
    c.act(*skin);
    EXPECT_EQ(driver->Created - before, c.created);
    ASSERT_TRUE(skin->isSharingProcessBuffers());
    EXPECT_EQ(cache.getUserCount(key), users + c.newUsers);
    if (c.joins) {
      EXPECT_EQ(skin->getSharedProcessBufferKey(), key);
      EXPECT_EQ(skin->getMeshBuffer(0), held->getMeshBuffer(0));
    } else {
      EXPECT_NE(skin->getSharedProcessBufferKey(), key);
      EXPECT_EQ(cache.getUserCount(skin->getSharedProcessBufferKey()), 1);
      EXPECT_NE(skin->getMeshBuffer(0), held->getMeshBuffer(0));
    }
  }
  skins.clear();
  roots.clear();
  EXPECT_EQ(cache.getUserCount(key), 0);
}

}  // namespace skinnedMesh_test
}  // namespace orvane::test
