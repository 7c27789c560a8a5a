// What a terrain tile contributes to the game's export: whether it blocks
// movement, the height written for it, its records and vertex references,
// the page and atlas coordinates of its vertices and the sharing of
// coinciding vertices with its neighbours.
#include <algorithm>
#include <iterator>
#include <list>

#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainExport.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "orvane/video/ITexture.h"

using orvane::core::vector2df;
using orvane::core::vector3df;

namespace {

// A tile's corners as offsets of the grid vertex owning them.
struct SExportOffset {
  // Offsets count in cells: a is added to the tile's column and b to its row. Corner 12 of the
  // tile at column 4, row 7 is therefore the vertex owned by the tile at column 5, row 6.
  int a;
  int b;
};
constexpr SExportOffset kCorner3{0, 0};
constexpr SExportOffset kCorner6{1, 0};
constexpr SExportOffset kCorner9{0, -1};
// Read with the corners above, side 0 is the -x edge, 1 the +y edge, 4 the -y edge and 5 the +x
// edge, while 2 is the diagonal from corner 3 to 12 and 3 the one from 9 to 6. For the four edges,
// 5 - i gives the opposite side.
constexpr SExportOffset kCorner12{1, -1};
// The two ends of each side.
constexpr SExportOffset kSideEnds[6][2] = {{kCorner3, kCorner9},  {kCorner3, kCorner6},
                                           {kCorner3, kCorner12}, {kCorner9, kCorner6},
                                           {kCorner9, kCorner12}, {kCorner6, kCorner12}};

}  // namespace

// ---- Neighbourhood ----

// The grid cell at an offset of this tile; outside the grid the border tile.
static CTerrainTile* ExportTileAt(const CTerrainTile* tile, int a, int b) {
  CTerrain* terrain = tile->GetTerrain();
  // A face tile has no cell to offset from and gets null, so callers must turn faces away before
  // they use the result. The border tile answers with itself whatever the offset.
  if (!tile->IsReal() || tile->IsFace()) return tile->IsFace() ? nullptr : terrain->GetBorderTile();
  const int column = tile->GetColumn() + a;
  const int row = tile->GetRow() + b;
  // Columns and rows count from 1, up to and including the width and height.
  if (column < 1 || row < 1 || column > terrain->GetWidth() || row > terrain->GetHeight())
    return terrain->GetBorderTile();
  return terrain->GetTile(column, row);
}

static bool ExportHasFaces(const CTerrainTile* tile, int side) {
  return (tile->GetSideMask() >> side & 1) != 0;
}

namespace {

// Ramp questions about the grid vertices around one tile.
struct SExportRampView {
  // Offsets are taken from this tile, which must not be a face, since the answers of ExportTileAt
  // are used here without a null test.
  const CTerrainTile* tile;
  bool Ramp(SExportOffset o) const { return ExportTileAt(tile, o.a, o.b)->HasRamp(); }
  int Low(SExportOffset o) const { return ExportTileAt(tile, o.a, o.b)->GetRampLow(); }
  const CTerrainTile* At(int a, int b) const { return ExportTileAt(tile, a, b); }
};

}  // namespace

// ---- Collision ----

