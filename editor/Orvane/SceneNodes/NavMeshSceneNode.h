// The editor node that shows a navigation mesh: its walkable triangles in a
// translucent fill and, over them, their edges as lines in a second colour,
// drawn from two copies of the vertices that differ only in colour and one
// shared 16-bit index list. Loose triangles appended after the mesh mark its
// links.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "orvane/core/SColor.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

// Type code "nnav".
constexpr uint32_t ESNT_NAV_MESH = orvane::scene::MakeNodeType('n', 'n', 'a', 'v');

class CNavMeshSceneNode : public orvane::scene::ISceneNode {
 public:
  // Every navigation mesh node carries this engine id.
  static constexpr orvane::s32 NODE_ID = 22334455;
  // 16-bit indices address no more vertices than this.
  static constexpr size_t MAX_VERTICES = 65536;

  // The id is not kept: see NODE_ID.
  explicit CNavMeshSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver. The
  // material blends the fill's alpha when translucent.
  void Init(bool translucent);
  // Replaces the mesh: the positions and three indices a triangle. Geometry
  // of more than MAX_VERTICES positions is refused with a log line and the
  // previous mesh kept; triangles naming missing positions are left out
  // with one log line.
  void SetGeometry(const std::vector<orvane::core::vector3df>& positions,
                   const std::vector<orvane::u16>& indices);
  // Appends loose triangles, each on three vertices of its own, in the line
  // colour current now; refused like SetGeometry when the vertices would
  // pass MAX_VERTICES.
  void AddTriangles(const std::vector<orvane::core::triangle3df>& triangles);
  void SetLineColor(orvane::video::SColor color) { m_lineColor = color; }
  orvane::video::SColor GetLineColor() const { return m_lineColor; }
  orvane::video::SColor GetFillColor() const { return m_fillColor; }
  // Appends every triangle of the index list, corners from the fill copy,
  // in world space or the node's own.
  void CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, bool world) const;

  orvane::s32 GetVertexCount() const { return m_vertexCount; }
  orvane::s32 GetIndexCount() const { return m_indexCount; }
  // The two copies and the index list, read back from their buffers.
  std::vector<SColoredVertex> GetFillVertices() const;
  std::vector<SColoredVertex> GetLineVertices() const;
  std::vector<orvane::u16> GetIndices() const;

  // ---- engine node ----
  // Buffer index 0 draws both passes, 1 the fill, 2 the lines.
  void render(void* context) override;
  // Both passes once there are indices, whatever the node's visibility.
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  orvane::video::CMaterialPtr getMaterial(orvane::u32) override { return m_material; }
  orvane::u32 getMaterialCount() const override { return 1; }
  uint32_t getType() const override { return ESNT_NAV_MESH; }
  // Navigation meshes are rebuilt, not copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CNavMeshSceneNode() override;

 private:
  // Hands the buffers new arrays of vertexCount records and indexCount
  // indices.
  void Install(SColoredVertex* fill, SColoredVertex* line, orvane::u32 vertexCount, orvane::u16* indices,
               orvane::u32 indexCount);

  orvane::video::SColor m_fillColor;
  orvane::video::SColor m_lineColor;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_material;
  orvane::video::CVertexStreamsPtr m_fillStreams;
  orvane::video::CVertexStreamsPtr m_lineStreams;
  orvane::video::IBufferPtr m_fillVertices;
  orvane::video::IBufferPtr m_lineVertices;
  orvane::video::IBufferPtr m_indices;
  orvane::s32 m_vertexCount;
  orvane::s32 m_indexCount;
};

using CNavMeshSceneNodePtr = boost::intrusive_ptr<CNavMeshSceneNode>;
