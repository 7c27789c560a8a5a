// The LOD mesh scene node: the level choice once per engine frame, the boxes
// of the current level, the packed registration ids and their passes, ids
// outside the level lists, and cloning.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/os.h"
#include "orvane/scene/CLodMeshSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSimpleMesh.h"
#include "support/recordingDriver.h"
#include "support/recordingRegisterer.h"
#include "tbx/core/thread.h"

namespace orvane::scene {
namespace {

// Three levels; answers a set level and counts the calls.
class CScriptedSelector : public CRangeLodSelector {
 public:
  // Two thresholds make three levels, and the node keeps one mesh list per level. The distances
  // themselves play no part in selectLod, which is overridden here.
  CScriptedSelector() : CRangeLodSelector(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f, 0.0f}) {}
  u32 selectLod(const ISceneNodePtr& viewer, const core::aabbox3df&, u32, f32) const override {
    ++Calls;
    // The node may ask only when it has an active camera to pass on, so a null viewer fails the
    // test that caused the call.
    EXPECT_TRUE(viewer);
    return Answer;
  }
  u32 Answer = 0;
  // Mutable because selectLod is const and still has to count.
  mutable int Calls = 0;
};

// Records each (parent, node) pair it is told of, in order. The two culling calls are empty, so
// only change notices leave a trace.
class CChangeCuller : public ICullerBase {
 public:
  void cullNodeList(CSceneManager*, const SSceneNodeArray&) override {}
  void cullNodes(CSceneManager*, ISceneNode*) override {}
  void onNodeChanged(ISceneNode* parent, ISceneNode* node) override { Changes.push_back({parent, node}); }
  std::vector<std::pair<ISceneNode*, ISceneNode*>> Changes;
};

class LodMeshSceneNodeTest : public ::testing::Test {
 protected:
  // The driver is declared before the manager, because the manager is built from driver.get().
  // Everything else needs both to exist already.
  LodMeshSceneNodeTest()
      : driver(new test::CSceneRecordingDriver), manager(new CSceneManager(nullptr, driver.get())),
        selector(new CScriptedSelector) {
    tbx::ThreadMgr::Get()->SetMainThread();
    driver->SceneManager = manager.get();
    solid = test::makeTestMaterial(driver.get(), "lod solid");
    blended = test::makeTestMaterial(driver.get(), "lod blended", test::ETestMaterialKind::BLENDED);
    node = new CLodMeshSceneNode(selector, nullptr, 7, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(),
                                 core::vector3df(1.0f, 1.0f, 1.0f));
    manager->getRootSceneNode()->addChild(node.get());
    node->updateAbsoluteTransformation();
  }
  // The body runs before any member is destroyed, so the node leaves the scene while its manager
  // still exists, and the driver lets go of the manager before the manager goes away.
  ~LodMeshSceneNodeTest() override {
    node->remove();
    driver->SceneManager = nullptr;
  }

  // A mesh of two buffers (solid, then blended) spanning the box.
  IMeshPtr makeMesh(const core::aabbox3df& box) {
    boost::intrusive_ptr<CSimpleMesh> mesh(new CSimpleMesh);
    // The order fixes the packed ids used below: a buffer's index plus one is the low part of its
    // id, so solid is 1 and blended is 2.
    for (const video::CMaterialPtr& material : {solid, blended}) {
      auto streams = video::CVertexStreams::createFromMask(1);
      // This is the 3 that reservedIndexQuery is expected to answer.
      streams->setVertexCount(3);
      mesh->addMeshBuffer(new CMeshBuffer(streams, video::CPrimitiveStream(0, 3, video::EPT_TRIANGLES)), material,
                          new video::CMaterialVertexAttributeMap(1));
    }
    // No vertex positions are ever written, so the box has to be given by hand.
    mesh->setBoundingBox(box);
    return mesh;
  }
  // Level i holds one mesh spanning [i, i + 1] on every axis.
  void fillLevels() {
    for (u32 level = 0; level < 3; ++level) {
      const f32 low = static_cast<f32>(level);
      // Each level gets a box of its own, so a box read back from the node tells which level it
      // came from.
      node->getLodMeshes(level).push_back(
          makeMesh(core::aabbox3df(low, low, low, low + 1.0f, low + 1.0f, low + 1.0f)));
    }
  }
  // The selector is asked only once a camera is active. Its distance is irrelevant here, since the
  // scripted selector ignores the box.
  void addCamera() {
    camera = new CCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, -50.0f));
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
  }

  test::AssertCapture asserts;
  boost::intrusive_ptr<test::CSceneRecordingDriver> driver;
  CSceneManagerPtr manager;
  boost::intrusive_ptr<CScriptedSelector> selector;
  video::CMaterialPtr solid;
  video::CMaterialPtr blended;
  boost::intrusive_ptr<CLodMeshSceneNode> node;
  CCameraSceneNodePtr camera;
};

