// The rotation gizmo: drawing, pick test, drags and mouse handling.
#include "LevelWindow/Controls/ControlRotate.h"

#include <cmath>

#include "LevelManager/SelectionManager.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/quaternion.h"
#include "tbx/core/event.h"

using orvane::core::matrix4;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::core::vector4df;

namespace {

// Q lies in front of the camera plane when it is farther than this on the
// camera's side.
constexpr float kControlRotateFrontMargin = 1e-6f;
constexpr float kControlRotateFullTurn = 2.0f * orvane::core::PI;

const vector4df& ControlRotateColour(int ring) {
  static const vector4df colours[3] = {gizmo_colour::kRed, gizmo_colour::kGreen, gizmo_colour::kBlue};
  return colours[ring];
}

}  // namespace

CControlRotate::CControlRotate() {
  for (int ring = 0; ring < 3; ++ring) m_rings[ring].m_Normal = SGizmoArrows::kWorldAxes[ring];
  m_outline.m_Normal = vector3df(0.0f, 0.0f, 1.0f);
}

CControlRotate::~CControlRotate() = default;

// Besides painting, this refreshes what HitTest reads: the ring radii, which follow the screen
// scale, and the facing flags. Picking therefore works with the rings as they were last drawn,
// seen from the active camera.
void CControlRotate::Draw() {
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const vector3df eye = GetActiveCameraPosition();
  const float s = GetGizmoScreenScale(eye, m_position);
  vector3df v = eye - m_position;
  v.normalize();
  m_outline.m_Radius = kRingRadius * s;
  m_outline.m_Normal = v;
  bool anyFacing = false;
  for (int ring = 0; ring < 3; ++ring) {
    SRing& r = m_rings[ring];
    r.m_Radius = kRingRadius * s;
    // For unit vectors the dot product is the cosine of the angle between view and ring normal, so
    // 0.98 means within about 11.5 degrees. The absolute value lets a ring face the camera with
    // either side.
    m_facing[ring] = std::fabs(v.dotProduct(r.m_Normal)) > kFacingCosine;
    anyFacing = anyFacing || m_facing[ring];
    const vector4df& colour = m_picked[ring] ? gizmo_colour::kYellow : ControlRotateColour(ring);
    // A facing ring is drawn as a full turn on the outline circle. Any other ring gets a half turn
    // starting at normal x view, which lies in the ring's plane at right angles to the view.
    if (m_facing[ring])
      painter.DrawArc(m_outline, ring == 2 ? vector3df(0.0f, 1.0f, 0.0f) : vector3df(0.0f, 0.0f, 1.0f),
                      kControlRotateFullTurn, colour);
    else
      painter.DrawArc(r, r.m_Normal.crossProduct(v), orvane::core::PI, colour);
  }
  // A facing ring already covers this circle in its own colour, so grey is needed only when none
  // does.
  if (!anyFacing) painter.DrawArc(m_outline, vector3df(0.0f, 0.0f, 1.0f), kControlRotateFullTurn, gizmo_colour::kGrey);
}

bool CControlRotate::HitTest(int x, int y, float scale) {
  ClearPicked();
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return false;
  const float threshold = kPickDistance * scale;
  orvane::core::plane3df cameraPlane;
  cameraPlane.setPlane(m_position, -ray.direction);
  // The rings share the gizmo's centre: the ray is prepared for them once.
  const SRingPickSegment segment(ray.line.start, ray.line.end, m_position);
  bool any = false;
  // There is no early exit: near a crossing two rings can be within reach, and both are then
  // dragged together.
  for (int ring = 0; ring < 3; ++ring) {
    vector3df nearest;
    const float d = m_rings[ring].GetDistanceToLine(segment, nearest);
    // Written as a negation so that a NaN distance is rejected too.
    if (!(d < threshold)) continue;
    // A facing ring lies almost in the camera plane, so the near-half test would reject much of a
    // ring that is fully visible; it is skipped there.
    if (!m_facing[ring] && !(cameraPlane.getDistanceTo(nearest) > kControlRotateFrontMargin)) continue;
    m_picked[ring] = true;
    ComputeDragDirection(ring, nearest);
    any = true;
  }
  return any;
}

