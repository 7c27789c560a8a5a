// Terrain tiles: grid and corner conventions, levels and their offsets,
// ramps, dirty marking and undo recording.
#include "TerrainBuilder/TerrainTile.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <random>

#include "IO/MemoryStream.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainTileSide.h"

using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// (dx, dy) of each direction code; the neighbour is cell [c + dx][r - dy].
// Codes that name no direction behave as 0.
constexpr signed char kTileDirections[16][2] = {
    {0, 0}, {-1, 0}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {1, -1}, {0, 0},
    {0, 1}, {-1, 1}, {0, 0},  {0, 0},   {1, 1}, {0, 0}, {0, 0},  {0, 0},
};

// Owner directions of a face's left and right corners by side, then a ground
// tile's lower and upper corners.
constexpr int kTileCornerOwners[16] = {0, 8, 4, 0, 12, 0, 8, 4, 8, 12, 12, 4, 8, 12, 0, 4};

struct STerrainJitter {
  std::mt19937 engine{5489u};
};

// One engine serves the whole program and is made at the first draw, so the offsets a tile gets
// depend on how many draws came before it.
STerrainJitter& TerrainJitterState() {
  static STerrainJitter state;
  return state;
}

}  // namespace

// The value std::uniform_real_distribution<float>(-4.5, 4.5) gives for one
// draw of the engine, without the logarithm the standard library works out
// again at every call.
float NextTerrainJitter() {
  // The engine's 32-bit draw is scaled to 0..1. The largest draws round up to exactly 1.0 as a
  // float, so they are replaced by the next float below, which keeps the result under 4.5. A draw
  // of 2147483648 gives 0.5 * 9 - 4.5 = 0.
  const float canonical = static_cast<float>(TerrainJitterState().engine()) / 4294967296.0f;
  return (canonical < 1.0f ? canonical : std::nextafter(1.0f, 0.0f)) * 9.0f - 4.5f;
}

// Seeding with the engine's starting value makes the following draws repeat the sequence of a
// fresh start.
void ResetTerrainJitter() { TerrainJitterState().engine.seed(5489u); }

// Makes a ground tile. Its six sides are built by placement new in m_SideStore, so they must be
// destroyed by explicit destructor calls and not with delete.
CTerrainTile::CTerrainTile(CTerrain* terrain, int column, int row, bool isReal)
    : m_Terrain(terrain), m_IsReal(isReal ? 1 : 0), m_Column(column), m_Row(row) {
  for (SColor& colour : m_LevelColours) colour = SColor(255, 255, 255, 255);
  for (int i = 0; i < 6; ++i) m_Sides[i] = new (&m_SideStore[i].side) CTerrainTileSide(i, 0, this);
}

// Makes a cliff face, which takes its cell from the ground tile that owns the side. Both queue
// flags start set although the face is in neither list, so MarkDirty does nothing for it until the
// flags are cleared; ForceMarkDirty lists it regardless.
CTerrainTile::CTerrainTile(CTerrainTileSide* side, int level)
    : m_Terrain(side->GetOwner()->m_Terrain),
      m_Side(side),
      m_QueuedForRebuild(1),
      m_QueuedForGrid(1),
      m_IsReal(1),
      m_Column(side->GetOwner()->m_Column),
      m_Row(side->GetOwner()->m_Row),
      m_Level(level) {}

// A slot still held goes back to the terrain's pool, so the terrain and its pool must outlive the
// tile.
CTerrainTile::~CTerrainTile() {
  ReleaseSides();
  LeaveRenderList();
  if (m_IsReal && m_PoolSlot != nullptr) m_Terrain->GetTilePool()->Release(m_PoolSlot);
  m_VertexBase = 0;
}

// Left edge of the cell, with the terrain centred on 0. At width 64 and tile size 2, column 1
// starts at -64 and column 33 at 0.
float CTerrainTile::GetOriginX() const {
  return static_cast<float>(m_Column - 1 - m_Terrain->GetWidth() / 2) * m_Terrain->GetTileSize();
}

// Upper edge of the cell, since a tile's own corner is its upper left one. At height 64 and tile
// size 2, row 1 gives -62, and its lower edge at -64 is reached through direction 8.
float CTerrainTile::GetOriginY() const {
  return static_cast<float>(m_Row - m_Terrain->GetHeight() / 2) * m_Terrain->GetTileSize();
}

