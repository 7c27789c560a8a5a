// The LOD group scene node: its level tree over a pool of tree nodes, the
// children made of the tree, and the level shown once per engine frame.
#include "orvane/scene/CLODGroupSceneNode.h"

#include <mutex>
#include <new>

#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// Node-sized blocks handed out and taken back; blocks are kept for reuse.
// Scenes are built and destroyed on the scene thread and, when a
// construction is handed over, on the worker: the lock keeps the list sound.
class CTreeNodePool {
 public:
  SLODTreeNode* allocate() {
    void* block = nullptr;
    {
      std::lock_guard<std::mutex> lock(mMutex);
      ++mInUse;
      if (!mFree.empty()) {
        block = mFree.back();
        mFree.pop_back();
      }
    }
    if (block == nullptr) block = ::operator new(sizeof(SLODTreeNode));
    return new (block) SLODTreeNode;
  }
  void release(SLODTreeNode* node) {
    if (node == nullptr) return;
    node->~SLODTreeNode();
    std::lock_guard<std::mutex> lock(mMutex);
    --mInUse;
    mFree.push_back(node);
  }
  size_t inUse() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mInUse;
  }

 private:
  std::mutex mMutex;
  std::vector<void*> mFree;
  size_t mInUse = 0;
};

// Made before main; never destroyed, so that groups destroyed at exit can
// still return their nodes.
CTreeNodePool& pool() {
  static CTreeNodePool* const instance = new CTreeNodePool;
  return *instance;
}
[[maybe_unused]] const CTreeNodePool& kPoolBeforeMain = pool();

// Widens `into` by a world box; an empty box adds nothing.
void merge(core::aabbox3df& into, const core::aabbox3df& box) {
  if (!box.isEmpty()) into.includeBox(box);
}

constexpr u32 BOTH_VISIBILITY_BITS = ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE;

}  // namespace

SLODTreeNode* allocateLODTreeNode() { return pool().allocate(); }
void releaseLODTreeNode(SLODTreeNode* node) { pool().release(node); }
size_t getLODTreeNodesInUse() { return pool().inUse(); }

SLODTreeNode::~SLODTreeNode() {
  for (SLODTreeNode* child : children) releaseLODTreeNode(child);
  children.clear();
  levelNodes.clear();
  baseNode = nullptr;
}

SLODTreeNode* SLODTreeNode::newChild() {
  SLODTreeNode* child = allocateLODTreeNode();
  child->parent = this;
  children.push_back(child);
  return child;
}

void SLODTreeNode::releaseLastChild() {
  if (children.empty()) return;
  SLODTreeNode* last = children.back();
  children.pop_back();
  releaseLODTreeNode(last);
}

CLODGroupSceneNode::CLODGroupSceneNode(const ILodSelectorPtr& selector, s32 id)
    : ISceneNode(id, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                 core::vector3df(1.0f, 1.0f, 1.0f)),
      Selector(selector) {
  TBX_ASSERT_MSG(selector, "LOD group scene node built without a selector");
  setAnimatesEveryFrame();
}

// The tree goes first (its nodes back to the pool, its references released),
// then the selector, then the node.
CLODGroupSceneNode::~CLODGroupSceneNode() = default;

void CLODGroupSceneNode::reportMissingBase(const char* where) {
  TBX_ASSERT_MSG(false, "LOD group scene node \"%s\": %s has no base node", getName(), where);
  if (MissingBaseReported) return;
  MissingBaseReported = true;
  os::logf(ELL_ERROR, "LOD group \"%s\": %s has no base node; nothing is shown in its place", getName(), where);
}

void CLODGroupSceneNode::finishTree() {
  removeAll();
  // Depth first without recursion: a tree node's own nodes, then its
  // children in order.
  std::vector<SLODTreeNode*> stack{&Tree};
  while (!stack.empty()) {
    SLODTreeNode* tree = stack.back();
    stack.pop_back();
    if (tree->baseNode) addChild(tree->baseNode.get());
    for (const ISceneNodePtr& node : tree->levelNodes)
      if (node) addChild(node.get());
    for (auto child = tree->children.rbegin(); child != tree->children.rend(); ++child) stack.push_back(*child);
  }
  Box.reset();
  if (Tree.baseNode)
    merge(Box, Tree.baseNode->getTransformedBoundingBox());
  else
    reportMissingBase("the tree's root");
}

bool CLODGroupSceneNode::onRegisterThroughDelegate(void* context) {
  (void)context;
  for (ISceneNode& child : m_children) child.setVisible(true);
  return true;
}

void CLODGroupSceneNode::onAnimate(f32 time) {
  update();
  ISceneNode::onAnimate(time);
}

void CLODGroupSceneNode::update() {
  const u32 frame = os::getTickCount();
  if (frame == LastUpdateFrame) return;
  const s32 level = selectLevel();
  if (level != CurrentLevel) {
    Box.reset();
    for (ISceneNode& child : m_children) child.setVisible(false);
    showLevel(level);
    CurrentLevel = level;
  }
  LastUpdateFrame = frame;
}

s32 CLODGroupSceneNode::selectLevel() {
  Box.reset();
  for (ISceneNode& child : m_children)
    if ((child.getFlags() & BOTH_VISIBILITY_BITS) == BOTH_VISIBILITY_BITS) merge(Box, child.getTransformedBoundingBox());
  if (!Selector || m_sceneManager == nullptr || !m_sceneManager->getActiveCamera()) return 0;
  const ISceneNodePtr camera(m_sceneManager->getActiveCamera());
  return static_cast<s32>(Selector->selectLod(camera, Box, static_cast<u32>(CurrentLevel), -1.0f));
}

void CLODGroupSceneNode::show(const ISceneNodePtr& node) {
  if (!node) return;
  node->setVisible(true);
  merge(Box, node->getTransformedBoundingBox());
}

void CLODGroupSceneNode::showLevel(s32 level) {
  const s32 count = Selector ? static_cast<s32>(Selector->getLodCount()) : 1;
  std::vector<ISceneNodePtr> shown;
  if (!collectLODLevel(Tree, count - 1, level, shown)) reportMissingBase("a tree node at the selected depth");
  for (const ISceneNodePtr& node : shown) show(node);
}

bool collectLODLevel(const SLODTreeNode& tree, s32 depth, s32 level, std::vector<ISceneNodePtr>& out) {
  // Depth first without recursion; levels below 0 are never reached.
  struct SStep {
    const SLODTreeNode* tree;
    s32 depth;
  };
  bool complete = true;
  std::vector<SStep> stack{{&tree, depth}};
  while (!stack.empty()) {
    const SStep step = stack.back();
    stack.pop_back();
    if (step.depth == level) {
      if (step.tree->baseNode)
        out.push_back(step.tree->baseNode);
      else
        complete = false;
      continue;
    }
    if (step.depth < level) continue;
    for (const ISceneNodePtr& node : step.tree->levelNodes)
      if (node) out.push_back(node);
    for (auto child = step.tree->children.rbegin(); child != step.tree->children.rend(); ++child)
      stack.push_back({*child, step.depth - 1});
  }
  return complete;
}

}  // namespace orvane::scene
