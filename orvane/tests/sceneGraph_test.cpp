// The scene node: flag word and transformation caching, hierarchy with culler
// notifications, two-level visibility, iterative walks, attributes and
// cloning.
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/CTaskHandler.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/CMemoryReadFile.h"
#include "orvane/io/CXMLAttributesReader.h"
#include "orvane/io/CXMLAttributesWriter.h"
#include "orvane/io/CXMLWriter.h"
#include "orvane/io/IXMLReader.h"
#include "attributesTestSupport.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/sceneTreeWalk.h"
#include "tbx/core/thread.h"
#include "tbx/task/task.h"
#include "tbx/task/taskManager.h"

namespace orvane::scene {
namespace {

using core::matrix4;
using core::quaternion;
using core::vector3df;

// What a culler hears, one line a call.
class CRecordingCuller : public ICullerBase {
 public:
  // The culling calls do nothing here, since the tests look at the notifications alone.
  void cullNodes(CSceneManager*, ISceneNode*) override {}
  void cullNodeList(CSceneManager*, const SSceneNodeArray&) override {}
  void onNodeChanged(ISceneNode* parent, ISceneNode* node) override {
    Calls.push_back("changed " + nameOf(parent) + " " + nameOf(node));
  }
  void onNodeVisibilityChanged(ISceneNode* node) override { Calls.push_back("visibility " + nameOf(node)); }
  void onNodeEnteredScene(CSceneManager*, ISceneNode* node) override { Calls.push_back("entered " + nameOf(node)); }
  // A null parent is a valid value in a notification, as the animator test shows, and is written
  // as "null".
  static std::string nameOf(ISceneNode* node) { return node == nullptr ? "null" : node->getName(); }
  std::vector<std::string> Calls;
};

// Records which nodes heard of a truly-visible change.
class CVisibilityNode : public CEmptySceneNode {
 public:
  // The name is set after the base constructor has attached the node to its parent, so a call
  // recorded during construction does not carry it. The tests clear Calls once their tree stands.
  explicit CVisibilityNode(const char* name, ISceneNode* parent = nullptr) : CEmptySceneNode(-1, parent) {
    setName(name);
  }
  // Keeps the new states in order, so a test can tell one change from a change and its return,
  // such as {false, true}.
  void onTrulyVisibleChanged(bool now) override { Changes.push_back(now); }
  std::vector<bool> Changes;
};

// Counts the relative matrix rebuilds that touch more than the translation.
class CSpyNode : public CEmptySceneNode {
 public:
  using ISceneNode::updateRelativeTransformation;
  // Reads the cached matrix directly, so looking at it cannot set off a rebuild.
  const matrix4& relative() const { return m_relativeTransformation; }
  // Plants a value that no rebuild would produce. If element 0 is still 42 after an update, the
  // rotation and scale part was left alone.
  void spoil() { m_relativeTransformation[0] = 42.0f; }
};

// Counts the two entry points apart, because animateNode and advanceTimeline are driven by
// different walks. A clone starts with both counts at zero.
class CCountingAnimator : public ISceneNodeAnimator {
 public:
  void animateNode(ISceneNode*, f32) override { ++Animated; }
  void advanceTimeline(f32) override { ++Advanced; }
  ISceneNodeAnimatorPtr createClone() override { return new CCountingAnimator; }
  int Animated = 0;
  int Advanced = 0;
};

// The parent's reference keeps the node alive, so the returned raw pointer is good while the node
// stays attached. A test that detaches the node must take its own reference first.
CEmptySceneNode* addNamed(ISceneNode* parent, const char* name) {
  auto* node = new CEmptySceneNode(-1, parent);
  node->setName(name);
  return node;
}

// Joins the bits with OR, so a repeated bit does no harm: {0x8, 0x10, 0x100} gives 0x118.
constexpr u32 bits(std::initializer_list<u32> list) {
  u32 value = 0;
  for (u32 bit : list) value |= bit;
  return value;
}

TEST(SceneNode, ANewNodeAtTheIdentityHasExactlyItsFlags) {
  CEmptySceneNodePtr node(new CEmptySceneNode());
  // The whole word is compared, so an extra bit fails the test as much as a lost one. The list
  // adds up to 0x1F3518.
  EXPECT_EQ(node->getFlags(), bits({0x8, 0x10, 0x100, 0x400, 0x1000, 0x2000, 0x10000, 0x20000, 0x40000, 0x80000,
                                    0x100000}));
  EXPECT_EQ(node->getAbsoluteTransformation(), matrix4());

  // Writing the position the node already has still sets 0x80, which is not among the flags of a
  // new node, while the matrix stays the identity.
  node->setPosition(vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(node->getFlags() & 0x80);
  EXPECT_TRUE(node->getFlags() & 0x10000);
  EXPECT_EQ(node->getRelativeTransformation(), matrix4());

  EXPECT_FALSE(node->hasRelativeTransformation());
  // The answer follows the current values and not the history: a Z scale of 2 gives the node a
  // transformation, and going back to 1 takes it away again.
  node->setScale(vector3df(1.0f, 1.0f, 2.0f));
  EXPECT_TRUE(node->hasRelativeTransformation());
  node->setScale(vector3df(1.0f, 1.0f, 1.0f));
  EXPECT_FALSE(node->getFlags() & 0x10000);
  EXPECT_FALSE(node->hasRelativeTransformation());
}

TEST(SceneNode, OnlyTheTranslationIsRewrittenWhenOnlyThePositionChanged) {
  boost::intrusive_ptr<CSpyNode> node(new CSpyNode);
  // A quarter turn about Z. The first update builds the full matrix, so that the next one has
  // nothing but the new position to bring in.
  node->setRotation(quaternion(0.0f, 0.0f, 0.7071068f, 0.7071068f));
  node->updateRelativeTransformation();
  node->spoil();
  node->setPosition(vector3df(1.0f, 2.0f, 3.0f));
  node->updateRelativeTransformation();
  EXPECT_EQ(node->relative()[0], 42.0f);
  EXPECT_EQ(node->relative().getTranslation(), vector3df(1.0f, 2.0f, 3.0f));
  // A new scale changes the upper part of the matrix, so this update has to overwrite the planted
  // 42.
  node->setScale(vector3df(2.0f, 2.0f, 2.0f));
  node->updateRelativeTransformation();
  EXPECT_NE(node->relative()[0], 42.0f);
}

TEST(SceneNode, AbsoluteUpdateRunsOnlyWithTheDirtyBitOnTheNodeOrItsParent) {
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  CEmptySceneNode* child = addNamed(parent.get(), "child");
  // Leaves parent and child without the dirty bit, the state in which the child's update must do
  // nothing and return false.
  parent->refreshAbsoluteTransformation(true);
  EXPECT_FALSE(child->updateAbsoluteTransformation());
  // The bit is set on the parent alone; the child's own flags are not touched, yet its update has
  // to run.
  parent->setFlags(parent->getFlags() | ESNF_ABSOLUTE_DIRTY);
  EXPECT_TRUE(child->updateAbsoluteTransformation());
}

TEST(SceneNode, AffineProductEqualsTheFullProduct) {
  // The fixed seed makes the twenty rounds repeat the same values on each run.
  std::mt19937 random(7);
  std::uniform_real_distribution<f32> value(-2.0f, 2.0f);
  for (int round = 0; round < 20; ++round) {
    CEmptySceneNodePtr parent(new CEmptySceneNode());
    CEmptySceneNode* child = addNamed(parent.get(), "child");
    parent->setPosition(vector3df(value(random), value(random), value(random)));
    parent->setRotation(quaternion(value(random), value(random), value(random)));
    // The scales differ by axis, so factors multiplied in the wrong order give another matrix and
    // do not pass by chance.
    parent->setScale(vector3df(1.5f, 0.5f, 2.0f));
    child->setPosition(vector3df(value(random), value(random), value(random)));
    child->setRotation(quaternion(value(random), value(random), value(random)));
    child->setScale(vector3df(0.5f, 3.0f, 1.0f));
    parent->refreshAbsoluteTransformation(true);
    const matrix4 full = child->getRelativeTransformation() * matrix4();  // copy
    const matrix4& p = parent->getAbsoluteTransformation();
    // The reference is the plain sum over all sixteen elements, child row times parent column. For
    // r = 3, c = 0 it is full[12] * p[0] + full[13] * p[4] + full[14] * p[8] + full[15] * p[12],
    // where the last term brings in the parent's own row 3.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        f32 sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += full[4 * r + k] * p[4 * k + c];
        EXPECT_NEAR(child->getAbsoluteTransformation()[4 * r + c], sum, 1e-4f);
      }
  }
}

TEST(SceneNode, RelativeAndAbsoluteMatricesGiveBackTheirParts) {
  const quaternion rotation(0.3f, -0.4f, 0.5f);
  matrix4 m = rotation.getMatrix();
  const f32 scale[3] = {2.0f, 3.0f, 4.0f};
  // The rows of a rotation have length 1, so after this rows 0 to 2 have lengths 2, 3 and 4, which
  // is what the node must read back as its scale.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[4 * r + c] *= scale[r];
  m.setTranslation(vector3df(5.0f, 6.0f, 7.0f));
  CEmptySceneNodePtr node(new CEmptySceneNode());
  node->setRelativeTransformation(m);
  EXPECT_NEAR(node->getScale().X, 2.0f, 1e-5f);
  EXPECT_NEAR(node->getScale().Y, 3.0f, 1e-5f);
  EXPECT_NEAR(node->getScale().Z, 4.0f, 1e-5f);
  EXPECT_EQ(node->getPosition(), vector3df(5.0f, 6.0f, 7.0f));
  const quaternion& back = node->getRotation();
  // q and -q are the same rotation.
  const f32 dot = back.X * rotation.X + back.Y * rotation.Y + back.Z * rotation.Z + back.W * rotation.W;
  // The absolute value lets both signs of the quaternion pass, as the node is free to return
  // either.
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f);
  EXPECT_EQ(node->getRelativeTransformation(), m);