// A tile that is not real is its own neighbour, so chained lookups end there. Callers in this file
// use the result without a null test, so GetTile has to return a tile for cells beyond the border
// too.
CTerrainTile* CTerrainTile::GetNeighbour(int direction) const {
  if (!m_IsReal) return const_cast<CTerrainTile*>(this);
  const signed char* d = kTileDirections[direction & 15];
  return m_Terrain->GetTile(m_Column + d[0], m_Row - d[1]);
}

// Sides 0, 1, 4 and 5 are the left, upper, lower and right edges. Sides 2 and 3 run diagonally
// through the cell and have no tile behind them, so they give the tile itself.
CTerrainTile* CTerrainTile::GetSideNeighbour(int side) const {
  switch (side) {
    case 0:
      return GetNeighbour(1);
    case 1:
      return GetNeighbour(2);
    case 4:
      return GetNeighbour(8);
    case 5:
      return GetNeighbour(4);
    default:
      return const_cast<CTerrainTile*>(this);
  }
}

// Keeps a snapshot of the grid, which must be taken again once tiles have moved. For a real tile
// the diagonal slots 2 and 3 become null, because GetSideNeighbour returns the tile itself there.
void CTerrainTile::CacheNeighbours() {
  for (int i = 0; i < 6; ++i) {
    if (!m_IsReal) {
      m_Neighbours[i] = this;
      continue;
    }
    CTerrainTile* n = GetSideNeighbour(i);
    m_Neighbours[i] = n == this ? nullptr : n;
  }
}

// Diagonals take two steps through the cache: direction 9 goes left by slot 0, then down by that
// tile's slot 4. The neighbour's cache must therefore be filled as well. Unlike GetNeighbour, this
// can return null, and does so for direction 0 on a real tile.
CTerrainTile* CTerrainTile::GetCachedNeighbour(int direction) const {
  if (!m_IsReal) return const_cast<CTerrainTile*>(this);
  auto via = [](CTerrainTile* tile, int slot) { return tile != nullptr ? tile->m_Neighbours[slot] : nullptr; };
  switch (direction) {
    case 1:
      return m_Neighbours[0];
    case 2:
      return m_Neighbours[1];
    case 4:
      return m_Neighbours[5];
    case 8:
      return m_Neighbours[4];
    case 3:
      return via(m_Neighbours[0], 1);
    case 6:
      return via(m_Neighbours[5], 1);
    case 9:
      return via(m_Neighbours[0], 4);
    case 12:
      return via(m_Neighbours[5], 4);
    default:
      return nullptr;
  }
}

float* CTerrainTile::GetHeightCell(int direction) const {
  if (!m_IsReal) return m_Terrain->GetHeightCell(0, 0);
  const signed char* d = kTileDirections[direction & 15];
  return m_Terrain->GetHeightCell(m_Column + d[0], m_Row - d[1]);
}

// Position relative to the cell's origin, with the stored ground height as Z. At tile size 2,
// direction 12 gives X 2 and Y -2, the lower right corner.
vector3df CTerrainTile::GetCornerBase(int direction) const {
  if (!m_IsReal) return vector3df(0, 0, 0);
  const signed char* d = kTileDirections[direction & 15];
  const float s = m_Terrain->GetTileSize();
  return vector3df(static_cast<float>(d[0]) * s, static_cast<float>(-d[1]) * s, *GetHeightCell(direction));
}

// The offset lives in the tile that owns the corner, so a write through this pointer moves the
// corner for the tiles that share it. An owner that is not real gives its level 0 entry whatever
// level is asked for.
vector3df* CTerrainTile::GetLevelOffset(int direction, int level) const {
  CTerrainTile* owner = GetNeighbour(direction);
  if (!owner->m_IsReal) return &owner->m_LevelOffsets[-kMinTileLevel];
  return &owner->m_LevelOffsets[LevelIndex(level)];
}

SColor* CTerrainTile::GetLevelColour(int direction, int level) const {
  CTerrainTile* owner = GetNeighbour(direction);
  if (!owner->m_IsReal) return &owner->m_LevelColours[-kMinTileLevel];
  return &owner->m_LevelColours[LevelIndex(level)];
}

