// The plain mesh scene node: what registration files, what one render data
// draws (and with what transformation, material and map), instanced draws,
// the render data it refuses, null buffers, clones, and the node without a
// mesh.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/scene/CCoronaSceneNode.h"
#include "orvane/scene/CPlainMeshSceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/CSkyCubeSceneNode.h"
#include "primitiveSceneSupport.h"
#include "support/recordingRegisterer.h"

namespace orvane::scene {
namespace {

using test::CPrimitiveRecordingDriver;
using test::SSceneRecord;

// A node whose draw count the test sets; no operation of the node does.
class CCountedPlainMeshSceneNode : public CPlainMeshSceneNode {
 public:
  using CPlainMeshSceneNode::CPlainMeshSceneNode;
  // Writes the inherited member directly. A fresh node has a count of 1, which is what the clone
  // test expects of a copy.
  void setDrawCount(s32 count) { mDrawCount = count; }
};

// A mesh that answers no buffer at one index.
class CGappedMesh : public CSimpleMesh {
 public:
  explicit CGappedMesh(u32 gap) : mGap(gap) {}
  // Only the lookup changes. The mesh still holds all the buffers it was given, so an index at the
  // gap is in range and the node can notice the hole only by testing the pointer.
  CMeshBuffer* getMeshBuffer(u32 index) const override {
    return index == mGap ? nullptr : CSimpleMesh::getMeshBuffer(index);
  }

 private:
  u32 mGap;
};

class PlainMeshSceneNodeTest : public ::testing::Test {
 protected:
  PlainMeshSceneNodeTest()
      : driver(new CPrimitiveRecordingDriver), manager(new CSceneManager(nullptr, driver.get())) {
    // The driver gets its manager here because the manager's constructor needs the driver first.
    // The destructor clears the link again, since the manager is destroyed before the driver.
    driver->SceneManager = manager.get();
    for (int i = 0; i < 3; ++i) {
      materials.push_back(
          test::makeTestMaterial(driver.get(), ("plain mesh material " + std::to_string(i)).c_str()));
      // The map is made from the renderer of the material just added, so materials[i] and maps[i]
      // belong together.
      maps.push_back(video::CMaterialVertexAttributeMap::create(materials.back()->getMaterialRenderer()));
    }
  }
  ~PlainMeshSceneNodeTest() override { driver->SceneManager = nullptr; }

  // Three buffers of 3, 4 and 5 vertices, buffer i with material and map i.
  void fill(CSimpleMesh& mesh) {
    // The different vertex counts make the buffers distinguishable in a recorded draw: a vertex
    // end of 5 can only come from buffer 2.
    for (u32 i = 0; i < 3; ++i) {
      auto streams = video::CVertexStreams::createFromMask(1);
      streams->setVertexCount(3 + i);
      mesh.addMeshBuffer(new CMeshBuffer(streams, video::CPrimitiveStream(0, 3 + i, video::EPT_TRIANGLES)),
                         materials[i], maps[i]);
    }
  }
  CSimpleMeshPtr threeBufferMesh() {
    CSimpleMeshPtr mesh(new CSimpleMesh);
    fill(*mesh);
    // The half sizes 1, 2 and 3 differ per axis, so a swapped axis would show in the transformed
    // box.
    mesh->setBoundingBox(core::aabbox3df(-1, -2, -3, 1, 2, 3));
    return mesh;
  }
  boost::intrusive_ptr<CCountedPlainMeshSceneNode> addNode(const IMeshPtr& mesh) {
    // ID 7 and position (10, 20, 30) are the values that the box and clone expectations below rely
    // on.
    boost::intrusive_ptr<CCountedPlainMeshSceneNode> node(
        new CCountedPlainMeshSceneNode(mesh, 7, core::vector3df(10, 20, 30)));
    manager->getRootSceneNode()->addChild(node.get());
    // The tests call render() directly instead of drawing the scene, so the position has to be
    // brought into the absolute transformation here.
    node->updateAbsoluteTransformation();
    return node;
  }
  std::vector<CRecordingRegisterer::SEntry> registrations(ISceneNode& node) {
    return recordRegistrations(*manager, node);
  }

