// The editor culler on a scene seen by a camera at the origin looking along
// +X: which nodes it hands to registration, the small-object rule of the
// "HideSmallObjects" settings, the culling modes and what it counts.
#include <string>

#include <gtest/gtest.h>

#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "logCapture.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/video/IVideoDriver.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::vector3df;
using orvane::scene::CCameraSceneNode;
using orvane::scene::CCameraSceneNodePtr;
using orvane::scene::CEmptySceneNode;

// A node that offers itself to the culler and counts its registrations.
class CCountingNode : public CEmptySceneNode {
 public:
  // The mode is the culling mode under test. Box and mode are fixed here, so the outcome depends
  // only on where the box lies and on the settings.
  explicit CCountingNode(const aabbox3df& box, unsigned mode) {
    setBoundingBox(box);
    setAutomaticCulling(mode);
  }
  // Offers the node to the culler as a single part with index 0. A node that lies partly inside is
  // therefore tested twice, once as a node and once for this part.
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  bool onRegisterSceneNode(void*) override {
    // Adds up over passes and is never reset, so a test that culls twice expects the sum of both.
    ++Registered;
    return true;
  }
  int Registered = 0;
};
using CCountingNodePtr = boost::intrusive_ptr<CCountingNode>;

// A flat box of diagonal 5 along X, its centre at distance d in front of the camera.
aabbox3df BoxAt(float d) { return aabbox3df(d - 2.5f, 0.0f, 0.0f, d + 2.5f, 0.0f, 0.0f); }

// The settings are not handed to the culler, which finds them itself. They are declared first, so
// they exist before the scene and outlive it.
class EditorCuller : public ::testing::Test {
 protected:
  EditorCuller()
      : m_scene(new CCustomSceneManager(nullptr, nullptr, new CEditorCuller())),
        m_camera(new CCameraSceneNode(-1, vector3df(0.0f, 0.0f, 0.0f), vector3df(1.0f, 0.0f, 0.0f))) {
    m_camera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    // The camera is a node in the tree, so traversal counts include it along with the root.
    m_scene->getRootSceneNode()->addChild(m_camera.get());
    m_scene->setActiveCamera(m_camera);
  }

  // Without a parent the node goes below the root. The returned pointer lets a test read the
  // counter after the pass.
  CCountingNodePtr Add(const aabbox3df& box, unsigned mode, orvane::scene::ISceneNode* parent = nullptr) {
    CCountingNodePtr node(new CCountingNode(box, mode));
    (parent ? parent : m_scene->getRootSceneNode())->addChild(node.get());
    return node;
  }

  // One culling pass as a draw runs it: the camera's frustum, then culler 0.
  orvane::scene::ICuller& Cull() {
    // The order matters: absolute transformations come first, since the camera's frustum is built
    // from them, and culling then compares the boxes with that frustum.
    m_scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    m_scene->setupCamera();
    orvane::scene::ICuller& culler = *m_scene->getCullers().at(0);
    culler.cullNodes(m_scene.get(), nullptr);
    return culler;
  }

  CEditorProperties m_settings;
  CCustomSceneManagerPtr m_scene;
  CCameraSceneNodePtr m_camera;
};

struct SCullCase {
  const char* name;
  bool hideSmall;
  float size;
  float distance;
  unsigned mode;
  bool drawn;
  unsigned tested;  // by the node's test and its part's
  // Stays 0 for mode 5 even when the node is rejected, because that mode keeps no counts.
  unsigned culled;
};

class EditorCullerCases : public EditorCuller, public ::testing::WithParamInterface<SCullCase> {};

