// A spatial index over a triangle soup on the ground plane (X and Z of the
// Y-up navigation space): chunks of nearby triangles are the leaves of a flat
// binary tree of rectangles that the tile builder queries per tile.
#pragma once

#include <vector>

// One node of the tree, 24 bytes. A leaf's index is the position of its first
// triangle in the reordered triangles and its count their number; an inner
// node's index is minus the size of its subtree (itself included), the escape
// offset that skips it.
struct ChunkyTriMeshNode {
  float bmin[2];
  float bmax[2];
  int i;
  int n;
};
static_assert(sizeof(ChunkyTriMeshNode) == 24);

class ChunkyTriMesh {
 public:
  // Triangles per leaf at most.
  static constexpr int kTrianglesPerChunk = 256;
  // Leaves a query returns by default.
  static constexpr int kMaxChunksInRect = 512;

  // Indexes `triangleCount` triangles (3 vertex indices each) over `vertices`
  // (3 floats each). False when memory runs out; the mesh then holds whatever
  // it had allocated.
  bool Build(const float* vertices, const int* triangles, int triangleCount);

  // Writes the node positions of the leaves whose rectangle meets
  // (minX, minZ)-(maxX, maxZ), touching edges included, in tree order, at most
  // `maxIds`; returns how many it wrote.
  int FindChunksInRect(const float bmin[2], const float bmax[2], int* ids, int maxIds = kMaxChunksInRect) const;

  const std::vector<ChunkyTriMeshNode>& GetNodes() const { return m_nodes; }
  int GetNodeCount() const { return m_nodeCount; }
  // The triangles reordered so that each leaf's are contiguous.
  const int* GetTriangles() const { return m_triangles.data(); }
  int GetTriangleCount() const { return m_triangleCount; }
  // The most triangles any leaf holds.
  int GetMaxTrianglesPerChunk() const { return m_maxTrianglesPerChunk; }
  // Leaves in the tree: no query can return more.
  int GetLeafCount() const { return m_leafCount; }

 private:
  std::vector<ChunkyTriMeshNode> m_nodes;
  int m_nodeCount = 0;
  std::vector<int> m_triangles;
  int m_triangleCount = 0;
  int m_maxTrianglesPerChunk = 0;
  int m_leafCount = 0;
};
