// The editor's scene-graph helpers over small node trees: refreshing world
// matrices, projecting to the screen and drawing through the render device,
// finding nodes, replacing mesh flags, index checks and collada boxes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "typedSceneNode.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/IMesh.h"
#include "orvane/video/CNullDriver.h"
#include "testSupport.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::matrix4;
using orvane::core::rect;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::scene::CEmptySceneNode;
using orvane::scene::CEmptySceneNodePtr;
using orvane::scene::CCameraSceneNode;
using orvane::scene::CCameraSceneNodePtr;
using orvane::scene::CLightSceneNode;
using orvane::scene::CSimpleMesh;
using orvane::scene::CMeshBuffer;
using orvane::scene::CMeshSceneNode;
using orvane::scene::ESNF_AUTOMATIC_CULLING;
using orvane::scene::ESNT_COLLADA_MESH;
using orvane::scene::ESNT_COLLADA_MESH_VARIANT;
using orvane::scene::ESNT_COLLADA_ROOT;
using orvane::scene::ESNT_COLLADA_SKIN_MESH;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;
using orvane::video::CPrimitiveStream;
using orvane::video::SColor;

// A mesh of the kind with one buffer of that many indices.
orvane::scene::IMeshPtr MakeMesh(unsigned kind, unsigned indexCount) {
  auto* mesh = new CSimpleMesh(kind);
  // The stream gets a null index buffer, so just the count is real: enough for code that asks how
  // many indices there are, not for code that reads them.
  mesh->addMeshBuffer(new CMeshBuffer(CPrimitiveStream(nullptr, 0, indexCount, 0, 3, orvane::video::EIT_16BIT,
                                                       orvane::video::EPT_TRIANGLES)));
  // The raw pointer turns into the returned IMeshPtr here, and from then on the caller's pointer
  // keeps the mesh alive.
  return mesh;
}

// Hands back a raw pointer. With a null parent nothing else holds the new node, so the caller has
// to put it into a smart pointer, as the AddColladaMeshBoxes test does.
CMeshSceneNode* AddMeshNode(ISceneNode* parent, const aabbox3df& box, const vector3df& position,
                            unsigned kind = 0, uint32_t type = ESNT_COLLADA_MESH) {
  // Zero indices: meshes built here carry a box and a kind but count as unindexed.
  const orvane::scene::IMeshPtr mesh = MakeMesh(kind, 0);
  mesh->setBoundingBox(box);
  auto* node = new CMeshSceneNode(mesh, parent, -1, type);
  // This sets the relative position alone. The world matrix follows at the next refresh, so tests
  // that compare world boxes refresh after building their tree.
  node->setPosition(position);
  return node;
}

ISceneNode* AddNamed(ISceneNode* parent, const std::string& name) {
  auto* node = new CEmptySceneNode(-1, parent);
  node->setName(name);
  return node;
}

