// The space division tree: building it over object boxes (cuts of empty space,
// then splits that walk the objects sorted by their extremes), the per-node
// type masks, and copying it out and in.
#include "Utils/ObjSpaceDivTree.h"

#include <limits>

namespace {

float MinOn(const orvane::core::aabbox3df& box, int axis) { return box.MinCorner[axis]; }
float MaxOn(const orvane::core::aabbox3df& box, int axis) { return box.MaxCorner[axis]; }

// In-place quicksort of object positions by a key, the middle element of the
// range as pivot.
template <typename KeyOf>
void QuickSort(std::vector<uint32_t>& order, int32_t low, int32_t high, const KeyOf& keyOf) {
  // The smaller part is sorted by recursion, the larger by the loop, so the
  // depth stays logarithmic whatever the data.
  while (low < high) {
    const float pivot = keyOf(order[static_cast<size_t>(low + (high - low) / 2)]);
    int32_t i = low;
    int32_t j = high;
    while (i <= j) {
      while (keyOf(order[i]) < pivot) ++i;
      while (pivot < keyOf(order[j])) --j;
      if (i <= j) {
        std::swap(order[i], order[j]);
        ++i;
        --j;
      }
    }
    if (j - low < high - i) {
      QuickSort(order, low, j, keyOf);
      low = i;
    } else {
      QuickSort(order, i, high, keyOf);
      high = j;
    }
  }
}

constexpr int kLeft = 1;
constexpr int kRight = 2;

}  // namespace

// One node being built: its range and box, what PlanNode decided, and which
// child is built next.
struct CObjSpaceDivTree::SFrame {
  int32_t first = 0;
  int32_t last = -1;
  orvane::core::aabbox3df box;
  bool planned = false;
  SObjSpaceDivNode node;
  int childCount = 0;
  int nextChild = 0;
  int32_t childFirst[2] = {0, 0};
  int32_t childLast[2] = {-1, -1};
  orvane::core::aabbox3df childBoxes[2];
  bool childIsRight[2] = {false, false};

  // Plans one more child over [from, to] with the box, the node's left or
  // right child.
  void AddChild(int32_t from, int32_t to, const orvane::core::aabbox3df& childBox, bool right) {
    childFirst[childCount] = from;
    childLast[childCount] = to;
    childBoxes[childCount] = childBox;
    childIsRight[childCount] = right;
    ++childCount;
  }
};

CObjSpaceDivTree::CObjSpaceDivTree() : m_objectCount(0), m_rootIndex(-1), m_pObjects(nullptr) {}

void CObjSpaceDivTree::Clear() {
  m_bbox.reset();
  m_objectCount = 0;
  m_rootIndex = -1;
  m_nodes.clear();
}

bool CObjSpaceDivTree::Build(SObjSpaceDivObject* objects, uint32_t count) {
  Clear();
  if (count > kMaxObjects || (count > 0 && objects == nullptr)) return false;
  for (uint32_t i = 0; i < count; ++i) m_bbox.includeBox(objects[i].box);
  m_objectCount = static_cast<uint16_t>(count);
  m_nodes.reserve(count);
  m_pObjects = objects;
  m_byMax.assign(count, 0);
  m_byMin.assign(count, 0);

  // Children are appended before their parent; an explicit stack keeps deep
  // trees (long thin meshes) off the call stack.
  std::vector<SFrame> stack;
  SFrame root;
  root.first = 0;
  root.last = static_cast<int32_t>(count) - 1;
  root.box = m_bbox;
  stack.push_back(root);
  int32_t result = -1;
  bool failed = false;
  while (!stack.empty()) {
    SFrame& frame = stack.back();
    if (!frame.planned) {
      frame.planned = true;
      if (!PlanNode(frame)) {
        result = -1;
        stack.pop_back();
      } else {
        continue;
      }
    } else if (frame.nextChild < frame.childCount) {
      const int k = frame.nextChild++;
      SFrame child;
      child.first = frame.childFirst[k];
      child.last = frame.childLast[k];
      child.box = frame.childBoxes[k];
      stack.push_back(child);  // frame is not used past this point
      continue;
    } else {
      if (m_nodes.size() >= kMaxNodes) {
        failed = true;
        break;
      }
      m_nodes.push_back(frame.node);
      result = static_cast<int32_t>(m_nodes.size()) - 1;
      stack.pop_back();
    }
    if (stack.empty()) break;
    SFrame& parent = stack.back();
    const int k = parent.nextChild - 1;
    if (parent.childIsRight[k])
      parent.node.rightChild = static_cast<int16_t>(result);
    else
      parent.node.leftChild = static_cast<int16_t>(result);
  }
  m_pObjects = nullptr;
  m_byMax.clear();
  m_byMin.clear();
  if (failed) {
    Clear();
    return false;
  }
  m_rootIndex = static_cast<int16_t>(result);
  return true;
}

