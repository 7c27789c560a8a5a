// The cover node: marker, cover area, arc fan and gizmo in fixed-size
// buffers, registration under the process-wide switch, and drawing.
#include "Orvane/SceneNodes/CoverSceneNode.h"

#include <cmath>

#include "Utils/SceneChangeCount.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/assert.h"

using orvane::s32;
using orvane::u16;
using orvane::u32;
using orvane::core::vector3df;
using orvane::video::SColor;

// Builds and draws the marker of one cover point from fixed-size buffers that Init creates once
// and the setters then rewrite in place. A setter stores its value and calls the fill methods that
// depend on it: FillVertices, FillIndices and FillArcIndices for the shared main vertices and
// their three index lists, BuildGizmo for the lines. The fill methods also record how many indices
// are in use, and those counts decide what gets drawn. Each frame onRegisterSceneNode queues one
// or two numbered passes, and render uses the number to pick its lists. Init must come before the
// setters, which write into its buffers.
bool CCoverSceneNode::ShowCovers = true;

namespace {

// These numbers are passed to drawNodeBuffer and tested again in render. They start at 1 because
// render takes 0 as a request for everything.
constexpr u32 kCoverOpaqueBuffer = 1;
constexpr u32 kCoverTranslucentBuffer = 2;
// Layout of the 105 main vertices: 0 to 23 the marker box, 24 to 29 the cover area, 30 the fan's
// centre, 31 to 104 its rim. The 74 rim places hold a full turn in 5 degree steps, 73 points with
// both ends, plus the repeated start point. VERTEX_COUNT has to grow if the step gets finer.
constexpr u32 kCoverArcCentre = 30;
constexpr u32 kCoverArcFirst = 31;

const SColor kCoverLowCoverColors[CCoverSceneNode::FACE_COUNT] = {
    SColor(255, 120, 255, 120), SColor(255, 120, 255, 120), SColor(255, 0, 255, 0),
    SColor(255, 0, 120, 120),   SColor(255, 0, 255, 0),     SColor(255, 0, 120, 120)};
const SColor kCoverHighCoverColors[CCoverSceneNode::FACE_COUNT] = {
    SColor(255, 120, 120, 255), SColor(255, 120, 120, 255), SColor(255, 0, 255, 99),
    SColor(255, 0, 120, 255),   SColor(255, 0, 255, 99),    SColor(255, 0, 120, 255)};
// Alpha comes first. The area and the fan stay below 255 because both are drawn with the
// translucent material.
const SColor kCoverAreaColor(120, 0, 20, 120);
const SColor kCoverArcColor(200, 255, 0, 0);
const SColor kCoverFacingTail(255, 255, 255, 245);
const SColor kCoverFacingHead(255, 255, 255, 0);
const SColor kCoverLimitColor(255, 255, 0, 0);
const SColor kCoverLeanColor(255, 255, 0, 255);
const SColor kCoverJumpColor(255, 255, 120, 120);

// Into [0, 360). A stored angle of 1e30 is not changed by adding or
// subtracting 360, so the remainder is taken instead; NaN and infinities
// have none and become 0.
float CoverReduceAngle(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float reduced = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input, so -90 arrives here as -90 and leaves as 270.
  if (reduced < 0.0f) reduced += 360.0f;
  // A tiny negative remainder such as -1e-9 rounds to exactly 360 when 360 is added. It becomes 0
  // here, so the range stays half open.
  return reduced >= 360.0f ? 0.0f : reduced;
}

// Works on its own copy, so the caller's vector keeps its direction. Callers pass a vector along
// +Y, which makes 0 degrees mean +Y for every angle of the node.
vector3df CoverRotatedAboutZ(vector3df v, double degrees) {
  v.rotateAboutZ(degrees);
  return v;
}

// Writes an arrow head at tip k along d: four vertices at k - d -/+ up and
// k - d -/+ side, with up, side and d of the given length.
void CoverWriteArrowHead(SColoredVertex* out, const vector3df& k, vector3df d, float length, SColor color) {
  // The side direction is the cross product of d with the vertical, so d must not be vertical
  // itself or the head loses its width. The steepest arrow drawn here, the jump, rises at 45
  // degrees.
  d.normalize();
  vector3df up(0.0f, 0.0f, 1.0f);
  vector3df side = d.crossProduct(up);
  up.setLength(length);
  side.setLength(length);
  d.setLength(length);
  out[0] = SColoredVertex{k - d - up, color};
  out[1] = SColoredVertex{k - d + up, color};
  out[2] = SColoredVertex{k - d - side, color};
  out[3] = SColoredVertex{k - d + side, color};
}

// A lean arrow from t: a step along the facing turned by quarter, then one
// turned a further eighth, with its head.
void CoverWriteLeanArrow(SColoredVertex* out, const vector3df& t, float w, float quarter, float eighth,
                         SColor color) {
  // Fills seven vertices: start, bend, tip and four for the head. Facing 0 with w 0.05 and turns
  // of -90 and -45, the first step goes 0.15 along +X and the second 0.15 diagonally between +X
  // and -Y, back towards the cover.
  vector3df d = CoverRotatedAboutZ(vector3df(0.0f, 3.0f * w, 0.0f), quarter);
  out[0] = SColoredVertex{t, color};
  vector3df k = t + d;
  out[1] = SColoredVertex{k, color};
  d.rotateAboutZ(eighth);
  k += d;
  out[2] = SColoredVertex{k, color};
  CoverWriteArrowHead(out + 3, k, d, 0.6f * w, color);
}

// Null while the node belongs to no scene manager; Init and render both test for it.
orvane::video::IVideoDriver* CoverNodeDriver(const orvane::scene::ISceneNode& node) {
  return node.getSceneManager() != nullptr ? node.getSceneManager()->getVideoDriver() : nullptr;
}

}  // namespace

