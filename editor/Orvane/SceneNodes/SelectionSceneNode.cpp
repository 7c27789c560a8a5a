// The selection mark of level objects: its pulse, its brackets, its footprint
// and its drawing.
#include "Orvane/SceneNodes/SelectionSceneNode.h"

#include <cmath>
#include <cstring>

#include "LevelManager/Collisions/CollisionManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/SceneNodes/EditorNodeGeometry.h"
#include "Utils/Utils.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"

using orvane::u16;
using orvane::u32;
using orvane::core::aabbox3df;
using orvane::core::vector3df;

namespace {

// Shared by every selection node; only ever grows (modulo 2^32).
u32 sSelectionClock = 0;

// Opaque yellow, (alpha, red, green, blue).
const orvane::video::SColor kSelectionColor(255, 255, 255, 0);
// How far below the box the footprint segments reach.
constexpr float kSelectionProjectionDepth = 10000.0f;

// Brackets: from each corner along X, Y and Z; then the footprint's four
// sides and its two diagonals.
constexpr u16 kSelectionIndices[CSelectionSceneNode::INDEX_COUNT] = {
    0,  1,  0,  2,  0,  3,  4,  5,  4,  6,  4,  7,  8,  9,  8,  10, 8,  11, 12, 13,
    12, 14, 12, 15, 16, 17, 16, 18, 16, 19, 20, 21, 20, 22, 20, 23, 24, 25, 24, 26,
    24, 27, 28, 29, 28, 30, 28, 31, 32, 33, 33, 34, 34, 35, 35, 32, 32, 34, 33, 35};

// The clock advanced by elapsed milliseconds: the sum truncated toward zero
// and wrapped to 32 bits; a time that is not a number leaves it.
u32 AdvanceSelectionClock(u32 clock, float elapsed) {
  // The sum is formed in double because a float cannot hold every 32-bit clock value exactly.
  // Truncation happens at each step, so a clock of 100 advanced by 16.7 becomes 116 and the
  // fraction is not carried over.
  const double sum = std::trunc(static_cast<double>(clock) + static_cast<double>(elapsed));
  if (!std::isfinite(sum)) return clock;
  // Only a sum already in range may be cast directly: converting an out-of-range double to an
  // unsigned integer is undefined in C++.
  if (sum >= 0.0 && sum < 4294967296.0) return static_cast<u32>(sum);
  // A clock of 4294967290 advanced by 16 gives 4294967306, whose remainder is 10. A clock of 5 set
  // back by 10 gives -5; fmod keeps that sign, so 2^32 is added and the result is 4294967291.
  double wrapped = std::fmod(sum, 4294967296.0);
  if (wrapped < 0.0) wrapped += 4294967296.0;
  return static_cast<u32>(wrapped);
}

// A write mapping of a whole buffer that its owner keeps alive meanwhile:
// unlike the engine's mapping it takes no reference, which every outline
// would otherwise take and drop in every frame.
struct SSelectionBufferWrite {
  // A null buffer and a failed mapping both end as null data, so callers need to test data only.
  SSelectionBufferWrite(orvane::video::IBuffer* mapped, u32 size)
      : buffer(mapped), data(mapped != nullptr ? mapped->map(orvane::video::EBA_WRITE, 0, size) : nullptr) {}
  // Unmaps only what was really mapped. Non-null data also implies a non-null buffer, so the
  // buffer needs no test of its own.
  ~SSelectionBufferWrite() {
    if (data != nullptr) buffer->unmap();
  }
  // A copy would unmap the same buffer a second time.
  SSelectionBufferWrite(const SSelectionBufferWrite&) = delete;
  SSelectionBufferWrite& operator=(const SSelectionBufferWrite&) = delete;

  orvane::video::IBuffer* buffer;
  void* data;
};

}  // namespace

CSelectionSceneNode::CSelectionSceneNode(orvane::s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f), orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)) {
  // The pulse follows the selection clock while shown.
  setAnimatesEveryFrame();
}

CSelectionSceneNode::~CSelectionSceneNode() {
  m_streams = nullptr;
  m_vertices = nullptr;
  m_indices = nullptr;
  m_material = nullptr;
}

u32 CSelectionSceneNode::GetClock() { return sSelectionClock; }

