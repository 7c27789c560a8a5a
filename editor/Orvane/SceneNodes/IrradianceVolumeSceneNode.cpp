// The irradiance volume node: its 24 line vertices, box, registration and
// drawing.
#include "Orvane/SceneNodes/IrradianceVolumeSceneNode.h"

#include "Memory/Memory.h"
#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::s32;
using orvane::u32;
using orvane::u8;
using orvane::core::vector3df;
using orvane::video::SColor;

namespace {
// Draws a box centred on the node's origin as separate line segments held in one unindexed vertex
// buffer. Init makes the material, streams and buffer; until then FillVertices returns early, so a
// size set earlier is stored without producing lines, and Init then replaces it with a unit size.
// Later size changes refill the whole buffer, recompute the box and resize the inherited
// wireframe. Registration queues the lines under a buffer number, which render reads back from its
// context to decide what to draw.
constexpr u32 kVolumeLineBuffer = 1;
}

CIrradianceVolumeSceneNode::CIrradianceVolumeSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f),
                                orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_size(0.0f, 0.0f, 0.0f),
      m_faceColors{},
      m_faceModes{},
      m_lineColor(255, 0, 255, 255) {}

CIrradianceVolumeSceneNode::~CIrradianceVolumeSceneNode() {
  m_materials[0] = nullptr;
  m_streams = nullptr;
  m_vertices = nullptr;
}

void CIrradianceVolumeSceneNode::Init() {
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  TBX_ASSERT_MSG(driver != nullptr,
                 "an irradiance volume node is initialised in a scene with a video driver");
  if (driver == nullptr) return;
  m_materials[0] = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, "Unlit Non Textured");
  m_streams = CreateColoredVertexStreams(*driver, VERTEX_COUNT, m_vertices);
  // The streams and m_vertices must exist by this point, because FillVertices does nothing without
  // them. A size held from before is overwritten here.
  m_size = vector3df(1.0f, 1.0f, 1.0f);
  m_lineColor = SColor(255, 0, 255, 255);
  FillVertices();
  UpdateBoundingBox();
  CreateBuffers();
  // The qualified name is needed: the node's own SetSize takes a vector and hides the base
  // overload with three floats.
  IWireframeBox::SetSize(m_size.X, m_size.Y, m_size.Z);
}

void CIrradianceVolumeSceneNode::SetSize(const vector3df& size) {
  m_size = size;
  FillVertices();
  UpdateBoundingBox();
  IWireframeBox::SetSize(size.X, size.Y, size.Z);
}

void CIrradianceVolumeSceneNode::SetFaceColor(s32 face, SColor color) {
  if (face < 0 || face >= FACE_COUNT) return;
  m_faceColors[face] = color;
  FillVertices();
  UpdateBoundingBox();
}

void CIrradianceVolumeSceneNode::SetFaceMode(s32 face, s32 mode) {
  if (face < 0 || face >= FACE_COUNT) return;
  m_faceModes[face] = mode;
  UpdateBoundingBox();
}

void CIrradianceVolumeSceneNode::FillVertices() {
  if (!m_vertices || !m_streams) return;
  const float q = m_size.X / 2;
  const float s = m_size.Y / 2;
  const float t = m_size.Z / 2;
  // The corners run round the rectangle, so array neighbours share an edge. A size of (4, 2, 6)
  // gives q = 2, s = 1, t = 3 and the corners (2, 1), (2, -1), (-2, -1), (-2, 1).
  const float corners[4][2] = {{q, s}, {q, -s}, {-q, -s}, {-q, s}};
  auto* out = reinterpret_cast<SColoredVertex*>(EDITOR_NEW u8[VERTEX_COUNT * sizeof(SColoredVertex)]());
  u32 v = 0;
  // The top and bottom rectangles edge by edge, then the vertical edges.
  for (float z : {t, -t})
    for (int edge = 0; edge < 4; ++edge) {
      const float* from = corners[edge];
      // The modulo closes the loop: edge 3 runs from corner 3 back to corner 0.
      const float* to = corners[(edge + 1) % 4];
      out[v++] = SColoredVertex{vector3df(from[0], from[1], z), m_lineColor};
      out[v++] = SColoredVertex{vector3df(to[0], to[1], z), m_lineColor};
    }
  // The two rectangles have filled 2 * 4 * 2 = 16 vertices; four vertical edges of two vertices
  // bring v to exactly VERTEX_COUNT.
  for (const float* corner : corners) {
    out[v++] = SColoredVertex{vector3df(corner[0], corner[1], t), m_lineColor};
    out[v++] = SColoredVertex{vector3df(corner[0], corner[1], -t), m_lineColor};
  }
  GiveBufferData(m_vertices, reinterpret_cast<u8*>(out), VERTEX_COUNT * sizeof(SColoredVertex));
  m_streams->setVertexCount(VERTEX_COUNT);
}

void CIrradianceVolumeSceneNode::UpdateBoundingBox() {
  setBoundingBox(orvane::core::aabbox3df(-m_size.X / 2, -m_size.Y / 2, -m_size.Z / 2, m_size.X / 2,
                                         m_size.Y / 2, m_size.Z / 2));
}

// Size and face changes both arrive here through UpdateBoundingBox, so the dirty flag and the
// scene change are raised even when the box stays the same, as after SetFaceMode.
void CIrradianceVolumeSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

// Returns a copy that later refills do not touch, or an empty list before Init has made the
// buffer.
std::vector<SColoredVertex> CIrradianceVolumeSceneNode::GetVertices() const {
  std::vector<SColoredVertex> out;
  if (!m_vertices) return out;
  const auto* data = static_cast<const SColoredVertex*>(m_vertices->getData());
  if (data != nullptr) out.assign(data, data + VERTEX_COUNT);
  return out;
}

bool CIrradianceVolumeSceneNode::onRegisterSceneNode(void* context) {
  orvane::scene::CSceneManager* scene = getSceneManager();
  if (isTrulyVisible() && scene != nullptr) {
    orvane::video::CMaterialPtr material = m_materials[0];
    scene->drawNodeBuffer(this, nullptr, material, kVolumeLineBuffer, orvane::scene::ESNRP_BY_MATERIAL,
                          nullptr, orvane::scene::NO_LAYER_OVERRIDE);
  }
  // The base class is called even when the lines were not queued, and its result is what the
  // caller gets.
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CIrradianceVolumeSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver =
      m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || !m_streams) return;
  const u32 buffer = orvane::scene::renderArgumentFromContext(context);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  // Index 0 draws the lines too. Any other number skips them, but the wireframe's Render below
  // still runs.
  if (buffer == 0 || buffer == kVolumeLineBuffer) {
    driver->setMaterial(m_materials[0]);
    driver->drawPrimitives(m_streams.get(),
                           orvane::video::CPrimitiveStream(0, VERTEX_COUNT, orvane::video::EPT_LINES));
  }
  Render();
}
