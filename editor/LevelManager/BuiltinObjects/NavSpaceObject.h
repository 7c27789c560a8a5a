// The navigation-space built-in ("BuiltinNavSpace"): the collision geometry
// of an area turned into a regular grid of one-byte cells (open, blocked,
// closed off, or a portal to a neighbouring area), generated on request, kept
// in the level file as "navspace_data", exported into the game's level data
// and shown by its node.
#pragma once

#include <cstdint>
#include <vector>

#include "LevelManager/BuiltinObjects/BuiltinObject.h"
#include "Orvane/SceneNodes/NavSpaceSceneNode.h"
#include "Utils/IndexedPool.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

class CMemoryStream;

namespace pugi {
class xml_node;
}

// Grid coordinates of a cell, ordered by layer (z), then row (y), then x.
struct SNavCellKey {
  uint16_t x = 0;
  uint16_t y = 0;
  uint16_t z = 0;
  bool operator<(const SNavCellKey& other) const {
    if (z != other.z) return z < other.z;
    if (y != other.y) return y < other.y;
    return x < other.x;
  }
};

struct SNavSpacePortal {
  // The area object on the far side.
  int32_t farAreaId = 0;
  orvane::core::vector3df corners[4];
};

class CNavSpaceObject : public IBuiltinObject {
 public:
  // Cell values after generation.
  enum ECell : uint8_t { CELL_OPEN = 0, CELL_BLOCKED = 1, CELL_CLOSED = 2, CELL_PORTAL = 3 };
  // Regions are numbered in the upper six bits of a cell during the search.
  static constexpr int kMaxRegions = 62;
  // The largest grid built or read: 64 Mi cells (64 MiB).
  static constexpr size_t kMaxCells = size_t{1} << 26;

  using PortalCellMap = IndexedTree<SNavCellKey, int32_t>;

  // Creates the node (id = owner id + 100), hangs it below the scene root and
  // colours it dark red.
  explicit CNavSpaceObject(int ownerId);
  ~CNavSpaceObject() override;

  // "Generate" regenerates; "AgentRadius", "DivSize" and "BoundObject" only
  // set their values.
  void OnPropertyChanged(CBaseProperty* property) override;
  orvane::scene::ISceneNodePtr GetSceneNode() const override { return m_pNode; }
  void Init() override { m_initialized = true; }
  // Appends a "navspace_data" child to the owner's level-file element.
  virtual void WriteNavSpaceData(pugi::xml_node& objectElement) const;
  // Reads a "navspace_data" element; false, with the format error logged,
  // when it is malformed (what was read before stays).
  virtual bool ReadNavSpaceData(const pugi::xml_node& element);

  // The binary block of the level export; false, nothing written and
  // nothing logged, when the portal cells do not fit its 16-bit count;
  // tooBig then receives the reason, for the caller's report.
  bool ExportNavSpace(CMemoryStream& stream, wxString* tooBig = nullptr) const;
  // Empties the grid, the collected geometry and the portal cells; the agent
  // radius and the bound object stay.
  void Clear();
  // Collects the area's collision geometry and portals and builds the grid.
  // Nothing before Init or without an owner; cleared when the owner lies in
  // no area.
  void Generate();

  // ---- The steps of the generation ----
  // Appends the triangles, placed by the transformation, to the geometry.
  void AddCollisionTriangles(const std::vector<orvane::core::triangle3df>& triangles,
                             const orvane::core::matrix4& transform);
  void AddPortal(const SNavSpacePortal& portal);
  // The bound object's box when there is one, grown by the agent radius.
  void ComputeBounds();
  // The grid over the bounds: rasterised geometry and portals, closed cells,
  // and only the largest free region left open. No grid for a cell size of
  // 0 or less, empty bounds, or a grid beyond the size limits.
  void BuildGrid();
  void RasterizeTriangles();
  void RasterizePortals();
  void MarkEnclosedCells();
  void KeepLargestRegion();
  // The cells whose cubes overlap the triangle, inside the grid.
  void RasterizeTriangle(const orvane::core::vector3df& a, const orvane::core::vector3df& b,
                         const orvane::core::vector3df& c, std::vector<int32_t>& cells) const;

  void SetCellSize(float cellSize) { m_cellSize = cellSize; }
  void SetAgentRadius(float radius) { m_agentRadius = radius; }
  const orvane::core::vector3df& GetOrigin() const { return m_origin; }
  uint16_t GetSizeX() const { return m_sizeX; }
  uint16_t GetSizeY() const { return m_sizeY; }
  uint16_t GetSizeZ() const { return m_sizeZ; }
  float GetCellSize() const { return m_cellSize; }
  float GetAgentRadius() const { return m_agentRadius; }
  int32_t GetBoundObjectId() const { return m_boundObjectId; }
  // sizeX x sizeY x sizeZ values, x fastest; empty without a grid.
  const std::vector<uint8_t>& GetCells() const { return m_cells; }
  uint8_t GetCell(uint16_t x, uint16_t y, uint16_t z) const;
  const orvane::core::aabbox3df& GetBounds() const { return m_bounds; }
  const std::vector<SNavSpacePortal>& GetPortals() const { return m_portals; }
  // The far area id of each portal cell, in ascending key order.
  std::vector<std::pair<SNavCellKey, int32_t>> GetPortalCells() const;

 private:
  // Collects the triangles of the collidable objects of the subtree.
  void CollectCollisions(CLevelObject* object, const orvane::core::matrix4& toArea);
  void CollectPortals(CLevelObject* object, int areaId, const orvane::core::matrix4& toArea);
  // Sets the sizes and allocates zeroed cells; false, with nothing
  // allocated, for sizes beyond the limits.
  bool AllocateGrid(long long sizeX, long long sizeY, long long sizeZ);
  int32_t Neighbour(int32_t cell, int direction) const;
  SNavCellKey KeyOf(int32_t cell) const;
  // The nearest triangle crossing the segment among the candidates (highest
  // index first); facesStart tells whether it faces the segment's start.
  bool FindNearestHit(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                      const std::vector<int32_t>& candidates, bool& facesStart) const;
  void RefreshNode();

  orvane::core::vector3df m_origin;
  uint16_t m_sizeX;
  uint16_t m_sizeY;
  uint16_t m_sizeZ;
  int32_t m_layerSize;
  float m_cellSize;
  std::vector<uint8_t> m_cells;
  CNavSpaceSceneNodePtr m_pNode;
  float m_agentRadius;
  int32_t m_boundObjectId;
  std::vector<orvane::core::vector3df> m_vertices;
  std::vector<int32_t> m_indices;
  orvane::core::aabbox3df m_bounds;
  std::vector<SNavSpacePortal> m_portals;
  PortalCellMap m_portalCells;
  bool m_initialized;
};
