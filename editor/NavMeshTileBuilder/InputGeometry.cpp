// The tile builder's input soup and its chunked index.
#include "NavMeshTileBuilder/InputGeometry.h"

#include <algorithm>
#include <new>

#include "LogManager/LogManager.h"

void InputMesh::Clear() {
  m_vertices.clear();
  m_triangles.clear();
}

// Equal vertices are not merged: a new vertex's index is the vertex count before the call.
void InputMesh::AddVertex(float x, float y, float z) {
  m_vertices.push_back(x);
  m_vertices.push_back(y);
  m_vertices.push_back(z);
}

// The indices are stored unchecked; InputGeometry::SetMesh compares them with the vertex count.
void InputMesh::AddTriangle(int a, int b, int c) {
  m_triangles.push_back(a);
  m_triangles.push_back(b);
  m_triangles.push_back(c);
}

bool InputGeometry::SetMesh(std::unique_ptr<InputMesh> mesh) {
  // The old index describes the triangles of the old soup, so it goes before the soup is replaced.
  m_chunkyMesh.reset();
  m_mesh = std::move(mesh);
  for (int k = 0; k < 3; ++k) m_boundsMin[k] = m_boundsMax[k] = 0;
  // A null soup is a valid way to empty the geometry: the bounds are zero and there is no index.
  if (!m_mesh) return true;

  const float* v = m_mesh->GetVertices();
  const int vertexCount = m_mesh->GetVertexCount();
  for (int i = 0; i < vertexCount; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float c = v[i * 3 + k];
      // The first vertex sets both bounds. Starting from the zeros above would pull the box to the
      // origin: x values 5 and 8 must give 5 to 8, not 0 to 8.
      m_boundsMin[k] = i == 0 ? c : std::min(m_boundsMin[k], c);
      m_boundsMax[k] = i == 0 ? c : std::max(m_boundsMax[k], c);
    }
  }

  // Indices come from mesh buffers read from files: one outside the soup
  // would read past its vertices in every later step.
  const int* t = m_mesh->GetTriangles();
  const int indexCount = m_mesh->GetTriangleCount() * 3;
  for (int i = 0; i < indexCount; ++i) {
    if (t[i] < 0 || t[i] >= vertexCount) {
      EditorLogError(wxString::Format("buildTiledNavigation: triangle %d names vertex %d of %d.", i / 3, t[i],
                                      vertexCount));
      m_mesh.reset();
      return false;
    }
  }

  m_chunkyMesh.reset(new (std::nothrow) ChunkyTriMesh());
  if (!m_chunkyMesh) {
    EditorLogError("buildTiledNavigation: Out of memory 'm_chunkyMesh'.");
    m_mesh.reset();
    return false;
  }
  // The index keeps its own reordered triangles but no vertices, so it is of use only together
  // with the soup held here.
  if (!m_chunkyMesh->Build(v, m_mesh->GetTriangles(), m_mesh->GetTriangleCount())) {
    EditorLogError("buildTiledNavigation: Failed to build chunky mesh.");
    m_chunkyMesh.reset();
    m_mesh.reset();
    return false;
  }
  return true;
}
