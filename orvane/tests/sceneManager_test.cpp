// The scene manager's frame: drawAll's order of work and of the render lists,
// the lists' routing and sort orders, the render window, update with its
// clock and animation walk, factories, lookups, attributes, the shadow
// receivers and compile, against the recording null driver.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/io/CAttributes.h"
#include "orvane/os.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CSceneUpdateManager.h"
#include "orvane/scene/IBatchCompiler.h"
#include "orvane/scene/IShadowReceiverTarget.h"
#include "support/recordingDriver.h"

namespace orvane::scene {
namespace {

using test::CSceneRecordingDriver;
using test::CSceneRecordingDriverPtr;
using test::CSubtreeCuller;
using test::CTestSceneNode;
using test::CTestSceneNodePtr;
using test::ETestMaterialKind;
using test::makeTestMaterial;
using Log = std::vector<std::string>;

// Logs when it culls, with the number of view entries the camera left.
class CLoggingCuller : public CSubtreeCuller {
 public:
  // The log is held by reference, not copied, so the caller's log must outlive the culler. In the
  // fixture it does, because `log` is declared ahead of `culler` and members are destroyed in
  // reverse order.
  explicit CLoggingCuller(Log& log) : mLog(log) {}
  void cullNodes(CSceneManager* sceneManager, ISceneNode* start) override {
    // Written before the base class walks the scene, so the line marks the point where culling
    // starts and the size is the one found before the walk registers anything.
    mLog.push_back("cull after " + std::to_string(sceneManager->getViewList().size()) + " view entries");
    CSubtreeCuller::cullNodes(sceneManager, start);
  }

 private:
  Log& mLog;
};

// Reports its drawInit call in the shared log, which lets a test compare its place with the
// culler's and the nodes' lines. The tests create it on the stack and hand the manager its bare
// address, so they remove it again before it goes out of scope.
class CLoggingRegistrableNode : public IRegistrableMeshSceneNode {
 public:
  // The box is a single point at the origin, there only to satisfy getBoundingBox(); no test reads
  // it.
  CLoggingRegistrableNode(const char* name, Log& log) : mLog(log), mBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f) {
    setName(name);
  }
  void onDrawInit() override { mLog.push_back(std::string("drawInit ") + getName()); }
  const core::aabbox3df& getBoundingBox() const override { return mBox; }
  ISceneNodePtr clone() override { return nullptr; }

 private:
  Log& mLog;
  core::aabbox3df mBox;
};

// Common setup for the tests: a recording driver, a logging culler, a scene manager built from
// both, and an active camera at the origin looking down negative z. The members depend on each
// other in declaration order, log before culler and culler and driver before manager, so moving a
// declaration changes what the constructor can use and what is still alive during destruction.
class SceneManagerTest : public ::testing::Test {
 protected:
  SceneManagerTest()
      : driver(new CSceneRecordingDriver(4)),
        culler(new CLoggingCuller(log)),
        manager(new CSceneManager(culler, driver.get())),
        camera(new CCameraSceneNode(-1, core::vector3df(0.0f, 0.0f, 0.0f), core::vector3df(0.0f, 0.0f, -1.0f))) {
    // A bare pointer that does not keep the manager alive; the destructor resets it.
    driver->SceneManager = manager.get();
    manager->getRootSceneNode()->addChild(camera.get());
    manager->setActiveCamera(camera);
  }
  // The destructor body runs before the members are destroyed, and the manager goes before the
  // driver. Without this reset the driver would hold a pointer to a destroyed manager for the rest
  // of its life.
  ~SceneManagerTest() override { driver->SceneManager = nullptr; }

  // Puts a node under the root that will register itself for the given pass and log its name when
  // rendered. The default position is one unit in front of the camera, so nodes that leave it out
  // tie on distance and differ only in what the test sets.
  CTestSceneNodePtr add(const char* name, u32 pass, const video::CMaterialPtr& material = nullptr,
                        const core::vector3df& position = core::vector3df(0.0f, 0.0f, -1.0f), s32 layer = 0) {
    CTestSceneNodePtr node(new CTestSceneNode(name, pass, material, &log));
    node->setPosition(position);
    node->setRenderingLayer(layer, false);
    manager->getRootSceneNode()->addChild(node.get());
    // Most tests draw without calling update(), so the absolute transformation has to be brought
    // up to date here. Distances and recorded matrices come from it, and it needs the parent,
    // hence the order after addChild.
    node->updateAbsoluteTransformation();
    return node;
  }
  // Calls with different names give materials of different renderers. A test that needs two
  // materials of one renderer allocates the second from the first one's getMaterialRenderer().
  video::CMaterialPtr material(const char* name, ETestMaterialKind kind = ETestMaterialKind::SOLID) {
    return makeTestMaterial(driver.get(), name, kind);
  }
  // The rendered names, without the culler's lines.
  Log rendered() const {
    Log out;
    // rfind with position 0 can match only at the start, which makes it a prefix test. It also
    // drops the drawInit lines, so a test node whose name began with "cull" or "drawInit" would
    // vanish from the result.
    for (const std::string& line : log)
      if (line.rfind("cull", 0) != 0 && line.rfind("drawInit", 0) != 0) out.push_back(line);
    return out;
  }

  // Declared first, so it exists before the driver and manager are built and is destroyed after
  // them.
  test::AssertCapture asserts;
  Log log;
  CSceneRecordingDriverPtr driver;
  boost::intrusive_ptr<CLoggingCuller> culler;
  CSceneManagerPtr manager;
  CCameraSceneNodePtr camera;
};

TEST_F(SceneManagerTest, RootIsTheManagersOwnEmptyNode) {
  ISceneNode* root = manager->getRootSceneNode();
  EXPECT_STREQ(root->getName(), "Scene Manager Root");
  EXPECT_EQ(root->getType(), MakeNodeType('s', 'm', 'g', 'r'));
  EXPECT_EQ(static_cast<CSceneManagerRootNode*>(root)->getOwner(), manager.get());
  // ESNRP_COUNT is the value that means no pass is being rendered; it is read here before any
  // frame and again after a frame in the drawAll test.
  EXPECT_EQ(manager->getCurrentRenderPass(), ESNRP_COUNT);
  // The construction sets the driver's stencil clear value.
  EXPECT_EQ(driver->getFramebufferState()->getClearStencil(), 127);
}

TEST_F(SceneManagerTest, DrawAllInitsRegistersTheCameraCullsAndRendersTheListsInPassOrder) {
  CLoggingRegistrableNode registrable("mesh", log);
  manager->addRegistrableMeshSceneNode(&registrable);
  // Added in reverse of the render order.
  const CTestSceneNodePtr transparent = add("transparent", ESNRP_TRANSPARENT, material("glass", ETestMaterialKind::BLENDED));
  add("shadow", ESNRP_SHADOW);
  add("sky", ESNRP_SKY_BOX);
  const CTestSceneNodePtr alphaTest = add("alpha test", ESNRP_ALPHA_TEST, material("leaves", ETestMaterialKind::ALPHA_TESTED));
  const CTestSceneNodePtr solid = add("solid", ESNRP_SOLID, material("stone"));
  add("light", ESNRP_LIGHT);
  add("view", ESNRP_VIEW);
  add("pre-view", ESNRP_PRE_VIEW);

  manager->drawAll();

  // The culler's line reports one view entry, which shows that the camera was registered before
  // culling began. The rest is the pass order, close to the reverse of the order in which the
  // nodes were added, so registration order cannot produce it.
  const Log expected = {"drawInit mesh", "cull after 1 view entries", "pre-view", "view", "light", "solid",
                        "alpha test", "sky", "shadow", "transparent"};
  EXPECT_EQ(log, expected);
  // The driver saw the draws of the nodes with materials, each while its node rendered.
  const std::vector<const ISceneNode*> drawn = {solid.get(), alphaTest.get(), transparent.get()};
  // Eight nodes render but only three have a material, and only those three issue draws.
  EXPECT_EQ(driver->drawnNodes(), drawn);
  const std::vector<test::SSceneRecord> draws = driver->recordsOf(test::SSceneRecord::DRAW);
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].Material->getName(), std::string("stone"));
  EXPECT_EQ(draws[2].Matrix, transparent->getAbsoluteTransformation());
  EXPECT_EQ(manager->getCurrentRenderPass(), ESNRP_COUNT);
  EXPECT_EQ(manager->getCurrentRenderedNode(), nullptr);
  // The node is a local variable, so it must leave the manager before this function returns.
  manager->removeRegistrableMeshSceneNode(&registrable);
  EXPECT_TRUE(asserts.empty());
}

