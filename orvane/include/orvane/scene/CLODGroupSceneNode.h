// A scene node over a tree of level-of-detail nodes. Every node of the tree
// is a child of the group; each engine frame the group's selector picks a
// level for the active camera and only that level's nodes stay visible, so
// the scene graph keeps its shape whatever level is shown.
//
// Depths: with n the selector's level count the tree's root lies at depth
// n - 1, each step down one less. Level L shows, on the way down to depth L,
// the level nodes of every tree node passed and the base nodes of the tree
// nodes at depth L; level n - 1 shows only the root's base node.
#pragma once

#include <vector>

#include "orvane/scene/ILodSelector.h"
#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

constexpr u32 ESNT_LOD_GROUP = MakeNodeType('l', 'o', 'd', '_');

// A node of the level tree. Tree nodes other than a group's root come from
// the process-wide pool (newChild, releaseLODTreeNode); destroying a tree node
// returns its children to the pool first.
struct SLODTreeNode {
  SLODTreeNode() = default;
  SLODTreeNode(const SLODTreeNode&) = delete;
  SLODTreeNode& operator=(const SLODTreeNode&) = delete;
  ~SLODTreeNode();

  // A new tree node from the pool, appended to the children.
  SLODTreeNode* newChild();
  // Takes the last child off the list and returns it to the pool.
  void releaseLastChild();

  // Shown when the selected level is this tree node's depth.
  ISceneNodePtr baseNode;
  SLODTreeNode* parent = nullptr;
  // Shown while a finer level below this tree node is selected.
  std::vector<ISceneNodePtr> levelNodes;
  std::vector<SLODTreeNode*> children;
};

// The pool of tree nodes: a plain free list of node-sized blocks, shared by
// every LOD group of the process.
SLODTreeNode* allocateLODTreeNode();
void releaseLODTreeNode(SLODTreeNode* node);
// Tree nodes taken from the pool and not yet returned.
size_t getLODTreeNodesInUse();

// What `tree`, lying at `depth`, shows at `level`, appended in order: on the
// way down the level nodes of every tree node passed, at the level's depth
// the base nodes. False when a tree node at that depth has no base node.
bool collectLODLevel(const SLODTreeNode& tree, s32 depth, s32 level, std::vector<ISceneNodePtr>& out);

class CLODGroupSceneNode : public ISceneNode {
 public:
  // At the origin, unrotated, unscaled; the selector must not be null.
  CLODGroupSceneNode(const ILodSelectorPtr& selector, s32 id = -1);

  // The tree the creator fills before finishTree.
  SLODTreeNode& getTree() { return Tree; }
  const ILodSelectorPtr& getSelector() const { return Selector; }
  // -1 until a level has been shown.
  s32 getCurrentLevel() const { return CurrentLevel; }

  // Makes every node of the tree a child, depth first (base node, level
  // nodes, then the child tree nodes), and takes the root base node's world
  // box.
  void finishTree();

  // The group draws only through its children.
  void render(void* context) override { (void)context; }
  // The parts registration: every child shown, so that every level is seen.
  bool onRegisterThroughDelegate(void* context) override;
  // Picks and shows the level once per engine frame, then runs the animators.
  void onAnimate(f32 time) override;
  // The union of the world boxes of what is shown.
  const core::aabbox3df& getBoundingBox() const override { return Box; }
  // The box above is already in world space.
  const core::aabbox3df& getTransformedBoundingBox() override { return Box; }
  using ISceneNode::getTransformedBoundingBox;
  u32 getType() const override { return ESNT_LOD_GROUP; }
  // A group is not cloned: null.
  ISceneNodePtr clone() override { return nullptr; }

 protected:
  ~CLODGroupSceneNode() override;

 private:
  void update();
  s32 selectLevel();
  void showLevel(s32 level);
  void show(const ISceneNodePtr& node);
  void reportMissingBase(const char* where);

  ILodSelectorPtr Selector;
  SLODTreeNode Tree;
  core::aabbox3df Box;
  s32 CurrentLevel = -1;
  u32 LastUpdateFrame = 0xFFFFFFFF;
  bool MissingBaseReported = false;
};

using CLODGroupSceneNodePtr = boost::intrusive_ptr<CLODGroupSceneNode>;

}  // namespace orvane::scene
