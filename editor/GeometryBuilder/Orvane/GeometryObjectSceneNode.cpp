// The geometry object's node: its textures, materials, box and triangles.
#include "GeometryBuilder/Orvane/GeometryObjectSceneNode.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstring>
#include <limits>

#include "GeometryBuilder/GeometryObject.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::u16;
using orvane::u32;
using orvane::core::vector3df;
using orvane::video::SColor;

namespace {

// The selected face's tint, (alpha, red, green, blue), when the textures
// are missing.
const SColor kGeometrySelectionColor(255, 255, 160, 0);
// The textures give the colour.
const SColor kGeometryTexturedColor(255, 255, 255, 255);

// White shaded by how much the face turns towards a light from above and
// aside, so that neighbouring faces of the same object stay apart.
SColor GeometryFaceShade(const vector3df& normal) {
  // The absolute value gives opposite faces the same shade, and the level stays between 0.55 and
  // 1. Faces along X, Y and Z get grey 175, 198 and 232. A normal that is not finite gives plain
  // white.
  vector3df light(0.3f, 0.5f, 0.8f);
  light.normalize();
  const float facing = std::fabs(normal.dotProduct(light));
  const float level = std::isfinite(facing) ? 0.55f + 0.45f * std::min(facing, 1.0f) : 1.0f;
  const auto grey = static_cast<u32>(255.0f * level);
  return SColor(255, grey, grey, grey);
}

// Position and colour streams as the other editor nodes have them, and the
// texture coordinates of the textured look, interleaved in one buffer of
// vertexCount vertices.
orvane::video::CVertexStreamsPtr CreateGeometryVertexStreams(orvane::video::IVideoDriver& driver, u32 vertexCount,
                                                             orvane::video::IBufferPtr& vertices) {
  using namespace orvane::video;
  // Returns null when the streams or the buffer cannot be made; FillBuffers tests for that before
  // it writes.
  CVertexStreamsPtr streams = CVertexStreams::createFromMask((1u << EVA_TEXCOORD0) | (1u << EVA_COLOR0));
  SBufferDescription description;
  description.Kind = EBK_VERTEX_DATA;
  description.Usage = EBU_NONE;
  if (!streams || !driver.createBuffer(vertices, description) || !vertices) return nullptr;
  const u32 size = vertexCount * sizeof(SGeometryVertex);
  if (size > 0) vertices->reset(size, new orvane::u8[size](), true);
  // All streams share one buffer and a stride of 24 bytes: position at offset 0, texture
  // coordinates at 12 and colour at 20. A change to SGeometryVertex must keep these component
  // counts and types in step.
  const auto describe = [&](u32 offset, orvane::u16 valueType, orvane::u8 components) {
    return DescribeInterleavedStream(vertices, offset, valueType, components, sizeof(SGeometryVertex));
  };
  streams->setStream(0, describe(offsetof(SGeometryVertex, Position), EVAVT_FLOAT, 3));
  streams->setStream(streams->getStreamIndex(EVA_TEXCOORD0), describe(offsetof(SGeometryVertex, TexCoord), EVAVT_FLOAT, 2));
  streams->setStream(streams->getStreamIndex(EVA_COLOR0), describe(offsetof(SGeometryVertex, Color), EVAVT_UBYTE, 4));
  streams->setVertexCount(vertexCount);
  return streams;
}

// The vertex's place on the face's plane, for the texture: the two world
// axes the normal leans on least, one texture per unit.
orvane::core::vector2df GeometryTexCoord(const vector3df& position, const vector3df& normal) {
  // Dropping the axis the normal leans on most avoids squeezing the texture. A floor with normal
  // (0, 0, 1) uses X and Y, a wall facing Y uses X and Z, and one facing X uses Y and Z. On a tie
  // Z is dropped before Y, and Y before X.
  const float x = std::fabs(normal.X);
  const float y = std::fabs(normal.Y);
  const float z = std::fabs(normal.Z);
  if (z >= x && z >= y) return {position.X, position.Y};
  if (y >= x) return {position.X, position.Z};
  return {position.Y, position.Z};
}

// An "Unlit Textured" material over the texture; null when either is missing.
orvane::video::CMaterialPtr CreateGeometryTexturedMaterial(orvane::video::IVideoDriver& driver,
                                                           const orvane::video::ITexturePtr& texture) {
  if (!texture) return nullptr;
  orvane::video::CMaterialPtr material = driver.getMaterialRendererManager()->createMaterialInstance(
      &driver, orvane::video::EBMR_UNLIT_TEXTURED, 0, "Unlit Textured");
  // A material that does not take the texture counts as missing too, so CreateMaterials falls back
  // to the untextured look.
  if (!material || !material->setParameter(material->getParameterID("DiffuseMap"), 0, texture)) return nullptr;
  return material;
}

}  // namespace