TEST_F(SceneManagerTest, TheActiveCameraRegisteredTwiceInTheViewPassIsStoredOnce) {
  // The second argument chooses whether the lists of the previous frame are reused. The last one
  // is false in the tests that read or reuse the lists after the frame.
  manager->drawAll(nullptr, false, false);
  ASSERT_EQ(manager->getViewList().size(), 1u);
  EXPECT_EQ(manager->getViewList()[0].Node, camera.get());
  video::CMaterialPtr none;
  // The camera already has its view entry from the frame, so registering it again returns false.
  // The next call takes the node's own registration path and must leave the list at one entry too.
  EXPECT_FALSE(manager->registerNode(camera.get(), nullptr, none, 0, ESNRP_VIEW, nullptr, NO_LAYER_OVERRIDE));
  camera->onRegisterSceneNode(nullptr);
  EXPECT_EQ(manager->getViewList().size(), 1u);
}

TEST_F(SceneManagerTest, OnlyTheNearestLightsTheDriverAllowsRenderAndStayCut) {
  // Squared distance less half the squared box extent: the big light at
  // distance 10 counts as nearest (100 - 150); the unit boxes subtract 1.5.
  const CTestSceneNodePtr big = add("big", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 0.0f, -10.0f));
  // The box is 10 units on each side, so its squared extent is 300 and half of that 150, which
  // gives the key 100 - 150 = -50. Measured by its centre alone, this light would be the farthest
  // of the six and would be cut.
  big->Box = core::aabbox3df(-5.0f, -5.0f, -5.0f, 5.0f, 5.0f, 5.0f);
  add("at 7", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 0.0f, -7.0f));
  add("at 5", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 0.0f, 5.0f));
  add("at 6", ESNRP_LIGHT, nullptr, core::vector3df(6.0f, 0.0f, 0.0f));
  add("at 3", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 3.0f, 0.0f));
  add("at 4", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 0.0f, -4.0f));

  manager->drawAll(nullptr, false, false);
  // The unit-box keys are 9 - 1.5 = 7.5, 14.5, 23.5, 34.5 and 47.5 for distances 3, 4, 5, 6 and 7.
  // With -50 in front, the four smallest keys are these, and the lights at 6 and 7 drop out.
  const Log nearest = {"big", "at 3", "at 4", "at 5"};
  EXPECT_EQ(rendered(), nearest);
  log.clear();
  // Reusing the lists must give the same four lights: the cut is made in the stored list, so the
  // dropped lights do not come back on the second frame.
  manager->drawAll(nullptr, true, false);
  EXPECT_EQ(rendered(), nearest);
}

TEST_F(SceneManagerTest, ALightOfLayerOneFollowsEveryLightOfLayerZero) {
  // The light of layer 1 is both nearer and registered first, so only the layer can put it last.
  // Lights go by ascending layer, the opposite of solid nodes, and distance counts only within a
  // layer.
  add("near, layer 1", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 0.0f, -1.0f), 1);
  add("far, layer 0", ESNRP_LIGHT, nullptr, core::vector3df(0.0f, 0.0f, -50.0f), 0);
  manager->drawAll();
  EXPECT_EQ(rendered(), (Log{"far, layer 0", "near, layer 1"}));
}

TEST_F(SceneManagerTest, SolidNodesOfTheHigherLayerRenderFirst) {
  const video::CMaterialPtr stone = material("stone");
  // Material and position are the same for all three, leaving the layer to decide. The
  // registration order 1, 2, 0 matches the expected 2, 1, 0 neither forwards nor backwards.
  add("layer 1", ESNRP_SOLID, stone, core::vector3df(0.0f, 0.0f, -1.0f), 1);
  add("layer 2", ESNRP_SOLID, stone, core::vector3df(0.0f, 0.0f, -1.0f), 2);
  add("layer 0", ESNRP_SOLID, stone, core::vector3df(0.0f, 0.0f, -1.0f), 0);
  manager->drawAll();
  EXPECT_EQ(rendered(), (Log{"layer 2", "layer 1", "layer 0"}));
}

TEST_F(SceneManagerTest, TwoMaterialsOfOneRenderStateRenderByReservedIndexAcrossBoth) {
  const video::CMaterialPtr first = material("shared state");
  // A second material of the same renderer with the same values: one render state.
  const video::CMaterialPtr second = video::CMaterial::allocate(first->getMaterialRenderer(), "shared state too");
  const video::CMaterialPtr other = material("another state");
  // The pointer returned by add() is dropped at the end of the statement; the node lives on as a
  // child of the root until the frame is drawn.
  const auto withIndex = [&](const char* name, const video::CMaterialPtr& m, s32 index) {
    add(name, ESNRP_SOLID, m)->ReservedIndex = index;
  };
  withIndex("first, index 3", first, 3);
  withIndex("second, index 1", second, 1);
  withIndex("first, index 2", first, 2);
  withIndex("second, index 4", second, 4);
  // Index 0 is the lowest of all, yet this node must come last. It would come first if the
  // reserved index were compared before the render state.
  withIndex("other, index 0", other, 0);
  manager->drawAll();
  // The other renderer was defined later: its key is greater.
  EXPECT_EQ(rendered(), (Log{"second, index 1", "first, index 2", "first, index 3", "second, index 4",
                             "other, index 0"}));
}