  CEmptySceneNodePtr parent(new CEmptySceneNode());
  parent->setPosition(vector3df(1.0f, 0.0f, 0.0f));
  parent->setScale(vector3df(2.0f, 2.0f, 2.0f));
  // The parent's absolute matrix has to be current here, since it is used below to build the
  // child's world matrix.
  parent->refreshAbsoluteTransformation();
  CEmptySceneNode* child = addNamed(parent.get(), "child");
  matrix4 relative;
  relative.setTranslation(vector3df(0.0f, 3.0f, 0.0f));
  // The engine's product applies its right operand first.
  const matrix4 world = parent->getAbsoluteTransformation() * relative;
  // The node has to take the parent out again. The point (0, 3, 0) lands at (1, 6, 0) in the
  // world, so Y comes back as (6 - 0) / 2 = 3, X as (1 - 1) / 2 = 0 and the scale as 2 / 2 = 1.
  child->setAbsoluteTransformation(world);
  EXPECT_NEAR(child->getPosition().Y, 3.0f, 1e-5f);
  EXPECT_NEAR(child->getPosition().X, 0.0f, 1e-5f);
  EXPECT_NEAR(child->getScale().X, 1.0f, 1e-5f);
}

TEST(SceneNode, ZeroRowsAndNonFiniteMatricesStayHarmless) {
  CEmptySceneNodePtr node(new CEmptySceneNode());
  matrix4 flat;
  flat[5] = 0.0f;  // row 1 of zero length
  flat.setTranslation(vector3df(1.0f, 2.0f, 3.0f));
  // Taking the rotation out means dividing rows by their length, which fails for a row of length
  // 0. The scale must keep the 0 and the rotation must still be a valid one, here the identity.
  node->setRelativeTransformation(flat);
  EXPECT_EQ(node->getScale(), vector3df(1.0f, 0.0f, 1.0f));
  EXPECT_EQ(node->getRotation(), quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  node->setAbsoluteTransformation(flat);
  EXPECT_EQ(node->getScale(), vector3df(1.0f, 0.0f, 1.0f));

  matrix4 broken;
  // One NaN element is enough: both setters must leave the node as it was, so the position from
  // the flat matrix is still there afterwards.
  broken[0] = std::nanf("");
  node->setRelativeTransformation(broken);
  node->setAbsoluteTransformation(broken);
  EXPECT_EQ(node->getPosition(), vector3df(1.0f, 2.0f, 3.0f));
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(node->getAbsoluteTransformation()[i]));
}

TEST(SceneNode, HiddenSubtreeRefreshClearsOnlyTheRootAndRecomputesNothing) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  // Starts from a clean state, so the dirty bits checked below come from the steps that follow.
  root->refreshAbsoluteTransformation(true);
  root->setVisible(false);
  root->setPosition(vector3df(4.0f, 0.0f, 0.0f));
  CEmptySceneNode* child = addNamed(root.get(), "child");
  // The root is hidden, so its bit is cleared while its matrix stays the identity, and the child
  // is not reached and keeps its bit.
  root->refreshAbsoluteTransformation(true);
  EXPECT_FALSE(root->getFlags() & ESNF_ABSOLUTE_DIRTY);
  EXPECT_TRUE(child->getFlags() & ESNF_ABSOLUTE_DIRTY);
  EXPECT_EQ(root->getAbsoluteTransformation(), matrix4());
  // Sets the same position once more because the refresh above used up the root's dirty bit
  // without computing anything. With the second argument true, the next refresh also works on
  // hidden nodes.
  root->setPosition(vector3df(4.0f, 0.0f, 0.0f));
  root->refreshAbsoluteTransformation(true, true);
  EXPECT_EQ(child->getAbsoluteTransformation().getTranslation(), vector3df(4.0f, 0.0f, 0.0f));
}

