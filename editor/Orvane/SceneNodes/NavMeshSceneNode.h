// The editor node that shows a navigation mesh: its triangles and the arrows
// of its portal links. Until the editor draws its own nodes it only keeps what
// it is given to show.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

// Type code "nnav".
constexpr uint32_t ESNT_NAV_MESH = orvane::scene::MakeNodeType('n', 'n', 'a', 'v');

class CNavMeshSceneNode : public orvane::scene::ISceneNode {
 public:
  explicit CNavMeshSceneNode(int id);

  // The box around the vertices; the point box at the origin without any.
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  uint32_t getType() const override { return ESNT_NAV_MESH; }
  // Navigation meshes are rebuilt, not copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }

  // Prepares the node's material and buffers (flag 1: the navigation mesh's).
  void Init(int flag);
  void SetColor(orvane::video::SColor color) { m_color = color; }
  orvane::video::SColor GetColor() const { return m_color; }
  // Copies the vertices and three 16-bit indices per triangle; indices past
  // the vertices are dropped with their triangle.
  void SetMesh(const std::vector<orvane::core::vector3df>& vertices, const std::vector<uint16_t>& indices);
  // The link arrows, shown in the colour current at the call.
  void SetLinkTriangles(const std::vector<orvane::core::triangle3df>& triangles);

  bool IsInitialised() const { return m_initFlag != 0; }
  const std::vector<orvane::core::vector3df>& GetVertices() const { return m_vertices; }
  const std::vector<uint16_t>& GetIndices() const { return m_indices; }
  const std::vector<orvane::core::triangle3df>& GetLinkTriangles() const { return m_linkTriangles; }
  orvane::video::SColor GetLinkColor() const { return m_linkColor; }

 private:
  int m_initFlag;
  orvane::core::aabbox3df m_box;
  orvane::video::SColor m_color;
  orvane::video::SColor m_linkColor;
  std::vector<orvane::core::vector3df> m_vertices;
  std::vector<uint16_t> m_indices;
  std::vector<orvane::core::triangle3df> m_linkTriangles;
};

using CNavMeshSceneNodePtr = boost::intrusive_ptr<CNavMeshSceneNode>;