// Every pair of the sorted solid list is in the material entries' order, and
// entries the order ties stay in the order they were registered.
TEST_F(SceneManagerTest, TheSolidListSortGivesTheMaterialEntryOrderAndKeepsTiesInRegistrationOrder) {
  const video::CMaterialPtr a = material("sort a");
  const video::CMaterialPtr a2 = video::CMaterial::allocate(a->getMaterialRenderer(), "sort a2");
  const video::CMaterialPtr b = material("sort b");
  const video::CMaterialPtr c = material("sort c");
  // The null entry puts nodes without a material into the mix, and a and a2 share a renderer, so
  // the list holds both a shared render state and different ones.
  const video::CMaterialPtr materials[] = {a, b, nullptr, c, a2};
  std::vector<CTestSceneNodePtr> nodes;
  std::vector<SRenderMaterialEntry> list;
  // The material and reserved index repeat every 5 entries and the last field every 3, so a
  // combination returns after 15 entries and occurs 26 or 27 times in 400. Entry 1, for example,
  // gets material c, reserved index 0 and last field 1, and so does entry 16. These repeats supply
  // the ties that the stability check needs.
  for (u32 i = 0; i < 400; ++i) {
    nodes.push_back(add(("n" + std::to_string(i)).c_str(), ESNRP_SOLID));
    nodes.back()->ReservedIndex = static_cast<s32>((i * 7) % 5) - 2;
    // The render argument is set to the registration number i, so after the sort each entry still
    // tells where it was. The entries hold bare pointers, and `nodes` keeps their targets alive.
    list.push_back({nodes.back().get(), i, materials[(i * 3) % 5].get(), static_cast<s32>((i * 11) % 3) - 1});
  }
  const std::vector<SRenderMaterialEntry> registered = list;
  CSceneManager::sortSolidList(list);
  ASSERT_EQ(list.size(), registered.size());
  // Checks each pair and not only neighbours, so an ordering that is not transitive would also
  // show up. ASSERT stops at the first bad pair instead of printing one message for each of up to
  // 79,800 pairs.
  for (size_t i = 0; i < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      ASSERT_FALSE(CSceneManager::isMaterialEntryBefore(list[j], list[i])) << "entries " << i << " and " << j;
    }
  }
  const auto registeredAt = [&](const SRenderMaterialEntry& entry) { return entry.Argument; };
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    const SRenderMaterialEntry& x = list[i];
    const SRenderMaterialEntry& y = list[i + 1];
    // Two entries tie when neither comes before the other. Tied entries stand next to each other
    // in a sorted list, so comparing neighbours is enough to prove that a whole run of ties kept
    // its order.
    const bool tie = !CSceneManager::isMaterialEntryBefore(x, y) && !CSceneManager::isMaterialEntryBefore(y, x);
    // Entries without a material tie only with themselves (they go by node).
    if (tie && x.Material != nullptr) {
      EXPECT_LT(registeredAt(x), registeredAt(y)) << "entry " << i;
    }
  }
  // Nothing lost, nothing repeated.
  std::vector<u32> arguments;
  for (const SRenderMaterialEntry& entry : list) arguments.push_back(entry.Argument);
  // Sorted, the arguments must be exactly 0, 1, 2 and so on. Together with the size check above,
  // that proves the sort only rearranged the entries.
  std::sort(arguments.begin(), arguments.end());
  for (u32 i = 0; i < arguments.size(); ++i) EXPECT_EQ(arguments[i], i);
}

// Two materials of one renderer, each given its own values; whether the
// solid list treats them as one render state shows in the order: entries of
// one state go by reserved index across both materials, entries of two
// states stay together per material.
struct SSharedStateCase {
  // Becomes part of the test's name, so it may contain only letters, digits and underscores.
  const char* Name;
  f32 FirstAlpha;
  f32 SecondAlpha;
  // Set the second material's matrix to the identity (the first's stays unset).
  bool SecondMatrixIdentity;
  // The expected outcome: true when the solid list should treat both materials as one render
  // state.
  bool Share;
};

class SceneManagerSharedStateTest : public SceneManagerTest,
                                    public ::testing::WithParamInterface<SSharedStateCase> {
 protected:
  video::CMaterialRendererPtr rendererWithValues() {
    // The static counter gives each call in the process a new shader id and a new name, 1900, then
    // 1901, and so on, so that no two tests work on the same renderer and see each other's values.
    static u16 nextShaderId = 1900;
    const u16 shaderId = nextShaderId++;
    return video::test::defineRenderer(driver.get(), ("valued " + std::to_string(shaderId)).c_str(), nullptr,
                                       {{"main", 1, shaderId}},
                                       {{"alpha", video::ESPT_CONSTANT, video::ESPVT_FLOAT},
                                        {"frame", video::ESPT_CONSTANT, video::ESPVT_FLOAT_MATRIX_4}});
  }
  // Entries of the first material at reserved indices 1 and 3, of the second
  // at 2 and 4, registered first-first; the sorted render arguments.
  std::vector<u32> sortedArguments(const video::CMaterialPtr& first, const video::CMaterialPtr& second) {
    // The list is built afresh on each call, while the nodes pile up in `nodes`. A test can
    // therefore sort the same two materials repeatedly without one call's entries reaching the
    // next.
    std::vector<SRenderMaterialEntry> list;
    const video::CMaterialPtr owners[] = {first, first, second, second};
    // The render argument repeats the reserved index, so the result can be read directly. One
    // shared state gives 1, 2, 3, 4; two separate states give 1, 3 for the first material and 2, 4
    // for the second, in blocks.
    const s32 indices[] = {1, 3, 2, 4};
    for (u32 i = 0; i < 4; ++i) {
      nodes.push_back(add(("entry " + std::to_string(i)).c_str(), ESNRP_SOLID));
      nodes.back()->ReservedIndex = indices[i];
      list.push_back({nodes.back().get(), static_cast<u32>(indices[i]), owners[i].get(), 0});
    }
    CSceneManager::sortSolidList(list);
    std::vector<u32> arguments;
    for (const SRenderMaterialEntry& entry : list) arguments.push_back(entry.Argument);
    return arguments;
  }
  static bool interleaved(const std::vector<u32>& arguments) {
    return arguments == std::vector<u32>{1, 2, 3, 4};
  }
  // Accepts both block orders, because these tests do not fix which of two different render states
  // comes first, only that their entries do not mix.
  static bool keptApart(const std::vector<u32>& arguments) {
    return arguments == std::vector<u32>{1, 3, 2, 4} || arguments == std::vector<u32>{2, 4, 1, 3};
  }

  std::vector<CTestSceneNodePtr> nodes;
};

TEST_P(SceneManagerSharedStateTest, EqualValuesShareOneRenderStateAndUnequalOnesDoNot) {
  const SSharedStateCase& test = GetParam();
  const video::CMaterialRendererPtr renderer = rendererWithValues();
  ASSERT_TRUE(renderer);
  const u16 alpha = renderer->getParameterID("alpha");
  const u16 frame = renderer->getParameterID("frame");
  // Both materials must come from the same renderer. Materials of different renderers have
  // different sort keys and would stay apart whatever their values.
  const video::CMaterialPtr first = video::CMaterial::allocate(renderer, "first");
  const video::CMaterialPtr second = video::CMaterial::allocate(renderer, "second");
  ASSERT_TRUE(first->setParameter(alpha, 0, test.FirstAlpha));
  ASSERT_TRUE(second->setParameter(alpha, 0, test.SecondAlpha));
  // Only the second material gets a matrix. The case with equal alphas then expects sharing, which
  // means that an unset matrix counts the same as the identity.
  if (test.SecondMatrixIdentity) {
    ASSERT_TRUE(second->setParameter(frame, 0, core::matrix4()));
  }

  const std::vector<u32> arguments = sortedArguments(first, second);
  if (test.Share)
    EXPECT_TRUE(interleaved(arguments)) << ::testing::PrintToString(arguments);
  else
    EXPECT_TRUE(keptApart(arguments)) << ::testing::PrintToString(arguments);
  EXPECT_TRUE(asserts.empty());
}

