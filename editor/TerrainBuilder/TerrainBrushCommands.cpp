// The twelve brush commands and their registry.
#include "TerrainBuilder/TerrainBrushCommands.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainBrush.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"

using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// Implements the terrain editor's brush tools as specializations of one command template, selected
// by number. Apart from the colour picker, an Apply call loads the current terrain, brush and
// hovered tile, then walks the brush's targets, which are pairs of a tile and a corner, and edits
// heights, offsets, cliffs, layers, colours or flags through those tiles. Corners are bit sets, 1
// or 4 for the horizontal half plus 2 or 8 for the vertical, giving 3, 6, 9 and 12. The command
// objects at the end enter themselves in a registry and an order list, so Find can reach them by
// id. The drag start height is kept between calls, and the picker writes into the vertex paint
// command's parameters.
constexpr uint32_t kBrushRecordHeight = TILE_RECORD_HEIGHT;
constexpr uint32_t kBrushRecordOffsets = TILE_RECORD_OFFSETS;
constexpr uint32_t kBrushRecordLevelColours = TILE_RECORD_UPPER_COLOURS;
constexpr uint32_t kBrushRecordTileFlags = TILE_RECORD_TILE_FLAGS;
constexpr uint32_t kBrushRecordLayers = TILE_RECORD_ROTATED_LAYERS;
constexpr uint32_t kBrushRecordExport = TILE_RECORD_EXPORT_FLAGS;

// Sampled by the drag command on the first application of a stroke and reused by the later ones,
// so it has to outlive a single Apply call.
float gBrushDragStartHeight = 0.0f;

// A function-local static is built on first use, so it exists by the time global command objects
// push their ids during static initialization, whichever source file they are in.
std::vector<int>& BrushCommandOrder() {
  static std::vector<int> order;
  return order;
}

// The terrain and brush of the stroke being applied, with the hovered tile;
// null when a command has nothing to work on.
struct SBrushStrokeContext {
  CTerrain* terrain = nullptr;
  CTerrainBrush* brush = nullptr;
  CTerrainTile* hovered = nullptr;
  int corner = 0;

  // True guarantees that terrain, brush and hovered are all non-null, so callers use them
  // unchecked. After false some fields may still be unset, which is why callers test Load before
  // touching hovered in the same condition.
  bool Load() {
    CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton();
    if (manager == nullptr) return false;
    terrain = manager->GetTerrain();
    brush = manager->GetBrush();
    if (terrain == nullptr || brush == nullptr) return false;
    hovered = brush->GetHoveredTile();
    corner = brush->GetHoveredCorner();
    return hovered != nullptr;
  }
};

// Strength falls linearly from 2% of a tile at the centre to almost nothing at radius * sqrt(2),
// the far corner of a square brush. With tile size 100, radius 2 and distance 1 it is (1 - 1 /
// 2.829) * 2, about 1.29. The 0.001 keeps the divisor above zero at radius 0. Distances beyond the
// far corner would give a negative result, as nothing is clamped here.
float BrushFalloff(float distance, int radius, float tileSize) {
  return (1.0f - distance / (std::sqrt(2.0f) * static_cast<float>(radius) + 0.001f)) * (tileSize * 0.02f);
}

// Corners 3 and 6 contain bit 2 and sit one level above the tile's own; 9 and 12 sit on it. A tile
// at level 2 gives 3 for corner 6 and 2 for corner 12.
int BrushCornerLevel(const CTerrainTile* tile, int corner) {
  return tile->GetLevel() + ((corner & 2) != 0 ? 1 : 0);
}

// A corner's height is stored once, at its owner, and reached here through the owner's direction.
// The result points at the stored value, so undo must be recorded on the owner before writing
// through it.
float* BrushCornerHeightCell(const CTerrainTile* tile, int corner) {
  return tile->GetHeightCell(tile->GetCornerOwnerDirection(corner));
}

// Like the height cell, but offsets are kept per level, so the corner's level picks the entry as
// well.
vector3df* BrushCornerOffset(const CTerrainTile* tile, int corner) {
  return tile->GetLevelOffset(tile->GetCornerOwnerDirection(corner), BrushCornerLevel(tile, corner));
}

// Limits X and Y separately to a third of a tile either way and leaves Z alone. With tile size 3
// an offset of (2, -0.5) becomes (1, -0.5).
void BrushClampOffset(vector3df& offset, float tileSize) {
  const float limit = tileSize / 3.0f;
  offset.X = std::clamp(offset.X, -limit, limit);
  offset.Y = std::clamp(offset.Y, -limit, limit);
}

// The corner triangle: the sides around a corner.
int BrushCornerTriangle(int corner) {
  // The result is a mask with one bit per side, 0 to 5: 11 is sides 0, 1 and 3, while 38 is sides
  // 1, 2 and 5. An unknown corner gives an empty mask. The ramp code uses the same four masks as
  // literals, so the two must stay in step.
  switch (corner) {
    case 3:
      return 11;
    case 6:
      return 38;
    case 9:
      return 21;
    case 12:
      return 56;
    default:
      return 0;
  }
}

