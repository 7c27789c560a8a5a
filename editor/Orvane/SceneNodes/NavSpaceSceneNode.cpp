// The navigation-space node's data: a copy of the grid it shows.
#include "Orvane/SceneNodes/NavSpaceSceneNode.h"

CNavSpaceSceneNode::CNavSpaceSceneNode(int id)
    : orvane::scene::ISceneNode(id),
      m_initialised(false),
      m_box(orvane::core::vector3df(0.0f, 0.0f, 0.0f)),
      m_color(255, 255, 255, 255),
      m_origin(0.0f, 0.0f, 0.0f),
      m_cellSize(0.0f),
      m_sizeX(0),
      m_sizeY(0),
      m_sizeZ(0) {}

void CNavSpaceSceneNode::Init(bool) { m_initialised = true; }

void CNavSpaceSceneNode::SetGrid(const orvane::core::vector3df& origin, float cellSize, uint16_t sizeX,
                                 uint16_t sizeY, uint16_t sizeZ, const uint8_t* cells) {
  m_origin = origin;
  m_cellSize = cellSize;
  m_sizeX = sizeX;
  m_sizeY = sizeY;
  m_sizeZ = sizeZ;
  const size_t count = static_cast<size_t>(sizeX) * sizeY * sizeZ;
  if (cells == nullptr)
    m_cells.clear();
  else
    m_cells.assign(cells, cells + count);
}