bool CTerrainTile::HasCollision(bool ignoreCollisionFlag) const {
  // This return also keeps the lookups below from meeting the null that ExportTileAt gives for a
  // face.
  if (m_Side != nullptr) return false;
  if (!ignoreCollisionFlag && (m_TileFlags & 1) != 0) return true;
  // Every test below needs faces on this tile or on one of its four edge
  // neighbours, or a ramp at one of its own corners: most tiles have none.
  if (m_IsReal && m_SideMask == 0) {
    const CTerrain* terrain = m_Terrain;
    const int c = m_Column;
    const int r = m_Row;
    auto faces = [terrain](int column, int row) {
      // A cell outside the grid counts as having no faces here, whereas the ramp question below
      // goes to the border tile there, as ExportTileAt would do.
      if (column < 1 || row < 1 || column > terrain->GetWidth() || row > terrain->GetHeight()) return false;
      return terrain->GetTile(column, row)->GetSideMask() != 0;
    };
    auto ramp = [terrain](int column, int row) {
      if (column < 1 || row < 1 || column > terrain->GetWidth() || row > terrain->GetHeight())
        return terrain->GetBorderTile()->HasRamp();
      return terrain->GetTile(column, row)->HasRamp();
    };
    if (!faces(c - 1, r) && !faces(c + 1, r) && !faces(c, r - 1) && !faces(c, r + 1) && !ramp(c, r) &&
        !ramp(c + 1, r) && !ramp(c, r - 1) && !ramp(c + 1, r - 1))
      return false;
  }
  const SExportRampView v{this};
  // Own faces whose two ends have no ramp.
  for (int i = 0; i < 6; ++i)
    if (ExportHasFaces(this, i) && !v.Ramp(kSideEnds[i][0]) && !v.Ramp(kSideEnds[i][1])) return true;
  // Own diagonal faces: both ends need ramps with the same low.
  for (int i = 2; i <= 3; ++i) {
    // The loop above has already returned for a diagonal without a ramp at either end, so at least
    // one end has one here. The side then blocks unless both ends have ramps with equal lows: lows
    // 1 and 1 pass, lows 1 and 2 block, and so does a single ramp.
    if (!ExportHasFaces(this, i)) continue;
    const SExportOffset p = kSideEnds[i][0];
    const SExportOffset q = kSideEnds[i][1];
    if (v.Ramp(p) != v.Ramp(q) || (v.Ramp(p) && v.Low(p) != v.Low(q))) return true;
  }
  // Faces of two neighbours meeting at a corner.
  struct SMeeting {
    // Each neighbour is named with the side it turns towards this tile, and the ramp offsets are
    // counted from this tile, not from the neighbours.
    SExportOffset n1;
    int side1;
    SExportOffset n2;
    int side2;
    SExportOffset ramps[3];
  };
  // In the first row the left neighbour's +x side and the upper neighbour's -y side meet at corner
  // 3. The three ramps to ask about are the ends of those two edges: corners 3, 9 and 6.
  static constexpr SMeeting kMeetings[4] = {
      {{-1, 0}, 5, {0, 1}, 4, {kCorner3, kCorner9, kCorner6}},
      {{1, 0}, 0, {0, 1}, 4, {kCorner3, kCorner6, kCorner12}},
      {{-1, 0}, 5, {0, -1}, 1, {kCorner3, kCorner9, kCorner12}},
      {{1, 0}, 0, {0, -1}, 1, {kCorner9, kCorner6, kCorner12}},
  };
  // Both neighbours need faces on the shared edges before a ramp matters; one ramp among the three
  // corners is then enough to block.
  for (const SMeeting& m : kMeetings) {
    if (!ExportHasFaces(v.At(m.n1.a, m.n1.b), m.side1) || !ExportHasFaces(v.At(m.n2.a, m.n2.b), m.side2))
      continue;
    for (const SExportOffset& r : m.ramps)
      if (v.Ramp(r)) return true;
  }
  // Neighbour faces along an edge whose ends have different ramp lows.
  struct SEdge {
    SExportOffset n;
    int side;
    SExportOffset p;
    SExportOffset q;
  };
  static constexpr SEdge kEdges[4] = {{{-1, 0}, 5, kCorner3, kCorner9},
                                      {{1, 0}, 0, kCorner6, kCorner12},
                                      {{0, 1}, 4, kCorner3, kCorner6},
                                      {{0, -1}, 1, kCorner9, kCorner12}};
  // A vertex without a ramp has the low NO_RAMP (-128), so a ramp at just one end counts as a
  // difference too, while two ends without ramps compare equal and do not block.
  for (const SEdge& e : kEdges)
    if (ExportHasFaces(v.At(e.n.a, e.n.b), e.side) && v.Low(e.p) != v.Low(e.q)) return true;
  // A lone ramp corner across the tile's diagonal.
  if (!ExportHasFaces(this, 2) && !ExportHasFaces(this, 3)) {
    // k is the corner under test. p and q are the grid vertices on either side of it, on the line
    // through k parallel to the diagonal that misses k: for corner 3 at (0, 0) they are (-1, -1)
    // and (1, 1), parallel to the diagonal from 9 to 6.
    struct SLone {
      SExportOffset k;
      SExportOffset p;
      SExportOffset q;
    };
    static constexpr SLone kLone[4] = {{kCorner3, {-1, -1}, {1, 1}},
                                       {kCorner12, {0, -2}, {2, 0}},
                                       {kCorner9, {1, -2}, {-1, 0}},
                                       {kCorner6, {0, 1}, {2, -1}}};
    static constexpr SExportOffset kCorners[4] = {kCorner3, kCorner6, kCorner9, kCorner12};
    for (const SLone& l : kLone) {
      if (!v.Ramp(l.k)) continue;
      bool othersFlat = true;
      for (const SExportOffset& c : kCorners)
        if ((c.a != l.k.a || c.b != l.k.b) && v.Ramp(c)) othersFlat = false;
      // k must be the only corner of the tile with a ramp, and at least one of p and q must have a
      // ramp as well.
      if (!othersFlat || (!v.Ramp(l.p) && !v.Ramp(l.q))) continue;
      // The tile blocks when the ramp's low matches neither p, nor q, nor the tile's own level.
      // With low 2 on a tile of level 1 and lows 0 and NO_RAMP beside it, it blocks; if any of the
      // three were 2, it would not.
      const int low = v.Low(l.k);
      if (low != v.Low(l.p) && low != v.Low(l.q) && low != m_Level) return true;
    }
  }
  // A raised neighbour (or this tile) with diagonal faces.
  for (int i = 0; i < 6; ++i) {
    // The neighbour counts only if its high-side bit 5 - i is set, which for the four edges is the
    // side facing this tile: for i = 0, the +x side of the tile on the left.
    const CTerrainTile* p = GetSideNeighbour(i);
    if (p == nullptr || (p->m_HighSides & 1 << (5 - i)) == 0) continue;
    // From here the offsets are counted from the neighbour. Each test asks about four vertices in
    // one line: the two ends of its diagonal and the next vertex beyond each end, such as (-1, 1),
    // (0, 0), (1, -1) and (2, -2) for side 2. A ramp at one of them drops the test.
    const SExportRampView pv{p};
    if (ExportHasFaces(p, 2) && !pv.Ramp({0, 0}) && !pv.Ramp({1, -1}) && !pv.Ramp({-1, 1}) &&
        !pv.Ramp({2, -2}))
      return true;
    if (ExportHasFaces(p, 3) && !pv.Ramp({0, -1}) && !pv.Ramp({1, 0}) && !pv.Ramp({-1, -2}) &&
        !pv.Ramp({2, 1}))
      return true;
  }
  // A neighbour's diagonal faces ending at a corner of this tile.
  struct SDiagonalEnd {
    // Both ends are offsets from this tile, although the side belongs to the neighbour n. Side 2
    // of the tile at (1, 0) starts at its corner 3, which is (1, 0) here and so this tile's corner
    // 6, and ends at (2, -1).
    SExportOffset n;
    int side;
    SExportOffset nearEnd;
    SExportOffset farEnd;
  };
  static constexpr SDiagonalEnd kEnds[8] = {
      {{1, 0}, 2, {1, 0}, {2, -1}},   {{1, 0}, 3, {1, -1}, {2, 0}},   {{-1, 0}, 3, {0, 0}, {-1, -1}},
      {{-1, 0}, 2, {0, -1}, {-1, 0}}, {{0, -1}, 2, {0, -1}, {1, -2}}, {{0, -1}, 3, {1, -1}, {0, -2}},
      {{0, 1}, 2, {1, 0}, {0, 1}},    {{0, 1}, 3, {0, 0}, {1, 1}},
  };
  for (const SDiagonalEnd& d : kEnds) {
    const CTerrainTile* n = v.At(d.n.a, d.n.b);
    // Once the near end has no ramp, its low is NO_RAMP, so differing lows mean that the far end
    // does have one. The tile then blocks only if it and the neighbour stand at the same level.
    if (!ExportHasFaces(n, d.side) || v.Ramp(d.nearEnd) || v.Low(d.nearEnd) == v.Low(d.farEnd)) continue;
    if (m_Level == n->m_Level) return true;
  }
  return false;
}

