// What a terrain tile writes into the terrain node's buffers: its vertices
// (positions, layer UVs, lit colours), its indices in its render list, its
// grid lines and overlay quads, and the brush cursor's corner highlight;
// also its ray test and the render lists it belongs to.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <list>

#include <emmintrin.h>

#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainRenderList.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTilePool.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::triangle3df;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

constexpr SColor kOpaqueWhite(255, 255, 255, 255);
constexpr SColor kTransparentBlack(0, 0, 0, 0);
constexpr SColor kOverlayRed(70, 255, 0, 0);
constexpr SColor kOverlayGreen(70, 0, 255, 0);
constexpr SColor kOverlayBlue(70, 0, 0, 255);

// UV corners 0..3 belong to the tile's corners 3, 6, 12 and 9.
constexpr int kPlainCorners[4] = {3, 6, 12, 9};
constexpr int kSplit312Corners[6] = {3, 6, 12, 12, 9, 3};
constexpr int kSplit96Corners[6] = {3, 6, 9, 9, 6, 12};
constexpr int kPlainUvs[4] = {0, 1, 2, 3};
constexpr int kSplit312Uvs[6] = {0, 1, 2, 2, 3, 0};
constexpr int kSplit96Uvs[6] = {0, 1, 3, 3, 1, 2};

// How many tiles of the pass are built before their normals are worked out
// together.
constexpr size_t kNormalBatch = 8;

// The directions whose neighbours share a ground tile's vertices.
constexpr int kLightingNeighbours[8] = {1, 3, 2, 6, 4, 12, 8, 9};
// The vertices of a ground tile's layout (plain, split 3-12, split 9-6) at
// each corner code, as bits.
constexpr uint8_t kLayoutVerticesAtCorner[3][16] = {
    {0, 0, 0, 0x01, 0, 0, 0x02, 0, 0, 0x08, 0, 0, 0x04, 0, 0, 0},
    {0, 0, 0, 0x21, 0, 0, 0x02, 0, 0, 0x10, 0, 0, 0x0C, 0, 0, 0},
    {0, 0, 0, 0x01, 0, 0, 0x12, 0, 0, 0x0C, 0, 0, 0x20, 0, 0, 0},
};
// The corner code a grid vertex has for the neighbour in a direction of a
// tile at whose corner it stands: each step across it swaps -x for +x
// (1 and 4) or +y for -y (2 and 8).
constexpr int CornerSeenFrom(int corner, int direction) {
  return corner ^ ((direction & 5) != 0 ? 5 : 0) ^ ((direction & 10) != 0 ? 10 : 0);
}
// The corner (3, 6, 12, 9) of a ground tile whose grid vertex the tile at a
// direction (0, 4, 12, 8) owns.
constexpr int kOwnerCornerByDirection[16] = {3, 0, 0, 0, 6, 0, 0, 0, 9, 0, 0, 0, 12, 0, 0, 0};

// The owner direction of a ground tile's corner (3, 6, 12 or 9): what
// GetCornerOwnerDirection gives for them.
constexpr int GroundCornerOwner(int corner) {
  const bool right = (corner & ~0xA) == 4;
  return (corner & 2) != 0 ? (right ? 4 : 0) : (right ? 12 : 8);
}
// The neighbour in a direction (1 -x, 2 +y, 4 +x, 8 -y, or the sum of two
// crossing ones) is cell [column + x][row - y], as GetNeighbour finds it.
constexpr int StepX(int direction) { return ((direction & 4) != 0 ? 1 : 0) - ((direction & 1) != 0 ? 1 : 0); }
constexpr int StepY(int direction) { return ((direction & 8) != 0 ? 1 : 0) - ((direction & 2) != 0 ? 1 : 0); }

vector3df PlaneNormal(const vector3df& a, const vector3df& b, const vector3df& c) {
  vector3df normal = (b - a).crossProduct(c - a);
  return normal.normalize();
}

vector3df Lifted(vector3df point, float by) {
  point.Z += by;
  return point;
}

// One component of a lit vertex colour: min(255, truncate(d / 255 x c)),
// then min(255, truncate(that x factor)), then min(255, that + ambient). The
// products are never negative (factor is at least 0) and are held to 255
// before they are truncated, which gives the same whole numbers as signed
// conversions, in fewer instructions than unsigned ones.
int LitComponent(int corner, float diffuseShare, int ambient, float factor) {
  const int modulated = static_cast<int>(std::min(255.0f, diffuseShare * static_cast<float>(corner)));
  const int scaled = static_cast<int>(std::min(255.0f, static_cast<float>(modulated) * factor));
  return std::min(255, scaled + ambient);
}

// A corner colour lit with a factor, each component by LitComponent.
template <typename Terms>
SColor LitColour(const Terms& terms, SColor corner, float factor) {
  return SColor(static_cast<orvane::u32>(LitComponent(static_cast<int>(corner.getAlpha()),
                                                      terms.diffuseShare[0], terms.ambientPart[0], factor)),
                static_cast<orvane::u32>(LitComponent(static_cast<int>(corner.getRed()),
                                                      terms.diffuseShare[1], terms.ambientPart[1], factor)),
                static_cast<orvane::u32>(LitComponent(static_cast<int>(corner.getGreen()),
                                                      terms.diffuseShare[2], terms.ambientPart[2], factor)),
                static_cast<orvane::u32>(LitComponent(static_cast<int>(corner.getBlue()),
                                                      terms.diffuseShare[3], terms.ambientPart[3], factor)));
}

// The last corner colour lit at a grid vertex and what it became: the
// vertices standing there share one factor, so an equal colour lights the
// same. Unlit, a corner keeps its colour.
struct SLastLit {
  SColor from{0};
  SColor to{0};
  bool known = false;
  template <typename Light>
  SColor Of(bool lit, SColor corner, const Light& light) {
    if (!lit) return corner;
    if (!known || corner != from) {
      from = corner;
      to = light(corner);
      known = true;
    }
    return to;
  }
};

}  // namespace

// ---- Slots and layouts ----

bool CTerrainTile::AllocateSlot() {
  m_PoolSlot = nullptr;
  m_VertexBase = 0;
  if (!m_Terrain->GetTilePool()->Acquire(m_PoolSlot)) return false;
  m_VertexBase = m_PoolSlot->index * 6;
  return true;
}

uint32_t CTerrainTile::GetVertexBase() const { return m_VertexBase; }

int CTerrainTile::LayoutVertices(int corners[6], int levels[6]) const {
  const int* layout = kPlainCorners;
  int count = 4;
  int top = m_Level;
  int bottom = m_Level;
  if (m_Side == nullptr && (m_SideMask & 1 << 2) != 0) {
    layout = kSplit312Corners;
    count = 6;
    top = m_Sides[2]->GetTop();
    bottom = m_Sides[2]->GetBase();
    if ((m_HighSides & 0x11) != 0) std::swap(top, bottom);
  } else if (m_Side == nullptr && (m_SideMask & 1 << 3) != 0) {
    layout = kSplit96Corners;
    count = 6;
    top = m_Sides[3]->GetTop();
    bottom = m_Sides[3]->GetBase();
    if ((m_HighSides & 0x30) != 0) std::swap(top, bottom);
  }
  for (int k = 0; k < count; ++k) {
    corners[k] = layout[k];
    if (m_Side != nullptr)
      levels[k] = (layout[k] & 2) != 0 ? m_Level + 1 : m_Level;
    else
      levels[k] = count == 4 ? m_Level : k < 3 ? top : bottom;
  }
  return count;
}

int CTerrainTile::GetUsedVertexCount() const {
  if (m_Side != nullptr) return 4;
  // A side's bit is set exactly while it holds faces.
  return (m_SideMask & (1 << 2 | 1 << 3)) != 0 ? 6 : 4;
}

vector3df CTerrainTile::VertexPositionAt(int corner, int level) const {
  const int direction = GetCornerOwnerDirection(corner);
  return vector3df(GetOriginX(), GetOriginY(), 0) + GetCornerBase(direction) +
         *GetLevelOffset(direction, level);
}

int CTerrainTile::LayoutPositions(vector3df positions[6]) const {
  int corners[6];
  int levels[6];
  const int count = LayoutVertices(corners, levels);
  for (int k = 0; k < count; ++k) positions[k] = VertexPositionAt(corners[k], levels[k]);
  return count;
}

// ---- Geometry ----

