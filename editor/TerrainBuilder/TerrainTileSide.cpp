// Tile sides and cliffs: raising a tile's level on a mask of sides, keeping
// its six sides consistent, resolving sides with too many faces and linking
// face tiles to their neighbours along a cliff.
#include "TerrainBuilder/TerrainTileSide.h"

#include <algorithm>

#include "LogManager/LogManager.h"
#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainTile.h"

namespace {

// The caller owns the flag, so each kind of fault is reported once per flag. The flag is set
// before the log manager is looked up, so a fault met while there is none is not reported later.
void LogTerrainFaultOnce(bool& logged, const wxString& text) {
  if (logged) return;
  logged = true;
  if (CLogManager* log = CLogManager::GetSingleton()) log->LogError(text);
}

// Arguments a, b, s, e, g, fromDiagonal of the left and the right corner
// search of each side's faces.
constexpr int kFaceCornerSearch[6][2][6] = {
    {{1, 2, 0, 1, 2, 0}, {1, 8, 0, 4, 3, 0}}, {{2, 4, 1, 5, 3, 0}, {2, 1, 1, 0, 2, 0}},
    {{1, 2, 0, 1, 2, 1}, {4, 8, 5, 4, 2, 1}}, {{1, 8, 0, 4, 3, 1}, {4, 2, 5, 1, 3, 1}},
    {{8, 1, 4, 0, 3, 0}, {8, 4, 4, 5, 2, 0}}, {{4, 8, 5, 4, 2, 0}, {4, 2, 5, 1, 3, 0}},
};

}  // namespace

// Quadrant bits 0, 1, 2 and 3 select sides 0, 1, 5 and 4, and two adjoining sides also bring in
// the diagonal between them, 2 or 3. Quadrant 3 gives sides 0, 1 and 3, mask 11; quadrant 12 gives
// sides 3, 4 and 5, mask 56. Only one diagonal is ever added: quadrant 15 stops at the first test
// and gives 59.
int SideMaskFromBrushQuadrant(int quadrant) {
  const bool s0 = (quadrant & 1) != 0;
  const bool s5 = (quadrant & 4) != 0;
  const bool s1 = (quadrant & 2) != 0;
  const bool s4 = (quadrant & 8) != 0;
  int mask = (s0 ? 1 << 0 : 0) | (s5 ? 1 << 5 : 0) | (s1 ? 1 << 1 : 0) | (s4 ? 1 << 4 : 0);
  if (s0 && s1)
    mask |= 1 << 3;
  else if (s0 && s4)
    mask |= 1 << 2;
  else if (s5 && s1)
    mask |= 1 << 2;
  else if (s5 && s4)
    mask |= 1 << 3;
  return mask;
}

// The side starts at the owner's current level and the sign of faceCount is dropped, so -3 builds
// three faces at base, base + 1 and base + 2.
CTerrainTileSide::CTerrainTileSide(int sideIndex, int faceCount, CTerrainTile* owner)
    : m_Base(owner->GetLevel()), m_Index(sideIndex), m_Owner(owner) {
  if (faceCount != 0) {
    AddFaces(std::abs(faceCount));
    m_Count = std::abs(faceCount);
    for (int k = 0; k < m_Count; ++k) m_Faces[static_cast<size_t>(k)]->m_Level = m_Base + k;
  }
  NoteInOwner();
}

// Mirrors the base into the owner and keeps this side's bit in m_UnsettledSides. The bit is set
// while the base is out of range, an overflow is pending or the side is in the overflow list. It
// has to be called after a change to any of these, or the owner's copy goes stale.
void CTerrainTileSide::NoteInOwner() {
  if (m_Index < 0 || m_Index > 5) return;
  const bool fits = m_Base >= kMinTileLevel && m_Base <= kMaxTileLevel;
  m_Owner->m_SideBases[m_Index] = static_cast<int8_t>(fits ? m_Base : 0);
  const auto bit = static_cast<uint8_t>(1 << m_Index);
  if (!fits || m_Overflow != 0 || m_InOverflowList)
    m_Owner->m_UnsettledSides = static_cast<uint8_t>(m_Owner->m_UnsettledSides | bit);
  else
    m_Owner->m_UnsettledSides = static_cast<uint8_t>(m_Owner->m_UnsettledSides & ~bit);
}