float CTerrainTile::GetExportHeight() const {
  // Has to come before the neighbour lookups, which give null for a face.
  if (m_Side != nullptr) return 0.0f;
  // The order of the four answers must match kCandidates in the overload below, which picks a tile
  // by its index here.
  const bool blocked[4] = {HasCollision(true), ExportTileAt(this, -1, 0)->HasCollision(true),
                           ExportTileAt(this, 0, -1)->HasCollision(true),
                           ExportTileAt(this, -1, -1)->HasCollision(true)};
  return GetExportHeight(blocked);
}

float CTerrainTile::GetExportHeight(const bool blocked[4]) const {
  if (m_Side != nullptr) return 0.0f;
  // Direction 8 leads to the vertex one row down, which is this tile's corner 9.
  const float h = *GetHeightCell(8);
  // The first of the four tiles around the vertex that does not block decides the level. If all
  // four block, the plain height goes out without a level offset: blocked, blocked, free, free
  // makes the tile at (0, -1) decide.
  int deciding = -1;
  for (int k = 0; k < 4 && deciding < 0; ++k)
    if (!blocked[k]) deciding = k;
  if (deciding < 0) return h;
  // This tile, then the tiles at (-1, 0), (0, -1) and (-1, -1).
  static constexpr SExportOffset kCandidates[4] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}};
  const CTerrainTile* d =
      deciding == 0 ? this : ExportTileAt(this, kCandidates[deciding].a, kCandidates[deciding].b);
  int level = d->m_Level;
  // Sides 4 and 0 are the two edges of this tile that end at corner 9. Where one of them is high,
  // the top of its faces replaces the tile's own level, and side 4 wins when both are.
  if (deciding == 0) {
    if ((m_HighSides & 0x10) != 0)
      level = m_Sides[4]->GetTop();
    else if ((m_HighSides & 0x01) != 0)
      level = m_Sides[0]->GetTop();
  } else if (deciding == 1) {
    if ((d->m_HighSides & 0x10) != 0)
      level = d->m_Sides[4]->GetTop();
    else if ((d->m_HighSides & 0x20) != 0)
      level = d->m_Sides[0]->GetTop();
  }
  // The level comes from the deciding tile, but the offset is looked up from this one, for the
  // same vertex as h.
  return h + GetLevelOffset(8, level)->Z;
}

