// The box node: geometry, registration, drawing and triangle collection.
#include "Orvane/SceneNodes/BoxSceneNode.h"

#include <cstring>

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

namespace {

// Each face owns four consecutive vertices and shares none with its neighbours, so every corner
// can carry its own face's colour; face 2, for example, holds vertices 8 to 11.
constexpr u32 kVertexCount = 4 * CBoxSceneNode::FACE_COUNT;
constexpr u32 kOpaqueBuffer = 1;
constexpr u32 kTranslucentBuffer = 2;

const SColor kDefaultFaceColors[CBoxSceneNode::FACE_COUNT] = {
    SColor(255, 255, 255, 0), SColor(255, 255, 255, 0), SColor(255, 255, 0, 0),
    SColor(255, 0, 0, 255),   SColor(255, 255, 0, 0),   SColor(255, 0, 0, 255)};

// The face whose four vertices hold all three indices; -1 for none.
s32 GetFaceOfTriangle(s32 a, s32 b, s32 c) {
  // Vertices 8, 9 and 10 all lie in 8..11 and give face 2, while 3, 4 and 5 straddle two faces and
  // give -1.
  for (s32 face = 0; face < CBoxSceneNode::FACE_COUNT; ++face) {
    const auto inFace = [face](s32 index) { return index >= 4 * face && index <= 4 * face + 3; };
    if (inFace(a) && inFace(b) && inFace(c)) return face;
  }
  return -1;
}

}  // namespace

CBoxSceneNode::CBoxSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_size(0.0f, 0.0f, 0.0f),
      m_faceModes{},
      m_faceTypes{},
      m_boxType(0),
      m_box(vector3df(0.0f, 0.0f, 0.0f)),
      m_indexCounts{0, 0} {}

// Lets go of the streams before the vertex buffer. Implicit member destruction would run in
// reverse order of declaration and reach the index buffers first.
CBoxSceneNode::~CBoxSceneNode() {
  m_materials[0] = nullptr;
  m_materials[1] = nullptr;
  m_streams = nullptr;
  m_vertices = nullptr;
  m_indices[0] = nullptr;
  m_indices[1] = nullptr;
}

void CBoxSceneNode::Init() {
  // The scene manager is null until the node is attached. If the assertion lets execution go on,
  // the return below leaves the node without streams, and render then draws nothing.
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  TBX_ASSERT_MSG(driver != nullptr, "a box node is initialised in a scene with a video driver");
  if (driver == nullptr) return;
  CreateEditorNodeMaterials(*driver, m_materials);
  // This call also supplies m_vertices, which FillVertices maps, so it has to come before the fill
  // calls below.
  m_streams = CreateColoredVertexStreams(*driver, kVertexCount, m_vertices);
  // Six faces of two triangles, each drawn both ways, take 6 * 2 * 3 * 2 = 72 indices, so either
  // list alone has room for the whole box.
  m_indices[0] = CreateIndexBuffer(*driver, MAX_LIST_INDICES);
  m_indices[1] = CreateIndexBuffer(*driver, MAX_LIST_INDICES);
  m_size = vector3df(50.0f, 50.0f, 50.0f);
  // Colours and modes must be set before the fill calls, which read them to write the vertices and
  // to build the index lists.
  for (s32 face = 0; face < FACE_COUNT; ++face) {
    m_faceColors[face] = kDefaultFaceColors[face];
    m_faceModes[face] = 1;
    m_faceTypes[face] = 0;
  }
  m_boxType = 0;
  FillVertices();
  FillIndices();
  UpdateBoundingBox();
  CreateBuffers();
  // The qualifier is needed because this class's own SetSize, which takes a vector, hides the
  // inherited one with three floats.
  IWireframeBox::SetSize(m_size.X, m_size.Y, m_size.Z);
}

// The index lists depend on colours and modes but not on the size, so they are left alone;
// vertices, bounding box and wireframe each keep their own copy of the dimensions and must change
// together.
void CBoxSceneNode::SetSize(const vector3df& size) {
  m_size = size;
  FillVertices();
  UpdateBoundingBox();
  IWireframeBox::SetSize(size.X, size.Y, size.Z);
}

void CBoxSceneNode::SetFaceColor(s32 face, SColor color) {
  if (face < 0 || face >= FACE_COUNT) return;
  m_faceColors[face] = color;
  // The colour is stored in the vertices and is also an input to the index lists, so both are
  // rewritten. The box keeps its extent, but updating it raises the dirty flag and notes the scene
  // change.
  FillVertices();
  FillIndices();
  UpdateBoundingBox();
}

void CBoxSceneNode::SetFaceMode(s32 face, s32 mode) {
  if (face < 0 || face >= FACE_COUNT) return;
  m_faceModes[face] = mode;
  FillIndices();
  UpdateBoundingBox();
}

void CBoxSceneNode::SetFaceType(s32 face, u8 type) {
  if (face < 0 || face >= FACE_COUNT) return;
  // No buffer holds the type; CollectTriangles reads it from this array on its next call.
  m_faceTypes[face] = type;
}

void CBoxSceneNode::FillVertices() {
  orvane::video::SMappedBuffer mapping(m_vertices, orvane::video::EBA_WRITE, 0,
                                       kVertexCount * sizeof(SColoredVertex));
  auto* out = static_cast<SColoredVertex*>(mapping.getData());
  // X and Y are halved because the box is centred on them, while Z is passed whole because the box
  // stands on its origin. If mapping fails, the old vertices stay.
  if (out != nullptr) WriteEditorBoxVertices(out, m_size.X / 2, m_size.Y / 2, m_size.Z, m_faceColors);
}