// The side owns its faces. It must also leave the terrain's overflow list, which would otherwise
// keep a pointer to a destroyed side.
CTerrainTileSide::~CTerrainTileSide() {
  for (CTerrainTile* face : m_Faces) delete face;
  if (m_InOverflowList) m_Owner->GetTerrain()->RemoveOverflowSide(this);
}

void CTerrainTileSide::AddFaces(int n) {
  // Most sides never get a face: room is made at the first.
  if (m_Faces.capacity() == 0)
    m_Faces.reserve(static_cast<size_t>(std::max({m_Owner->GetTerrain()->GetMaxCliffLevels(), n, 0})));
  // Each new face gets the current m_Base as its level, so callers must number the faces
  // afterwards.
  for (int i = 0; i < n; ++i) m_Faces.push_back(new CTerrainTile(this, m_Base));
}

// Deletes the half-open range from..to. Both ends are clamped first, so an empty or oversized
// range does no harm to the list.
void CTerrainTileSide::RemoveFaces(int from, int to) {
  from = std::clamp(from, 0, static_cast<int>(m_Faces.size()));
  to = std::clamp(to, from, static_cast<int>(m_Faces.size()));
  for (int k = from; k < to; ++k) delete m_Faces[static_cast<size_t>(k)];
  m_Faces.erase(m_Faces.begin() + from, m_Faces.begin() + to);
}

// Gives the side count faces starting at level base, so its top becomes base + count. Returns true
// only if the base or the count changed, which SetSide uses to decide which tiles to mark dirty.
bool CTerrainTileSide::SetLevels(int base, int count) {
  if (!m_Owner->IsReal() || m_Owner->IsFace()) return false;
  CTerrain* terrain = m_Owner->GetTerrain();
  const int maximum = terrain->GetMaxCliffLevels();
  if (count > maximum) {
    // The excess is recorded but not cut off: with a maximum of 5, a count of 7 stores an overflow
    // of 2 and still gets seven faces until ResolveOverflow runs. The cap at 127 keeps the value
    // within int8_t.
    m_Overflow = static_cast<int8_t>(std::min(count - maximum, 127));
    if (!m_InOverflowList) terrain->AddOverflowSide(this);
  } else {
    m_Overflow = 0;
    if (m_InOverflowList) terrain->RemoveOverflowSide(this);
  }
  // The overflow state may have changed even when base and count have not, and the early return
  // below would skip the second call, which stores the new base.
  NoteInOwner();
  // The undo record is requested before faces are deleted or the base moves, while the old levels
  // are still in place.
  if (count != m_Count || base != m_Base) m_Owner->RecordUndo(TILE_RECORD_LEVELS | TILE_RECORD_ROTATED_LAYERS);
  if (m_Count > count)
    RemoveFaces(count, m_Count);
  else if (m_Count < count)
    AddFaces(count - m_Count);
  else if (base == m_Base)
    return false;
  m_Count = count;
  m_Base = base;
  NoteInOwner();
  CTile* cliff = terrain->GetCliffTile();
  for (int k = 0; k < m_Count; ++k) {
    CTerrainTile* face = m_Faces[static_cast<size_t>(k)];
    // All faces are renumbered, not just the new ones, because a moved base shifts the kept faces
    // too.
    face->m_Level = base + k;
    if (cliff != nullptr) face->PaintLayer(cliff, 15, 0);
  }
  // A bit in m_SideMask stands for a side with at least one face; ClearSides and LinkAllSideFaces
  // use it to skip work.
  if (m_Count != 0)
    m_Owner->m_SideMask = static_cast<uint8_t>(m_Owner->m_SideMask | 1 << m_Index);
  else
    m_Owner->m_SideMask = static_cast<uint8_t>(m_Owner->m_SideMask & ~(1 << m_Index));
  return true;
}