// The refresh starts at the middle of a three-level chain, so one call shows both directions: up
// to the root and down to the grandchild. Each level moves along its own axis, which makes a
// missing parent matrix visible: 10 in x, then 5 in y, then 1 in z add up to (10, 5, 1).
TEST(SceneUtils, RefreshAbsoluteTransformationsRefreshesAncestorsAloneThenTheSubtree) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  ISceneNode* node = new CEmptySceneNode(-1, root.get());
  ISceneNode* grandchild = new CEmptySceneNode(-1, node);
  ISceneNode* sibling = new CEmptySceneNode(-1, root.get());
  root->setPosition(vector3df(10.0f, 0.0f, 0.0f));
  node->setPosition(vector3df(0.0f, 5.0f, 0.0f));
  grandchild->setPosition(vector3df(0.0f, 0.0f, 1.0f));
  // A position other than zero, so that a refresh reaching the sibling would change its matrix
  // from identity.
  sibling->setPosition(vector3df(0.0f, 0.0f, 7.0f));

  RefreshAbsoluteTransformations(node);

  EXPECT_EQ(root->getAbsoluteTransformation().getTranslation(), vector3df(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(node->getAbsoluteTransformation().getTranslation(), vector3df(10.0f, 5.0f, 0.0f));
  EXPECT_EQ(grandchild->getAbsoluteTransformation().getTranslation(), vector3df(10.0f, 5.0f, 1.0f));
  // Ancestors are refreshed alone: the rest of the tree keeps its old matrices.
  EXPECT_TRUE(sibling->getAbsoluteTransformation().isIdentity());

  // A null node is accepted; the check is that the call returns.
  RefreshAbsoluteTransformations(nullptr);
}

// A camera at the origin looking down -z whose projection keeps x and y and
// puts the distance in front of it into w.
CCameraSceneNodePtr MakeCamera() {
  CCameraSceneNodePtr camera(new CCameraSceneNode());
  matrix4 projection;
  // With elements 11 and 15 at -1 and 0, w becomes -z instead of the constant 1: a point at z = -5
  // gets w = 5, one at z = 3 gets w = -3 and lies behind the camera.
  projection[11] = -1.0f;
  projection[15] = 0.0f;
  camera->setProjectionMatrix(projection, false);
  return camera;
}

// Each test builds its own render device in a fresh folder (the framework
// rotates "log.txt" in the working directory), with a null driver whose
// viewport is 800 x 600 and a scene manager without a camera.
class SceneUtilsDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // The count of 1 matches mArgv, which holds one argument and the closing null.
    mDevice = new CMainOrvaneDevice(1, mArgv);
    mDriver = new orvane::video::CNullDriver(nullptr);
    // The projection tests rely on this size: the middle of the screen is (400, 300), and half the
    // width and half the height scale the projected x and y.
    mDriver->onResize(orvane::core::dimension2d<orvane::s32>(800, 600));
    mDevice->SetVideoDriver(mDriver);
    mDevice->SetSceneManager(new orvane::scene::CSceneManager());
  }
  // Runs before the fixture's members are destroyed, so the device goes while its folder still
  // exists and is still the working directory.
  void TearDown() override { delete mDevice; }

  // Declared before mWorkingDirectory on purpose: members are built in this order and destroyed in
  // reverse, so the folder exists before it is entered and is left before it is removed.
  lanthorn::test::ScopedTempDir mFolder{"lanthorn-sceneutils"};
  lanthorn::test::ScopedWorkingDirectory mWorkingDirectory{mFolder.path()};
  // A writable array, because argv takes char pointers and a string literal is const. Eight
  // letters and the terminator make 9.
  char mArg0[9] = "lanthorn";
  char* mArgv[2] = {mArg0, nullptr};
  CMainOrvaneDevice* mDevice = nullptr;
  orvane::video::CNullDriverPtr mDriver;
};

TEST_F(SceneUtilsDevice, ProjectToScreenMapsPointsInFrontOfTheCamera) {
  const CCameraSceneNodePtr camera = MakeCamera();
  struct Case {
    vector3df position;
    bool projected;
    vector2df screen;
  };
  // Screen x is 400 + 400 * x / w and screen y is 300 - 300 * y / w, as y points up in the world
  // and down on the screen. For (1, 0.5, -2), w is 2, so x = 400 + 400 * 0.5 = 600 and y = 300 -
  // 300 * 0.25 = 225. The third point lands on the left edge, at x = 0.
  const Case cases[] = {
      {{0.0f, 0.0f, -5.0f}, true, {400.0f, 300.0f}},
      {{1.0f, 0.5f, -2.0f}, true, {600.0f, 225.0f}},
      {{-2.0f, -1.0f, -2.0f}, true, {0.0f, 450.0f}},
      {{0.0f, 0.0f, 3.0f}, false, {}},     // behind the camera
      {{1.0f, 1.0f, 0.0f}, false, {}},     // in the camera's plane
      {{0.0f, 0.0f, -0.005f}, false, {}},  // closer than w = 0.01
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position.X << "," << c.position.Y << "," << c.position.Z);
    // A marker that no projected case yields, so the else branch can tell that a refused point
    // leaves the output untouched.
    vector2df screen(-1.0f, -1.0f);
    // ASSERT rather than EXPECT: after a wrong return value the coordinates below would mean
    // nothing.
    ASSERT_EQ(ProjectToScreen(c.position, screen, camera.get()), c.projected);
    if (c.projected) {
      EXPECT_FLOAT_EQ(screen.X, c.screen.X);
      EXPECT_FLOAT_EQ(screen.Y, c.screen.Y);
    } else {
      EXPECT_EQ(screen, vector2df(-1.0f, -1.0f));
    }
  }
}