// The node sits at the origin without rotation or scaling, so the object's vertices can go into
// the buffer as they are.
CGeometryObjectSceneNode::CGeometryObjectSceneNode(orvane::s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)) {}

CGeometryObjectSceneNode::~CGeometryObjectSceneNode() {
  m_streams = nullptr;
  m_vertices = nullptr;
  m_indices[0] = m_indices[1] = nullptr;
  m_materials[0] = m_materials[1] = nullptr;
}

// Null only drops the pointer; the materials and the box stay. Without a driver the call ends
// before materials are made, and onRegisterSceneNode submits nothing while material 0 is null. The
// materials are made once and kept when another object is set.
void CGeometryObjectSceneNode::SetGeometryObject(GeometryObject* object) {
  m_object = object;
  m_buffersStale = true;
  if (object == nullptr) return;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  if (!m_materials[0]) CreateMaterials(*driver);
  OnGeometryChanged();
}

void CGeometryObjectSceneNode::CreateMaterials(orvane::video::IVideoDriver& driver) {
  orvane::video::ITexturePtr texWhite;
  orvane::video::ITexturePtr texSelected;
  if (orvane::video::CTextureManager* textures = driver.getTextureManager()) {
    texWhite = textures->getTexture("editor_white.bmp", nullptr);
    texSelected = textures->getTexture("editor_gm_selection.bmp", nullptr);
    TBX_ASSERT_MSG(texWhite.get(), "could not load editor_white.tga");
    TBX_ASSERT_MSG(texSelected.get(), "could not load editor_white.tga");
  }
  // Unlit white faces and the selected face in the selection texture's
  // colour; without the textures, faces shaded in vertex colours.
  m_materials[0] = CreateGeometryTexturedMaterial(driver, texWhite);
  m_materials[1] = CreateGeometryTexturedMaterial(driver, texSelected);
  // Both textured materials are needed, or both are replaced: FillBuffers picks one colour scheme
  // for all vertices from this flag, white under textures or shade and tint without them.
  m_textured = m_materials[0] && m_materials[1];
  if (!m_textured) CreateEditorNodeMaterials(driver, m_materials);
}

void CGeometryObjectSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
}

// Only marks the buffers, so several drag steps between two renders cost a single fill. The box is
// updated at once, because it is read before the node is rendered.
void CGeometryObjectSceneNode::OnGeometryChanged() {
  m_buffersStale = true;
  if (m_object != nullptr) setBoundingBox(m_object->ComputeBoundingBox());
}

// Needs a non-null m_object, which render checks first. SelectFace and Deselect do not notify the
// node, so a change of selection is noticed here by comparing with the face of the last fill. That
// pointer is only compared, never followed.
bool CGeometryObjectSceneNode::BuffersShowObject() const {
  if (m_buffersStale || !m_streams) return false;
  const GeometryFace* selected = m_object->IsSelected() ? m_object->GetCurrentFace() : nullptr;
  return selected == m_filledSelection;
}