TEST(SceneNode, MovingAChildNotifiesTheOldParentFirst) {
  boost::intrusive_ptr<CRecordingCuller> culler(new CRecordingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  ISceneNode* root = sceneManager->getRootSceneNode();
  root->setName("root");
  CEmptySceneNode* first = addNamed(root, "first");
  CEmptySceneNode* second = addNamed(root, "second");
  CEmptySceneNodePtr child(new CEmptySceneNode());
  child->setName("child");
  first->addChild(child.get());
  // Attaching to a node that is in a scene hands the scene manager on to the new child.
  EXPECT_EQ(child->getSceneManager(), sceneManager.get());
  culler->Calls.clear();
  // No explicit removal is needed: addChild takes the node from its old parent itself, and the
  // culler hears of both parents in that order.
  second->addChild(child.get());
  EXPECT_EQ(culler->Calls, (std::vector<std::string>{"changed first child", "changed second child"}));
  EXPECT_EQ(child->getParent(), second);
  // Removing a child of another parent changes nothing.
  EXPECT_FALSE(first->removeChild(child.get()));
  EXPECT_EQ(child->getParent(), second);
}

// A node taken out of the scene may outlive its scene manager: it forgets the
// manager, over its whole subtree, and ends without reaching it.
TEST(SceneNode, ARemovedSubtreeForgetsItsSceneManagerAndOutlivesIt) {
  boost::intrusive_ptr<CRecordingCuller> culler(new CRecordingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  ISceneNode* root = sceneManager->getRootSceneNode();
  root->setName("root");
  // group and leaf get references of their own because both are used after leaving the tree; child
  // lives on group's reference.
  CEmptySceneNodePtr group(addNamed(root, "group"));
  CEmptySceneNode* child = addNamed(group.get(), "child");
  CEmptySceneNodePtr leaf(addNamed(child, "leaf"));
  group->addAnimator(new CCountingAnimator);
  ASSERT_EQ(leaf->getSceneManager(), sceneManager.get());

  // Moving inside the scene keeps the manager: the cullers hear of the move
  // only.
  culler->Calls.clear();
  root->addChild(child);
  EXPECT_EQ(culler->Calls, (std::vector<std::string>{"changed group child", "changed root child"}));
  EXPECT_EQ(leaf->getSceneManager(), sceneManager.get());
  // Puts the child back under the group, so that removing the group takes out three levels at
  // once.
  group->addChild(child);

  culler->Calls.clear();
  group->remove();
  // One call covers the whole subtree; child and leaf lose their manager without a notification of
  // their own.
  EXPECT_EQ(culler->Calls, std::vector<std::string>{"changed root group"});
  for (ISceneNode* node : {static_cast<ISceneNode*>(group.get()), static_cast<ISceneNode*>(child),
                           static_cast<ISceneNode*>(leaf.get())})
    EXPECT_EQ(node->getSceneManager(), nullptr) << node->getName();
  // Outside the scene nothing reaches the cullers.
  group->setVisible(false);
  group->setVisible(true);
  EXPECT_EQ(culler->Calls, std::vector<std::string>{"changed root group"});

  // Back in the scene the subtree has its manager again.
  root->addChild(group.get());
  // The leaf stands two levels below the node that was added, so this shows the manager going down
  // the whole subtree.
  EXPECT_EQ(leaf->getSceneManager(), sceneManager.get());
  // Coming in from outside gives "entered" before "changed", unlike the move inside the scene
  // above, which gave two "changed" calls.
  EXPECT_EQ(culler->Calls, (std::vector<std::string>{"changed root group", "entered group", "changed root group"}));

  // The group has to leave the scene first, so that it no longer holds the manager released on the
  // next line.
  group->remove();
  sceneManager = nullptr;
  culler = nullptr;
  // Dropping the last references after the manager ended: the animator's
  // removal and the child's release reach no manager.
  group = nullptr;
  // Releasing the group also ended the child, which had no other owner. The leaf lives on through
  // its own pointer and must no longer name the child as its parent.
  EXPECT_EQ(leaf->getParent(), nullptr);
  EXPECT_EQ(leaf->getSceneManager(), nullptr);
  leaf = nullptr;
}

TEST(SceneNode, VisibilityPropagatesOnlyInsideAScene) {
  CEmptySceneNodePtr loose(new CEmptySceneNode());
  CEmptySceneNode* below = addNamed(loose.get(), "below");
  // Without a scene manager the node changes its own bit alone, and the child's bit for visible
  // ancestors stays set.
  loose->setVisible(false);
  EXPECT_FALSE(loose->getFlags() & ESNF_VISIBLE);
  EXPECT_TRUE(below->getFlags() & ESNF_ANCESTORS_VISIBLE);

  boost::intrusive_ptr<CRecordingCuller> culler(new CRecordingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  ISceneNode* root = sceneManager->getRootSceneNode();
  auto* group = new CVisibilityNode("group", root);
  auto* shown = new CVisibilityNode("shown", group);
  auto* hidden = new CVisibilityNode("hidden", group);
  // Hidden before the group is, so this node and the one below it are already not truly visible
  // when the group changes.
  hidden->setVisible(false);
  auto* deep = new CVisibilityNode("deep", hidden);
  // Drops the calls made while building the tree, among them the one for hiding "hidden".
  culler->Calls.clear();
  group->setVisible(false);
  EXPECT_TRUE(group->Changes.empty());  // not called for the node itself
  EXPECT_EQ(shown->Changes, std::vector<bool>{false});
  EXPECT_TRUE(hidden->Changes.empty());  // its state did not change
  EXPECT_TRUE(deep->Changes.empty());
  EXPECT_EQ(culler->Calls, std::vector<std::string>{"visibility group"});
  group->setVisible(true);
  EXPECT_EQ(shown->Changes, (std::vector<bool>{false, true}));
}

TEST(SceneNode, ThreadSafeFormsRunAtOnceOnTheMainThreadAndAsATaskElsewhere) {
  // Makes the thread of the test the main thread; the direct calls below depend on it, as they
  // would otherwise be queued.
  tbx::ThreadMgr::Get()->SetMainThread();
  // Empties the shared queue first, so that tasks left by earlier tests do not enter the count in
  // ran.
  while (tbx::Task* task = getRenderTaskManager().Pop()) {
    task->Execute();
    if (task->IsManaged()) delete task;
  }
  CEmptySceneNodePtr parent(new CEmptySceneNode());
  CEmptySceneNodePtr child(new CEmptySceneNode());
  parent->addChildThreadSafe(child.get());
  EXPECT_EQ(child->getParent(), parent.get());
  child->removeThreadSafe();
  EXPECT_EQ(child->getParent(), nullptr);

  std::thread other([&] { parent->addChildThreadSafe(child.get()); });
  // After the join the call has returned, so a parent that is still null shows that the work was
  // put off and not merely late.
  other.join();
  EXPECT_EQ(child->getParent(), nullptr);
  int ran = 0;
  // The main thread takes the tasks out and runs them; a managed task is deleted by whoever popped
  // it. One task is expected, and running it does the attaching.
  while (tbx::Task* task = getRenderTaskManager().Pop()) {
    const bool managed = task->IsManaged();
    task->Execute();
    if (managed) delete task;
    ++ran;
  }
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(child->getParent(), parent.get());
}

// ---- walks ----

TEST(SceneGraphWalks, AnimatorAdvanceFromAHiddenStartReturnsOne) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  addNamed(root.get(), "child");
  boost::intrusive_ptr<CCountingAnimator> animator(new CCountingAnimator);
  root->addAnimator(animator);
  root->setVisible(false);
  // The hidden start node itself is counted, but its animator does not run and the child is not
  // visited. Shown again, root and child make 2.
  EXPECT_EQ(advanceSceneTree(*root, 10.0f), 1u);
  EXPECT_EQ(animator->Advanced, 0);
  root->setVisible(true);
  EXPECT_EQ(advanceSceneTree(*root, 10.0f), 2u);
  EXPECT_EQ(animator->Advanced, 1);
}

TEST(SceneGraphWalks, RenderingLayerOnALeafSetsOnlyTheLeaf) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  CEmptySceneNode* leaf = addNamed(root.get(), "leaf");
  // The second argument carries the layer down the subtree, never up: the root stays at 0, and
  // later the root's 5 replaces the leaf's 3.
  leaf->setRenderingLayer(3, true);
  EXPECT_EQ(leaf->getRenderingLayer(), 3);
  EXPECT_EQ(root->getRenderingLayer(), 0);
  root->setRenderingLayer(5, true);
  EXPECT_EQ(leaf->getRenderingLayer(), 5);
}

TEST(SceneGraphHierarchy, AnAncestorCannotBecomeTheChildOfItsDescendant) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  CEmptySceneNode* middle = addNamed(root.get(), "middle");
  CEmptySceneNode* leaf = addNamed(middle, "leaf");
  for (ISceneNode* ancestor : {static_cast<ISceneNode*>(root.get()), static_cast<ISceneNode*>(middle)}) {
    // Accepting this would close a ring of parents, and a walk over the tree would never end. The
    // call must leave both ends of the link unchanged, with no sign to the caller.
    leaf->addChild(ancestor);
    EXPECT_EQ(leaf->getChildren().size(), 0u);
  }
  // A node as its own child is the shortest such ring and is refused in the same way.
  leaf->addChild(leaf);
  EXPECT_EQ(leaf->getChildren().size(), 0u);
  EXPECT_EQ(middle->getParent(), root.get());
  EXPECT_EQ(leaf->getParent(), middle);
}

