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

}  // namespace orvane::collada