// Moves the phase of all selection nodes at once; each shows it at its next rebuild.
void CSelectionSceneNode::SetClock(u32 milliseconds) { sSelectionClock = milliseconds; }

// The target is kept as a plain pointer without a reference, so the owner must call this or
// SetTarget before the old target goes away. The node must already have a scene manager: without a
// driver only the target changes, and any earlier material, buffers and flags stay.
void CSelectionSceneNode::Init(orvane::scene::ISceneNode* target) {
  m_target = target;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  setMaterial(driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0, "Unlit Non Textured"));
  m_vertices = nullptr;
  m_streams = CreateColoredVertexStreams(*driver, VERTEX_COUNT, m_vertices);
  m_indices = CreateIndexBuffer(*driver, INDEX_COUNT);
  // The new buffers hold nothing yet. Clearing both flags makes the next rebuild write the index
  // list again and keeps the footprint undrawn until its points are written.
  m_projectionWritten = false;
  m_indicesWritten = false;
}

void CSelectionSceneNode::setBoundingBox(const aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
}

// Fills the positions of vertices 32 to 35 and leaves their colours to Rebuild. The selection is
// searched for the first object whose scene node is the target; a target that is not selected, or
// a projection switched off, writes nothing and returns false.
bool CSelectionSceneNode::WriteProjection(const aabbox3df& box, SColoredVertex* vertices) const {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (settings == nullptr || !settings->IsViewSelectionProjection() || selection == nullptr) return false;
  for (const SSelectionEntry& entry : selection->GetSelection()) {
    CLevelObject* object = entry.object;
    if (object == nullptr || object->GetSceneNode() != m_target) continue;
    // The object's own geometry must not stop its own footprint.
    object->DisableCollision();
    const CCollisionManager* collisions = GetCollisionManager();
    // The corners go round the rectangle, not in the bit order of the brackets, so joining
    // 32-33-34-35 gives its sides and 32-34 and 33-35 its diagonals.
    const float corners[4][2] = {{box.MinCorner.X, box.MinCorner.Y},
                                 {box.MaxCorner.X, box.MinCorner.Y},
                                 {box.MaxCorner.X, box.MaxCorner.Y},
                                 {box.MinCorner.X, box.MaxCorner.Y}};
    for (int k = 0; k < 4; ++k) {
      // The segment starts at the top of the box, so a surface passing through the box can catch
      // it as well. For a box whose bottom is at Z 200 it ends at -9800.
      const vector3df top(corners[k][0], corners[k][1], box.MaxCorner.Z);
      const vector3df bottom(corners[k][0], corners[k][1], box.MinCorner.Z - kSelectionProjectionDepth);
      vector3df hit;
      // Where nothing is hit, or there is no collision manager, the point falls back to the plane
      // Z = 0, so all four points are always defined.
      if (collisions == nullptr || !collisions->GetCollisionPoint(top, bottom, hit))
        hit = vector3df(corners[k][0], corners[k][1], 0.0f);
      hit.Z += PROJECTION_LIFT;
      vertices[32 + k].Position = hit;
    }
    // Every path from DisableCollision leads here. An early return added between the two would
    // leave the object without collision.
    object->EnableCollision();
    return true;
  }
  return false;
}

void CSelectionSceneNode::onAnimate(orvane::f32 time) {
  sSelectionClock = AdvanceSelectionClock(sSelectionClock, time);
  Rebuild();
}