// The passes go down each column in turn, and a ground tile reads the tiles
// of the next column as neighbours: their first reads would each wait on
// memory. Fetching them a few rows early lets the waits overlap the work.
void CTerrainTile::PrefetchColumnAhead() const {
  constexpr int kRowsAhead = 6;
  if (m_Side != nullptr || !m_IsReal) return;
  const int column = m_Column + 1;
  const int row = m_Row + kRowsAhead;
  if (column > m_Terrain->GetWidth() || row > m_Terrain->GetHeight()) return;
  PrefetchForPass(m_Terrain->GetTile(column, row), LevelIndex(m_Level));
}

void CTerrainTile::PrefetchForPass(const CTerrainTile* ahead, int level) {
  const char* header = reinterpret_cast<const char*>(ahead);
  __builtin_prefetch(header);
  __builtin_prefetch(header + 64);
  // The paint layers' types, which the tile's own pass reads.
  __builtin_prefetch(header + 128);
  __builtin_prefetch(&ahead->m_LevelOffsets[level]);
  __builtin_prefetch(&ahead->m_LevelColours[level]);
}

void CTerrainTile::FinishPlainVertices(STerrainTileVertex* vertices, uint32_t base, bool newSlot) {
  if (newSlot)
    for (uint32_t k = 0; k < 6; ++k) vertices[base + k].Color = kOpaqueWhite;
  if (m_LayerTiles[0] != nullptr || m_LayerTiles[1] != nullptr || m_LayerTiles[2] != nullptr ||
      m_LayerTiles[3] != nullptr)
    for (int k = 0; k < 4; ++k) SetLayerUvs(vertices, base, k, kPlainUvs[k]);
  m_QueuedForRebuild = 0;
  m_LitVertices = 0;
}

// The lighting compares the positions of the next column's vertices too; the
// tile half as far down was fetched by PrefetchColumnAhead already, so its
// slot can be read without a wait.
void CTerrainTile::PrefetchVerticesAhead() const {
  constexpr int kRowsAhead = 3;
  if (m_Side != nullptr || !m_IsReal) return;
  const int column = m_Column + 1;
  const int row = m_Row + kRowsAhead;
  if (column > m_Terrain->GetWidth() || row > m_Terrain->GetHeight()) return;
  const CTerrainTile* ahead = m_Terrain->GetTile(column, row);
  if (ahead->m_Vertices == nullptr || ahead->m_PoolSlot == nullptr) return;
  const char* first = reinterpret_cast<const char*>(ahead->m_Vertices + ahead->m_VertexBase);
  __builtin_prefetch(first);
  __builtin_prefetch(first + 64);
  __builtin_prefetch(first + 128);
}

bool CTerrainTile::BuildGeometry(STerrainTileVertex* vertices) {
  if (!BuildVertices(vertices)) return false;
  if (m_IsReal) ComputeNormals();
  return true;
}

namespace {

// Four vectors, one in each lane: the same operations in the same order as
// vector3df's, one lane for each tile, give the same floats.
struct SLanes {
  __m128 x, y, z;
};

SLanes Minus(const SLanes& a, const SLanes& b) {
  return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}

// vector3df::normalize: a zero vector stays as it is.
SLanes Normalized(const SLanes& v) {
  const __m128 lengthSQ =
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z));
  const __m128 zero = _mm_cmpeq_ps(lengthSQ, _mm_setzero_ps());
  const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(lengthSQ));
  auto scaled = [&](__m128 c) {
    return _mm_or_ps(_mm_and_ps(zero, c), _mm_andnot_ps(zero, _mm_mul_ps(c, inverse)));
  };
  return {scaled(v.x), scaled(v.y), scaled(v.z)};
}

// PlaneNormal of the triangles (a, b, c) of four tiles.
SLanes PlaneNormals(const SLanes& a, const SLanes& b, const SLanes& c) {
  const SLanes u = Minus(b, a);
  const SLanes w = Minus(c, a);
  return Normalized({_mm_sub_ps(_mm_mul_ps(u.y, w.z), _mm_mul_ps(u.z, w.y)),
                     _mm_sub_ps(_mm_mul_ps(u.z, w.x), _mm_mul_ps(u.x, w.z)),
                     _mm_sub_ps(_mm_mul_ps(u.x, w.y), _mm_mul_ps(u.y, w.x))});
}

}  // namespace

void CTerrainTile::ComputeNormals(CTerrainTile* const* tiles, size_t count) {
  // The triangles' corners of up to four tiles, by component and lane.
  alignas(16) float corners[6][3][4];
  CTerrainTile* lanes[4];
  int used = 0;
  auto flush = [&]() {
    for (int l = used; l < 4; ++l)
      for (int p = 0; p < 6; ++p)
        for (int c = 0; c < 3; ++c) corners[p][c][l] = corners[p][c][0];
    auto load = [&](int p) {
      return SLanes{_mm_load_ps(corners[p][0]), _mm_load_ps(corners[p][1]), _mm_load_ps(corners[p][2])};
    };
    const SLanes first = PlaneNormals(load(0), load(1), load(2));
    const SLanes second = PlaneNormals(load(3), load(4), load(5));
    const SLanes sum = Normalized(
        {_mm_add_ps(first.x, second.x), _mm_add_ps(first.y, second.y), _mm_add_ps(first.z, second.z)});
    alignas(16) float out[3][3][4];
    const SLanes* results[3] = {&first, &second, &sum};
    for (int r = 0; r < 3; ++r) {
      _mm_store_ps(out[r][0], results[r]->x);
      _mm_store_ps(out[r][1], results[r]->y);
      _mm_store_ps(out[r][2], results[r]->z);
    }
    for (int l = 0; l < used; ++l) {
      CTerrainTile* tile = lanes[l];
      tile->m_Normals[0] = vector3df(out[0][0][l], out[0][1][l], out[0][2][l]);
      tile->m_Normals[1] = vector3df(out[1][0][l], out[1][1][l], out[1][2][l]);
      tile->m_NormalSum = vector3df(out[2][0][l], out[2][1][l], out[2][2][l]);
    }
    used = 0;
  };
  for (size_t i = 0; i < count; ++i) {
    CTerrainTile* tile = tiles[i];
    if (!tile->m_IsReal) continue;
    const STerrainTileVertex* own = tile->m_Vertices + tile->GetVertexBase();
    // The second triangle: (2, 3, 0) of four vertices, (3, 4, 5) of six.
    const bool six = tile->GetUsedVertexCount() == 6;
    const int order[6] = {0, 1, 2, six ? 3 : 2, six ? 4 : 3, six ? 5 : 0};
    for (int p = 0; p < 6; ++p) {
      const vector3df& position = own[order[p]].Pos;
      corners[p][0][used] = position.X;
      corners[p][1][used] = position.Y;
      corners[p][2][used] = position.Z;
    }
    lanes[used++] = tile;
    if (used == 4) flush();
  }
  if (used > 0) flush();
}

void CTerrainTile::ComputeNormals() {
  const STerrainTileVertex* own = m_Vertices + GetVertexBase();
  m_Normals[0] = PlaneNormal(own[0].Pos, own[1].Pos, own[2].Pos);
  m_Normals[1] = GetUsedVertexCount() == 4 ? PlaneNormal(own[2].Pos, own[3].Pos, own[0].Pos)
                                           : PlaneNormal(own[3].Pos, own[4].Pos, own[5].Pos);
  m_NormalSum = m_Normals[0] + m_Normals[1];
  m_NormalSum.normalize();
}

