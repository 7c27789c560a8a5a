// Scene-node flags: the two visibility bits kept current inside a scene as
// visibility and parents change, and the culling mode beside them.
#include <gtest/gtest.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"

namespace {

using orvane::scene::CEmptySceneNode;
using orvane::scene::CSceneManager;
using orvane::scene::CSceneManagerPtr;
using orvane::scene::ESNF_ANCESTORS_VISIBLE;
using orvane::scene::ESNF_AUTOMATIC_CULLING;
using orvane::scene::ESNF_VISIBLE;
using orvane::scene::ISceneNode;
using orvane::scene::ISceneNodePtr;

TEST(SceneNode, TrulyVisibleNeedsTheNodeAndEveryAncestorVisible) {
  CSceneManagerPtr sceneManager(new CSceneManager());
  ISceneNode* root = new CEmptySceneNode(-1, sceneManager->getRootSceneNode());
  ISceneNode* child = new CEmptySceneNode(-1, root);
  ISceneNode* grandchild = new CEmptySceneNode(-1, child);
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
  ISceneNodePtr hidden(new CEmptySceneNode());
  hidden->setVisible(false);
  ISceneNodePtr shown(new CEmptySceneNode());
  ISceneNodePtr node(new CEmptySceneNode());
  ISceneNode* below = new CEmptySceneNode(-1, node.get());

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

TEST(SceneNode, CullingModeLeavesTheVisibilityBitsAlone) {
  ISceneNodePtr node(new CEmptySceneNode());
  node->setVisible(false);
  node->setAutomaticCulling(0xFFFFFFFFu);
  EXPECT_EQ(node->getFlags() & ESNF_AUTOMATIC_CULLING, 7u);
  EXPECT_FALSE(node->isVisible());
  node->setAutomaticCulling(4u);
  EXPECT_EQ(node->getFlags() & (ESNF_AUTOMATIC_CULLING | ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE),
            4u | ESNF_ANCESTORS_VISIBLE);
}

}  // namespace