void CBoxSceneNode::FillIndices() {
  // Zeroed before mapping, so a failed map leaves both lists empty instead of keeping counts that
  // no longer match the buffers.
  m_indexCounts[0] = m_indexCounts[1] = 0;
  orvane::video::SMappedBuffer opaque(m_indices[0], orvane::video::EBA_WRITE, 0, MAX_LIST_INDICES * sizeof(u16));
  orvane::video::SMappedBuffer translucent(m_indices[1], orvane::video::EBA_WRITE, 0,
                                           MAX_LIST_INDICES * sizeof(u16));
  u16* lists[2] = {static_cast<u16*>(opaque.getData()), static_cast<u16*>(translucent.getData())};
  if (lists[0] == nullptr || lists[1] == nullptr) return;
  WriteEditorBoxFaceIndices(lists, m_indexCounts, m_faceColors, m_faceModes);
}

void CBoxSceneNode::UpdateBoundingBox() {
  // A size of 50 x 50 x 50 gives -25..25 in X and Y and 0..50 in Z, matching the extents passed to
  // the vertex writer.
  setBoundingBox(orvane::core::aabbox3df(-m_size.X / 2, -m_size.Y / 2, 0.0f, m_size.X / 2, m_size.Y / 2, m_size.Z));
}

// Every change of size, colour or mode ends here, so an override has to keep the flag and the
// change note.
void CBoxSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

std::vector<u16> CBoxSceneNode::GetIndices(EList list) const {
  std::vector<u16> out;
  orvane::video::SMappedConstBuffer mapping(m_indices[list], 0, MAX_LIST_INDICES * sizeof(u16));
  const auto* indices = static_cast<const u16*>(mapping.getData());
  // Copies just the filled part of the buffer; with a count of 36, the other 36 slots are left
  // out. A failed map gives an empty vector.
  if (indices != nullptr) out.assign(indices, indices + m_indexCounts[list]);
  return out;
}

// The three vectors are appended to, never cleared, and grow by one entry each per triangle, so
// entries added together describe the same triangle.
void CBoxSceneNode::CollectTriangles(std::vector<orvane::core::triangle3df>& triangles, std::vector<u8>& faceTypes,
                                     std::vector<u8>& boxTypes, bool inWorldSpace) {
  const orvane::core::matrix4 matrix = inWorldSpace ? getAbsoluteTransformation() : orvane::core::matrix4();
  orvane::video::SMappedConstBuffer vertexMapping(m_vertices, 0, kVertexCount * sizeof(SColoredVertex));
  const auto* vertices = static_cast<const SColoredVertex*>(vertexMapping.getData());
  if (vertices == nullptr) return;
  for (int list = 0; list < 2; ++list) {
    orvane::video::SMappedConstBuffer indexMapping(m_indices[list], 0, MAX_LIST_INDICES * sizeof(u16));
    const auto* indices = static_cast<const u16*>(indexMapping.getData());
    // A list that cannot be mapped is skipped alone; the other one is still collected.
    if (indices == nullptr) continue;
    for (s32 i = 0; i + 2 < m_indexCounts[list]; i += 3) {
      const u16 a = indices[i];
      const u16 b = indices[i + 1];
      const u16 c = indices[i + 2];
      vector3df pa, pb, pc;
      matrix.transformVect(pa, vertices[a].Position);
      matrix.transformVect(pb, vertices[b].Position);
      matrix.transformVect(pc, vertices[c].Position);
      // Swapping the first and last corner reverses the winding, which turns the triangle's normal
      // the other way.
      triangles.push_back(list == LIST_OPAQUE ? orvane::core::triangle3df(pa, pb, pc)
                                              : orvane::core::triangle3df(pc, pb, pa));
      const s32 face = GetFaceOfTriangle(a, b, c);
      TBX_ASSERT_MSG(face >= 0, "box triangle %u %u %u belongs to no face", a, b, c);
      // The fallback of 0 still adds an entry, keeping the type vectors in step with the
      // triangles.
      faceTypes.push_back(face >= 0 ? m_faceTypes[face] : 0);
      boxTypes.push_back(m_boxType);
    }
  }
}

bool CBoxSceneNode::onRegisterSceneNode(void* context) {
  QueueEditorNodeLists(*this, m_materials, m_indexCounts);
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CBoxSceneNode::DrawList(orvane::video::IVideoDriver& driver, EList list) {
  DrawEditorNodeList(driver, m_materials[list], m_streams.get(), m_indices[list], m_indexCounts[list], kVertexCount);
}

void CBoxSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  // Before Init there are no streams. With both lists empty, as when every face is hidden, the
  // wireframe is skipped as well.
  if (driver == nullptr || !m_streams || (m_indexCounts[0] == 0 && m_indexCounts[1] == 0)) return;
  const u32 buffer = orvane::scene::renderArgumentFromContext(context);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  // For argument 0 the opaque list goes first, so translucent faces blend over what is already
  // drawn.
  if (buffer == 0 || buffer == kOpaqueBuffer) DrawList(*driver, LIST_OPAQUE);
  if (buffer == 0 || buffer == kTranslucentBuffer) DrawList(*driver, LIST_TRANSLUCENT);
  Render();
}

orvane::video::CMaterialPtr CBoxSceneNode::getMaterial(u32 index) { return m_materials[index == 0 ? 0 : 1]; }
