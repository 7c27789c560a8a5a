// The empty scene node and the walks over a node's subtree: pre-order,
// searches that stop at their first match, passes that skip hidden subtrees
// and clear the absolute-dirty bit on the way out of the nodes they visit.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/sceneTreeWalk.h"
#include "orvane/video/SVertexStream.h"

namespace orvane::scene {
namespace {

CEmptySceneNode* addNamedNode(ISceneNode* parent, const char* name) {
  auto* node = new CEmptySceneNode(-1, parent);
  node->setName(name);
  return node;
}

// root with children A (with child A1) and B.
struct STree {
  STree() : Root(new CEmptySceneNode(0)) {
    Root->setName("root");
    A = addNamedNode(Root.get(), "A");
    A1 = addNamedNode(A, "A1");
    B = addNamedNode(Root.get(), "B");
  }
  CEmptySceneNodePtr Root;
  ISceneNode* A;
  ISceneNode* A1;
  ISceneNode* B;
};

std::vector<std::string> walkOrder(ISceneNode& start, u32& count) {
  std::vector<std::string> names;
  count = forEachSceneNode(start, [&](ISceneNode& node) { names.push_back(node.getName()); });
  return names;
}

TEST(SceneTreeWalk, VisitsInPreOrder) {
  u32 count = 0;
  CEmptySceneNodePtr single(new CEmptySceneNode());
  walkOrder(*single, count);
  EXPECT_EQ(count, 1u);

  CEmptySceneNodePtr chain(new CEmptySceneNode());
  chain->setName("root");
  addNamedNode(addNamedNode(chain.get(), "child"), "grandchild");
  EXPECT_EQ(walkOrder(*chain, count), (std::vector<std::string>{"root", "child", "grandchild"}));
  EXPECT_EQ(count, 3u);

  STree tree;
  EXPECT_EQ(walkOrder(*tree.Root, count), (std::vector<std::string>{"root", "A", "A1", "B"}));
  EXPECT_EQ(count, 4u);
  // A walk from a node inside the tree stays below it.
  EXPECT_EQ(walkOrder(*tree.A, count), (std::vector<std::string>{"A", "A1"}));
}

TEST(SceneTreeWalk, SearchesIgnoreCaseAndStopAtTheFirstMatch) {
  STree tree;
  tree.A1->setName("box01");
  tree.B->setName("BOX01");
  EXPECT_EQ(tree.Root->findNodeByName("Box01").get(), tree.A1);
  EXPECT_EQ(tree.Root->findNodeByName("nothing"), nullptr);
  // A matching start node ends the search at once.
  EXPECT_EQ(tree.Root->findNodeByName("ROOT").get(), tree.Root.get());
  tree.B->setID(7);
  EXPECT_EQ(tree.Root->findNodeById(7).get(), tree.B);
  // Empty UIDs and scope ids: the empty text finds the start node.
  EXPECT_EQ(tree.Root->findNodeByUID("").get(), tree.Root.get());
  EXPECT_EQ(tree.Root->findNodeByScopeID("x"), nullptr);
  EXPECT_EQ(tree.Root->findNodeByType(ESNT_EMPTY).get(), tree.Root.get());
}

TEST(SceneTreeWalk, CollectingAnyTypeTakesTheWholeSubtreeInPreOrder) {
  STree tree;
  std::vector<ISceneNodePtr> nodes;
  EXPECT_EQ(tree.Root->collectNodesOfType(ESNT_ANY, nodes), 4u);
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(nodes[0].get(), tree.Root.get());
  EXPECT_EQ(nodes[1].get(), tree.A);
  EXPECT_EQ(nodes[2].get(), tree.A1);
  EXPECT_EQ(nodes[3].get(), tree.B);

  std::vector<ISceneNodePtr> none;
  EXPECT_EQ(tree.Root->collectNodesOfType(ESNT_CAMERA, none), 4u);
  EXPECT_TRUE(none.empty());
}

TEST(SceneTreeWalk, HiddenSubtreesAreSkippedButCounted) {
  STree tree;
  tree.A->setVisible(false);  // A carries ESNF_SKIP_HIDDEN from construction
  for (ISceneNode* node : {static_cast<ISceneNode*>(tree.Root.get()), tree.A, tree.A1, tree.B})
    ASSERT_TRUE(node->getFlags() & ESNF_ABSOLUTE_DIRTY);

  std::vector<std::string> animated;
  struct SRecordingVisitor : SAnimationVisitor {
    SRecordingVisitor(std::vector<std::string>& names) : SAnimationVisitor(0.0f, false), Names(names) {}
    bool visit(ISceneNode& node) {
      const bool descend = SAnimationVisitor::visit(node);
      if (descend) Names.push_back(node.getName());
      return descend;
    }
    std::vector<std::string>& Names;
  } visitor(animated);
  EXPECT_EQ(walkSceneTree(*tree.Root, visitor), 3u);  // root, A (skipped), B
  EXPECT_EQ(animated, (std::vector<std::string>{"root", "B"}));
  EXPECT_FALSE(tree.Root->getFlags() & ESNF_ABSOLUTE_DIRTY);
  EXPECT_FALSE(tree.B->getFlags() & ESNF_ABSOLUTE_DIRTY);
  // The skipped node keeps its bit for the pass that shows it again.
  EXPECT_TRUE(tree.A->getFlags() & ESNF_ABSOLUTE_DIRTY);
  EXPECT_TRUE(tree.A1->getFlags() & ESNF_ABSOLUTE_DIRTY);  // never reached

  // Forced, the hidden subtree is visited too.
  EXPECT_EQ(animateSceneTree(*tree.Root, 0.0f, true), 4u);
}

// A node moved while hidden, or whose parent moved while it was hidden,
// shows at its new place once it is shown again, for the animation pass and
// for the transformation refresh alike.
TEST(SceneTreeWalk, ANodeShownAgainTakesTheMovesMadeWhileItWasHidden) {
  using Pass = void (*)(ISceneNode&);
  const Pass animate = [](ISceneNode& root) { animateSceneTree(root, 0.0f, false); };
  const Pass refresh = [](ISceneNode& root) { root.refreshAbsoluteTransformation(true); };
  const Pass skipping = [](ISceneNode& root) { animateSceneTree(root, 0.0f, false, true); };
  for (const Pass pass : {animate, refresh, skipping}) {
    STree tree;
    pass(*tree.Root);
    tree.A->setVisible(false);
    tree.A->setPosition(core::vector3df(0.0f, 3.0f, 0.0f));
    pass(*tree.Root);
    tree.Root->setPosition(core::vector3df(1.0f, 0.0f, 0.0f));
    pass(*tree.Root);
    tree.A->setVisible(true);
    pass(*tree.Root);
    EXPECT_EQ(tree.A->getAbsoluteTransformation().getTranslation(), core::vector3df(1.0f, 3.0f, 0.0f));
    EXPECT_EQ(tree.A1->getAbsoluteTransformation().getTranslation(), core::vector3df(1.0f, 3.0f, 0.0f));
    EXPECT_EQ(tree.B->getAbsoluteTransformation().getTranslation(), core::vector3df(1.0f, 0.0f, 0.0f));
  }
}

TEST(SceneTreeWalk, TransformationRefreshFollowsTheDirtyBits) {
  STree tree;
  tree.Root->setPosition(core::vector3df(1.0f, 0.0f, 0.0f));
  tree.A1->setPosition(core::vector3df(0.0f, 2.0f, 0.0f));
  tree.Root->refreshAbsoluteTransformation(true);
  EXPECT_EQ(tree.A1->getAbsoluteTransformation().getTranslation(), core::vector3df(1.0f, 2.0f, 0.0f));
  for (ISceneNode* node : {static_cast<ISceneNode*>(tree.Root.get()), tree.A, tree.A1, tree.B})
    EXPECT_FALSE(node->getFlags() & ESNF_ABSOLUTE_DIRTY);

  // An inactive node is skipped with its subtree unless the refresh is forced.
  tree.Root->setPosition(core::vector3df(5.0f, 0.0f, 0.0f));
  tree.A->setFlags(tree.A->getFlags() & ~ESNF_ACTIVE);
  tree.Root->refreshAbsoluteTransformation(true);
  EXPECT_EQ(tree.A1->getAbsoluteTransformation().getTranslation(), core::vector3df(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(tree.B->getAbsoluteTransformation().getTranslation(), core::vector3df(5.0f, 0.0f, 0.0f));
  tree.Root->setPosition(core::vector3df(6.0f, 0.0f, 0.0f));
  tree.Root->refreshAbsoluteTransformation(true, true);
  EXPECT_EQ(tree.A1->getAbsoluteTransformation().getTranslation(), core::vector3df(6.0f, 2.0f, 0.0f));
}

TEST(EmptySceneNode, TypeBoxAndClone) {
  CEmptySceneNodePtr node(new CEmptySceneNode(12));
  EXPECT_EQ(node->getType(), 0x79746D65u);
  EXPECT_EQ(node->getBoundingBox(), core::aabbox3df(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(node->getPosition(), core::vector3df(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(node->getRotation(), core::quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(node->getScale(), core::vector3df(1.0f, 1.0f, 1.0f));

  node->setName("group");
  node->setPosition(core::vector3df(1.0f, 2.0f, 3.0f));
  node->setBoundingBox(core::aabbox3df(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f));
  addNamedNode(node.get(), "first");
  addNamedNode(node.get(), "second");
  const ISceneNodePtr copy = node->clone();
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.get(), node.get());
  EXPECT_EQ(copy->getReferenceCount(), 1);
  EXPECT_EQ(copy->getID(), 12);
  EXPECT_STREQ(copy->getName(), "group");
  EXPECT_EQ(copy->getPosition(), core::vector3df(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(copy->getBoundingBox(), core::aabbox3df(-2.0f, -2.0f, -2.0f, 2.0f, 2.0f, 2.0f));
  std::vector<std::string> children;
  for (const ISceneNode& child : copy->getChildren()) children.push_back(child.getName());
  EXPECT_EQ(children, (std::vector<std::string>{"first", "second"}));
  EXPECT_NE(&copy->getChildren().front(), &node->getChildren().front());
}

TEST(VertexStreamCopy, SharesTheBufferAndClearsTheFlags) {
  video::SVertexStream stream;
  stream.Offset = 8;
  stream.ValueType = video::EVAVT_FLOAT;
  stream.ArraySize = 3;
  stream.Flags = 0x5;
  stream.Stride = 20;
  const video::SVertexStream copy = video::copyVertexStream(stream);
  EXPECT_EQ(copy.Offset, 8u);
  EXPECT_EQ(copy.ValueType, video::EVAVT_FLOAT);
  EXPECT_EQ(copy.ArraySize, 3);
  EXPECT_EQ(copy.Stride, 20);
  EXPECT_EQ(copy.Flags, 0);
}

// ---- the animation pass that skips quiet subtrees ----

// Names the nodes whose onAnimate a skipping pass ran, in order.
std::vector<std::string> skippingPass(ISceneNode& root) {
  struct SRecordingVisitor : SAnimationVisitor {
    explicit SRecordingVisitor(std::vector<std::string>& names) : SAnimationVisitor(0.0f, false, true), Names(names) {}
    bool visit(ISceneNode& node) {
      const bool descend = SAnimationVisitor::visit(node);
      if (descend) Names.push_back(node.getName());
      return descend;
    }
    std::vector<std::string>& Names;
  };
  std::vector<std::string> names;
  SRecordingVisitor visitor(names);
  walkMarkedSceneTree(root, visitor);
  return names;
}

class CEveryFrameNode : public CEmptySceneNode {
 public:
  CEveryFrameNode(ISceneNode* parent, const char* name) : CEmptySceneNode(-1, parent) {
    setName(name);
    setAnimatesEveryFrame();
  }
};

class CIdleAnimator : public ISceneNodeAnimator {
 public:
  void animateNode(ISceneNode*, f32) override {}
};

TEST(SceneTreeWalk, ASkippingPassVisitsOnlyThePathsToChangedNodes) {
  using Change = void (*)(STree&);
  struct SCase {
    const char* name;
    Change change;
    std::vector<std::string> visited;
  };
  const SCase cases[] = {
      {"nothing changed", [](STree&) {}, {}},
      {"a leaf moved", [](STree& t) { t.A1->setPosition(core::vector3df(0.0f, 0.0f, 2.0f)); }, {"root", "A", "A1"}},
      // The children of a moved node recompute their place.
      {"a parent rotated", [](STree& t) { t.A->setRotation(core::quaternion(0.0f, 0.0f, 1.0f, 0.0f)); },
       {"root", "A", "A1"}},
      {"a leaf scaled", [](STree& t) { t.B->setScale(core::vector3df(2.0f, 2.0f, 2.0f)); }, {"root", "B"}},
      {"a new child", [](STree& t) { addNamedNode(t.B, "B1"); }, {"root", "B", "B1"}},
      {"an animator added", [](STree& t) { t.A1->addAnimator(new CIdleAnimator); }, {"root", "A", "A1"}},
      {"a change bit raised through the flag word",
       [](STree& t) { t.B->setFlags(t.B->getFlags() | ESNF_POSITION_CHANGED); }, {"root", "B"}},
      {"the root moved", [](STree& t) { t.Root->setPosition(core::vector3df(1.0f, 0.0f, 0.0f)); },
       {"root", "A", "A1", "B"}},
      {"a leaf moved twice", [](STree& t) {
         t.B->setPosition(core::vector3df(0.0f, 1.0f, 0.0f));
         t.B->setPosition(core::vector3df(0.0f, 2.0f, 0.0f));
       }, {"root", "B"}},
      {"activity dropped and given back",
       [](STree& t) {
         t.B->setFlags(ESNF_ACTIVE, false);
         t.B->setFlags(ESNF_ACTIVE, true);
       },
       {"root", "B"}},
      // The children take the new place through their parent.
      {"an absolute matrix set",
       [](STree& t) {
         core::matrix4 moved;
         moved.setTranslation(core::vector3df(3.0f, 0.0f, 0.0f));
         t.A->setAbsoluteTransformation(moved);
       },
       {"root", "A", "A1"}},
      {"a relative matrix set",
       [](STree& t) {
         core::matrix4 moved;
         moved.setTranslation(core::vector3df(0.0f, 3.0f, 0.0f));
         t.B->setRelativeTransformation(moved);
       },
       {"root", "B"}},
      {"only a bit the pass does not read", [](STree& t) { t.B->setIsDebugObject(true); }, {}},
      {"the culling mode", [](STree& t) { t.A1->setAutomaticCulling(0); }, {}},
  };
  for (const SCase& c : cases) {
    STree tree;
    // A new tree is visited whole once.
    EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "A", "A1", "B"})) << c.name;
    c.change(tree);
    EXPECT_EQ(skippingPass(*tree.Root), c.visited) << c.name;
    // The change done, the tree is quiet again (an animator keeps its node busy).
    const bool busy = !tree.A1->getAnimators().empty();
    EXPECT_EQ(skippingPass(*tree.Root), busy ? c.visited : std::vector<std::string>{}) << c.name;
  }
}

TEST(SceneTreeWalk, ASkippingPassPlacesMovedNodesLikeTheFullPass) {
  STree full, skipping;
  for (STree* tree : {&full, &skipping}) {
    tree->A1->setPosition(core::vector3df(0.0f, 0.0f, 5.0f));
    tree->B->setScale(core::vector3df(2.0f, 2.0f, 2.0f));
  }
  animateSceneTree(*full.Root, 0.0f, false);
  skippingPass(*skipping.Root);
  for (STree* tree : {&full, &skipping}) {
    tree->A->setPosition(core::vector3df(1.0f, 2.0f, 3.0f));
    tree->Root->setPosition(core::vector3df(10.0f, 0.0f, 0.0f));
  }
  animateSceneTree(*full.Root, 0.0f, false);
  skippingPass(*skipping.Root);
  EXPECT_EQ(skipping.A->getAbsoluteTransformation().getTranslation(), core::vector3df(11.0f, 2.0f, 3.0f));
  EXPECT_EQ(skipping.A1->getAbsoluteTransformation().getTranslation(), core::vector3df(11.0f, 2.0f, 8.0f));
  EXPECT_EQ(skipping.B->getAbsoluteTransformation().getTranslation(), core::vector3df(10.0f, 0.0f, 0.0f));
  for (ISceneNode* STree::*node : {&STree::A, &STree::A1, &STree::B})
    EXPECT_EQ((skipping.*node)->getAbsoluteTransformation(), (full.*node)->getAbsoluteTransformation());
}

TEST(SceneTreeWalk, NodesThatAnimateEveryFrameAreVisitedEveryPassInTreeOrder) {
  STree tree;
  new CEveryFrameNode(tree.B, "B1");
  tree.A1->addAnimator(new CIdleAnimator);
  skippingPass(*tree.Root);
  const std::vector<std::string> busy{"root", "A", "A1", "B", "B1"};
  EXPECT_EQ(skippingPass(*tree.Root), busy);
  EXPECT_EQ(skippingPass(*tree.Root), busy);
  // Without its animator the node rests after one more pass.
  tree.A1->removeAnimators();
  skippingPass(*tree.Root);
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "B", "B1"}));
}

TEST(SceneTreeWalk, AHiddenSubtreeRestsUntilShownAndIsThenVisited) {
  STree tree;
  skippingPass(*tree.Root);
  tree.A->setVisible(false);
  tree.A1->setPosition(core::vector3df(0.0f, 4.0f, 0.0f));
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root"}));
  EXPECT_EQ(skippingPass(*tree.Root), std::vector<std::string>{});
  tree.A->setVisible(true);
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "A", "A1"}));
  EXPECT_EQ(tree.A1->getAbsoluteTransformation().getTranslation(), core::vector3df(0.0f, 4.0f, 0.0f));
}

// ---- the marked children a skipping pass goes to ----

// A root with the given number of children named c0, c1, ...; one pass
// leaves it quiet.
struct SWideTree {
  explicit SWideTree(int count) : Root(new CEmptySceneNode(0)) {
    Root->setName("root");
    for (int i = 0; i < count; ++i) Children.push_back(addNamedNode(Root.get(), ("c" + std::to_string(i)).c_str()));
    skippingPass(*Root);
  }
  void move(int i) { Children[static_cast<size_t>(i)]->setPosition(core::vector3df(1.0f, 0.0f, 0.0f)); }
  CEmptySceneNodePtr Root;
  std::vector<ISceneNode*> Children;
};

TEST(SceneTreeWalk, ASkippingPassGoesOnlyToMarkedChildrenInChildOrder) {
  struct SCase {
    const char* name;
    std::vector<int> moved;  // in the order the children move
    std::vector<std::string> visited;
  };
  const SCase cases[] = {
      {"one", {7}, {"root", "c7"}},
      {"in order", {2, 9, 30}, {"root", "c2", "c9", "c30"}},
      {"out of order", {30, 2, 9}, {"root", "c2", "c9", "c30"}},
      {"the same twice", {9, 9}, {"root", "c9"}},
      {"first and last", {39, 0}, {"root", "c0", "c39"}},
      // Further from the back than a mark's search for its place goes.
      {"every tenth backwards",
       {39, 35, 30, 25, 20, 15, 10, 5, 3, 1, 0},
       {"root", "c0", "c1", "c3", "c5", "c10", "c15", "c20", "c25", "c30", "c35", "c39"}},
  };
  for (const SCase& c : cases) {
    SWideTree tree(40);
    for (const int i : c.moved) tree.move(i);
    EXPECT_EQ(skippingPass(*tree.Root), c.visited) << c.name;
    EXPECT_EQ(animateSceneTree(*tree.Root, 0.0f, false, true), 1u) << c.name;
  }
}

TEST(SceneTreeWalk, ASkippingPassCountsTheNodesItVisits) {
  SWideTree tree(40);
  tree.move(3);
  tree.move(12);
  EXPECT_EQ(animateSceneTree(*tree.Root, 0.0f, false, true), 3u);
  EXPECT_EQ(animateSceneTree(*tree.Root, 0.0f, false, true), 1u);
  // The full pass reaches every node.
  EXPECT_EQ(animateSceneTree(*tree.Root, 0.0f, false), 41u);
}

TEST(SceneTreeWalk, ASkippingPassReachesANodeMarkedDeepBelowWideLevels) {
  SWideTree tree(20);
  ISceneNode* deep = tree.Children[11];
  for (const char* name : {"d1", "d2", "d3"}) {
    for (int i = 0; i < 5; ++i) addNamedNode(deep, "quiet");
    deep = addNamedNode(deep, name);
  }
  skippingPass(*tree.Root);
  deep->setPosition(core::vector3df(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "c11", "d1", "d2", "d3"}));
  EXPECT_EQ(skippingPass(*tree.Root), std::vector<std::string>{});
}

