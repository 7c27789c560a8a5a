// The editor node of one cover point: a small marker box (lower for low
// cover), the translucent cover area on the sides a character can lean out
// to, a translucent red fan over the protected arc, and a line gizmo of the
// facing direction, the arc's limits and the lean and jump arrows. One
// process-wide switch, set by each level canvas around its draw, shows or
// hides every cover node.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Orvane/SceneNodes/WireframeBox.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

// Type code "nvco".
constexpr uint32_t ESNT_EDITOR_COVER = orvane::scene::MakeNodeType('n', 'v', 'c', 'o');

class CCoverSceneNode : public orvane::scene::ISceneNode, public IWireframeBox {
 public:
  enum EFace { FACE_COUNT = 6 };
  // The index lists of the main vertices.
  enum EList { LIST_OPAQUE = 0, LIST_TRANSLUCENT = 1, LIST_ARC = 2, LIST_COUNT = 3 };
  static constexpr orvane::u32 VERTEX_COUNT = 105;
  static constexpr orvane::u32 GIZMO_VERTEX_COUNT = 29;
  static constexpr orvane::u32 FACE_LIST_INDICES = 84;
  static constexpr orvane::u32 ARC_LIST_INDICES = 222;
  static constexpr orvane::u32 GIZMO_INDICES = 50;

  // While false no cover node is drawn and their labels are hidden; true at
  // start.
  static bool ShowCovers;

  explicit CCoverSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver: makes
  // the materials and the buffers and fills them for a low cover facing +Y
  // whose arc runs from 0 to 100 degrees.
  void Init();

  void SetNormalAngle(float degrees);
  // Both kept in [0, 360); a value that is not finite becomes 0.
  void SetStartCoverAngle(float degrees);
  void SetEndCoverAngle(float degrees);
  void SetIsLowCover(bool low);
  void SetIsJumpLowCover(bool jump);
  void SetLeanLeft(bool lean);
  void SetLeanRight(bool lean);
  void SetDistToCover(float distance);
  void SetDistToLeftCorner(float distance);
  void SetDistToRightCorner(float distance);

  float GetNormalAngle() const { return m_normalAngle; }
  float GetStartCoverAngle() const { return m_startCoverAngle; }
  float GetEndCoverAngle() const { return m_endCoverAngle; }
  bool IsLowCover() const { return m_isLowCover; }
  bool GetLeanLeft() const { return m_leanLeft; }
  bool GetLeanRight() const { return m_leanRight; }
  bool IsJumpLowCover() const { return m_isJumpLowCover; }
  float GetDistToCover() const { return m_distToCover; }
  float GetDistToLeftCorner() const { return m_distToLeftCorner; }
  float GetDistToRightCorner() const { return m_distToRightCorner; }
  const orvane::core::vector3df& GetSize() const { return m_size; }

  // What the lists hold, read back from their buffers.
  orvane::s32 GetIndexCount(EList list) const { return m_indexCounts[list]; }
  std::vector<orvane::u16> GetIndices(EList list) const;
  orvane::s32 GetGizmoIndexCount() const { return m_gizmoIndexCount; }
  std::vector<orvane::u16> GetGizmoIndices() const;
  std::vector<SColoredVertex> GetVertices() const;
  std::vector<SColoredVertex> GetGizmoVertices() const;
  // The six buffers in order: main vertices, opaque, translucent and arc
  // indices, gizmo vertices, gizmo indices.
  std::vector<orvane::video::IBufferPtr> GetBuffers() const;

  // ---- engine node ----
  // Buffer index 0 draws everything, 1 the opaque faces and the gizmo, 2 the
  // translucent faces and the arc.
  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // Material 0 draws the opaque faces and the gizmo; any other index gives
  // the translucent one.
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override {
    return m_materials[index == 0 ? 0 : 1];
  }
  orvane::u32 getMaterialCount() const override { return 2; }
  orvane::u32 getType() const override { return ESNT_EDITOR_COVER; }
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CCoverSceneNode() override;

 private:
  void FillVertices();
  void FillIndices();
  void FillArcIndices();
  void UpdateBoundingBox();
  void BuildGizmo();

  orvane::core::vector3df m_size;
  orvane::video::SColor m_lowCoverColors[FACE_COUNT];
  orvane::video::SColor m_highCoverColors[FACE_COUNT];
  orvane::s32 m_faceModes[FACE_COUNT];
  float m_normalAngle;
  float m_startCoverAngle;
  float m_endCoverAngle;
  bool m_isLowCover;
  bool m_leanLeft;
  bool m_leanRight;
  bool m_isJumpLowCover;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices[LIST_COUNT];
  orvane::video::CVertexStreamsPtr m_gizmoStreams;
  orvane::video::IBufferPtr m_gizmoVertices;
  orvane::video::IBufferPtr m_gizmoIndices;
  orvane::s32 m_gizmoIndexCount;
  orvane::s32 m_indexCounts[LIST_COUNT];
  // Until the owner sets them the cover area lies collapsed on the point.
  float m_distToCover;
  float m_distToLeftCorner;
  float m_distToRightCorner;
};

using CCoverSceneNodePtr = boost::intrusive_ptr<CCoverSceneNode>;