// ---- Records ----

void CTerrainTile::AddToExport(STerrainExportBuffer& buffer, int pageMaterials,
                               STerrainExportRecord* parent) {
  // The border tile and tiles without built geometry leave the buffer untouched.
  if (!m_IsReal || m_Vertices == nullptr) return;
  const uint32_t v = GetVertexBase();
  // A face whose two vertex pairs coincide has no area. It is dropped before anything is appended,
  // so it takes neither a record nor a place in the parent's count.
  if (m_Side != nullptr && m_Vertices[v].Pos == m_Vertices[v + 3].Pos &&
      m_Vertices[v + 1].Pos == m_Vertices[v + 2].Pos)
    return;
  // m_VertexRefs holds positions in this list, and the list holds indices into the vertex buffer.
  // The extra step lets sharing redirect a reference without touching the vertices.
  std::vector<int32_t>& list = m_Side != nullptr ? buffer.m_FaceVertices : buffer.m_GroundVertices;
  const int b = static_cast<int>(list.size());
  // Faces on a diagonal side (bits 2 and 3) split a ground tile into two separate triangles with
  // three vertices each; otherwise the two triangles share two of four.
  const int n = m_Side == nullptr && (m_SideMask & 0x0C) != 0 ? 6 : 4;
  STerrainExportRecord* record = nullptr;
  int faceIndex = -1;
  if (m_Side != nullptr) {
    // The pointer into m_Faces holds for the rest of the call, because a face returns before the
    // loop that adds further faces.
    faceIndex = static_cast<int>(buffer.m_Faces.size());
    buffer.m_Faces.emplace_back();
    record = &buffer.m_Faces.back();
    record->m_Tile = this;
    if (parent != nullptr) {
      // The parent keeps only a first index and a count, so its faces must lie next to each other
      // in m_Faces; nothing else may be appended while a ground tile adds its own. At 255 the
      // count stops and the overflow is flagged, though the face's record has already been added.
      if (parent->m_FaceCount == 0) parent->m_FirstFace = faceIndex;
      if (parent->m_FaceCount == 255)
        buffer.m_FaceCountOverflow = true;
      else
        ++parent->m_FaceCount;
    }
  } else {
    // Ground records lie row by row from index 0: with width 10, column 3 of row 2 is record 2 + 1
    // * 10 = 12.
    record = &buffer.m_Records[static_cast<size_t>((m_Column - 1) + (m_Row - 1) * m_Terrain->GetWidth())];
  }
  for (int k = 0; k < n; ++k) list.push_back(static_cast<int32_t>(v) + k);
  // Stored one by one: a copy from a table built just before waits for the
  // table's stores to land.
  record->m_VertexRefs[0] = b;
  record->m_VertexRefs[1] = b + 2;
  record->m_VertexRefs[2] = b + 1;
  record->m_VertexRefs[3] = b + 3;
  // The six references form two triangles. With four vertices they are 0, 2, 1 and 3, 2, 0, so
  // slots 1 and 4 name the same vertex, as do slots 0 and 5. With six they are 0, 2, 1 and 3, 5,
  // 4, with nothing in common.
  record->m_VertexRefs[4] = n == 6 ? b + 5 : b + 2;
  record->m_VertexRefs[5] = n == 6 ? b + 4 : b;
  // Ground tiles keep -1 until SetLightmapUvs stores their page, so that call has to come after
  // this one.
  record->m_Material = -1;
  if (m_Side != nullptr && m_RenderList != nullptr) {
    // Face materials are numbered after the page materials, by the place of the render list in the
    // terrain's list: with 4 page materials, the third list gives 4 + 2 = 6.
    int position = 0;
    if (std::list<CTerrainRenderList*>* lists = m_Terrain->GetRenderLists()) {
      auto found = std::find(lists->begin(), lists->end(), m_RenderList);
      position = static_cast<int>(std::distance(lists->begin(), found));
    }
    record->m_Material = pageMaterials + position;
    buffer.m_UsedRenderLists.insert(position);
    for (int j = 0; j < 4; ++j) {
      const CTile* type = m_LayerTiles[j];
      if (type == nullptr) continue;
      // Overlay types use the first entry of group 0; others pick the group by the low four bits
      // of the layer mask and the entry by variation. The signed bytes go through uint8_t, so a
      // negative value cannot become a negative index, and a variation past the group's end skips
      // the layer.
      const std::vector<CTileBase*>& group =
          type->m_Overlay != 0 ? type->m_Bases[0] : type->m_Bases[static_cast<uint8_t>(m_LayerMasks[j]) & 15];
      const size_t variation = type->m_Overlay != 0 ? 0 : static_cast<uint8_t>(m_LayerVariations[j]);
      if (variation >= group.size() || group[variation] == nullptr) continue;
      std::vector<STerrainExportBuffer::FaceUse>& uses = buffer.m_OverlayUses[group[variation]];
      if (uses.empty()) uses.reserve(1000);
      uses.emplace_back(this, faceIndex);
    }
  }
  // Only ground tiles go on to add faces, so the recursion is one level deep.
  if (m_Side != nullptr) return;
  // The record pointer stays valid: ground records live in m_Records, which
  // does not grow.
  for (int i = 0; i < 6; ++i) {
    if (!ExportHasFaces(this, i)) continue;
    for (int k = 0; k < m_Sides[i]->GetCount(); ++k) {
      CTerrainTile* face = m_Sides[i]->GetFaceAt(k);
      if (face == nullptr) continue;
      // Bit 0 of a face's export flags keeps it in whatever the rules below say. Without it, faces
      // on side 5 are left out, and an aggressive export also drops those on diagonal 2 when side
      // 0 or 4 is high and on diagonal 3 when side 0 or 1 is high.
      const bool forced = (face->m_ExportFlags & 1) != 0;
      bool leftOut = !forced && i == 5;
      if (!forced && m_Terrain->IsAggressiveExport() &&
          ((i == 2 && (m_HighSides & 0x11) != 0) || (i == 3 && (m_HighSides & 0x03) != 0)))
        leftOut = true;
      if (!leftOut) face->AddToExport(buffer, pageMaterials, record);
    }
  }
}