// Gives the corners distinct bits, 3 to 1, 6 to 2, 12 to 4 and 9 to 8. Corner 3 has no case of its
// own and is covered by the default.
int BrushCornerMaskBit(int corner) {
  switch (corner) {
    case 6:
      return 2;
    case 9:
      return 8;
    case 12:
      return 4;
    default:
      return 1;
  }
}

// The four quarters that meet at corner k of a tile: the tile, its
// horizontal, vertical and diagonal neighbours, each at its own corner.
struct SBrushQuarter {
  CTerrainTile* tile;
  int corner;
};

// Flipping the horizontal bits (xor 5) or the vertical bits (xor 10) names the same vertex as seen
// from the neighbour. For corner 6 that is the tile at 6, neighbour 4 at 3, neighbour 2 at 12 and
// the diagonal neighbour 6 at 9. Neighbour entries can be null, so callers check them.
void BrushVertexQuarters(CTerrainTile* tile, int k, SBrushQuarter (&out)[4]) {
  const int horizontal = (k & 1) != 0 ? 1 : 4;
  const int vertical = (k & 2) != 0 ? 2 : 8;
  out[0] = {tile, k};
  out[1] = {tile->GetCachedNeighbour(horizontal), k ^ 5};
  out[2] = {tile->GetCachedNeighbour(vertical), k ^ 10};
  out[3] = {tile->GetCachedNeighbour(horizontal | vertical), k ^ 15};
}

// A ramp of the owner that covers level L takes the value at all its levels.
template <typename Apply>
void BrushSpreadOverRamp(CTerrainTile* owner, int level, Apply apply) {
  if (owner == nullptr || !owner->HasRamp()) return;
  const int low = owner->GetRampLow();
  const int high = owner->GetRampHigh();
  // Both ends count as covered, and the level passed in is applied again along with the rest. For
  // a ramp from 1 to 2, level 2 runs apply(1) and apply(2), while level 3 does nothing.
  if (level < low || level > high) return;
  for (int v = low; v <= high; ++v) apply(v);
}

void BrushRelinkRebuildTiles(CTerrain* terrain) {
  if (terrain->GetRebuildTiles().empty()) return;
  // Looping over a copy keeps the iteration valid even if relinking changes the terrain's own
  // list.
  const std::vector<CTerrainTile*> copy = terrain->GetRebuildTiles();
  for (CTerrainTile* tile : copy) tile->RelinkFaces();
}

}  // namespace

// ---- base and registry ----

CTerrainBrushCommandBase::CTerrainBrushCommandBase(int id, const char* group, const char* name,
                                                   const char* icon)
    : m_Id(id), m_Group(group), m_Name(name), m_Icon(icon) {
  // A second command with the same id would take over the registry entry, while the id would
  // appear twice in the order list, so ids must be unique.
  GetRegistry()[id] = this;
  BrushCommandOrder().push_back(id);
}

CTerrainBrushCommandBase::~CTerrainBrushCommandBase() = default;

CTerrainBrushCommandBase::Registry& CTerrainBrushCommandBase::GetRegistry() {
  // Never destroyed: it outlives every command.
  static Registry* registry = new Registry();
  return *registry;
}

// Looks up without inserting, so asking for an unknown id returns null and leaves no empty entry
// behind.
CTerrainBrushCommandBase* CTerrainBrushCommandBase::Find(int id) {
  const Registry& registry = GetRegistry();
  const auto found = registry.find(id);
  return found != registry.end() ? found->second : nullptr;
}

const std::vector<int>& CTerrainBrushCommandBase::GetConstructionOrder() { return BrushCommandOrder(); }

// The index counts only parameters of the requested kind. For vertex paint, int 0 is "Intensity"
// although it stands second in the list. The result points into m_Parameters, not at a copy, and
// is null when the kind has too few entries.
const SBrushParameter* CTerrainBrushCommandBase::GetParameter(int kind, int i) const {
  int seen = 0;
  for (const SBrushParameter& parameter : m_Parameters) {
    if (parameter.kind != kind) continue;
    if (seen++ == i) return &parameter;
  }
  return nullptr;
}

void CTerrainBrushCommandBase::AddParameters(std::initializer_list<SBrushParameter> parameters) {
  // Elements of an initializer list are const, so each one is copied before it is adjusted.
  for (SBrushParameter parameter : parameters) {
    // Only int parameters have a range; the limits of the other kinds are forced to 0.
    if (parameter.kind != SBrushParameter::kInt) {
      parameter.minimum = 0;
      parameter.maximum = 0;
    }
    // Initial values given in a parameter list are ignored. The int ranges declared below all
    // contain 0, so this start value is in range; a new range that excludes 0 would begin outside
    // it.
    parameter.value = 0;
    parameter.flag = 0;
    m_Parameters.push_back(parameter);
  }
}

float GetTerrainDragStartHeight() { return gBrushDragStartHeight; }

// By default a parameter change has no effect. Command 12 replaces this with its own
// specialization.
template <int N>
void CTerrainBrushCommandConcrete<N>::OnParameterChanged(int /*kind*/, int /*index*/) {}

// ---- 1: raise / lower ----

