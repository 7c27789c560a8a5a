// The input of the navigation-mesh tile builder: one tile's triangle soup in
// the Y-up navigation space and the geometry that indexes it in chunks.
#pragma once

#include <memory>
#include <vector>

#include "NavMeshTileBuilder/ChunkyTriMesh.h"

// A growable triangle soup: 3 floats a vertex, 3 vertex indices a triangle.
class InputMesh {
 public:
  void Clear();
  void AddVertex(float x, float y, float z);
  void AddTriangle(int a, int b, int c);
  int GetVertexCount() const { return static_cast<int>(m_vertices.size() / 3); }
  int GetTriangleCount() const { return static_cast<int>(m_triangles.size() / 3); }
  const float* GetVertices() const { return m_vertices.data(); }
  const int* GetTriangles() const { return m_triangles.data(); }

 private:
  std::vector<float> m_vertices;
  std::vector<int> m_triangles;
};

// What the tile builder reads: a soup, its bounds and its chunky index.
class InputGeometry {
 public:
  // Takes the soup, computes its bounds and indexes it; the soup and index
  // held before are released. False, with a log line, when the index cannot
  // be built or a triangle names a vertex the soup lacks; the geometry then
  // holds no soup.
  bool SetMesh(std::unique_ptr<InputMesh> mesh);

  const InputMesh* GetMesh() const { return m_mesh.get(); }
  const ChunkyTriMesh* GetChunkyMesh() const { return m_chunkyMesh.get(); }
  const float* GetMeshBoundsMin() const { return m_boundsMin; }
  const float* GetMeshBoundsMax() const { return m_boundsMax; }

 private:
  std::unique_ptr<InputMesh> m_mesh;
  std::unique_ptr<ChunkyTriMesh> m_chunkyMesh;
  float m_boundsMin[3] = {0, 0, 0};
  float m_boundsMax[3] = {0, 0, 0};
};
