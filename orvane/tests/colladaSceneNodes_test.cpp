// The collada scene nodes of billboards, cameras and skinned meshes: the
// billboard's symmetric box and its turn to the camera, the camera's look-at
// point from its record's directions, and the skinned mesh node's world box
// and rooted absolute transformation.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "collada/skinData.h"
#include "colladaTestSupport.h"
#include "orvane/collada/CColladaBillboardSceneNode.h"
#include "orvane/collada/CColladaCameraSceneNode.h"
#include "orvane/collada/CSkinnedMesh.h"
#include "orvane/collada/CSkinnedMeshSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "skinTestSupport.h"

namespace orvane::test {
namespace colladaSceneNodes_test {

using collada::CColladaBillboardSceneNode;
namespace format = bdae::format;

struct SBillboardData {
  s32 kind;
  s32 facing;
  f32 axis[3];
};

class ColladaSceneNodes : public ColladaDriverTest {
 protected:
  // A document whose visual scene has the node "board" with billboard data
  // (none for a null `data`) and the camera "camera-a".
  collada::CColladaDatabase Document(const SBillboardData* data, const bdae::CameraDescription& camera = {}) {
    bdae::DocumentWriter doc;
    bdae::Camera(doc, doc.library(format::kRootCameras, 1, format::kCameraSize), "camera-a", camera);
    const bdae::Place scenes = doc.library(format::kRootVisualScenes, 1, format::kVisualSceneSize);
    mNode = doc.visualScene(scenes, "scene", 1);
    doc.node(mNode, "board", "Board");
    if (data) bdae::BillboardData(doc, mNode, data->kind, data->facing, data->axis);
    bdae::SceneInstances(doc, {"#scene"});
    const std::string path = Write("nodes" + std::to_string(mFiles++) + ".bdae", doc.finish());
    return collada::CColladaDatabase(path.c_str(), 0, nullptr);
  }
  static const u8* Board(collada::CColladaDatabase& database) { return database.findNode("board"); }

