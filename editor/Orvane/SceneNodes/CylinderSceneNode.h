// The editor node of the cylinder kind: a cylinder standing on its origin
// about the Z axis, or a wedge of its first sectors (closed by two radial
// walls or left open), with its own colours for the caps and alternating
// colours for the even and odd side sectors, the green wireframe box around
// it, and its triangles handed to the collision code.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/WireframeBox.h"
#include "orvane/core/triangle3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

// Type code "nvcy".
constexpr uint32_t ESNT_EDITOR_CYLINDER = orvane::scene::MakeNodeType('n', 'v', 'c', 'y');

class CCylinderSceneNode : public orvane::scene::ISceneNode, public IWireframeBox {
 public:
  enum EList { LIST_OPAQUE = 0, LIST_TRANSLUCENT = 1 };
  // Vertex indices reach 6 S + 1 and are 16-bit.
  static constexpr orvane::s32 MAX_SECTORS = 10922;

  explicit CCylinderSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver: an
  // 8-sector cylinder of radius 50 and height 100 with the default colours.
  void Init();

  void SetTopColor(orvane::video::SColor color);
  void SetBottomColor(orvane::video::SColor color);
  void SetEvenSidesColor(orvane::video::SColor color);
  void SetOddSidesColor(orvane::video::SColor color);
  // 0 hidden, 1 facing outward, 2 inward, 3 both.
  void SetTopMode(orvane::s32 mode);
  void SetBottomMode(orvane::s32 mode);
  void SetSidesMode(orvane::s32 mode);
  // Kept between 0 and the sector count.
  void SetEnabledSectors(orvane::s32 sectors);
  void SetClosed(bool closed);
  void SetRadius(float radius);
  void SetHeight(float height);
  // Kept between 0 and MAX_SECTORS; lowers the enabled sectors to it.
  void SetSectors(orvane::s32 sectors);

  orvane::s32 GetSectors() const { return m_sectors; }
  orvane::s32 GetEnabledSectors() const { return m_enabledSectors; }
  orvane::s32 GetVertexCount() const { return m_vertexCount; }
  orvane::s32 GetIndexCount(EList list) const { return m_indexCounts[list]; }
  std::vector<orvane::u16> GetIndices(EList list) const;

  // Appends the drawn triangles (opaque list, then the translucent one with
  // its corners reversed) with the collision type and sound type of each.
  void CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, std::vector<orvane::u8>& types,
                        std::vector<orvane::u8>& soundTypes, bool inWorldSpace);

  // ---- engine node ----
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override { return m_materials[index == 0 ? 0 : 1]; }
  orvane::u32 getMaterialCount() const override { return 2; }
  orvane::u32 getType() const override { return ESNT_EDITOR_CYLINDER; }
  // Editor nodes are rebuilt by their owners, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CCylinderSceneNode() override;

 private:
  void FillVertices();
  void FillIndices();
  void UpdateBoundingBox();
  // What a setter refills: everything (a colour or the sector count), the
  // index lists (a mode, the enabled sectors, closing), or the vertices with
  // the wireframe box (the radius or the height); the bounding box always.
  void RefillAll();
  void RefillIndices();
  void RefillShape();
  void DrawList(orvane::video::IVideoDriver& driver, EList list);
  orvane::video::SColor SectorColor(orvane::s32 sector) const;

  orvane::video::SColor m_topColor;
  orvane::video::SColor m_bottomColor;
  orvane::video::SColor m_evenSidesColor;
  orvane::video::SColor m_oddSidesColor;
  orvane::s32 m_topMode;
  orvane::s32 m_bottomMode;
  orvane::s32 m_sidesMode;
  orvane::u8 m_collisionType;
  orvane::u8 m_soundType;
  bool m_closed;
  float m_radius;
  float m_height;
  orvane::s32 m_sectors;
  orvane::s32 m_enabledSectors;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices[2];
  orvane::s32 m_vertexCount;
  orvane::s32 m_indexCounts[2];
  // Vertex buffer (vertices), then each list (indices); -1: the next fill
  // reallocates.
  orvane::s32 m_capacities[3];
};

using CCylinderSceneNodePtr = boost::intrusive_ptr<CCylinderSceneNode>;
