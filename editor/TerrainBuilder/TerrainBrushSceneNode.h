// The scene node that draws the terrain brush's outline: filled triangles in
// the colours the brush writes, over the terrain whose node it hangs under
// while the terrain is edited.
#pragma once

#include "orvane/core/aabbox3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

class CTerrainBrush;

class CTerrainBrushSceneNode : public orvane::scene::ISceneNode {
 public:
  // Position and colour, the outline's 16-byte vertices.
  static constexpr orvane::u32 kOutlineAttributes = 0x10001;

  explicit CTerrainBrushSceneNode(orvane::s32 id);

  // Binds the node to the brush once, with the terrain material and new
  // empty buffers; a second call changes nothing.
  void SetBrush(CTerrainBrush* brush);
  CTerrainBrush* GetBrush() const { return m_Brush; }

  // Updates the brush's targets at its mouse point and rebuilds the outline
  // when the brush changed and a tile is hovered; otherwise the last
  // outline stays.
  void onAnimate(orvane::f32 time) override;
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_Box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // The outline material (any index), set to technique 2.
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override;
  orvane::u32 getMaterialCount() const override { return 1; }
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual int GetKind() const { return 1; }
  void setBoundingBox(const orvane::core::aabbox3df& box) { m_Box = box; }

  orvane::u32 GetVertexCount() const { return m_VertexCount; }
  orvane::u32 GetIndexCount() const { return m_IndexCount; }

 private:
  orvane::core::aabbox3df m_Box{orvane::core::vector3df(0.0f, 0.0f, 0.0f)};
  orvane::video::CMaterialPtr m_Material;
  orvane::video::CVertexStreamsPtr m_Streams;
  orvane::video::IBufferPtr m_VertexBuffer;
  orvane::video::IBufferPtr m_IndexBuffer;
  orvane::u32 m_VertexCount = 0;
  orvane::u32 m_IndexCount = 0;
  CTerrainBrush* m_Brush = nullptr;
};