TEST_F(LodMeshSceneNodeTest, StartsAtLevelZeroWithOneEmptyListPerLevelAndItsOwnTypeCode) {
  EXPECT_EQ(node->getType(), ESNT_LOD_MESH);
  EXPECT_EQ(ESNT_LOD_MESH, MakeNodeType('d', 'o', 'd', 'l'));
  EXPECT_EQ(node->getCurrentLod(), 0u);
  for (u32 level = 0; level < 3; ++level) EXPECT_TRUE(node->getLodMeshes(level).empty());
  // A level without meshes yields an empty box, not a point at the origin.
  EXPECT_TRUE(node->getBoundingBox().isEmpty());
}

TEST_F(LodMeshSceneNodeTest, WithoutAnActiveCameraTheLevelNeverChanges) {
  fillLevels();
  // Any level but 0 would do: a call that slipped through would then show in getCurrentLod as well
  // as in Calls.
  selector->Answer = 2;
  for (int frame = 0; frame < 3; ++frame) {
    os::tick();
    node->onAnimate(0.0f);
    EXPECT_EQ(node->getCurrentLod(), 0u);
  }
  EXPECT_EQ(selector->Calls, 0);
}

TEST_F(LodMeshSceneNodeTest, ChoosesOncePerEngineFrameAndCullersHearOfEveryNewFrame) {
  fillLevels();
  addCamera();
  boost::intrusive_ptr<CChangeCuller> culler(new CChangeCuller);
  manager->addCuller(culler);
  // Drops whatever adding the culler reported, so the list holds only what onAnimate causes.
  culler->Changes.clear();
  os::tick();
  selector->Answer = 1;
  node->onAnimate(0.0f);
  // Still the same engine frame, so this call neither asks the selector nor tells the cullers.
  node->onAnimate(0.0f);
  EXPECT_EQ(selector->Calls, 1);
  EXPECT_EQ(node->getCurrentLod(), 1u);
  // A new frame with the same answer: the selector is asked again and the level stays 1, yet the
  // culler is told a second time. That is why two equal pairs are expected below.
  os::tick();
  node->onAnimate(0.0f);
  EXPECT_EQ(selector->Calls, 2);
  EXPECT_EQ(node->getCurrentLod(), 1u);
  const std::pair<ISceneNode*, ISceneNode*> change{manager->getRootSceneNode(), node.get()};
  EXPECT_EQ(culler->Changes, (std::vector<std::pair<ISceneNode*, ISceneNode*>>{change, change}));
}

TEST_F(LodMeshSceneNodeTest, AScenePassThatSkipsQuietSubtreesChoosesEveryFrame) {
  fillLevels();
  addCamera();
  // Nothing in this scene moves between frames, so the pass could take the node for quiet. It must
  // still reach the node, or the level would stop following the camera.
  manager->setQuietSubtreesSkipped(true);
  selector->Answer = 1;
  for (int frame = 1; frame <= 3; ++frame) {
    os::tick();
    manager->update(16.0f, false);
    EXPECT_EQ(selector->Calls, frame);
  }
  EXPECT_EQ(node->getCurrentLod(), 1u);
}

TEST_F(LodMeshSceneNodeTest, TheFirstChoiceAndEveryChangeMarkBothBoxesForTheNewLevel) {
  fillLevels();
  addCamera();
  // Meshes added after the box was computed at construction: the first
  // choice, even of level 0, marks the boxes again.
  (void)node->getTransformedBoundingBox();
  os::tick();
  node->onAnimate(0.0f);
  EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(0, 0, 0, 1, 1, 1));
  EXPECT_EQ(node->getTransformedBoundingBox(), core::aabbox3df(0, 0, 0, 1, 1, 1));
  os::tick();
  // Going from level 0 to 2 must move the box from [0, 1] to [2, 3]; a union of the levels would
  // give [0, 3].
  selector->Answer = 2;
  node->onAnimate(0.0f);
  EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(2, 2, 2, 3, 3, 3)) << "only the new level";
  EXPECT_EQ(node->getTransformedBoundingBox(), core::aabbox3df(2, 2, 2, 3, 3, 3));
  // A frame without a change keeps the computed boxes.
  os::tick();
  node->onAnimate(0.0f);
  // The box queries above cleared the flag, and choosing level 2 again must not set it.
  EXPECT_EQ(node->getFlags() & ESNF_BOX_DIRTY, 0u);
  EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(2, 2, 2, 3, 3, 3));
}

