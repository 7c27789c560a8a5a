// The scene node of one geometry builder object: the object's faces as
// unlit triangles seen from both sides, the faces in material 0 (white, over
// "editor_white.bmp") and, while the object is selected, its current face in
// the selection material 1 (over "editor_gm_selection.bmp"), with a box that
// follows the vertices.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"

class GeometryObject;
struct GeometryFace;

// The vertices of the geometry node: position, texture coordinates, colour.
struct SGeometryVertex {
  orvane::core::vector3df Position;
  orvane::core::vector2df TexCoord;
  orvane::video::SColor Color;
};
static_assert(sizeof(SGeometryVertex) == 24, "geometry node vertices are 24 bytes");

class CGeometryObjectSceneNode : public orvane::scene::ISceneNode {
 public:
  enum EList { LIST_FACES = 0, LIST_SELECTION = 1 };

  explicit CGeometryObjectSceneNode(orvane::s32 id);

  // Shows the object (not owned; null forgets it), checking that the editor
  // textures "editor_white.bmp" and "editor_gm_selection.bmp" load, and
  // makes the two materials once the node is in a scene with a driver.
  void SetGeometryObject(GeometryObject* object);
  GeometryObject* GetGeometryObject() const { return m_object; }
  // The object's vertices moved or its faces changed: the box follows, and
  // the next render fills the buffers again.
  void OnGeometryChanged();
  // The number of indices of a list drawn by the latest render.
  orvane::s32 GetIndexCount(EList list) const { return m_indexCounts[list]; }
  // The vertices drawn by the latest render (null before the first).
  const orvane::video::IBufferPtr& GetVertexBuffer() const { return m_vertices; }
  orvane::u32 GetVertexCount() const { return m_vertexCount; }

  // ---- engine node ----
  bool onRegisterSceneNode(void* context) override;
  void render(void* context) override;
  void onAnimate(orvane::f32 time) override { (void)time; }
  // Offers itself to the culling pass, as the other editor nodes do, so
  // that what the user builds is drawn.
  void sendCullingData(orvane::scene::ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  const orvane::core::aabbox3df& getBoundingBox() const override { return m_box; }
  orvane::video::CMaterialPtr getMaterial(orvane::u32 index) override { return m_materials[index == 0 ? 0 : 1]; }
  orvane::u32 getMaterialCount() const override { return 1; }
  // Editor nodes are rebuilt by their owners, never copied.
  orvane::scene::ISceneNodePtr clone() override { return nullptr; }
  virtual void setBoundingBox(const orvane::core::aabbox3df& box);

 protected:
  ~CGeometryObjectSceneNode() override;

 private:
  // Material 0 over "editor_white.bmp" and material 1 over
  // "editor_gm_selection.bmp", both "Unlit Textured"; when a texture or
  // that material is missing, the untextured editor materials instead.
  void CreateMaterials(orvane::video::IVideoDriver& driver);
  // Writes the object's triangles into the two lists' buffers.
  void FillBuffers(orvane::video::IVideoDriver& driver);
  // Whether the buffers hold the object as it is: no geometry change since
  // the last fill, and the same face (or none) shown selected.
  bool BuffersShowObject() const;

  orvane::core::aabbox3df m_box;
  orvane::video::CMaterialPtr m_materials[2];
  GeometryObject* m_object = nullptr;
  orvane::video::CVertexStreamsPtr m_streams;
  orvane::video::IBufferPtr m_vertices;
  orvane::video::IBufferPtr m_indices[2];
  orvane::u32 m_vertexCapacity = 0;
  orvane::u32 m_indexCapacities[2] = {0, 0};
  orvane::u32 m_vertexCount = 0;
  orvane::s32 m_indexCounts[2] = {0, 0};
  std::vector<SGeometryVertex> m_stagedVertices;
  std::vector<orvane::u16> m_stagedIndices[2];
  bool m_buffersStale = true;
  // Whether the materials draw the textures (else the faces' colours).
  bool m_textured = false;
  const GeometryFace* m_filledSelection = nullptr;
};

using CGeometryObjectSceneNodePtr = boost::intrusive_ptr<CGeometryObjectSceneNode>;