// ---- Texture coordinates ----

void CTerrainTile::SetLightmapUvs(STerrainExportBuffer& buffer, int page, int slotColumn, int slotRow,
                                  int pagePixels, int slotsPerSide, bool rotated) {
  if (!m_IsReal || m_Side != nullptr || m_Vertices == nullptr) return;
  float s = 0;
  int x = 0;
  int y = 0;
  if (slotColumn == -1) {
    // Pages cover the grid in blocks of d by d tiles, so the slot is the remainder: with d = 8,
    // column 10 falls in slot 1. s is the share of the page one tile takes, for example 128 / 1024
    // = 0.125.
    const int d = m_Terrain->GetRttTilesPerPage();
    s = static_cast<float>(m_Terrain->GetRttTileSize()) / static_cast<float>(m_Terrain->GetRttTextureSize());
    x = (m_Column - 1) % d;
    y = (m_Row - 1) % d;
  } else {
    s = static_cast<float>(m_Terrain->GetRttTileSize()) / static_cast<float>(pagePixels);
    // slotsPerSide must not be zero on this path; with a slotColumn of -1 it is not read.
    x = slotColumn % slotsPerSide;
    y = slotRow % slotsPerSide;
  }
  buffer.m_Records[static_cast<size_t>((m_Column - 1) + (m_Row - 1) * m_Terrain->GetWidth())].m_Material =
      page;
  const float fx = static_cast<float>(x);
  const float fy = static_cast<float>(y);
  // Corner 3 (x, y + 1), 6 (x + 1, y + 1), 12 (x + 1, y) and 9 (x, y), in
  // slots of s.
  const float left = fx * s;
  // Worked out as (fx + 1) * s and not as left + s, this is the same product as the left edge of
  // the next slot. ShareExportVertices compares coordinates exactly, and a rounding difference
  // here would keep neighbours on one page from sharing.
  const float right = (fx + 1) * s;
  const float bottom = fy * s;
  const float top = (fy + 1) * s;
  // The layout the geometry was built with: a plain tile's four vertices or
  // a split tile's six.
  int corners[6];
  // LayoutVertices fills this too, but only the corners are used here.
  int levels[6];
  const int count = LayoutVertices(corners, levels);
  const uint32_t base = GetVertexBase();
  for (int k = 0; k < count; ++k) {
    const int corner = corners[k];
    // The first coordinate set is overwritten in the vertex buffer. Sharing compares this set, so
    // it has to run after the page coordinates are final.
    vector2df& uv = m_Vertices[base + static_cast<uint32_t>(k)].UV[0];
    uv.X = corner == 6 || corner == 12 ? right : left;
    uv.Y = corner == 3 || corner == 6 ? top : bottom;
  }
  if (!rotated) return;
  // A quarter turn clockwise about the middle of the slot.
  const vector2df centre = m_Vertices[base].UV[0] + vector2df(s / 2, -s / 2);
  // The centre is taken from vertex 0, corner 3, before this loop moves that vertex. Corner 3 lies
  // at (-s/2, s/2) from the centre and turns to (s/2, s/2), where corner 6 was.
  for (int k = 0; k < count; ++k) {
    vector2df& uv = m_Vertices[base + static_cast<uint32_t>(k)].UV[0];
    const vector2df d = uv - centre;
    uv = centre + vector2df(d.Y, -d.X);
  }
}