// Settings are written before the pass, which reads them while culling. The node hangs directly
// below the root, so three nodes are traversed whether or not it is drawn.
TEST_P(EditorCullerCases, TakesOrCullsByRuleAndMode) {
  const SCullCase& c = GetParam();
  m_settings.SetHideSmallObjects(c.hideSmall);
  m_settings.SetHideSmallObjectsSize(c.size);
  CCountingNodePtr node = Add(BoxAt(c.distance), c.mode);
  orvane::scene::ICuller& culler = Cull();
  EXPECT_EQ(c.drawn ? 1 : 0, node->Registered);
  EXPECT_EQ(c.tested, culler.getCullingTestCount());
  EXPECT_EQ(c.culled, culler.getCulledNodeCount());
  EXPECT_EQ(3u, culler.getTraversedNodeCount()) << "root, camera, node";
}

// At 100 units the size formula alone would hide the box, as 25 < 10² x 10000 / 10000 = 100; only
// the distance limit keeps it. A box at 3000 spans 2997.5 to 3002.5 and straddles the far plane,
// while one at 4000 lies wholly beyond it.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditorCullerCases,
    ::testing::Values(
        // 0.9 truncates to 0: the rule is off.
        SCullCase{"SizeBelowOneIsOff", true, 0.9f, 200.0f, 1, true, 1, 0},
        // d² = 10000 is not beyond 100 units.
        SCullCase{"DrawnAtOneHundred", true, 10.0f, 100.0f, 1, true, 1, 0},
        // e² = 25 < 10² × 40000 / 10000 = 400.
        SCullCase{"CulledAtTwoHundred", true, 10.0f, 200.0f, 1, false, 1, 1},
        SCullCase{"SwitchOffDrawsIt", false, 10.0f, 200.0f, 1, true, 1, 0},
        SCullCase{"ModeZeroNeverHiddenNorCounted", true, 10.0f, 200.0f, 0, true, 0, 0},
        SCullCase{"ModeFiveCulledNotCounted", false, 0.0f, 200.0f, 5, false, 0, 0},
        SCullCase{"ModeTwoInsideThePlanes", false, 0.0f, 200.0f, 2, true, 1, 0},
        SCullCase{"ModeFourInsideThePlanes", false, 0.0f, 200.0f, 4, true, 1, 0},
        // Partly inside: the node is tested, then its one part.
        SCullCase{"StraddlingTheFarPlaneModeOne", false, 0.0f, 3000.0f, 1, true, 2, 0},
        SCullCase{"StraddlingTheFarPlaneModeTwo", false, 0.0f, 3000.0f, 2, true, 2, 0},
        SCullCase{"BehindTheCameraModeTwo", false, 0.0f, -200.0f, 2, false, 1, 1},
        SCullCase{"BeyondTheFarPlaneModeOne", false, 0.0f, 4000.0f, 1, false, 1, 1}),
    [](const ::testing::TestParamInfo<SCullCase>& info) { return std::string(info.param.name); });

// Parent and grandchild have mode 0, which is never culled, so only visibility can keep them out.
// The child's own flag stays true: hiding works because traversal stops at the parent, not because
// the flag is passed down.
TEST_F(EditorCuller, InvisibleParentHidesItsVisibleSubtree) {
  CCountingNodePtr parent = Add(BoxAt(50.0f), 0);
  CCountingNodePtr child = Add(BoxAt(60.0f), 1, parent.get());
  CCountingNodePtr grandChild = Add(BoxAt(70.0f), 0, child.get());
  parent->setVisible(false);
  ASSERT_TRUE(child->isVisible());
  orvane::scene::ICuller& culler = Cull();
  EXPECT_EQ(0, parent->Registered + child->Registered + grandChild->Registered);
  EXPECT_EQ(3u, culler.getTraversedNodeCount()) << "root, camera and the hidden parent only";

  parent->setVisible(true);
  // The first pass registered none of them, so a count of 1 comes from this pass alone.
  Cull();
  EXPECT_EQ(1, parent->Registered);
  EXPECT_EQ(1, child->Registered);
  EXPECT_EQ(1, grandChild->Registered);
}