// The index counts start at 0, so before Init the three lists count as empty and no translucent
// pass is queued.
CCoverSceneNode::CCoverSceneNode(s32 id)
    : orvane::scene::ISceneNode(id, vector3df(0.0f, 0.0f, 0.0f),
                                orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                vector3df(1.0f, 1.0f, 1.0f)),
      m_size(0.0f, 0.0f, 0.0f),
      m_faceModes{},
      m_normalAngle(0.0f),
      m_startCoverAngle(0.0f),
      m_endCoverAngle(0.0f),
      m_isLowCover(true),
      m_leanLeft(false),
      m_leanRight(false),
      m_isJumpLowCover(false),
      m_box(vector3df(0.0f, 0.0f, 0.0f)),
      m_gizmoIndexCount(0),
      m_indexCounts{0, 0, 0},
      m_distToCover(0.0f),
      m_distToLeftCorner(0.0f),
      m_distToRightCorner(0.0f) {}

CCoverSceneNode::~CCoverSceneNode() {
  m_materials[0] = nullptr;
  m_materials[1] = nullptr;
  m_streams = nullptr;
  m_gizmoStreams = nullptr;
  m_vertices = nullptr;
  m_gizmoVertices = nullptr;
  for (orvane::video::IBufferPtr& indices : m_indices) indices = nullptr;
  m_gizmoIndices = nullptr;
}