bool CTerrainTile::BuildVertices(STerrainTileVertex* vertices) {
  if (!m_IsReal) return true;
  bool newSlot = false;
  if (m_Vertices == nullptr) {
    if (!AllocateSlot()) return false;
    newSlot = true;
  }
  PrefetchColumnAhead();
  m_Vertices = vertices;
  if (m_Side == nullptr && m_SideMask != 0) {
    for (CTerrainTileSide* side : m_Sides)
      for (int k = 0; k < side->GetCount(); ++k)
        if (!side->GetFaceAt(k)->BuildGeometry(vertices)) return false;
  }
  const uint32_t base = GetVertexBase();
  CTerrain* terrain = m_Terrain;
  const float size = terrain->GetTileSize();
  const float quarter = size / 4;
  // GetOriginX, GetOriginY.
  const vector3df origin(static_cast<float>(m_Column - 1 - terrain->GetWidth() / 2) * size,
                         static_cast<float>(m_Row - terrain->GetHeight() / 2) * size, 0);
  // Most tiles: a ground tile without a diagonal, whose four corners 3, 6,
  // 12 and 9 are owned by itself and the tiles at directions 4, 12 and 8,
  // all at its own level. Written out, as the loop below works them out.
  if (m_Side == nullptr && (m_SideMask & (1 << 2 | 1 << 3)) == 0) {
    const int level = LevelIndex(m_Level);
    auto place = [&](int k, int stepX, int stepY) {
      const int column = m_Column + stepX;
      const int row = m_Row - stepY;
      const CTerrainTile* owner = terrain->GetTile(column, row);
      const vector3df corner(static_cast<float>(stepX) * size, static_cast<float>(-stepY) * size,
                             *terrain->GetHeightCell(column, row));
      const int entry = owner->m_IsReal ? level : -kMinTileLevel;
      const vector3df& offset = owner->m_LevelOffsets[entry];
      if (!(std::fabs(offset.X) < quarter && std::fabs(offset.Y) < quarter)) terrain->NoteLooseVertexOffset();
      vertices[base + static_cast<uint32_t>(k)].Pos = origin + corner + offset;
      m_FaceColours[k] = owner->m_LevelColours[entry];
    };
    place(0, 0, 0);
    place(1, 1, 0);
    place(2, 1, 1);
    place(3, 0, 1);
    FinishPlainVertices(vertices, base, newSlot);
    return true;
  }
  int corners[6];
  int levels[6];
  const int count = LayoutVertices(corners, levels);
  for (int k = 0; k < count; ++k) {
    const int direction =
        m_Side == nullptr ? GroundCornerOwner(corners[k]) : GetCornerOwnerDirection(corners[k]);
    // The corner's owner holds both its offset and its colour at a level;
    // the border tile holds one of each for every level. The owner and the
    // corner's base as GetNeighbour and GetCornerBase give them.
    const int column = m_Column + StepX(direction);
    const int row = m_Row - StepY(direction);
    const CTerrainTile* owner = terrain->GetTile(column, row);
    const vector3df corner(static_cast<float>(StepX(direction)) * size,
                           static_cast<float>(-StepY(direction)) * size,
                           *terrain->GetHeightCell(column, row));
    const int entry = owner->m_IsReal ? LevelIndex(levels[k]) : -kMinTileLevel;
    const vector3df& offset = owner->m_LevelOffsets[entry];
    if (!(std::fabs(offset.X) < quarter && std::fabs(offset.Y) < quarter)) terrain->NoteLooseVertexOffset();
    vertices[base + static_cast<uint32_t>(k)].Pos = origin + corner + offset;
    m_FaceColours[k] = owner->m_LevelColours[entry];
  }
  if (newSlot)
    for (uint32_t k = 0; k < 6; ++k) vertices[base + k].Color = kOpaqueWhite;
  // An unpainted tile has no layer UVs to set.
  if (m_LayerTiles[0] != nullptr || m_LayerTiles[1] != nullptr || m_LayerTiles[2] != nullptr ||
      m_LayerTiles[3] != nullptr) {
    const int* uvs = count == 4 ? kPlainUvs : corners[2] == 12 ? kSplit312Uvs : kSplit96Uvs;
    for (int k = 0; k < count; ++k) SetLayerUvs(vertices, base, k, uvs[k]);
  }
  m_QueuedForRebuild = 0;
  m_LitVertices = 0;
  return true;
}

bool CTerrainTile::BuildSimpleGeometry(STerrainTileVertex* vertices) {
  if (!m_IsReal) return true;
  if (m_Vertices == nullptr && !AllocateSlot()) return false;
  m_Vertices = vertices;
  if (m_Side == nullptr) {
    for (CTerrainTileSide* side : m_Sides)
      for (int k = 0; k < side->GetCount(); ++k)
        if (!side->GetFaceAt(k)->BuildSimpleGeometry(vertices)) return false;
  }
  int corners[6];
  int levels[6];
  const int count = LayoutVertices(corners, levels);
  const uint32_t base = GetVertexBase();
  for (int k = 0; k < count; ++k) {
    STerrainTileVertex& vertex = vertices[base + static_cast<uint32_t>(k)];
    if (m_Side != nullptr) {
      vertex.Pos = vector3df(0, 0, 0);
    } else {
      vector3df corner = GetCornerBase(GetCornerOwnerDirection(corners[k]));
      corner.Z = 0;
      vertex.Pos = vector3df(GetOriginX(), GetOriginY(), 0) + corner;
    }
    vertex.Color = kOpaqueWhite;
  }
  const int* uvs = count == 4 ? kPlainUvs : corners[2] == 12 ? kSplit312Uvs : kSplit96Uvs;
  for (int k = 0; k < count; ++k) SetLayerUvs(vertices, base, k, uvs[k]);
  return true;
}

void CTerrainTile::SetLayerUvs(STerrainTileVertex* vertices, uint32_t base, int vertex, int uvCorner) const {
  STerrainTileVertex& target = vertices[base + static_cast<uint32_t>(vertex)];
  for (int l = 0; l < 4; ++l) {
    // A layer without a base gets 0: the export writes every set, and the
    // slot may hold another tile's vertex from before.
    target.UV[l] = vector2df(0, 0);
    const CTile* type = m_LayerTiles[l];
    if (type == nullptr) continue;
    if (type->m_Overlay == 0) {
      const int mask = static_cast<uint8_t>(m_LayerMasks[l]) & 15;
      const size_t variation = static_cast<uint8_t>(m_LayerVariations[l]);
      const std::vector<CTileBase*>& group = type->m_Bases[static_cast<size_t>(mask)];
      if (variation < group.size() && group[variation] != nullptr)
        target.UV[l] = group[variation]->m_UV[uvCorner & 3];
      continue;
    }
    if (type->m_Bases[0].empty() || type->m_Bases[0][0] == nullptr) continue;
    const CTileBase* first = type->m_Bases[0][0];
    const vector2df uv0 = first->m_UV[0];
    const vector2df uv1 = first->m_UV[1];
    const vector2df uv3 = first->m_UV[3];
    const int cellColumn = static_cast<uint8_t>(m_LayerMasks[l]) >> 4 & 15;
    const int cellRow = static_cast<uint8_t>(m_LayerMasks[l]) & 15;
    const int width = static_cast<uint8_t>(m_LayerVariations[l]) >> 4 & 15;
    const int height = static_cast<uint8_t>(m_LayerVariations[l]) & 15;
    // An overlay without cells shows its whole square.
    if (width == 0 || height == 0) {
      target.UV[l] = first->m_UV[uvCorner & 3];
      continue;
    }
    const float du = (uv1.X - uv0.X) / static_cast<float>(width);
    const float dv = (uv3.Y - uv0.Y) / static_cast<float>(height);
    vector2df uv(uv0.X + static_cast<float>(cellColumn) * du,
                 uv0.Y + static_cast<float>(height - cellRow - 1) * dv);
    if (uvCorner == 1 || uvCorner == 2) uv.X += du;
    if (uvCorner == 2 || uvCorner == 3) uv.Y += dv;
    const float angle = static_cast<float>(m_LayerRotations[l]) * 3.14159265358979f / 180.0f;
    const vector2df centre(uv0.X + (uv1.X - uv0.X) / 2, uv0.Y + (uv3.Y - uv0.Y) / 2);
    const float x = uv.X - centre.X;
    const float y = uv.Y - centre.Y;
    target.UV[l] = vector2df(centre.X + std::cos(angle) * x - std::sin(angle) * y,
                             centre.Y + std::sin(angle) * x + std::cos(angle) * y);
  }
}

void CTerrainTile::WriteIndices(uint32_t* indices, int32_t& count) const {
  const uint32_t i = GetVertexBase();
  const bool six = GetUsedVertexCount() == 6;
  uint32_t* out = indices + count;
  if (m_Terrain->IsNormalWinding()) {
    const uint32_t written[6] = {i, i + 2, i + 1, i + 3, six ? i + 5 : i, six ? i + 4 : i + 2};
    std::copy(written, written + 6, out);
  } else {
    const uint32_t written[6] = {i, i + 1, i + 2, six ? i + 3 : i + 2, six ? i + 4 : i + 3, six ? i + 5 : i};
    std::copy(written, written + 6, out);
  }
  count += 6;
}

vector3df CTerrainTile::GetNormal(int vertex) const {
  if (!m_IsReal) return vector3df(0, 0, 0);
  if (m_Side == nullptr && m_HighSides != 0) return vertex < 3 ? m_Normals[0] : m_Normals[1];
  return m_NormalSum;
}