  bdae::Place mNode;
  int mFiles = 0;
};

TEST_F(ColladaSceneNodes, BillboardBoxIsSymmetricAboutTheNode) {
  const f32 r = std::sqrt(14.0f);  // |(1, 3, 2)|, the larger corner
  struct Case {
    const char* name;
    SBillboardData data;
    core::aabbox3df expected;
  } cases[] = {
      {"turning about (0, 1, 0)", {2, 0, {0, 1, 0}}, core::aabbox3df(-r, 0, -r, r, 3, r)},
      {"turning about (1, 0, 0)", {2, 0, {1, 0, 0}}, core::aabbox3df(-1, -r, -r, 1, r, r)},
      {"turning about (0.6, 0.8, 0)", {2, 0, {0.6f, 0.8f, 0}}, core::aabbox3df(-r, -r, -r, r, r, r)},
      {"facing freely", {0, 0, {0, 1, 0}}, core::aabbox3df(-r, -r, -r, r, r, r)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    collada::CColladaDatabase database = Document(&c.data);
    const collada::ISceneNodeHandle node =
        database.getFactory()->createBillboardSceneNode(database, Board(database));
    auto* board = dynamic_cast<CColladaBillboardSceneNode*>(node.get());
    ASSERT_TRUE(board);
    EXPECT_EQ(board->getType(), scene::MakeNodeType('d', 'a', 'e', 'b'));
    board->setBoundingBox(core::aabbox3df(-1, 0, -2, 1, 3, 2));
    EXPECT_EQ(board->getBoundingBox(), c.expected);

    // The world box is the local one under the parent.
    const scene::CEmptySceneNodePtr parent = new scene::CEmptySceneNode();
    parent->setPosition({10, 0, 0});
    parent->updateAbsoluteTransformation();
    parent->addChild(board);
    board->updateAbsoluteTransformation();
    core::aabbox3df world = c.expected;
    world.MinCorner.X += 10;
    world.MaxCorner.X += 10;
    EXPECT_EQ(board->getTransformedBoundingBox(), world);
  }
}

// With an active camera the billboard's own third axis turns towards the
// camera (about the record's axis when constrained, to the camera's position
// when free, against the camera's viewing direction when it takes the
// camera's axes); its translation and scale stay the node's.
TEST_F(ColladaSceneNodes, BillboardTurnsTowardsTheActiveCamera) {
  const f32 h = std::sqrt(0.5f);
  struct Case {
    const char* name;
    SBillboardData data;
    core::vector3df eye, target;
    core::vector3df facing;  // the node's third axis, unit length
    core::vector3df up;      // its second axis, unit length (zero: not checked)
  } cases[] = {
      {"about (0, 1, 0), camera on +x", {2, 0, {0, 1, 0}}, {30, 0, 0}, {20, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"about (0, 1, 0), camera above and behind",
       {2, 0, {0, 1, 0}},
       {20, 40, -10},
       {20, 0, 0},
       {0, 0, -1},
       {0, 1, 0}},
      {"about (0, 1, 0), camera at 45 degrees",
       {2, 0, {0, 1, 0}},
       {30, 5, 10},
       {20, 0, 0},
       {h, 0, h},
       {0, 1, 0}},
      {"about (1, 0, 0), camera above", {2, 0, {1, 0, 0}}, {25, 10, 0}, {20, 0, 0}, {0, 1, 0}, {0, 0, 0}},
      {"free, camera at (3, 4, 0) from the node",
       {0, 0, {0, 1, 0}},
       {23, 4, 0},
       {20, 0, 0},
       {0.6f, 0.8f, 0},
       {0, 0, 0}},
      {"the camera's axes, camera off to the side",
       {0, 2, {0, 1, 0}},
       {30, 0, 10},
       {30, 0, 0},
       {0, 0, 1},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const video::CNullDriverPtr driver = new video::CNullDriver(nullptr, false);
    const boost::intrusive_ptr<scene::CSceneManager> manager =
        new scene::CSceneManager(nullptr, driver.get());
    const scene::CCameraSceneNodePtr camera = new scene::CCameraSceneNode(-1, c.eye, c.target);
    camera->setUpVector({0, 1, 0});
    manager->getRootSceneNode()->addChild(camera.get());
    camera->updateAbsoluteTransformation();
    camera->onRegisterSceneNode(nullptr);
    manager->setActiveCamera(camera);

    collada::CColladaDatabase database = Document(&c.data);
    const collada::ISceneNodeHandle node =
        database.getFactory()->createBillboardSceneNode(database, Board(database));
    auto* board = dynamic_cast<CColladaBillboardSceneNode*>(node.get());
    ASSERT_TRUE(board);
    // The node stands at (20, 0, 0): (10, 0, 0) of its own under a parent at
    // (10, 0, 0); it is drawn twice its size.
    const scene::CEmptySceneNodePtr parent = new scene::CEmptySceneNode();
    parent->setPosition({10, 0, 0});
    manager->getRootSceneNode()->addChild(parent.get());
    parent->updateAbsoluteTransformation();
    parent->addChild(board);
    board->setPosition({10, 0, 0});
    board->setScale({2, 2, 2});
    ASSERT_TRUE(board->updateAbsoluteTransformation());

    const core::matrix4& m = board->getAbsoluteTransformation();
    const core::vector3df side(m[0], m[1], m[2]), up(m[4], m[5], m[6]), forward(m[8], m[9], m[10]);
    EXPECT_NEAR((forward * 0.5f - c.facing).getLength(), 0.0f, 1e-5f)
        << forward.X << " " << forward.Y << " " << forward.Z;
    if (c.up.getLengthSQ() > 0.0f) {
      EXPECT_NEAR((up * 0.5f - c.up).getLength(), 0.0f, 1e-5f);
    }
    // An orthogonal frame of the node's scale.
    EXPECT_NEAR(side.getLength(), 2.0f, 1e-5f);
    EXPECT_NEAR(up.getLength(), 2.0f, 1e-5f);
    EXPECT_NEAR(side.dotProduct(up), 0.0f, 1e-4f);
    EXPECT_NEAR(side.dotProduct(forward), 0.0f, 1e-4f);
    EXPECT_NEAR(up.dotProduct(forward), 0.0f, 1e-4f);
    EXPECT_GT(side.crossProduct(up).dotProduct(forward), 0.0f) << "a turn, never a mirror image";
    EXPECT_EQ(m.getTranslation(), core::vector3df(20, 0, 0));

    // Without an active camera the node's own rotation holds.
    manager->setActiveCamera(nullptr);
    board->updateAbsoluteTransformation();
    EXPECT_EQ(board->getAbsoluteTransformation()[8], 0.0f);
    EXPECT_EQ(board->getAbsoluteTransformation()[10], 2.0f);
    parent->removeChild(board);
  }
}

TEST_F(ColladaSceneNodes, ANodeWithoutBillboardDataIsBuiltPlain) {
  collada::CColladaDatabase database = Document(nullptr);
  LogCapture log;
  const collada::ISceneNodeHandle node =
      database.getFactory()->createBillboardSceneNode(database, Board(database));
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getType(), scene::ESNT_COLLADA_NODE);
  EXPECT_STREQ(node->getUID(), "board");
  EXPECT_EQ(skinning::LinesWith(log, "node board has no billboard data it can read; built as a plain node"),
            1);
}

TEST_F(ColladaSceneNodes, CameraLooksAlongItsRecordsViewingDirection) {
  struct Case {
    f32 z;
    f32 distance;
  } cases[] = {{0.5f, 1.0f}, {10.0f, 10.0f}, {-3.0f, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    bdae::CameraDescription description;
    description.up[1] = 1;
    description.view[2] = -1;
    collada::CColladaDatabase database = Document(nullptr, description);
    const collada::ISceneNodeHandle node =
        database.getFactory()->createCameraSceneNode(database, database.findCamera("camera-a"));
    auto* camera = dynamic_cast<collada::CColladaCameraSceneNode*>(node.get());
    ASSERT_TRUE(camera);
    camera->setPosition({0, 0, c.z});
    camera->updateAbsoluteTransformation();
    camera->onRegisterSceneNode(nullptr);
    EXPECT_EQ(camera->getType(), scene::MakeNodeType('d', 'a', 'e', 'c'));
    EXPECT_NEAR(camera->getTarget().getDistanceFrom(core::vector3df(0, 0, c.z)), c.distance, 1e-5f);
    EXPECT_NEAR(camera->getTarget().Z, c.z - c.distance, 1e-5f);
    EXPECT_EQ(camera->getUpVector(), core::vector3df(0, 1, 0));
  }
}

TEST_F(ColladaSceneNodes, CameraWithoutRecordDirectionsKeepsItsAim) {
  collada::CColladaDatabase database = Document(nullptr);
  const collada::ISceneNodeHandle node =
      database.getFactory()->createCameraSceneNode(database, database.findCamera("camera-a"));
  auto* camera = dynamic_cast<collada::CColladaCameraSceneNode*>(node.get());
  ASSERT_TRUE(camera);
  const core::vector3df up = camera->getUpVector();
  camera->setPosition({0, 0, 2});
  camera->updateAbsoluteTransformation();
  camera->onRegisterSceneNode(nullptr);
  // The target camera's own aim: straight ahead along its third axis.
  EXPECT_EQ(camera->getTarget(), core::vector3df(0, 0, -98));
  EXPECT_EQ(camera->getUpVector(), up);
}

TEST_F(ColladaSceneNodes, SkinnedMeshNodeKeepsAnEmptyBoxAndAppliesTheRootTransformation) {
  boost::intrusive_ptr<scene::CSimpleMesh> source = new scene::CSimpleMesh();
  source->addMeshBuffer(new scene::CMeshBuffer(1u << video::EVA_POSITION, video::CPrimitiveStream()));
  collada::SSkinControllerData data;
  data.BindShapeMatrix[12] = 1;  // moves by (1, 0, 0)
  collada::CColladaDatabase database(collada::CResFilePtr(), nullptr);
  const collada::CSkinnedMeshPtr skin = new collada::CSkinnedMesh(database, "skin", source, data);
  ASSERT_TRUE(skin->isValid());
  const collada::ISceneNodeHandle handle =
      database.getFactory()->createSkinnedMeshSceneNode(database, skin, nullptr);
  auto* node = dynamic_cast<collada::CSkinnedMeshSceneNode*>(handle.get());
  ASSERT_TRUE(node);
  EXPECT_EQ(node->getType(), scene::MakeNodeType('d', 'a', 'e', 's'));
  EXPECT_NE(node->getFlags() & scene::ESNF_POSITION_BY_BOX_CENTRE, 0u);
  EXPECT_EQ(node->getBatchAttributeMask(), ~((1u << video::EVA_POSITION) | (1u << video::EVA_NORMAL)));

  // The source's box is empty: so is the node's world box.
  ASSERT_TRUE(skin->getBoundingBox().isEmpty());
  node->setScale({2, 2, 2});
  node->updateAbsoluteTransformation();
  node->onAnimate(0);
  EXPECT_TRUE(node->getTransformedBoundingBox().isEmpty());

  // Skinned drawing on: the identity root; off: the bind shape first, then
  // the node's scale.
  EXPECT_EQ(node->getAbsoluteTransformation().getTranslation(), core::vector3df(0, 0, 0));
  skin->setSkinnedDrawing(false);
  EXPECT_EQ(node->getAbsoluteTransformation().getTranslation(), core::vector3df(2, 0, 0));
  EXPECT_EQ(node->getAbsoluteTransformation()[0], 2.0f);
}

}  // namespace colladaSceneNodes_test
}  // namespace orvane::test