void CTerrainTile::RemapAtlasUvs(const vector2df& origin, const vector2df& destination, int pageEdge,
                                 STerrainExportRecord& record, int textureId, const CTileBase* base) {
  // Only faces are remapped, and a page edge of zero or less is refused because it is divided by
  // below.
  if (m_Side == nullptr || m_Vertices == nullptr || pageEdge <= 0) return;
  const float edge = static_cast<float>(pageEdge);
  const uint32_t first = GetVertexBase();
  for (int j = 0; j < 4; ++j) {
    const CTile* type = m_LayerTiles[j];
    if (type == nullptr || type->m_Texture == nullptr) continue;
    const float tw = static_cast<float>(type->m_Texture->getWidth());
    const float th = static_cast<float>(type->m_Texture->getHeight());
    if (tw <= 0 || th <= 0) continue;
    // The mapping below needs the origin in texture coordinates. It comes that way without a base,
    // and with one it is converted from pixels by the size of each layer's texture.
    vector2df o = origin;
    if (base == nullptr) {
      if (type->m_Cliff == 0) continue;
    } else {
      const std::vector<CTileBase*>& group = type->m_Bases[static_cast<uint8_t>(m_LayerMasks[j]) & 15];
      const size_t variation = static_cast<uint8_t>(m_LayerVariations[j]);
      if (variation >= group.size() || group[variation] != base) continue;
      o = vector2df(origin.X / tw, origin.Y / th);
    }
    const vector2df scale(tw / edge, th / edge);
    // The shift makes the origin land on the destination. With a texture 256 wide, a page of 1024,
    // origin 0.5 and destination 512, the scale is 0.25 and the shift 0.5 - 0.125 = 0.375, so 0.5
    // maps to 0.125 + 0.375 = 0.5, which is 512 / 1024.
    const vector2df shift(destination.X / edge - o.X * scale.X, destination.Y / edge - o.Y * scale.Y);
    for (uint32_t k = 0; k < 4; ++k) {
      // The coordinates are changed in place, so a second call that matches the same layer would
      // apply the mapping on top of the first.
      vector2df& uv = m_Vertices[first + k].UV[j];
      uv = vector2df(uv.X * scale.X + shift.X, uv.Y * scale.Y + shift.Y);
    }
    record.m_Textures[j] = textureId;
  }
}