namespace {

// The vertex of a tile without a diagonal at each corner (3, 6, 12, 9).
constexpr int kPlainVertexAtCorner[16] = {0, 0, 0, 0, 0, 0, 1, 0, 0, 3, 0, 0, 2, 0, 0, 0};
// The neighbours of a ground tile around each of its corners (3, 6, 12, 9),
// in the order of kLightingNeighbours.
constexpr int kNeighboursAroundCorner[16][3] = {
    {}, {}, {}, {1, 3, 2}, {}, {}, {2, 6, 4}, {}, {}, {1, 8, 9}, {}, {}, {4, 12, 8}, {}, {}, {},
};

// The same neighbours as steps in the grid, with the corner their vertex
// there stands at and that vertex on a tile without a diagonal.
struct SAroundCorner {
  int column;
  int row;
  int corner;
  int plainVertex;
};
constexpr auto kAroundCorner = [] {
  std::array<std::array<SAroundCorner, 3>, 16> steps{};
  for (int corner = 0; corner < 16; ++corner)
    for (int n = 0; n < 3; ++n) {
      const int direction = kNeighboursAroundCorner[corner][n];
      const int seen = CornerSeenFrom(corner, direction);
      steps[corner][n] = {StepX(direction), -StepY(direction), seen, kPlainVertexAtCorner[seen & 15]};
    }
  return steps;
}();

}  // namespace

void CTerrainTile::CollectAt(const vector3df& position, CTerrainTile* other, int corner,
                             std::vector<VertexRef>& out) {
  if (other == nullptr || !other->m_IsReal) return;
  // Only the places the layout uses: the others may still hold what the
  // slot's previous tile left there.
  auto collect = [&](CTerrainTile* tile, unsigned places) {
    if (tile->m_Vertices == nullptr) return;
    const STerrainTileVertex* first = tile->m_Vertices + tile->m_VertexBase;
    for (int k = 0; places != 0; ++k, places >>= 1) {
      if ((places & 1) == 0) continue;
      const vector3df& p = first[k].Pos;
      if (p.X == position.X && p.Y == position.Y && p.Z == position.Z) out.emplace_back(tile, k);
    }
  };
  unsigned places = (1u << other->GetUsedVertexCount()) - 1;
  if (corner != 0 && other->m_Side == nullptr) {
    const int layout = (other->m_SideMask & 1 << 2) != 0 ? 1 : (other->m_SideMask & 1 << 3) != 0 ? 2 : 0;
    places = kLayoutVerticesAtCorner[layout][corner & 15];
  }
  collect(other, places);
  // Most tiles have no cliff: their sides, each an object of its own, are
  // not looked at then.
  if (other->m_SideMask == 0) return;
  for (CTerrainTileSide* side : other->m_Sides)
    for (int f = 0; f < side->GetCount(); ++f) collect(side->GetFaceAt(f), 0xF);
}

void CTerrainTile::CollectSharedVertices(CTerrainTile* other, int vertex, std::vector<VertexRef>& out,
                                         int corner) {
  if (m_Vertices == nullptr) return;
  CollectAt(m_Vertices[m_VertexBase + static_cast<uint32_t>(vertex)].Pos, other, corner, out);
}

CTerrainTile::SLightingTerms CTerrainTile::LightingTermsOf(const CTerrain& terrain) {
  SLightingTerms terms;
  terms.light = terrain.GetLightDirection();
  terms.lit = !(terms.light.X == 0 && terms.light.Y == 0 && terms.light.Z == 0);
  const SColor diffuse = terrain.GetDiffuseColor();
  const SColor ambient = terrain.GetAmbientColor();
  terms.diffuseShare[0] = diffuse.getAlpha() / 255.0f;
  terms.diffuseShare[1] = diffuse.getRed() / 255.0f;
  terms.diffuseShare[2] = diffuse.getGreen() / 255.0f;
  terms.diffuseShare[3] = diffuse.getBlue() / 255.0f;
  terms.ambientPart[0] = static_cast<int>(ambient.getAlpha());
  terms.ambientPart[1] = static_cast<int>(ambient.getRed());
  terms.ambientPart[2] = static_cast<int>(ambient.getGreen());
  terms.ambientPart[3] = static_cast<int>(ambient.getBlue());
  return terms;
}

void CTerrainTile::ComputeLighting() { ComputeLighting(LightingTermsOf(*m_Terrain)); }

void CTerrainTile::ComputeLighting(const SLightingTerms& terms) {
  if (!m_IsReal || m_Vertices == nullptr) return;
  PrefetchColumnAhead();
  PrefetchVerticesAhead();
  if (m_Side == nullptr && m_SideMask != 0)
    for (CTerrainTileSide* side : m_Sides)
      for (int f = 0; f < side->GetCount(); ++f) side->GetFaceAt(f)->ComputeLighting(terms);
  const int count = GetUsedVertexCount();
  if ((m_LitVertices & ((1 << count) - 1)) == (1 << count) - 1) return;
  CTerrainTile* owner = m_Side != nullptr ? m_Side->GetOwner() : this;
  const vector3df& light = terms.light;
  // Each vertex stands at one of the owner's corners. Its coincident
  // vertices belong to the owner and the neighbours around that corner
  // (those whose direction is part of the corner's), unless some offset
  // reaches far enough across to bring a vertex of a farther neighbour
  // there. Left out, the other neighbours would add nothing, so the sums
  // keep their order.
  const bool nearOnly = !m_Terrain->HasLooseVertexOffsets();
  int layout[6];
  int levels[6];
  const int* corners = kPlainCorners;
  if (m_Side != nullptr || (m_SideMask & (1 << 2 | 1 << 3)) != 0) {
    LayoutVertices(layout, levels);
    corners = layout;
  }
  const STerrainTileVertex* own = m_Vertices + m_VertexBase;
  CTerrain* terrain = m_Terrain;
  const int ownerColumn = owner->m_Column;
  const int ownerRow = owner->m_Row;
  // Kept between calls, for the vertices that faces share.
  thread_local std::vector<VertexRef> spilled;
  for (int v = 0; v < count; ++v) {
    if ((m_LitVertices >> v & 1) != 0) continue;
    const int direction0 =
        m_Side == nullptr ? GroundCornerOwner(corners[v]) : GetCornerOwnerDirection(corners[v]);
    const int corner = kOwnerCornerByDirection[direction0 & 15];
    const vector3df position = own[v].Pos;
    // GetNeighbour of the owner, a ground tile of the grid.
    auto neighbourAt = [&](int direction) {
      return terrain->GetTile(ownerColumn + StepX(direction), ownerRow - StepY(direction));
    };
    // Near a corner, the four tiles around it, when none has cliffs, have
    // one vertex each there and nothing else to compare: their pairs fit a
    // list of the stack's. Any other case takes the general walk.
    VertexRef near[4];
    int nearCount = 0;
    const VertexRef* shared = near;
    size_t sharedCount = 0;
    bool plain = nearOnly && corner != 0;
    CTerrainTile* around[4] = {owner, nullptr, nullptr, nullptr};
    int aroundCorner[4] = {corner, 0, 0, 0};
    int aroundCount = 1;
    if (plain) {
      int aroundVertex[4] = {kPlainVertexAtCorner[corner & 15], 0, 0, 0};
      for (const SAroundCorner& step : kAroundCorner[corner & 15]) {
        CTerrainTile* neighbour = terrain->GetTile(ownerColumn + step.column, ownerRow + step.row);
        if (neighbour == owner) continue;
        around[aroundCount] = neighbour;
        aroundVertex[aroundCount] = step.plainVertex;
        aroundCorner[aroundCount++] = step.corner;
      }
      for (int n = 0; n < aroundCount; ++n) {
        const CTerrainTile* tile = around[n];
        if (tile->m_SideMask != 0 || tile->m_Side != nullptr) {
          plain = false;
          break;
        }
        if (!tile->m_IsReal || tile->m_Vertices == nullptr) continue;
        const int k = aroundVertex[n];
        const vector3df& p = tile->m_Vertices[tile->m_VertexBase + static_cast<uint32_t>(k)].Pos;
        if (p.X == position.X && p.Y == position.Y && p.Z == position.Z)
          near[nearCount++] = VertexRef(around[n], k);
      }
      sharedCount = static_cast<size_t>(nearCount);
    }
    if (!plain) {
      spilled.clear();
      if (nearOnly) {
        for (int n = 0; n < aroundCount; ++n) CollectAt(position, around[n], aroundCorner[n], spilled);
      } else {
        CollectAt(position, owner, 0, spilled);
        for (int direction : kLightingNeighbours) {
          CTerrainTile* neighbour = neighbourAt(direction);
          if (neighbour != owner) CollectAt(position, neighbour, 0, spilled);
        }
      }
      shared = spilled.data();
      sharedCount = spilled.size();
    }
    vector3df normal(0, 0, 0);
    // GetNormal(0) of each: only real tiles are collected.
    for (size_t i = 0; i < sharedCount; ++i) {
      const CTerrainTile* tile = shared[i].first;
      normal += tile->m_Side == nullptr && tile->m_HighSides != 0 ? tile->m_Normals[0] : tile->m_NormalSum;
    }
    normal.normalize();
    const float factor = std::max(0.0f, normal.dotProduct(light));
    // Coincident vertices mostly share their colour: its lit colour is
    // worked out once.
    SLastLit last;
    for (size_t i = 0; i < sharedCount; ++i) {
      CTerrainTile* tile = shared[i].first;
      const int k = shared[i].second;
      const SColor colour = last.Of(terms.lit, tile->m_FaceColours[k],
                                    [&](SColor corner) { return LitColour(terms, corner, factor); });
      tile->m_Vertices[tile->m_VertexBase + static_cast<uint32_t>(k)].Color = colour;
      tile->m_LitVertices = static_cast<uint8_t>(tile->m_LitVertices | 1 << k);
    }
  }
}

