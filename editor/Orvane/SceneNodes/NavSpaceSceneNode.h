// The editor node that shows a navigation-space grid. Until the editor draws
// its own nodes it only keeps a copy of the grid it is given to show.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/SColor.h"
#include "orvane/core/vector3d.h"
#include "orvane/scene/ISceneNode.h"

// Type code "nspc".
constexpr uint32_t ESNT_NAV_SPACE = orvane::scene::MakeNodeType('n', 's', 'p', 'c');

class CNavSpaceSceneNode : public orvane::scene::ISceneNode {
 public:
  explicit CNavSpaceSceneNode(int id);

  // The point box at the origin.
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  uint32_t getType() const override { return ESNT_NAV_SPACE; }
  // Navigation spaces are rebuilt, not copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }

  // Prepares the node's material and buffers.
  void Init(bool flag);
  void SetColor(orvane::video::SColor color) { m_color = color; }
  orvane::video::SColor GetColor() const { return m_color; }
  // Rebuilds the display from the grid; the cells (sizeX x sizeY x sizeZ
  // bytes, null for none) are read during the call only.
  void SetGrid(const orvane::core::vector3df& origin, float cellSize, uint16_t sizeX, uint16_t sizeY,
               uint16_t sizeZ, const uint8_t* cells);

  bool IsInitialised() const { return m_initialised; }
  const orvane::core::vector3df& GetOrigin() const { return m_origin; }
  float GetCellSize() const { return m_cellSize; }
  uint16_t GetSizeX() const { return m_sizeX; }
  uint16_t GetSizeY() const { return m_sizeY; }
  uint16_t GetSizeZ() const { return m_sizeZ; }
  const std::vector<uint8_t>& GetCells() const { return m_cells; }

 private:
  bool m_initialised;
  orvane::core::aabbox3df m_box;
  orvane::video::SColor m_color;
  orvane::core::vector3df m_origin;
  float m_cellSize;
  uint16_t m_sizeX;
  uint16_t m_sizeY;
  uint16_t m_sizeZ;
  std::vector<uint8_t> m_cells;
};

using CNavSpaceSceneNodePtr = boost::intrusive_ptr<CNavSpaceSceneNode>;
