// A binary space division over objects with boxes (a bounding interval
// hierarchy): every inner node splits its range of objects along one axis
// into a left and a right range, or cuts empty space off one side. The
// navigation mesh builds it over its cells, stores it and exports it.
#pragma once

#include <cstdint>
#include <vector>

#include "orvane/core/aabbox3d.h"

struct SObjSpaceDivObject {
  // The caller's index of the object: the build moves whole records, so the
  // record at position i names the object placed there.
  uint32_t id = 0;
  orvane::core::aabbox3df box;
  // Scratch of the build: 0 unassigned, 1 left, 2 right.
  int32_t side = 0;
};

struct SObjSpaceDivNode {
  // First object of the right range.
  uint16_t vectDivPos = 0;
  int16_t axis = 0;  // 0 X, 1 Y, 2 Z
  float leftMaxPos = 0.0f;
  float rightMinPos = 0.0f;
  // OR of 1 << (type & 31) over the node's objects.
  uint32_t typesMask = 0;
  // -1: that range is a leaf (or empty).
  int16_t leftChild = -1;
  int16_t rightChild = -1;
};

class CObjSpaceDivTree {
 public:
  // The counts and positions are 16-bit; child indices keep -1 for none.
  static constexpr uint32_t kMaxObjects = 65535;
  static constexpr uint32_t kMaxNodes = 32767;

  CObjSpaceDivTree();

  // Builds over the objects, reordering the array. False, the tree left
  // empty, when there are more objects or nodes than the 16-bit fields hold.
  bool Build(SObjSpaceDivObject* objects, uint32_t count);
  // types[i] is the type of the object now at position i; count must be the
  // object count. Stores every node's mask and answers the whole set's; 0,
  // nothing stored, for a count that differs.
  uint32_t ComputeTypesMasks(const uint8_t* types, uint32_t count);

  void GetData(orvane::core::aabbox3df& box, uint16_t& objectCount, int16_t& rootIndex,
               std::vector<SObjSpaceDivNode>& nodes) const;
  void SetData(const orvane::core::aabbox3df& box, uint16_t objectCount, int16_t rootIndex,
               const std::vector<SObjSpaceDivNode>& nodes);

  const orvane::core::aabbox3df& GetBox() const { return m_bbox; }
  uint16_t GetObjectCount() const { return m_objectCount; }
  int16_t GetRootIndex() const { return m_rootIndex; }
  const std::vector<SObjSpaceDivNode>& GetNodes() const { return m_nodes; }
  void Clear();

 private:
  struct SFrame;
  // Decides what the node over the frame's range is: a leaf (false), a cut
  // or a split, with the ranges and boxes of its children.
  bool PlanNode(SFrame& frame);

  orvane::core::aabbox3df m_bbox;
  uint16_t m_objectCount;
  int16_t m_rootIndex;
  std::vector<SObjSpaceDivNode> m_nodes;
  // Only during a build.
  SObjSpaceDivObject* m_pObjects;
  std::vector<uint32_t> m_byMax;
  std::vector<uint32_t> m_byMin;
};