void CCoverSceneNode::Init() {
  orvane::video::IVideoDriver* driver = CoverNodeDriver(*this);
  TBX_ASSERT_MSG(driver != nullptr, "a cover node is initialised in a scene with a video driver");
  // Leaves the node without streams, which render checks before drawing.
  if (driver == nullptr) return;
  CreateEditorNodeMaterials(*driver, m_materials);
  m_streams = CreateColoredVertexStreams(*driver, VERTEX_COUNT, m_vertices);
  m_indices[LIST_OPAQUE] = CreateIndexBuffer(*driver, FACE_LIST_INDICES);
  m_indices[LIST_TRANSLUCENT] = CreateIndexBuffer(*driver, FACE_LIST_INDICES);
  m_indices[LIST_ARC] = CreateIndexBuffer(*driver, ARC_LIST_INDICES);
  m_gizmoStreams = CreateColoredVertexStreams(*driver, GIZMO_VERTEX_COUNT, m_gizmoVertices);
  m_gizmoIndices = CreateIndexBuffer(*driver, GIZMO_INDICES);
  // The defaults go straight into the fields, not through the setters, so that each buffer is
  // filled once, after all values are in place. The size, colours and face modes must be set
  // before the fill calls below, which read them.
  m_size = vector3df(0.05f, 0.05f, 0.05f);
  m_normalAngle = 0.0f;
  m_startCoverAngle = 0.0f;
  m_endCoverAngle = 100.0f;
  m_isLowCover = true;
  m_leanLeft = m_leanRight = m_isJumpLowCover = false;
  for (s32 face = 0; face < FACE_COUNT; ++face) {
    m_lowCoverColors[face] = kCoverLowCoverColors[face];
    m_highCoverColors[face] = kCoverHighCoverColors[face];
    m_faceModes[face] = 1;
  }
  FillVertices();
  FillIndices();
  UpdateBoundingBox();
  BuildGizmo();
  FillArcIndices();
  CreateBuffers();
  IWireframeBox::SetSize(m_size.X, m_size.Y, m_size.Z);
}

// ---- setters ----

void CCoverSceneNode::SetNormalAngle(float degrees) {
  // Kept as given, without reduction, because it only feeds rotations and no stepping loop. The
  // arc's angles are not relative to the facing, so the fan stays where it is when the facing
  // turns.
  m_normalAngle = degrees;
  FillVertices();
  BuildGizmo();
}

// The reduction matters to the arc walks, which wrap at 360 and look for the end angle between two
// steps: an end of 400 would never be met. Vertices and arc indices are refilled together because
// both walks depend on both angles.
void CCoverSceneNode::SetStartCoverAngle(float degrees) {
  m_startCoverAngle = CoverReduceAngle(degrees);
  BuildGizmo();
  FillVertices();
  FillArcIndices();
}

void CCoverSceneNode::SetEndCoverAngle(float degrees) {
  m_endCoverAngle = CoverReduceAngle(degrees);
  BuildGizmo();
  FillVertices();
  FillArcIndices();
}

void CCoverSceneNode::SetIsLowCover(bool low) {
  m_isLowCover = low;
  // Only the height differs. The gizmo scales with X and so keeps its size, but it moves up: the
  // facing arrow starts at 0.025 or 0.075, the lean and jump arrows at 0.05 or 0.15.
  m_size = low ? vector3df(0.05f, 0.05f, 0.05f) : vector3df(0.05f, 0.05f, 0.15f);
  FillVertices();
  FillIndices();
  UpdateBoundingBox();
  BuildGizmo();
  IWireframeBox::SetSize(m_size.X, m_size.Y, m_size.Z);
}

// The jump shows in the gizmo alone, so the main lists stay as they are.
void CCoverSceneNode::SetIsJumpLowCover(bool jump) {
  m_isJumpLowCover = jump;
  BuildGizmo();
}

// Switches indices, not vertices: the area's corners and the arrow's points are written whatever
// the flag says, and the flag decides whether the lists refer to them.
void CCoverSceneNode::SetLeanLeft(bool lean) {
  m_leanLeft = lean;
  FillIndices();
  BuildGizmo();
}

void CCoverSceneNode::SetLeanRight(bool lean) {
  m_leanRight = lean;
  FillIndices();
  BuildGizmo();
}

// The three distances shape the cover area and nothing in the gizmo, which is therefore not
// rebuilt.
void CCoverSceneNode::SetDistToCover(float distance) {
  m_distToCover = distance;
  FillVertices();
  FillIndices();
}