TEST_F(SceneUtilsDevice, ProjectToScreenAppliesTheViewBeforeTheProjection) {
  const CCameraSceneNodePtr camera = MakeCamera();
  // The eye at z = 10 looking at the origin: the view moves the world by -10.
  camera->setPosition(vector3df(0.0f, 0.0f, 10.0f));
  camera->setTarget(vector3df(0.0f));
  // The order matters: setPosition leaves the world matrix as it was, so it is refreshed first and
  // the view and frustum are rebuilt after it.
  camera->refreshAbsoluteTransformation();
  camera->updateViewAndFrustum();
  vector2df screen;
  // The view turns z = 5 into 5 - 10 = -5, so w is 5 and x / w is 1, the right edge at 800.
  // Without the view the point would have w = -5 and be refused.
  ASSERT_TRUE(ProjectToScreen(vector3df(5.0f, 0.0f, 5.0f), screen, camera.get()));
  EXPECT_FLOAT_EQ(screen.X, 800.0f);
  EXPECT_FLOAT_EQ(screen.Y, 300.0f);
  // One unit behind the eye: 11 - 10 = 1 gives w = -1.
  EXPECT_FALSE(ProjectToScreen(vector3df(0.0f, 0.0f, 11.0f), screen, camera.get()));
}

TEST_F(SceneUtilsDevice, ProjectToScreenTakesTheActiveCameraWhenGivenNone) {
  vector2df screen;
  // The scene manager exists but has no active camera yet, so there is nothing to project with.
  EXPECT_FALSE(ProjectToScreen(vector3df(0.0f, 0.0f, -1.0f), screen));

  // The pointer from MakeCamera is a temporary, so the scene manager's own reference is what keeps
  // the camera alive for the next call.
  mDevice->GetSceneManager()->setActiveCamera(MakeCamera());
  ASSERT_TRUE(ProjectToScreen(vector3df(1.0f, 0.5f, -2.0f), screen));
  EXPECT_FLOAT_EQ(screen.X, 600.0f);
  EXPECT_FLOAT_EQ(screen.Y, 225.0f);

  // Without a scene manager there is no active camera to ask for, and the call has to fail rather
  // than reach through null.
  mDevice->SetSceneManager(nullptr);
  EXPECT_FALSE(ProjectToScreen(vector3df(0.0f, 0.0f, -1.0f), screen));
}

TEST(SceneUtils, ProjectToScreenAndDrawNeedTheRenderDevice) {
  // Deliberately without the fixture. The precondition holds only if earlier tests in the process
  // deleted their devices, as TearDown does.
  ASSERT_EQ(CMainOrvaneDevice::GetSingleton(), nullptr);
  const CCameraSceneNodePtr camera = MakeCamera();
  vector2df screen;
  EXPECT_FALSE(ProjectToScreen(vector3df(0.0f, 0.0f, -1.0f), screen, camera.get()));
  // There is no result to compare; the test is that drawing without a device returns quietly.
  Draw2DRectangle(SColor(255, 1, 2, 3), rect<orvane::s32>(0, 0, 4, 4));
}

// Keeps every 2D rectangle it is asked to draw.
class CRectangleRecorder : public orvane::video::CNullDriver {
 public:
  CRectangleRecorder() : CNullDriver(nullptr) {}
  struct SCall {
    rect<orvane::s32> position, clip;
    // In the order left up, right up, left down, right down, as draw2DRectangle fills them in.
    SColor colors[4];
  };
  void draw2DRectangle(const rect<orvane::s32>& position, const rect<orvane::s32>& clip, SColor leftUp,
                       SColor rightUp, SColor leftDown, SColor rightDown) override {
    calls.push_back({position, clip, {leftUp, rightUp, leftDown, rightDown}});
  }
  std::vector<SCall> calls;
};