namespace {

// What the whole grid's pass keeps of a built ground tile for the lighting
// of its neighbours, the three columns it looks at side by side. A cell
// without a tile stands for the border tile, which has no vertices.
struct SBuiltCell {
  CTerrainTile* tile = nullptr;
  STerrainTileVertex* first = nullptr;
  // Without faces: then its four vertices, its first normal and its corner
  // colours below are the ones the lighting reads.
  bool plain = true;
  vector3df position[4];
  // Follows the places: a place's three floats are read with the next one.
  vector3df normal;
  SColor colour[4];
};

// A grid vertex that the fast walk lights: the lit tile's vertex there and
// those of the three tiles around it in ComputeLighting's order, and which
// of them stand exactly where the first does.
struct SLitVertex {
  const SBuiltCell* cell[4];
  int vertex[4];
  unsigned shared;
};

// The four vertices at corner V (0..3 of a tile without a diagonal) of the
// tile whose cell is `own`, `left` and `right` being the cells of the same
// row in the columns before and after it. Out of line: in line, the cells
// of all four bodies would be worked out for every tile, most of which
// light one corner.
template <int V>
__attribute__((noinline)) void GatherAt(const SBuiltCell* left, const SBuiltCell* own,
                                        const SBuiltCell* right, SLitVertex& lit, vector3df& normal) {
  constexpr int corner = kPlainCorners[V];
  constexpr std::array<SAroundCorner, 3> steps = kAroundCorner[corner];
  auto cellAt = [&](const SAroundCorner& step) {
    return (step.column < 0 ? left : step.column > 0 ? right : own) + step.row;
  };
  lit.cell[0] = own;
  lit.cell[1] = cellAt(steps[0]);
  lit.cell[2] = cellAt(steps[1]);
  lit.cell[3] = cellAt(steps[2]);
  lit.vertex[0] = V;
  lit.vertex[1] = steps[0].plainVertex;
  lit.vertex[2] = steps[1].plainVertex;
  lit.vertex[3] = steps[2].plainVertex;
  // Equal places, compared as floats three lanes at a time (the fourth
  // lane holds what follows a place in the cell).
  const __m128 position = _mm_loadu_ps(&lit.cell[0]->position[V].X);
  unsigned shared = 0;
  for (int n = 0; n < 4; ++n) {
    const SBuiltCell& cell = *lit.cell[n];
    const __m128 p = _mm_loadu_ps(&cell.position[lit.vertex[n]].X);
    if (cell.tile != nullptr && (_mm_movemask_ps(_mm_cmpeq_ps(p, position)) & 7) == 7) shared |= 1u << n;
  }
  lit.shared = shared;
  normal = vector3df(0, 0, 0);
  for (int n = 0; n < 4; ++n)
    if ((shared >> n & 1) != 0) normal += lit.cell[n]->normal;
}

}  // namespace

