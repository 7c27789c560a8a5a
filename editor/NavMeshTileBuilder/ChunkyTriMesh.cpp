// The chunky triangle mesh: built by splitting the triangles' boxes at the
// median along the longer side, queried by walking the flat tree with escape
// offsets.
#include "NavMeshTileBuilder/ChunkyTriMesh.h"

#include <algorithm>
#include <new>

namespace {

// A triangle's box on the ground plane and its index, while building.
struct SBoundsItem {
  // Index 0 is X and index 1 is Z; the height never enters the tree.
  float bmin[2];
  float bmax[2];
  int i;
};

// State shared by the recursion. nodeCount and trianglePosition are the next free places in nodes
// and outTriangles; both only grow, so nodes lie in pre-order and the leaves' triangles follow one
// another in the same order.
struct SSubdivision {
  std::vector<SBoundsItem>& items;
  const int* triangles;
  std::vector<ChunkyTriMeshNode>& nodes;
  int nodeCount;
  int* outTriangles;
  int trianglePosition;
};

// Handles items [start, end), which must not be empty because the box starts from the first item.
// The node takes its place before its children do, so a parent precedes its whole subtree.
void Subdivide(SSubdivision& s, int start, int end) {
  if (s.nodeCount >= static_cast<int>(s.nodes.size())) return;
  const int position = s.nodeCount++;
  ChunkyTriMeshNode& node = s.nodes[position];
  node.bmin[0] = s.items[start].bmin[0];
  node.bmin[1] = s.items[start].bmin[1];
  node.bmax[0] = s.items[start].bmax[0];
  node.bmax[1] = s.items[start].bmax[1];
  for (int k = start + 1; k < end; ++k) {
    const SBoundsItem& it = s.items[k];
    node.bmin[0] = std::min(node.bmin[0], it.bmin[0]);
    node.bmin[1] = std::min(node.bmin[1], it.bmin[1]);
    node.bmax[0] = std::max(node.bmax[0], it.bmax[0]);
    node.bmax[1] = std::max(node.bmax[1], it.bmax[1]);
  }
  const int count = end - start;
  if (count <= ChunkyTriMesh::kTrianglesPerChunk) {
    node.i = s.trianglePosition;
    node.n = count;
    for (int k = start; k < end; ++k) {
      const int* source = &s.triangles[s.items[k].i * 3];
      int* target = &s.outTriangles[s.trianglePosition * 3];
      target[0] = source[0];
      target[1] = source[1];
      target[2] = source[2];
      ++s.trianglePosition;
    }
    return;
  }
  // Ties of the extents split along X.
  const int axis = (node.bmax[0] - node.bmin[0]) < (node.bmax[1] - node.bmin[1]) ? 1 : 0;
  std::sort(s.items.begin() + start, s.items.begin() + end,
            [axis](const SBoundsItem& a, const SBoundsItem& b) { return a.bmin[axis] < b.bmin[axis]; });
  // Halving by count rather than by position ends the recursion even when all boxes coincide.
  const int split = start + count / 2;
  Subdivide(s, start, split);
  Subdivide(s, split, end);
  // The children have been placed by now, so nodeCount is one past this subtree. With 600
  // triangles the tree has 7 nodes: the root gets 0 - 7 = -7, node 1 gets 1 - 4 = -3, and the
  // leaves of 150 start at triangles 0, 150, 300 and 450.
  s.nodes[position].i = position - s.nodeCount;
}

}  // namespace

bool ChunkyTriMesh::Build(const float* vertices, const int* triangles, int triangleCount) {
  m_nodeCount = 0;
  m_triangleCount = 0;
  m_maxTrianglesPerChunk = 0;
  m_leafCount = 0;
  if (triangleCount < 0) triangleCount = 0;
  const int chunkCount = (triangleCount + kTrianglesPerChunk - 1) / kTrianglesPerChunk;
  std::vector<SBoundsItem> items;
  try {
    // Four nodes per chunk are enough: only ranges above 256 are split, so a leaf made by a split
    // has at least 128 triangles. 600 triangles give 3 chunks and room for 12 nodes.
    m_nodes.assign(static_cast<size_t>(chunkCount) * 4, ChunkyTriMeshNode{});
    m_triangles.assign(static_cast<size_t>(triangleCount) * 3, 0);
    items.resize(static_cast<size_t>(triangleCount));
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_triangleCount = triangleCount;

  for (int t = 0; t < triangleCount; ++t) {
    const int* tri = &triangles[t * 3];
    SBoundsItem& it = items[t];
    it.i = t;
    const float* v = &vertices[tri[0] * 3];
    it.bmin[0] = it.bmax[0] = v[0];
    it.bmin[1] = it.bmax[1] = v[2];
    for (int j = 1; j < 3; ++j) {
      v = &vertices[tri[j] * 3];
      it.bmin[0] = std::min(it.bmin[0], v[0]);
      it.bmin[1] = std::min(it.bmin[1], v[2]);
      it.bmax[0] = std::max(it.bmax[0], v[0]);
      it.bmax[1] = std::max(it.bmax[1], v[2]);
    }
  }

  if (triangleCount > 0) {
    SSubdivision s{items, triangles, m_nodes, 0, m_triangles.data(), 0};
    Subdivide(s, 0, triangleCount);
    m_nodeCount = s.nodeCount;
  }
  for (int k = 0; k < m_nodeCount; ++k) {
    if (m_nodes[k].i < 0) continue;
    ++m_leafCount;
    m_maxTrianglesPerChunk = std::max(m_maxTrianglesPerChunk, m_nodes[k].n);
  }
  return true;
}

int ChunkyTriMesh::FindChunksInRect(const float bmin[2], const float bmax[2], int* ids, int maxIds) const {
  int found = 0;
  int k = 0;
  while (k < m_nodeCount) {
    const ChunkyTriMeshNode& node = m_nodes[k];
    const bool overlap = !(bmin[0] > node.bmax[0] || bmax[0] < node.bmin[0]) &&
                         !(bmin[1] > node.bmax[1] || bmax[1] < node.bmin[1]);
    const bool leaf = node.i >= 0;
    if (leaf && overlap && found < maxIds) ids[found++] = k;
    // A leaf has no subtree, so the walk moves on by one whether it was hit or not. A missed inner
    // node with index -3 at position 1 continues at 4. Once ids is full the walk goes on without
    // writing.
    if (overlap || leaf)
      ++k;
    else
      k += -node.i;
  }
  return found;
}