bool CObjSpaceDivTree::PlanNode(SFrame& frame) {
  const int32_t first = frame.first;
  const int32_t last = frame.last;
  if (last - first < 2) return false;
  const orvane::core::aabbox3df& box = frame.box;
  const orvane::core::vector3df extent = box.getExtent();
  // Y unless X is strictly larger; Z whenever it is at least as large.
  int axis = extent.X > extent.Y ? 0 : 1;
  if (extent.Z >= extent[axis]) axis = 2;

  SObjSpaceDivObject* objects = m_pObjects;
  for (int32_t i = first; i <= last; ++i) {
    objects[i].side = 0;
    m_byMax[i] = static_cast<uint32_t>(i);
    m_byMin[i] = static_cast<uint32_t>(i);
  }
  QuickSort(m_byMax, first, last, [&](uint32_t o) { return MaxOn(objects[o].box, axis); });
  QuickSort(m_byMin, first, last, [&](uint32_t o) { return MinOn(objects[o].box, axis); });

  const float boxMin = MinOn(box, axis);
  const float boxMax = MaxOn(box, axis);
  const float margin = (boxMax - boxMin) * 0.1f;
  SObjSpaceDivNode& node = frame.node;
  node.axis = static_cast<int16_t>(axis);

  const float lowest = MinOn(objects[m_byMin[first]].box, axis);
  if (lowest > boxMin + margin) {
    node.vectDivPos = static_cast<uint16_t>(first);
    node.leftChild = -1;
    node.leftMaxPos = node.rightMinPos = lowest;
    orvane::core::aabbox3df rest = box;
    rest.MinCorner[axis] = lowest;
    frame.AddChild(first, last, rest, true);
    return true;
  }
  const float highest = MaxOn(objects[m_byMax[last]].box, axis);
  if (highest < boxMax - margin) {
    node.vectDivPos = static_cast<uint16_t>(last + 1);
    node.rightChild = -1;
    node.leftMaxPos = node.rightMinPos = highest;
    orvane::core::aabbox3df rest = box;
    rest.MaxCorner[axis] = highest;
    frame.AddChild(first, last, rest, false);
    return true;
  }

  // The two walks: the objects ending lowest go left while they end below
  // the right plane, the objects starting highest go right while they start
  // above the left plane.
  float leftMax = boxMin;
  float rightMin = boxMax;
  for (int32_t i = first, j = last; i <= last; ++i, --j) {
    SObjSpaceDivObject& low = objects[m_byMax[i]];
    if (!(MaxOn(low.box, axis) < rightMin)) break;
    low.side = kLeft;
    leftMax = MaxOn(low.box, axis);
    SObjSpaceDivObject& high = objects[m_byMin[j]];
    if (!(MinOn(high.box, axis) > leftMax)) break;
    high.side = kRight;
    rightMin = MinOn(high.box, axis);
  }
  for (int32_t i = first; i <= last; ++i) {
    SObjSpaceDivObject& object = objects[i];
    if (object.side != 0) continue;
    const float lowEnd = MinOn(object.box, axis);
    const float highEnd = MaxOn(object.box, axis);
    if ((highEnd - leftMax) - (rightMin - lowEnd) < 0.0f) {
      object.side = kLeft;
      if (highEnd > leftMax) leftMax = highEnd;
    } else {
      object.side = kRight;
      if (lowEnd < rightMin) rightMin = lowEnd;
    }
  }

  int32_t i = first;
  int32_t j = last;
  while (i < j) {
    while (i < j && objects[i].side == kLeft) ++i;
    while (i < j && objects[j].side == kRight) --j;
    std::swap(objects[i], objects[j]);
  }
  const int32_t split = i;
  // A split leaving nothing on a side, or one object on the right, is no split.
  if (!(first < split && split < last)) return false;

  node.vectDivPos = static_cast<uint16_t>(split);
  node.leftMaxPos = leftMax;
  node.rightMinPos = rightMin;
  orvane::core::aabbox3df leftBox = box;
  leftBox.MaxCorner[axis] = leftMax;
  orvane::core::aabbox3df rightBox = box;
  rightBox.MinCorner[axis] = rightMin;
  frame.AddChild(first, split - 1, leftBox, false);
  frame.AddChild(split, last, rightBox, true);
  return true;
}