bool CTerrainTile::BuildWholeGrid(CTerrain& terrain, CTerrainTile* const* tiles, STerrainTileVertex* vertices,
                                  const SLightingTerms& terms) {
  const int width = terrain.GetWidth();
  const int height = terrain.GetHeight();
  const size_t rows = static_cast<size_t>(height) + 2;
  // Column c in slot c % 3; rows 0 and height + 1 stay border cells.
  thread_local std::vector<SBuiltCell> cells;
  cells.assign(3 * rows, SBuiltCell{});
  auto columnCells = [&](int column) { return cells.data() + static_cast<size_t>(column % 3) * rows; };
  // A grid vertex lit by the fast walk: the coincident vertices found there
  // (the lit tile's first) and their normals' sum, normalised and turned
  // into its light factor four at a time once the column's walk is done.
  // Each vertex is lit once in a pass, so colouring them afterwards writes
  // what colouring them at once would.
  thread_local std::vector<SLitVertex> found;
  thread_local std::vector<float> sums;
  found.resize(4 * static_cast<size_t>(height));
  // x, y and z of each found vertex's sum, then its factor, four lanes a
  // group.
  sums.resize(4 * (found.size() + 4));
  // Held here: the vectors' own fields would be read again after every
  // byte written through a tile.
  SLitVertex* const foundAt = found.data();
  float* const sumsAt = sums.data();
  // LitColour with the four components in lanes, in the order a colour's
  // word holds them (red, green, blue, alpha): the same operations on each
  // give the same whole numbers.
  const __m128 diffuseShares =
      _mm_setr_ps(terms.diffuseShare[1], terms.diffuseShare[2], terms.diffuseShare[3], terms.diffuseShare[0]);
  const __m128i ambientParts =
      _mm_setr_epi32(terms.ambientPart[1], terms.ambientPart[2], terms.ambientPart[3], terms.ambientPart[0]);
  const __m128 most = _mm_set1_ps(255.0f);
  const __m128i mostWhole = _mm_set1_epi32(255);
  auto litColour = [&](SColor corner, float factor) {
    const __m128i bytes = _mm_cvtsi32_si128(static_cast<int>(corner.color));
    const __m128i components =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, _mm_setzero_si128()), _mm_setzero_si128());
    const __m128i modulated =
        _mm_cvttps_epi32(_mm_min_ps(_mm_mul_ps(diffuseShares, _mm_cvtepi32_ps(components)), most));
    const __m128i scaled =
        _mm_cvttps_epi32(_mm_min_ps(_mm_mul_ps(_mm_cvtepi32_ps(modulated), _mm_set1_ps(factor)), most));
    const __m128i sum = _mm_add_epi32(scaled, ambientParts);
    const __m128i over = _mm_cmpgt_epi32(sum, mostWhole);
    const __m128i held = _mm_or_si128(_mm_and_si128(over, mostWhole), _mm_andnot_si128(over, sum));
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(held, held), _mm_setzero_si128());
    return SColor(static_cast<orvane::u32>(_mm_cvtsi128_si32(packed)));
  };
  const __m128 lightX = _mm_set1_ps(terms.light.X);
  const __m128 lightY = _mm_set1_ps(terms.light.Y);
  const __m128 lightZ = _mm_set1_ps(terms.light.Z);
  auto lightColumn = [&](int column) {
    const SBuiltCell* around[3] = {columnCells(column - 1), columnCells(column), columnCells(column + 1)};
    const SBuiltCell* own = around[1];
    size_t count = 0;
    // Whether the cells of the row before, this one and the next one in the
    // three columns have no faces.
    bool rowBefore = around[0][0].plain && around[1][0].plain && around[2][0].plain;
    bool rowHere = around[0][1].plain && around[1][1].plain && around[2][1].plain;
    for (int r = 1; r <= height; ++r) {
      CTerrainTile* tile = own[r].tile;
      // Tiles with faces, or next to one, and vertices that an offset may
      // have carried to another grid vertex take the general walk.
      const bool rowAfter = around[0][r + 1].plain && around[1][r + 1].plain && around[2][r + 1].plain;
      const bool plain = rowBefore && rowHere && rowAfter && !terrain.HasLooseVertexOffsets();
      rowBefore = rowHere;
      rowHere = rowAfter;
      if (!plain) {
        tile->ComputeLighting(terms);
        continue;
      }
      if ((tile->m_LitVertices & 0xF) == 0xF) continue;
      const SBuiltCell* const left = around[0] + r;
      const SBuiltCell* const centre = around[1] + r;
      const SBuiltCell* const right = around[2] + r;
      for (int v = 0; v < 4; ++v) {
        if ((tile->m_LitVertices >> v & 1) != 0) continue;
        SLitVertex& lit = foundAt[count];
        vector3df normal;
        switch (v) {
          case 0:
            GatherAt<0>(left, centre, right, lit, normal);
            break;
          case 1:
            GatherAt<1>(left, centre, right, lit, normal);
            break;
          case 2:
            GatherAt<2>(left, centre, right, lit, normal);
            break;
          default:
            GatherAt<3>(left, centre, right, lit, normal);
            break;
        }
        float* group = sumsAt + (count & ~size_t{3}) * 4;
        group[count & 3] = normal.X;
        group[4 + (count & 3)] = normal.Y;
        group[8 + (count & 3)] = normal.Z;
        ++count;
        // Marked last: a byte written through a tile may be any of the
        // values above, which would then be read again.
        for (int n = 0; n < 4; ++n) {
          if ((lit.shared >> n & 1) == 0) continue;
          CTerrainTile* shared = lit.cell[n]->tile;
          shared->m_LitVertices = static_cast<uint8_t>(shared->m_LitVertices | 1 << lit.vertex[n]);
        }
      }
    }
    // normalize, then max(0, normal . light), in vector3df's order.
    for (size_t i = 0; i < count; i += 4) {
      float* group = sumsAt + i * 4;
      const SLanes normal =
          Normalized({_mm_loadu_ps(group), _mm_loadu_ps(group + 4), _mm_loadu_ps(group + 8)});
      const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(normal.x, lightX), _mm_mul_ps(normal.y, lightY)),
                                    _mm_mul_ps(normal.z, lightZ));
      _mm_storeu_ps(group + 12, _mm_max_ps(dot, _mm_setzero_ps()));
    }
    for (size_t i = 0; i < count; ++i) {
      const SLitVertex& lit = foundAt[i];
      const float factor = sumsAt[(i & ~size_t{3}) * 4 + 12 + (i & 3)];
      SLastLit last;
      for (int n = 0; n < 4; ++n) {
        if ((lit.shared >> n & 1) == 0) continue;
        const SBuiltCell& cell = *lit.cell[n];
        const int k = lit.vertex[n];
        cell.first[k].Color =
            last.Of(terms.lit, cell.colour[k], [&](SColor corner) { return litColour(corner, factor); });
      }
    }
  };
  const float size = terrain.GetTileSize();
  const __m128 quarters = _mm_set1_ps(size / 4);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  CTerrainTile* const border = terrain.GetTile(0, 0);
  // The column's tiles with faces, whose normals ComputeNormals works out,
  // and the places of those without, by vertex, component and tile, whose
  // normals are worked out here four tiles at a time in the same way.
  thread_local std::vector<CTerrainTile*> others;
  thread_local std::vector<SBuiltCell*> plainCells;
  thread_local std::vector<float> places;
  const size_t lanes = (static_cast<size_t>(height) + 3) & ~size_t{3};
  places.assign(12 * lanes, 0.0f);
  plainCells.resize(static_cast<size_t>(height));
  float* const placesAt = places.data();
  SBuiltCell** const plainAt = plainCells.data();
  auto place = [=](int vertex, int component) { return placesAt + (vertex * 3 + component) * lanes; };
  for (int c = 1; c <= width + 1; ++c) {
    if (c <= width) {
      CTerrainTile* const* column = tiles + static_cast<size_t>(c - 1) * static_cast<size_t>(height);
      // The tiles of the next column, column[height] on; the border's past
      // the last.
      CTerrainTile* const* next = c < width ? column + height : nullptr;
      const float* heights = terrain.GetHeightCell(c, 0);
      const float* nextHeights = terrain.GetHeightCell(c + 1, 0);
      SBuiltCell* built = columnCells(c);
      others.clear();
      size_t plainCount = 0;
      for (int r = 1; r <= height; ++r) {
        CTerrainTile* tile = column[r - 1];
        SBuiltCell& cell = built[r];
        cell.tile = tile;
        if (tile->m_Side != nullptr || tile->m_SideMask != 0) {
          if (!tile->BuildVertices(vertices)) return false;
          cell.first = tile->m_Vertices + tile->m_VertexBase;
          cell.plain = false;
          others.push_back(tile);
          continue;
        }
        const size_t lane = plainCount++;
        plainAt[lane] = &cell;
        // BuildVertices of a tile without faces, written out: its corners
        // 3, 6, 12 and 9 are owned by itself and the tiles at directions 4,
        // 12 and 8, all at its own level.
        bool newSlot = false;
        if (tile->m_Vertices == nullptr) {
          if (!tile->AllocateSlot()) return false;
          newSlot = true;
        }
        // PrefetchColumnAhead's tile, six rows down the next column.
        if (next != nullptr && r + 6 <= height) PrefetchForPass(next[r + 5], LevelIndex(tile->m_Level));
        tile->m_Vertices = vertices;
        STerrainTileVertex* first = vertices + tile->m_VertexBase;
        cell.first = first;
        cell.plain = true;
        const int level = LevelIndex(tile->m_Level);
        // GetOriginX, GetOriginY.
        const vector3df origin(static_cast<float>(tile->m_Column - 1 - width / 2) * size,
                               static_cast<float>(tile->m_Row - height / 2) * size, 0);
        const CTerrainTile* owners[4] = {tile, next != nullptr ? next[r - 1] : border,
                                         next != nullptr && r > 1 ? next[r - 2] : border,
                                         r > 1 ? column[r - 2] : border};
        const float cornerHeights[4] = {heights[r], nextHeights[r], nextHeights[r - 1], heights[r - 1]};
        constexpr int kStepX[4] = {0, 1, 1, 0};
        constexpr int kStepY[4] = {0, 0, 1, 1};
        bool loose = false;
        for (int k = 0; k < 4; ++k) {
          const CTerrainTile* owner = owners[k];
          const vector3df corner(static_cast<float>(kStepX[k]) * size, static_cast<float>(-kStepY[k]) * size,
                                 cornerHeights[k]);
          const int entry = owner->m_IsReal ? level : -kMinTileLevel;
          const vector3df& offset = owner->m_LevelOffsets[entry];
          // |x| and |y| below a quarter tile, in two lanes (the load takes
          // the float after the offset too: the next offset, or the first
          // colour after the last).
          const __m128 spread = _mm_and_ps(_mm_loadu_ps(&offset.X), magnitude);
          if ((_mm_movemask_ps(_mm_cmplt_ps(spread, quarters)) & 3) != 3) loose = true;
          const vector3df position = origin + corner + offset;
          first[k].Pos = position;
          cell.position[k] = position;
          place(k, 0)[lane] = position.X;
          place(k, 1)[lane] = position.Y;
          place(k, 2)[lane] = position.Z;
          const SColor colour = owner->m_LevelColours[entry];
          tile->m_FaceColours[k] = colour;
          cell.colour[k] = colour;
        }
        if (loose) terrain.NoteLooseVertexOffset();
        tile->FinishPlainVertices(vertices, tile->m_VertexBase, newSlot);
      }
      ComputeNormals(others.data(), others.size());
      // ComputeNormals' triangles (0, 1, 2) and (2, 3, 0); the lanes past
      // the last tile are worked out and left.
      auto load = [&](int vertex, size_t at) {
        return SLanes{_mm_loadu_ps(place(vertex, 0) + at), _mm_loadu_ps(place(vertex, 1) + at),
                      _mm_loadu_ps(place(vertex, 2) + at)};
      };
      for (size_t at = 0; at < plainCount; at += 4) {
        const SLanes p0 = load(0, at);
        const SLanes p2 = load(2, at);
        const SLanes normals[3] = {PlaneNormals(p0, load(1, at), p2), PlaneNormals(p2, load(3, at), p0), {}};
        const SLanes sum =
            Normalized({_mm_add_ps(normals[0].x, normals[1].x), _mm_add_ps(normals[0].y, normals[1].y),
                        _mm_add_ps(normals[0].z, normals[1].z)});
        alignas(16) float out[3][3][4];
        const SLanes* results[3] = {&normals[0], &normals[1], &sum};
        for (int n = 0; n < 3; ++n) {
          _mm_store_ps(out[n][0], results[n]->x);
          _mm_store_ps(out[n][1], results[n]->y);
          _mm_store_ps(out[n][2], results[n]->z);
        }
        const size_t used = std::min<size_t>(4, plainCount - at);
        for (size_t l = 0; l < used; ++l) {
          SBuiltCell& cell = *plainAt[at + l];
          CTerrainTile* tile = cell.tile;
          tile->m_Normals[0] = vector3df(out[0][0][l], out[0][1][l], out[0][2][l]);
          tile->m_Normals[1] = vector3df(out[1][0][l], out[1][1][l], out[1][2][l]);
          tile->m_NormalSum = vector3df(out[2][0][l], out[2][1][l], out[2][2][l]);
          cell.normal = tile->m_HighSides != 0 ? tile->m_Normals[0] : tile->m_NormalSum;
        }
      }
    } else {
      std::fill(columnCells(c), columnCells(c) + rows, SBuiltCell{});
    }
    if (c >= 2) lightColumn(c - 1);
  }
  return true;
}

