// The reference grid on the ground (Z = 0) of the 3D views: a fixed square of
// lines centred on the node, or, with show full, a grid rebuilt every frame
// over the part of the ground the active camera sees, coarsening with the
// distance. Both are one list of coloured line segments.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CPrimitiveStream.h"
#include "orvane/video/CVertexStreams.h"

class CGridSceneNode : public orvane::scene::ISceneNode {
 public:
  // The centre line of each family, and the view grid's lines at a coarser level.
  static constexpr orvane::video::SColor CENTRE_COLOR{255, 255, 100, 100};
  static constexpr orvane::video::SColor COARSE_SUBDIVISION_COLOR{255, 200, 200, 128};
  static constexpr orvane::video::SColor COARSE_GROUP_COLOR{255, 128, 128, 200};
  // A build that would need more vertices keeps the previous lines.
  static constexpr orvane::u64 MAX_VERTICES = 16u * 1024u * 1024u;

  explicit CGridSceneNode(orvane::s32 id);

  // Stores the settings (unit scale back to 1), makes the material and the
  // vertex buffer on the scene manager's driver and builds the fixed grid.
  // Needs the node in a scene.
  void SetGrid(orvane::u32 cellSize, orvane::u32 size, orvane::video::SColor subdivisionColor,
               orvane::u32 groupSize, orvane::video::SColor groupColor);
  // Each stores its value and rebuilds the fixed grid. A cell or group size
  // of 0 counts as 1; a unit scale that is not a positive number is refused.
  void SetCellSize(orvane::u32 cellSize);
  void SetSize(orvane::u32 size);
  void SetGroupSize(orvane::u32 groupSize);
  void SetUnitScale(float unitScale);
  void SetShowFull(bool showFull);
  void SetHideSmallCells(bool hide);

  orvane::u32 GetCellSize() const { return m_cellSize; }
  orvane::u32 GetSize() const { return m_size; }
  orvane::u32 GetGroupSize() const { return m_groupSize; }
  float GetUnitScale() const { return m_unitScale; }
  bool IsShowFull() const { return m_showFull; }
  bool IsHideSmallCells() const { return m_hideSmallCells; }
  orvane::video::SColor GetSubdivisionColor() const { return m_subdivisionColor; }
  orvane::video::SColor GetGroupColor() const { return m_groupColor; }
  const orvane::video::CVertexStreamsPtr& GetVertexStreams() const { return m_streams; }
  const orvane::video::CPrimitiveStream& GetPrimitiveStream() const { return m_primitives; }

  // Rebuilds the view grid from the render device's active camera and
  // viewport; keeps the previous lines without a camera or when the area
  // seen is unbounded.
  void BuildViewGrid();

  // ---- engine node ----
  void render(void* context) override;
  // Queues the node, then rebuilds the view grid while show full is set.
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  orvane::video::CMaterialPtr getMaterial(orvane::u32) override { return m_material; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // The grid is made by its window, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  orvane::u32 getMaterialCount() const override { return 1; }
  virtual void setMaterial(const orvane::video::CMaterialPtr& material) { m_material = material; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CGridSceneNode() override;

 private:
  struct SLineFamilies;
  void BuildGrid();
  // Hands the lines to the vertex buffer; false (logged once) when there are too many.
  bool Upload(SLineFamilies& lines);
  void ReportTooLarge();

  float m_unitScale;
  orvane::u32 m_cellSize;
  orvane::u32 m_size;
  orvane::video::SColor m_subdivisionColor;
  orvane::video::SColor m_groupColor;
  orvane::u32 m_groupSize;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_material;
  bool m_hideSmallCells;
  bool m_showFull;
  bool m_reportedTooLarge;
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::CPrimitiveStream m_primitives;
};

using CGridSceneNodePtr = boost::intrusive_ptr<CGridSceneNode>;