// The first two cases vary only the alpha. The third adds the identity matrix and must still
// share; the fourth does the same with unequal alphas, so that treating unset and identity as
// equal cannot hide a real difference.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneManagerSharedStateTest,
    ::testing::Values(SSharedStateCase{"equal_values", 0.5f, 0.5f, false, true},
                      SSharedStateCase{"different_values", 0.5f, 0.25f, false, false},
                      SSharedStateCase{"unset_matrix_and_identity", 0.5f, 0.5f, true, true},
                      SSharedStateCase{"identity_but_different_values", 0.5f, 0.75f, true, false}),
    [](const ::testing::TestParamInfo<SSharedStateCase>& info) { return std::string(info.param.Name); });

// The order reads each material's values as they are at the sort, whatever
// an earlier sort worked out from them.
TEST_F(SceneManagerSharedStateTest, AValueChangedAfterASortRegroupsAtTheNextSort) {
  const video::CMaterialRendererPtr renderer = rendererWithValues();
  ASSERT_TRUE(renderer);
  const u16 alpha = renderer->getParameterID("alpha");
  const video::CMaterialPtr first = video::CMaterial::allocate(renderer, "first");
  const video::CMaterialPtr second = video::CMaterial::allocate(renderer, "second");
  ASSERT_TRUE(first->setParameter(alpha, 0, 0.5f));
  ASSERT_TRUE(second->setParameter(alpha, 0, 0.5f));
  // This first sort matters beyond its own result: it gives the manager the chance to work out and
  // keep something about the materials, which the changes below would then make stale.
  EXPECT_TRUE(interleaved(sortedArguments(first, second)));

  ASSERT_TRUE(second->setParameter(alpha, 0, 0.25f));
  EXPECT_TRUE(keptApart(sortedArguments(first, second)));

  // Back to equal, through the copy of the first's values.
  ASSERT_TRUE(second->assign(first));
  EXPECT_TRUE(interleaved(sortedArguments(first, second)));

  // Values cleared in one of them only.
  first->clearParameters();
  // The second material still has its alpha of 0.5, while the first now has none set. A cleared
  // value must not count as equal to 0.5, so the entries separate again.
  EXPECT_TRUE(keptApart(sortedArguments(first, second)));
  EXPECT_TRUE(asserts.empty());
}

TEST_F(SceneManagerTest, TransparentNodesRenderFartherFirstCountingTheCameraOffset) {
  const video::CMaterialPtr glass = material("glass", ETestMaterialKind::BLENDED);
  // Squared distances 100 + 100 offset, 144 and 400.
  add("at 10, offset 100", ESNRP_TRANSPARENT, glass, core::vector3df(0.0f, 0.0f, -10.0f))->setCameraOffset(100.0f);
  add("at 12", ESNRP_TRANSPARENT, glass, core::vector3df(0.0f, 0.0f, -12.0f));
  add("at 20", ESNRP_TRANSPARENT, glass, core::vector3df(0.0f, 0.0f, -20.0f));
  manager->drawAll();
  // The keys are 400, 200 and 144. The offset is added to the squared distance: without it the
  // node at 10 would have 100 and come last, and added before squaring it would give 110 squared
  // and come first.
  EXPECT_EQ(rendered(), (Log{"at 20", "at 10, offset 100", "at 12"}));
}

TEST_F(SceneManagerTest, TheSortPositionAndLayerOverrideDecideTheTransparentOrder) {
  const video::CMaterialPtr glass = material("glass", ETestMaterialKind::BLENDED);
  const CTestSceneNodePtr near = add("near node, far position", ESNRP_TRANSPARENT, glass);
  near->HasSortPosition = true;
  // The node stands at distance 1 but is sorted as if at 30, so its key is 900 against 400 for the
  // node at 20.
  near->SortPosition = core::vector3df(0.0f, 0.0f, -30.0f);
  add("at 20", ESNRP_TRANSPARENT, glass, core::vector3df(0.0f, 0.0f, -20.0f));
  // This node is also at distance 1 and would come last by distance. The higher layer is compared
  // first, so the override brings it to the front.
  add("layer override 5", ESNRP_TRANSPARENT, glass)->LayerOverride = 5;
  manager->drawAll();
  EXPECT_EQ(rendered(), (Log{"layer override 5", "near node, far position", "at 20"}));
}

struct SRoutingCase {
  const char* Name;
  u32 Pass;
  // Has no effect when WithMaterial is false, since no material is created then.
  ETestMaterialKind Kind;
  bool WithMaterial;
  bool TransparentAsSolid;
  // 0 solid, 1 alpha test, 2 transparent.
  int List;
};

class SceneManagerRoutingTest : public SceneManagerTest, public ::testing::WithParamInterface<SRoutingCase> {};

TEST_P(SceneManagerRoutingTest, RegistrationLandsInTheListOfItsPassAndMaterial) {
  const SRoutingCase& routing = GetParam();
  // Must be set before the nodes register, because the list is chosen at registration and not at
  // rendering.
  manager->setTransparentAsSolid(routing.TransparentAsSolid);
  video::CMaterialPtr chosen = routing.WithMaterial ? material(routing.Name, routing.Kind) : nullptr;
  const CTestSceneNodePtr node = add("node", routing.Pass, chosen);
  // Runs the opening steps of a frame by hand, in drawAll's order, and stops before rendering, so
  // the lists can be read while they are full.
  manager->drawInit(driver.get());
  manager->setupCamera();
  // Null stands for the whole scene, starting at the root. The cast picks the overload that takes
  // a node, which a plain nullptr would not make clear.
  manager->registerSceneNodes(static_cast<ISceneNode*>(nullptr));
  EXPECT_TRUE(node->Registered);
  EXPECT_EQ(manager->getSolidList().size(), routing.List == 0 ? 1u : 0u);
  EXPECT_EQ(manager->getAlphaTestList().size(), routing.List == 1 ? 1u : 0u);
  EXPECT_EQ(manager->getTransparentList().size(), routing.List == 2 ? 1u : 0u);
}

// With ESNRP_BY_MATERIAL the material's kind picks the list, and no material means solid. A pass
// named outright wins over the material, as in "solid_blended" and "alpha_test".
// Transparent-as-solid sends blended nodes to the solid list in both ways of registering.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneManagerRoutingTest,
    ::testing::Values(SRoutingCase{"by_material_blended", ESNRP_BY_MATERIAL, ETestMaterialKind::BLENDED, true, false, 2},
                      SRoutingCase{"by_material_alpha_tested", ESNRP_BY_MATERIAL, ETestMaterialKind::ALPHA_TESTED, true,
                                   false, 1},
                      SRoutingCase{"by_material_plain", ESNRP_BY_MATERIAL, ETestMaterialKind::SOLID, true, false, 0},
                      SRoutingCase{"by_material_none", ESNRP_BY_MATERIAL, ETestMaterialKind::SOLID, false, false, 0},
                      SRoutingCase{"by_material_blended_as_solid", ESNRP_BY_MATERIAL, ETestMaterialKind::BLENDED, true,
                                   true, 0},
                      SRoutingCase{"transparent", ESNRP_TRANSPARENT, ETestMaterialKind::BLENDED, true, false, 2},
                      SRoutingCase{"transparent_as_solid", ESNRP_TRANSPARENT, ETestMaterialKind::BLENDED, true, true, 0},
                      SRoutingCase{"alpha_test", ESNRP_ALPHA_TEST, ETestMaterialKind::SOLID, true, false, 1},
                      SRoutingCase{"solid_blended", ESNRP_SOLID, ETestMaterialKind::BLENDED, true, false, 0}),
    [](const ::testing::TestParamInfo<SRoutingCase>& info) { return std::string(info.param.Name); });

