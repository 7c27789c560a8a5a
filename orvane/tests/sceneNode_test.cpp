// Scene-node flags: the two visibility bits kept current inside a scene as
// visibility and parents change, the culling mode beside them, and scopes
// that put flag bits back.
#include <gtest/gtest.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CFlagBitRestorer.h"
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


// The low half of the flag word; the half above holds the transformation's
// identity bits, which follow position, rotation and scale.
constexpr orvane::u32 LOW_FLAGS = 0xFFFF;

// A node starts from the word 0x31F8; its constructor's first absolute update
// then clears the three change bits and 0x100 and marks the box stale (0x400).
TEST(SceneNode, FreshNodeIsAnimatedVisibleAndUnculled) {
  EXPECT_EQ(orvane::scene::ESNF_NEW_NODE, 0x31F8u);
  ISceneNodePtr node(new CEmptySceneNode());
  EXPECT_EQ(node->getFlags() & LOW_FLAGS, 0x3518u);
  EXPECT_TRUE(node->isAnimated());
  EXPECT_TRUE(node->isTrulyVisible());
  EXPECT_EQ(node->getAutomaticCulling(), 0u);
}

TEST(SceneNode, SetFlagsSetsOrClearsOnlyTheMask) {
  struct Step {
    orvane::u32 mask;
    bool on;
    orvane::u32 expected;  // the low flags after the step
    bool animated;
    bool trulyVisible;
  };
  // One node through all steps, each starting where the last one left it.
  const Step steps[] = {
      {0x400, false, 0x3118, true, true},  {0x400, true, 0x3518, true, true},
      {0x400, false, 0x3118, true, true},  {0x1000, false, 0x2118, false, true},
      {0x10, false, 0x2108, false, false}, {0x1010, true, 0x3118, true, true},
  };
  ISceneNodePtr node(new CEmptySceneNode());
  const orvane::u32 identityBits = node->getFlags() & ~LOW_FLAGS;
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << std::hex << "mask 0x" << step.mask << (step.on ? " on" : " off"));
    const orvane::u32 answered = node->setFlags(step.mask, step.on);
    EXPECT_EQ(answered, node->getFlags());
    EXPECT_EQ(node->getFlags(), step.expected | identityBits);
    EXPECT_EQ(node->isAnimated(), step.animated);
    EXPECT_EQ(node->isTrulyVisible(), step.trulyVisible);
  }
}

// A flag word that counts its writes.
struct SFlagWord {
  orvane::u32 getFlags() const { return Flags; }
  void setFlags(orvane::u32 flags) {
    Flags = flags;
    ++Writes;
  }
  orvane::u32 Flags;
  int Writes = 0;
};

TEST(FlagBitRestorer, PutsTheMaskBackOnlyWhenItDiffers) {
  struct Case {
    const char* name;
    orvane::u32 flags;
    orvane::u32 mask;
    bool saved;
    orvane::u32 expected;
    int writes;
  };
  const Case cases[] = {
      {"already set", 0xF0, 0x30, true, 0xF0, 0},   {"already clear", 0x0F, 0x30, false, 0x0F, 0},
      {"set", 0x0F, 0x30, true, 0x3F, 1},           {"cleared", 0xFF, 0x30, false, 0xCF, 1},
      {"half set, set", 0x10, 0x30, true, 0x30, 1}, {"half set, cleared", 0x10, 0x30, false, 0x00, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SFlagWord word{c.flags};
    orvane::scene::CFlagBitRestorer restorer(&word, c.mask, c.saved);
    restorer.close();
    EXPECT_EQ(word.Flags, c.expected);
    EXPECT_EQ(word.Writes, c.writes);
    // A second close, and the end of the scope, do nothing.
    word.Flags = c.flags;
    restorer.close();
    EXPECT_EQ(word.Flags, c.flags);
  }
}

TEST(FlagBitRestorer, RestoresANodesBitsWhenTheScopeEnds) {
  ISceneNodePtr node(new CEmptySceneNode());
  const orvane::u32 flags = node->getFlags();
  {
    orvane::scene::CFlagBitRestorer restorer(node.get(), ESNF_VISIBLE, node->isVisible());
    node->setFlags(ESNF_VISIBLE, false);
    EXPECT_FALSE(node->isVisible());
  }
  EXPECT_EQ(node->getFlags(), flags);
}

// A record that counts its references and reports its deletion.
class CCountedUserData : public orvane::IUserData {
 public:
  explicit CCountedUserData(bool* deleted) : mDeleted(deleted) {}
  ~CCountedUserData() override { *mDeleted = true; }
  void grab() override { ++Count; }
  void drop() override {
    if (--Count == 0) delete this;
  }
  int Count = 0;

 private:
  bool* mDeleted;
};

TEST(SceneNode, UserDataIsHeldUntilReplacedOrTheNodeGoes) {
  bool firstDeleted = false;
  bool secondDeleted = false;
  auto* first = new CCountedUserData(&firstDeleted);
  auto* second = new CCountedUserData(&secondDeleted);
  {
    ISceneNodePtr node(new CEmptySceneNode());
    EXPECT_EQ(node->getUserData(), nullptr);
    node->setUserData(first);
    EXPECT_EQ(node->getUserData(), first);
    EXPECT_EQ(first->Count, 1);
    node->setUserData(second);
    EXPECT_TRUE(firstDeleted) << "the node held the only reference";
    EXPECT_EQ(second->Count, 1);
    EXPECT_FALSE(secondDeleted);
  }
  EXPECT_TRUE(secondDeleted);
}

}  // namespace
