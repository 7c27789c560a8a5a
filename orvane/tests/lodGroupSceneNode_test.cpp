// The LOD group scene node: the children its tree becomes, the nodes each
// level shows, one selection per engine frame, the finest level without a
// camera, visibility left alone while the level holds, the parts
// registration, missing base nodes, and the tree nodes' pool.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "logCapture.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CLODGroupSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "support/recordingDriver.h"
#include "tbx/core/thread.h"

namespace orvane::scene {
namespace {

// Three levels; answers a set level, counts the calls and keeps the box it
// was given.
class CScriptedGroupSelector : public CRangeLodSelector {
 public:
  CScriptedGroupSelector() : CRangeLodSelector(std::vector<f32>{10.0f, 20.0f}, std::vector<f32>{0.0f, 0.0f}) {}
  u32 selectLod(const ISceneNodePtr& viewer, const core::aabbox3df& box, u32 currentLod, f32 maxDistance) const override {
    ++Calls;
    EXPECT_TRUE(viewer);
    EXPECT_EQ(maxDistance, -1.0f);
    LastBox = box;
    LastCurrent = currentLod;
    return Answer;
  }
  u32 Answer = 0;
  mutable int Calls = 0;
  mutable core::aabbox3df LastBox;
  mutable u32 LastCurrent = 0;
};

// A named empty node whose box is the unit cube at (x, 0, 0).
CEmptySceneNodePtr Part(const char* name, f32 x) {
  CEmptySceneNodePtr node(new CEmptySceneNode);
  node->setName(name);
  node->setBoundingBox(core::aabbox3df(x, 0.0f, 0.0f, x + 1.0f, 1.0f, 1.0f));
  return node;
}

class LodGroupSceneNodeTest : public ::testing::Test {
 protected:
  LodGroupSceneNodeTest()
      : driver(new test::CSceneRecordingDriver), manager(new CSceneManager(nullptr, driver.get())),
        selector(new CScriptedGroupSelector), b0(Part("B0", 0.0f)), l0(Part("L0", 10.0f)), b1(Part("B1", 20.0f)) {
    tbx::ThreadMgr::Get()->SetMainThread();
    os::setLogger(&log);
    inUseBefore = getLODTreeNodesInUse();
    group = new CLODGroupSceneNode(selector, 3);
    manager->getRootSceneNode()->addChild(group.get());
    // The root: base B0, level node L0, one child tree node with base B1.
    SLODTreeNode& root = group->getTree();
    root.baseNode = b0;
    root.levelNodes.push_back(l0);
    root.newChild()->baseNode = b1;
  }
  ~LodGroupSceneNodeTest() override {
    group->remove();
    os::setLogger(nullptr);
  }

  void addCamera() {
    camera = new CCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, -50.0f));
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
  }
  // The names of the group's children that are visible, in child order.
  std::vector<std::string> Shown() const {
    std::vector<std::string> names;
    for (const ISceneNode& child : group->getChildren())
      if (child.isVisible()) names.push_back(child.getName());
    return names;
  }
  void NextFrame() {
    os::tick();
    group->onAnimate(0.0f);
  }

  test::AssertCapture asserts;
  test::CLogRecorder log;
  boost::intrusive_ptr<test::CSceneRecordingDriver> driver;
  CSceneManagerPtr manager;
  boost::intrusive_ptr<CScriptedGroupSelector> selector;
  CEmptySceneNodePtr b0, l0, b1;
  CLODGroupSceneNodePtr group;
  CCameraSceneNodePtr camera;
  size_t inUseBefore = 0;
};

TEST_F(LodGroupSceneNodeTest, FinishingTheTreeMakesItsNodesChildrenDepthFirstAndTakesTheRootBaseBox) {
  EXPECT_EQ(group->getType(), MakeNodeType('l', 'o', 'd', '_'));
  EXPECT_EQ(group->getCurrentLevel(), -1);
  EXPECT_TRUE(group->getBoundingBox().isEmpty());
  EXPECT_FALSE(group->clone());
  // A child from before is replaced by the tree's nodes.
  group->addChild(Part("stale", 5.0f).get());
  group->finishTree();
  std::vector<std::string> children;
  for (const ISceneNode& child : group->getChildren()) children.push_back(child.getName());
  EXPECT_EQ(children, (std::vector<std::string>{"B0", "L0", "B1"}));
  EXPECT_EQ(Shown(), children) << "all visible as they were built";
  EXPECT_EQ(group->getBoundingBox(), core::aabbox3df(0, 0, 0, 1, 1, 1));
  EXPECT_EQ(group->getCurrentLevel(), -1) << "no level chosen yet";
}