// Brings a side that is too high back to the maximum, either by raising the ground at its foot or
// by lowering its top. With base 0, seven faces and a maximum of 5, raising puts the foot at 2 and
// lowering puts the top at 5; both leave five faces.
void CTerrainTileSide::ResolveOverflow(bool raiseLower) {
  CTerrain* terrain = m_Owner->GetTerrain();
  const bool diagonal = m_Index == 2 || m_Index == 3;
  if (m_Overflow > 0 && raiseLower) {
    const int level = GetTop() - terrain->GetMaxCliffLevels();
    if (diagonal) {
      // On a diagonal both the foot and the top belong to this tile, so the sides that are not
      // high are raised, along with this diagonal but without the opposite one.
      m_Owner->RaiseCliffs(~m_Owner->m_HighSides & 0x3F & ~(1 << (5 - m_Index)), level);
    } else {
      CTerrainTile* neighbour = m_Owner->GetSideNeighbour(m_Index);
      // Masks 11 (sides 0, 1, 3) and 52 (sides 2, 4, 5) are the two halves of a tile; together
      // they cover all six sides once, so the whole neighbour moves.
      neighbour->RaiseCliffs(11, level);
      neighbour->RaiseCliffs(52, level);
    }
    m_Overflow = 0;
  } else if (m_Overflow > 0) {
    const int level = GetTop() - m_Overflow;
    if (diagonal) {
      m_Owner->RaiseCliffs(m_Owner->m_HighSides | 1 << m_Index, level);
    } else {
      m_Owner->RaiseCliffs(11, level);
      m_Owner->RaiseCliffs(52, level);
    }
    m_Overflow = 0;
  }
  NoteInOwner();
  if (m_InOverflowList) terrain->RemoveOverflowSide(this);
}

// Sets the top of one side to a level and adjusts the side facing it, numbered 5 - side, so that
// the faces between the two heights stand on the higher one. Returns true if either side changed.
bool CTerrainTile::SetSide(int side, int level, int mask) {
  if (!m_IsReal || m_Side != nullptr || side < 0 || side > 5) return false;
  CTerrainTileSide* own = m_Sides[side];
  CTerrainTileSide* opposite = m_Sides[5 - side];
  CTerrainTile* n = GetSideNeighbour(side);
  bool ownChanged = false;
  bool otherChanged = false;
  // The tile is its own neighbour here, so both heights lie within it. This branch rewrites just
  // the side that carries the faces, or either one when neither has any.
  if (n == this && (own->GetCount() != 0 || opposite->GetCount() == 0)) {
    int low;
    int high;
    // The mask misses the high sides, so the level is taken for the other part and the present top
    // is kept if it is higher. With a top of 2 and a level of 1, the side becomes base 1 with one
    // face.
    if ((mask & m_HighSides) == 0) {
      low = std::min(own->GetTop(), level);
      high = std::max(own->GetTop(), level);
    } else {
      // The high part itself is being moved. With own top 2 and opposite top 0, level 3 gives base
      // 0 and three faces, while level -1 gives base -1 and one face, as the part that was low is
      // now the higher.
      high = std::max(level, std::min(own->GetTop(), opposite->GetTop()));
      low = std::min(opposite->GetTop(), level);
    }
    ownChanged = own->SetLevels(low, high - low);
  } else {
    int d;
    if (n != this) {
      d = n->m_Sides[5 - side]->GetTop();
    } else {
      d = level;
      level = std::max(level, own->GetTop());
    }
    const int low = std::min(d, level);
    // Both sides share the lower height as base, so at most one of them has faces. With level 3
    // against a neighbour's top of 1, this side gets base 1 and two faces, the other base 1 and
    // none.
    ownChanged = own->SetLevels(low, level - low);
    otherChanged = n->m_Sides[5 - side]->SetLevels(low, d - low);
  }
  if (ownChanged) MarkDirty();
  if (otherChanged) n->MarkDirty();
  return ownChanged || otherChanged;
}