template <>
void CTerrainBrushCommandConcrete<1>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  CTerrain* terrain = context.terrain;
  CTerrainBrush* brush = context.brush;
  const float s = terrain->GetTileSize();
  const int radius = brush->GetRadius();
  // Maps -100..100 to -1..1; a negative intensity reverses the direction of the change.
  const float intensity = static_cast<float>(brush->GetIntValue(0)) / 100.0f;
  for (const STerrainBrushTarget& target : brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    const int k = target.corner;
    CTerrainTile* owner = t->GetCornerOwner(k);
    const float falloff = BrushFalloff(target.distance, radius, s);
    // Ground corners move up or down; corners of cliff faces move sideways instead. At tile size
    // 100, intensity 50 and distance 0 the ground rises by 0.5 * 1.5 * 2 = 1.5.
    if (!t->IsFace()) {
      const float a = intensity * 1.5f * falloff;
      if (a != 0.0f) {
        // The corner may be stored in another tile, so undo is recorded on the owner, and before
        // the value changes.
        owner->RecordUndo(kBrushRecordHeight);
        float* height = BrushCornerHeightCell(t, k);
        *height += a;
        terrain->ExtendHeightRange(owner, *height);
      }
    } else {
      const vector3df at = t->GetCornerPosition(k, false);
      vector3df edgeA;
      vector3df edgeB;
      // The two edges run along the wall from this corner, one to the same corner of the next tile
      // and one to this tile's other horizontal corner (3 pairs with 6, 9 with 12). Where the wall
      // has no next tile that edge is zero and the other alone decides the direction.
      if ((k & 1) != 0) {
        const CTerrainTile* n = t->GetCachedNeighbour(1);
        edgeA = n != nullptr ? n->GetCornerPosition(k, false) - at : vector3df(0, 0, 0);
        edgeB = t->GetCornerPosition((k & ~1) | 4, false) - at;
      } else {
        const CTerrainTile* n = t->GetCachedNeighbour(4);
        edgeA = t->GetCornerPosition((k & ~4) | 1, false) - at;
        edgeB = n != nullptr ? n->GetCornerPosition(k, false) - at : vector3df(0, 0, 0);
      }
      // The sum of the edges points to the side the wall bends towards. On a straight wall equal
      // edges cancel, so a perpendicular is used instead: edgeA (-1, 0) and edgeB (1, 0) give w =
      // (0, 1).
      vector3df w = edgeA + edgeB;
      if (w.X == 0.0f && w.Y == 0.0f) w = vector3df(edgeA.Y, -edgeA.X, 0.0f);
      // Dropping Z before normalizing makes w a unit vector in the horizontal plane, so a slope
      // along the edge doesn't shorten the push.
      w.Z = 0.0f;
      w.normalize();
      const float a = intensity * falloff;
      vector3df* offset = BrushCornerOffset(t, k);
      if (a != 0.0f) {
        owner->RecordUndo(kBrushRecordOffsets);
        // The vertex moves against w, so a positive intensity pushes it away from the side the
        // wall bends towards and a negative one pulls it there.
        vector3df o = *offset - w * a;
        BrushClampOffset(o, s);
        *offset = o;
      }
      // Read back after the optional change, so the ramp levels below receive the clamped offset,
      // or the existing one when the strength was zero.
      const vector3df o = *offset;
      BrushSpreadOverRamp(owner, BrushCornerLevel(t, k),
                          [&](int level) { *owner->GetLevelOffset(0, level) = o; });
    }
    t->MarkNeighbourhoodDirty();
  }
}

// ---- 2: smooth ----

template <>
void CTerrainBrushCommandConcrete<2>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  CTerrain* terrain = context.terrain;
  CTerrainBrush* brush = context.brush;
  const int intensity = brush->GetIntValue(0);
  for (const STerrainBrushTarget& target : brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    const int k = target.corner;
    if (!t->IsFace()) {
      CTerrainTile* owner = t->GetCornerOwner(k);
      float sum = 0.0f;
      // Averages the same corner of the four direct neighbours. A missing neighbour counts with
      // the corner's own height, so the terrain border isn't dragged towards zero.
      for (int direction : {2, 8, 1, 4}) {
        const CTerrainTile* n = t->GetCachedNeighbour(direction);
        sum += n != nullptr ? n->GetCornerHeight(k) : t->GetCornerHeight(k);
      }
      const float mean = sum / 4.0f;
      float* height = BrushCornerHeightCell(t, k);
      float delta = mean - *height;
      // A negative intensity pushes heights away from the mean. On perfectly flat ground there
      // would be nothing to amplify, so a tiny difference gets it started.
      if (intensity < 0 && delta == 0.0f) delta = 0.001f;
      // One application covers at most 18% of the gap. With height 0, mean 3 and intensity 100 the
      // step is 0.9 * (3 * 0.2) = 0.54.
      const float a = static_cast<float>(intensity) / 100.0f * 0.9f * (delta * 0.2f);
      owner->RecordUndo(kBrushRecordHeight);
      *height += a;
      terrain->ExtendHeightRange(owner, *height);
    } else {
      // Face corners aren't averaged; their offset is only brought back within a third of a tile.
      BrushClampOffset(*BrushCornerOffset(t, k), terrain->GetTileSize());
    }
    t->MarkNeighbourhoodDirty();
  }
}