void CControlRotate::ComputeDragDirection(int ring, const vector3df& picked) {
  const SRing& r = m_rings[ring];
  // This is the way the picked point moves under a positive turn about the normal. With centre
  // (0,0,0), normal (0,0,1) and picked point (100,0,0) it is (0,100,0).
  const vector3df tangent = (r.m_Center - picked).crossProduct(r.m_Normal);
  vector2df direction = GetGizmoScreenDirection(picked, tangent);
  direction.normalize();
  m_dragDirection[ring] = direction;
}

void CControlRotate::Drag(int x, int y) {
  const vector2df motion(static_cast<float>(x - m_lastX), static_cast<float>(y - m_lastY));
  m_lastX = x;
  m_lastY = y;
  orvane::core::quaternion turn;
  bool turns = false;
  for (int ring = 0; ring < 3; ++ring) {
    if (!m_picked[ring]) continue;
    // Only motion along the tangent counts: with direction (0.6,0.8), a motion of (30,40) is 50
    // pixels and turns by 0.5 radian.
    const float angle = m_dragDirection[ring].dotProduct(motion) * kRadiansPerPixel;
    // A direction that could not be measured (a degenerate view) turns
    // nothing rather than writing non-finite rotations into the objects.
    if (!std::isfinite(angle) || angle == 0.0f) continue;
    orvane::core::quaternion about;
    // The unturned world axis is used even when SetTransform has turned the ring's normal; the two
    // selection calls below tell the spaces apart.
    about.fromAngleAxis(angle, SGizmoArrows::kWorldAxes[ring]);
    turn = turn * about;
    turns = true;
  }
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (!turns || selection == nullptr) return;
  if (!HasTransform() && !IsFiniteGizmoVector(m_position)) return;
  if (HasTransform())
    selection->RotateSelection(turn, false);
  else
    selection->RotateSelectionAround(turn, m_position, false);
}

bool CControlRotate::OnMouse(const tbx::MouseEvent& event, const vector3df& cameraPosition) {
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (event.mButton == 0 && !m_dragging) {
        // A press tests again at its own pixel, which also fixes the picked rings and their drag
        // directions until the release.
        m_dragging = HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position));
        if (m_dragging) {
          m_lastX = event.mPosition.x;
          m_lastY = event.mPosition.y;
        }
      }
      break;
    case tbx::IET_MOUSE_BTN_UP:
      if (event.mButton == 0 && m_dragging) {
        m_dragging = false;
        ClearPicked();
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyCommit | CSelectionManager::kApplyRotation);
      }
      break;
    case tbx::IET_MOUSE_MOVED:
      if (m_dragging) {
        Drag(event.mPosition.x, event.mPosition.y);
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyRotation);
      } else {
        HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position));
      }
      break;
    default:
      break;
  }
  return !m_dragging;
}

void CControlRotate::SetPosition(const vector3df& position) {
  m_position = position;
  m_outline.m_Center = position;
  // HitTest prepares one pick segment for m_position and uses it for every ring, so all centres
  // must equal it.
  for (SRing& ring : m_rings) ring.m_Center = position;
}

void CControlRotate::SetTransform(const matrix4& transform) {
  IControlTransformation::SetTransform(transform);
  // Each normal is computed from the world axis, so a repeated call replaces the previous rotation
  // instead of adding to it.
  for (int ring = 0; ring < 3; ++ring) transform.rotateVect(m_rings[ring].m_Normal, SGizmoArrows::kWorldAxes[ring]);
}

void CControlRotate::ClearTransform() {
  IControlTransformation::ClearTransform();
  for (int ring = 0; ring < 3; ++ring) m_rings[ring].m_Normal = SGizmoArrows::kWorldAxes[ring];
}

void CControlRotate::Reset() {
  if (!m_dragging) ClearPicked();
}

void CControlRotate::ClearPicked() {
  for (bool& picked : m_picked) picked = false;
}