// Sets the masked sides to a level, then restores consistency here and in the eight surrounding
// tiles. The result is true only if something changed and the level is not below the tile's old
// level or the old top of a masked outer side, so a successful lowering returns false.
bool CTerrainTile::RaiseCliffs(int sideMask, int level) {
  static bool loggedFace = false;
  static bool loggedLevel = false;
  if (m_Side != nullptr) {
    LogTerrainFaultOnce(loggedFace, L"Terrain: can't put cliffs on cliffs... for now? :D");
    return false;
  }
  if (!m_IsReal) return false;
  if (!IsTileLevel(level)) {
    LogTerrainFaultOnce(loggedLevel, wxString::Format(L"Terrain: cliff level %d is outside -10..9; ignored.", level));
    return false;
  }
  const int old = m_Level;
  int highest = old;
  bool changed = false;
  for (int i = 0; i < 6; ++i) {
    if ((sideMask >> i & 1) == 0) continue;
    // The top is read before SetSide overwrites it. Diagonals 2 and 3 are left out of the
    // comparison, and also out of the mask passed on, which is tested against the high sides.
    if (i != 2 && i != 3) highest = std::max(highest, m_Sides[i]->GetTop());
    changed |= SetSide(i, level, sideMask & 0xF3);
  }
  if (!changed) return false;
  NormaliseSides();
  // SetSide has also written to the facing sides of neighbours, so their levels and diagonals must
  // be brought into line as well.
  for (int direction : {1, 3, 2, 6, 4, 12, 8, 9}) GetNeighbour(direction)->NormaliseSides();
  auto top = [this](int side) { return m_Sides[side]->GetTop(); };
  // Opposite outer sides are compared in pairs, 0 with 5 and 1 with 4, and the higher of each is
  // flagged. Equal tops flag neither, so a flat tile ends with 0.
  uint8_t high = 0;
  if (top(0) > top(5))
    high |= 0x01;
  else if (top(0) < top(5))
    high |= 0x20;
  if (top(1) > top(4))
    high |= 0x02;
  else if (top(1) < top(4))
    high |= 0x10;
  m_HighSides = high;
  // NormaliseSides may have moved the tile to another level, in which case both the level it left
  // and the one it joined are rebuilt.
  if (m_Level != old) {
    RebuildLevelOffsets(old, old, false);
    RebuildLevelOffsets(m_Level, m_Level, false);
  }
  m_CliffsNotLower = level - highest >= 0 ? 1 : 0;
  return m_CliffsNotLower != 0;
}

// Makes the two diagonals share a base, pulls the lowest and highest outer sides to the diagonal
// tops, and takes the tile's level from the lowest outer side.
void CTerrainTile::NormaliseSides() {
  if (!m_IsReal || m_Side != nullptr) return;
  auto top = [this](int side) { return m_Sides[side]->GetTop(); };
  // Only one diagonal may carry faces. The other is flattened onto its base, and side 2 wins if
  // both have some.
  if (m_Sides[2]->GetCount() != 0)
    m_Sides[3]->SetLevels(m_Sides[2]->GetBase(), 0);
  else if (m_Sides[3]->GetCount() != 0)
    m_Sides[2]->SetLevels(m_Sides[3]->GetBase(), 0);
  int low = 0;
  int high = 0;
  for (int edge : {1, 5, 4}) {
    if (top(edge) < top(low))
      low = edge;
    else if (top(edge) > top(high))
      high = edge;
  }
  const int d = top(3) < top(2) ? 3 : 2;
  const int o = 5 - d;
  // Outer sides may not reach beyond the diagonals: the lowest is lifted to the lower diagonal top
  // and the highest is cut to the upper one.
  if (top(low) < top(d)) SetSide(low, top(d), 0);
  if (top(high) > top(o)) SetSide(high, top(o), 0);
  if (top(0) == top(1) && top(1) == top(4) && top(4) == top(5)) m_Sides[d]->SetLevels(top(o), 0);
  m_Level = top(low);
}