void CCoverSceneNode::SetDistToLeftCorner(float distance) {
  m_distToLeftCorner = distance;
  FillVertices();
  FillIndices();
}

void CCoverSceneNode::SetDistToRightCorner(float distance) {
  m_distToRightCorner = distance;
  FillVertices();
  FillIndices();
}

// ---- geometry ----

void CCoverSceneNode::FillVertices() {
  orvane::video::SMappedBuffer mapping(m_vertices, orvane::video::EBA_WRITE, 0,
                                       VERTEX_COUNT * sizeof(SColoredVertex));
  auto* out = static_cast<SColoredVertex*>(mapping.getData());
  if (out == nullptr) return;
  WriteEditorBoxVertices(out, m_size.X / 2, m_size.Y / 2, m_size.Z,
                         m_isLowCover ? m_lowCoverColors : m_highCoverColors);

  // The cover area: behind the point (against the facing) to the cover,
  // and to each side as far as its corner.
  const vector3df p(0.0f, 0.0f, 0.1f);
  // With facing 0, q is +Y and s is +X, the right-hand side; u is the left. The directions are
  // taken before the lengths are set, so a zero distance cannot spoil another side. Distances of 1
  // to the cover, 2 left and 3 right give an area from x -2 to 3 and y -1 to 0, at height 0.1.
  vector3df q = CoverRotatedAboutZ(vector3df(0.0f, 1.0f, 0.0f), m_normalAngle);
  vector3df s = q.crossProduct(vector3df(0.0f, 0.0f, 1.0f));
  vector3df u = -s;
  u.setLength(m_distToLeftCorner);
  s.setLength(m_distToRightCorner);
  q.setLength(m_distToCover);
  const vector3df area[6] = {p, p - q, p - q + u, p + u, p - q + s, p + s};
  for (int i = 0; i < 6; ++i) out[24 + i] = SColoredVertex{area[i], kCoverAreaColor};

  // The arc: every 5 degrees from the start, the start point twice, up to
  // the first step past the end angle.
  const float z = m_size.Z / 2;
  const auto point = [&](float degrees) {
    vector3df v = CoverRotatedAboutZ(vector3df(0.0f, 3.0f * m_size.Y, 0.0f), degrees);
    v.Z = z;
    return SColoredVertex{v, kCoverArcColor};
  };
  // The fan lies at half the marker's height with a radius of three times its width, 0.15.
  out[kCoverArcCentre] = SColoredVertex{vector3df(0.0f, 0.0f, z), kCoverArcColor};
  u32 count = kCoverArcFirst;
  out[count++] = point(m_startCoverAngle);
  float a = m_startCoverAngle;
  // The bound is also what ends some walks. From 2.5 with an end of 1, the steps reach 357.5 and
  // wrap to 2.5 without ever enclosing 1, so the walk runs until the buffer is full.
  while (count < VERTEX_COUNT) {
    out[count++] = point(a);
    const float previous = a;
    a = previous + 5.0f;
    // Tested before wrapping: for an end of 357, the step from 355 to 360 encloses it, while 355
    // to 0 would not.
    if (previous <= m_endCoverAngle && m_endCoverAngle < a) {
      // FillArcIndices can need this extra point. From 2.9 to 52.5 this walk stops after 47.9 and
      // adds 52.9 as vertex 42; the whole-degree walk goes on to 52 and uses that vertex.
      if (count < VERTEX_COUNT) out[count++] = point(a);
      break;
    }
    if (a >= 360.0f) a -= 360.0f;
  }
}