// An id is (level << 24) + (mesh << 16) + buffer index + 1. For example, (1 << 24) + 2 is level 1,
// mesh 0, buffer 1, which is the blended one, and 1 << 25 is level 2.
TEST_F(LodMeshSceneNodeTest, RegistrationPacksLevelMeshAndBufferAndPicksThePassByBlending) {
  using SEntry = CRecordingRegisterer::SEntry;
  fillLevels();
  CRecordingRegisterer registerer;
  manager->setNodeRegisterer(&registerer);
  struct Case {
    const char* name;
    bool receiver;
    bool throughDelegate;
    std::vector<SEntry> entries;
  };
  const std::vector<SEntry> everyLevel = {{solid.get(), 1, ESNRP_SOLID},
                                          {blended.get(), 2, ESNRP_TRANSPARENT},
                                          {solid.get(), (1u << 24) + 1, ESNRP_SOLID},
                                          {blended.get(), (1u << 24) + 2, ESNRP_TRANSPARENT},
                                          {solid.get(), (1u << 25) + 1, ESNRP_SOLID},
                                          {blended.get(), (1u << 25) + 2, ESNRP_TRANSPARENT}};
  // The delegate path files all three levels whatever the current one is, and ignores the receiver
  // flag. The direct path files only level 0, and a receiver's buffers are each filed a second
  // time under the same id, right after the first entry.
  const std::vector<Case> cases = {
      {"every level through the delegate", false, true, everyLevel},
      {"a receiver through the delegate is not filed for shadows", true, true, everyLevel},
      {"the current level", false, false, {{solid.get(), 1, ESNRP_SOLID}, {blended.get(), 2, ESNRP_TRANSPARENT}}},
      {"a receiver's current level",
       true,
       false,
       {{solid.get(), 1, ESNRP_SOLID},
        {solid.get(), 1, ESNRP_SHADOW_RECEIVER},
        {blended.get(), 2, ESNRP_TRANSPARENT},
        {blended.get(), 2, ESNRP_SHADOW_RECEIVER}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registerer.Entries.clear();
    node->setCustomFlag(c.receiver);
    EXPECT_TRUE(c.throughDelegate ? node->onRegisterThroughDelegate(nullptr) : node->onRegisterSceneNode(nullptr));
    EXPECT_EQ(registerer.Entries, c.entries);
  }
  // The registerer is a local, so the manager is set back to registering for itself before it goes
  // out of scope.
  manager->setNodeRegisterer(manager.get());
}

TEST_F(LodMeshSceneNodeTest, IdsAnswerTheirBuffersVertexCountAndIdsOutsideTheListsAnswerZeroAndDrawNothing) {
  fillLevels();
  EXPECT_EQ(node->reservedIndexQuery((2u << 24) + 1), 3);
  EXPECT_EQ(node->getMesh(), node->getLodMeshes(2)[0].get()) << "the cursor points at the mesh asked for";
  EXPECT_EQ(node->reservedIndexQuery((3u << 24) + 1), 0) << "no level 3";
  EXPECT_EQ(node->reservedIndexQuery((1u << 16) + 1), 0) << "no second mesh";
  // Counted beforehand, so the check is that render adds no draw at all.
  const size_t draws = driver->recordsOf(test::SSceneRecord::DRAW).size();
  node->render(renderArgumentToContext((5u << 24) + 1));
  EXPECT_EQ(driver->recordsOf(test::SSceneRecord::DRAW).size(), draws);
  // Two bad ids were queried and one was rendered, but the message appears once in total.
  EXPECT_EQ(asserts.count("LOD mesh scene node asked for"), 1);
}

TEST_F(LodMeshSceneNodeTest, ADrawnIdDrawsItsLevelsMeshBuffer) {
  fillLevels();
  // The current level is still 0: the id alone decides what is drawn, here buffer 1 of level 1.
  node->render(renderArgumentToContext((1u << 24) + 2));
  const auto draws = driver->recordsOf(test::SSceneRecord::DRAW);
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].Material.get(), blended.get());
  EXPECT_EQ(node->getMesh(), node->getLodMeshes(1)[0].get());
}

// The source's lists are filled first, so empty lists in the copy show that meshes are not carried
// over, while the selector and the id 7 are.
TEST_F(LodMeshSceneNodeTest, ACloneSharesTheSelectorWithEmptyLists) {
  fillLevels();
  const ISceneNodePtr copy = node->clone();
  auto* lod = dynamic_cast<CLodMeshSceneNode*>(copy.get());
  ASSERT_NE(lod, nullptr);
  EXPECT_EQ(lod->getSelector().get(), selector.get());
  EXPECT_EQ(lod->getID(), 7);
  for (u32 level = 0; level < 3; ++level) EXPECT_TRUE(lod->getLodMeshes(level).empty());
}

}  // namespace
}  // namespace orvane::scene