TEST_F(SceneUtilsDevice, Draw2DRectangleFillsTheRectangleInOneColour) {
  // The test keeps its own reference, so the recorded calls can still be read after the device
  // lets go of the driver below.
  boost::intrusive_ptr<CRectangleRecorder> recorder(new CRectangleRecorder());
  mDevice->SetVideoDriver(recorder);
  const SColor color(128, 255, 64, 0);
  Draw2DRectangle(color, rect<orvane::s32>(10, 20, 30, 45));

  ASSERT_EQ(recorder->calls.size(), 1u);
  const CRectangleRecorder::SCall& call = recorder->calls[0];
  EXPECT_EQ(call.position, rect<orvane::s32>(10, 20, 30, 45));
  // The clip equals the rectangle itself, so nothing of it is cut off.
  EXPECT_EQ(call.clip, call.position);
  for (const SColor& corner : call.colors) EXPECT_EQ(corner, color);

  mDevice->SetVideoDriver(nullptr);
  Draw2DRectangle(color, rect<orvane::s32>(0, 0, 1, 1));
  // Still the one call from before: with no driver set, the second rectangle is dropped.
  EXPECT_EQ(recorder->calls.size(), 1u);
}

TEST(SceneUtils, FindSceneNodeByNameIsExactAndDepthFirst) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  root->setName("root");
  ISceneNode* first = AddNamed(root.get(), "a");
  // Three levels down, yet it is found before the "target" directly under the root, because the
  // whole subtree of "a" is searched before the root's next child.
  ISceneNode* deep = AddNamed(AddNamed(first, "b"), "target");
  ISceneNode* later = AddNamed(root.get(), "target");
  AddNamed(root.get(), "Other");

  EXPECT_EQ(FindSceneNodeByName("root", root.get()), root.get());
  EXPECT_EQ(FindSceneNodeByName("target", root.get()), deep);
  // The search includes the node it starts from.
  EXPECT_EQ(FindSceneNodeByName("target", later), later);
  EXPECT_EQ(FindSceneNodeByName("TARGET", root.get()), nullptr);
  EXPECT_EQ(FindSceneNodeByName("other", root.get()), nullptr);
  EXPECT_EQ(FindSceneNodeByName("targ", root.get()), nullptr);
  EXPECT_EQ(FindSceneNodeByName("a", nullptr), nullptr);
}

TEST(SceneUtils, FindLightNodeTakesTheFirstLightInChildOrder) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  ISceneNode* group = new CEmptySceneNode(-1, root.get());
  EXPECT_EQ(FindLightNode(root.get()), nullptr);

  ISceneNode* later = new CLightSceneNode(nullptr, root.get());
  // Made after the other light and deeper in the tree, yet it wins: its group is the root's first
  // child. Neither age nor depth decides.
  ISceneNode* nested = new CLightSceneNode(nullptr, new CEmptySceneNode(-1, group));
  EXPECT_EQ(FindLightNode(root.get()), nested);
  EXPECT_EQ(FindLightNode(later), later);
  EXPECT_EQ(FindLightNode(nullptr), nullptr);
}

