// The navigation-space built-in: collecting an area's collision geometry and
// portals, rasterising them into the grid, closing the cells the column scan
// finds enclosed, keeping the largest free region open, and the grid's forms
// in the level file and the level export.
#include "LevelManager/BuiltinObjects/NavSpaceObject.h"

// Turns level geometry into a grid of byte cells in m_cells, addressed as x + y * m_sizeX + z *
// m_layerSize, and moves that grid to and from storage. Generate gathers triangles and portal
// quads relative to the owner's position, settles the bounds and hands over to BuildGrid, whose
// passes each rely on the cell values left by the one before. Reading a level file fills the same
// grid and portal map directly, without triangles or portal quads. Both ways end in RefreshNode,
// which passes the cells to the display node. The writers take their portal entries from
// GetPortalCells, so they share one key order.
static_assert(CNavSpaceObject::kMaxCells == CNavSpaceSceneNode::MAX_CELLS, "the node shows every grid the object keeps");

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <pugixml.hpp>

#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "Utils/Utils.h"
#include "tbx/core/numberFormat.h"

using orvane::core::aabbox3df;
using orvane::core::matrix4;
using orvane::core::triangle3df;
using orvane::core::vector3df;

namespace {

void LogFormatError() { EditorLogError("LOAD : 'navspace_data' format error!!!"); }

// True only when no component is NaN or infinite. The grid code converts coordinates to integers,
// which C++ leaves undefined for such values, so boxes and corners are tested with this first.
bool Finite(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// floor or ceil of a grid coordinate, held where it cannot overflow: far
// outside the grid is outside whichever way.
long long GridCoordinate(double value) {
  // The limits lie beyond any grid: -2 is below index 0 and 1048576 is above the longest side of
  // 65535. A held value therefore still compares as outside, and the conversion to an integer
  // stays defined.
  return static_cast<long long>(std::clamp(value, -2.0, 1048576.0));
}

// Returns the node itself when it already is an element, otherwise the next sibling that is one,
// skipping comments and text. Callers pass first_child or next_sibling to move on; a null handle
// comes back when nothing is left.
pugi::xml_node NextNavSpaceElement(pugi::xml_node node) {
  while (node && node.type() != pugi::node_element) node = node.next_sibling();
  return node;
}

// The grid element holds sizeY x sizeZ rows named "r" of at least sizeX
// characters (sizes within 16 bits).
bool HoldsRows(const pugi::xml_node& grid, const long long sizes[3]) {
  // Must run before the product below: with each side held to 0..65535 it is at most 4294836225,
  // which a long long holds easily.
  for (int axis = 0; axis < 3; ++axis)
    if (sizes[axis] < 0 || sizes[axis] > 65535) return false;
  const long long needed = sizes[1] * sizes[2];
  long long found = 0;
  // Stops as soon as enough rows are found, so surplus rows are ignored. A size of 0 in Y or Z
  // needs no row and passes even with an empty element.
  for (pugi::xml_node row = NextNavSpaceElement(grid.first_child()); row && found < needed;
       row = NextNavSpaceElement(row.next_sibling())) {
    if (std::strcmp(row.name(), "r") != 0) continue;
    if (static_cast<long long>(std::strlen(row.text().get())) < sizes[0]) return false;
    ++found;
  }
  return found == needed;
}

}  // namespace

// Starts with no grid and a cell size of 0, which BuildGrid refuses. m_initialized is false here,
// and as long as it is, Generate returns without touching anything.
CNavSpaceObject::CNavSpaceObject(int ownerId)
    : IBuiltinObject(ownerId),
      m_origin(0.0f, 0.0f, 0.0f),
      m_sizeX(0),
      m_sizeY(0),
      m_sizeZ(0),
      m_layerSize(0),
      m_cellSize(0.0f),
      m_pNode(EDITOR_NEW CNavSpaceSceneNode(ownerId + 100)),
      m_agentRadius(0.0f),
      m_boundObjectId(-1),
      m_portalCells(40),
      m_initialized(false) {
  AddToSceneRoot(m_pNode.get());
  // The node is set up only if adding it to the scene root gave it a scene manager, so the object
  // can also be made without a scene.
  if (m_pNode->getSceneManager() != nullptr) m_pNode->Init(false);
  m_pNode->SetLineColor(orvane::video::SColor(255, 63, 0, 0));
}

CNavSpaceObject::~CNavSpaceObject() {
  if (m_pNode) m_pNode->remove();
}

// Only "Generate" rebuilds the grid. The other three properties just store their value, which
// takes effect at the next generation; a property of an unexpected type is ignored.
void CNavSpaceObject::OnPropertyChanged(CBaseProperty* property) {
  if (property == nullptr) return;
  const wxString& name = property->GetName();
  if (name == "Generate") {
    Generate();
  } else if (name == "AgentRadius") {
    if (property->IsFloat()) m_agentRadius = property->AsFloat()->GetValue();
  } else if (name == "DivSize") {
    if (property->IsFloat()) m_cellSize = property->AsFloat()->GetValue();
  } else if (name == "BoundObject") {
    if (property->IsObject()) m_boundObjectId = property->AsObject()->GetValue();
  }
}

// Drops the grid, the collected geometry and both forms of the portals. The cell size goes back to
// 0 as well, while the agent radius and the bound object id are kept.
void CNavSpaceObject::Clear() {
  m_origin.set(0.0f, 0.0f, 0.0f);
  m_sizeX = m_sizeY = m_sizeZ = 0;
  m_layerSize = 0;
  m_cellSize = 0.0f;
  m_cells.clear();
  // Clearing a vector keeps its capacity, and a grid can be large, so the memory is given back
  // explicitly.
  m_cells.shrink_to_fit();
  m_vertices.clear();
  m_indices.clear();
  m_portals.clear();
  m_bounds.reset();
  m_portalCells.Clear();
}

// Positions past the grid read as blocked, so callers may probe beyond its upper sides. In a grid
// of 4 x 3 x 2 the layer size is 12, and (1, 2, 1) is found at 1 + 2 * 4 + 1 * 12 = 21.
uint8_t CNavSpaceObject::GetCell(uint16_t x, uint16_t y, uint16_t z) const {
  if (x >= m_sizeX || y >= m_sizeY || z >= m_sizeZ) return CELL_BLOCKED;
  return m_cells[x + static_cast<size_t>(y) * m_sizeX + static_cast<size_t>(z) * m_layerSize];
}

// Copies the map's entries in key order, so the result stays usable after the map changes. The
// cast is there because the listing is called on a non-const map; nothing is modified here.
std::vector<std::pair<SNavCellKey, int32_t>> CNavSpaceObject::GetPortalCells() const {
  std::vector<PortalCellMap::Node*> nodes;
  const_cast<PortalCellMap&>(m_portalCells).ListInOrder(nodes);
  std::vector<std::pair<SNavCellKey, int32_t>> cells;
  for (const PortalCellMap::Node* node : nodes) cells.emplace_back(node->key, node->value);
  return cells;
}

void CNavSpaceObject::RefreshNode() {
  // Without cells the node shows nothing (no cell, so no lattice either).
  if (m_cells.empty())
    m_pNode->Build(m_origin, m_cellSize, 0, 0, 0, m_cells);
  else
    m_pNode->Build(m_origin, m_cellSize, m_sizeX, m_sizeY, m_sizeZ, m_cells);
}

// ---------------------------------------------------------------------------
// Generation

void CNavSpaceObject::Generate() {
  CLevelObject* owner = GetOwner();
  // Without an owner there is no position to measure from and no area to look up, so the existing
  // grid is left as it is.
  if (!m_initialized || owner == nullptr) return;
  m_vertices.clear();
  m_indices.clear();
  m_bounds.reset();
  CLevelObject* area = FindAreaObject(owner);
  if (area == nullptr) {
    Clear();
    return;
  }
  // The grid keeps the world's axes: only the owner's position is taken off.
  matrix4 toArea;
  // Collision triangles and portal corners both go through this matrix, so they end up in the same
  // space as m_origin and the cells.
  toArea.setTranslation(-owner->GetPosition());
  CollectCollisions(area, toArea);
  m_portals.clear();
  // The search starts at the area's parent because portals are looked for beside the area, not
  // below it. An area without a parent simply gets none.
  CollectPortals(area->GetParent(), area->GetId(), toArea);
  // The bounds must be settled after both collections, since each of them widens m_bounds with its
  // points.
  ComputeBounds();
  BuildGrid();
}

// Walks the object and all its descendants. A "NavMeshGen" property set to false leaves out only
// this object's own geometry; its children are still visited. Without a template, or without a
// boolean property of that name, the geometry is included.
void CNavSpaceObject::CollectCollisions(CLevelObject* object, const matrix4& toArea) {
  if (object->IsCollidable()) {
    const CGameObjectTemplate* tmpl = object->GetTemplate();
    CBaseProperty* generate = tmpl != nullptr ? tmpl->FindProperty("NavMeshGen", "Collision") : nullptr;
    if (generate == nullptr || !generate->IsBool() || generate->AsBool()->GetValue()) {
      for (int i = 0; i < object->GetCollisionCount(); ++i) {
        const SCollisionPart& part = object->GetCollision(i);
        // A part with a linked node is placed by that node's absolute transformation first and
        // then shifted by toArea. A part without one gets the shift alone, so its triangles are
        // taken as world coordinates.
        const matrix4 placement =
            part.linkedNode ? toArea * part.linkedNode->getAbsoluteTransformation() : toArea;
        AddCollisionTriangles(part.triangles, placement);
      }
    }
  }
  for (CLevelObject* child : object->GetChildren()) CollectCollisions(child, toArea);
}

// Corners are not shared: each triangle adds three vertices and three consecutive indices, so
// triangle t always occupies index entries t * 3 to t * 3 + 2. The scans below count triangles on
// that basis.
void CNavSpaceObject::AddCollisionTriangles(const std::vector<triangle3df>& triangles, const matrix4& transform) {
  m_vertices.reserve(m_vertices.size() + triangles.size() * 3);
  m_indices.reserve(m_indices.size() + triangles.size() * 3);
  for (const triangle3df& triangle : triangles) {
    for (const vector3df& corner : {triangle.pointA, triangle.pointB, triangle.pointC}) {
      m_indices.push_back(static_cast<int32_t>(m_vertices.size()));
      vector3df placed = corner;
      transform.transformVect(placed);
      m_vertices.push_back(placed);
      m_bounds.includePoint(placed);
    }
  }
}

// Expects corners already relative to the owner's position. They widen the bounds too, so that a
// portal at the rim of the geometry still gets cells.
void CNavSpaceObject::AddPortal(const SNavSpacePortal& portal) {
  for (const vector3df& corner : portal.corners) m_bounds.includePoint(corner);
  m_portals.push_back(portal);
}

// Descends only through objects without a template. An object with one is either a portal of this
// area or is skipped, together with everything below it.
void CNavSpaceObject::CollectPortals(CLevelObject* object, int areaId, const matrix4& toArea) {
  if (object == nullptr) return;
  const CGameObjectTemplate* tmpl = object->GetTemplate();
  if (tmpl == nullptr) {
    for (CLevelObject* child : object->GetChildren()) CollectPortals(child, areaId, toArea);
    return;
  }
  // Below an object with a template no portal is looked for.
  CBaseProperty* vrel1 = tmpl->FindProperty("vrel1", "VrelsLink");
  CBaseProperty* vrel2 = tmpl->FindProperty("vrel2", "VrelsLink");
  CBaseProperty* size = tmpl->FindProperty("Size", "BuiltinPlane");
  if (vrel1 == nullptr || vrel2 == nullptr || size == nullptr || !vrel1->IsObject() || !vrel2->IsObject() ||
      !size->IsVector2d())
    return;
  const int first = vrel1->AsObject()->GetValue();
  const int second = vrel2->AsObject()->GetValue();
  // Only portals with the area at one end count, and the other end becomes farAreaId. For area 7,
  // ends of 7 and 12 store 12; for area 12, the same portal stores 7.
  if (first != areaId && second != areaId) return;
  SNavSpacePortal portal;
  portal.farAreaId = first == areaId ? second : first;
  const matrix4 placement = MakePlacement(object->GetRotation(), object->GetScale(), object->GetPosition());
  MakePortalCorners(size->AsVector2d()->GetValue().X, size->AsVector2d()->GetValue().Y, toArea * placement,
                    portal.corners);
  AddPortal(portal);
}

// Settles the box the grid is built around. A bound object's box is taken when its id is set and
// found; otherwise the box grown during collection stays.
void CNavSpaceObject::ComputeBounds() {
  if (m_boundObjectId >= 0) {
    const CLevelManager* levels = CLevelManager::GetSingleton();
    const CLevelObject* bound = levels != nullptr ? levels->GetObjectById(m_boundObjectId) : nullptr;
    if (bound != nullptr) {
      bound->GetNodeBoundingBox(m_bounds);
      // The same shift as toArea in Generate, which brings the bound object's box into the space
      // of the collected triangles.
      const vector3df offset = GetOwner() != nullptr ? GetOwner()->GetPosition() : vector3df(0.0f, 0.0f, 0.0f);
      m_bounds.MinCorner -= offset;
      m_bounds.MaxCorner -= offset;
    }
  }
  // An empty box must stay empty: padding it would give it an extent, and BuildGrid could no
  // longer tell that there is nothing to build around.
  if (m_bounds.isEmpty()) return;
  // Room for the triangle copies that RasterizeTriangles raises by the agent radius: a minimum of
  // 2 with a radius of 0.5 moves to 1.5.
  m_bounds.MinCorner -= vector3df(m_agentRadius, m_agentRadius, m_agentRadius);
  m_bounds.MaxCorner += vector3df(m_agentRadius, m_agentRadius, m_agentRadius);
}

// Sizes the grid and sets each cell open. The old grid is dropped first, so a refusal leaves an
// empty grid with sizes of 0 rather than sizes that do not match m_cells. A size of 0 is accepted
// and gives no cells.
bool CNavSpaceObject::AllocateGrid(long long sizeX, long long sizeY, long long sizeZ) {
  m_cells.clear();
  m_sizeX = m_sizeY = m_sizeZ = 0;
  m_layerSize = 0;
  if (sizeX < 0 || sizeY < 0 || sizeZ < 0 || sizeX > 65535 || sizeY > 65535 || sizeZ > 65535) return false;
  // The product is taken in 64 bits before it is compared, because three 16-bit sides can reach
  // about 2.8e14.
  const unsigned long long total = static_cast<unsigned long long>(sizeX) * sizeY * sizeZ;
  if (total > kMaxCells) return false;
  m_sizeX = static_cast<uint16_t>(sizeX);
  m_sizeY = static_cast<uint16_t>(sizeY);
  m_sizeZ = static_cast<uint16_t>(sizeZ);
  m_layerSize = static_cast<int32_t>(m_sizeX) * m_sizeY;
  m_cells.assign(static_cast<size_t>(total), CELL_OPEN);
  return true;
}

// Builds the cells from the collected triangles, portals and bounds. Each way out refreshes the
// node, so the display also goes empty when no grid can be built.
void CNavSpaceObject::BuildGrid() {
  // Writing the test as not greater than 0 also catches a NaN cell size, which a test for less
  // than or equal to 0 would let through.
  if (!(m_cellSize > 0.0f) || !std::isfinite(m_cellSize) || m_bounds.isEmpty() || !Finite(m_bounds.MinCorner) ||
      !Finite(m_bounds.MaxCorner)) {
    EditorLogWarning(wxString::Format(
        "OBJECT(%d): the navigation space has %s; no grid is built.", GetOwnerId(),
        m_cellSize > 0.0f && std::isfinite(m_cellSize) ? "nothing to build a grid around" : "no usable cell size (DivSize)"));
    AllocateGrid(0, 0, 0);
    RefreshNode();
    return;
  }
  long long sizes[3];
  for (unsigned axis = 0; axis < 3; ++axis) {
    // The origin snaps down to a multiple of the cell size. With cells of 0.5 and bounds from 1.3
    // to 2.9 it becomes 1.0, and the size is ceil(1.9 / 0.5) = 4 cells, reaching 3.0. The clamp
    // keeps huge sizes convertible; they are still refused by AllocateGrid.
    m_origin[axis] = std::floor(m_bounds.MinCorner[axis] / m_cellSize) * m_cellSize;
    sizes[axis] = static_cast<long long>(
        std::clamp(std::ceil(static_cast<double>(m_bounds.MaxCorner[axis] - m_origin[axis]) / m_cellSize), 0.0, 1e12));
  }
  if (!AllocateGrid(sizes[0], sizes[1], sizes[2])) {
    // The sizes are 16-bit fields; a cut size would describe another grid.
    EditorLogError(wxString::Format(
        "OBJECT(%d): a navigation-space grid of %lld x %lld x %lld cells is larger than the largest grid (65535 "
        "cells a side, %u cells in all); no grid is built.",
        GetOwnerId(), sizes[0], sizes[1], sizes[2], static_cast<unsigned>(kMaxCells)));
    RefreshNode();
    return;
  }
  // The order of the passes matters. Portals take only cells that triangles left open, the column
  // scan needs the blocked cells to find floors and ceilings, and the region search must see only
  // the open cells that remain after it.
  RasterizeTriangles();
  RasterizePortals();
  MarkEnclosedCells();
  KeepLargestRegion();
  RefreshNode();
}

// Appends the index of each grid cell the triangle touches, testing the cells of its bounding box
// with separating axes. The list is not cleared here, so callers can gather several triangles in
// it, and a cell may then appear more than once.
void CNavSpaceObject::RasterizeTriangle(const vector3df& a, const vector3df& b, const vector3df& c,
                                        std::vector<int32_t>& cells) const {
  if (!Finite(a) || !Finite(b) || !Finite(c) || !(m_cellSize > 0.0f)) return;
  aabbox3df box(a);
  box.includePoint(b);
  box.includePoint(c);
  long long low[3];
  long long high[3];
  const long long sizes[3] = {m_sizeX, m_sizeY, m_sizeZ};
  for (unsigned axis = 0; axis < 3; ++axis) {
    // Low is the first cell and high is one past the last. With an origin of 0 and cells of 1, an
    // extent from 1.2 to 2.7 gives 1 and 3, hence cells 1 and 2.
    low[axis] = GridCoordinate(std::floor((box.MinCorner[axis] - m_origin[axis]) / m_cellSize));
    high[axis] = GridCoordinate(std::ceil((box.MaxCorner[axis] - m_origin[axis]) / m_cellSize));
  }
  const auto inside = [&](long long x, long long y, long long z) {
    return x >= 0 && y >= 0 && z >= 0 && x < sizes[0] && y < sizes[1] && z < sizes[2];
  };
  const auto index = [&](long long x, long long y, long long z) {
    return static_cast<int32_t>(x + y * m_sizeX + z * m_layerSize);
  };
  // The box has collapsed to a single grid corner, so the half-open ranges below would hold no
  // cell. The cell that starts at that corner is taken instead.
  if (low[0] == high[0] && low[1] == high[1] && low[2] == high[2]) {
    if (inside(low[0], low[1], low[2])) cells.push_back(index(low[0], low[1], low[2]));
    return;
  }

  // Separating axes: each edge crossed with each unit axis, and the normal,
  // which is tested first since it rules out most cells of the box (the
  // order of the tests does not change which cells overlap).
  struct SAxis {
    vector3df direction;
    float triangleMin;
    float triangleMax;
    // Per component, 1 when the cube's high end takes its maximum there.
    int high[3];
  };
  // One axis for the normal and nine for the edge products. The three unit axes of the cube need
  // no entry, because the cell ranges are already limited to the triangle's box.
  SAxis axes[10];
  const vector3df edges[3] = {b - c, c - a, a - b};
  const vector3df units[3] = {vector3df(1, 0, 0), vector3df(0, 1, 0), vector3df(0, 0, 1)};
  axes[0].direction = (b - a).crossProduct(c - a);
  // An edge parallel to a unit axis gives a zero vector. Its projections are all 0, so that axis
  // never separates anything and needs no special case.
  for (int e = 0; e < 3; ++e)
    for (int u = 0; u < 3; ++u) axes[1 + e * 3 + u].direction = edges[e].crossProduct(units[u]);
  for (SAxis& axis : axes) {
    const float pa = axis.direction.dotProduct(a);
    const float pb = axis.direction.dotProduct(b);
    const float pc = axis.direction.dotProduct(c);
    axis.triangleMin = std::min({pa, pb, pc});
    axis.triangleMax = std::max({pa, pb, pc});
    for (unsigned k = 0; k < 3; ++k) axis.high[k] = axis.direction[k] > 0.0f ? 1 : 0;
  }
  // A cube's projection on an axis runs between its corners picked by the
  // signs of the axis: per component, the product with the cube's maximum
  // where the axis is positive (for the high end), else with its minimum.
  // The products of Y and Z are taken once per row and layer.
  const auto products = [&](unsigned k, const float ends[2], float* high, float* low) {
    // The component's sign decides which end gives the larger product. For d = -2 and ends of 3
    // and 4, high is -2 * 3 = -6 and low is -2 * 4 = -8.
    for (int i = 0; i < 10; ++i) {
      const float d = axes[i].direction[k];
      high[i] = d * ends[axes[i].high[k]];
      low[i] = d * ends[1 - axes[i].high[k]];
    }
  };

  // Only the cells of the triangle's box that lie in the grid.
  const long long fromX = std::max(low[0], 0LL), toX = std::min(high[0], sizes[0]);
  const long long fromY = std::max(low[1], 0LL), toY = std::min(high[1], sizes[1]);
  const long long fromZ = std::max(low[2], 0LL), toZ = std::min(high[2], sizes[2]);
  float zHigh[10], zLow[10], yHigh[10], yLow[10];
  for (long long z = fromZ; z < toZ; ++z) {
    // Computed from the index each time instead of adding the cell size step by step, so rounding
    // errors do not build up across the grid.
    const float minZ = m_origin.Z + static_cast<float>(z) * m_cellSize;
    const float zEnds[2] = {minZ, minZ + m_cellSize};
    products(2, zEnds, zHigh, zLow);
    for (long long y = fromY; y < toY; ++y) {
      const float minY = m_origin.Y + static_cast<float>(y) * m_cellSize;
      const float yEnds[2] = {minY, minY + m_cellSize};
      products(1, yEnds, yHigh, yLow);
      for (long long x = fromX; x < toX; ++x) {
        const float minX = m_origin.X + static_cast<float>(x) * m_cellSize;
        const float xEnds[2] = {minX, minX + m_cellSize};
        bool overlaps = true;
        for (int i = 0; i < 10 && overlaps; ++i) {
          const SAxis& axis = axes[i];
          const float d = axis.direction.X;
          const float cubeHigh = (d * xEnds[axis.high[0]] + yHigh[i]) + zHigh[i];
          const float cubeLow = (d * xEnds[1 - axis.high[0]] + yLow[i]) + zLow[i];
          // Both comparisons include equality, so a cube that merely touches the triangle counts
          // as overlapping. One separating axis is enough to end the loop.
          overlaps = cubeHigh >= axis.triangleMin && axis.triangleMax >= cubeLow;
        }
        if (overlaps) cells.push_back(index(x, y, z));
      }
    }
  }
}

// Blocks each cell touched by a triangle or by its raised copy. The order of triangles has no
// effect here, since they all write the same value.
void CNavSpaceObject::RasterizeTriangles() {
  std::vector<int32_t> touched;
  for (size_t t = m_indices.size() / 3; t-- > 0;) {
    const vector3df& a = m_vertices[static_cast<size_t>(m_indices[t * 3])];
    const vector3df& b = m_vertices[static_cast<size_t>(m_indices[t * 3 + 1])];
    const vector3df& c = m_vertices[static_cast<size_t>(m_indices[t * 3 + 2])];
    touched.clear();
    RasterizeTriangle(a, b, c, touched);
    // The copy raised by the agent radius along the normal; without a lift
    // it is the triangle itself and touches the same cells.
    const vector3df lift = (b - a).crossProduct(c - a).normalize() * m_agentRadius;
    // The winding decides the side. Corners (0,0,0), (1,0,0), (0,1,0) have the normal (0,0,1), so
    // a radius of 0.5 puts the copy half a unit higher in Z.
    if (lift.X != 0.0f || lift.Y != 0.0f || lift.Z != 0.0f) RasterizeTriangle(a + lift, b + lift, c + lift, touched);
    for (int32_t cell : touched) m_cells[static_cast<size_t>(cell)] = CELL_BLOCKED;
  }
}

// Reverses the cell index. In a grid of 4 x 3 x 2, cell 17 gives x = 17 % 4 = 1, y = (17 / 4) % 3
// = 1 and z = 17 / 12 = 1. The grid must not be empty, as its sizes are divisors.
SNavCellKey CNavSpaceObject::KeyOf(int32_t cell) const {
  SNavCellKey key;
  key.x = static_cast<uint16_t>(cell % m_sizeX);
  key.y = static_cast<uint16_t>((cell / m_sizeX) % m_sizeY);
  key.z = static_cast<uint16_t>(cell / m_layerSize);
  return key;
}

void CNavSpaceObject::RasterizePortals() {
  m_portalCells.Clear();
  std::vector<int32_t> touched;
  // Portals run from the last to the first, so where two overlap, the one collected later reaches
  // the cell first and keeps it.
  for (size_t p = m_portals.size(); p-- > 0;) {
    const SNavSpacePortal& portal = m_portals[p];
    touched.clear();
    // The quad is split along the diagonal from corner 0 to corner 2. Cells on the diagonal are
    // listed twice, but the second time they are no longer open and are passed over.
    RasterizeTriangle(portal.corners[0], portal.corners[1], portal.corners[2], touched);
    RasterizeTriangle(portal.corners[0], portal.corners[2], portal.corners[3], touched);
    // Geometry wins over portals, and the first portal to reach a cell keeps it.
    for (int32_t cell : touched) {
      if (m_cells[static_cast<size_t>(cell)] != CELL_OPEN) continue;
      m_cells[static_cast<size_t>(cell)] = CELL_PORTAL;
      m_portalCells.FindOrInsert(KeyOf(cell)) = portal.farAreaId;
    }
  }
}

// Intersects the segment with each candidate's plane, then checks with barycentric weights that
// the point lies in the triangle. facesStart is written only on a hit and tells whether the
// nearest triangle's normal points against the segment's direction.
bool CNavSpaceObject::FindNearestHit(const vector3df& start, const vector3df& end,
                                     const std::vector<int32_t>& candidates, bool& facesStart) const {
  const vector3df d = end - start;
  // Positions along the segment run from 0 at start to 1 at end, so this first value also rejects
  // hits beyond the end.
  float best = 1.0f;
  bool found = false;
  for (int32_t t : candidates) {
    const vector3df& a = m_vertices[static_cast<size_t>(m_indices[static_cast<size_t>(t) * 3])];
    const vector3df& b = m_vertices[static_cast<size_t>(m_indices[static_cast<size_t>(t) * 3 + 1])];
    const vector3df& c = m_vertices[static_cast<size_t>(m_indices[static_cast<size_t>(t) * 3 + 2])];
    const vector3df normal = (b - a).crossProduct(c - a);
    const float across = normal.dotProduct(d);
    // The segment runs parallel to the plane, or the triangle has no area. Either would make the
    // division below meaningless.
    if (across == 0.0f) continue;
    const float t0 = normal.dotProduct(a - start) / across;
    // An equal distance is not rejected, so among hits at the same place the later candidate wins.
    // The order of the candidate list is therefore part of the result.
    if (t0 < 0.0f || t0 > best) continue;
    const vector3df point = start + d * t0;
    const vector3df v0 = c - a;
    const vector3df v1 = b - a;
    const vector3df v2 = point - a;
    const float d00 = v0.dotProduct(v0), d01 = v0.dotProduct(v1), d11 = v1.dotProduct(v1);
    const float d02 = v0.dotProduct(v2), d12 = v1.dotProduct(v2);
    const float denominator = d00 * d11 - d01 * d01;
    if (denominator == 0.0f) continue;
    // u is the weight of corner c and v that of corner b. For a (0,0,0), b (1,0,0), c (0,1,0) and
    // the point (0.25, 0.25, 0) both are 0.25, their sum is below 1, and the point is inside.
    const float u = (d11 * d02 - d01 * d12) / denominator;
    const float v = (d00 * d12 - d01 * d02) / denominator;
    if (u < 0.0f || v < 0.0f || u + v > 1.0f) continue;
    best = t0;
    found = true;
    facesStart = across < 0.0f;
  }
  return found;
}

// Scans each column upwards in Z and closes the open cells that lie below the first floor or above
// a ceiling. From the bottom, open, floor, open, ceiling, open becomes closed, floor, open,
// ceiling, closed. Portal cells are neither changed nor do they switch the state.
void CNavSpaceObject::MarkEnclosedCells() {
  if (m_cells.empty()) return;
  const size_t triangleCount = m_indices.size() / 3;
  // Each column is tested only against the triangles whose footprint covers
  // its centre (a little padding keeps rounding on the safe side); the lists
  // keep the triangles from the last to the first, the order of the scan.
  const float padding = m_cellSize * 1e-3f;
  const auto centre = [&](unsigned axis, long long i) { return m_origin[axis] + (static_cast<float>(i) + 0.5f) * m_cellSize; };
  const auto range = [&](unsigned axis, float low, float high, long long count, long long& from, long long& to) {
    // Finds the cells whose centres lie in the extent. With an origin of 0 and cells of 1, an
    // extent from 1.2 to 3.1 gives 1 to 2, the centres 1.5 and 2.5. When no centre is covered,
    // from ends up above to and the callers' loops do not run.
    from = std::max(0LL, GridCoordinate(std::ceil((low - padding - m_origin[axis]) / m_cellSize - 0.5f)));
    to = std::min(count - 1, GridCoordinate(std::floor((high + padding - m_origin[axis]) / m_cellSize - 0.5f)));
  };
  // Triangles are sorted by row first and then, one row at a time, by column. Only one row of
  // column lists exists at once, which keeps the memory small.
  std::vector<std::vector<int32_t>> rows(m_sizeY);
  std::vector<aabbox3df> boxes(triangleCount);
  for (size_t t = triangleCount; t-- > 0;) {
    aabbox3df& box = boxes[t];
    box.reset(m_vertices[static_cast<size_t>(m_indices[t * 3])]);
    box.includePoint(m_vertices[static_cast<size_t>(m_indices[t * 3 + 1])]);
    box.includePoint(m_vertices[static_cast<size_t>(m_indices[t * 3 + 2])]);
    if (!Finite(box.MinCorner) || !Finite(box.MaxCorner)) continue;
    long long from = 0, to = -1;
    range(1, box.MinCorner.Y, box.MaxCorner.Y, m_sizeY, from, to);
    for (long long y = from; y <= to; ++y) rows[static_cast<size_t>(y)].push_back(static_cast<int32_t>(t));
  }

  std::vector<std::vector<int32_t>> columns(m_sizeX);
  for (long long y = m_sizeY - 1; y >= 0; --y) {
    for (std::vector<int32_t>& column : columns) column.clear();
    for (int32_t t : rows[static_cast<size_t>(y)]) {
      long long from = 0, to = -1;
      range(0, boxes[static_cast<size_t>(t)].MinCorner.X, boxes[static_cast<size_t>(t)].MaxCorner.X, m_sizeX, from, to);
      for (long long x = from; x <= to; ++x) columns[static_cast<size_t>(x)].push_back(t);
    }
    for (long long x = m_sizeX - 1; x >= 0; --x) {
      const float cx = centre(0, x);
      const float cy = centre(1, y);
      // Means that the scan is in a stretch to be closed, not that the cell is open. It starts
      // true because a column begins below any floor.
      bool open = true;
      for (long long z = 0; z < m_sizeZ; ++z) {
        uint8_t& cell = m_cells[static_cast<size_t>(x + y * m_sizeX + z * m_layerSize)];
        if (cell == CELL_OPEN) {
          if (open) cell = CELL_CLOSED;
        } else if (cell == CELL_BLOCKED) {
          const float bottom = m_origin.Z + static_cast<float>(z) * m_cellSize;
          // When the centre line meets no triangle within this cell, the scan keeps its state.
          // That happens where a triangle touches only a corner of the cell, or where the cell was
          // blocked by a raised copy.
          bool facesStart = false;
          // Downwards through the cell: a floor faces the start, a ceiling does not.
          if (FindNearestHit(vector3df(cx, cy, bottom + m_cellSize), vector3df(cx, cy, bottom),
                             columns[static_cast<size_t>(x)], facesStart))
            open = !facesStart;
        }
      }
    }
  }
}

// Directions 0 and 1 step along X, 2 and 3 along Y, 4 and 5 along Z, with the even ones going
// down. The result is -1 when the step leaves the cell array.
int32_t CNavSpaceObject::Neighbour(int32_t cell, int direction) const {
  // Only the whole range is tested: steps along X and Y run on into the next
  // row or layer at the grid's edges.
  static const int kSigns[6] = {-1, 1, -1, 1, -1, 1};
  const int32_t step = direction < 2 ? 1 : direction < 4 ? m_sizeX : m_layerSize;
  const int64_t next = static_cast<int64_t>(cell) + kSigns[direction] * static_cast<int64_t>(step);
  return next >= 0 && next < static_cast<int64_t>(m_cells.size()) ? static_cast<int32_t>(next) : -1;
}

// Flood-fills each connected set of open cells with its own mark, then reopens the largest and
// blocks the others. Of two regions with equal counts the one found first wins, which is the one
// holding the higher last cell index.
void CNavSpaceObject::KeepLargestRegion() {
  IndexedQueue<int32_t> work(10, 10);
  int region = 1;
  int best = 0;
  size_t bestSize = 0;
  // The search for seeds runs from the last cell down and never goes back: cells above start are
  // no longer open, so the whole grid is passed only once.
  int32_t start = static_cast<int32_t>(m_cells.size()) - 1;
  while (start >= 0 && m_cells[static_cast<size_t>(start)] != CELL_OPEN) --start;
  while (start >= 0) {
    if (region > kMaxRegions) {
      EditorLogWarning(wxString::Format(
          "OBJECT(%d): the navigation space has more than %d separate free regions; the free cells past them are "
          "blocked.",
          GetOwnerId(), kMaxRegions));
      break;
    }
    // The region number sits above the two low bits, which stay 0 to tell marks from the other
    // cell values. A byte leaves six bits for it: region 63 gives 252, while 64 would wrap to 0,
    // so the number of regions has to be limited.
    const uint8_t mark = static_cast<uint8_t>(region << 2);
    m_cells[static_cast<size_t>(start)] = mark;
    work.Push(start);
    size_t count = 1;
    while (!work.IsEmpty()) {
      const int32_t cell = work.Pop();
      for (int direction = 5; direction >= 0; --direction) {
        const int32_t next = Neighbour(cell, direction);
        if (next < 0 || m_cells[static_cast<size_t>(next)] != CELL_OPEN) continue;
        // Cells are marked when they are queued, not when they are taken out, so none enters the
        // queue twice and the count stays exact.
        m_cells[static_cast<size_t>(next)] = mark;
        work.Push(next);
        ++count;
      }
    }
    if (count > bestSize) {
      best = region;
      bestSize = count;
    }
    while (start >= 0 && m_cells[static_cast<size_t>(start)] != CELL_OPEN) --start;
    ++region;
  }
  // Region numbers start at 1, so 0 means that no open cell was found and there is nothing to
  // rewrite.
  if (best == 0) return;
  const uint8_t kept = static_cast<uint8_t>(best << 2);
  for (uint8_t& cell : m_cells) {
    // Cells with either low bit set pass through unchanged. The rest are losing regions, or free
    // cells left over when the region limit ended the search, and both become blocked.
    if (cell == kept)
      cell = CELL_OPEN;
    else if ((cell & 3) == 0)
      cell = CELL_BLOCKED;
  }
}

// ---------------------------------------------------------------------------
// Level file and export

void CNavSpaceObject::WriteNavSpaceData(pugi::xml_node& objectElement) const {
  // ReadNavSpaceData expects the child elements in exactly this order, so both methods must change
  // together.
  pugi::xml_node data = objectElement.append_child("navspace_data");
  data.append_child("pos_offs").text().set(tbx::FormatC("%g %g %g", m_origin.X, m_origin.Y, m_origin.Z).c_str());
  data.append_child("grid_size").text().set(tbx::FormatC("%d %d %d", m_sizeX, m_sizeY, m_sizeZ).c_str());
  data.append_child("grid_div").text().set(tbx::FormatC("%g", m_cellSize).c_str());
  pugi::xml_node grid = data.append_child("grid_data");
  std::string row;
  for (size_t z = 0; z < m_sizeZ; ++z) {
    for (size_t y = 0; y < m_sizeY; ++y) {
      row.clear();
      const size_t first = y * m_sizeX + z * static_cast<size_t>(m_layerSize);
      // One character per cell without separators: the reader takes the character at position x as
      // cell x, so each value has to stay a single digit.
      for (size_t x = 0; x < m_sizeX; ++x) row += std::to_string(m_cells[first + x]);
      grid.append_child("r").text().set(row.c_str());
    }
  }
  const std::vector<std::pair<SNavCellKey, int32_t>> portalCells = GetPortalCells();
  std::string entries;
  // Entries are written from the highest key to the lowest. The reader inserts them by key, so it
  // does not depend on this order.
  for (auto it = portalCells.rbegin(); it != portalCells.rend(); ++it)
    entries += tbx::FormatC("%d %d %d %d ", it->first.x, it->first.y, it->first.z, it->second);
  pugi::xml_node portals = data.append_child("space_portals_map");
  portals.append_attribute("count").set_value(static_cast<unsigned>(portalCells.size()));
  portals.text().set(entries.c_str());
}

// Reads the child elements strictly in the order they are written. A missing element gives a null
// node, whose name is empty in pugixml, so it fails the name test like a wrong one. The first
// error logs and returns false, leaving what was read up to there.
bool CNavSpaceObject::ReadNavSpaceData(const pugi::xml_node& element) {
  Clear();
  const auto fail = [] {
    LogFormatError();
    return false;
  };
  pugi::xml_node node = NextNavSpaceElement(element.first_child());
  if (std::strcmp(node.name(), "pos_offs") != 0) return fail();
  float origin[3];
  if (!ReadListNumbers(node.text().get(), 3, origin)) return fail();
  m_origin.set(origin[0], origin[1], origin[2]);

  node = NextNavSpaceElement(node.next_sibling());
  if (std::strcmp(node.name(), "grid_size") != 0) return fail();
  const char* sizeText = node.text().get();
  long long sizes[3];
  for (long long& size : sizes)
    if (!ReadListNumber(sizeText, size)) return fail();

  node = NextNavSpaceElement(node.next_sibling());
  if (std::strcmp(node.name(), "grid_div") != 0) return fail();
  float cellSize = 0.0f;
  if (!ReadListNumbers(node.text().get(), 1, &cellSize)) return fail();
  m_cellSize = cellSize;

  // Sizes are 16-bit and their product is allocated: larger grids are
  // refused, and so is a grid whose rows the element does not hold, before
  // anything is allocated for it.
  node = NextNavSpaceElement(node.next_sibling());
  // The tests run from left to right, so the rows are counted before memory is reserved: a short
  // element with huge sizes is turned down cheaply.
  if (std::strcmp(node.name(), "grid_data") != 0 || !HoldsRows(node, sizes) ||
      !AllocateGrid(sizes[0], sizes[1], sizes[2]))
    return fail();
  pugi::xml_node row = NextNavSpaceElement(node.first_child());
  for (size_t z = 0; z < m_sizeZ; ++z) {
    for (size_t y = 0; y < m_sizeY; ++y) {
      while (row && std::strcmp(row.name(), "r") != 0) row = NextNavSpaceElement(row.next_sibling());
      if (!row) return fail();
      const char* text = row.text().get();
      if (std::strlen(text) < m_sizeX) return fail();
      const size_t first = y * m_sizeX + z * static_cast<size_t>(m_layerSize);
      for (size_t x = 0; x < m_sizeX; ++x) {
        if (text[x] < '0' || text[x] > '9') return fail();
        m_cells[first + x] = static_cast<uint8_t>(text[x] - '0');
      }
      row = NextNavSpaceElement(row.next_sibling());
    }
  }

  m_portalCells.Clear();
  node = NextNavSpaceElement(node.next_sibling());
  if (std::strcmp(node.name(), "space_portals_map") != 0) return fail();
  // A missing or unreadable count becomes 0 and no entries are read. A count larger than the
  // number of entries fails in the loop when the text runs out.
  const long long count = std::strtoll(node.attribute("count").value(), nullptr, 10);
  const char* entries = node.text().get();
  for (long long i = 0; i < count; ++i) {
    long long values[4];
    for (long long& value : values)
      if (!ReadListNumber(entries, value)) return fail();
    // Tested before the narrowing to 16 bits below, where 65536 would otherwise turn into a
    // valid-looking 0.
    if (values[0] < 0 || values[1] < 0 || values[2] < 0 || values[0] >= m_sizeX || values[1] >= m_sizeY ||
        values[2] >= m_sizeZ)
      return fail();
    SNavCellKey key;
    key.x = static_cast<uint16_t>(values[0]);
    key.y = static_cast<uint16_t>(values[1]);
    key.z = static_cast<uint16_t>(values[2]);
    // A key that appears twice keeps the value of its last entry.
    m_portalCells.FindOrInsert(key) = static_cast<int32_t>(values[3]);
  }
  RefreshNode();
  return true;
}

bool CNavSpaceObject::ExportNavSpace(CMemoryStream& stream, wxString* tooBig) const {
  const std::vector<std::pair<SNavCellKey, int32_t>> portalCells = GetPortalCells();
  // Checked before the first write, so a refusal leaves the stream untouched. The count is stored
  // in 16 bits further down.
  if (portalCells.size() > 65535) {
    if (tooBig != nullptr)
      *tooBig = wxString::Format("its navigation space has %u portal cells; a level file holds at most 65535",
                                 static_cast<unsigned>(portalCells.size()));
    return false;
  }
  stream.WriteVector3(m_origin);
  stream.WriteInt(m_sizeX);
  stream.WriteInt(m_sizeY);
  stream.WriteInt(m_sizeZ);
  stream.WriteFloat(m_cellSize);
  // Four cells share a byte, the first in the lowest bits: 1, 2, 3, 0 becomes 1 + 8 + 48 = 57.
  // Packing runs over the whole grid, so rows do not start on a byte of their own. Rounding up
  // gives 5 cells 2 bytes, with the unused bits at 0.
  std::vector<uint8_t> packed((m_cells.size() + 3) / 4, 0);
  for (size_t i = 0; i < m_cells.size(); ++i)
    packed[i / 4] = static_cast<uint8_t>(packed[i / 4] | ((m_cells[i] & 3) << (2 * (i % 4))));
  if (!packed.empty()) stream.Write(packed.data(), static_cast<int>(packed.size()));
  stream.WriteUShort(static_cast<unsigned short>(portalCells.size()));
  for (const auto& [key, farId] : portalCells) {
    stream.WriteUShort(key.x);
    stream.WriteUShort(key.y);
    stream.WriteUShort(key.z);
    // The id keeps its bit pattern when cast, so a reader that takes it as signed gets a negative
    // id back unchanged.
    stream.WriteUInt(static_cast<unsigned int>(farId));
  }
  return true;
}
