// The engine's scene-graph culler part by part: a node hands three parts, each
// with its own visibility, culling mode and box, seen by a camera at the
// origin looking along +X; and the engine factory's scene manager culls.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/CLanFactory.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneGraphTraversalBasedCuller.h"

namespace orvane::scene {
namespace {

using core::aabbox3df;
using core::vector3df;

// A flat box of diagonal 5 along X, its centre at distance d along +X.
aabbox3df partBoxAt(f32 d) { return aabbox3df(d - 2.5f, 0.0f, 0.0f, d + 2.5f, 0.0f, 0.0f); }

// The cases fill this struct by position, so the order visible, mode, hasBox, box matters: {true,
// 5, true, box} is a visible part of mode 5 with a box. Swapping the two bools would still compile
// and quietly change the table.
struct SCullPart {
  bool visible = true;
  u32 mode = 0;
  // False: the part's box query writes nothing.
  bool hasBox = true;
  aabbox3df box;
};

// Part 0 is the node itself (its own flags and world box, as the base node
// answers); parts 1 and 2 answer from the table.
class CThreePartNode : public CEmptySceneNode {
 public:
  using ISceneNode::getTransformedBoundingBox;
  // The part index goes out as the context and comes back in the queries below. Invisible parts
  // are sent too, so leaving them out is up to the culler.
  void sendCullingData(ICullingDataConsumer& consumer) override {
    for (u32 part = 0; part < 3; ++part) consumer.consume(this, part);
  }
  bool isTrulyVisible(void* context) const override {
    const u32 part = cullingPartFromContext(context);
    return part == 0 ? ISceneNode::isTrulyVisible(context) : Parts[part].visible;
  }
  u32 getAutomaticCulling(void* context) const override {
    const u32 part = cullingPartFromContext(context);
    return part == 0 ? ISceneNode::getAutomaticCulling(context) : Parts[part].mode;
  }
  // With hasBox false, out stays as the caller passed it, so the outcome then depends on the box
  // the culler prepared before the call.
  void getTransformedBoundingBox(void* context, aabbox3df& out) override {
    const u32 part = cullingPartFromContext(context);
    if (part == 0)
      ISceneNode::getTransformedBoundingBox(context, out);
    else if (Parts[part].hasBox)
      out = Parts[part].box;
  }
  // Does not call the base, so Registered holds just the parts that got through the culler, in the
  // order they were registered.
  bool onRegisterSceneNode(void* context) override {
    Registered.push_back(cullingPartFromContext(context));
    return true;
  }
  // Entry 0 is never read, because part 0 is answered by the base node; it is there to keep the
  // index equal to the part number.
  SCullPart Parts[3];
  std::vector<u32> Registered;
};
using CThreePartNodePtr = boost::intrusive_ptr<CThreePartNode>;

struct SInvalidModeTraits : SSceneGraphCullingTraversalTraits {
  static void onInvalidCullingMode(u32 mode) { InvalidModes.push_back(mode); }
  // Static, so the list outlives a single test; the fixture's constructor empties it, or modes
  // from an earlier case would show up in the next.
  static inline std::vector<u32> InvalidModes;
};
using CTraitsCountingCuller = CSceneGraphTraversalBasedCuller<SInvalidModeTraits>;

class SceneGraphCuller : public ::testing::Test {
 protected:
  SceneGraphCuller()
      : culler(new CTraitsCountingCuller),
        scene(new CSceneManager(culler)),
        camera(new CCameraSceneNode(-1, vector3df(0.0f, 0.0f, 0.0f), vector3df(1.0f, 0.0f, 0.0f))) {
    // The up vector must not be parallel to the view direction +X, or the view matrix could not be
    // built.
    camera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    SInvalidModeTraits::InvalidModes.clear();
  }

  // The box and mode given here drive part 0; parts 1 and 2 keep the SCullPart defaults until the
  // test fills Parts. A null parent means the scene's root.
  CThreePartNodePtr add(const aabbox3df& box, u32 mode, ISceneNode* parent = nullptr) {
    CThreePartNodePtr node(new CThreePartNode);
    node->setBoundingBox(box);
    node->setAutomaticCulling(mode);
    (parent != nullptr ? parent : scene->getRootSceneNode())->addChild(node.get());
    return node;
  }

  void cull() {
    // The order counts: world boxes and the camera's matrices rest on the absolute
    // transformations, and the culler needs the camera set up before it tests boxes.
    scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
    scene->setupCamera();
    culler->cullNodes(scene.get(), nullptr);
  }

