// Paint layers of terrain tiles: painting, erasing and cycling variations of
// a tile set's tile types on the four layers of a tile.
#include <algorithm>

#include "TerrainBuilder/Terrain.h"
#include "TerrainBuilder/TerrainTile.h"
#include "TerrainBuilder/TerrainTileSide.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "TerrainBuilder/TileSet/TileBase.h"
#include "tbx/core/msRandom.h"

namespace {

size_t LayerGroupSize(const CTile* tile, int mask) {
  return tile->m_Bases[static_cast<size_t>(mask & 15)].size();
}

int FirstNonEmptyLayerGroup(const CTile* tile) {
  for (int m = 0; m < CTile::kCornerMasks; ++m)
    if (LayerGroupSize(tile, m) != 0) return m;
  return -1;
}

// An empty group gives 0, since a modulo by zero is undefined.
int RandomLayerPick(size_t count) { return count == 0 ? 0 : static_cast<int>(tbx::MsRand() % static_cast<int>(count)); }

}  // namespace

// Overlay types pass on any valid layer before the corner and cliff tests, which apply only to
// plain types.
bool CTerrainTile::CanPaintLayer(CTile* tileType, int cornerMask, int layer) const {
  if (!m_IsReal || tileType == nullptr || layer < 0 || layer > 3) return false;
  if (tileType->m_Overlay != 0) return true;
  // Corners add up only on the same type: mask 3 painted with 4 becomes 7, while another type
  // starts again at 4.
  const int mask = (m_LayerTiles[layer] == tileType ? m_LayerMasks[layer] | cornerMask : cornerMask) & 15;
  if (tileType->m_Layer > 0 && LayerGroupSize(tileType, mask) == 0) return false;
  if (layer == 0) {
    if (m_Side != nullptr && tileType->m_Cliff == 0) return false;
    if (m_Side == nullptr && tileType->m_Cliff != 0) return false;
  }
  // Layer 0 has matched type and place already; this keeps cliff types off ground tiles on layers
  // 1 to 3, where a face may still take a plain type.
  if (tileType->m_Cliff != 0 && m_Side == nullptr) return false;
  return true;
}

// A null tile type erases the given corners; otherwise the type is painted and the layer's
// variation chosen anew.
void CTerrainTile::PaintLayer(CTile* tileType, int cornerMask, int layer) {
  if (!m_IsReal || layer < 0 || layer > 3) return;
  if (tileType != nullptr && tileType->m_Overlay != 0) return;
  CTile* held = m_LayerTiles[layer];
  const int merged = (held == tileType ? m_LayerMasks[layer] | cornerMask : cornerMask) & 15;
  if (tileType != nullptr) {
    int mask = merged;
    // Without bases for the merged corners the full tile stands in, then the lowest mask that has
    // any. A type with no bases leaves the layer untouched, so the group used below is never
    // empty.
    if (LayerGroupSize(tileType, mask) == 0) mask = 15;
    if (LayerGroupSize(tileType, mask) == 0) mask = FirstNonEmptyLayerGroup(tileType);
    if (mask < 0) return;
    const std::vector<CTileBase*>& group = tileType->m_Bases[static_cast<size_t>(mask)];
    m_LayerCount = std::max(m_LayerCount, layer + 1);
    m_LayerMasks[layer] = static_cast<int8_t>(mask);
    if (m_Side != nullptr) {
      // The code names the face's place in its side: with base 2 and top 5, level 2 gives 1, level
      // 3 gives 2 and level 4 gives 4. A side of one face is both bottom and top, so it is tested
      // first.
      int code = 2;
      if (m_Side->GetCount() == 1)
        code = 7;
      else if (m_Level == m_Side->GetBase())
        code = 1;
      else if (m_Level == m_Side->GetTop() - 1)
        code = 4;
      std::vector<int> matching;
      for (size_t v = 0; v < group.size(); ++v)
        if (group[v] != nullptr && group[v]->m_Levels == code) matching.push_back(static_cast<int>(v));
      m_LayerTiles[layer] = tileType;
      if (matching.empty()) {
        m_LayerVariations[layer] = static_cast<int8_t>(RandomLayerPick(group.size()));
      } else {
        m_LayerVariations[layer] = static_cast<int8_t>(matching[static_cast<size_t>(RandomLayerPick(matching.size()))]);
      }
    } else if (held == tileType) {
      // Painting the same type again steps to the next variation and wraps: in a group of 3,
      // variation 2 goes to 0. The byte is read unsigned so that values past 127 don't turn
      // negative.
      m_LayerVariations[layer] =
          static_cast<int8_t>((static_cast<uint8_t>(m_LayerVariations[layer]) + 1) % group.size());
    } else {
      m_LayerTiles[layer] = tileType;
      m_LayerVariations[layer] = static_cast<int8_t>(RandomLayerPick(group.size()));
    }
    JoinRenderList();
    return;
  }
  // An overlay's mask is a cell position, not corners, so it skips the partial erase and is
  // cleared whole.
  if (held != nullptr && held->m_Overlay == 0) {
    const int remaining = m_LayerMasks[layer] & ~cornerMask & 15;
    if (remaining == m_LayerMasks[layer]) return;
    // Mask 7 without corner 4 leaves 3, kept only if the type has bases for it; otherwise the
    // whole layer goes.
    if (LayerGroupSize(held, remaining) != 0) {
      m_LayerMasks[layer] = static_cast<int8_t>(remaining);
      m_LayerVariations[layer] = static_cast<int8_t>(RandomLayerPick(LayerGroupSize(held, remaining)));
      JoinRenderList();
      return;
    }
  }
  m_LayerTiles[layer] = nullptr;
  m_LayerMasks[layer] = 0;
  m_LayerVariations[layer] = 0;
  m_LayerRotations[layer] = 0;
  if (m_LayerCount == layer + 1) --m_LayerCount;
  JoinRenderList();
}