  // Declared before the other members, so it is built first and destroyed last and captures
  // assertions for the whole life of the driver and the manager.
  test::AssertCapture asserts;
  boost::intrusive_ptr<CPrimitiveRecordingDriver> driver;
  // Must stay after driver: members are initialised in order of declaration, and the manager is
  // constructed with driver.get().
  CSceneManagerPtr manager;
  std::vector<video::CMaterialPtr> materials;
  std::vector<video::CMaterialVertexAttributeMapPtr> maps;
};

TEST_F(PlainMeshSceneNodeTest, IsOfTypeMesh) {
  EXPECT_EQ(0x6873656Du, addNode(nullptr)->getType());
  EXPECT_EQ(MakeNodeType('d', 'a', 'e', 'm'), ESNT_MESH) << "the collada mesh node keeps its type";
}

// A node may exist before it has a mesh, so each query needs an answer of its own: no materials, a
// null material and a box of zeros.
TEST_F(PlainMeshSceneNodeTest, WithoutAMeshItRegistersAndDrawsNothing) {
  auto node = addNode(nullptr);
  EXPECT_TRUE(registrations(*node).empty());
  EXPECT_EQ(0u, node->getMaterialCount());
  EXPECT_EQ(nullptr, node->getMaterial(0));
  EXPECT_EQ(core::aabbox3df(0, 0, 0, 0, 0, 0), node->getBoundingBox());
  // The argument 1 would mean the first buffer. The record list stays empty, so not even a world
  // transformation is sent.
  node->render(renderArgumentToContext(1));
  EXPECT_TRUE(driver->Records.empty());
  // Cloning normally copies the mesh; here there is none to copy and the clone must be made all
  // the same.
  ISceneNodePtr copy = node->clone();
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(ESNT_PLAIN_MESH, copy->getType());
  EXPECT_EQ(nullptr, static_cast<CPlainMeshSceneNode&>(*copy).getMesh());
}

TEST_F(PlainMeshSceneNodeTest, RegistersEveryBufferAndAgainAsAShadowReceiver) {
  auto node = addNode(threeBufferMesh());
  using SEntry = CRecordingRegisterer::SEntry;
  // An entry is the material, the render argument and the pass. The argument is the buffer index
  // plus one, so buffer 0 registers with 1 and render() subtracts the one again.
  const std::vector<SEntry> plain = {
      {materials[0].get(), 1, 3}, {materials[1].get(), 2, 3}, {materials[2].get(), 3, 3}};
  EXPECT_EQ(plain, registrations(*node));
  EXPECT_EQ(3u, node->getMaterialCount());
  EXPECT_EQ(materials[2], node->getMaterial(2));
  // An index equal to the count is answered with null, not with an assertion or a read past the
  // end.
  EXPECT_EQ(nullptr, node->getMaterial(3));

  node->setCustomFlag(true);
  // The flag adds a second entry in pass 8 for each buffer, directly after its entry in pass 3.
  // Material and argument are the same in both, so either pass draws the same buffer.
  const std::vector<SEntry> receiver = {{materials[0].get(), 1, 3}, {materials[0].get(), 1, 8},
                                        {materials[1].get(), 2, 3}, {materials[1].get(), 2, 8},
                                        {materials[2].get(), 3, 3}, {materials[2].get(), 3, 8}};
  EXPECT_EQ(receiver, registrations(*node));
}

TEST_F(PlainMeshSceneNodeTest, RenderDataTwoDrawsBufferOneWithItsMaterialAndMap) {
  CSimpleMeshPtr mesh = threeBufferMesh();
  auto node = addNode(mesh);
  node->render(renderArgumentToContext(2));

  const std::vector<SSceneRecord> transforms = driver->recordsOf(SSceneRecord::TRANSFORM);
  ASSERT_EQ(1u, transforms.size());
  EXPECT_EQ(u32(video::ETS_WORLD), transforms[0].State);
  EXPECT_EQ(node->getAbsoluteTransformation(), transforms[0].Matrix);
  EXPECT_EQ(node->getTransformedBoundingBox(), driver->LastTransformBox);
  // The mesh box moved by the node's position: (-1, -2, -3) + (10, 20, 30) = (9, 18, 27) and (1,
  // 2, 3) + (10, 20, 30) = (11, 22, 33).
  EXPECT_EQ(core::aabbox3df(9, 18, 27, 11, 22, 33), driver->LastTransformBox);

  ASSERT_EQ(1u, driver->PrimitiveDraws.size());
  EXPECT_EQ(mesh->getMeshBuffer(1)->getVertexStreams().get(), driver->PrimitiveDraws[0].Streams);
  // Material and map must come from the same index as the buffer, because a vertex attribute map
  // fits the material whose renderer it was made for.
  EXPECT_EQ(materials[1], driver->PrimitiveDraws[0].Material);
  EXPECT_EQ(maps[1], driver->PrimitiveDraws[0].AttributeMap);
  EXPECT_EQ(1u, driver->PrimitiveDraws[0].Instances);
}

TEST_F(PlainMeshSceneNodeTest, ADrawCountOfThreeDrawsOneInstancedDraw) {
  CSimpleMeshPtr mesh = threeBufferMesh();
  auto node = addNode(mesh);
  node->setDrawCount(3);
  node->render(renderArgumentToContext(3));
  // The count goes to the driver as an instance count: a loop in the node would leave three
  // records with one instance each.
  ASSERT_EQ(1u, driver->PrimitiveDraws.size());
  EXPECT_EQ(3u, driver->PrimitiveDraws[0].Instances);
  EXPECT_EQ(mesh->getMeshBuffer(2)->getVertexStreams().get(), driver->PrimitiveDraws[0].Streams);
  EXPECT_EQ(5u, driver->PrimitiveDraws[0].Primitives.getVertexEnd());
  EXPECT_TRUE(asserts.empty());
}

TEST_F(PlainMeshSceneNodeTest, RenderDataOutsideTheBuffersAndNullBuffersDrawNothing) {
  boost::intrusive_ptr<CGappedMesh> mesh(new CGappedMesh(1));
  fill(*mesh);
  auto node = addNode(mesh);
  // 0 stands for no buffer and would become index -1, 4 is index 3, one past the end, and 2 is
  // index 1, where the mesh answers null.
  for (u32 argument : {0u, 4u, 2u}) {
    SCOPED_TRACE(argument);
    node->render(renderArgumentToContext(argument));
    EXPECT_TRUE(driver->PrimitiveDraws.empty());
  }
  node->render(renderArgumentToContext(1));
  EXPECT_EQ(1u, driver->PrimitiveDraws.size()) << "the buffers around the gap still draw";
}

TEST_F(PlainMeshSceneNodeTest, ACloneCopiesTheMeshAndTakesTheDefaultCullingAndDrawCount) {
  CSimpleMeshPtr mesh = threeBufferMesh();
  auto node = addNode(mesh);
  // A unit quaternion, as 0.6 * 0.6 + 0.8 * 0.8 = 1.
  node->setRotation(core::quaternion(0.0f, 0.6f, 0.0f, 0.8f));
  node->setScale(core::vector3df(2, 2, 2));
  // Culling 0 and draw count 3 differ from the defaults 2 and 1 expected below, so a clone that
  // copied them would be caught.
  node->setAutomaticCulling(nullptr, 0);
  node->setDrawCount(3);
  node->setName("original");

  ISceneNodePtr cloned = node->clone();
  auto* copy = dynamic_cast<CPlainMeshSceneNode*>(cloned.get());
  ASSERT_NE(nullptr, copy);
  ASSERT_NE(nullptr, copy->getMesh());
  EXPECT_NE(mesh.get(), copy->getMesh()) << "the mesh is copied";
  // The copy is shallow: it has its own list of buffers, but the buffer objects are the same, so
  // changing one affects both nodes.
  EXPECT_EQ(mesh->getMeshBuffer(0), copy->getMesh()->getMeshBuffer(0)) << "the copy shares the buffers";
  EXPECT_EQ(7, copy->getID());
  EXPECT_EQ(core::vector3df(10, 20, 30), copy->getPosition());
  EXPECT_EQ(core::vector3df(2, 2, 2), copy->getScale());
  EXPECT_STREQ("original", copy->getName());
  EXPECT_EQ(2u, copy->getAutomaticCulling());
  EXPECT_EQ(1, copy->getDrawCount());
}

TEST(PlainSceneNodes, TheTraversalCullerRegistersPlainMeshSkyBoxAndCoronaNodes) {
  test::AssertCapture asserts;
  boost::intrusive_ptr<CPrimitiveRecordingDriver> driver(new CPrimitiveRecordingDriver);
  CSceneManagerPtr manager(new CSceneManager(
      new CSceneGraphTraversalBasedCuller<SSceneGraphCullingTraversalTraits>(), driver.get()));
  // The camera sits at the origin and looks along negative z; the mesh node at z = -10 is
  // therefore in front of it and is not culled.
  CCameraSceneNodePtr camera(new CCameraSceneNode(-1, core::vector3df(0, 0, 0), core::vector3df(0, 0, -1)));
  manager->getRootSceneNode()->addChild(camera.get());
  manager->setActiveCamera(camera);

  CSimpleMeshPtr mesh(new CSimpleMesh);
  auto streams = video::CVertexStreams::createFromMask(1);
  streams->setVertexCount(3);
  mesh->addMeshBuffer(new CMeshBuffer(streams, video::CPrimitiveStream(0, 3, video::EPT_TRIANGLES)));
  // Together with the node's position this puts the box between z = -11 and z = -9. The culler
  // judges the node by this box.
  mesh->setBoundingBox(core::aabbox3df(-1, -1, -1, 1, 1, 1));
  const std::vector<ISceneNodePtr> nodes = {
      new CPlainMeshSceneNode(mesh, -1, core::vector3df(0, 0, -10)),
      new CSkyCubeSceneNode(driver.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
      new CCoronaSceneNode(nullptr, "glow", 1.0f, 1.0f, 0.0f, 0.0f)};
  for (const ISceneNodePtr& node : nodes) manager->getRootSceneNode()->addChild(node.get());

  CRecordingRegisterer registerer;
  // From here the culler reports to the recorder instead of to the manager, so drawAll() leaves a
  // list of nodes that can be counted.
  manager->setNodeRegisterer(&registerer);
  manager->drawAll();
  // The recorder is a local that is destroyed before the manager, so the manager must not keep a
  // pointer to it.
  manager->setNodeRegisterer(manager.get());
  // Exactly one: neither missed nor registered twice by the traversal.
  for (const ISceneNodePtr& node : nodes)
    EXPECT_EQ(1, std::count(registerer.Nodes.begin(), registerer.Nodes.end(), node.get())) << node->getType();
}

}  // namespace
}  // namespace orvane::scene
