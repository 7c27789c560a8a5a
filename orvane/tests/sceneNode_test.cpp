// Scene-node flags: the two visibility bits kept current as visibility and
// parents change, and the three type bits beside them.
#include <gtest/gtest.h>

#include "orvane/scene/ISceneNode.h"

namespace {

using orvane::scene::ESNF_ANCESTORS_VISIBLE;
using orvane::scene::ESNF_TYPE_BITS;
using orvane::scene::ESNF_VISIBLE;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;

TEST(SceneNode, TrulyVisibleNeedsTheNodeAndEveryAncestorVisible) {
  ISceneNodePtr root(new ISceneNode());
  ISceneNode* child = new ISceneNode(root.get());
  ISceneNode* grandchild = new ISceneNode(child);
  EXPECT_EQ(grandchild->getFlags() & (ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE),
            ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE);

  root->setVisible(false);
  EXPECT_FALSE(root->isTrulyVisible());
  EXPECT_FALSE(grandchild->isTrulyVisible());
  EXPECT_TRUE(grandchild->isVisible());
  EXPECT_EQ(grandchild->getFlags() & ESNF_ANCESTORS_VISIBLE, 0u);

  // Showing a node below a hidden ancestor leaves it hidden.
  child->setVisible(false);
  root->setVisible(true);
  EXPECT_TRUE(child->getFlags() & ESNF_ANCESTORS_VISIBLE);
  EXPECT_FALSE(grandchild->isTrulyVisible());
  child->setVisible(true);
  EXPECT_TRUE(grandchild->isTrulyVisible());
}

TEST(SceneNode, MovingANodeTakesTheVisibilityOfItsNewAncestors) {
  ISceneNodePtr hidden(new ISceneNode());
  hidden->setVisible(false);
  ISceneNodePtr shown(new ISceneNode());
  ISceneNodePtr node(new ISceneNode());
  ISceneNode* below = new ISceneNode(node.get());

  hidden->addChild(node.get());
  EXPECT_FALSE(below->isTrulyVisible());
  shown->addChild(node.get());
  EXPECT_TRUE(below->isTrulyVisible());
  hidden->addChild(node.get());
  node->remove();
  EXPECT_TRUE(below->isTrulyVisible());

  hidden->addChild(node.get());
  hidden->removeAll();
  EXPECT_TRUE(below->isTrulyVisible());
}

TEST(SceneNode, TypeBitsLeaveTheVisibilityBitsAlone) {
  ISceneNodePtr node(new ISceneNode());
  node->setVisible(false);
  node->setTypeBits(0xFFFFFFFFu);
  EXPECT_EQ(node->getFlags() & ESNF_TYPE_BITS, 7u);
  EXPECT_FALSE(node->isVisible());
  node->setTypeBits(4);
  EXPECT_EQ(node->getFlags() & (ESNF_TYPE_BITS | ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE), 4u | ESNF_ANCESTORS_VISIBLE);
}

}  // namespace
