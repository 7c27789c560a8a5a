// The terrain brush: picking, target collection with mirroring, stroke
// events and the outline.
#include "TerrainBuilder/TerrainBrush.h"

#include <algorithm>
#include <cmath>

#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrushCommands.h"
#include "TerrainBuilder/TerrainBrushSceneNode.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TileSet/TileSet.h"
#include "tbx/core/assert.h"

using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// The result is a bit, not a plain number: UpdateTargets tests it against m_KindMask, where 3 lets
// both kinds through, while CollectTargets and BuildOutline compare it for equality.
int BrushTileKind(const CTerrainTile* tile) { return tile->IsFace() ? 2 : 1; }

// Crosses the tile's two diagonals, corner 9 to 6 and 12 to 3, so all four corners count even when
// the tile is not flat. A tile collapsed to no area gives straight up instead of a division by
// zero length. A downward result is turned round, so lifting along it never sinks the outline; a
// vertical tile, with Z at 0, keeps the side the cross product gave.
vector3df BrushTileNormal(const CTerrainTile* tile) {
  const vector3df a = tile->GetCornerPosition(9, true);
  const vector3df b = tile->GetCornerPosition(12, true);
  const vector3df c = tile->GetCornerPosition(6, true);
  const vector3df d = tile->GetCornerPosition(3, true);
  vector3df n = (c - a).crossProduct(d - b);
  if (n.getLengthSQ() == 0.0f) return vector3df(0, 0, 1);
  n.normalize();
  if (n.Z < 0.0f) n = -n;
  return n;
}

}  // namespace

// The outline's node lives as long as the brush; it is bound at the first
// attach and hung under the edited terrain's node.
CTerrainBrush::CTerrainBrush() : m_pNode(new CTerrainBrushSceneNode(kOutlineNodeId)) {}

// Attach gave the outline node a pointer to this brush, so the node leaves the scene before the
// brush goes.
CTerrainBrush::~CTerrainBrush() {
  ClearTargets();
  if (m_pNode) m_pNode->remove();
}

// Targets, hovered tile and queued events all refer to the old terrain, so they go before the
// pointer changes. Setting the same terrain again keeps them and only asks for a new outline.
void CTerrainBrush::SetTerrain(CTerrain* terrain) {
  if (terrain != m_pTerrain) {
    ClearTargets();
    m_pHoveredTile = nullptr;
    m_HoveredCorner = 0;
    m_Events.clear();
  }
  m_pTerrain = terrain;
  m_bDirty = true;
}

void CTerrainBrush::SetRadius(int radius) { m_Radius = std::clamp(radius, 0, kMaxRadius); }

void CTerrainBrush::SetIntValue(int i, int value) {
  if (i >= 0 && i < kIntSlots) m_IntValues[i] = value;
}

int CTerrainBrush::GetIntValue(int i) const { return i >= 0 && i < kIntSlots ? m_IntValues[i] : 0; }

void CTerrainBrush::SetColorValue(int i, SColor colour) {
  if (i >= 0 && i < kColourSlots) m_ColorValues[i] = colour;
}

SColor CTerrainBrush::GetColor(int i) const {
  return i >= 0 && i < kColourSlots ? m_ColorValues[i] : SColor(255, 255, 255, 255);
}

void CTerrainBrush::SetBoolValue(int i, bool value) {
  if (i >= 0 && i < kBoolSlots) m_BoolValues[i] = value ? 1 : 0;
}

bool CTerrainBrush::GetBoolValue(int i) const { return i >= 0 && i < kBoolSlots && m_BoolValues[i] != 0; }

void CTerrainBrush::ToggleBoolValue(int i) {
  if (i >= 0 && i < kBoolSlots) m_BoolValues[i] = m_BoolValues[i] != 0 ? 0 : 1;
}

// Only notes that the mouse moved; the ray pick waits for the next UpdateTargets, so many moves in
// between cost one pick.
void CTerrainBrush::SetMousePosition(int x, int y) {
  if (x == m_MouseX && y == m_MouseY) return;
  m_MouseX = x;
  m_MouseY = y;
  m_bRepick = true;
}

// The event keeps the mouse position of this moment, but not the command: ProcessEvents looks that
// up when the event is applied.
void CTerrainBrush::QueueEvent(bool first) {
  if (m_CommandId == 0) return;
  m_Events.push_back({m_MouseX, m_MouseY, first});
}