// ---- The terrain's pass ----

// The lighting of a tile reads and writes the vertices of the tiles around
// it, so it waits until those of them that are queued are built. A list in
// grid order (columns, then rows, as MarkAllDirty queues them) lets each
// tile be lit as soon as the tile one column and one row on is built: its
// fields and vertices are then still at hand, where lighting the whole list
// after building it would fetch them all again. Each tile sees what it
// would see then, and the tiles are lit in the same order.
bool CTerrain::BuildQueuedGeometry(STerrainTileVertex* vertices) {
  // Read by place: nothing here queues tiles, but a list that grew would
  // leave an iterator behind.
  const std::vector<CTerrainTile*>& queued = m_RebuildTiles;
  const size_t count = queued.size();
  const auto key = [this](int column, int row) {
    return static_cast<int64_t>(column) * (m_Height + 2) + row;
  };
  // Noted as the tiles were queued: the list is not walked twice.
  // The light and colours hold for the whole pass.
  const CTerrainTile::SLightingTerms terms = CTerrainTile::LightingTermsOf(*this);
  if (!m_RebuildInGridOrder) {
    for (size_t start = 0; start < count; start += kNormalBatch) {
      const size_t end = std::min(count, start + kNormalBatch);
      for (size_t i = start; i < end; ++i)
        if (!queued[i]->BuildVertices(vertices)) return false;
      CTerrainTile::ComputeNormals(queued.data() + start, end - start);
    }
    for (size_t i = 0; i < count; ++i) queued[i]->ComputeLighting(terms);
    return true;
  }
  // Every grid tile, as MarkAllDirty queues them: a list of the grid's size
  // in grid order holds each of them once, at its place.
  if (count == static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height) && count > 0)
    return CTerrainTile::BuildWholeGrid(*this, queued.data(), vertices, terms);
  // Tiles lit early are lit again anyway when the pool runs out: its growth
  // takes every slot back and the pass starts over.
  // The tiles are built a few at a time, their normals then worked out
  // together, and those of the tiles before them that are ready lit: no
  // tile lit then reads or writes any of the batch that follows the one it
  // waited for.
  size_t lit = 0;
  for (size_t start = 0; start < count; start += kNormalBatch) {
    const size_t end = std::min(count, start + kNormalBatch);
    for (size_t i = start; i < end; ++i)
      if (!queued[i]->BuildVertices(vertices)) return false;
    CTerrainTile::ComputeNormals(queued.data() + start, end - start);
    const size_t last = end - 1;
    const int64_t built = key(queued[last]->GetColumn(), queued[last]->GetRow());
    while (lit < last && key(queued[lit]->GetColumn() + 1, queued[lit]->GetRow() + 1) <= built)
      queued[lit++]->ComputeLighting(terms);
  }
  while (lit < count) queued[lit++]->ComputeLighting(terms);
  return true;
}

// ---- Render lists ----

void CTerrainTile::JoinRenderList() {
  if (!m_IsReal) return;
  if (m_RenderList != nullptr && m_RenderList->Matches(this)) {
    m_RenderList->MarkDirty();
    return;
  }
  if (m_RenderList != nullptr) {
    const bool unpainted = m_LayerCount == 0;
    LeaveRenderList();
    if (unpainted) return;
  }
  std::list<CTerrainRenderList*>* lists = m_Terrain->GetRenderLists();
  if (lists == nullptr) return;
  for (CTerrainRenderList* list : *lists) {
    if (!list->Matches(this)) continue;
    list->AddTile(this);
    list->MarkDirty();
    m_RenderList = list;
    return;
  }
  auto* list = new CTerrainRenderList(m_Terrain->GetWidth() * m_Terrain->GetHeight());
  for (int l = 0; l < 4; ++l)
    list->SetTexture(
        l, m_LayerTiles[l] != nullptr ? m_LayerTiles[l]->m_Texture : CTerrainRenderList::TexturePtr());
  list->AddTile(this);
  lists->push_back(list);
  list->MarkDirty();
  m_RenderList = list;
}

void CTerrainTile::LeaveRenderList() {
  CTerrainRenderList* list = m_RenderList;
  if (list == nullptr) return;
  m_RenderList = nullptr;
  list->RemoveTile(this);
  list->MarkDirty();
  if (!list->IsEmpty()) return;
  if (std::list<CTerrainRenderList*>* lists = m_Terrain->GetRenderLists()) lists->remove(list);
  delete list;
}

// ---- Grid lines and overlays ----

void CTerrainTile::BuildGridLines(STerrainLineVertex* vertices, uint32_t* indices) {
  if (!m_IsReal || m_Side != nullptr) return;
  const int width = m_Terrain->GetWidth();
  const int height = m_Terrain->GetHeight();
  const int detail = m_Terrain->GetGridDetail();
  const int step = std::max(m_Terrain->GetGridStep(), 1);
  const float lift = m_Terrain->GetTileSize() * 0.05f;
  const vector3df p3 = GetCornerPosition(3, true);
  const vector3df p6 = GetCornerPosition(6, true);
  const vector3df p9 = GetCornerPosition(9, true);
  const vector3df p12 = GetCornerPosition(12, true);
  const SColor minor = detail >= 2 ? m_Terrain->GetGridColour(2) : kTransparentBlack;
  auto line = [&](uint32_t at, const vector3df& a, const vector3df& b, SColor colour, float by) {
    vertices[at] = {Lifted(a, by), colour};
    vertices[at + 1] = {Lifted(b, by), colour};
    indices[at] = at;
    indices[at + 1] = at + 1;
  };
  const uint32_t t = static_cast<uint32_t>((m_Row - 1) * width + m_Column - 1);
  line(4 * t, p3, p9, (m_Column - 1) % step == 0 ? m_Terrain->GetGridColour(1) : minor, lift);
  line(4 * t + 2, p3, p6, m_Row % step == 0 ? m_Terrain->GetGridColour(1) : minor, lift);

  // The detail lines, after the base part of the buffers.
  const uint32_t cells = static_cast<uint32_t>(width * height);
  const uint32_t detailAt = static_cast<uint32_t>((width + 2) * (height + 2) * 4) + 12 * t;
  const SColor fine = m_Terrain->GetGridColour(3);
  for (int j = 1; j <= 3; ++j) {
    const float f = static_cast<float>(j) / 4.0f;
    line(detailAt + 4 * static_cast<uint32_t>(j - 1), p3 + (p6 - p3) * f, p9 + (p12 - p9) * f, fine, lift);
    line(detailAt + 4 * static_cast<uint32_t>(j - 1) + 2, p3 + (p9 - p3) * f, p6 + (p12 - p6) * f, fine,
         lift);
  }

  // The playable area's edges, in the base part's places after the tiles'
  // own: the left and right edge of each row, then the lower and upper edge
  // of each column.
  const orvane::core::vector2di playable = m_Terrain->GetPlayableSize();
  const int marginX = (width - playable.X) / 2;
  const int marginY = (height - playable.Y) / 2;
  const SColor red(255, 255, 0, 0);
  if (m_Column == marginX + 1 || m_Column == width - marginX + 1) {
    const uint32_t u = m_Column < width / 2 ? 0 : 1;
    const bool inside = marginY + 1 < m_Row && m_Row <= height - marginY + 1;
    line(4 * cells + 4 * static_cast<uint32_t>(m_Row - 1) + 2 * u, p3, p9, inside ? red : kTransparentBlack,
         4 * lift);
  }
  if (m_Row == marginY || m_Row == height - marginY) {
    const uint32_t u = m_Row < height / 2 ? 0 : 1;
    const bool inside = marginX + 1 <= m_Column && m_Column < width - marginX + 1;
    line(4 * cells + 4 * static_cast<uint32_t>(height) + 4 * static_cast<uint32_t>(m_Column - 1) + 2 * u, p3,
         p6, inside ? red : kTransparentBlack, 4 * lift);
  }
  m_QueuedForGrid = 0;
}