void CTerrainTile::ReapplyCliffs() {
  if (!m_IsReal || m_Side != nullptr) return;
  if (m_HighSides == 0) {
    RaiseCliffs(11, m_Level);
    RaiseCliffs(52, m_Level);
    return;
  }
  // The diagonal, both heights and both masks are read before the first RaiseCliffs call, since
  // that call rewrites them.
  const int k = m_Sides[3]->GetCount() != 0 ? 3 : 2;
  const int h = m_Sides[k]->GetTop();
  const int g = m_Level;
  const int high = m_HighSides;
  const int sides = m_SideMask;
  // The high part goes first to the diagonal's top, then the rest to the tile's level. With high
  // sides 0 and 1 and faces on side 3, the masks are 11 and 56; side 3 is in both, as it joins the
  // two heights.
  RaiseCliffs((sides & 0x0C) | high, h);
  RaiseCliffs(~(high | 1 << (5 - k)) & 0x3F, g);
}

void CTerrainTile::ClearSides(int mask) {
  if (m_Side != nullptr || (m_SideMask & mask) == 0) return;
  for (int i = 0; i < 6; ++i)
    if ((mask >> i & 1) != 0) m_Sides[i]->SetLevels(0, 0);
}

void CTerrainTile::ReleaseSides() {
  if (m_Side != nullptr) return;
  ClearSides(63);
  for (CTerrainTileSide*& side : m_Sides) {
    // The destructor runs in place without releasing the side's own memory. Clearing the pointer
    // keeps a second call from destroying the side again.
    if (side != nullptr) side->~CTerrainTileSide();
    side = nullptr;
  }
}

// Levels run from the base up to, but not including, the top: with base 1 and two faces, levels 1
// and 2 give a face and 3 gives null. A tile that is not real returns itself, which ends a corner
// search there.
CTerrainTile* CTerrainTile::GetFace(int side, int level) {
  if (!m_IsReal) return this;
  if (m_Side != nullptr || side < 0 || side > 5) return nullptr;
  const CTerrainTileSide* s = m_Sides[side];
  if (level < s->GetBase() || level >= s->GetTop()) return nullptr;
  return s->GetFaceAt(level - s->GetBase());
}

// A search may cross a side only while the level is not above its base, nor above the base of the
// facing side on a real neighbour.
bool CTerrainTile::IsSideOpenAt(int side, int level) const {
  if (!m_IsReal) return true;
  if (m_Side != nullptr || side < 0 || side > 5) return false;
  if (level > m_Sides[side]->GetBase()) return false;
  const CTerrainTile* n = GetSideNeighbour(side);
  if (n != this && n->IsReal() && level > n->m_Sides[5 - side]->GetBase()) return false;
  return true;
}

