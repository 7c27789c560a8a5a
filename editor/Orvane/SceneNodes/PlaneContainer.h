// A drawable plane that is no scene node: the plane node's coloured
// rectangle in the local XY plane, centred on the origin, which its owner
// draws inside its own drawing after setting the world transformation. The
// align gizmo draws its plane previews with it.
#pragma once

#include "Orvane/SceneNodes/PlaneSceneNode.h"

class CPlaneContainer final {
 public:
  // Size (0, 0), colour 0, nothing to draw until Init.
  CPlaneContainer();
  ~CPlaneContainer();
  CPlaneContainer(const CPlaneContainer&) = delete;
  CPlaneContainer& operator=(const CPlaneContainer&) = delete;

  // Makes the materials and buffers with the driver, and a blue 50 x 50
  // plane facing up; nothing without a driver.
  void Init(orvane::video::IVideoDriver* driver);

  void SetSize(const orvane::core::vector2d<float>& size);
  const orvane::core::vector2d<float>& GetSize() const { return m_size; }
  void SetColor(orvane::video::SColor color);
  orvane::video::SColor GetColor() const { return m_color; }
  // 0 front face up (+Z), 1 down, 2 both; any other value draws nothing.
  void SetFaceMode(orvane::s32 mode);
  orvane::s32 GetFaceMode() const { return m_faceMode; }
  orvane::s32 GetIndexCount() const { return m_indexCount; }

  // Draws the triangles in the world transformation the caller has set;
  // sets none itself. Nothing without a driver or triangles.
  virtual void Render(orvane::video::IVideoDriver* driver);
  virtual orvane::u32 GetMaterialCount() const { return 1; }
  // The opaque material while the colour's alpha is 255, else the
  // translucent one, whatever the index.
  virtual orvane::video::CMaterialPtr GetMaterial(orvane::u32 index) const;
  virtual const orvane::core::aabbox3df& GetBoundingBox() const { return m_box; }
  virtual void SetBoundingBox(const orvane::core::aabbox3df& box) { m_box = box; }

 private:
  orvane::core::vector2d<float> m_size;
  orvane::video::SColor m_color;
  orvane::s32 m_faceMode = 0;
  orvane::u8 m_unused[2] = {0, 0};
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices;
  orvane::s32 m_indexCount = 0;
};