void CTerrainTile::WriteOverlayQuad(STerrainLineVertex* vertices, uint32_t* indices, uint32_t quad,
                                    SColor colour) const {
  const uint32_t v = 4 * quad;
  vertices[v] = {GetCornerPosition(3, true), colour};
  vertices[v + 1] = {GetCornerPosition(6, true), colour};
  vertices[v + 2] = {GetCornerPosition(12, true), colour};
  vertices[v + 3] = {GetCornerPosition(9, true), colour};
  const uint32_t written[6] = {v, v + 2, v + 1, v + 3, v + 2, v};
  std::copy(written, written + 6, indices + 6 * quad);
}

void CTerrainTile::BuildTileOverlay(STerrainLineVertex* vertices, uint32_t* indices) const {
  if (!m_IsReal || m_Side != nullptr) return;
  const uint32_t t = static_cast<uint32_t>((m_Row - 1) * m_Terrain->GetWidth() + m_Column - 1);
  const bool collision = HasTileFlag(0);
  SColor colour = kOverlayGreen;
  if (m_Terrain->GetShownTileFlag() == 0 && collision) colour = kOverlayRed;
  if (m_Terrain->GetShownTileFlag() == 1 && (collision || HasTileFlag(1))) colour = kOverlayBlue;
  WriteOverlayQuad(vertices, indices, t, colour);
}

void CTerrainTile::BuildFaceOverlay(STerrainLineVertex* vertices, uint32_t* indices) const {
  if (!m_IsReal) return;
  if (m_Side == nullptr) {
    for (const CTerrainTileSide* side : m_Sides)
      for (int f = 0; f < side->GetCount(); ++f) side->GetFaceAt(f)->BuildFaceOverlay(vertices, indices);
    return;
  }
  const int side = m_Side->GetIndex();
  const int high = m_Side->GetOwner()->m_HighSides;
  bool leftOut = side == 5;
  if (m_Terrain->IsAggressiveExport())
    leftOut = leftOut || (side == 2 && (high & 0x11) != 0) || (side == 3 && (high & 0x03) != 0);
  if ((m_ExportFlags & 1) != 0) leftOut = false;
  WriteOverlayQuad(vertices, indices, static_cast<uint32_t>(m_OverlayIndex),
                   leftOut ? kOverlayRed : kOverlayGreen);
}

int CTerrainTile::AssignOverlayIndices(int first) {
  if (m_Side != nullptr) return first;
  for (CTerrainTileSide* side : m_Sides)
    for (int f = 0; f < side->GetCount(); ++f) side->GetFaceAt(f)->m_OverlayIndex = first++;
  return first;
}

// ---- Picking ----

bool CTerrainTile::PickTriangles(const line3df& segment, float length, const vector3df& direction,
                                 const aabbox3df& segmentBox, vector3df& hit, float& bestDistance,
                                 triangle3df& triangle) const {
  vector3df p[6];
  const int count = LayoutPositions(p);
  const triangle3df halves[2] = {{p[0], p[2], p[1]},
                                 count == 6 ? triangle3df(p[3], p[5], p[4]) : triangle3df(p[3], p[0], p[2])};
  bool found = false;
  for (const triangle3df& half : halves) {
    vector3df point;
    if (!half.intersectSegment(segment, length, direction, segmentBox, point)) continue;
    const float distance = point.getDistanceFrom(segment.start);
    if (distance >= bestDistance) continue;
    bestDistance = distance;
    hit = point;
    triangle = half;
    found = true;
  }
  return found;
}

bool CTerrainTile::Pick(const line3df& segment, float length, const vector3df& direction,
                        const aabbox3df& segmentBox, vector3df& hit, float& bestDistance,
                        triangle3df& triangle) const {
  if (!m_IsReal) return false;
  bool found = PickTriangles(segment, length, direction, segmentBox, hit, bestDistance, triangle);
  if (m_Side != nullptr) return found;
  for (const CTerrainTileSide* side : m_Sides)
    for (int f = 0; f < side->GetCount(); ++f)
      if (side->GetFaceAt(f)->PickTriangles(segment, length, direction, segmentBox, hit, bestDistance,
                                            triangle))
        found = true;
  return found;
}

// ---- Corner highlight ----

int CTerrainTile::GetCornerVertexIndex(int corner, bool first) const {
  int corners[6];
  int levels[6];
  const int count = LayoutVertices(corners, levels);
  if (count == 4) {
    switch (corner) {
      case 3:
        return 0;
      case 6:
        return 1;
      case 12:
        return 2;
      default:
        return 3;
    }
  }
  if (corners[2] == 12) {
    switch (corner) {
      case 3:
        return first ? 0 : 5;
      case 6:
        return 1;
      case 12:
        return first ? 2 : 3;
      default:
        return 4;
    }
  }
  switch (corner) {
    case 3:
      return 0;
    case 6:
      return first ? 1 : 4;
    case 9:
      return first ? 2 : 3;
    default:
      return 5;
  }
}

vector3df CTerrainTile::GetVertexPosition(int corner, bool first) const {
  vector3df positions[6];
  LayoutPositions(positions);
  return positions[GetCornerVertexIndex(corner, first)];
}

void CTerrainTile::BuildCornerHighlight(STerrainLineVertex* vertices, uint32_t& vertexCount,
                                        uint16_t* indices, uint32_t& indexCount, int corner) const {
  static constexpr int kNext[16] = {0, 0, 0, 6, 0, 0, 12, 0, 0, 3, 0, 0, 9, 0, 0, 0};
  static constexpr int kPrevious[16] = {0, 0, 0, 9, 0, 0, 3, 0, 0, 12, 0, 0, 6, 0, 0, 0};
  corner &= 15;
  const int next = kNext[corner];
  const int previous = kPrevious[corner];
  if (next == 0) return;
  const bool split312 = m_Sides[2]->GetCount() > 0 && m_Side == nullptr;
  const bool split96 = !split312 && m_Sides[3]->GetCount() > 0 && m_Side == nullptr;
  const bool onDiagonal = m_HighSides != 0 && ((split312 && (corner == 3 || corner == 12)) ||
                                               (split96 && (corner == 6 || corner == 9)));
  vector3df a, a2, b, c, c2, e;
  if (onDiagonal) {
    const int other = split312 ? (corner == 3 ? 12 : 3) : (corner == 6 ? 9 : 6);
    a = GetVertexPosition(corner, true);
    a2 = GetVertexPosition(corner, false);
    const vector3df o = GetVertexPosition(other, true);
    c = (a + o) * 0.5f;
    c2 = (a2 + o) * 0.5f;
    b = (a + GetVertexPosition(next, true)) * 0.5f;
    e = (a2 + GetVertexPosition(previous, false)) * 0.5f;
  } else {
    a = a2 = GetVertexPosition(corner, true);
    c = c2 = (GetVertexPosition(3, true) + GetVertexPosition(12, true)) * 0.5f;
    b = (a + GetVertexPosition(next, true)) * 0.5f;
    e = (a + GetVertexPosition(previous, true)) * 0.5f;
  }
  const uint32_t v = vertexCount;
  const vector3df written[6] = {a, b, c, a2, c2, e};
  for (int k = 0; k < 6; ++k) vertices[v + static_cast<uint32_t>(k)].Pos = written[k];
  const uint16_t first = static_cast<uint16_t>(v);
  const uint16_t order[6] = {0, 2, 1, 3, 5, 4};
  for (int k = 0; k < 6; ++k)
    indices[indexCount + static_cast<uint32_t>(k)] = static_cast<uint16_t>(first + order[k]);
  vertexCount += 6;
  indexCount += 6;
}