void CTerrainBrush::ProcessEvents() {
  while (!m_Events.empty()) {
    // Copied and taken off the queue before the command runs, so the command may change the queue.
    const STerrainBrushEvent event = m_Events.front();
    m_Events.pop_front();
    UpdateTargets(event);
    if (CTerrainBrushCommandBase* command = CTerrainBrushCommandBase::Find(m_CommandId))
      command->Apply(event.first);
    // The command may have changed heights or tiles under the same mouse position. The mark
    // redraws the outline and also keeps UpdateTargets from returning early at the next event.
    m_bDirty = true;
  }
}

void CTerrainBrush::Pick(int x, int y, CTerrainTile*& tile, int& corner) {
  tile = nullptr;
  corner = 0;
  CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton();
  if (manager == nullptr || m_pTerrain == nullptr) return;
  tile = manager->PickTile(x, y, corner, m_HitPoint);
  if (tile == nullptr) corner = 0;
}

void CTerrainBrush::UpdateTargets(const STerrainBrushEvent& event) {
  CTerrainTile* tile = m_pHoveredTile;
  int corner = static_cast<int>(m_HoveredCorner);
  if (m_bRepick || event.x != m_MouseX || event.y != m_MouseY) {
    Pick(event.x, event.y, tile, corner);
    m_bRepick = false;
  }
  // m_bDirty stays set until BuildOutline has run, so this shortcut applies only when the present
  // targets have already been drawn.
  if (tile == m_pHoveredTile && corner == static_cast<int>(m_HoveredCorner) && !m_bDirty) return;
  // A tile of a kind the mask excludes counts as no tile at all: the old targets are cleared and
  // none are collected.
  if (tile != nullptr && (BrushTileKind(tile) & m_KindMask) == 0) tile = nullptr;
  m_pHoveredTile = tile;
  // Must be set before CollectTargets, because AddTarget stamps this corner on each target it
  // adds.
  m_HoveredCorner = static_cast<uint32_t>(corner);
  m_LastHitPoint = m_HitPoint;
  ClearTargets();
  if (m_pHoveredTile != nullptr) {
    CollectTargets(m_pHoveredTile, m_Radius);
    if (m_bMirror && !m_pHoveredTile->IsFace()) MirrorTargets();
  }
  m_bDirty = true;
}

// Walks from the hovered tile up to `radius` steps in direction 2, then works back through
// direction 8 row by row, spreading from each row's middle tile in directions 1 and 4. Radius 0
// gives just the hovered tile.
void CTerrainBrush::CollectTargets(CTerrainTile* hovered, int radius) {
  const int kind = BrushTileKind(hovered);
  // A sideways walk ends at the first neighbour that fails this, so a brush on the ground does not
  // run onto cliff faces, nor the other way round.
  auto usable = [kind](const CTerrainTile* n) {
    return n != nullptr && BrushTileKind(n) == kind && n->IsReal();
  };
  CTerrainTile* cursor = hovered;
  for (int step = 0; step < radius; ++step) {
    CTerrainTile* n = cursor->GetCachedNeighbour(2);
    if (n == nullptr || BrushTileKind(n) != kind || !n->IsReal()) break;
    cursor = n;
  }
  const auto squared = [](int v) { return static_cast<float>(v * v); };
  for (int i = 0; i <= 2 * radius; ++i) {
    const int dy = radius - i;
    AddTarget(cursor, static_cast<float>(std::abs(dy)));
    for (int direction : {1, 4}) {
      int k = radius;
      // Shape 1 narrows the rows to a disc, rounding down. With radius 2, dy of 2, 1 and 0 gives k
      // of 0, 1 and 2, so rows of 1, 3, 5, 3 and 1 tiles in open ground; other shapes fill the 5
      // by 5 square.
      if (m_Shape == 1) k = static_cast<int>(std::sqrt(static_cast<float>(radius * radius - dy * dy)));
      CTerrainTile* walker = cursor;
      while (k > 0) {
        CTerrainTile* n = walker->GetCachedNeighbour(direction);
        if (!usable(n)) break;
        --k;
        walker = n;
        AddTarget(n, std::sqrt(squared(radius - k) + squared(dy)));
      }
    }
    CTerrainTile* below = cursor->GetCachedNeighbour(8);
    if (usable(below)) cursor = below;
  }
}