TEST_F(SceneManagerTest, WithTransparentAsSolidTransparentNodesSortByLayerNotDistance) {
  manager->setTransparentAsSolid(true);
  const video::CMaterialPtr glass = material("glass", ETestMaterialKind::BLENDED);
  add("near, layer 2", ESNRP_TRANSPARENT, glass, core::vector3df(0.0f, 0.0f, -1.0f), 2);
  add("far, layer 1", ESNRP_TRANSPARENT, glass, core::vector3df(0.0f, 0.0f, -90.0f), 1);
  manager->drawAll(nullptr, false, false);
  // The list sizes show that the nodes changed lists and were not merely drawn in a different
  // order.
  EXPECT_EQ(manager->getSolidList().size(), 2u);
  EXPECT_TRUE(manager->getTransparentList().empty());
  EXPECT_EQ(rendered(), (Log{"near, layer 2", "far, layer 1"}));
}

TEST_F(SceneManagerTest, TheRenderWindowShowsTheEntryBeingRenderedAndTheNextOne) {
  const video::CMaterialPtr stone = material("stone");
  struct SSeen {
    const ISceneNode* Current;
    u32 Argument;
    s32 Key;
    const ISceneNode* Next;
    u32 NextArgument;
  };
  std::vector<SSeen> seen;
  std::vector<CTestSceneNodePtr> nodes;
  for (s32 i = 0; i < 3; ++i) {
    const std::string name = "node " + std::to_string(i);
    // Layers 3, 2 and 1 make the render order equal to the creation order, because the higher
    // layer renders first. That lets the checks below use one index for both.
    CTestSceneNodePtr node = add(name.c_str(), ESNRP_SOLID, stone, core::vector3df(0.0f, 0.0f, -1.0f), 3 - i);
    node->Argument = 7 + static_cast<u32>(i);
    // The callback runs inside drawAll, the only time when the manager has a current node. It
    // captures locals by reference, so no frame may be drawn with these nodes after the test ends.
    node->OnRender = [&](CTestSceneNode&) {
      // Zeroed first, so that an output the manager does not write reads as 0 and not as garbage.
      SSeen entry{};
      entry.Current = manager->getCurrentRenderedNode(&entry.Argument, &entry.Key);
      entry.Next = manager->getNextRenderedNode(&entry.NextArgument);
      seen.push_back(entry);
    };
    nodes.push_back(node);
  }
  manager->drawAll();
  ASSERT_EQ(seen.size(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].Current, nodes[i].get());
    EXPECT_EQ(seen[i].Argument, 7 + i);
    // The key reported for a solid entry is the layer it was registered with: 3, 2, 1.
    EXPECT_EQ(seen[i].Key, static_cast<s32>(3 - i));
    EXPECT_EQ(nodes[i]->LastArgument, 7 + i);
    if (i < 2) {
      EXPECT_EQ(seen[i].Next, nodes[i + 1].get());
      EXPECT_EQ(seen[i].NextArgument, 8 + i);
    } else {
      // The last entry has no successor. Its NextArgument is left unchecked, because it has no
      // meaning without a next node.
      EXPECT_EQ(seen[i].Next, nullptr);
    }
  }
  // Once the frame is over the window is closed, and both queries return null again.
  EXPECT_EQ(manager->getCurrentRenderedNode(), nullptr);
  EXPECT_EQ(manager->getNextRenderedNode(), nullptr);
}

TEST_F(SceneManagerTest, ReusedListsDrawTheSameNodesWithoutTheCullers) {
  add("solid", ESNRP_SOLID, material("stone"));
  add("light", ESNRP_LIGHT);
  manager->drawAll(nullptr, false, false);
  const Log first = rendered();
  ASSERT_EQ(culler->CullCalls, 1u);
  log.clear();
  manager->drawAll(nullptr, true, false);
  EXPECT_EQ(rendered(), first);
  // The count stays at one, so the second frame was drawn from the stored lists without a new
  // walk.
  EXPECT_EQ(culler->CullCalls, 1u);
}