// ---- 3: drag height ----

template <>
void CTerrainBrushCommandConcrete<3>::Apply(bool first) {
  SBrushStrokeContext context;
  if (!context.Load() || context.hovered->IsFace()) return;
  // Later applications keep this first height even when the pointer is over other ground, and all
  // targets are set to it without falloff, which levels the dragged area.
  if (first) gBrushDragStartHeight = context.hovered->GetCornerHeight(context.corner);
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    CTerrainTile* owner = t->GetCornerOwner(target.corner);
    owner->RecordUndo(kBrushRecordHeight);
    *BrushCornerHeightCell(t, target.corner) = gBrushDragStartHeight;
    context.terrain->ExtendHeightRange(owner, gBrushDragStartHeight);
    t->MarkNeighbourhoodDirty();
  }
}

// ---- 4: add cliffs ----

template <>
void CTerrainBrushCommandConcrete<4>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load() || context.hovered->IsFace()) return;
  CTerrain* terrain = context.terrain;
  const int level = context.brush->GetIntValue(0);
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    const int k = target.corner;
    const int horizontal = (k & 1) != 0 ? 1 : 4;
    const int vertical = (k & 2) != 0 ? 2 : 8;
    // The same four-way layout as BrushVertexQuarters, but resolved through GetNeighbour instead
    // of the cached links.
    const SBrushQuarter quarters[4] = {{t, k},
                                       {t->GetNeighbour(horizontal), k ^ 5},
                                       {t->GetNeighbour(vertical), k ^ 10},
                                       {t->GetNeighbour(horizontal | vertical), k ^ 15}};
    for (const SBrushQuarter& quarter : quarters) {
      if (quarter.tile == nullptr || !quarter.tile->IsReal()) continue;
      // The four triangles together surround the vertex. For corner 3 the tile gets mask 11,
      // neighbour 1 gets 38, neighbour 2 gets 21 and the diagonal one gets 56.
      quarter.tile->RaiseCliffs(BrushCornerTriangle(quarter.corner), level);
      quarter.tile->ClearRamp();
    }
  }
  // This must stay a reference to the terrain's live list: the loop below ends only once
  // ResolveOverflow has emptied it.
  const std::vector<CTerrainTileSide*>& overflow = terrain->GetOverflowSides();
  if (!overflow.empty()) {
    // Read once before the loop, so all sides are resolved with the same setting even as the list
    // changes.
    const bool notLower = overflow.front()->GetOwner()->GetCliffsNotLower();
    while (!overflow.empty()) overflow.front()->ResolveOverflow(notLower);
  }
  // Runs after the overflow is resolved, so faces are relinked against the final cliff shape.
  BrushRelinkRebuildTiles(terrain);
}

// ---- 5: add ramps ----

namespace {

// Null passes straight through, so nested calls for a tile two or three steps away end in null at
// the terrain edge instead of dereferencing it.
CTerrainTile* RampN(CTerrainTile* tile, int side) {
  return tile != nullptr ? tile->GetSideNeighbour(side) : nullptr;
}

// The shift binds tighter than the &, so this tests the single bit numbered by side.
bool RampSideHoldsFaces(const CTerrainTile* tile, int side) {
  return tile != nullptr && (tile->GetSideMask() >> side & 1) != 0;
}

int RampSideTop(const CTerrainTile* tile, int side) {
  const CTerrainTileSide* s = tile != nullptr ? tile->GetSide(side) : nullptr;
  return s != nullptr ? s->GetTop() : 0;
}

bool RampHas(const CTerrainTile* tile) { return tile != nullptr && tile->HasRamp(); }

// A ramp spans exactly one level step: v = 3 sets a ramp from 2 to 3.
void RampSet(CTerrainTile* tile, int v) {
  if (tile != nullptr && tile->IsReal()) tile->SetRamp(v - 1, v);
}

void RampRaise(CTerrainTile* tile, int mask, int v) {
  if (tile != nullptr && tile->IsReal()) tile->RaiseCliffs(mask, v);
}

void RampSmooth(CTerrainTile* tile) {
  if (tile != nullptr && tile->IsReal()) tile->SmoothRampCorner();
}

}  // namespace

