// A batch of terrain tiles that share their four layer textures.
#include "TerrainBuilder/TerrainRenderList.h"

#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TileSet/Tile.h"
#include "orvane/video/ITexture.h"
#include "orvane/video/IVideoDriver.h"

// Sizes the index buffer once for the whole batch, at 24 bytes a tile: 100 tiles get 2400 bytes.
// Without a driver, or with a count of 0 or less, it returns before a buffer is created.
CTerrainRenderList::CTerrainRenderList(int tileCount) {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  if (driver == nullptr || tileCount <= 0) return;
  orvane::video::SBufferDescription description;
  description.Kind = orvane::video::EBK_INDEX_DATA;
  description.Usage = orvane::video::EBU_DYNAMIC;
  if (driver->createBuffer(m_IndexBuffer, description) && m_IndexBuffer)
    m_IndexBuffer->reset(static_cast<orvane::u32>(tileCount) * 24,
                         new orvane::u8[static_cast<size_t>(tileCount) * 24], true);
}

CTerrainRenderList::~CTerrainRenderList() {
  // Unlinks the tiles' hooks without destroying the tiles, which the list doesn't own.
  m_Members.clear();
  m_IndexBuffer = nullptr;
  for (TexturePtr& texture : m_Textures) texture = nullptr;
}

void CTerrainRenderList::SetTexture(int slot, const TexturePtr& texture) {
  // A slot outside 0 to 3 is ignored.
  if (slot < 0 || slot > 3) return;
  m_Textures[static_cast<size_t>(slot)] = texture;
}

// Textures are compared by pointer and slot by slot, so the same four in another order don't
// match.
bool CTerrainRenderList::Matches(const CTerrainTile* tile) const {
  for (int i = 0; i < 4; ++i) {
    const CTile* type = tile->GetLayerTile(i);
    const orvane::video::ITexture* wanted = type != nullptr ? type->m_Texture.get() : nullptr;
    // An empty slot matches both a layer without a tile type and a type without a texture.
    if (type == nullptr ? m_Textures[static_cast<size_t>(i)] != nullptr
                        : m_Textures[static_cast<size_t>(i)].get() != wanted)
      return false;
  }
  return true;
}

void CTerrainRenderList::AddTile(CTerrainTile* tile) {
  // A tile has one hook for this membership, so one still linked elsewhere stays there: remove it
  // from its old list first.
  if (!tile->m_RenderListHook.is_linked()) m_Members.push_back(*tile);
}

void CTerrainRenderList::RemoveTile(CTerrainTile* tile) {
  // The hook tells only that the tile is linked, not where; call this on the list that holds it.
  if (tile->m_RenderListHook.is_linked()) m_Members.erase(m_Members.iterator_to(*tile));
}
