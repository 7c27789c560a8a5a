// The terrain's vertex formats and its render lists: batches of tiles that
// share their four layer textures and are drawn with one index buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <boost/intrusive/list.hpp>
#include <boost/intrusive_ptr.hpp>

#include "TerrainBuilder/TerrainTile.h"
#include "orvane/core/SColor.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/video/IBuffer.h"

namespace orvane::video {
class ITexture;
}

// A tile vertex: position, one UV pair per paint layer, colour (48 bytes).
struct STerrainTileVertex {
  orvane::core::vector3df Pos;
  orvane::core::vector2df UV[4];
  orvane::video::SColor Color;
};
static_assert(sizeof(STerrainTileVertex) == 48, "the tile vertex stream's stride");

// A grid-line, overlay or brush-outline vertex: position and colour (16
// bytes).
struct STerrainLineVertex {
  orvane::core::vector3df Pos;
  orvane::video::SColor Color;
};
static_assert(sizeof(STerrainLineVertex) == 16, "the line vertex stream's stride");

class CTerrainRenderList {
 public:
  using TexturePtr = boost::intrusive_ptr<orvane::video::ITexture>;
  using Members =
      boost::intrusive::list<CTerrainTile,
                             boost::intrusive::member_hook<CTerrainTile, CTerrainTile::RenderListHook,
                                                           &CTerrainTile::m_RenderListHook>>;

  // An index buffer of tileCount x 24 bytes from the render device's video
  // driver (none without a device), no textures, no indices.
  explicit CTerrainRenderList(int tileCount);
  ~CTerrainRenderList();
  CTerrainRenderList(const CTerrainRenderList&) = delete;
  CTerrainRenderList& operator=(const CTerrainRenderList&) = delete;

  // Slots 0..3; others are ignored.
  void SetTexture(int slot, const TexturePtr& texture);
  const TexturePtr& GetTexture(int slot) const { return m_Textures[static_cast<size_t>(slot & 3)]; }
  // Each slot empty where the tile's layer is empty and the layer tile
  // type's texture otherwise.
  bool Matches(const CTerrainTile* tile) const;

  void AddTile(CTerrainTile* tile);
  void RemoveTile(CTerrainTile* tile);
  bool IsEmpty() const { return m_Members.empty(); }
  size_t GetTileCount() const { return m_Members.size(); }
  const Members& GetMembers() const { return m_Members; }

  // The indices are written again at the next index pass.
  void MarkDirty() {
    m_Dirty = 1;
    m_IndexCount = 0;
  }
  bool IsDirty() const { return m_Dirty != 0; }
  void ClearDirty() { m_Dirty = 0; }
  int32_t& IndexCount() { return m_IndexCount; }
  int32_t GetIndexCount() const { return m_IndexCount; }
  orvane::video::IBufferPtr& IndexBuffer() { return m_IndexBuffer; }

 private:
  Members m_Members;
  std::array<TexturePtr, 4> m_Textures;
  uint8_t m_Dirty = 0;
  int32_t m_IndexCount = 0;
  orvane::video::IBufferPtr m_IndexBuffer;
};