// Bit 4 of the corner code means right and bit 2 means upper; bit 8 is ignored.
int CTerrainTile::GetCornerOwnerDirection(int corner) const {
  bool right = (corner & ~0xA) == 4;
  if (m_Side != nullptr) {
    const int side = m_Side->GetIndex();
    const int high = m_Side->GetOwner()->m_HighSides;
    // A diagonal face has to be seen from its low side, so left and right swap when the high sides
    // lie where the viewer would otherwise stand. On side 2, corner 4 normally belongs to
    // direction 0; with side 1 or 5 high it belongs to direction 12.
    if ((side == 2 && (high & 0x22) != 0) || (side == 3 && (high & 0x30) != 0)) right = !right;
    return kTileCornerOwners[side * 2 + (right ? 1 : 0)];
  }
  return (corner & 2) != 0 ? kTileCornerOwners[14 + (right ? 1 : 0)] : kTileCornerOwners[12 + (right ? 1 : 0)];
}

// A face spans one level: at level 3 its lower corners use the offsets of level 3 and its upper
// corners those of level 4. A ground tile uses its own level for all corners.
int CTerrainTile::CornerLevel(int corner) const {
  return m_Side != nullptr && (corner & 2) != 0 ? m_Level + 1 : m_Level;
}

vector3df CTerrainTile::GetCornerLevelOffset(int corner) const {
  return *GetLevelOffset(GetCornerOwnerDirection(corner), CornerLevel(corner));
}

SColor CTerrainTile::GetCornerColour(int corner) const {
  if (!m_IsReal) return m_LevelColours[-kMinTileLevel];
  const int direction = GetCornerOwnerDirection(corner);
  int level = m_Level;
  if (m_Side != nullptr) {
    level = CornerLevel(corner);
  } else {
    // Each mask holds the bits of the two edges that meet at the corner, such as 1 and 5 for the
    // upper right. If one of them is high, the ground corner takes the colour of the level above,
    // while its position still uses the tile's own level.
    const int mask = direction == 0 ? 0x03 : direction == 4 ? 0x22 : direction == 8 ? 0x11 : 0x30;
    if ((m_HighSides & mask) != 0) ++level;
  }
  return *GetLevelColour(direction, level);
}

vector3df CTerrainTile::GetCornerPosition(int corner, bool withLevel) const {
  if (!m_IsReal) return vector3df(0, 0, 0);
  const int direction = GetCornerOwnerDirection(corner);
  vector3df position = vector3df(GetOriginX(), GetOriginY(), 0) + GetCornerBase(direction);
  // The offset's Z already contains the level's height, so the sum is the final position. Without
  // it the result is the plain grid corner at its stored ground height.
  if (withLevel) position += *GetLevelOffset(direction, CornerLevel(corner));
  return position;
}

void CTerrainTile::RebuildLevelOffsets(int fromLevel, int toLevel, bool straighten) {
  if (!m_IsReal || m_Side != nullptr) return;
  // The offsets rebuilt are the own corner's: all twenty are saved, since the
  // corner's level range may not cover the levels asked for.
  RecordUndo(TILE_RECORD_OFFSETS);
  const float h = m_Terrain->GetCliffHeight();
  // The jitter lies between -4.5 and 4.5, so a corner shifts by at most 0.18 of a tile.
  const float q = m_Terrain->GetTileSize() / 25.0f;
  // Levels without an offset (a ramp topped at 9 reaches 10) are skipped.
  for (int level = std::max(fromLevel, kMinTileLevel); level <= std::min(toLevel, kMaxTileLevel); ++level) {
    vector3df& offset = m_LevelOffsets[level - kMinTileLevel];
    const float height = static_cast<float>(level) * h;
    // Levels from the ramp's foot to one above its top collapse to the height of the foot, without
    // sideways shift. With a ramp from 1 to 2 and a cliff height of 100, levels 1, 2 and 3 all get
    // Z 100.
    if (m_RampLow <= level && level <= m_RampHigh + 1) {
      offset.set(0, 0, static_cast<float>(m_RampLow) * h);
    } else if (level == m_Level) {
      offset.set(0, 0, height);
    } else if (straighten) {
      offset.set(q, q, height + q);
    } else {
      // The draws are named so that their order is fixed: first Z, then Y, then X. Reordering
      // them, or drawing in the other branches, would change the offsets that follow from the same
      // seed.
      const float e = NextTerrainJitter();
      const float f = NextTerrainJitter();
      const float g = NextTerrainJitter();
      offset.set(q * g, q * f, height + q * e);
    }
  }
  // Must follow the loop, which would otherwise overwrite the smoothed Z.
  SmoothRampCorner();
  ReportHeights();
  MarkDirty();
  // The left, upper and upper left neighbours share the corner just changed, so their geometry is
  // stale too.
  GetNeighbour(1)->MarkDirty();
  GetNeighbour(2)->MarkDirty();
  GetNeighbour(3)->MarkDirty();
}