TEST_F(SceneManagerTest, RegistrationsAboveTheLastPassAreRefused) {
  const CTestSceneNodePtr node = add("node", ESNRP_SOLID);
  video::CMaterialPtr none;
  for (u32 pass : {11u, 12u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(pass);
    EXPECT_FALSE(manager->registerNode(node.get(), nullptr, none, 0, pass, nullptr, NO_LAYER_OVERRIDE));
  }
  // The same node with the same arguments is accepted for a valid pass, which shows that the
  // refusals above came from the pass number alone.
  EXPECT_TRUE(manager->registerNode(node.get(), nullptr, none, 0, ESNRP_PRE_VIEW, nullptr, NO_LAYER_OVERRIDE));
  EXPECT_FALSE(manager->registerNodeSecondary(node.get(), nullptr, none, 0, ESNRP_SOLID, nullptr, NO_LAYER_OVERRIDE));
}

TEST_F(SceneManagerTest, NodesWithoutRenderDelegateAreReportedAndSkipped) {
  // Layers 2, 1 and 0 put the node without a delegate between the other two. "after" then appears
  // only if rendering carries on past the faulty entry.
  add("before", ESNRP_SOLID, nullptr, core::vector3df(0.0f, 0.0f, -1.0f), 2);
  const CTestSceneNodePtr bare = add("bare", ESNRP_SOLID, nullptr, core::vector3df(0.0f, 0.0f, -1.0f), 1);
  add("after", ESNRP_SOLID, nullptr, core::vector3df(0.0f, 0.0f, -1.0f), 0);

  // Registered while it had a delegate, rendered without one.
  manager->drawInit(driver.get());
  manager->setupCamera();
  manager->registerSceneNodes(static_cast<ISceneNode*>(nullptr));
  // Taken away between registration and rendering, so the entry is already in the solid list and
  // the render loop itself has to notice the missing delegate.
  bare->setRenderable(nullptr);
  manager->renderLists(driver.get(), true);
  EXPECT_EQ(rendered(), (Log{"before", "after"}));
  EXPECT_EQ(asserts.count("has no render delegate"), 1);

  // Not registered at all: the walk reports it and leaves its subtree.
  log.clear();
  // A full frame registers everything again. This time the delegate is missing during the walk, so
  // the second report comes from registration and the node does not enter a list.
  manager->drawAll();
  EXPECT_EQ(rendered(), (Log{"before", "after"}));
  EXPECT_EQ(asserts.count("has no render delegate"), 2);

  video::CMaterialPtr none;
  EXPECT_FALSE(manager->registerNode(nullptr, nullptr, none, 0, ESNRP_SOLID, nullptr, NO_LAYER_OVERRIDE));
}

TEST_F(SceneManagerTest, ANullRegistrableNodeIsReportedAndNeverCalled) {
  CLoggingRegistrableNode first("first", log);
  CLoggingRegistrableNode second("second", log);
  manager->addRegistrableMeshSceneNode(nullptr);
  EXPECT_EQ(asserts.count("You need to add only a valid RegisterMeshSceneNode."), 1);
  manager->addRegistrableMeshSceneNode(&first);
  manager->addRegistrableMeshSceneNode(&second);
  // Adding the same node twice is allowed and makes two entries, here first, second, first.
  manager->addRegistrableMeshSceneNode(&first);
  // Only the first entry goes.
  manager->removeRegistrableMeshSceneNode(&first);
  manager->removeRegistrableMeshSceneNode(nullptr);
  EXPECT_EQ(asserts.count("You need to remove only a valid RegisterMeshSceneNode."), 1);
  manager->drawAll();
  // After one removal, second and first remain, in that order. Had both entries of the first node
  // gone, its drawInit line would be missing.
  EXPECT_EQ(log, (Log{"drawInit second", "drawInit first", "cull after 1 view entries"}));
  manager->removeRegistrableMeshSceneNode(&second);
  manager->removeRegistrableMeshSceneNode(&first);
}

TEST_F(SceneManagerTest, ShadowVolumesWithoutTheStencilShadowMaterialDrawNoOverlay) {
  // The material is reached through a static function and so is shared by the whole process. The
  // test makes sense only while nothing has set it.
  ASSERT_FALSE(CSceneManager::stencilShadowMaterial());
  add("volume", ESNRP_SHADOW_VOLUME);
  manager->drawAll();
  EXPECT_EQ(rendered(), (Log{"volume"}));
  EXPECT_EQ(asserts.count("no stencil-shadow material"), 1);
  // Even with the overlay left out, the frame must end with the full colour mask, or later draws
  // would lose channels.
  EXPECT_EQ(driver->getFramebufferState()->getColorMask(), 0xF);
  EXPECT_TRUE(driver->recordsOf(test::SSceneRecord::DRAW).empty());
}

// ---- update ----

class CAnimationCountingNode : public CTestSceneNode {
 public:
  using CTestSceneNode::CTestSceneNode;
  // Counts first and then passes on to the base class, which the node still needs for its own
  // update: the quiet-subtree test reads the absolute transformation afterwards.
  void onAnimate(f32 time) override {
    ++AnimateCount;
    LastTime = time;
    CTestSceneNode::onAnimate(time);
  }
  u32 AnimateCount = 0;
  f32 LastTime = 0.0f;
};

class CPostAnimateObject : public IPostAnimateObject {
 public:
  void animate(void*, f32 delta) override { Deltas.push_back(delta); }
  std::vector<f32> Deltas;
};

TEST_F(SceneManagerTest, AGivenDeltaAdvancesTheClockWhateverTheEngineTime) {
  os::setTime(100000);
  // The starting time is read and not assumed, so the check depends only on how far the clock
  // moves.
  const f32 before = manager->getTime();
  manager->update(16.0f, false);
  EXPECT_FLOAT_EQ(manager->getTime(), before + 16.0f);
  EXPECT_FLOAT_EQ(manager->getDeltaTime(), 16.0f);
  EXPECT_EQ(manager->getFrameCount(), 1u);
}

TEST_F(SceneManagerTest, MeasuredDeltasAreClampedBetweenZeroAndFiveSeconds) {
  struct SStep {
    u32 EngineTime;
    f32 Delta;
  };
  // The engine timer is stopped, so that it stands exactly where setTime puts it and the measured
  // differences are exact.
  os::stop();
  os::setTime(1000);
  // Sets the starting point for the first measured step. Its own delta depends on the time before
  // the test and is not checked.
  manager->update();
  // From 1000 the steps measure 0 and 16. The jump to 21016 is 20000 ms and is cut to 5000, and
  // the step back to 500 would be negative and becomes 0.
  for (const SStep& step : {SStep{1000, 0.0f}, SStep{1016, 16.0f}, SStep{21016, 5000.0f}, SStep{500, 0.0f}}) {
    SCOPED_TRACE(step.EngineTime);
    os::setTime(step.EngineTime);
    manager->update();
    EXPECT_FLOAT_EQ(manager->getDeltaTime(), step.Delta);
    // Only the delta is clamped. The manager's time follows the engine time, even when it jumps
    // far ahead or goes back.
    EXPECT_FLOAT_EQ(manager->getTime(), static_cast<f32>(step.EngineTime));
  }
  // The timer is shared by the process, so it is started again for the tests that follow. The loop
  // uses EXPECT and not ASSERT, so a failed check still reaches this line.
  os::start();
}

TEST_F(SceneManagerTest, HiddenSubtreesThatAskForItAreNotAnimated) {
  boost::intrusive_ptr<CAnimationCountingNode> shown(new CAnimationCountingNode("shown", ESNRP_SOLID));
  boost::intrusive_ptr<CAnimationCountingNode> hidden(new CAnimationCountingNode("hidden", ESNRP_SOLID));
  boost::intrusive_ptr<CAnimationCountingNode> below(new CAnimationCountingNode("below", ESNRP_SOLID));
  manager->getRootSceneNode()->addChild(shown.get());
  manager->getRootSceneNode()->addChild(hidden.get());
  hidden->addChild(below.get());
  hidden->setVisible(false);
  // The flag has to be set on a new node without any help; otherwise the first half of the test
  // would prove nothing.
  ASSERT_NE(hidden->getFlags() & ESNF_SKIP_HIDDEN, 0u);

  manager->update(16.0f, false);
  EXPECT_EQ(shown->AnimateCount, 1u);
  EXPECT_FLOAT_EQ(shown->LastTime, 16.0f);
  EXPECT_EQ(hidden->AnimateCount, 0u);
  EXPECT_EQ(below->AnimateCount, 0u);

  // Without the flag the hidden node animates, with its subtree.
  hidden->setFlags(hidden->getFlags() & ~ESNF_SKIP_HIDDEN);
  manager->update(16.0f, false);
  EXPECT_EQ(hidden->AnimateCount, 1u);
  // `below` was not hidden itself. It counts as hidden through its parent, so clearing the flag on
  // the parent alone does not bring it back.
  EXPECT_EQ(below->AnimateCount, 0u);  // its own flag still skips it
}

TEST_F(SceneManagerTest, ParallelAnimationAnimatesEveryChildSubtree) {
  boost::intrusive_ptr<CAnimationCountingNode> a(new CAnimationCountingNode("a", ESNRP_SOLID));
  boost::intrusive_ptr<CAnimationCountingNode> b(new CAnimationCountingNode("b", ESNRP_SOLID));
  manager->getRootSceneNode()->addChild(a.get());
  a->addChild(b.get());
  EXPECT_FALSE(manager->getParallelAnimation());
  // The counters are plain integers and are read as soon as update returns. The test therefore
  // relies on each node being animated by one thread only and on the work being finished before
  // update comes back.
  manager->setParallelAnimation(true);
  manager->update(8.0f, false);
  EXPECT_EQ(a->AnimateCount, 1u);
  // `b` is not a direct child of the root. It is reached through the subtree of `a`, and exactly
  // once.
  EXPECT_EQ(b->AnimateCount, 1u);
  EXPECT_FLOAT_EQ(b->LastTime, 8.0f);
}

// Off by default, every node animates at every update; on, a node animates
// again only after a change gives it work.
TEST_F(SceneManagerTest, SkippingQuietSubtreesAnimatesOnlyNodesWithWork) {
  boost::intrusive_ptr<CAnimationCountingNode> still(new CAnimationCountingNode("still", ESNRP_SOLID));
  boost::intrusive_ptr<CAnimationCountingNode> moved(new CAnimationCountingNode("moved", ESNRP_SOLID));
  manager->getRootSceneNode()->addChild(still.get());
  manager->getRootSceneNode()->addChild(moved.get());
  EXPECT_FALSE(manager->getQuietSubtreesSkipped());
  manager->update(8.0f, false);
  manager->update(8.0f, false);
  EXPECT_EQ(still->AnimateCount, 2u);
  EXPECT_EQ(moved->AnimateCount, 2u);

  manager->setQuietSubtreesSkipped(true);
  manager->update(8.0f, false);
  manager->update(8.0f, false);
  // Two updates add only one animation: the nodes still have work at the first update after the
  // switch and are quiet at the second.
  EXPECT_EQ(still->AnimateCount, 3u);
  EXPECT_EQ(moved->AnimateCount, 3u);
  moved->setPosition(core::vector3df(0.0f, 1.0f, 0.0f));
  manager->update(8.0f, false);
  EXPECT_EQ(still->AnimateCount, 3u);
  // The change of position gives this node work again, while its sibling stays at 3.
  EXPECT_EQ(moved->AnimateCount, 4u);
  EXPECT_EQ(moved->getAbsoluteTransformation().getTranslation(), core::vector3df(0.0f, 1.0f, 0.0f));
}

TEST_F(SceneManagerTest, ThePostAnimateQueueRunsOnceAndEmpties) {
  boost::intrusive_ptr<CPostAnimateObject> object(new CPostAnimateObject);
  manager->queuePostAnimate(object);
  manager->update(16.0f, false);
  manager->update(20.0f, false);
  // The 20 of the second update is missing, so the queue was emptied after the first run and the
  // object was not called again.
  EXPECT_EQ(object->Deltas, (std::vector<f32>{16.0f}));
}

TEST_F(SceneManagerTest, UpdateResetsTheSimulatedUpdateStep) {
  // The update manager is a singleton, so a step left here would reach other tests as well. A
  // value other than zero is set first, so that the reset is visible.
  CSceneUpdateManager::getInstance().setSimulatedUpdateTimeStep(0.5f);
  manager->update(16.0f, false);
  EXPECT_EQ(CSceneUpdateManager::getInstance().getSimulatedUpdateTimeStep(), 0.0f);
}

// ---- factories, lookups, attributes ----

class CEmptyOverridingFactory : public ISceneNodeFactory {
 public:
  ISceneNodePtr createNodeByName(const char* typeName, ISceneNode* parent) override {
    if (std::string(typeName) != "empty") return nullptr;
    // The id 42 marks nodes made by this factory, as the built-in one gives id 0. Passing the
    // parent to the constructor is what attaches the node.
    ISceneNodePtr node(new CEmptySceneNode(42, parent));
    return node;
  }
  ISceneNodePtr createNode(u32, ISceneNode*) override { return nullptr; }
  u32 getTypeCount() const override { return 1; }
  u32 getTypeAt(u32) const override { return ESNT_EMPTY; }
  // The upper-case name tells this factory's answer from the built-in "empty" for the same type.
  const char* getTypeName(u32 type) const override { return type == ESNT_EMPTY ? "EMPTY" : nullptr; }
  const char* getTypeNameAt(u32) const override { return "EMPTY"; }
};

TEST_F(SceneManagerTest, AddSceneNodeAsksTheNewestFactoryFirst) {
  const ISceneNodePtr empty = manager->addSceneNode("empty");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->getType(), ESNT_EMPTY);
  EXPECT_EQ(empty->getID(), 0);
  EXPECT_EQ(empty->getParent(), manager->getRootSceneNode());
  EXPECT_STREQ(manager->getTypeName(ESNT_EMPTY), "empty");
  // No factory knows the name, so the result is null, and so is the type name of the unknown type
  // below.
  EXPECT_FALSE(manager->addSceneNode("teapot"));
  EXPECT_EQ(manager->getTypeName(MakeNodeType('t', 'e', 'a', 'p')), nullptr);

  // The test hands over the new factory and does not delete it. From here it is asked first, both
  // for creating "empty" and for the type's name.
  manager->addSceneNodeFactory(new CEmptyOverridingFactory);
  const ISceneNodePtr overridden = manager->addSceneNode("empty", empty.get());
  ASSERT_TRUE(overridden);
  EXPECT_EQ(overridden->getID(), 42);
  EXPECT_EQ(overridden->getParent(), empty.get());
  EXPECT_STREQ(manager->getTypeName(ESNT_EMPTY), "EMPTY");
}