void CCoverSceneNode::FillIndices() {
  // Cleared before the mapping, so a buffer that cannot be mapped leaves empty lists that are not
  // drawn.
  m_indexCounts[LIST_OPAQUE] = m_indexCounts[LIST_TRANSLUCENT] = 0;
  orvane::video::SMappedBuffer opaque(m_indices[LIST_OPAQUE], orvane::video::EBA_WRITE, 0,
                                      FACE_LIST_INDICES * sizeof(u16));
  orvane::video::SMappedBuffer translucent(m_indices[LIST_TRANSLUCENT], orvane::video::EBA_WRITE, 0,
                                           FACE_LIST_INDICES * sizeof(u16));
  u16* lists[2] = {static_cast<u16*>(opaque.getData()), static_cast<u16*>(translucent.getData())};
  if (lists[0] == nullptr || lists[1] == nullptr) return;
  // Has to run before the cover area is appended, which continues from the translucent count.
  WriteEditorBoxFaceIndices(lists, m_indexCounts, m_isLowCover ? m_lowCoverColors : m_highCoverColors,
                            m_faceModes);
  const auto append = [&](std::initializer_list<u16> indices) {
    for (u16 index : indices) lists[LIST_TRANSLUCENT][m_indexCounts[LIST_TRANSLUCENT]++] = index;
  };
  // Vertex 24 is the point and 25 lies at the cover; 26 and 27 close the left quad, 28 and 29 the
  // right one. Both quads wind the same way.
  if (m_leanLeft) append({24, 27, 26, 26, 25, 24});
  if (m_leanRight) append({24, 28, 29, 24, 25, 28});
}

void CCoverSceneNode::FillArcIndices() {
  m_indexCounts[LIST_ARC] = 0;
  orvane::video::SMappedBuffer mapping(m_indices[LIST_ARC], orvane::video::EBA_WRITE, 0,
                                       ARC_LIST_INDICES * sizeof(u16));
  auto* out = static_cast<u16*>(mapping.getData());
  if (out == nullptr) return;
  // Whole degrees from the truncated start, so a fractional start may end
  // one step apart from the vertex walk.
  s32 a = static_cast<s32>(m_startCoverAngle);
  // One triangle for each rim step, from the centre to the previous and the current point. The
  // first has no area because vertices 31 and 32 coincide. The default arc from 0 to 100 gives 21
  // triangles, 63 indices, ending at vertex 52.
  for (u16 k = kCoverArcFirst + 1;; ++k) {
    out[m_indexCounts[LIST_ARC]++] = kCoverArcCentre;
    out[m_indexCounts[LIST_ARC]++] = static_cast<u16>(k - 1);
    out[m_indexCounts[LIST_ARC]++] = k;
    const s32 previous = a;
    a = previous + 5;
    if (static_cast<float>(previous) <= m_endCoverAngle && m_endCoverAngle < static_cast<float>(a)) break;
    if (a >= 360) a -= 360;
    // Stops at the last vertex when the end angle is never enclosed. That makes 73 triangles, 219
    // indices, which fits the list's 222.
    if (k == VERTEX_COUNT - 1) break;
  }
}

// Depends on the size alone, so Init and SetIsLowCover are its callers. With a width of 0.05 the
// box reaches 0.075 to each side and stands on z 0.
void CCoverSceneNode::UpdateBoundingBox() {
  setBoundingBox(orvane::core::aabbox3df(-1.5f * m_size.X, -1.5f * m_size.Y, 0.0f, 1.5f * m_size.X,
                                         1.5f * m_size.Y, m_size.Z));
}

// The new box is stored before the node is flagged and the change is reported, so whoever reacts
// reads the new value.
void CCoverSceneNode::setBoundingBox(const orvane::core::aabbox3df& box) {
  m_box = box;
  raiseFlags(orvane::scene::ESNF_BOX_DIRTY);
  NoteSceneChange();
}