template <>
void CTerrainBrushCommandConcrete<5>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  CTerrain* terrain = context.terrain;
  using N = CTerrainTile*;
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    if (t->IsFace()) continue;
    const int level = t->GetLevel();
    const int high = t->GetHighSides();
    // Collects the visited tiles by level. The map is sorted, so the final pass raises cliffs from
    // the lowest level upwards.
    std::map<int, std::vector<CTerrainTile*>> byLevel;
    bool diagonal = false;
    // Runs one case: from the named top down to the tile's level.
    auto run = [&](int top, auto step, auto move) {
      // Each level down moves one tile further from the cliff. With the tile at level 0 and a top
      // of 2, the step runs for v = 2 on the tile itself and for v = 1 on the next tile, then
      // stops. A missing or unreal tile ends the run early.
      CTerrainTile* c = t;
      for (int v = top; v > level && c != nullptr && c->IsReal(); --v) {
        step(c, v);
        byLevel[v].push_back(c);
        c = move(c);
      }
    };
    N east = RampN(t, 5);
    N west = RampN(t, 0);
    N north = RampN(t, 1);
    N south = RampN(t, 4);
    // The order of the cases matters: the four diagonal ones are tried before the four straight
    // ones, and only the first match runs. Faces on side 2 or 3 select a diagonal, and the mask of
    // high sides decides which way along it the ramp descends.
    if (RampSideHoldsFaces(t, 2) && (high & 0x22) != 0) {
      diagonal = true;
      run(
          RampSideTop(t, 2),
          [](N c, int v) {
            RampSet(RampN(RampN(c, 0), 4), v);
            RampSet(RampN(RampN(c, 4), 4), v);
            // The masks are the corner triangles around the vertex at corner 9 of c, as seen from
            // its four tiles: 21 on c, 56 on the west tile, 11 on the south one and 38 on the one
            // between them. They match BrushCornerTriangle.
            RampRaise(c, 21, v);
            RampRaise(RampN(c, 0), 56, v);
            RampRaise(RampN(c, 4), 11, v);
            RampRaise(RampN(RampN(c, 0), 4), 38, v);
            RampSmooth(RampN(c, 4));
          },
          [](N c) { return RampN(RampN(c, 0), 4); });
    } else if (RampSideHoldsFaces(t, 2) && (high & 0x11) != 0) {
      diagonal = true;
      run(
          RampSideTop(t, 2),
          [](N c, int v) {
            RampSet(RampN(RampN(c, 5), 1), v);
            RampSet(RampN(RampN(c, 5), 5), v);
            // The same pattern around corner 6 of c, with the run moving east and north.
            RampRaise(c, 38, v);
            RampRaise(RampN(c, 5), 11, v);
            RampRaise(RampN(c, 1), 56, v);
            RampRaise(RampN(RampN(c, 5), 1), 21, v);
            RampSmooth(RampN(c, 5));
          },
          [](N c) { return RampN(RampN(c, 5), 1); });
    } else if (RampSideHoldsFaces(t, 3) && (high & 0x30) != 0) {
      diagonal = true;
      run(
          RampSideTop(t, 3),
          [](N c, int v) {
            RampSet(RampN(c, 0), v);
            RampSet(RampN(c, 1), v);
            // Here the shared vertex is corner 3 of c, and the run moves west and north.
            RampRaise(c, 11, v);
            RampRaise(RampN(c, 0), 38, v);
            RampRaise(RampN(c, 1), 21, v);
            RampRaise(RampN(RampN(c, 0), 1), 56, v);
            RampSmooth(c);
          },
          [](N c) { return RampN(RampN(c, 0), 1); });
    } else if (RampSideHoldsFaces(t, 3) && (high & 0x03) != 0) {
      diagonal = true;
      run(
          RampSideTop(t, 3),
          [](N c, int v) {
            RampSet(RampN(RampN(RampN(c, 5), 5), 4), v);
            RampSet(RampN(RampN(RampN(c, 5), 4), 4), v);
            // Here the shared vertex is corner 12 of c, and the run moves east and south.
            RampRaise(c, 56, v);
            RampRaise(RampN(c, 5), 21, v);
            RampRaise(RampN(c, 4), 38, v);
            RampRaise(RampN(RampN(c, 5), 4), 11, v);
            RampSmooth(RampN(RampN(c, 5), 4));
          },
          [](N c) { return RampN(RampN(c, 5), 4); });
    } else if (RampSideHoldsFaces(east, 0) && !RampHas(east) && !RampHas(RampN(east, 4))) {
      // Straight ramps are two tiles wide and descend away from the cliff. With a top of 2 and the
      // tile at level 0, this tile and its south neighbour get a ramp from 1 to 2, and the pair
      // one step west gets 0 to 1.
      run(
          RampSideTop(east, 0),
          [](N c, int v) {
            RampSet(c, v);
            RampSet(RampN(c, 4), v);
          },
          [](N c) { return RampN(c, 0); });
    } else if (RampSideHoldsFaces(west, 5) && !RampHas(t) && !RampHas(south)) {
      run(
          RampSideTop(west, 5),
          [](N c, int v) {
            RampSet(RampN(c, 5), v);
            RampSet(RampN(RampN(c, 5), 4), v);
          },
          [](N c) { return RampN(c, 5); });
    } else if (RampSideHoldsFaces(north, 4) && !RampHas(t) && !RampHas(east)) {
      run(
          RampSideTop(north, 4),
          [](N c, int v) {
            RampSet(RampN(c, 4), v);
            RampSet(RampN(RampN(c, 4), 5), v);
          },
          [](N c) { return RampN(c, 4); });
    } else if (RampSideHoldsFaces(south, 1) && !RampHas(south) && !RampHas(RampN(south, 5))) {
      run(
          RampSideTop(south, 1),
          [](N c, int v) {
            RampSet(c, v);
            RampSet(RampN(c, 5), v);
          },
          [](N c) { return RampN(c, 1); });
    } else {
      // Without a neighbouring cliff that fits a case nothing was changed, so the cliff pass and
      // the relinking are skipped too.
      continue;
    }
    for (auto& [v, tiles] : byLevel) {
      for (CTerrainTile* x : tiles) {
        // Diagonal runs have already raised their triangles step by step. For straight runs, 11
        // and 52 together cover all six sides of the tile (11 | 52 = 63).
        if (!diagonal) {
          x->RaiseCliffs(11, v);
          x->RaiseCliffs(52, v);
        }
        x->MarkNeighbourhoodDirty();
      }
    }
    // Done inside the target loop, so the faces are relinked before the next target's sides are
    // examined.
    BrushRelinkRebuildTiles(terrain);
  }
}

