// The editor node of the box kinds (plain, collision and waypoint boxes): a
// box standing on its origin whose six faces can each be coloured, hidden,
// drawn forward, reversed or both, drawn as an opaque and a translucent
// triangle list with the green wireframe around it, and whose triangles the
// collision and snapping code read.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/WireframeBox.h"
#include "orvane/core/triangle3d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

// Type code "nvbx".
constexpr uint32_t ESNT_EDITOR_BOX = orvane::scene::MakeNodeType('n', 'v', 'b', 'x');

class CBoxSceneNode : public orvane::scene::ISceneNode, public IWireframeBox {
 public:
  enum EFace { FACE_TOP = 0, FACE_BOTTOM, FACE_SIDE1, FACE_SIDE2, FACE_SIDE3, FACE_SIDE4, FACE_COUNT };
  // The buffer indices the node registers its lists with.
  enum EList { LIST_OPAQUE = 0, LIST_TRANSLUCENT = 1 };
  static constexpr orvane::u32 MAX_LIST_INDICES = 72;

  explicit CBoxSceneNode(orvane::s32 id);

  // Needs the node attached to a scene manager with a video driver: makes the
  // materials and buffers, a 50 x 50 x 50 box with the default faces, and
  // fills everything.
  void Init();

  void SetSize(const orvane::core::vector3df& size);
  const orvane::core::vector3df& GetSize() const { return m_size; }
  // Faces outside 0..5 are ignored.
  void SetFaceColor(orvane::s32 face, orvane::video::SColor color);
  // 0 hidden, 1 forward, 2 reversed, 3 both.
  void SetFaceMode(orvane::s32 face, orvane::s32 mode);
  void SetFaceType(orvane::s32 face, orvane::u8 type);
  orvane::video::SColor GetFaceColor(orvane::s32 face) const { return m_faceColors[face]; }
  orvane::s32 GetFaceMode(orvane::s32 face) const { return m_faceModes[face]; }

  // Appends the drawn triangles (opaque list, then the translucent one with
  // its corners reversed), each with its face's type byte and the box type
  // byte; in the node's own space unless inWorldSpace.
  void CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, std::vector<orvane::u8>& faceTypes,
                        std::vector<orvane::u8>& boxTypes, bool inWorldSpace);

  // The indices written into a list.
  orvane::s32 GetIndexCount(EList list) const { return m_indexCounts[list]; }
  // The 24 vertices' streams (position, colour) and the list's indices,
  // read back from its buffer.
  const orvane::video::CVertexStreamsPtr& GetVertexStreams() const { return m_streams; }
  std::vector<orvane::u16> GetIndices(EList list) const;

  // ---- engine node ----
  // Buffer index 0 draws both lists, 1 the opaque one, 2 the translucent one.
  void render(void* context) override;
  // Queues the non-empty lists (buffer indices 1 and 2) while truly visible.
  bool onRegisterSceneNode(void* context) override;
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  // Material 0 draws the opaque list; any other index gives the translucent one.
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override;
  orvane::u32 getMaterialCount() const override { return 2; }
  orvane::u32 getType() const override { return ESNT_EDITOR_BOX; }
  // Editor nodes are rebuilt by their owners, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CBoxSceneNode() override;

 private:
  void FillVertices();
  void FillIndices();
  void UpdateBoundingBox();
  void DrawList(orvane::video::IVideoDriver& driver, EList list);

  orvane::core::vector3df m_size;
  orvane::video::SColor m_faceColors[FACE_COUNT];
  orvane::s32 m_faceModes[FACE_COUNT];
  orvane::u8 m_faceTypes[FACE_COUNT];
  orvane::u8 m_boxType;
  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices[2];
  orvane::s32 m_indexCounts[2];
};

using CBoxSceneNodePtr = boost::intrusive_ptr<CBoxSceneNode>;