TEST(SceneUtils, SetColladaMeshFlagsReplacesTheLowBitsOfEveryMeshInTheSubtree) {
  CEmptySceneNodePtr root(new lanthorn::test::CTypedSceneNode(ESNT_COLLADA_ROOT, nullptr, -1));
  ISceneNode* plain = new CEmptySceneNode(-1, root.get());
  std::vector<ISceneNode*> meshes;
  for (uint32_t type : {ESNT_COLLADA_MESH, ESNT_COLLADA_SKIN_MESH, ESNT_COLLADA_MESH_VARIANT})
    meshes.push_back(new lanthorn::test::CTypedSceneNode(type, plain, -1));
  // A mesh below another mesh, to show that the walk goes on beneath a node it has already
  // changed.
  meshes.push_back(AddMeshNode(meshes[0], aabbox3df(), vector3df()));
  meshes.back()->setVisible(false);
  // The bits outside the mask, taken while the node is hidden, to compare after the flags are
  // replaced.
  const uint32_t hiddenFlags = meshes.back()->getFlags() & ~ESNF_AUTOMATIC_CULLING;

  SetColladaMeshFlags(root.get(), 5);
  for (const ISceneNode* mesh : meshes) EXPECT_EQ(mesh->getFlags() & ESNF_AUTOMATIC_CULLING, 5u);
  EXPECT_EQ(root->getFlags() & ESNF_AUTOMATIC_CULLING, 0u);
  EXPECT_EQ(plain->getFlags() & ESNF_AUTOMATIC_CULLING, 0u);

  // Only the three bits change, whatever else value carries.
  SetColladaMeshFlags(root.get(), 0xFFFFFFFAu);
  for (const ISceneNode* mesh : meshes) EXPECT_EQ(mesh->getFlags() & ESNF_AUTOMATIC_CULLING, 2u);
  EXPECT_EQ(meshes.back()->getFlags() & ~ESNF_AUTOMATIC_CULLING, hiddenFlags);
  EXPECT_FALSE(meshes.back()->isTrulyVisible());
  EXPECT_TRUE(meshes[0]->isTrulyVisible());

  // Only the given subtree.
  SetColladaMeshFlags(meshes[1], 1);
  // The old value 2 is replaced, not combined: 2 | 1 would give 3.
  EXPECT_EQ(meshes[1]->getFlags() & ESNF_AUTOMATIC_CULLING, 1u);
  EXPECT_EQ(meshes[0]->getFlags() & ESNF_AUTOMATIC_CULLING, 2u);
}

TEST(SceneUtils, HasNoColladaIndicesLooksForAnIndexedMeshBuffer) {
  CEmptySceneNodePtr root(new lanthorn::test::CTypedSceneNode(ESNT_COLLADA_ROOT, nullptr, -1));
  EXPECT_TRUE(HasNoColladaIndices(root.get()));
  ISceneNode* group = new CEmptySceneNode(-1, root.get());
  new CMeshSceneNode(MakeMesh(0, 0), group);
  new lanthorn::test::CTypedSceneNode(ESNT_COLLADA_MESH, group, -1);  // a mesh node without a mesh
  // Indices in a node that is not a collada mesh do not count.
  new CMeshSceneNode(MakeMesh(0, 36), group, -1, orvane::scene::ESNT_EMPTY);
  // None of the three nodes counts: one mesh has zero indices, one node has no mesh at all, and
  // one has 36 indices but the wrong type.
  EXPECT_TRUE(HasNoColladaIndices(root.get()));

  auto* indexed = new CSimpleMesh();
  // An empty buffer comes first, so the check has to look past it to find the three indices in the
  // second.
  indexed->addMeshBuffer(new CMeshBuffer());
  indexed->addMeshBuffer(new CMeshBuffer(
      CPrimitiveStream(nullptr, 0, 3, 0, 3, orvane::video::EIT_16BIT, orvane::video::EPT_TRIANGLES)));
  auto* deep = new CMeshSceneNode(indexed, new CEmptySceneNode(-1, group), -1, ESNT_COLLADA_SKIN_MESH);
  EXPECT_FALSE(HasNoColladaIndices(root.get()));
  EXPECT_FALSE(HasNoColladaIndices(deep));
  // Null counts as a tree without indices, so the answer is true, not an error.
  EXPECT_TRUE(HasNoColladaIndices(nullptr));
}