TEST(SceneGraphWalks, AChainOfAHundredThousandNodesNeedsNoRecursion) {
  // A 64 KiB stack: any recursion over the chain would overflow it.
  CEmptySceneNodePtr root(new CEmptySceneNode());
  ISceneNode* last = root.get();
  // Each new node takes the previous one as its parent, so with the root the chain has 100001
  // nodes, the number both walks must report.
  for (int i = 0; i < 100000; ++i) last = new CEmptySceneNode(i, last);
  last->setName("bottom");
  u32 refreshed = 0, animated = 0;
  ISceneNodePtr found;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // 65536 bytes over 100000 levels is less than one byte a level, so even the smallest stack frame
  // per node would not fit. The stack size is also the reason for pthread, as std::thread offers
  // no way to set it.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  // The thread function takes a single pointer, so the inputs and the places for the results are
  // bundled here. They point at locals, which is sound because the thread is joined before the
  // function goes on.
  struct SWork {
    ISceneNode* Root;
    u32* Refreshed;
    u32* Animated;
    ISceneNodePtr* Found;
  } work{root.get(), &refreshed, &animated, &found};
  pthread_t thread;
  // An assertion that stops the test, because joining a thread that was never created is
  // undefined.
  ASSERT_EQ(pthread_create(
                &thread, &attributes,
                [](void* argument) -> void* {
                  auto* w = static_cast<SWork*>(argument);
                  // Makes the root dirty, so the refresh has a change to carry down the whole
                  // chain.
                  w->Root->setPosition(vector3df(1.0f, 0.0f, 0.0f));
                  STransformationRefreshVisitor refresh(false);
                  *w->Refreshed = walkSceneTree(*w->Root, refresh);
                  *w->Animated = animateSceneTree(*w->Root, 1.0f, false);
                  *w->Found = w->Root->findNodeByName("BOTTOM");
                  // No expectations run in here; the results are checked after the join, on the
                  // thread of the test.
                  return nullptr;
                },
                &work),
            0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(refreshed, 100001u);
  EXPECT_EQ(animated, 100001u);
  // The node is called "bottom" and was looked up as "BOTTOM", so finding it also shows that the
  // search ignores case.
  EXPECT_EQ(found.get(), last);
  // The other nodes sit at the identity, so the root's offset must arrive unchanged at the far
  // end.
  EXPECT_EQ(last->getAbsoluteTransformation().getTranslation(), vector3df(1.0f, 0.0f, 0.0f));
  // Taking the chain apart does not recurse either.
  root->removeAll();
}

// ---- attributes and cloning ----

std::string writeAttributesXml(io::CAttributes& attributes) {
  // Held by a pointer of its own, so the bytes can still be read after the writer is done with the
  // file.
  const boost::intrusive_ptr<io::test::MemoryWriteFile> file = new io::test::MemoryWriteFile();
  io::CXMLAttributesWriter writer(new io::CXMLWriter(file, false), true);
  EXPECT_TRUE(writer.write(&attributes));
  return file->bytes();
}

bool readAttributesXml(const std::string& bytes, io::CAttributes& attributes) {
  // The bytes get a heap block of their own, so the reader does not lean on the caller's string
  // staying alive.
  auto* memory = new u8[bytes.size()];
  std::memcpy(memory, bytes.data(), bytes.size());
  io::CXMLAttributesReader reader(
      io::createWideXMLReader(io::createMemoryReadFile(memory, static_cast<u32>(bytes.size()), "memory.xml", true)),
      false);
  return reader.read(&attributes);
}

// Keeps the stored order, so comparing the list checks the order of the keys as well as their
// names.
std::vector<std::string> attributeNames(io::CAttributes& attributes) {
  std::vector<std::string> names;
  for (u32 i = 0; i < attributes.getAttributeCount(); ++i) names.push_back(attributes.getAttributeName(i));
  return names;
}

TEST(SceneNodeAttributes, KeysKindsAndOptions) {
  CEmptySceneNodePtr node(new CEmptySceneNode(9));
  node->setName("box");
  io::CAttributes attributes;
  node->serializeAttributes(&attributes);
  EXPECT_EQ(attributeNames(attributes),
            (std::vector<std::string>{"Type", "Name", "UID", "ScopeID", "Id", "Position", "Rotation", "Scale", "Visible",
                                      "AutomaticCulling", "IsDebugObject"}));
  // Runs parallel to the names above: entry 4, "Id", is an int, and entry 9, "AutomaticCulling",
  // an enum. A new attribute has to go into both lists at the same place.
  const wchar_t* kinds[] = {L"string", L"string", L"string", L"string", L"int", L"vector3d", L"quaternion",
                            L"vector3d", L"bool", L"enum", L"bool"};
  for (u32 i = 0; i < attributes.getAttributeCount(); ++i)
    EXPECT_EQ(std::wstring(attributes.getAttributeTypeString(i)), kinds[i]) << i;
  // Compared letter for letter with the type string the node writes.
  EXPECT_EQ(attributes.getAttributeAsString("Type"), "emty");
  EXPECT_EQ(attributes.getAttributeAsInt("Id"), 9);

  io::CAttributes transformation;
  io::SAttributeExchangeOptions only;
  // This flag narrows the output to the three transformation keys and leaves out even "Type" and
  // "Name".
  only.m_flags = 0x10;
  node->serializeAttributes(&transformation, &only);
  EXPECT_EQ(attributeNames(transformation), (std::vector<std::string>{"Position", "Rotation", "Scale"}));

  io::CAttributes render;
  io::SAttributeExchangeOptions two;
  two.m_flags = 2;
  node->serializeAttributes(&render, &two);
  const std::vector<std::string> names = attributeNames(render);
  // Stops the test on a short list, because names.size() - 2 would wrap around for fewer than two
  // entries.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "Camera Offset");
  EXPECT_EQ(names.back(), "Rendering Layer");
}

TEST(SceneNodeAttributes, RotationAsEulerDegreesAndBadInput) {
  io::CAttributes attributes;
  // A rotation stored as a vector is read as Euler angles in degrees. 90 about X is 1.5707964
  // radians, so X and W both come to about 0.7071.
  attributes.addVector3d("Rotation", vector3df(90.0f, 0.0f, 0.0f));
  CEmptySceneNodePtr node(new CEmptySceneNode());
  node->setPosition(vector3df(1.0f, 2.0f, 3.0f));
  node->deserializeAttributes(&attributes);
  const quaternion expected(1.5707964f, 0.0f, 0.0f);
  EXPECT_NEAR(node->getRotation().X, expected.X, 1e-6f);
  EXPECT_NEAR(node->getRotation().W, expected.W, 1e-6f);
  // Missing keys keep the node's state.
  EXPECT_EQ(node->getPosition(), vector3df(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(node->isVisible());

  io::CAttributes broken;
  // A NaN in one component and a text that is no vector: both must be passed over, leaving the
  // position at (1, 2, 3) and the matrix free of NaN.
  broken.addVector3d("Position", vector3df(std::nanf(""), 0.0f, 0.0f));
  broken.addString("Scale", "not a vector");
  node->deserializeAttributes(&broken);
  EXPECT_EQ(node->getPosition(), vector3df(1.0f, 2.0f, 3.0f));
  node->refreshAbsoluteTransformation();
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(node->getAbsoluteTransformation()[i]));
}

TEST(SceneNodeAttributes, AHiddenParentDoesNotHideItsChildInTheFile) {
  boost::intrusive_ptr<CRecordingCuller> culler(new CRecordingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  CEmptySceneNode* parent = addNamed(sceneManager->getRootSceneNode(), "parent");
  CEmptySceneNode* child = addNamed(parent, "child");
  // Makes the child not truly visible while its own flag stays set; the file must hold the child's
  // own flag.
  parent->setVisible(false);
  io::CAttributes attributes;
  child->serializeAttributes(&attributes);
  EXPECT_TRUE(attributes.getAttributeAsBool("Visible"));

  CEmptySceneNodePtr reloaded(new CEmptySceneNode());
  // Read back below the parent while that is still hidden. Had the hidden state been stored,
  // showing the parent again would not bring this node back.
  parent->addChild(reloaded.get());
  reloaded->deserializeAttributes(&attributes);
  parent->setVisible(true);
  EXPECT_TRUE(reloaded->isTrulyVisible());
}

TEST(SceneNodeAttributes, RoundTripThroughTheXmlWriterAndReader) {
  CEmptySceneNodePtr node(new CEmptySceneNode(4));
  node->setName("crate");
  // These numbers have short exact forms in binary and in text, so position and scale can be
  // compared exactly below; the rotation gets a tolerance.
  node->setPosition(vector3df(1.5f, -2.0f, 3.0f));
  node->setRotation(quaternion(0.0f, 0.7071068f, 0.0f, 0.7071068f));
  node->setScale(vector3df(2.0f, 2.0f, 2.0f));
  node->setAutomaticCulling(3u);
  node->setIsDebugObject(true);
  io::CAttributes attributes;
  node->serializeAttributes(&attributes);
  const std::string xml = writeAttributesXml(attributes);
  io::CAttributes read;
  ASSERT_TRUE(readAttributesXml(xml, read));

  // Starts from a fresh node, so the values checked below have to come from the attributes that
  // were read.
  CEmptySceneNodePtr copy(new CEmptySceneNode());
  copy->deserializeAttributes(&read);
  EXPECT_STREQ(copy->getName(), "crate");
  EXPECT_EQ(copy->getID(), 4);
  EXPECT_EQ(copy->getPosition(), node->getPosition());
  EXPECT_NEAR(copy->getRotation().Y, 0.7071068f, 1e-6f);
  EXPECT_EQ(copy->getScale(), node->getScale());
  EXPECT_EQ(copy->getAutomaticCulling(), 3u);
  EXPECT_TRUE(copy->isDebugObject());
}

TEST(SceneNodeCloning, CopiesChildrenInOrderAndAnimatorsButNoSceneManager) {
  boost::intrusive_ptr<CRecordingCuller> culler(new CRecordingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  CEmptySceneNode* node = addNamed(sceneManager->getRootSceneNode(), "node");
  addNamed(node, "first");
  addNamed(node, "second");
  // The container holds the only reference to this animator, and the clone must make its own
  // through createClone.
  node->addAnimator(new CCountingAnimator);
  const ISceneNodePtr copy = node->clone();
  ASSERT_TRUE(copy);
  // The copy stands in no scene yet, although its source does.
  EXPECT_EQ(copy->getSceneManager(), nullptr);
  std::vector<std::string> names;
  for (const ISceneNode& child : copy->getChildren()) names.push_back(child.getName());
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(copy->getAnimators().size(), 1u);
  // Sharing one animator would tie the state of the two nodes together, so the pointers must
  // differ.
  EXPECT_NE(copy->getAnimators().front(), node->getAnimators().front());
}

TEST(SceneNodeAnimators, NotifyTheCullersAndRunOnlyWhileActive) {
  boost::intrusive_ptr<CRecordingCuller> culler(new CRecordingCuller);
  CSceneManagerPtr sceneManager(new CSceneManager(culler));
  CEmptySceneNode* node = addNamed(sceneManager->getRootSceneNode(), "node");
  culler->Calls.clear();
  boost::intrusive_ptr<CCountingAnimator> animator(new CCountingAnimator);
  node->addAnimator(animator);
  // A null animator is accepted without harm and must not disturb the onAnimate call that follows.
  node->addAnimator(nullptr);
  node->onAnimate(1.0f);
  // Clearing the active bit stops the second onAnimate from reaching the animator, so the count
  // stays at 1.
  node->setFlags(node->getFlags() & ~ESNF_ACTIVE);
  node->onAnimate(1.0f);
  EXPECT_EQ(animator->Animated, 1);
  node->removeAnimator(animator);
  node->removeAnimators();
  // Four animator calls lead to three notifications, with a null parent since the node itself
  // changed and not its place in the tree.
  EXPECT_EQ(culler->Calls,
            (std::vector<std::string>{"changed null node", "changed null node", "changed null node"}));
}

}  // namespace
}  // namespace orvane::scene