void CTerrainTile::SwapUvSets(int a, int b) {
  // Sets outside 0..3 are ignored. Only coordinates change places; the textures named in the
  // tile's record stay as they are.
  if (m_Vertices == nullptr || a < 0 || a > 3 || b < 0 || b > 3) return;
  const uint32_t first = GetVertexBase();
  for (uint32_t k = 0; k < 4; ++k) std::swap(m_Vertices[first + k].UV[a], m_Vertices[first + k].UV[b]);
}

void CTerrainTile::UseExportVertices(STerrainTileVertex* vertices) {
  // A tile built in this buffer built its faces there too.
  if (!m_IsReal || m_Vertices == nullptr || m_Vertices == vertices) return;
  m_Vertices = vertices;
  // Face tiles have no sides of their own, and the loop below would follow null pointers.
  if (m_Side != nullptr) return;
  for (CTerrainTileSide* side : m_Sides)
    for (int k = 0; k < side->GetCount(); ++k)
      if (CTerrainTile* face = side->GetFaceAt(k)) face->UseExportVertices(vertices);
}

// ---- Vertex sharing ----

const STerrainTileVertex* CTerrainTile::GetExportVertices() const {
  return m_Vertices != nullptr ? m_Vertices + GetVertexBase() : nullptr;
}

// The comparison has no tolerance: vertices that differ by a rounding error count as different,
// and so do those at one position with other page coordinates. A missing tile or missing geometry
// gives false.
bool CTerrainTile::SameVertex(const CTerrainTile* a, int i, const CTerrainTile* b, int j) {
  if (a == nullptr || b == nullptr || a->m_Vertices == nullptr || b->m_Vertices == nullptr) return false;
  const STerrainTileVertex& p = a->m_Vertices[a->GetVertexBase() + static_cast<uint32_t>(i)];
  const STerrainTileVertex& q = b->m_Vertices[b->GetVertexBase() + static_cast<uint32_t>(j)];
  return p.Pos.X == q.Pos.X && p.Pos.Y == q.Pos.Y && p.Pos.Z == q.Pos.Z && p.UV[0].X == q.UV[0].X &&
         p.UV[0].Y == q.UV[0].Y;
}