// ---- 6: randomize cliffs ----

template <>
void CTerrainBrushCommandConcrete<6>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  const bool straighten = context.brush->GetBoolValue(0);
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    CTerrainTile* u = target.tile;
    // Offsets are rebuilt on ground tiles, so a face is replaced by the tile that owns its side.
    if (u->IsFace()) u = u->GetOwningSide()->GetOwner();
    u->RebuildLevelOffsets(kMinTileLevel, kMaxTileLevel, straighten);
  }
}

// ---- 8: tile paint ----

template <>
void CTerrainBrushCommandConcrete<8>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  CTerrain* terrain = context.terrain;
  CTerrainBrush* brush = context.brush;
  CTile* paint = brush->GetPaintTile();
  if (paint == nullptr) return;
  const int layer = brush->GetIntValue(0);
  if (layer < 0 || layer > 3) return;
  // Regular tiles are painted around a vertex, one quarter in each of the four tiles meeting
  // there. Overlays, handled further down, are stamped as whole rectangles.
  if (paint->m_Overlay == 0) {
    for (const STerrainBrushTarget& target : brush->GetTargets()) {
      SBrushQuarter quarters[4];
      BrushVertexQuarters(target.tile, target.corner, quarters);
      // A vertex at the end of a cliff lacks a neighbour: it is left unpainted.
      bool can = true;
      // All four quarters are tested before any is changed, so a refusal by one of them can't
      // leave the vertex half painted.
      for (const SBrushQuarter& quarter : quarters) {
        if (quarter.tile == nullptr ||
            !quarter.tile->CanPaintLayer(paint, BrushCornerMaskBit(quarter.corner), layer)) {
          can = false;
          break;
        }
      }
      if (!can) continue;
      for (const SBrushQuarter& quarter : quarters) {
        quarter.tile->ClearCellLayer(layer);
        quarter.tile->RecordUndo(kBrushRecordLayers);
        quarter.tile->PaintLayer(paint, BrushCornerMaskBit(quarter.corner), layer);
        quarter.tile->QueueForRebuild();
      }
      terrain->MarkRttDirty();
    }
    return;
  }
  std::vector<CTerrainTile*> places;
  // On layer 0 a stamp is tried at each target, ordered by row and then column, so the outcome
  // doesn't depend on the order in which the brush lists different tiles. The other layers get a
  // single stamp at the hovered tile.
  if (layer == 0) {
    for (const STerrainBrushTarget& target : brush->GetTargets()) places.push_back(target.tile);
    std::stable_sort(places.begin(), places.end(), [](const CTerrainTile* a, const CTerrainTile* b) {
      return std::make_tuple(a->GetRow(), a->GetColumn()) < std::make_tuple(b->GetRow(), b->GetColumn());
    });
  } else {
    places.push_back(context.hovered);
  }
  const int width = terrain->GetWidth();
  const int height = terrain->GetHeight();
  for (CTerrainTile* q : places) {
    if (q->IsFace()) return;
    const int w = brush->GetIntValue(1);
    const int h = brush->GetIntValue(2);
    const int rotation = brush->GetIntValue(3);
    if (w <= 0 || h <= 0) continue;
    // Centres the rectangle on the tile, with the spare tile of an even width going left. Column
    // 10 and width 4 give columns 8 to 11, as right (12) is exclusive.
    int left = q->GetColumn() - w / 2;
    int top = q->GetRow() - h / 2;
    int right = left + w;
    int bottom = top + h;
    // Tiles count from 1, so the exclusive end may reach width + 1. The ends are computed from the
    // unclamped start and limited first; left and top are then capped by them, so a range can
    // become empty but never inverted. With 20 columns, column 20 and width 4 leave 18 to 20.
    right = std::min(right, width + 1);
    bottom = std::min(bottom, height + 1);
    left = std::min(std::max(left, 1), right);
    top = std::min(std::max(top, 1), bottom);
    if (layer == 0) {
      // A layer 0 stamp is all or nothing: one tile in the rectangle that isn't regular cancels
      // it.
      bool occupied = false;
      for (int c = left; c < right && !occupied; ++c)
        for (int r = top; r < bottom && !occupied; ++r) occupied = !terrain->GetTile(c, r)->IsLayer0Regular();
      if (occupied) continue;
    }
    // Packs width into the high four bits and height into the low four: 3 by 2 gives 50. That is
    // why both parameters stop at 15; a width of 16 would wrap to 0.
    const int size = (w * 16 + (h & 15)) & 0xFF;
    for (int c = left; c < right; ++c) {
      for (int r = top; r < bottom; ++r) {
        CTerrainTile* u = terrain->GetTile(c, r);
        // The position inside the stamp uses the same packing, so column 2, row 1 is cell 33.
        const int cell = ((c - left) * 16 + ((r - top) & 15)) & 0xFF;
        u->ClearCellLayer(layer);
        u->RecordUndo(kBrushRecordLayers);
        u->SetLayer(paint, cell, size, layer, rotation);
        u->MarkDirty();
      }
    }
  }
}