void CTerrainBrush::MirrorTargets() {
  if (m_pTerrain == nullptr) return;
  // Flipping all four bits gives the diagonally opposite corner: 3 becomes 12 and 9 becomes 6.
  const int mirrored = static_cast<int>(~m_HoveredCorner & 15u);
  const int width = m_pTerrain->GetWidth();
  const int height = m_pTerrain->GetHeight();
  std::vector<STerrainBrushTarget> originals(m_Targets.begin(), m_Targets.end());
  for (const STerrainBrushTarget& target : originals) {
    const int column = width - target.tile->GetColumn();
    const int row = height - target.tile->GetRow();
    // Column or row 0 is the border; a mirror image there has nothing to work on.
    if (column < 1 || column > width || row < 1 || row > height) continue;
    // Added directly, since AddTarget would stamp the hovered corner instead of the mirrored one.
    // A tile already in the list is not looked for, so near the middle one tile can be listed
    // twice, with opposite corners.
    m_Targets.push_front({m_pTerrain->GetTile(column, row), target.distance, mirrored});
  }
}

SColor CTerrainBrush::GetOutlineColour() const {
  switch (m_CommandId) {
    case 10:
      if (m_BoolValues[0] != 0) return SColor(100, 255, 255, 255);
      [[fallthrough]];
    case 11: {
      // A copy, so the stored colour keeps its own alpha while the outline stays see-through.
      SColor colour = m_ColorValues[0];
      colour.setAlpha(100);
      return colour;
    }
    case 12:
      if (m_BoolValues[0] != 0) return SColor(255, 0, 255, 0);
      if (m_pTerrain != nullptr && m_pTerrain->GetShownTileFlag() == 1) return SColor(255, 0, 0, 255);
      return SColor(255, 255, 0, 0);
    case 13:
      // The reverse of command 12: here a set slot 0 shows red and a clear one green.
      return m_BoolValues[0] != 0 ? SColor(255, 255, 0, 0) : SColor(255, 0, 255, 0);
    default:
      return SColor(100, 0, 255, 0);
  }
}