TEST(SceneTreeWalk, AMarkedNodeRemovedOrMovedElsewhereIsVisitedOnlyWhereItHangs) {
  SWideTree tree(10);
  tree.Children[4]->setPosition(core::vector3df(5.0f, 0.0f, 0.0f));
  skippingPass(*tree.Root);
  const ISceneNodePtr x(addNamedNode(tree.Children[2], "x"));
  skippingPass(*tree.Root);

  // Removed while marked: the parent keeps its mark, x is not reached.
  x->setPosition(core::vector3df(0.0f, 1.0f, 0.0f));
  x->remove();
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "c2"}));
  // Added below another child, still marked: it is visited there, once.
  tree.Children[7]->addChild(x.get());
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "c7", "x"}));
  EXPECT_EQ(skippingPass(*tree.Root), std::vector<std::string>{});

  // Moved and reparented before a pass: the old parent is visited for its
  // mark and finds nothing below; x takes its new parent's place.
  x->setPosition(core::vector3df(0.0f, 2.0f, 0.0f));
  tree.Children[4]->addChild(x.get());
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "c4", "x", "c7"}));
  EXPECT_EQ(x->getAbsoluteTransformation().getTranslation(), core::vector3df(5.0f, 2.0f, 0.0f));

  // A marked node whose parent leaves the tree goes with it.
  x->setPosition(core::vector3df(0.0f, 3.0f, 0.0f));
  tree.Children[4]->remove();
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root"}));
}

TEST(SceneTreeWalk, EveryFrameNodesAmongManyQuietSiblingsAreVisitedEachPass) {
  SWideTree tree(30);
  auto* first = new CEveryFrameNode(tree.Children[10], "e10");
  new CEveryFrameNode(tree.Children[20], "e20");
  tree.Children[25]->addAnimator(new CIdleAnimator);
  skippingPass(*tree.Root);
  const std::vector<std::string> busy{"root", "c10", "e10", "c20", "e20", "c25"};
  EXPECT_EQ(skippingPass(*tree.Root), busy);
  EXPECT_EQ(skippingPass(*tree.Root), busy);
  // A quiet sibling moved meanwhile joins in its place, for one pass.
  tree.move(15);
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "c10", "e10", "c15", "c20", "e20", "c25"}));
  EXPECT_EQ(skippingPass(*tree.Root), busy);
  first->remove();
  EXPECT_EQ(skippingPass(*tree.Root), (std::vector<std::string>{"root", "c10", "c20", "e20", "c25"}));
}

}  // namespace
}  // namespace orvane::scene