TEST_F(LodGroupSceneNodeTest, EachLevelShowsItsNodesAndTheirBox) {
  group->finishTree();
  addCamera();
  struct Case {
    u32 level;
    std::vector<std::string> shown;
    core::aabbox3df box;
  };
  const std::vector<Case> cases = {
      {2, {"B0"}, core::aabbox3df(0, 0, 0, 1, 1, 1)},
      {1, {"L0", "B1"}, core::aabbox3df(10, 0, 0, 21, 1, 1)},
      {0, {"L0"}, core::aabbox3df(10, 0, 0, 11, 1, 1)},
      {2, {"B0"}, core::aabbox3df(0, 0, 0, 1, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    selector->Answer = c.level;
    NextFrame();
    EXPECT_EQ(group->getCurrentLevel(), static_cast<s32>(c.level));
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(group->getBoundingBox(), c.box);
    EXPECT_EQ(group->getTransformedBoundingBox(), c.box) << "the box is in world space already";
  }
  EXPECT_TRUE(asserts.empty());
}

TEST_F(LodGroupSceneNodeTest, TheLevelIsChosenOncePerEngineFrameFromTheBoxOfWhatIsShown) {
  group->finishTree();
  addCamera();
  selector->Answer = 1;
  NextFrame();
  EXPECT_EQ(selector->LastCurrent, 0xFFFFFFFFu) << "no level yet counts as the coarsest";
  EXPECT_EQ(selector->LastBox, core::aabbox3df(0, 0, 0, 21, 1, 1)) << "every child was visible";
  group->onAnimate(0.0f);
  EXPECT_EQ(selector->Calls, 1);
  NextFrame();
  EXPECT_EQ(selector->Calls, 2);
  EXPECT_EQ(selector->LastCurrent, 1u);
  EXPECT_EQ(selector->LastBox, core::aabbox3df(10, 0, 0, 21, 1, 1)) << "L0 and B1 shown";
}

// The group chooses in its onAnimate, with or without a change of its own:
// a scene that leaves quiet subtrees out of its animation pass still runs it
// at every update.
TEST_F(LodGroupSceneNodeTest, AScenePassThatSkipsQuietSubtreesChoosesEveryFrame) {
  group->finishTree();
  addCamera();
  manager->setQuietSubtreesSkipped(true);
  selector->Answer = 1;
  for (int frame = 1; frame <= 3; ++frame) {
    os::tick();
    manager->update(16.0f, false);
    EXPECT_EQ(selector->Calls, frame);
  }
  EXPECT_EQ(selector->LastCurrent, 1u);
}

TEST_F(LodGroupSceneNodeTest, WithoutACameraTheFinestLevelIsShown) {
  group->finishTree();
  selector->Answer = 2;
  NextFrame();
  EXPECT_EQ(selector->Calls, 0);
  EXPECT_EQ(group->getCurrentLevel(), 0);
  EXPECT_EQ(Shown(), (std::vector<std::string>{"L0"}));
}

TEST_F(LodGroupSceneNodeTest, AnUnchangedLevelLeavesVisibilityOtherCodeChanged) {
  group->finishTree();
  addCamera();
  selector->Answer = 1;
  NextFrame();
  b1->setVisible(false);
  b0->setVisible(true);
  NextFrame();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"B0", "L0"}));
  // A change of level rebuilds the visibility.
  selector->Answer = 0;
  NextFrame();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"L0"}));
}

TEST_F(LodGroupSceneNodeTest, ThePartsRegistrationShowsEveryChildUntilTheNextLevelChange) {
  group->finishTree();
  addCamera();
  selector->Answer = 2;
  NextFrame();
  ASSERT_EQ(Shown(), (std::vector<std::string>{"B0"}));
  EXPECT_TRUE(group->onRegisterThroughDelegate(nullptr));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"B0", "L0", "B1"}));
  NextFrame();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"B0", "L0", "B1"})) << "the level held";
  selector->Answer = 1;
  NextFrame();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"L0", "B1"}));
}

TEST_F(LodGroupSceneNodeTest, AMissingBaseNodeIsReportedOnceAndSkipped) {
  group->getTree().baseNode = nullptr;
  group->getTree().children[0]->baseNode = nullptr;
  group->finishTree();
  EXPECT_TRUE(group->getBoundingBox().isEmpty());
  addCamera();
  for (u32 level : {2u, 1u}) {
    selector->Answer = level;
    NextFrame();
  }
  EXPECT_EQ(Shown(), (std::vector<std::string>{"L0"})) << "level 1 shows L0; its base is missing";
  EXPECT_EQ(asserts.count("has no base node"), 3);
  int lines = 0;
  for (const auto& line : log.lines()) lines += line.text.find("has no base node") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(LodGroupSceneNodeTest, DestroyingTheGroupReturnsItsTreeNodesToThePool) {
  SLODTreeNode* child = group->getTree().children[0];
  child->newChild();
  child->newChild();
  EXPECT_EQ(getLODTreeNodesInUse(), inUseBefore + 3);
  child->releaseLastChild();
  EXPECT_EQ(getLODTreeNodesInUse(), inUseBefore + 2);
  group->finishTree();
  group->remove();
  group = nullptr;
  EXPECT_EQ(getLODTreeNodesInUse(), inUseBefore);
  // A new tree node reuses a returned block.
  SLODTreeNode* reused = allocateLODTreeNode();
  EXPECT_TRUE(reused->children.empty() && !reused->baseNode && reused->parent == nullptr);
  releaseLODTreeNode(reused);
  group = new CLODGroupSceneNode(selector);
}

}  // namespace
}  // namespace orvane::scene
