// The default node factory: its eleven types, their names and codes, and the
// nodes it makes.
#include <cstring>

#include <gtest/gtest.h>

#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshBuffer.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSceneNodeFactory.h"
#include "orvane/scene/CTextSceneNode.h"
#include "support/recordingDriver.h"

namespace orvane::scene {
namespace {

// Each test builds a scene on a recording driver, asks a node factory tied to that scene for nodes
// by name, and then checks the node, the parent it was given and any change in the scene. The
// lookup tests go through the same factory and compare names, codes and positions in its type
// list. The parent is a separate empty node outside the scene, so its child list shows whether a
// call attached something.
struct SceneNodeFactory : ::testing::Test {
  SceneNodeFactory()
      : driver(new test::CSceneRecordingDriver()),
        scene(new CSceneManager(nullptr, driver.get())),
        factory(new CSceneNodeFactory(scene.get(), scene->getFileSystem())),
        parent(new CEmptySceneNode()) {}

  // The declaration order matters: members are initialised in this order, and the scene takes the
  // driver's pointer while the factory takes the scene's. On teardown the order reverses, so the
  // factory's reference goes before the scene's.
  test::CSceneRecordingDriverPtr driver;
  CSceneManagerPtr scene;
  boost::intrusive_ptr<CSceneNodeFactory> factory;
  CEmptySceneNodePtr parent;
};

TEST_F(SceneNodeFactory, ElevenTypesInOrderWithTheirCodes) {
  const struct {
    const char* name;
    u32 code;
  } expected[] = {{"cube", 0x65627563},    {"sphere", 0x72687073},       {"text", 0x74786574},
                  {"terrain", 0x72726574}, {"skyBox", 0x5F796B73},       {"shadowVolume", 0x77646873},
                  {"mesh", 0x6873656D},    {"light", 0x7468676C},        {"empty", 0x79746D65},
                  {"camera", 0x5F6D6163},  {"billBoard", 0x6C6C6962}};
  ASSERT_EQ(11u, factory->getTypeCount());
  for (u32 i = 0; i < 11; ++i) {
    EXPECT_STREQ(expected[i].name, factory->getTypeNameAt(i));
    EXPECT_EQ(expected[i].code, factory->getTypeAt(i)) << expected[i].name;
    // Name to code and code back to name must agree with the indexed list, so a type entered in
    // one lookup but not another fails here.
    EXPECT_EQ(expected[i].code, factory->getTypeByName(expected[i].name));
    EXPECT_STREQ(expected[i].name, factory->getTypeName(expected[i].code));
  }
  // Index 11 is the first past the end. It yields a null name and the code 0x6E6B6E75, the same
  // code that an unmatched name gets below.
  EXPECT_EQ(nullptr, factory->getTypeNameAt(11));
  EXPECT_EQ(0x6E6B6E75u, factory->getTypeAt(11));
  // Matching is case sensitive and takes the whole name, so neither "Cube" nor the prefix "cub"
  // finds "cube".
  EXPECT_EQ(0x6E6B6E75u, factory->getTypeByName("Cube"));
  EXPECT_EQ(0x6E6B6E75u, factory->getTypeByName("cub"));
  EXPECT_EQ(nullptr, factory->createNodeByName("Cube", parent.get()));
  EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(SceneNodeFactory, ListedTypesThatAreNotMadeAddNoChild) {
  // This name has a code in the list above, yet creation yields null, so a listed type is no
  // promise of a node.
  EXPECT_EQ(nullptr, factory->createNodeByName("shadowVolume", parent.get()));
  EXPECT_TRUE(parent->getChildren().empty());
  CSceneManagerPtr noDriver(new CSceneManager());
  boost::intrusive_ptr<CSceneNodeFactory> driverless(new CSceneNodeFactory(noDriver.get(), nullptr));
  EXPECT_EQ(nullptr, driverless->createNodeByName("billBoard", parent.get()));
  EXPECT_TRUE(parent->getChildren().empty());
  // Same name and parent as the failed call, but through the fixture's factory, whose scene was
  // given a driver.
  const ISceneNodePtr board = factory->createNodeByName("billBoard", parent.get());
  ASSERT_TRUE(board);
  EXPECT_EQ(ESNT_BILLBOARD, board->getType());
}

TEST_F(SceneNodeFactory, ACameraBecomesTheActiveCameraWithoutParent) {
  const ISceneNodePtr camera = factory->createNodeByName("camera", nullptr);
  ASSERT_TRUE(camera);
  // Creation has a side effect on the scene: the new camera becomes active even though it was
  // given no parent and stays without one.
  EXPECT_EQ(camera.get(), scene->getActiveCamera().get());
  EXPECT_EQ(nullptr, camera->getParent());
  EXPECT_EQ(-1, camera->getID());
  EXPECT_EQ(core::vector3df(0, 0, 100), scene->getActiveCamera()->getTarget());
}

TEST_F(SceneNodeFactory, NodesAreMadeWithTheirDefaultsAndGivenToTheParent) {
  const ISceneNodePtr empty = factory->createNodeByName("empty", parent.get());
  ASSERT_TRUE(empty);
  EXPECT_EQ(0, empty->getID());
  EXPECT_EQ(parent.get(), empty->getParent());

  const ISceneNodePtr textNode = factory->createNodeByName("text", nullptr);
  ASSERT_TRUE(textNode);
  // The checked cast proves the concrete class before the text accessors are used.
  auto* text = dynamic_cast<CTextSceneNode*>(textNode.get());
  ASSERT_NE(nullptr, text);
  EXPECT_EQ(-1, text->getID());
  EXPECT_EQ(L"example", text->getText());
  EXPECT_EQ(0x64FFFFFFu, text->getTextColor().color);
  EXPECT_EQ(scene->getSceneCollisionManager(), text->getPicker());

  // The mesh nodes carry a cube of edge 1 (24 vertices), a sphere of radius 5
  // with 16 sectors and rings (17 x 16 + 2 vertices) or no mesh; vertices 0
  // stands for "no mesh", -1 for "not a mesh node".
  const struct {
    const char* name;
    // The type the node reports, which can differ from the code it was requested by: "cube" is
    // listed as 0x65627563, but its node reports the mesh type.
    u32 type;
    s32 id;
    s32 vertices;
    // Compared only for rows with a positive vertex count; a cube of edge 1 spans -0.5 to 0.5 in
    // Y.
    f32 halfExtent;
  } made[] = {{"cube", MakeNodeType('m', 'e', 's', 'h'), 0, 24, 0.5f},
              {"sphere", MakeNodeType('m', 'e', 's', 'h'), 0, 274, 5.0f},
              {"mesh", MakeNodeType('m', 'e', 's', 'h'), 0, 0, 0.0f},
              {"light", ESNT_LIGHT, -1, -1, 0.0f},
              {"skyBox", MakeNodeType('s', 'k', 'y', '_'), 0, -1, 0.0f},
              {"terrain", MakeNodeType('t', 'e', 'r', 'r'), -1, -1, 0.0f}};
  for (const auto& m : made) {
    SCOPED_TRACE(m.name);
    const ISceneNodePtr node = factory->createNodeByName(m.name, parent.get());
    ASSERT_TRUE(node);
    EXPECT_EQ(m.type, node->getType());
    EXPECT_EQ(m.id, node->getID());
    EXPECT_EQ(parent.get(), node->getParent());
    EXPECT_EQ(core::matrix4(), node->getRelativeTransformation());
    // This must stay ahead of the static_cast, which checks nothing at run time: light, skyBox and
    // terrain rows leave here.
    if (m.vertices < 0) continue;
    IMesh* mesh = static_cast<CPlainMeshSceneNode*>(node.get())->getMesh();
    if (m.vertices == 0) {
      EXPECT_EQ(nullptr, mesh);
      continue;
    }
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(1u, mesh->getMeshBufferCount());
    EXPECT_EQ(static_cast<u32>(m.vertices), mesh->getMeshBuffer(0)->getVertexCount());
    const core::aabbox3df& box = mesh->getBoundingBox();
    EXPECT_NEAR(-m.halfExtent, box.MinCorner.Y, 1e-4f);
    EXPECT_NEAR(m.halfExtent, box.MaxCorner.Y, 1e-4f);
  }
}

// Makes an empty node with id 7 for every code.
struct COverridingFactory : CSceneNodeFactory {
  using CSceneNodeFactory::CSceneNodeFactory;
  // Ignores the requested code, so the id alone tells which createNode ran.
  ISceneNodePtr createNode(u32, ISceneNode* parent) override { return new CEmptySceneNode(7, parent); }
};

TEST_F(SceneNodeFactory, CreatingByNameReachesAnOverridingCreateNode) {
  boost::intrusive_ptr<COverridingFactory> overriding(new COverridingFactory(scene.get(), nullptr));
  // The inherited createNodeByName must dispatch virtually. The stock factory gives a "mesh" node
  // id 0, so 7 can only come from the override.
  const ISceneNodePtr node = overriding->createNodeByName("mesh", nullptr);
  ASSERT_TRUE(node);
  EXPECT_EQ(7, node->getID());
}

}  // namespace
}  // namespace orvane::scene