void CTerrainTile::SetRamp(int low, int high) {
  if (!m_IsReal || m_Side != nullptr) return;
  // The ramp is part of the levels' record: saved before it changes, so
  // that an undone stroke takes the ramp back too.
  RecordUndo(TILE_RECORD_LEVELS);
  m_RampLow = low;
  m_RampHigh = high;
  RebuildLevelOffsets(low, high, false);
}

void CTerrainTile::ClearRamp() {
  if (!m_IsReal || m_Side != nullptr) return;
  const int low = m_RampLow;
  const int high = m_RampHigh;
  if (low != NO_RAMP) RecordUndo(TILE_RECORD_LEVELS);
  // The fields are cleared before the rebuild so that the loop no longer takes the ramp branch.
  // The range reaches one above the old top because the ramp had flattened that level as well.
  m_RampLow = NO_RAMP;
  m_RampHigh = NO_RAMP;
  if (low != NO_RAMP) RebuildLevelOffsets(low, high + 1, false);
}

void CTerrainTile::SmoothRampCorner() {
  if (!m_IsReal || m_Side != nullptr) return;
  // p lies above, q to the left, r diagonally between them, s below and t to the right.
  CTerrainTile* p = GetSideNeighbour(1);
  CTerrainTile* q = GetSideNeighbour(0);
  CTerrainTile* r = p->GetSideNeighbour(0);
  CTerrainTile* s = GetSideNeighbour(4);
  CTerrainTile* t = GetSideNeighbour(5);
  auto ramps = [](const CTerrainTile* x, const CTerrainTile* y) { return x->HasRamp() && y->HasRamp(); };
  // Goes on only if two neighbours that follow each other around the tile, such as left and below,
  // both have ramps.
  if (!ramps(q, s) && !ramps(q, p) && !ramps(p, t) && !ramps(t, s)) return;
  auto top = [](const CTerrainTile* tile, int side) { return tile->m_Sides[side]->GetTop(); };
  // Eight sides end at the own corner, two from each of the four tiles around it. They must agree
  // on one top level, or there is no single height to smooth.
  const int a = top(p, 0);
  if (a != top(p, 4) || a != top(this, 1) || a != top(this, 0) || a != top(r, 5) || a != top(r, 4) ||
      a != top(q, 1) || a != top(q, 5))
    return;
  if (a != q->m_RampHigh && a != s->m_RampHigh && a != t->m_RampHigh && a != p->m_RampHigh) return;
  if (!IsTileLevel(a)) return;
  const int i = a - kMinTileLevel;
  // Only Z becomes the mean of the four neighbours' values at that level; X and Y stay. Heights of
  // 100, 100, 200 and 200 give 150.
  m_LevelOffsets[i].Z =
      (q->m_LevelOffsets[i].Z + (s->m_LevelOffsets[i].Z + (p->m_LevelOffsets[i].Z + t->m_LevelOffsets[i].Z))) / 4.0f;
}

void CTerrainTile::ReportHeights() {
  if (!m_IsReal || m_Side != nullptr) return;
  const float h = m_Terrain->GetCliffHeight();
  m_Terrain->ExtendHeightRange(this, static_cast<float>(m_Level) * h);
  if (m_SideMask == 0) return;
  for (const CTerrainTileSide* side : m_Sides) {
    if (side->GetCount() == 0) continue;
    m_Terrain->ExtendHeightRange(this, static_cast<float>(side->GetTop()) * h);
    m_Terrain->ExtendHeightRange(this, static_cast<float>(side->GetBase()) * h);
    break;
  }
}

// The flag keeps a tile from being listed twice. Whoever takes the tile off the list must clear
// it, or later changes are not queued.
void CTerrainTile::QueueForRebuild() {
  if (m_QueuedForRebuild || !m_IsReal) return;
  m_Terrain->AddToRebuildList(this);
  m_QueuedForRebuild = 1;
}

