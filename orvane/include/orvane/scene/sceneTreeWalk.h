// The walk over a node's subtree that every search and per-frame pass uses:
// depth first, in pre-order, through the intrusive child lists and the parent
// links, without recursion and without allocating. A visitor decides per node
// whether the walk descends below it and, for searches, when it stops.
#pragma once

#include <iterator>
#include <vector>

#include "orvane/scene/ISceneNode.h"

namespace orvane::scene {

// What a visitor offers the walk; visitors derive from it and hide what they
// need.
struct SSceneTreeVisitor {
  // True: descend below the node.
  bool visit(ISceneNode&) { return true; }
  // True once a search has its answer: the walk ends at once.
  bool stopped() const { return false; }
  // The walk leaves the subtree of a node it descended into.
  void leave(ISceneNode&) {}
  // The walk ends; called with the start node in every case.
  void finish(ISceneNode&) {}
  // Asks for the data the visit of the next sibling reads.
  void prefetch(const ISceneNode& next) const;
};

// Asks for a node's data ahead of its use: every cache line of the base node
// and the given number of lines after it, where a derived node keeps the
// members its own render reads.
inline void prefetchSceneNode(const ISceneNode* node, size_t derivedLines = 0) {
  const char* bytes = reinterpret_cast<const char*>(node);
  for (size_t offset = 0; offset < sizeof(ISceneNode) + 64 * derivedLines; offset += 64)
    __builtin_prefetch(bytes + offset);
  // A node rarely starts on a line: its last bytes may lie one line further.
  __builtin_prefetch(bytes + sizeof(ISceneNode) + 64 * derivedLines - 1);
}

inline void SSceneTreeVisitor::prefetch(const ISceneNode& next) const { prefetchSceneNode(&next); }

// Walks start's subtree; answers the number of nodes reached (the start node
// counts, and so does every child reached, also one the visitor skips).
template <class Visitor>
u32 walkSceneTree(ISceneNode& start, Visitor& visitor) {
  constexpr u32 SIBLINGS_AHEAD = 4;
  u32 count = 1;
  if (!visitor.visit(start) || visitor.stopped()) {
    visitor.finish(start);
    return count;
  }
  ISceneNode* current = &start;
  ISceneNode::ChildList::const_iterator position = start.getChildren().begin();
  for (;;) {
    if (position != current->getChildren().end()) {
      ISceneNode& child = const_cast<ISceneNode&>(*position);
      // The walk waits on memory, node after node: the next siblings' node
      // data, and the first child's where the walk may descend next, are
      // fetched while this one is visited. The sibling SIBLINGS_AHEAD on is
      // reached through the links of those fetched before it, so that its
      // wait overlaps the visits instead of adding to them.
      const auto end = current->getChildren().end();
      if (auto next = std::next(position); next != end) {
        visitor.prefetch(*next);
        for (u32 step = 1; step < SIBLINGS_AHEAD && std::next(next) != end; ++step) ++next;
        visitor.prefetch(*next);
      }
      if (!child.getChildren().empty()) visitor.prefetch(child.getChildren().front());
      ++count;
      const bool descend = visitor.visit(child);
      if (visitor.stopped()) break;
      if (descend) {
        current = &child;
        position = child.getChildren().begin();
      } else {
        ++position;
      }
      continue;
    }
    if (current == &start) break;
    visitor.leave(*current);
    position = ISceneNode::ChildList::s_iterator_to(*current);
    ++position;
    current = current->getParent();
  }
  visitor.finish(start);
  return count;
}

// The walk of an animation pass that skips quiet subtrees: from each node it
// goes on only to the children with work (ISceneNode::firstChildToAnimate),
// so that a quiet subtree costs nothing however many children it has. The
// visitor is called as by walkSceneTree; answers the number of nodes visited.
template <class Visitor>
u32 walkMarkedSceneTree(ISceneNode& start, Visitor& visitor) {
  u32 count = 1;
  if (!visitor.visit(start)) {
    visitor.finish(start);
    start.settleAnimationMark();
    return count;
  }
  ISceneNode* current = &start;
  ISceneNode* child = start.firstChildToAnimate();
  for (;;) {
    if (child != nullptr) {
      ++count;
      if (visitor.visit(*child)) {
        current = child;
        child = current->firstChildToAnimate();
      } else {
        child = current->nextChildToAnimate(*child);
      }
      continue;
    }
    if (current == &start) break;
    visitor.leave(*current);
    ISceneNode* parent = current->getParent();
    child = parent->nextChildToAnimate(*current);
    current = parent;
  }
  visitor.finish(start);
  start.settleAnimationMark();
  return count;
}

// Clears the absolute-dirty bit of each node the walk leaves and, at the end,
// of the start node: the children have seen it by then.
struct SClearDirtyOnLeave : SSceneTreeVisitor {
  void leave(ISceneNode& node) { node.setFlags(node.getFlags() & ~ESNF_ABSOLUTE_DIRTY); }
  void finish(ISceneNode& node) { leave(node); }
};

// Whether a non-forced pass skips the node with its subtree.
inline bool skipsWhenHidden(const ISceneNode& node) {
  return (node.getFlags() & ESNF_SKIP_HIDDEN) != 0 && !node.isTrulyVisible();
}

// A node a pass skips keeps its absolute-dirty bit, and takes its parent's:
// it recomputes when a later pass reaches it again (shown or active once
// more), instead of keeping the place it had before it, or a parent, moved.
inline void keepPendingRecompute(ISceneNode& node) {
  const ISceneNode* parent = node.getParent();
  if (parent != nullptr && (parent->getFlags() & ESNF_ABSOLUTE_DIRTY) != 0)
    node.writeFlags(node.getFlags() | ESNF_ABSOLUTE_DIRTY);
}

// Updates the absolute transformation; a node that recomputed gets the dirty
// bit, so that its children recompute too.
inline void updateAndMark(ISceneNode& node) {
  if (node.updateAbsoluteTransformation()) node.writeFlags(node.getFlags() | ESNF_ABSOLUTE_DIRTY);
}

// Whether the pass has work at the node or below it: it is marked, or its
// parent recomputed its place during this pass.
inline bool hasAnimationWork(const ISceneNode& node) {
  const ISceneNode* parent = node.getParent();
  return node.isAnimationPending() || (parent != nullptr && (parent->getFlags() & ESNF_ABSOLUTE_DIRTY) != 0);
}

struct STransformationRefreshVisitor : SClearDirtyOnLeave {
  explicit STransformationRefreshVisitor(bool force) : Force(force) {}
  bool visit(ISceneNode& node) {
    if (!Force && (skipsWhenHidden(node) || (node.getFlags() & ESNF_ACTIVE) == 0)) {
      keepPendingRecompute(node);
      return false;
    }
    updateAndMark(node);
    return true;
  }
  bool Force;
};

// Skipping quiet subtrees (through walkMarkedSceneTree), the pass leaves out
// every node without the animation mark whose parent did not move: nothing
// of it would change. It clears the marks of the nodes it reaches and marks
// again those that work every frame (animators, or a class that animates on
// its own).
struct SAnimationVisitor : SClearDirtyOnLeave {
  SAnimationVisitor(f32 time, bool force, bool skipQuiet = false)
      : Time(time), Force(force), SkipQuiet(skipQuiet && !force) {}
  bool visit(ISceneNode& node) {
    if (SkipQuiet) {
      if (!hasAnimationWork(node)) return false;
      node.clearAnimationPending();
    }
    if (!Force && skipsWhenHidden(node)) {
      keepPendingRecompute(node);
      return false;
    }
    node.onAnimate(Time);
    updateAndMark(node);
    if (SkipQuiet && (node.animatesEveryFrame() || !node.getAnimators().empty())) node.markAnimationPending();
    return true;
  }
  f32 Time;
  bool Force;
  bool SkipQuiet;
};

// Advances the animators of truly visible nodes; a hidden node is skipped
// with its subtree.
struct SAnimatorAdvanceVisitor : SSceneTreeVisitor {
  explicit SAnimatorAdvanceVisitor(f32 time) : Time(time) {}
  bool visit(ISceneNode& node) {
    if (!node.isTrulyVisible()) return false;
    node.advanceAnimators(Time);
    return true;
  }
  f32 Time;
};

// Calls the operation on every node.
template <class Operation>
struct SEveryNodeVisitor : SSceneTreeVisitor {
  explicit SEveryNodeVisitor(Operation operation) : Apply(operation) {}
  bool visit(ISceneNode& node) {
    Apply(node);
    return true;
  }
  Operation Apply;
};

// Calls the operation on the nodes whose both visibility bits are set.
template <class Operation>
struct STrulyVisibleNodesVisitor : SSceneTreeVisitor {
  explicit STrulyVisibleNodesVisitor(Operation operation) : Apply(operation) {}
  bool visit(ISceneNode& node) {
    if (node.isTrulyVisible()) Apply(node);
    return true;
  }
  Operation Apply;
};

// Stops at the first node the predicate accepts and keeps it.
template <class Predicate>
struct SFindVisitor : SSceneTreeVisitor {
  explicit SFindVisitor(Predicate predicate) : Matches(predicate) {}
  bool visit(ISceneNode& node) {
    if (!Matches(node)) return true;
    Found = &node;
    return false;
  }
  bool stopped() const { return Found != nullptr; }
  Predicate Matches;
  ISceneNode* Found = nullptr;
};

// Appends the nodes of a type (every node for ESNT_ANY).
struct SCollectByTypeVisitor : SSceneTreeVisitor {
  SCollectByTypeVisitor(u32 type, std::vector<ISceneNodePtr>& out) : Type(type), Out(out) {}
  bool visit(ISceneNode& node) {
    if (Type == ESNT_ANY || node.getType() == Type) Out.push_back(ISceneNodePtr(&node));
    return true;
  }
  u32 Type;
  std::vector<ISceneNodePtr>& Out;
};

// Runs the operation on every node of the subtree, the start node first.
template <class Operation>
u32 forEachSceneNode(ISceneNode& start, Operation operation) {
  SEveryNodeVisitor<Operation> visitor(operation);
  return walkSceneTree(start, visitor);
}

// The per-frame animation pass: onAnimate, then the absolute update; a
// non-forced pass may skip quiet subtrees (see SAnimationVisitor).
inline u32 animateSceneTree(ISceneNode& start, f32 time, bool force, bool skipQuiet = false) {
  SAnimationVisitor visitor(time, force, skipQuiet);
  return visitor.SkipQuiet ? walkMarkedSceneTree(start, visitor) : walkSceneTree(start, visitor);
}

// The animator-advance pass.
inline u32 advanceSceneTree(ISceneNode& start, f32 time) {
  SAnimatorAdvanceVisitor visitor(time);
  return walkSceneTree(start, visitor);
}

}  // namespace orvane::scene
