// The editor node that shows a navigation space: a small cube in its code's
// colour at the centre of every cell whose code is shown, and the grid's
// lattice as lines in one line colour, both with 32-bit indices.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

// Type code "nnsp".
constexpr uint32_t ESNT_NAV_SPACE = orvane::scene::MakeNodeType('n', 'n', 's', 'p');

class CNavSpaceSceneNode : public orvane::scene::ISceneNode {
 public:
  // Larger grids are refused, as the navigation space keeps no more cells.
  static constexpr uint64_t MAX_CELLS = uint64_t{1} << 26;
  // Builds whose marker or lattice vertices would pass this (a quarter of a
  // gigabyte of vertices) are refused.
  static constexpr uint64_t MAX_VERTICES = uint64_t{1} << 24;

  explicit CNavSpaceSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver. The
  // material blends the markers' alpha when translucent.
  void Init(bool translucent);
  // Replaces all geometry from a grid of nx x ny x nz cells of that size
  // whose minimum corner is origin; the codes hold one byte a cell, X
  // fastest. A grid whose codes are too few or that is too large is refused
  // with a log line, and the previous geometry stays. False when refused.
  bool Build(const orvane::core::vector3df& origin, float cellSize, uint32_t nx, uint32_t ny, uint32_t nz,
             const std::vector<uint8_t>& codes);
  // Recolours the lattice already built, and the next one.
  void SetLineColor(orvane::video::SColor color);
  orvane::video::SColor GetLineColor() const { return m_lineColor; }

  // The marker colour of a cell code; false for the codes not shown.
  static bool GetCodeColor(uint8_t code, orvane::video::SColor& color);

  // Read back from the buffers.
  std::vector<SColoredVertex> GetMarkerVertices() const;
  std::vector<orvane::u32> GetMarkerIndices() const;
  std::vector<SColoredVertex> GetLineVertices() const;
  std::vector<orvane::u32> GetLineIndices() const;
  orvane::u32 GetMarkerVertexCount() const;
  orvane::u32 GetLineVertexCount() const;

  // ---- engine node ----
  // Buffer index 0 draws both passes, 1 the markers, 2 the lattice.
  void render(void* context) override;
  // Both passes while any cell is shown, whatever the node's visibility.
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  orvane::video::CMaterialPtr getMaterial(orvane::u32) override { return m_material; }
  orvane::u32 getMaterialCount() const override { return 1; }
  uint32_t getType() const override { return ESNT_NAV_SPACE; }
  // Navigation spaces are rebuilt, not copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CNavSpaceSceneNode() override;

 private:
  orvane::video::SColor m_lineColor;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_material;
  orvane::video::CVertexStreamsPtr m_markerStreams;
  orvane::video::CVertexStreamsPtr m_lineStreams;
  orvane::video::IBufferPtr m_markerVertices;
  orvane::video::IBufferPtr m_lineVertices;
  orvane::video::IBufferPtr m_markerIndices;
  orvane::video::IBufferPtr m_lineIndices;
};

using CNavSpaceSceneNodePtr = boost::intrusive_ptr<CNavSpaceSceneNode>;
