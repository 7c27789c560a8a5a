// The editor node of the plane kinds (plain and collision planes): a flat,
// coloured rectangle in the local XY plane, centred on the origin, drawn
// with the opaque or the translucent material by its colour's alpha, whose
// triangles the collision code reads with the plane's collision type.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/CVertexStreams.h"
#include "orvane/video/IBuffer.h"

// The plane's geometry, shared by the node and the plane container: four
// vertices (-w/2, -d/2, 0), (w/2, -d/2, 0), (w/2, d/2, 0), (-w/2, d/2, 0) in
// the colour; the triangles of the face mode (0 up, 1 down, 2 both, any
// other none); a box one unit thick around them.
constexpr orvane::u32 kPlaneVertexCount = 4;
constexpr orvane::u32 kPlaneMaxIndices = 12;
void FillPlaneVertices(const orvane::video::IBufferPtr& vertices, const orvane::core::vector2d<float>& size,
                       orvane::video::SColor color);
// The number of indices written.
orvane::s32 FillPlaneIndices(const orvane::video::IBufferPtr& indices, orvane::s32 faceMode);
orvane::core::aabbox3df GetPlaneBox(const orvane::core::vector2d<float>& size);

// Type code "nvpl".
constexpr uint32_t ESNT_EDITOR_PLANE = orvane::scene::MakeNodeType('n', 'v', 'p', 'l');

class CPlaneSceneNode : public orvane::scene::ISceneNode {
 public:
  static constexpr orvane::u32 MAX_INDICES = kPlaneMaxIndices;

  explicit CPlaneSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver: makes the
  // materials and buffers, a blue 50 x 50 plane facing up, and fills them.
  void Init();

  void SetSize(const orvane::core::vector2d<float>& size);
  const orvane::core::vector2d<float>& GetSize() const { return m_size; }
  void SetColor(orvane::video::SColor color);
  orvane::video::SColor GetColor() const { return m_color; }
  // 0 front face up (+Z), 1 down, 2 both; any other value draws nothing.
  void SetFaceMode(orvane::s32 mode);
  orvane::s32 GetFaceMode() const { return m_faceMode; }
  void SetCollisionType(orvane::u8 type) { m_collisionType = type; }
  orvane::u8 GetCollisionType() const { return m_collisionType; }
  orvane::s32 GetIndexCount() const { return m_indexCount; }

  // Appends the drawn triangles with the collision type and the sound type
  // of each; in the node's own space unless inWorldSpace.
  void CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, std::vector<orvane::u8>& types,
                        std::vector<orvane::u8>& soundTypes, bool inWorldSpace);

  // ---- engine node ----
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // The opaque material while the colour's alpha is 255, else the
  // translucent one, whatever the index.
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override;
  orvane::u32 getMaterialCount() const override { return 1; }
  orvane::u32 getType() const override { return ESNT_EDITOR_PLANE; }
  // Editor nodes are rebuilt by their owners, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CPlaneSceneNode() override;

 private:
  void FillVertices();
  void FillIndices();
  void UpdateBoundingBox();

  orvane::core::vector2d<float> m_size;
  orvane::video::SColor m_color;
  orvane::s32 m_faceMode;
  orvane::u8 m_collisionType;
  orvane::u8 m_soundType;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices;
  orvane::s32 m_indexCount;
};

using CPlaneSceneNodePtr = boost::intrusive_ptr<CPlaneSceneNode>;
