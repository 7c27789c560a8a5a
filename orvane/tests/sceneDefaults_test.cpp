// The culler base every culler inherits, the scene manager's culler list, and
// the mesh scene node's forwarding operations and culling mode.
#include <vector>

#include <gtest/gtest.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/CSceneManager.h"

namespace orvane::scene {
namespace {

// A culler that follows the culling contract: each call stores what it
// counted, the list form the sums over its start nodes.
class CCountingCuller : public ICullerBase {
 public:
  // Only the start node and its direct children are counted, not deeper descendants: a group with
  // one child gives 2, a lone node 1 and a null start 0. The members are assigned rather than
  // added to, so each call forgets the one before.
  void cullNodes(CSceneManager*, ISceneNode* start) override {
    TraversedNodes = start != nullptr ? 1 + static_cast<u32>(start->getChildren().size()) : 0;
    CullingTests = TraversedNodes;
    CulledNodes = 0;
  }
  void cullNodeList(CSceneManager* sceneManager, const SSceneNodeArray& startNodes) override {
    u32 traversed = 0, tests = 0, culled = 0;
    for (const ISceneNodePtr& start : startNodes) {
      // Every call overwrites the three member counts, so the sums are gathered in locals and
      // written back after the loop. Adding to the members directly would lose all but the last
      // start node. An empty list skips the loop and stores zeros.
      cullNodes(sceneManager, start.get());
      traversed += TraversedNodes;
      tests += CullingTests;
      culled += CulledNodes;
    }
    TraversedNodes = traversed;
    CullingTests = tests;
    CulledNodes = culled;
  }
  void onActiveCameraChanged(CSceneManager*) override { ++CameraChanges; }
  int CameraChanges = 0;
};

// Takes the ICuller interface, so the counts are read through its getters and not from the members
// that the counting culler writes.
void expectZeroCounts(const ICuller& culler) {
  EXPECT_EQ(culler.getTraversedNodeCount(), 0u);
  EXPECT_EQ(culler.getCullingTestCount(), 0u);
  EXPECT_EQ(culler.getCulledNodeCount(), 0u);
  EXPECT_EQ(culler.getUpdatedNodeCount(), 0u);
}

TEST(CullerBase, StartsAtZeroAndIgnoresNotifications) {
  boost::intrusive_ptr<CCountingCuller> culler(new CCountingCuller);
  EXPECT_EQ(culler->getReferenceCount(), 1);
  expectZeroCounts(*culler);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  // The counting culler doesn't override updateNodes, so this is the base's answer: false for
  // either value of the flag, with the updated count left at zero.
  EXPECT_FALSE(culler->updateNodes(sceneManager.get(), true));
  EXPECT_FALSE(culler->updateNodes(sceneManager.get(), false));
  CEmptySceneNodePtr node(new CEmptySceneNode());
  // The notifications must accept a null scene manager as well as a real one, and none of them may
  // touch the counts.
  culler->onNodeChanged(nullptr, node.get());
  culler->onNodeChanged(sceneManager->getRootSceneNode(), node.get());
  culler->onNodeVisibilityChanged(node.get());
  culler->onNodeEnteredScene(sceneManager.get(), node.get());
  expectZeroCounts(*culler);

  CEmptySceneNodePtr group(new CEmptySceneNode());
  // The new node needs no variable, because the parent given to the constructor takes it as a
  // child. The list below then counts 2 for the group and its child and 1 for the lone node, 3 in
  // all.
  new CEmptySceneNode(-1, group.get());
  culler->cullNodeList(sceneManager.get(), {group, node});
  EXPECT_EQ(culler->getTraversedNodeCount(), 3u);
  // An empty list must clear the 3 left by the previous call.
  culler->cullNodeList(sceneManager.get(), {});
  expectZeroCounts(*culler);
}

TEST(SceneManagerCullers, KeepsItsCullersAndTellsThemOfANewCamera) {
  boost::intrusive_ptr<CCountingCuller> first(new CCountingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(first));
  ASSERT_EQ(sceneManager->getCullers().size(), 1u);
  EXPECT_EQ(sceneManager->getRootSceneNode()->getType(), ESNT_SCENE_MANAGER);

  CCameraSceneNodePtr camera(new CCameraSceneNode());
  sceneManager->setActiveCamera(camera);
  // Setting the camera that is already active is no change, so the cullers hear of it once.
  // Clearing it to null is a change and brings the count to 2.
  sceneManager->setActiveCamera(camera);
  EXPECT_EQ(first->CameraChanges, 1);
  sceneManager->setActiveCamera(nullptr);
  EXPECT_EQ(first->CameraChanges, 2);

  boost::intrusive_ptr<CCountingCuller> second(new CCountingCuller);
  // The manager holds one culler, so index 1 is out of range and is refused rather than appended.
  // A null culler is refused too, which leaves the slot filled.
  EXPECT_FALSE(sceneManager->setCuller(1, second));
  EXPECT_FALSE(sceneManager->setCuller(0, nullptr));
  EXPECT_TRUE(sceneManager->setCuller(0, second));
  EXPECT_EQ(sceneManager->getCullers()[0].get(), second.get());
}

// A mesh that counts the times it is animated.
class CAnimatedMesh : public CSimpleMesh {
 public:
  void onAnimate(f32 time) override {
    ++Calls;
    LastTime = time;
  }
  int Calls = 0;
  f32 LastTime = 0.0f;
};

TEST(MeshSceneNode, KeepsItsCullingModeApartFromTheFlagWord) {
  boost::intrusive_ptr<CAnimatedMesh> mesh(new CAnimatedMesh);
  boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh));
  EXPECT_EQ(node->getType(), 0x6D656164u);
  EXPECT_EQ(node->getAutomaticCulling(nullptr), 2u);
  // The one-argument overload writes only the flag word. The mode that the mesh node answers stays
  // at its initial 2.
  node->setAutomaticCulling(u32{3});  // the flag word's bits
  EXPECT_EQ(node->getAutomaticCulling(nullptr), 2u);
  // Taken after the flag word was set to 3, so the comparison below shows that the two-argument
  // setter leaves the word alone: the mode reads 4 while the word still holds 3.
  const u32 flags = node->getFlags();
  node->setAutomaticCulling(nullptr, 4);
  EXPECT_EQ(node->getAutomaticCulling(nullptr), 4u);
  EXPECT_EQ(node->getFlags(), flags);
  EXPECT_EQ(node->getFlags() & ESNF_AUTOMATIC_CULLING, 3u);
  // The base class keeps the mode in the flag word.
  CEmptySceneNodePtr plain(new CEmptySceneNode());
  plain->setAutomaticCulling(nullptr, 4);
  EXPECT_EQ(plain->getFlags() & ESNF_AUTOMATIC_CULLING, 4u);
  EXPECT_EQ(plain->getAutomaticCulling(nullptr), 4u);
}

