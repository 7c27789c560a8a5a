// The plane container: the plane node's geometry drawn by its owner.
#include "Orvane/SceneNodes/PlaneContainer.h"

#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "orvane/video/IVideoDriver.h"

// Keeps a coloured rectangle with its own materials and buffers and draws it on request through
// the geometry helpers shared with the plane node. Init has to run before anything can be drawn,
// and it overwrites any size, colour or face mode set earlier. After that each setter rewrites the
// buffer it affects.
CPlaneContainer::CPlaneContainer()
    : m_size(0.0f, 0.0f), m_color(0), m_box(orvane::core::vector3df(0.0f, 0.0f, 0.0f)) {}

CPlaneContainer::~CPlaneContainer() = default;

void CPlaneContainer::Init(orvane::video::IVideoDriver* driver) {
  if (driver == nullptr) return;
  CreateEditorNodeMaterials(*driver, m_materials);
  m_streams = CreateColoredVertexStreams(*driver, kPlaneVertexCount, m_vertices);
  m_indices = CreateIndexBuffer(*driver, kPlaneMaxIndices);
  m_size = orvane::core::vector2d<float>(50.0f, 50.0f);
  m_color = orvane::video::SColor(255, 0, 0, 255);
  m_faceMode = 0;
  m_unused[0] = m_unused[1] = 0;
  FillPlaneVertices(m_vertices, m_size, m_color);
  m_indexCount = FillPlaneIndices(m_indices, m_faceMode);
  SetBoundingBox(GetPlaneBox(m_size));
}

void CPlaneContainer::SetSize(const orvane::core::vector2d<float>& size) {
  m_size = size;
  FillPlaneVertices(m_vertices, m_size, m_color);
  SetBoundingBox(GetPlaneBox(m_size));
}

// The colour is stored in every vertex, so all four are written again.
void CPlaneContainer::SetColor(orvane::video::SColor color) {
  m_color = color;
  FillPlaneVertices(m_vertices, m_size, m_color);
  SetBoundingBox(GetPlaneBox(m_size));
}

void CPlaneContainer::SetFaceMode(orvane::s32 mode) {
  m_faceMode = mode;
  m_indexCount = FillPlaneIndices(m_indices, m_faceMode);
}

orvane::video::CMaterialPtr CPlaneContainer::GetMaterial(orvane::u32 index) const {
  (void)index;
  // Alpha 255 picks entry 0, while 254 already picks entry 1.
  return m_materials[m_color.getAlpha() == 255 ? 0 : 1];
}

void CPlaneContainer::Render(orvane::video::IVideoDriver* driver) {
  // An index count below 1 covers both a missing Init and an unknown face mode.
  if (driver == nullptr || !m_streams || m_indexCount < 1) return;
  DrawEditorNodeList(*driver, GetMaterial(0), m_streams.get(), m_indices, m_indexCount, kPlaneVertexCount);
}