uint32_t CObjSpaceDivTree::ComputeTypesMasks(const uint8_t* types, uint32_t count) {
  if (count != m_objectCount || (count > 0 && types == nullptr)) return 0;
  const auto rangeMask = [&](int32_t first, int32_t last) {
    uint32_t mask = 0;
    for (int32_t i = first; i <= last; ++i) mask |= 1u << (types[i] & 31);
    return mask;
  };
  if (m_rootIndex < 0 || static_cast<size_t>(m_rootIndex) >= m_nodes.size())
    return rangeMask(0, static_cast<int32_t>(count) - 1);

  // Children sit before their parents, so ranges go down by falling index
  // and masks come up by rising index. Links that break that order (a tree
  // read from a damaged file) are not followed.
  const size_t nodeCount = m_nodes.size();
  std::vector<int32_t> firsts(nodeCount, 0);
  std::vector<int32_t> lasts(nodeCount, -1);
  std::vector<bool> reached(nodeCount, false);
  firsts[m_rootIndex] = 0;
  lasts[m_rootIndex] = static_cast<int32_t>(count) - 1;
  reached[m_rootIndex] = true;
  const auto childRange = [&](size_t n, bool right, int32_t& first, int32_t& last) {
    const int32_t split = std::min<int32_t>(m_nodes[n].vectDivPos, lasts[n] + 1);
    first = right ? std::max(split, firsts[n]) : firsts[n];
    last = right ? lasts[n] : split - 1;
  };
  for (size_t n = nodeCount; n-- > 0;) {
    if (!reached[n]) continue;
    for (const bool right : {false, true}) {
      const int16_t child = right ? m_nodes[n].rightChild : m_nodes[n].leftChild;
      if (child < 0 || static_cast<size_t>(child) >= n) continue;
      childRange(n, right, firsts[child], lasts[child]);
      reached[child] = true;
    }
  }
  for (size_t n = 0; n < nodeCount; ++n) {
    if (!reached[n]) continue;
    uint32_t mask = 0;
    for (const bool right : {false, true}) {
      const int16_t child = right ? m_nodes[n].rightChild : m_nodes[n].leftChild;
      int32_t first = 0;
      int32_t last = -1;
      childRange(n, right, first, last);
      if (child >= 0 && static_cast<size_t>(child) < n)
        mask |= m_nodes[child].typesMask;
      else
        mask |= rangeMask(first, last);
    }
    m_nodes[n].typesMask = mask;
  }
  return m_nodes[m_rootIndex].typesMask;
}

void CObjSpaceDivTree::GetData(orvane::core::aabbox3df& box, uint16_t& objectCount, int16_t& rootIndex,
                               std::vector<SObjSpaceDivNode>& nodes) const {
  box = m_bbox;
  objectCount = m_objectCount;
  rootIndex = m_rootIndex;
  nodes = m_nodes;
}

void CObjSpaceDivTree::SetData(const orvane::core::aabbox3df& box, uint16_t objectCount, int16_t rootIndex,
                               const std::vector<SObjSpaceDivNode>& nodes) {
  m_bbox = box;
  m_objectCount = objectCount;
  m_rootIndex = rootIndex;
  m_nodes = nodes;
}
