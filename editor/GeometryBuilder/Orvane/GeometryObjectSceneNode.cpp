// The geometry object's node: its textures, materials, box and triangles.
#include "GeometryBuilder/Orvane/GeometryObjectSceneNode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "GeometryBuilder/GeometryObject.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::u16;
using orvane::u32;
using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// The selected face's tint, (alpha, red, green, blue).
const SColor kGeometrySelectionColor(255, 255, 160, 0);

// White shaded by how much the face turns towards a light from above and
// aside, so that neighbouring faces of the same object stay apart.
SColor GeometryFaceShade(const vector3df& normal) {
  vector3df light(0.3f, 0.5f, 0.8f);
  light.normalize();
  const float facing = std::fabs(normal.dotProduct(light));
  const float level = std::isfinite(facing) ? 0.55f + 0.45f * std::min(facing, 1.0f) : 1.0f;
  const auto grey = static_cast<u32>(255.0f * level);
  return SColor(255, grey, grey, grey);
}

}  // namespace

CGeometryObjectSceneNode::CGeometryObjectSceneNode(orvane::s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)) {}

CGeometryObjectSceneNode::~CGeometryObjectSceneNode() {
  m_streams = nullptr;
  m_vertices = nullptr;
  m_indices[0] = m_indices[1] = nullptr;
  m_materials[0] = m_materials[1] = nullptr;
}

void CGeometryObjectSceneNode::SetGeometryObject(GeometryObject* object) {
  m_object = object;
  m_buffersStale = true;
  if (object == nullptr) return;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  if (orvane::video::CTextureManager* textures = driver->getTextureManager()) {
    const orvane::video::ITexturePtr texWhite = textures->getTexture("editor_white.bmp", nullptr);
    const orvane::video::ITexturePtr texSelected = textures->getTexture("editor_gm_selection.bmp", nullptr);
    TBX_ASSERT_MSG(texWhite.get(), "could not load editor_white.tga");
    TBX_ASSERT_MSG(texSelected.get(), "could not load editor_white.tga");
  }
  if (!m_materials[0]) CreateEditorNodeMaterials(*driver, m_materials);
  OnGeometryChanged();
}

void CGeometryObjectSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  m_flags |= orvane::scene::ESNF_BOX_DIRTY;
}

void CGeometryObjectSceneNode::OnGeometryChanged() {
  m_buffersStale = true;
  if (m_object != nullptr) setBoundingBox(m_object->ComputeBoundingBox());
}

bool CGeometryObjectSceneNode::BuffersShowObject() const {
  if (m_buffersStale || !m_streams) return false;
  const GeometryFace* selected = m_object->IsSelected() ? m_object->GetCurrentFace() : nullptr;
  return selected == m_filledSelection;
}

bool CGeometryObjectSceneNode::onRegisterSceneNode(void* context) {
  if (isTrulyVisible() && m_sceneManager != nullptr && m_materials[0]) {
    orvane::video::CMaterialPtr material = getMaterial(0);
    m_sceneManager->drawNodeBuffer(this, nullptr, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   orvane::scene::NO_LAYER_OVERRIDE);
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CGeometryObjectSceneNode::FillBuffers(orvane::video::IVideoDriver& driver) {
  m_stagedVertices.clear();
  m_stagedIndices[0].clear();
  m_stagedIndices[1].clear();
  const GeometryFace* selected = m_object->IsSelected() ? m_object->GetCurrentFace() : nullptr;
  m_filledSelection = selected;
  m_buffersStale = false;
  for (const std::unique_ptr<GeometryFace>& face : m_object->GetFaces()) {
    const size_t count = face->vertices.size();
    // 16-bit indices: what does not fit is not drawn.
    if (m_stagedVertices.size() + count > std::numeric_limits<u16>::max()) break;
    const auto first = static_cast<u32>(m_stagedVertices.size());
    const SColor color = face.get() == selected ? kGeometrySelectionColor : GeometryFaceShade(face->normal);
    for (const vector3df* vertex : face->vertices) m_stagedVertices.push_back(SColoredVertex{*vertex, color});
    std::vector<u16>& list = m_stagedIndices[face.get() == selected ? LIST_SELECTION : LIST_FACES];
    for (size_t i = 0; i + 2 < face->triangles.size(); i += 3) {
      if (face->triangles[i] >= count || face->triangles[i + 1] >= count || face->triangles[i + 2] >= count) continue;
      // Both windings: the faces are seen from either side.
      for (size_t k = 0; k < 3; ++k) list.push_back(static_cast<u16>(first + face->triangles[i + k]));
      for (size_t k = 3; k > 0; --k) list.push_back(static_cast<u16>(first + face->triangles[i + k - 1]));
    }
  }
  m_vertexCount = static_cast<u32>(m_stagedVertices.size());
  if (m_vertexCount > m_vertexCapacity || !m_streams) {
    m_vertexCapacity = std::max<u32>(m_vertexCount, 64);
    m_vertices = nullptr;
    m_streams = CreateColoredVertexStreams(driver, m_vertexCapacity, m_vertices);
  }
  if (m_streams) {
    m_streams->setVertexCount(m_vertexCount);
    orvane::video::SMappedBuffer mapping(m_vertices, orvane::video::EBA_WRITE, 0,
                                         m_vertexCount * sizeof(SColoredVertex));
    if (mapping.getData() != nullptr && m_vertexCount > 0)
      std::memcpy(mapping.getData(), m_stagedVertices.data(), m_vertexCount * sizeof(SColoredVertex));
  }
  for (int list = 0; list < 2; ++list) {
    const auto count = static_cast<u32>(m_stagedIndices[list].size());
    m_indexCounts[list] = 0;
    if (count == 0) continue;
    if (count > m_indexCapacities[list] || !m_indices[list]) {
      m_indexCapacities[list] = std::max<u32>(count, 96);
      m_indices[list] = CreateIndexBuffer(driver, m_indexCapacities[list]);
    }
    orvane::video::SMappedBuffer mapping(m_indices[list], orvane::video::EBA_WRITE, 0, count * sizeof(u16));
    if (mapping.getData() == nullptr) continue;
    std::memcpy(mapping.getData(), m_stagedIndices[list].data(), count * sizeof(u16));
    m_indexCounts[list] = static_cast<orvane::s32>(count);
  }
}

void CGeometryObjectSceneNode::render(void* context) {
  (void)context;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  driver->setMaterial(m_materials[0]);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  if (m_object != nullptr && !BuffersShowObject()) FillBuffers(*driver);
  if (m_object != nullptr && m_streams && m_indexCounts[LIST_FACES] > 0)
    DrawEditorNodeList(*driver, m_materials[0], m_streams.get(), m_indices[LIST_FACES], m_indexCounts[LIST_FACES],
                       m_vertexCount);
  if (m_object == nullptr || !m_object->IsSelected()) return;
  driver->setMaterial(m_materials[1]);
  if (m_streams && m_indexCounts[LIST_SELECTION] > 0)
    DrawEditorNodeList(*driver, m_materials[1], m_streams.get(), m_indices[LIST_SELECTION],
                       m_indexCounts[LIST_SELECTION], m_vertexCount);
}