TEST_F(SceneManagerTest, LookupsStartAtTheRootAndIgnoreCase) {
  const ISceneNodePtr child = manager->addSceneNode("empty");
  child->setName("Lantern");
  child->setID(17);
  EXPECT_EQ(manager->findNodeByName("lANTERN"), child);
  // The root itself is part of the search and not just its children.
  EXPECT_EQ(manager->findNodeByName("scene manager root").get(), manager->getRootSceneNode());
  EXPECT_EQ(manager->findNodeById(17), child);
  // The start node is tested too, so a search for any type returns the node it starts from.
  EXPECT_EQ(manager->findNodeByType(ESNT_ANY, child.get()), child);
  EXPECT_EQ(manager->findNodeByType(ESNT_CAMERA), camera);
  // Only the subtree of the start node is searched. "Lantern" is a sibling of the camera, so it is
  // not found from there.
  EXPECT_FALSE(manager->findNodeByName("lantern", camera.get()));
  std::vector<ISceneNodePtr> empties;
  manager->collectNodesOfType(ESNT_EMPTY, empties);
  EXPECT_EQ(empties, std::vector<ISceneNodePtr>{child});
}

TEST_F(SceneManagerTest, AttributesCarryTheRootsNameIdAndTheAmbientLight) {
  ISceneNode* root = manager->getRootSceneNode();
  manager->setAmbientLight(video::SColorf(0.25f, 0.5f, 0.75f, 1.0f));
  boost::intrusive_ptr<io::CAttributes> attributes(new io::CAttributes);
  manager->serializeAttributes(attributes.get());
  EXPECT_EQ(attributes->getAttributeAsString("Name"), "Scene Manager Root");
  EXPECT_EQ(attributes->getAttributeAsInt("Id"), -1);
  EXPECT_FLOAT_EQ(attributes->getAttributeAsColorf("AmbientLight").g, 0.5f);

  root->setPosition(core::vector3df(5.0f, 5.0f, 5.0f));
  root->setScale(core::vector3df(2.0f, 2.0f, 2.0f));
  root->setVisible(false);
  root->setIsDebugObject(true);
  boost::intrusive_ptr<io::CAttributes> empty(new io::CAttributes);
  // Reading from an empty set does not leave the values as they are. Each missing entry falls back
  // to its default, so the id becomes 0 although the root started with -1, and the scale becomes 1
  // and not 0.
  manager->deserializeAttributes(empty.get());
  EXPECT_STREQ(root->getName(), "");
  EXPECT_EQ(root->getID(), 0);
  EXPECT_EQ(root->getPosition(), core::vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(root->getScale(), core::vector3df(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(root->isVisible());
  EXPECT_FALSE(root->isDebugObject());
  EXPECT_EQ(root->getAutomaticCulling(), 0u);
  EXPECT_EQ(root->getAbsoluteTransformation(), core::matrix4());
}

TEST_F(SceneManagerTest, ClearRemovesTheNodesButKeepsRootCameraAndFactories) {
  manager->addSceneNode("empty");
  manager->clear();
  // The fixture's camera was a child of the root and is detached as well, yet it stays the active
  // camera, which the next check confirms.
  EXPECT_TRUE(manager->getRootSceneNode()->getChildren().empty());
  EXPECT_EQ(manager->getActiveCamera(), camera);
  EXPECT_TRUE(manager->addSceneNode("empty"));
}

// ---- shadow receivers ----

class CRecordingShadowTarget : public IShadowReceiverTarget {
 public:
  CRecordingShadowTarget(u8 kind, s32 passes) : mKind(kind), mPasses(passes) {}
  u8 getKind() const override { return mKind; }
  s32 getPassCount() const override { return mPasses; }
  void beginPass(s32 pass) override { Calls.push_back("pass " + std::to_string(pass)); }
  void begin(video::IVideoDriver*) override { Calls.push_back("begin"); }
  void setup(video::IVideoDriver*) override {
    Calls.push_back("setup");
    // Element 0 is the horizontal scale of the projection, and mirroring flips its sign. Sampling
    // it in setup records what the camera holds at the moment a pass is about to render.
    if (Camera) SeenProjection.push_back(Camera->getProjectionMatrix()[0]);
  }
  void end(video::IVideoDriver*) override { Calls.push_back("end"); }
  Log Calls;
  std::vector<f32> SeenProjection;

 private:
  u8 mKind;
  s32 mPasses;
};

TEST_F(SceneManagerTest, ShadowReceiversRenderOncePerPassThroughAMirroredCopyOfTheTargetCamerasProjection) {
  CCameraSceneNodePtr lightCamera(new CCameraSceneNode(-1, core::vector3df(0.0f, 10.0f, 0.0f)));
  manager->getRootSceneNode()->addChild(lightCamera.get());
  const f32 own = lightCamera->getProjectionMatrix()[0];
  // With a zero here, the mirrored and the original value would be equal and the checks below
  // could not tell them apart.
  ASSERT_GT(own, 0.0f);
  CRecordingShadowTarget target(0, 3);
  target.Camera = lightCamera;
  target.ClearColor = video::SColor(255, 10, 20, 30);
  manager->getShadowReceiverTargets().push_back(&target);
  const CTestSceneNodePtr receiver = add("receiver", ESNRP_SHADOW_RECEIVER);
  // Differs from the target's clear colour, so the last check can show that the driver's own
  // colour is put back.
  driver->setClearColor(video::SColor(255, 1, 2, 3));

  manager->drawAll();

  EXPECT_EQ(target.Calls, (Log{"begin", "pass 0", "setup", "pass 1", "setup", "pass 2", "setup", "end"}));
  // One receiver, rendered once in each of the three passes.
  EXPECT_EQ(receiver->RenderCount, 3u);
  EXPECT_TRUE(manager->getShadowReceiverList().empty());
  // Every pass sees the mirrored projection; the camera gets its own back.
  EXPECT_EQ(target.SeenProjection, (std::vector<f32>{-own, -own, -own}));
  EXPECT_FLOAT_EQ(lightCamera->getProjectionMatrix()[0], own);
  EXPECT_EQ(manager->getActiveCamera(), camera);
  EXPECT_EQ(driver->getFramebufferState()->ClearColor, video::SColor(255, 1, 2, 3));
}

TEST_F(SceneManagerTest, ShadowReceiverTargetsOfOtherKindsRenderIntoTheCurrentTargetOrAreSkipped) {
  CRecordingShadowTarget single(3, 5);
  CRecordingShadowTarget skipped(IShadowReceiverTarget::SKIP, 1);
  CRecordingShadowTarget unknown(7, 1);
  // All three targets have a camera, so being left out can only come from their kind.
  single.Camera = skipped.Camera = unknown.Camera = camera;
  // The two targets that do not render come first, so the calls on `single` show that the loop
  // goes on past them.
  manager->getShadowReceiverTargets() = {&skipped, &unknown, &single};
  const CTestSceneNodePtr receiver = add("receiver", ESNRP_SHADOW_RECEIVER);
  manager->drawAll();
  EXPECT_TRUE(skipped.Calls.empty());
  EXPECT_TRUE(unknown.Calls.empty());
  // Only the unknown kind is reported; SKIP is a valid choice and passes silently.
  EXPECT_EQ(asserts.count("unknown kind"), 1);
  // For this kind setup comes before the pass, the reverse of the order in the test above, and the
  // pass count of 5 is ignored: there is a single pass, number 0.
  EXPECT_EQ(single.Calls, (Log{"begin", "setup", "pass 0", "end"}));
  EXPECT_EQ(receiver->RenderCount, 1u);
}

// ---- compile ----

class CRecordingBatchCompiler : public IBatchCompiler {
 public:
  explicit CRecordingBatchCompiler(CSceneRecordingDriver* driver) : mDriver(driver) {}
  void compileSegment(const SSegmentCompileInfo&) override {}
  void onEndOfBatch(SBatchBuffer&, SBatchContext&) override {}
  void onStartOfBatch(SBatchContext&) override {}
  // Takes a snapshot of the driver's state at the moment of the call, because what matters is the
  // order: whether the draws and the flush have already happened and whether the scene is still
  // open. Looking after compile returns could not show this.
  void finalize() override {
    ++FinalizeCount;
    FlushesAtFinalize = mDriver->callsNamed("flush").size();
    InSceneAtFinalize = mDriver->getFlags(video::EDF_IN_SCENE);
    DrawsAtFinalize = mDriver->recordsOf(test::SSceneRecord::DRAW).size();
  }
  // Names the driver that compile renders into, in place of the manager's own.
  video::IVideoDriver* getVideoDriver() override { return mDriver; }

  u32 FinalizeCount = 0;
  size_t FlushesAtFinalize = 0;
  bool InSceneAtFinalize = false;
  size_t DrawsAtFinalize = 0;

 private:
  CSceneRecordingDriver* mDriver;
};

TEST_F(SceneManagerTest, CompileRendersTheSubtreesIntoTheCompilersDriverAndFinalizesIt) {
  CSceneRecordingDriverPtr target(new CSceneRecordingDriver);
  target->SceneManager = manager.get();
  CRecordingBatchCompiler compiler(target.get());
  const ISceneNodePtr group = manager->addSceneNode("empty");
  const CTestSceneNodePtr glass(new CTestSceneNode("glass", ESNRP_BY_MATERIAL, material("glass", ETestMaterialKind::BLENDED), &log));
  group->addChild(glass.get());
  // A sibling of the compiled group. It would render in a normal frame, so its absence shows that
  // only the given subtrees are walked.
  add("outside", ESNRP_SOLID, material("stone"));

  manager->compile(SSceneNodeArray{group}, &compiler);

  EXPECT_EQ(compiler.FinalizeCount, 1u);
  EXPECT_EQ(compiler.FlushesAtFinalize, 1u);
  EXPECT_EQ(target->callsNamed("flush")[0].Mask, 1u);
  EXPECT_TRUE(compiler.InSceneAtFinalize);
  // The scene was open during finalize and is closed by the time compile returns.
  EXPECT_FALSE(target->getFlags(video::EDF_IN_SCENE));
  EXPECT_EQ(compiler.DrawsAtFinalize, 1u);
  // The blended node went to the solid list; nothing else of the scene came.
  EXPECT_EQ(rendered(), (Log{"glass"}));
  EXPECT_EQ(target->drawnNodes(), (std::vector<const ISceneNode*>{glass.get()}));
  // compile works with a changed setting and a different driver for its duration. Both must be
  // back to their old values, or the next ordinary frame would sort blended nodes as solid or draw
  // into the wrong driver.
  EXPECT_FALSE(manager->getTransparentAsSolid());
  EXPECT_EQ(manager->getCurrentDriver(), driver.get());
  EXPECT_TRUE(driver->Records.empty());
  target->SceneManager = nullptr;
}

}  // namespace
}  // namespace orvane::scene
