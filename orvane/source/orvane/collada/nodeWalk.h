// Walking a document's node trees depth first without recursion. A file's
// children arrays can lead back to a node above, so a walk is bounded: by a
// depth, and by as many visits as node records fit in the bytes it may read.
#pragma once

#include <vector>

#include "orvane/collada/SCollada.h"

namespace orvane::collada {

constexpr u32 kMaxNodeDepth = 256;

// The most nodes a walk over the view can meet in a well-formed document.
inline size_t nodeBudget(size_t viewBytes) { return viewBytes / SNode::kSize + 1; }

// Visits each node before its children and its children before its next
// sibling; stops at the first node `visit` answers true for and returns it.
template <typename Visit>
const u8* walkNodes(const res::view& view, const res::array& top, size_t budget, Visit visit) {
  struct SFrame {
    res::array nodes;
    u32 next;
    u32 depth;
  };
  std::vector<SFrame> stack{{top, 0, 0}};
  while (!stack.empty()) {
    SFrame& frame = stack.back();
    if (frame.next >= frame.nodes.count) {
      stack.pop_back();
      continue;
    }
    if (budget == 0) return nullptr;
    --budget;
    const u8* node = frame.nodes.at(frame.next++, SNode::kSize);
    if (visit(node)) return node;
    const u32 depth = frame.depth + 1;
    if (depth >= kMaxNodeDepth) continue;
    const res::array children = view.arrayOf(node + SNode::kChildren, SNode::kSize);
    if (children.count) stack.push_back({children, 0, depth});
  }
  return nullptr;
}

// Visits the nodes of the document's visual scenes and the LOD group records
// among their instances, each before what it holds: a group's base node, its
// level nodes and its child groups, a node's LOD groups and then its
// children. Nodes that do not lie whole in the view are skipped. At most
// `budget` records are visited.
template <typename VisitNode, typename VisitGroup>
void walkSceneRecords(const res::view& view, const u8* root, size_t budget, VisitNode visitNode,
                      VisitGroup visitGroup) {
  struct SItem {
    const u8* record;
    bool group;  // a LOD group record, else a node
  };
  std::vector<SItem> pending;
  const res::array scenes = view.arrayOf(root + SCollada::kVisualScenes, SVisualScene::kSize);
  for (u32 s = scenes.count; s-- > 0;) {
    const res::array nodes =
        view.arrayOf(scenes.at(s, SVisualScene::kSize) + SVisualScene::kNodes, SNode::kSize);
    for (u32 n = nodes.count; n-- > 0;) pending.push_back({nodes.at(n, SNode::kSize), false});
  }
  std::vector<SItem> next;
  while (!pending.empty() && budget-- > 0) {
    const SItem item = pending.back();
    pending.pop_back();
    next.clear();
    if (item.group) {
      visitGroup(item.record);
      next.push_back({item.record + SInstanceLODGroup::kBaseNode, false});
      const res::array levels = view.arrayOf(item.record + SInstanceLODGroup::kLevelNodes, SNode::kSize);
      for (u32 l = 0; l < levels.count; ++l) next.push_back({levels.at(l, SNode::kSize), false});
      const res::array children =
          view.arrayOf(item.record + SInstanceLODGroup::kChildGroups, SInstanceLODGroup::kChildGroupSize);
      for (u32 c = 0; c < children.count; ++c)
        if (const u8* child = view.reference(
                children.at(c, SInstanceLODGroup::kChildGroupSize) + SInstanceLODGroup::kChildGroupRecord,
                SInstanceLODGroup::kSize))
          next.push_back({child, true});
    } else {
      if (!view.holds(item.record, SNode::kSize)) continue;
      visitNode(item.record);
      const res::array instances = view.arrayOf(item.record + SNode::kInstances, SInstance::kSize);
      for (u32 k = 0; k < instances.count; ++k) {
        const u8* instance = instances.at(k, SInstance::kSize);
        if (res::readS32(instance + SInstance::kKind) != EIK_LOD_GROUP) continue;
        if (const u8* group = view.reference(instance + SInstance::kRecord, SInstanceLODGroup::kSize))
          next.push_back({group, true});
      }
      const res::array children = view.arrayOf(item.record + SNode::kChildren, SNode::kSize);
      for (u32 c = 0; c < children.count; ++c) next.push_back({children.at(c, SNode::kSize), false});
    }
    for (auto it = next.rbegin(); it != next.rend(); ++it) pending.push_back(*it);
  }
}

}  // namespace orvane::collada
