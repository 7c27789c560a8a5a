// The plane node: geometry, registration, drawing and triangle collection.
#include "Orvane/SceneNodes/PlaneSceneNode.h"

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::u8;
using orvane::core::vector3df;
using orvane::video::SColor;

// Builds a flat rectangle in mapped vertex and index buffers and wraps it in a scene node that can
// be registered, drawn and read back as triangles. The free functions hold the geometry and keep
// no state, while the node's setters store a value and then refill what depends on it. The index
// count returned by the fill decides both what is drawn and what is collected. Init makes the
// buffers and must precede drawing.
void FillPlaneVertices(const orvane::video::IBufferPtr& vertices, const orvane::core::vector2d<float>& size,
                       SColor color) {
  if (!vertices) return;
  orvane::video::SMappedBuffer mapping(vertices, orvane::video::EBA_WRITE, 0,
                                       kPlaneVertexCount * sizeof(SColoredVertex));
  auto* out = static_cast<SColoredVertex*>(mapping.getData());
  if (out == nullptr) return;
  // Half sizes put the centre on the origin: a size of 50 x 50 gives corners at -25 and 25.
  const float hw = size.X / 2;
  const float hd = size.Y / 2;
  out[0] = SColoredVertex{vector3df(-hw, -hd, 0.0f), color};
  out[1] = SColoredVertex{vector3df(hw, -hd, 0.0f), color};
  out[2] = SColoredVertex{vector3df(hw, hd, 0.0f), color};
  out[3] = SColoredVertex{vector3df(-hw, hd, 0.0f), color};
}

// Mode 2 writes both lists, 12 indices in all, which exactly fills the buffer. An unknown mode
// writes none and returns 0; the old indices stay in the buffer, so callers must go by the
// returned count.
s32 FillPlaneIndices(const orvane::video::IBufferPtr& indices, s32 faceMode) {
  if (!indices) return 0;
  s32 count = 0;
  orvane::video::SMappedBuffer mapping(indices, orvane::video::EBA_WRITE, 0, kPlaneMaxIndices * sizeof(u16));
  auto* out = static_cast<u16*>(mapping.getData());
  if (out == nullptr) return 0;
  const auto append = [&](std::initializer_list<u16> list) {
    for (u16 index : list) out[count++] = index;
  };
  if (faceMode == 0 || faceMode == 2) append({0, 1, 2, 2, 3, 0});
  // The same two triangles with the winding reversed, so they face -Z.
  if (faceMode == 1 || faceMode == 2) append({0, 2, 1, 2, 0, 3});
  return count;
}

// The half unit above and below gives the flat plane a box with some height: 50 x 50 yields (-25,
// -25, -0.5) to (25, 25, 0.5).
orvane::core::aabbox3df GetPlaneBox(const orvane::core::vector2d<float>& size) {
  return orvane::core::aabbox3df(-size.X / 2, -size.Y / 2, -0.5f, size.X / 2, size.Y / 2, 0.5f);
}

CPlaneSceneNode::CPlaneSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_size(0.0f, 0.0f),
      m_color(0),
      m_faceMode(0),
      m_collisionType(0),
      m_soundType(0),
      m_box(vector3df(0.0f, 0.0f, 0.0f)),
      m_indexCount(0) {}

// Releases the materials first and the buffers last; left to themselves the members would go in
// the reverse order.
CPlaneSceneNode::~CPlaneSceneNode() {
  m_materials[0] = nullptr;
  m_materials[1] = nullptr;
  m_streams = nullptr;
  m_vertices = nullptr;
  m_indices = nullptr;
}