void CCoverSceneNode::BuildGizmo() {
  orvane::video::SMappedBuffer vertexMapping(m_gizmoVertices, orvane::video::EBA_WRITE, 0,
                                             GIZMO_VERTEX_COUNT * sizeof(SColoredVertex));
  orvane::video::SMappedBuffer indexMapping(m_gizmoIndices, orvane::video::EBA_WRITE, 0,
                                            GIZMO_INDICES * sizeof(u16));
  auto* out = static_cast<SColoredVertex*>(vertexMapping.getData());
  auto* indices = static_cast<u16*>(indexMapping.getData());
  // Zeroed before the check, so a failed mapping does not leave the old count in force.
  m_gizmoIndexCount = 0;
  if (out == nullptr || indices == nullptr) return;
  const float w = m_size.X;
  const vector3df c(0.0f, 0.0f, m_size.Z / 2);
  const vector3df t(0.0f, 0.0f, m_size.Z);

  // The facing arrow.
  const vector3df d = CoverRotatedAboutZ(vector3df(0.0f, 4.0f * w, 0.0f), m_normalAngle);
  const vector3df tip = c + d;
  out[0] = SColoredVertex{c, kCoverFacingTail};
  out[1] = SColoredVertex{tip, kCoverFacingHead};
  CoverWriteArrowHead(out + 2, tip, d, w, kCoverFacingHead);
  // The arc's limits.
  out[6] = SColoredVertex{c + CoverRotatedAboutZ(vector3df(0.0f, 16.0f * w, 0.0f), m_startCoverAngle),
                          kCoverLimitColor};
  out[7] = SColoredVertex{c + CoverRotatedAboutZ(vector3df(0.0f, 16.0f * w, 0.0f), m_endCoverAngle),
                          kCoverLimitColor};
  // Leaning right and left, from the top of the marker.
  CoverWriteLeanArrow(out + 8, t, w, m_normalAngle - 90.0f, -45.0f, kCoverLeanColor);
  CoverWriteLeanArrow(out + 15, t, w, m_normalAngle + 90.0f, 45.0f, kCoverLeanColor);
  // Jumping over: up, then forward and up.
  out[22] = SColoredVertex{t, kCoverJumpColor};
  // Straight up by 0.15, then a diagonal turned 180 degrees from the facing, over the cover behind
  // the point.
  vector3df k = t + vector3df(0.0f, 0.0f, 3.0f * w);
  out[23] = SColoredVertex{k, kCoverJumpColor};
  const vector3df jump = CoverRotatedAboutZ(vector3df(0.0f, 3.0f * w, 3.0f * w), m_normalAngle + 180.0f);
  k += jump;
  out[24] = SColoredVertex{k, kCoverJumpColor};
  CoverWriteArrowHead(out + 25, k, jump, 0.6f * w, kCoverJumpColor);

  const auto appendArrow = [&](u16 first) {
    for (u16 index : {first, u16(first + 1), u16(first + 1), u16(first + 2)})
      indices[m_gizmoIndexCount++] = index;
    for (u16 head = 3; head < 7; ++head) {
      indices[m_gizmoIndexCount++] = static_cast<u16>(first + 2);
      indices[m_gizmoIndexCount++] = static_cast<u16>(first + head);
    }
  };
  for (u16 index : {0, 1, 1, 2, 1, 3, 1, 4, 1, 5, 0, 6, 0, 7}) indices[m_gizmoIndexCount++] = index;
  if (m_leanRight) appendArrow(8);
  if (m_leanLeft) appendArrow(15);
  if (m_isJumpLowCover) appendArrow(22);
}

// ---- engine node ----

bool CCoverSceneNode::onRegisterSceneNode(void* context) {
  // Returns without the base call, so nothing of this node is queued. The children's hidden state
  // outlasts the frame, which is why the visible branch below shows them again on every
  // registration.
  if (!ShowCovers) {
    for (orvane::scene::ISceneNode& child : getChildren()) child.setVisible(false);
    return false;
  }
  orvane::scene::CSceneManager* scene = getSceneManager();
  if (isTrulyVisible() && scene != nullptr) {
    for (orvane::scene::ISceneNode& child : getChildren()) child.setVisible(true);
    // The gizmo is drawn with the opaque faces, so that pass is always
    // queued.
    orvane::video::CMaterialPtr opaque = m_materials[0];
    scene->drawNodeBuffer(this, nullptr, opaque, kCoverOpaqueBuffer, orvane::scene::ESNRP_BY_MATERIAL,
                          nullptr, orvane::scene::NO_LAYER_OVERRIDE);
    // An empty translucent pass is not queued; either list is enough to need it.
    if (m_indexCounts[LIST_TRANSLUCENT] > 0 || m_indexCounts[LIST_ARC] > 0) {
      orvane::video::CMaterialPtr translucent = m_materials[1];
      scene->drawNodeBuffer(this, nullptr, translucent, kCoverTranslucentBuffer,
                            orvane::scene::ESNRP_BY_MATERIAL, nullptr, orvane::scene::NO_LAYER_OVERRIDE);
    }
  }
  return orvane::scene::ISceneNode::onRegisterSceneNode(context);
}

