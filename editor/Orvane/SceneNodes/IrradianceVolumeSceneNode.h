// The editor node of an irradiance volume: the twelve edges of a box centred
// on the node's origin, drawn as a list of cyan lines with the green
// wireframe around it. It keeps the per-face colours and modes its owner
// gives it in the box node's words, without drawing them.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Orvane/SceneNodes/WireframeBox.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

// Type code "irrv".
constexpr uint32_t ESNT_IRRADIANCE_VOLUME = orvane::scene::MakeNodeType('i', 'r', 'r', 'v');

class CIrradianceVolumeSceneNode : public orvane::scene::ISceneNode, public IWireframeBox {
 public:
  enum { FACE_COUNT = 6, VERTEX_COUNT = 24 };

  explicit CIrradianceVolumeSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver: a unit
  // volume in cyan.
  void Init();
  void SetSize(const orvane::core::vector3df& size);
  const orvane::core::vector3df& GetSize() const { return m_size; }
  // Faces outside 0..5 are ignored.
  void SetFaceColor(orvane::s32 face, orvane::video::SColor color);
  void SetFaceMode(orvane::s32 face, orvane::s32 mode);
  orvane::video::SColor GetFaceColor(orvane::s32 face) const { return m_faceColors[face]; }
  orvane::s32 GetFaceMode(orvane::s32 face) const { return m_faceModes[face]; }
  orvane::video::SColor GetLineColor() const { return m_lineColor; }
  // The 24 line vertices, read back from the buffer.
  std::vector<SColoredVertex> GetVertices() const;

  // ---- engine node ----
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // Index 0 gives the line material; every other index the second material,
  // which stays null.
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override {
    return m_materials[index == 0 ? 0 : 1];
  }
  orvane::u32 getMaterialCount() const override { return 2; }
  orvane::u32 getType() const override { return ESNT_IRRADIANCE_VOLUME; }
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CIrradianceVolumeSceneNode() override;

 private:
  void FillVertices();
  void UpdateBoundingBox();

  orvane::core::vector3df m_size;
  orvane::video::SColor m_faceColors[FACE_COUNT];
  orvane::s32 m_faceModes[FACE_COUNT];
  orvane::video::SColor m_lineColor;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
};

using CIrradianceVolumeSceneNodePtr = boost::intrusive_ptr<CIrradianceVolumeSceneNode>;