// ---- 9: erase tile ----

template <>
void CTerrainBrushCommandConcrete<9>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  const int layer = context.brush->GetIntValue(0);
  if (layer < 0 || layer > 3) return;
  // Holds the tiles erased so far, neighbours included. A later target on one of them is skipped,
  // though such a tile can still be reached again as the neighbour of another target.
  std::set<CTerrainTile*> handled;
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    if (handled.count(target.tile) != 0) continue;
    SBrushQuarter quarters[4];
    BrushVertexQuarters(target.tile, target.corner, quarters);
    for (const SBrushQuarter& quarter : quarters) {
      // Unlike painting, a missing neighbour doesn't stop the vertex; the quarters that exist are
      // still erased.
      if (quarter.tile == nullptr) continue;
      quarter.tile->ClearCellLayer(layer);
      quarter.tile->RecordUndo(kBrushRecordLayers);
      quarter.tile->PaintLayer(nullptr, BrushCornerMaskBit(quarter.corner), layer);
      quarter.tile->QueueForRebuild();
      handled.insert(quarter.tile);
    }
    context.terrain->MarkRttDirty();
  }
}

// ---- 10: vertex paint ----

float TerrainVertexPaintWeight(int intensity) {
  // The tests cascade: anything below 0.75 is halved to under 0.375, then to under 0.1875, then
  // once more, ending at an eighth. Intensity 75 gives 0.75, but 74 gives 0.0925, so strokes below
  // 75 are much gentler.
  float w = static_cast<float>(intensity) / 100.0f;
  if (w < 0.75f) w *= 0.5f;
  if (w < 0.5f) w *= 0.5f;
  if (w < 0.25f) w *= 0.5f;
  return w;
}

template <>
void CTerrainBrushCommandConcrete<10>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  CTerrainBrush* brush = context.brush;
  const float w = TerrainVertexPaintWeight(brush->GetIntValue(0));
  // Erasing is painting with opaque white, so it follows the intensity like any other colour.
  const SColor paint = brush->GetBoolValue(0) ? SColor(255, 255, 255, 255) : brush->GetColor(0);
  for (const STerrainBrushTarget& target : brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    const int k = target.corner;
    CTerrainTile* owner = t->GetCornerOwner(k);
    owner->RecordUndo(kBrushRecordLevelColours);
    const SColor old = t->GetCornerColour(k);
    // The factor is the complement of the weight: intensity 100 passes 0 and intensity 0 passes 1.
    const SColor blended = old.blend(paint, 1.0f - w);
    // The entry the corner's colour was read from.
    const int direction = t->GetCornerOwnerDirection(k);
    int level = t->GetLevel();
    if (t->IsFace()) {
      level = BrushCornerLevel(t, k);
    } else {
      // Each mask holds the two sides tested for that corner, its corner triangle without side 2
      // or 3: 11 becomes 0x03 and 38 becomes 0x22. If either side is high the colour sits one
      // level up, so a tile at level 1 writes entry 2.
      const int mask = direction == 0 ? 0x03 : direction == 4 ? 0x22 : direction == 8 ? 0x11 : 0x30;
      if ((t->GetHighSides() & mask) != 0) ++level;
    }
    *t->GetLevelColour(direction, level) = blended;
    t->MarkNeighbourhoodDirty();
    BrushSpreadOverRamp(owner, BrushCornerLevel(t, k),
                        [&](int v) { *owner->GetLevelColour(0, v) = blended; });
    context.terrain->MarkRttDirty();
  }
}

// ---- 11: vertex colour picker ----

template <>
void CTerrainBrushCommandConcrete<11>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load()) return;
  const SColor picked = context.hovered->GetCornerColour(context.corner);
  // The picked colour also goes into vertex paint's first colour parameter, stored as the raw bits
  // of the packed colour, so that command holds it as well as the brush.
  if (CTerrainBrushCommandBase* paint = Find(10)) {
    for (SBrushParameter& parameter : paint->GetParameters()) {
      if (parameter.kind != SBrushParameter::kColour) continue;
      parameter.value = static_cast<int32_t>(picked.color);
      break;
    }
  }
  context.brush->SetColorValue(0, picked);
  if (CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton())
    manager->ShowPickedColour(picked);
}

// ---- 12: paint collision ----

template <>
void CTerrainBrushCommandConcrete<12>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  if (!context.Load() || context.hovered->IsFace()) return;
  const int layer = std::clamp(context.brush->GetIntValue(0), 0, 1);
  const bool erase = context.brush->GetBoolValue(0);
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    t->RecordUndo(kBrushRecordTileFlags);
    if (erase)
      t->ClearTileFlag(layer);
    else
      t->SetTileFlag(layer);
    t->MarkDirty();
  }
}