bool CGeometryObjectSceneNode::onRegisterSceneNode(void* context) {
  // The node is submitted once, with material 0 and no buffer; render then draws both lists
  // itself, including the selection with its own material.
  if (isTrulyVisible() && m_sceneManager != nullptr && m_materials[0]) {
    orvane::video::CMaterialPtr material = getMaterial(0);
    m_sceneManager->drawNodeBuffer(this, nullptr, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   orvane::scene::NO_LAYER_OVERRIDE);
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

// Collects vertices and indices in the staging vectors, then copies them into the driver's
// buffers, which are replaced only when too small. The staging vectors are members so that their
// memory is reused from fill to fill.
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
    // Face indices count from the face's own first vertex, so they are shifted by its place in the
    // buffer. For a second quad, first is 4: triangle 2, 3, 0 becomes 6, 7, 4, and its reverse 4,
    // 7, 6.
    const auto first = static_cast<u32>(m_stagedVertices.size());
    const SColor color = m_textured                ? kGeometryTexturedColor
                         : face.get() == selected ? kGeometrySelectionColor
                                                  : GeometryFaceShade(face->normal);
    // Vertices are written once per face, not shared, because colour and texture coordinates
    // depend on the face. A box with 8 corners takes 24 vertices here.
    for (const vector3df* vertex : face->vertices)
      m_stagedVertices.push_back(SGeometryVertex{*vertex, GeometryTexCoord(*vertex, face->normal), color});
    // The selected face goes into the selection list only, so it is not drawn twice in the same
    // place.
    std::vector<u16>& list = m_stagedIndices[face.get() == selected ? LIST_SELECTION : LIST_FACES];
    for (size_t i = 0; i + 2 < face->triangles.size(); i += 3) {
      if (face->triangles[i] >= count || face->triangles[i + 1] >= count || face->triangles[i + 2] >= count) continue;
      // Both windings: the faces are seen from either side.
      for (size_t k = 0; k < 3; ++k) list.push_back(static_cast<u16>(first + face->triangles[i + k]));
      for (size_t k = 3; k > 0; --k) list.push_back(static_cast<u16>(first + face->triangles[i + k - 1]));
    }
  }
  m_vertexCount = static_cast<u32>(m_stagedVertices.size());
  // Capacity starts at 64 vertices and never shrinks. The streams describe one particular buffer,
  // so both are replaced together; streams that could not be made are tried again on the next
  // fill.
  if (m_vertexCount > m_vertexCapacity || !m_streams) {
    m_vertexCapacity = std::max<u32>(m_vertexCount, 64);
    m_vertices = nullptr;
    m_streams = CreateGeometryVertexStreams(driver, m_vertexCapacity, m_vertices);
  }
  if (m_streams) {
    m_streams->setVertexCount(m_vertexCount);
    orvane::video::SMappedBuffer mapping(m_vertices, orvane::video::EBA_WRITE, 0,
                                         m_vertexCount * sizeof(SGeometryVertex));
    if (mapping.getData() != nullptr && m_vertexCount > 0)
      std::memcpy(mapping.getData(), m_stagedVertices.data(), m_vertexCount * sizeof(SGeometryVertex));
  }
  for (int list = 0; list < 2; ++list) {
    const auto count = static_cast<u32>(m_stagedIndices[list].size());
    // The count stays 0 until the indices have been copied, so a failed mapping leaves the list
    // undrawn instead of drawing old indices over new vertices.
    m_indexCounts[list] = 0;
    if (count == 0) continue;
    if (count > m_indexCapacities[list] || !m_indices[list]) {
      // 96 indices hold eight quads, as each quad takes 12: two triangles in both windings.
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
  // Buffers are filled here, just before drawing, when the geometry or the selection has changed
  // since the last fill.
  if (m_object != nullptr && !BuffersShowObject()) FillBuffers(*driver);
  if (m_object != nullptr && m_streams && m_indexCounts[LIST_FACES] > 0)
    DrawEditorNodeList(*driver, m_materials[0], m_streams.get(), m_indices[LIST_FACES], m_indexCounts[LIST_FACES],
                       m_vertexCount);
  // The selected face needs a different material and so a draw call of its own, but it uses the
  // same vertex streams as the other faces.
  if (m_object == nullptr || !m_object->IsSelected()) return;
  driver->setMaterial(m_materials[1]);
  if (m_streams && m_indexCounts[LIST_SELECTION] > 0)
    DrawEditorNodeList(*driver, m_materials[1], m_streams.get(), m_indices[LIST_SELECTION],
                       m_indexCounts[LIST_SELECTION], m_vertexCount);
}