// Looks for the face that continues a cliff around the corner shared by this tile and its
// neighbours in directions a, b and a | b. The order of the tests matters, as the first face met
// is returned, and each next tile is entered only if the side in between is open.
CTerrainTile* CTerrainTile::FindFaceAcrossCorner(int a, int b, int s, int e, int g, int level, int fromDiagonal) {
  static bool loggedMissing = false;
  const int d = 5 - g;
  const int f = 5 - s;
  CTerrainTile* na = GetNeighbour(a);
  CTerrainTile* nb = GetNeighbour(b);
  CTerrainTile* nab = GetNeighbour(a | b);
  if (CTerrainTile* face = GetFace(fromDiagonal != 0 ? s : g, level)) return face;
  if (CTerrainTile* face = GetFace(e, level)) return face;
  if (IsSideOpenAt(e, level)) {
    if (CTerrainTile* face = nb->GetFace(d, level)) return face;
    if (CTerrainTile* face = nb->GetFace(s, level)) return face;
    if (nb->IsSideOpenAt(s, level)) {
      if (CTerrainTile* face = nab->GetFace(g, level)) return face;
      if (CTerrainTile* face = nab->GetFace(5 - e, level)) return face;
      if (nab->IsSideOpenAt(f, level)) {
        if (CTerrainTile* face = na->GetFace(d, level)) return face;
        if (fromDiagonal != 0)
          if (CTerrainTile* face = na->GetFace(f, level)) return face;
      }
    }
  }
  // A diagonal face can be continued either way round the corner, so the walk is repeated in the
  // opposite sense, through na first.
  if (fromDiagonal != 0 && IsSideOpenAt(s, level)) {
    if (CTerrainTile* face = na->GetFace(d, level)) return face;
    if (CTerrainTile* face = na->GetFace(e, level)) return face;
    if (na->IsSideOpenAt(e, level)) {
      if (CTerrainTile* face = nab->GetFace(g, level)) return face;
      if (CTerrainTile* face = nab->GetFace(f, level)) return face;
      if (nab->IsSideOpenAt(f, level)) {
        if (CTerrainTile* face = nb->GetFace(d, level)) return face;
        if (CTerrainTile* face = nb->GetFace(5 - e, level)) return face;
      }
    }
  }
  LogTerrainFaultOnce(loggedMissing,
                      wxString::Format(L"Terrain: no cliff face continues the cliff of tile (%d, %d) at level %d.",
                                       m_Column, m_Row, level));
  return nullptr;
}

// Links the faces of one side as a column: slot 4 points down, slot 1 up, and slots 0 and 5 along
// the cliff. With two faces, the lower links down to the tile at the foot and the upper links up
// to this tile.
void CTerrainTile::LinkSideFaces(int side) {
  if (!m_IsReal || m_Side != nullptr || side < 0 || side > 5) return;
  CTerrainTileSide* s = m_Sides[side];
  CTerrainTile* below = side == 2 || side == 3 ? this : GetSideNeighbour(side);
  int left = 0;
  int right = 5;
  // A diagonal can face either way depending on which part is high, so left and right change
  // places for one of the two cases.
  if ((side == 2 && (m_HighSides & 0x11) != 0) || (side == 3 && (m_HighSides & 0x30) != 0)) std::swap(left, right);
  for (int k = 0; k < s->GetCount(); ++k) {
    CTerrainTile* face = s->GetFaceAt(k);
    face->m_Neighbours[4] = below;
    below = face;
    face->m_Neighbours[1] = k + 1 < s->GetCount() ? s->GetFaceAt(k + 1) : this;
    const int level = face->m_Level;
    const int* l = kFaceCornerSearch[side][0];
    const int* r = kFaceCornerSearch[side][1];
    face->m_Neighbours[left] = FindFaceAcrossCorner(l[0], l[1], l[2], l[3], l[4], level, l[5]);
    face->m_Neighbours[right] = FindFaceAcrossCorner(r[0], r[1], r[2], r[3], r[4], level, r[5]);
  }
}

void CTerrainTile::LinkAllSideFaces() {
  if (!m_IsReal || m_Side != nullptr) return;
  // A side without faces has nothing to link.
  for (int i = 0; i < 6; ++i)
    if ((m_SideMask >> i & 1) != 0) LinkSideFaces(i);
}

// Corner searches of the eight surrounding tiles can end on faces of this tile, so their links are
// rebuilt along with its own.
void CTerrainTile::RelinkFaces() {
  if (!m_IsReal || m_Side != nullptr) return;
  LinkAllSideFaces();
  for (int direction : {1, 3, 2, 6, 4, 12, 8, 9}) GetNeighbour(direction)->LinkAllSideFaces();
}