void CTerrainTile::QueueForGrid() {
  if (m_QueuedForGrid || !m_IsReal) return;
  m_Terrain->AddToGridList(this);
  m_QueuedForGrid = 1;
}

void CTerrainTile::MarkDirty() {
  if (!m_IsReal) return;
  QueueForRebuild();
  QueueForGrid();
}

void CTerrainTile::ForceMarkDirty() {
  if (!m_IsReal) return;
  m_Terrain->AddToRebuildList(this);
  m_Terrain->AddToGridList(this);
  m_QueuedForRebuild = 1;
  m_QueuedForGrid = 1;
}

// A face starts from its ground tile, because neighbours are marked as ground tiles.
void CTerrainTile::MarkNeighbourhoodDirty() {
  if (!m_IsReal) return;
  CTerrainTile* ground = m_Side != nullptr ? m_Side->GetOwner() : this;
  ground->MarkDirty();
  for (int direction : {1, 2, 3, 4, 8, 9, 12, 6}) ground->GetNeighbour(direction)->MarkDirty();
}

void CTerrainTile::InvalidateGeometry() {
  // The pool was resized: every slot is free again.
  m_PoolSlot = nullptr;
  m_VertexBase = 0;
  m_Vertices = nullptr;
  // The flags may still be set from before, so the plain MarkDirty could leave the tile out of the
  // lists.
  ForceMarkDirty();
  if (m_Side != nullptr || m_SideMask == 0) return;
  for (CTerrainTileSide* side : m_Sides)
    for (int k = 0; k < side->GetCount(); ++k) side->GetFaceAt(k)->InvalidateGeometry();
}

void CTerrainTile::SetPosition(int column, int row) {
  m_Column = column;
  m_Row = row;
  m_Vertices = nullptr;
  if (m_Side != nullptr) return;
  for (CTerrainTileSide* side : m_Sides)
    for (int k = 0; k < side->GetCount(); ++k) side->GetFaceAt(k)->SetPosition(column, row);
}

// Call this before the change, since the tile is written as it stands.
void CTerrainTile::RecordUndo(uint32_t flags) {
  if (!m_IsReal || !m_Terrain->CanRecordTileUndo()) return;
  // Only kinds of data not saved yet are written, so the first state wins: with flag 1 already
  // held, a request for 3 writes just 2. A later call with a new kind passes the same tile to
  // AddUndoTile again.
  const uint32_t added = flags & ~static_cast<uint32_t>(m_UndoFlags);
  if (added == 0) return;
  m_UndoFlags |= static_cast<int32_t>(flags);
  m_Terrain->AddUndoTile(this);
  if (m_Terrain->GetUndoStream() == nullptr) m_Terrain->BeginUndoRecord(added);
  Write(*m_Terrain->GetUndoStream(), added);
}

int CTerrainTile::GetTopLevel() const {
  int top = m_Level;
  if (m_Side != nullptr || m_SideMask == 0) return top;
  for (const CTerrainTileSide* side : m_Sides)
    if (side->GetCount() != 0) top = std::max(top, side->GetTop());
  return top;
}

// For the highest level the neighbours count with their cliff tops, for the lowest with their
// ground levels; the tile itself counts with its ground level in both. With own level 2 and
// neighbours at 1, 3 and 3, one of them topped at 5, the results are 5 and 1.
int CTerrainTile::RangeOver(int d0, int d1, int d2, bool highest) const {
  int value = m_Level;
  for (int direction : {d0, d1, d2}) {
    const CTerrainTile* n = GetNeighbour(direction);
    value = highest ? std::max(value, n->GetTopLevel()) : std::min(value, n->m_Level);
  }
  return value;
}

// Directions 1, 2 and 3 are the tiles that share the upper left corner with this one.
int CTerrainTile::GetMinCornerLevel() const { return RangeOver(1, 2, 3, false); }
int CTerrainTile::GetMaxCornerLevel() const { return RangeOver(1, 2, 3, true); }
// Directions 1, 8 and 9 share the lower left corner.
int CTerrainTile::GetMinLowerCornerLevel() const { return RangeOver(1, 8, 9, false); }
int CTerrainTile::GetMaxLowerCornerLevel() const { return RangeOver(1, 8, 9, true); }