void CPlaneSceneNode::Init() {
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  TBX_ASSERT_MSG(driver != nullptr, "a plane node is initialised in a scene with a video driver");
  if (driver == nullptr) return;
  CreateEditorNodeMaterials(*driver, m_materials);
  m_streams = CreateColoredVertexStreams(*driver, kPlaneVertexCount, m_vertices);
  m_indices = CreateIndexBuffer(*driver, MAX_INDICES);
  m_size = orvane::core::vector2d<float>(50.0f, 50.0f);
  m_color = SColor(255, 0, 0, 255);
  m_faceMode = 0;
  m_collisionType = 0;
  m_soundType = 0;
  setAutomaticCulling(2);
  // The fills read the size, colour and face mode and write into the buffers, so they come after
  // all of those are set.
  FillVertices();
  FillIndices();
  UpdateBoundingBox();
}

void CPlaneSceneNode::SetSize(const orvane::core::vector2d<float>& size) {
  m_size = size;
  FillVertices();
  UpdateBoundingBox();
}

void CPlaneSceneNode::SetColor(SColor color) {
  m_color = color;
  FillVertices();
  UpdateBoundingBox();
}

// Only the indices depend on the face mode; vertices and box stay as they are.
void CPlaneSceneNode::SetFaceMode(s32 mode) {
  m_faceMode = mode;
  FillIndices();
}

void CPlaneSceneNode::FillVertices() { FillPlaneVertices(m_vertices, m_size, m_color); }

void CPlaneSceneNode::FillIndices() { m_indexCount = FillPlaneIndices(m_indices, m_faceMode); }

void CPlaneSceneNode::UpdateBoundingBox() { setBoundingBox(GetPlaneBox(m_size)); }

// Every change of size or colour comes through here, which is how the scene learns of it.
void CPlaneSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

orvane::video::CMaterialPtr CPlaneSceneNode::getMaterial(u32 index) {
  (void)index;
  return m_materials[m_color.getAlpha() == 255 ? 0 : 1];
}

// The three vectors grow in step, one entry each for a triangle, and are not cleared first, so a
// caller can gather several planes into them.
void CPlaneSceneNode::CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, std::vector<u8>& types,
                                       std::vector<u8>& soundTypes, bool inWorldSpace) {
  const orvane::core::matrix4 matrix = inWorldSpace ? getAbsoluteTransformation() : orvane::core::matrix4();
  orvane::video::SMappedConstBuffer vertexMapping(m_vertices, 0, kPlaneVertexCount * sizeof(SColoredVertex));
  orvane::video::SMappedConstBuffer indexMapping(m_indices, 0, MAX_INDICES * sizeof(u16));
  const auto* vertices = static_cast<const SColoredVertex*>(vertexMapping.getData());
  const auto* indices = static_cast<const u16*>(indexMapping.getData());
  if (vertices == nullptr || indices == nullptr) return;
  // Stops at the current index count, since the mapping covers all 12 slots and those past the
  // count may hold indices of an earlier mode. Six indices give two triangles, twelve give four.
  for (s32 i = 0; i + 2 < m_indexCount; i += 3) {
    vector3df a, b, c;
    matrix.transformVect(a, vertices[indices[i]].Position);
    matrix.transformVect(b, vertices[indices[i + 1]].Position);
    matrix.transformVect(c, vertices[indices[i + 2]].Position);
    triangles.push_back(orvane::core::triangle3df(a, b, c));
    types.push_back(m_collisionType);
    soundTypes.push_back(m_soundType);
  }
}

bool CPlaneSceneNode::onRegisterSceneNode(void* context) {
  // A hidden plane queues no drawing, but the base class is still called and its result returned.
  if (isTrulyVisible() && m_sceneManager != nullptr) {
    orvane::video::CMaterialPtr material = getMaterial(0);
    m_sceneManager->drawNodeBuffer(this, nullptr, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   orvane::scene::NO_LAYER_OVERRIDE);
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CPlaneSceneNode::render(void* context) {
  (void)context;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || !m_streams || m_indexCount < 1) return;
  // The vertices are in the node's own space, so the world transformation must be set before the
  // draw.
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  DrawEditorNodeList(*driver, getMaterial(0), m_streams.get(), m_indices, m_indexCount, kPlaneVertexCount);
}