void CCoverSceneNode::render(void* context) {
  orvane::video::IVideoDriver* driver = CoverNodeDriver(*this);
  if (driver == nullptr || !m_streams || !m_gizmoStreams) return;
  const u32 buffer = orvane::scene::renderArgumentFromContext(context);
  driver->setTransform(orvane::video::ETS_WORLD, getAbsoluteTransformation());
  if (buffer == 0 || buffer == kCoverOpaqueBuffer) {
    // Set here because the gizmo needs this material even when the opaque list is empty and its
    // draw is skipped.
    driver->setMaterial(m_materials[0]);
    if (m_indexCounts[LIST_OPAQUE] > 0)
      DrawEditorNodeList(*driver, m_materials[0], m_streams.get(), m_indices[LIST_OPAQUE],
                         m_indexCounts[LIST_OPAQUE], VERTEX_COUNT);
    driver->drawPrimitives(m_gizmoStreams.get(),
                           orvane::video::CPrimitiveStream(
                               m_gizmoIndices, 0, static_cast<u32>(m_gizmoIndexCount), 0, GIZMO_VERTEX_COUNT,
                               orvane::video::EIT_16BIT, orvane::video::EPT_LINES));
  }
  if (buffer == 0 || buffer == kCoverTranslucentBuffer) {
    driver->setMaterial(m_materials[1]);
    // Both lists index the same vertex buffer and share one material; the cover area goes first,
    // then the fan.
    for (EList list : {LIST_TRANSLUCENT, LIST_ARC})
      if (m_indexCounts[list] > 0)
        DrawEditorNodeList(*driver, m_materials[1], m_streams.get(), m_indices[list], m_indexCounts[list],
                           VERTEX_COUNT);
  }
  // A different method from this one despite the similar name, so there is no recursion. It runs
  // for every buffer number, hence once per queued pass.
  Render();
}

std::vector<u16> CCoverSceneNode::GetIndices(EList list) const {
  // Reads just the counted part, since the buffer is sized for the longest list and may hold
  // leftovers behind it.
  return ReadBufferValues<u16>(m_indices[list], static_cast<u32>(m_indexCounts[list]));
}
std::vector<u16> CCoverSceneNode::GetGizmoIndices() const {
  return ReadBufferValues<u16>(m_gizmoIndices, static_cast<u32>(m_gizmoIndexCount));
}
std::vector<SColoredVertex> CCoverSceneNode::GetVertices() const {
  // Returns all 105 vertices. After the arc has been shortened, rim places past its new end may
  // still hold points of the longer one, so go by the arc indices to see which are in use.
  return ReadBufferValues<SColoredVertex>(m_vertices, VERTEX_COUNT);
}
std::vector<SColoredVertex> CCoverSceneNode::GetGizmoVertices() const {
  return ReadBufferValues<SColoredVertex>(m_gizmoVertices, GIZMO_VERTEX_COUNT);
}
std::vector<orvane::video::IBufferPtr> CCoverSceneNode::GetBuffers() const {
  return {m_vertices,          m_indices[LIST_OPAQUE], m_indices[LIST_TRANSLUCENT],
          m_indices[LIST_ARC], m_gizmoVertices,        m_gizmoIndices};
}