void CTerrainBrush::BuildOutline(std::vector<STerrainBrushOutlineVertex>& vertices,
                                 std::vector<uint16_t>& indices, orvane::core::aabbox3df& box) {
  const SColor colour = GetOutlineColour();
  float lift = 0.0f;
  if (CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton()) {
    vector3df eye;
    // The lift grows with the camera's distance, 2 units at 1000, so the outline stays clear of
    // the surface in far views too. Without a camera position it is 0.
    if (manager->GetCameraPosition(eye)) lift = (eye - m_LastHitPoint).getLength() * 0.002f;
  }
  const int perVertices = m_OutlineMode == 1 ? 4 : 24;
  const int perIndices = m_OutlineMode == 1 ? 6 : 24;
  const size_t count = m_Targets.size();
  vertices.assign(count * static_cast<size_t>(perVertices),
                  STerrainBrushOutlineVertex{vector3df(0, 0, 0), colour});
  indices.assign(count * static_cast<size_t>(perIndices), 0);
  const int hoveredKind = m_pHoveredTile != nullptr ? BrushTileKind(m_pHoveredTile) : 0;
  size_t block = 0;
  for (const STerrainBrushTarget& target : m_Targets) {
    STerrainBrushOutlineVertex* v = &vertices[block * static_cast<size_t>(perVertices)];
    uint16_t* index = &indices[block * static_cast<size_t>(perIndices)];
    // Fits 16 bits at the largest radius: 21 x 21 targets, doubled by the mirror, at 24 vertices
    // each make 21168.
    const uint16_t base = static_cast<uint16_t>(block * static_cast<size_t>(perVertices));
    const vector3df lifted = BrushTileNormal(target.tile) * lift;
    if (m_OutlineMode == 1) {
      const int corners[4] = {3, 6, 12, 9};
      for (int i = 0; i < 4; ++i) v[i].position = target.tile->GetCornerPosition(corners[i], true);
      // Two triangles sharing the diagonal from corner 3 to corner 12, both wound the same way.
      const int order[6] = {0, 2, 1, 3, 2, 0};
      for (int i = 0; i < 6; ++i) index[i] = static_cast<uint16_t>(base + order[i]);
    } else {
      const int k = target.corner;
      // A corner is one horizontal bit (1 or 4) plus one vertical bit (2 or 8). For corner 3 the
      // four tiles meeting there are the target with corner 3, neighbour 1 with corner 6,
      // neighbour 2 with corner 9 and neighbour 3 with corner 12.
      const int horizontal = (k & 1) != 0 ? 1 : 4;
      const int vertical = (k & 2) != 0 ? 2 : 8;
      // 1 <-> 4 swapped, 2 <-> 8 swapped, both.
      const int hCorner = k ^ 5;
      const int vCorner = k ^ 10;
      const int dCorner = k ^ 15;
      const CTerrainTile* quarters[4] = {target.tile, target.tile->GetCachedNeighbour(horizontal),
                                         target.tile->GetCachedNeighbour(vertical),
                                         target.tile->GetCachedNeighbour(horizontal | vertical)};
      const int quarterCorners[4] = {k, hCorner, vCorner, dCorner};
      for (int q = 0; q < 4; ++q) {
        const CTerrainTile* tile = quarters[q];
        uint16_t* quarterIndices = index + q * 6;
        // The target's own quarter is drawn whatever its kind; the neighbours' only when they
        // match the hovered tile, so the highlight does not spill from ground onto a cliff face.
        const bool draws =
            tile != nullptr && tile->IsReal() && (q == 0 || BrushTileKind(tile) == hoveredKind);
        if (!draws) {
          // Degenerate: every index on the block's first vertex.
          for (int i = 0; i < 6; ++i) quarterIndices[i] = base;
          continue;
        }
        // The tile's own highlight of the quarter: two filled triangles
        // from the corner to its edges' middles and the tile's centre.
        STerrainLineVertex highlight[6];
        uint16_t order[6] = {};
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        tile->BuildCornerHighlight(highlight, vertexCount, order, indexCount, quarterCorners[q]);
        // A quarter has room for exactly six vertices; any other count is left undrawn, and its
        // slots stay reserved so later blocks keep their places.
        if (vertexCount != 6) {
          for (int i = 0; i < 6; ++i) quarterIndices[i] = base;
          continue;
        }
        for (int i = 0; i < 6; ++i) {
          v[q * 6 + i].position = highlight[i].Pos;
          // The highlight's indices count from 0 within the quarter. In the second block, quarter
          // 2 starts at 24 + 12 = 36.
          quarterIndices[i] = static_cast<uint16_t>(base + q * 6 + order[i]);
        }
      }
    }
    // The whole block moves along the target's normal, neighbours' quarters included, so its parts
    // stay joined.
    for (int i = 0; i < perVertices; ++i) v[i].position += lifted;
    ++block;
  }
  if (m_pTerrain != nullptr) {
    const float s = m_pTerrain->GetTileSize();
    const int r = m_Radius;
    const int halfW = m_pTerrain->GetWidth() / 2;
    const int halfH = m_pTerrain->GetHeight() / 2;
    // Spans the whole grid widened by the radius, not just the targets, so it need not follow the
    // mouse. With width 64, radius 1 and tile size 200, X runs from -6600 to 6600. Without a
    // terrain the caller's box is left as it was.
    box.MinCorner.set(static_cast<float>(m_CentreColumn - r - halfW) * s,
                      static_cast<float>(m_CentreRow - r - halfH) * s, m_pTerrain->GetMinHeight());
    box.MaxCorner.set(static_cast<float>(m_CentreColumn + r + halfW) * s,
                      static_cast<float>(m_CentreRow + r + halfH) * s, m_pTerrain->GetMaxHeight());
  }
  m_bDirty = false;
}

void CTerrainBrush::Attach() {
  if (m_pTerrain == nullptr) return;
  // No tile set, or an empty one, leaves the paint tile unchanged.
  if (const CTileSet* tileSet = m_pTerrain->GetTileSet()) {
    if (tileSet->m_Tiles.size() >= 2)
      m_pPaintTile = tileSet->m_Tiles[1];
    else if (tileSet->m_Tiles.size() == 1)
      m_pPaintTile = tileSet->m_Tiles[0];
  }
  // SetNode accepts any scene node, so the brush is bound only when the node is of the outline
  // type.
  if (auto* outline = dynamic_cast<CTerrainBrushSceneNode*>(m_pNode.get())) outline->SetBrush(this);
  if (m_pNode && m_pTerrain->GetSceneNode()) {
    // Leaves the former parent first; the brush's own reference keeps the node alive in between.
    m_pNode->remove();
    m_pTerrain->GetSceneNode()->addChild(m_pNode.get());
  }
  m_bDirty = true;
}

// The node, its binding and the terrain pointer are kept, so a later Attach can hang the outline
// up again.
void CTerrainBrush::Detach() {
  if (m_pNode) m_pNode->remove();
}