TEST(SceneUtils, GetSceneNodeBoxOfAColladaRootJoinsItsVisibleMeshes) {
  CEmptySceneNodePtr root(new lanthorn::test::CTypedSceneNode(ESNT_COLLADA_ROOT, nullptr, -1));
  // The root is moved so that a mesh's world box differs from its box relative to the root.
  root->setPosition(vector3df(10.0f, 0.0f, 0.0f));
  root->setBoundingBox(aabbox3df(-100.0f, -100.0f, -100.0f, 100.0f, 100.0f, 100.0f));
  // A visible mesh: its box is carried through its world matrix.
  AddMeshNode(root.get(), aabbox3df(1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f), vector3df(0.0f, 0.0f, 5.0f));
  // Kind 1 keeps its box as it is, whatever its matrix.
  AddMeshNode(root.get(), aabbox3df(3.0f, 3.0f, 3.0f, 4.0f, 4.0f, 4.0f), vector3df(100.0f, 0.0f, 0.0f), 1,
              ESNT_COLLADA_SKIN_MESH);
  // Hidden meshes, and every mesh below a hidden node, are left out.
  AddMeshNode(root.get(), aabbox3df(-50.0f, -50.0f, -50.0f, 50.0f, 50.0f, 50.0f), vector3df())
      ->setVisible(false);
  // The mesh below is itself visible, so what leaves it out is the hidden parent.
  ISceneNode* hiddenGroup = new CEmptySceneNode(-1, root.get());
  hiddenGroup->setVisible(false);
  AddMeshNode(hiddenGroup, aabbox3df(-50.0f, -50.0f, -50.0f, 50.0f, 50.0f, 50.0f), vector3df());
  // Nodes that are not collada meshes add nothing themselves.
  new CEmptySceneNode(-1, root.get());
  // Passing true takes the refresh down to the children, whose world matrices the boxes depend on.
  root->refreshAbsoluteTransformation(true);

  aabbox3df box;
  // The first mesh moves by (10, 0, 5) to (11, 1, 6)-(12, 2, 7); joined with the unmoved (3, 3,
  // 3)-(4, 4, 4) that gives (3, 1, 3)-(12, 4, 7). The root's own box of 100 each way plays no
  // part.
  GetSceneNodeBox(root.get(), box);
  // The first mesh replaces the starting point, so the origin is not in it.
  EXPECT_EQ(box, aabbox3df(3.0f, 1.0f, 3.0f, 12.0f, 4.0f, 7.0f));

  // A hidden root has no visible meshes: the box stays the origin point.
  root->setVisible(false);
  // The box still holds the previous result, which the call discards instead of growing.
  GetSceneNodeBox(root.get(), box);
  EXPECT_EQ(box, aabbox3df(vector3df(0.0f, 0.0f, 0.0f)));
}

TEST(SceneUtils, GetSceneNodeBoxOfOtherNodesTransformsTheirBoxExactly) {
  CEmptySceneNodePtr node(new CEmptySceneNode());
  node->setBoundingBox(aabbox3df(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f));
  node->setScale(vector3df(2.0f, 2.0f, 2.0f));
  node->setPosition(vector3df(5.0f, 0.0f, 0.0f));
  node->refreshAbsoluteTransformation();

  aabbox3df box;
  GetSceneNodeBox(node.get(), box);
  // Scale comes before position: x runs from -1 * 2 + 5 = 3 to 1 * 2 + 5 = 7, while y and z are
  // just doubled.
  EXPECT_EQ(box, aabbox3df(3.0f, -4.0f, -6.0f, 7.0f, 4.0f, 6.0f));
}

TEST(SceneUtils, AddColladaMeshBoxesReplacesAPointBoxAndGrowsAnyOther) {
  ISceneNodePtr mesh(AddMeshNode(nullptr, aabbox3df(1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f), vector3df()));
  mesh->refreshAbsoluteTransformation();

  // Minimum and maximum are the same point, which stands for an empty box. Were it joined as a
  // real one, the result would reach up to 5 instead of ending at 2.
  aabbox3df box(vector3df(5.0f, 5.0f, 5.0f));
  AddColladaMeshBoxes(mesh.get(), box);
  EXPECT_EQ(box, aabbox3df(1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f));

  // This box has a size, so it is kept and joined: the minimum drops from 5 to 1 and the maximum
  // stays 6.
  box = aabbox3df(5.0f, 5.0f, 5.0f, 6.0f, 6.0f, 6.0f);
  AddColladaMeshBoxes(mesh.get(), box);
  EXPECT_EQ(box, aabbox3df(1.0f, 1.0f, 1.0f, 6.0f, 6.0f, 6.0f));
}

}  // namespace