// Only a change of kind 0, index 0 matters. The layer is clamped as in Apply, and the whole
// terrain is queued because the flag on display changes for all tiles, not just those under the
// brush.
template <>
void CTerrainBrushCommandConcrete<12>::OnParameterChanged(int kind, int index) {
  if (kind != 0 || index != 0) return;
  CTerrainBuilderManager* manager = CTerrainBuilderManager::GetSingleton();
  // A parameter can change while no terrain or brush exists; there is then nothing to refresh.
  if (manager == nullptr || manager->GetTerrain() == nullptr || manager->GetBrush() == nullptr) return;
  manager->GetTerrain()->QueueAllForRebuild();
  manager->GetTerrain()->SetShownTileFlag(std::clamp(manager->GetBrush()->GetIntValue(0), 0, 1));
}

// ---- 13: force export ----

template <>
void CTerrainBrushCommandConcrete<13>::Apply(bool /*first*/) {
  SBrushStrokeContext context;
  // The reverse of the collision tool: the stroke must start from a face, and ground tiles among
  // the targets are skipped below.
  if (!context.Load() || !context.hovered->IsFace()) return;
  const bool erase = context.brush->GetBoolValue(0);
  for (const STerrainBrushTarget& target : context.brush->GetTargets()) {
    CTerrainTile* t = target.tile;
    if (!t->IsFace()) continue;
    t->RecordUndo(kBrushRecordExport);
    if (erase)
      t->ClearExportFlag(0);
    else
      t->SetExportFlag(0);
    // The flag and its undo record belong to the face, but it's the ground tile owning the side
    // that gets marked as changed.
    t->GetOwningSide()->GetOwner()->MarkDirty();
  }
}

// ---- the objects, in their construction order ----

namespace {

// The objects stand after the specializations because defining them can instantiate the template's
// members, and a specialization must be declared before that happens.
constexpr int kBrushIntParam = SBrushParameter::kInt;
constexpr int kBrushBoolParam = SBrushParameter::kBool;
constexpr int kBrushColourParam = SBrushParameter::kColour;

// Construction follows declaration order within a source file, so moving these definitions changes
// GetConstructionOrder. From here it runs 8, 9, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13. Parameters are
// found by their position within their kind, so the ints here must stay in the order layer, width,
// height, rotation that Apply reads.
CTerrainBrushCommandConcrete<8> gTilePaint("Tile paint", "Tile paint", "",
                                           {{kBrushIntParam, "Painting on layer...", 0, 3},
                                            {kBrushIntParam, "Overlay width", 0, 15},
                                            {kBrushIntParam, "Overlay height", 0, 15},
                                            {kBrushIntParam, "Overlay rotation", 0, 360},
                                            {kBrushBoolParam, "View only current layer"}});
CTerrainBrushCommandConcrete<9> gEraseTile("Tile paint", "Erase tile", "tb_tile_erase",
                                           {{kBrushIntParam, "Erasing on layer...", 0, 3},
                                            {kBrushBoolParam, "View only current layer"}});
CTerrainBrushCommandConcrete<1> gRaiseHeight("Height", "Raise / lower height", "tb_height_brush_0",
                                             {{kBrushIntParam, "Intensity", -100, 100}});
CTerrainBrushCommandConcrete<2> gSmoothHeight("Height", "Smooth height", "tb_height_brush_2",
                                              {{kBrushIntParam, "Intensity", -100, 100}});
CTerrainBrushCommandConcrete<3> gDragHeight("Height", "Drag height", "tb_height_brush_1", {});
CTerrainBrushCommandConcrete<4> gAddCliffs("Cliffs", "Add cliffs", "tb_cliff_brush_1",
                                           {{kBrushIntParam, "Cliff level", -9, 9}});
CTerrainBrushCommandConcrete<5> gAddRamps("Cliffs", "Add ramps", "tb_ramp_brush", {});
CTerrainBrushCommandConcrete<6> gRandomizeCliffs("Cliffs", "Randomize Cliffs", "tb_cliff_brush_2",
                                                 {{kBrushBoolParam, "Straighten"}});
CTerrainBrushCommandConcrete<10> gVertexPaint("Vertex", "Vertex paint", "tb_vertex_paint",
                                              {{kBrushColourParam, "Color"},
                                               {kBrushIntParam, "Intensity", 0, 100},
                                               {kBrushBoolParam, "Erase (white)"}});
CTerrainBrushCommandConcrete<11> gVertexPicker("Vertex", "Vertex color picker", "tb_vertex_picker",
                                               {{kBrushColourParam, "Color"}});
CTerrainBrushCommandConcrete<12> gPaintCollision("Collision", "Paint collision", "tb_tile_collisions",
                                                 {{kBrushIntParam, "Layer (0-col; 1-build)", 0, 1},
                                                  {kBrushBoolParam, "Erase collision"}});
CTerrainBrushCommandConcrete<13> gForceExport("Export", "Force export", "tb_tile_export",
                                              {{kBrushBoolParam, "Erase"}});

}  // namespace