void CTerrainTile::SetLayer(CTile* tileType, int mask, int variation, int layer, int rotation) {
  if (!m_IsReal || layer < 0 || layer > 3) return;
  // The count follows the last call, so several layers must be set in ascending order for it to
  // cover them all.
  m_LayerCount = layer + 1;
  m_LayerTiles[layer] = tileType;
  m_LayerMasks[layer] = static_cast<int8_t>(mask);
  m_LayerVariations[layer] = static_cast<int8_t>(variation);
  m_LayerRotations[layer] = static_cast<int16_t>(rotation);
  JoinRenderList();
}

void CTerrainTile::ClearCellLayer(int layer) {
  if (!m_IsReal || layer < 0 || layer > 3) return;
  const CTile* held = m_LayerTiles[layer];
  if (held == nullptr || held->m_Overlay == 0) return;
  const int mask = static_cast<uint8_t>(m_LayerMasks[layer]);
  const int size = static_cast<uint8_t>(m_LayerVariations[layer]);
  // Mask and variation hold column and row in their high and low four bits. Mask 0x21 at tile (10,
  // 7) puts the block's origin at (8, 6); size 0x43 then spans columns 8 to 11 and rows 6 to 8.
  const int cellColumn = mask >> 4 & 15;
  const int cellRow = mask & 15;
  // The overlay's block, kept inside the grid.
  const int firstColumn = std::max(m_Column - cellColumn, 1);
  const int endColumn = std::min(m_Column - cellColumn + (size >> 4 & 15), m_Terrain->GetWidth() + 1);
  const int firstRow = std::max(m_Row - cellRow, 1);
  const int endRow = std::min(m_Row - cellRow + (size & 15), m_Terrain->GetHeight() + 1);
  for (int i = firstColumn; i < endColumn; ++i) {
    for (int j = firstRow; j < endRow; ++j) {
      CTerrainTile* tile = m_Terrain->GetTile(i, j);
      // The undo record must be taken before the layer changes.
      tile->RecordUndo(TILE_RECORD_ROTATED_LAYERS);
      // Corner mask 0 clears an overlay but takes nothing from a plain type, so cells painted over
      // since keep their paint.
      tile->PaintLayer(nullptr, 0, layer);
      tile->MarkDirty();
    }
  }
}

bool CTerrainTile::IsLayer0Regular() const { return m_LayerTiles[0] == nullptr || m_LayerTiles[0]->m_Overlay == 0; }