namespace {

// The sharing rules over a view of the ground tiles around one tile: the
// first vertex of the tile's geometry at an offset, null where there is no
// real tile with geometry, and the side mask there.
template <typename View>
void ShareGroundVertices(STerrainExportBuffer& buffer, int width, int column, int row, const View& view) {
  // Does not check its offset. A record may only be asked for once view.Vertices has given a
  // vertex pointer for the same offset, which shows that the cell exists.
  auto rec = [&buffer, width, column, row](int a, int b) -> STerrainExportRecord& {
    return buffer.m_Records[static_cast<size_t>((column + a - 1) + (row + b - 1) * width)];
  };
  // The entry the slot used until now is marked -1 as no longer referenced, and the slot then
  // takes the position of the shared entry in m_GroundVertices.
  auto redirect = [&buffer](STerrainExportRecord& r, int slot, int32_t to) {
    buffer.m_GroundVertices[static_cast<size_t>(r.m_VertexRefs[slot])] = -1;
    r.m_VertexRefs[slot] = to;
  };
  const STerrainTileVertex* own = view.Vertices(0, 0);
  // SameVertex of this tile's vertex i and vertex j of another with
  // geometry.
  auto same = [own](int i, const STerrainTileVertex* other, int j) {
    const STerrainTileVertex& p = own[i];
    const STerrainTileVertex& q = other[j];
    return p.Pos.X == q.Pos.X && p.Pos.Y == q.Pos.Y && p.Pos.Z == q.Pos.Z && p.UV[0].X == q.UV[0].X &&
           p.UV[0].Y == q.UV[0].Y;
  };
  const STerrainExportRecord& record = rec(0, 0);
  // No rule below redirects slot 0 of a record, so this is still the tile's own first entry
  // whatever order the tiles are visited in.
  const int32_t b = record.m_VertexRefs[0];
  const STerrainTileVertex* above = view.Vertices(0, 1);
  // Corner 3 is offered to the three other tiles around that vertex: the left one's corner 6, the
  // upper one's corner 9 and the upper left one's corner 12. A tile whose split diagonal ends at
  // the vertex is passed over, as it has a vertex there for each of its triangles.
  if ((view.Mask(0, 0) & 0x04) == 0) {
    if (const STerrainTileVertex* left = view.Vertices(-1, 0);
        left != nullptr && same(0, left, 1) && (view.Mask(-1, 0) & 0x08) == 0)
      redirect(rec(-1, 0), 2, b);
    if (above != nullptr && same(0, above, 3) && (view.Mask(0, 1) & 0x08) == 0) redirect(rec(0, 1), 3, b);
    if (const STerrainTileVertex* corner = view.Vertices(-1, 1);
        corner != nullptr && same(0, corner, 2) && (view.Mask(-1, 1) & 0x04) == 0) {
      // In a tile of four vertices slots 1 and 4 both name corner 12, so both have to move, or one
      // triangle would keep a reference to an entry marked -1.
      STerrainExportRecord& r = rec(-1, 1);
      redirect(r, 1, b);
      redirect(r, 4, b);
    }
  }
  const STerrainTileVertex* right = view.Vertices(1, 0);
  // Corner 6 is normally offered by the tile on the right, as its corner 3. Where there is none,
  // this tile's vertex 1 takes its place for the upper tile's corner 12.
  if (right == nullptr && above != nullptr && same(1, above, 2) && (view.Mask(0, 1) & 0x04) == 0) {
    const int32_t d = record.m_VertexRefs[2];
    STerrainExportRecord& r = rec(0, 1);
    redirect(r, 1, d);
    redirect(r, 4, d);
  }
  // Likewise along the lower edge: corner 12 would belong to a tile in the row below, so this tile
  // offers its own vertex 2 to the right neighbour's corner 9.
  if (view.Vertices(0, -1) == nullptr && right != nullptr && same(2, right, 3))
    redirect(rec(1, 0), 3, record.m_VertexRefs[1]);
}

}  // namespace

void CTerrainTile::ShareExportVertices(STerrainExportBuffer& buffer) {
  // The tile and its neighbours with geometry must have been through AddToExport by now, since
  // their references are read and rewritten.
  if (!m_IsReal || m_Side != nullptr || m_Vertices == nullptr) return;
  const CTerrain* terrain = m_Terrain;
  struct SView {
    const CTerrainTile* tile;
    const CTerrain* terrain;
    // The grid's tile at an offset when it has geometry; null outside the
    // grid (the border tile has none).
    const CTerrainTile* At(int a, int b) const {
      const int column = tile->m_Column + a;
      const int row = tile->m_Row + b;
      if (column < 1 || row < 1 || column > terrain->GetWidth() || row > terrain->GetHeight()) return nullptr;
      const CTerrainTile* other = terrain->GetTile(column, row);
      return other->IsReal() && other->m_Vertices != nullptr ? other : nullptr;
    }
    const STerrainTileVertex* Vertices(int a, int b) const {
      const CTerrainTile* other = At(a, b);
      return other != nullptr ? other->m_Vertices + other->GetVertexBase() : nullptr;
    }
    // Mask follows the result of At without a null test, so it may only be asked after Vertices
    // has answered for the same offset.
    int Mask(int a, int b) const { return At(a, b)->m_SideMask; }
  };
  ShareGroundVertices(buffer, terrain->GetWidth(), m_Column, m_Row, SView{this, terrain});
}

void ShareExportVertices(STerrainExportBuffer& buffer, const STerrainExportGrid& grid, int column, int row) {
  // The same rules run over a prepared grid instead of the tiles. Offsets reach one cell beyond
  // it, such as column 0 from column 1, and the rules count on null there to stay within the
  // records.
  if (grid.Vertices(column, row) == nullptr) return;
  struct SView {
    const STerrainExportGrid& grid;
    int column;
    int row;
    const STerrainTileVertex* Vertices(int a, int b) const { return grid.Vertices(column + a, row + b); }
    int Mask(int a, int b) const { return grid.SideMask(column + a, row + b); }
  };
  ShareGroundVertices(buffer, grid.width, column, row, SView{grid, column, row});
}