TEST(MeshSceneNode, ForwardsToItsMesh) {
  boost::intrusive_ptr<CAnimatedMesh> mesh(new CAnimatedMesh);
  mesh->setBoundingBox(core::aabbox3df(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f));
  mesh->addMeshBuffer(new CMeshBuffer());
  mesh->addMeshBuffer(new CMeshBuffer());
  boost::intrusive_ptr<CMeshSceneNode> node(new CMeshSceneNode(mesh));
  EXPECT_EQ(node->getBoundingBox(), mesh->getBoundingBox());
  // One material is counted for each mesh buffer: two buffers give 2, and a node of the base class
  // gives 0.
  EXPECT_EQ(node->getMaterialCount(), 2u);
  EXPECT_EQ(CEmptySceneNodePtr(new CEmptySceneNode())->getMaterialCount(), 0u);

  node->onAnimate(40.0f);
  EXPECT_EQ(mesh->Calls, 1);
  EXPECT_EQ(mesh->LastTime, 40.0f);
  // Clears just the active bit. An inactive node must not pass the animation on, so the mesh still
  // counts one call after the second onAnimate.
  node->setFlags(node->getFlags() & ~ESNF_ACTIVE);
  node->onAnimate(80.0f);
  EXPECT_EQ(mesh->Calls, 1);

  // Without a mesh the node answers its own box and no materials.
  boost::intrusive_ptr<CMeshSceneNode> bare(new CMeshSceneNode(nullptr));
  // There is no mesh to forward to here, so the call has to return without reaching for one.
  bare->onAnimate(1.0f);
  EXPECT_EQ(bare->getMaterialCount(), 0u);
}

}  // namespace
}  // namespace orvane::scene
