// The navigation-mesh node's data: the mesh and the link arrows it shows.
#include "Orvane/SceneNodes/NavMeshSceneNode.h"

#include "Utils/SceneChangeCount.h"

CNavMeshSceneNode::CNavMeshSceneNode(int id)
    : orvane::scene::ISceneNode(id),
      m_initFlag(0),
      m_box(orvane::core::vector3df(0.0f, 0.0f, 0.0f)),
      m_color(255, 255, 255, 255),
      m_linkColor(255, 255, 255, 255) {}

void CNavMeshSceneNode::Init(int flag) { m_initFlag = flag; }

void CNavMeshSceneNode::SetMesh(const std::vector<orvane::core::vector3df>& vertices,
                                const std::vector<uint16_t>& indices) {
  m_vertices = vertices;
  m_indices.clear();
  m_indices.reserve(indices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() || indices[i + 2] >= vertices.size())
      continue;
    m_indices.insert(m_indices.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  orvane::core::aabbox3df box;
  for (const orvane::core::vector3df& vertex : m_vertices) box.includePoint(vertex);
  m_box = m_vertices.empty() ? orvane::core::aabbox3df(orvane::core::vector3df(0.0f, 0.0f, 0.0f)) : box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

void CNavMeshSceneNode::SetLinkTriangles(const std::vector<orvane::core::triangle3df>& triangles) {
  m_linkTriangles = triangles;
  m_linkColor = m_color;
}
