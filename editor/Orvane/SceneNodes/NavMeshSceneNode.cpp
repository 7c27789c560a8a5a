// The navigation-mesh node: its two vertex copies and shared index list,
// loose triangles appended, registration of both passes and drawing of the
// line pass with the driver's polygon mode turned to lines.
#include "Orvane/SceneNodes/NavMeshSceneNode.h"

#include <cstring>

#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::u8;
using orvane::core::vector3df;

namespace {

// Keeps a triangle mesh as two vertex buffers with equal positions but different colours, plus one
// 16-bit index buffer that both passes share. SetGeometry replaces the mesh and AddTriangles
// extends it; each builds complete new arrays and passes them to Install, which hands them to the
// buffers or frees them when Init has not made any. The vertex and index counts must match the
// buffers' contents, since drawing, registration and reading back rely on them. Registration
// queues one entry for each pass, and render picks the pass from the number in its context.
constexpr u32 kNavMeshFillBuffer = 1;
constexpr u32 kNavMeshLineBuffer = 2;

// The records are allocated as zeroed bytes, so whoever frees the array must delete it as u8, as
// Install does.
SColoredVertex* NavMeshNewVertices(size_t count) {
  return reinterpret_cast<SColoredVertex*>(EDITOR_NEW u8[count * sizeof(SColoredVertex)]());
}

}  // namespace

CNavMeshSceneNode::CNavMeshSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f),
                                orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_fillColor(127, 127, 127, 127),
      m_lineColor(255, 255, 255, 255),
      m_vertexCount(0),
      m_indexCount(0) {
  setID(NODE_ID);
}

CNavMeshSceneNode::~CNavMeshSceneNode() {
  m_indices = nullptr;
  m_lineVertices = nullptr;
  m_fillVertices = nullptr;
  m_lineStreams = nullptr;
  m_fillStreams = nullptr;
  m_material = nullptr;
}

void CNavMeshSceneNode::Init(bool translucent) {
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  TBX_ASSERT_MSG(driver != nullptr, "a navigation mesh node is initialised in a scene with a video driver");
  if (driver == nullptr) return;
  const orvane::video::E_BUILTIN_MATERIAL_RENDERER effect =
      translucent ? orvane::video::EBMR_UNLIT_NON_TEXTURED_BLEND : orvane::video::EBMR_UNLIT_NON_TEXTURED;
  m_material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, effect, 0, orvane::video::getBuiltinMaterialRendererName(effect));
  m_fillStreams = CreateColoredVertexStreams(*driver, 0, m_fillVertices);
  m_lineStreams = CreateColoredVertexStreams(*driver, 0, m_lineVertices);
  m_indices = CreateEmptyBuffer(*driver, orvane::video::EBK_INDEX_DATA);
  // The new buffers are empty, so the counts must return to zero; stale ones would make
  // AddTriangles or CollectTriangles read data that is no longer there. A mesh set before this
  // call has to be set again.
  m_vertexCount = m_indexCount = 0;
}