void CSelectionSceneNode::Rebuild() {
  if (!isTrulyVisible() || !isAnimated() || m_target == nullptr) return;

  // A triangle wave with a period of 2000 ms: the phase climbs to 1000 and comes back. Clock 500
  // gives a growth of 0.05, clock 1000 gives 0.1, and clock 1500 folds back to phase 500 and 0.05
  // again.
  u32 phase = sSelectionClock % 2000u;
  if (phase > 1000u) phase = 2000u - phase;
  const float growth = static_cast<float>(phase) * 10.0f / 100000.0f;

  aabbox3df unpulsed;
  GetSceneNodeBox(m_target, unpulsed);
  aabbox3df pulsed = unpulsed;
  // The growth is applied to both ends, from the extent measured before either moves. A side from
  // 0 to 100 runs from -10 to 110 at the peak, which is 1.2 times its length.
  const vector3df extent = unpulsed.MaxCorner - unpulsed.MinCorner;
  pulsed.MinCorner -= extent * growth;
  pulsed.MaxCorner += extent * growth;

  // The node holds its buffers for as long as it maps them.
  SSelectionBufferWrite vertexMapping(m_vertices.get(), VERTEX_COUNT * sizeof(SColoredVertex));
  auto* vertices = static_cast<SColoredVertex*>(vertexMapping.data);
  // The index list is tried only once the vertices are mapped. If either mapping fails, no
  // geometry is written and the projection flag keeps its last value, yet the bounding box below
  // is still updated.
  if (vertices != nullptr && WriteIndicesOnce()) {
    const vector3df size = pulsed.MaxCorner - pulsed.MinCorner;
    const vector3df quarter = size * 0.25f;
    // The bits of k choose the minimum or maximum on each axis: k = 5 is maximum X, minimum Y,
    // maximum Z and owns vertices 20 to 23. The first of the four is the corner itself; the others
    // lie a quarter side inwards along X, Y and Z, so half of each box edge stays open between two
    // brackets.
    for (int k = 0; k < 8; ++k) {
      const bool maxX = (k & 1) != 0;
      const bool maxY = (k & 2) != 0;
      const bool maxZ = (k & 4) != 0;
      const vector3df corner(maxX ? pulsed.MaxCorner.X : pulsed.MinCorner.X, maxY ? pulsed.MaxCorner.Y : pulsed.MinCorner.Y,
                             maxZ ? pulsed.MaxCorner.Z : pulsed.MinCorner.Z);
      vertices[4 * k] = {corner, kSelectionColor};
      vertices[4 * k + 1] = {corner + vector3df(maxX ? -quarter.X : quarter.X, 0.0f, 0.0f), kSelectionColor};
      vertices[4 * k + 2] = {corner + vector3df(0.0f, maxY ? -quarter.Y : quarter.Y, 0.0f), kSelectionColor};
      vertices[4 * k + 3] = {corner + vector3df(0.0f, 0.0f, maxZ ? -quarter.Z : quarter.Z), kSelectionColor};
    }
    // The unpulsed box is used so that the footprint keeps still while the brackets swell.
    m_projectionWritten = WriteProjection(unpulsed, vertices);
    // Colours are written even when the projection was not. The positions may then be stale, but
    // render leaves these vertices out of the draw.
    for (u32 v = 32; v < VERTEX_COUNT; ++v) vertices[v].Color = kSelectionColor;
  }
  setBoundingBox(pulsed);
}

bool CSelectionSceneNode::WriteIndicesOnce() {
  if (m_indicesWritten) return true;
  SSelectionBufferWrite indexMapping(m_indices.get(), INDEX_COUNT * sizeof(u16));
  if (indexMapping.data == nullptr) return false;
  // The table is u16 with INDEX_COUNT entries, so its size matches the mapped range. The flag is
  // set only after the copy, so a failed mapping is tried again at the next rebuild.
  std::memcpy(indexMapping.data, kSelectionIndices, sizeof(kSelectionIndices));
  m_indicesWritten = true;
  return true;
}

bool CSelectionSceneNode::onRegisterSceneNode(void* context) {
  if (isTrulyVisible() && m_sceneManager != nullptr) {
    orvane::video::CMaterialPtr material = getMaterial(0);
    m_sceneManager->drawNodeBuffer(this, nullptr, material, 1, orvane::scene::ESNRP_BY_MATERIAL, nullptr,
                                   orvane::scene::NO_LAYER_OVERRIDE);
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CSelectionSceneNode::render(void* context) {
  (void)context;
  orvane::video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr || m_target == nullptr || !m_streams || !m_indices) return;
  driver->setMaterial(m_material);
  // The vertices are already in world coordinates, so the identity matrix is set; the target's own
  // transformation would move them twice.
  driver->setTransform(orvane::video::ETS_WORLD, orvane::core::matrix4());
  // The footprint lines stand last in the index list, so a shorter count drops them: 48 indices
  // draw the 24 bracket lines, 60 draw all 30.
  const u32 count = m_projectionWritten ? INDEX_COUNT : BRACKET_INDEX_COUNT;
  driver->drawPrimitives(m_streams.get(), orvane::video::CPrimitiveStream(m_indices, 0, count, 0, VERTEX_COUNT,
                                                                          orvane::video::EIT_16BIT,
                                                                          orvane::video::EPT_LINES));
}