TEST_F(EditorCuller, BoxTouchingTheFrustumBoxOverlaps) {
  // The box is copied because the next pass sets the frustum up again. The camera does not move,
  // so the edge stays valid.
  Cull();  // the frustum's box of this camera
  const aabbox3df frustumBox = m_camera->getViewFrustum().m_boundingBox;
  const float edge = frustumBox.MaxCorner.X;
  // Starts exactly on the edge, sharing only a face with the frustum's box, and must still count
  // as overlapping. The other box begins half a unit further out and is rejected.
  CCountingNodePtr touching = Add(aabbox3df(edge, 0.0f, 0.0f, edge + 10.0f, 1.0f, 1.0f), 1);
  CCountingNodePtr apart = Add(aabbox3df(edge + 0.5f, 0.0f, 0.0f, edge + 10.0f, 1.0f, 1.0f), 1);
  Cull();
  EXPECT_EQ(1, touching->Registered);
  EXPECT_EQ(0, apart->Registered);
}

TEST_F(EditorCuller, ABoxInsideTheFrustumBoxTakesItsSubtreeUntested) {
  CCountingNodePtr parent = Add(BoxAt(100.0f), 1);
  // Mode 5 at this distance would be rejected if it were tested. As that mode is not counted, the
  // registration below is the real proof that the test was skipped.
  CCountingNodePtr far = Add(BoxAt(100000.0f), 5, parent.get());
  orvane::scene::ICuller& culler = Cull();
  EXPECT_EQ(1, parent->Registered);
  EXPECT_EQ(1, far->Registered) << "below a node wholly inside nothing is tested";
  EXPECT_EQ(1u, culler.getCullingTestCount());
  EXPECT_EQ(3u, culler.getTraversedNodeCount()) << "the taken child is not counted";
}

TEST_F(EditorCuller, NoActiveCameraTakesNothing) {
  CCountingNodePtr node = Add(BoxAt(100.0f), 0);
  // The pass is run by hand here, because Cull would set up a camera that is no longer there. Mode
  // 0 would otherwise be taken at any distance, so the missing camera alone explains the result.
  m_scene->setActiveCamera(nullptr);
  orvane::scene::ICuller& culler = *m_scene->getCullers().at(0);
  culler.cullNodes(m_scene.get(), nullptr);
  EXPECT_EQ(0, node->Registered);
  EXPECT_EQ(0u, culler.getTraversedNodeCount());
}

// All three boxes lie far outside the view, where a valid culling mode would reject them. Three
// nodes over two passes meet the bad modes six times, yet leave a single log line.
TEST_F(EditorCuller, InvalidModesAreLoggedOnceAndNeverCulled) {
  orvane::test::LogCapture log;
  CCountingNodePtr three = Add(BoxAt(100000.0f), 3);
  CCountingNodePtr six = Add(BoxAt(-100000.0f), 6);
  CCountingNodePtr seven = Add(BoxAt(100000.0f), 7);
  orvane::scene::ICuller& culler = Cull();
  Cull();
  EXPECT_EQ(2, three->Registered);
  EXPECT_EQ(2, six->Registered);
  EXPECT_EQ(2, seven->Registered);
  EXPECT_EQ(0u, culler.getCullingTestCount());
  EXPECT_EQ(1u, log.lines().size());
}

TEST_F(EditorCuller, AListOfRootsSumsTheCounts) {
  CCountingNodePtr a = Add(BoxAt(100.0f), 1);
  CCountingNodePtr b = Add(BoxAt(-100.0f), 1);
  // The same preparation as in Cull, which is not used because it would start from the scene's
  // root.
  m_scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
  m_scene->setupCamera();
  orvane::scene::ICuller& culler = *m_scene->getCullers().at(0);
  culler.cullNodeList(m_scene.get(), {a, b});
  EXPECT_EQ(1, a->Registered);
  EXPECT_EQ(0, b->Registered);
  // Only the listed nodes are counted, without the scene's root and the camera. One box is wholly
  // inside and one wholly behind, so each needs a single test and the sum is 2.
  EXPECT_EQ(2u, culler.getTraversedNodeCount());
  EXPECT_EQ(2u, culler.getCullingTestCount());
  EXPECT_EQ(1u, culler.getCulledNodeCount());
}

}  // namespace
