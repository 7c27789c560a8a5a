// The scene node of a terrain: it owns the buffers the tiles write their
// geometry, grid lines and overlays into, rewrites only what the terrain
// queued since the last frame, and draws the tiles one render list (one
// four-texture combination) at a time, then the grid and the overlays.
#pragma once

#include <cstdint>
#include <list>

#include "orvane/core/aabbox3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"
#include "orvane/video/ITexture.h"

class CTerrain;
class CTerrainRenderList;

class CTiledTerrainSceneNode : public orvane::scene::ISceneNode {
 public:
  // The node's type: 'n', 'v', 't', 't' with the first in the lowest byte.
  static constexpr orvane::u32 kType = 0x7474766E;
  // Vertex attribute masks: position and colour; position, four texture
  // coordinate sets and colour.
  static constexpr orvane::u32 kLineAttributes = 0x10001;
  static constexpr orvane::u32 kTileAttributes = 0x1001F;
  // How often a geometry pass is run again after growing the tile pool
  // before the frame gives up (each growth adds a fifth of the grid).
  static constexpr int kMaxPoolGrowths = 8;

  explicit CTiledTerrainSceneNode(orvane::s32 id);
  ~CTiledTerrainSceneNode() override;

  // Builds the grid and tile-overlay buffers for the terrain's size; the
  // same size keeps them.
  void SetTerrain(CTerrain* terrain);
  CTerrain* GetTerrain() const { return m_Terrain; }
  // The tile vertex buffer for the tile pool's capacity.
  void CreateTileBuffer();
  void MarkAllRenderListsDirty();
  void RebuildFaceOverlay();
  // Every tile's geometry without levels (the flat view).
  void BuildFlatGeometry();
  // Every render list's indices again, of its tiles in columns first..last
  // and rows first..last only (faces by their ground tile), in the list's
  // order: a page of the flat view draws no tile it does not show. The
  // next index pass of a dirty list writes all its tiles again.
  void WriteIndicesWithin(int firstColumn, int lastColumn, int firstRow, int lastRow);
  void UpdateBoundingBox();
  std::list<CTerrainRenderList*>& GetRenderLists() { return m_RenderLists; }

  // One animate step: the stroke, then the passes over what was queued.
  void onAnimate(orvane::f32 time) override;
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_Box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // 0: the terrain material; any other index: the base material.
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override;
  orvane::u32 getMaterialCount() const override { return 2; }
  orvane::u32 getType() const override { return kType; }
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual int GetKind() const { return 1; }
  void setBoundingBox(const orvane::core::aabbox3df& box) { m_Box = box; }

  // Sizes and buffers, as the tests and the render-to-texture pass see them.
  orvane::u32 GetGridBaseVertexCount() const { return m_GridBaseVertexCount; }
  orvane::u32 GetGridVertexCount() const { return m_GridVertexCount; }
  orvane::u32 GetGridBaseIndexCount() const { return m_GridBaseIndexCount; }
  orvane::u32 GetGridIndexCount() const { return m_GridIndexCount; }
  orvane::u32 GetTileOverlayVertexCount() const { return m_TileOverlayVertexCount; }
  orvane::u32 GetTileOverlayIndexCount() const { return m_TileOverlayIndexCount; }
  orvane::u32 GetFaceOverlayVertexCount() const { return m_FaceOverlayVertexCount; }
  orvane::u32 GetTileVertexCount() const { return m_TileVertexCount; }
  const orvane::video::IBufferPtr& GetGridVertexBuffer() const { return m_GridVertexBuffer; }
  const orvane::video::IBufferPtr& GetTileVertexBuffer() const { return m_TileVertexBuffer; }
  const orvane::video::ITexturePtr& GetBlankTexture() const { return m_BlankTexture; }
  // How many times the node has mapped one of its buffers.
  orvane::u32 GetMapCount() const { return m_MapCount; }

 private:
  void DropBuffers();
  void* Map(const orvane::video::IBufferPtr& buffer);
  bool BuildQueuedGeometry();

  orvane::core::aabbox3df m_Box;
  orvane::video::CMaterialPtr m_BaseMaterial;
  orvane::u32 m_GridBaseVertexCount = 0;
  orvane::u32 m_GridVertexCount = 0;
  orvane::u32 m_GridBaseIndexCount = 0;
  orvane::u32 m_GridIndexCount = 0;
  orvane::video::CVertexStreamsPtr m_GridStreams;
  orvane::video::IBufferPtr m_GridVertexBuffer;
  orvane::video::IBufferPtr m_GridIndexBuffer;
  orvane::u32 m_TileOverlayVertexCount = 0;
  orvane::u32 m_TileOverlayIndexCount = 0;
  orvane::video::CVertexStreamsPtr m_TileOverlayStreams;
  orvane::video::IBufferPtr m_TileOverlayVertexBuffer;
  orvane::video::IBufferPtr m_TileOverlayIndexBuffer;
  orvane::u32 m_FaceOverlayVertexCount = 0;
  orvane::u32 m_FaceOverlayIndexCount = 0;
  orvane::video::CVertexStreamsPtr m_FaceOverlayStreams;
  orvane::video::IBufferPtr m_FaceOverlayVertexBuffer;
  orvane::video::IBufferPtr m_FaceOverlayIndexBuffer;
  orvane::video::CMaterialPtr m_TerrainMaterial;
  orvane::u32 m_TileVertexCount = 0;
  orvane::video::CVertexStreamsPtr m_TileStreams;
  orvane::video::IBufferPtr m_TileVertexBuffer;
  std::list<CTerrainRenderList*> m_RenderLists;
  orvane::video::ITexturePtr m_BlankTexture;
  CTerrain* m_Terrain = nullptr;
  orvane::u32 m_MapCount = 0;
};

using CTiledTerrainSceneNodePtr = boost::intrusive_ptr<CTiledTerrainSceneNode>;