void CNavMeshSceneNode::SetGeometry(const std::vector<vector3df>& positions,
                                    const std::vector<u16>& indices) {
  // Exactly 65536 positions still pass, because their highest index is 65535. The test comes
  // before any member changes, so a refusal leaves the old mesh and box whole.
  if (positions.size() > MAX_VERTICES) {
    EditorLogWarning(wxString::Format("Navigation mesh of %zu vertices not shown: at most %zu can be drawn.",
                                      positions.size(), MAX_VERTICES));
    return;
  }
  // The GPU and CollectTriangles would read past the copies for an index
  // past the positions.
  std::vector<u16> kept;
  kept.reserve(indices.size());
  size_t dropped = 0;
  // Adding 2 to i, rather than subtracting from the unsigned size, avoids wrapping for lists
  // shorter than two. With 7 indices the triples start at 0 and 3, and the last index is left
  // over.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    // One bad index drops its whole triangle, which keeps the length of the kept list a multiple
    // of three.
    if (indices[i] >= positions.size() || indices[i + 1] >= positions.size() ||
        indices[i + 2] >= positions.size()) {
      ++dropped;
      continue;
    }
    kept.insert(kept.end(), {indices[i], indices[i + 1], indices[i + 2]});
  }
  // An incomplete triple at the end counts as one more dropped triangle: 7 indices with one bad
  // triple report 2.
  if (dropped > 0 || indices.size() % 3 != 0)
    EditorLogWarning(wxString::Format("Navigation mesh: %zu triangles naming missing vertices are not shown.",
                                      dropped + (indices.size() % 3 != 0 ? 1 : 0)));

  const size_t count = positions.size();
  SColoredVertex* fill = NavMeshNewVertices(count);
  SColoredVertex* line = NavMeshNewVertices(count);
  m_box.reset();
  // Every position enters both copies and the box, even one that no kept triangle uses. Removing
  // unused positions would shift the numbering that the indices rely on.
  for (size_t i = count; i-- > 0;) {
    fill[i] = SColoredVertex{positions[i], m_fillColor};
    line[i] = SColoredVertex{positions[i], m_lineColor};
    m_box.includePoint(positions[i]);
  }
  auto* copied = EDITOR_NEW u16[kept.size()];
  for (size_t i = kept.size(); i-- > 0;) copied[i] = kept[i];
  Install(fill, line, static_cast<u32>(count), copied, static_cast<u32>(kept.size()));
}

void CNavMeshSceneNode::AddTriangles(const std::vector<orvane::core::triangle3df>& triangles) {
  const size_t a = static_cast<size_t>(m_vertexCount);
  const size_t j = static_cast<size_t>(m_indexCount);
  const size_t added = 3 * triangles.size();
  // The whole batch is accepted or refused. From 65530 vertices, two triangles reach 65536 and
  // fit, while three would reach 65539 and none is added.
  if (a + added > MAX_VERTICES) {
    EditorLogWarning(
        wxString::Format("Navigation mesh: %zu more triangles not shown: at most %zu vertices can be drawn.",
                         triangles.size(), MAX_VERTICES));
    return;
  }
  SColoredVertex* fill = NavMeshNewVertices(a + added);
  SColoredVertex* line = NavMeshNewVertices(a + added);
  // Existing records are copied with their colours, so a SetLineColor call between the two methods
  // affects only the appended triangles. The check on a also avoids touching the buffers before
  // Init, when they are null and the count is zero.
  if (a > 0) {
    std::memcpy(fill, m_fillVertices->getData(), a * sizeof(SColoredVertex));
    std::memcpy(line, m_lineVertices->getData(), a * sizeof(SColoredVertex));
  }
  auto* indices = EDITOR_NEW u16[j + added];
  if (j > 0) std::memcpy(indices, m_indices->getData(), j * sizeof(u16));
  size_t v = a;
  size_t k = j;
  // No vertices are shared, so each new index is simply the number of the vertex just written.
  // With a = 100 and j = 300, the first triangle fills vertices 100 to 102 and stores those
  // numbers at index positions 300 to 302. The box grows from its current extent instead of being
  // reset.
  for (const orvane::core::triangle3df& triangle : triangles) {
    for (const vector3df& corner : {triangle.pointA, triangle.pointB, triangle.pointC}) {
      fill[v] = SColoredVertex{corner, m_fillColor};
      line[v] = SColoredVertex{corner, m_lineColor};
      m_box.includePoint(corner);
      indices[k++] = static_cast<u16>(v++);
    }
  }
  Install(fill, line, static_cast<u32>(a + added), indices, static_cast<u32>(j + added));
}

// Takes over all three arrays, so callers must not use or free them afterwards. The box flag and
// scene change are raised first because the callers have already altered m_box, whether or not
// there are buffers to fill.
void CNavMeshSceneNode::Install(SColoredVertex* fill, SColoredVertex* line, u32 vertexCount, u16* indices,
                                u32 indexCount) {
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
  m_vertexCount = static_cast<s32>(vertexCount);
  m_indexCount = static_cast<s32>(indexCount);
  // Without buffers the arrays are freed here, each as the type it was allocated with, and the
  // counts return to zero so that later calls do not look for data.
  if (!m_fillStreams || !m_lineStreams || !m_indices) {
    delete[] reinterpret_cast<u8*>(fill);
    delete[] reinterpret_cast<u8*>(line);
    delete[] indices;
    m_vertexCount = m_indexCount = 0;
    return;
  }
  m_fillStreams->setVertexCount(vertexCount);
  m_lineStreams->setVertexCount(vertexCount);
  GiveBufferData(m_fillVertices, reinterpret_cast<u8*>(fill), vertexCount * u32(sizeof(SColoredVertex)));
  GiveBufferData(m_lineVertices, reinterpret_cast<u8*>(line), vertexCount * u32(sizeof(SColoredVertex)));
  GiveBufferData(m_indices, reinterpret_cast<u8*>(indices), indexCount * u32(sizeof(u16)));
}

void CNavMeshSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

// Adds to the caller's list without clearing it, so triangles from several nodes can be gathered
// in one list.
void CNavMeshSceneNode::CollectTriangles(std::vector<orvane::core::triangle3df>& triangles,
                                         bool world) const {
  // This test must precede the getData calls: before Init the count is zero and the buffer
  // pointers are null.
  if (m_indexCount == 0) return;
  // For the node's own space a default matrix takes the place of the node's transform, so one loop
  // serves both cases.
  const orvane::core::matrix4 matrix = world ? getAbsoluteTransformation() : orvane::core::matrix4();
  const auto* vertices = static_cast<const SColoredVertex*>(m_fillVertices->getData());
  const auto* indices = static_cast<const u16*>(m_indices->getData());
  if (vertices == nullptr || indices == nullptr) return;
  for (s32 i = 0; i + 2 < m_indexCount; i += 3) {
    vector3df a, b, c;
    matrix.transformVect(a, vertices[indices[i]].Position);
    matrix.transformVect(b, vertices[indices[i + 1]].Position);
    matrix.transformVect(c, vertices[indices[i + 2]].Position);
    triangles.emplace_back(a, b, c);
  }
}

std::vector<SColoredVertex> CNavMeshSceneNode::GetFillVertices() const {
  return ReadBufferValues<SColoredVertex>(m_fillVertices, static_cast<u32>(m_vertexCount));
}
std::vector<SColoredVertex> CNavMeshSceneNode::GetLineVertices() const {
  return ReadBufferValues<SColoredVertex>(m_lineVertices, static_cast<u32>(m_vertexCount));
}
std::vector<u16> CNavMeshSceneNode::GetIndices() const {
  return ReadBufferValues<u16>(m_indices, static_cast<u32>(m_indexCount));
}

bool CNavMeshSceneNode::onRegisterSceneNode(void* context) {
  orvane::scene::CSceneManager* scene = getSceneManager();
  // The test is on indices, not vertices, so a mesh whose triangles were all dropped queues
  // nothing.
  if (m_indexCount != 0 && scene != nullptr) {
    for (u32 buffer : {kNavMeshFillBuffer, kNavMeshLineBuffer}) {
      orvane::video::CMaterialPtr material = m_material;
      scene->drawNodeBuffer(this, nullptr, material, buffer, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                            orvane::scene::NO_LAYER_OVERRIDE);
    }
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CNavMeshSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || m_indexCount == 0) return;
  const u32 buffer = orvane::scene::renderArgumentFromContext(context);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  driver->setMaterial(m_material);
  // Both passes draw this same range of indices; only the vertex streams differ, and with them the
  // colour.
  const orvane::video::CPrimitiveStream triangles(m_indices, 0, static_cast<u32>(m_indexCount), 0,
                                                  static_cast<u32>(m_vertexCount), orvane::video::EIT_16BIT,
                                                  orvane::video::EPT_TRIANGLES);
  if (buffer == 0 || buffer == kNavMeshFillBuffer) driver->drawPrimitives(m_fillStreams.get(), triangles);
  if (buffer == 0 || buffer == kNavMeshLineBuffer) {
    // The polygon mode belongs to the driver and outlives this call, so it is saved and put back;
    // otherwise whatever is drawn next would inherit the line mode. When index 0 draws both
    // passes, the lines come after the fill.
    const u32 mode = driver->getPolygonModeFront();
    driver->setPolygonModeFront(1);
    driver->drawPrimitives(m_lineStreams.get(), triangles);
    driver->setPolygonModeFront(mode);
  }
}