  // Members are initialised in the order of declaration, so culler has to stand before scene,
  // whose initialiser uses it.
  boost::intrusive_ptr<CTraitsCountingCuller> culler;
  CSceneManagerPtr scene;
  CCameraSceneNodePtr camera;
};

struct SPartCase {
  const char* name;
  u32 nodeMode;
  f32 nodeDistance;
  SCullPart part1, part2;
  std::vector<u32> registered;
  // The number of box tests and the number of those that failed. A part dropped without a test, as
  // in the mode 5 case, adds to neither.
  u32 tested, culled;
  std::vector<u32> invalidModes;
};

class SceneGraphCullerParts : public SceneGraphCuller, public ::testing::WithParamInterface<SPartCase> {};

TEST_P(SceneGraphCullerParts, TestsEachPartByItsOwnModeAndBox) {
  const SPartCase& c = GetParam();
  CThreePartNodePtr node = add(partBoxAt(c.nodeDistance), c.nodeMode);
  node->Parts[1] = c.part1;
  node->Parts[2] = c.part2;
  // The child has mode 0 and its extra parts are hidden, so it adds no box test to the expected
  // counts and still shows that the walk goes below the node.
  CThreePartNodePtr child = add(partBoxAt(100.0f), 0, node.get());
  child->Parts[1].visible = child->Parts[2].visible = false;
  cull();
  EXPECT_EQ(c.registered, node->Registered);
  EXPECT_EQ(c.tested, culler->getCullingTestCount());
  EXPECT_EQ(c.culled, culler->getCulledNodeCount());
  EXPECT_EQ(c.invalidModes, SInvalidModeTraits::InvalidModes);
  EXPECT_EQ(4u, culler->getTraversedNodeCount()) << "root, camera, node and its child, walked";
  EXPECT_EQ((std::vector<u32>{0}), child->Registered) << "the child's own part";
}

const SCullPart kInside{true, 2, true, partBoxAt(100.0f)};
// This box spans X from 2997.5 to 3002.5, so the case relies on the camera's view ending between
// those two values.
const SCullPart kStraddling{true, 1, true, partBoxAt(3000.0f)};
const SCullPart kOutside{true, 2, true, partBoxAt(-100.0f)};

// Traced for the last case: the node's own test, then parts 0, 1 and 2 make 4 tests; part 2 lies
// behind the camera, so 1 is culled and {0, 1} is registered. In the mode 3 case part 1 is
// registered although its box is behind the camera, and the hook receives the 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneGraphCullerParts,
    ::testing::Values(
        // Mode 0: the node is not tested, only its parts 1 and 2 are.
        SPartCase{"ModeZeroNodeTestsOnlyItsParts", 0, -100.0f, kInside, kOutside, {0, 1}, 2, 1, {}},
        SPartCase{"InsideAndStraddlingPartsRegisteredWithTheirIndex",
                  0,
                  -100.0f,
                  kInside,
                  kStraddling,
                  {0, 1, 2},
                  2,
                  0,
                  {}},
        SPartCase{"InvisiblePartsAreNotTested",
                  0,
                  100.0f,
                  SCullPart{false, 2, true, partBoxAt(100.0f)},
                  SCullPart{false, 1, true, partBoxAt(-100.0f)},
                  {0},
                  0,
                  0,
                  {}},
        // Nothing written: the empty box fails the box tests.
        SPartCase{"PartWithoutBoxIsCulledByTheEmptyBox",
                  0,
                  100.0f,
                  SCullPart{true, 2, false, {}},
                  SCullPart{true, 1, false, {}},
                  {0},
                  2,
                  2,
                  {}},
        SPartCase{"ModeFivePartCulledUntested",
                  0,
                  100.0f,
                  SCullPart{true, 5, true, partBoxAt(100.0f)},
                  kInside,
                  {0, 2},
                  1,
                  0,
                  {}},
        SPartCase{"ModeThreePartTakenAfterTheInvalidModeHook",
                  0,
                  100.0f,
                  SCullPart{true, 3, true, partBoxAt(-100.0f)},
                  kOutside,
                  {0, 1},
                  1,
                  1,
                  {3}},
        // A straddling node is tested, then each of its parts (part 0 by the
        // node's own mode and box).
        SPartCase{"StraddlingNodeTestsItselfAndEachPart", 1, 3000.0f, kInside, kOutside, {0, 1}, 4, 1, {}}),
    [](const ::testing::TestParamInfo<SPartCase>& info) { return std::string(info.param.name); });

TEST_F(SceneGraphCuller, ANodeWhollyInsideTakesEveryVisiblePartUntested) {
  // The node's box passes whole, and that is the one test counted. Part 2 is then registered
  // although its own box lies behind the camera; part 1 is left out because it is invisible.
  CThreePartNodePtr node = add(partBoxAt(100.0f), 1);
  node->Parts[1] = SCullPart{false, 2, true, partBoxAt(100.0f)};
  node->Parts[2] = kOutside;
  cull();
  EXPECT_EQ((std::vector<u32>{0, 2}), node->Registered);
  EXPECT_EQ(1u, culler->getCullingTestCount());
}

TEST(LanFactoryCulling, TheEngineFactorysSceneManagerCulls) {
  CSceneManagerPtr scene = CLanFactory::getInstance()->createSceneManager(nullptr, nullptr);
  ASSERT_EQ(1u, scene->getCullers().size());
  CCameraSceneNodePtr camera(
      new CCameraSceneNode(-1, vector3df(0.0f, 0.0f, 0.0f), vector3df(1.0f, 0.0f, 0.0f)));
  camera->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
  scene->getRootSceneNode()->addChild(camera.get());
  scene->setActiveCamera(camera);
  // These pointers keep both nodes alive for the checks at the end, while the loop below works on
  // raw pointers.
  CThreePartNodePtr inFront(new CThreePartNode), behind(new CThreePartNode);
  for (auto [node, d] : {std::pair{inFront.get(), 100.0f}, std::pair{behind.get(), -100.0f}}) {
    node->setBoundingBox(partBoxAt(d));
    node->setAutomaticCulling(2);
    // With parts 1 and 2 hidden just part 0 can be registered, so {0} and an empty list tell the
    // two nodes apart.
    node->Parts[1].visible = node->Parts[2].visible = false;
    scene->getRootSceneNode()->addChild(node);
  }
  scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
  scene->setupCamera();
  scene->registerSceneNodes(static_cast<ISceneNode*>(nullptr));
  EXPECT_EQ((std::vector<u32>{0}), inFront->Registered);
  EXPECT_TRUE(behind->Registered.empty());
}

}  // namespace
}  // namespace orvane::scene
