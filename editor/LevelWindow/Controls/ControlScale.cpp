// The scale gizmo: drawing, pick test, drags and mouse handling.
#include "LevelWindow/Controls/ControlScale.h"

#include <algorithm>

#include "LevelManager/SelectionManager.h"
#include "orvane/core/SCapsule.h"
#include "tbx/core/event.h"

using orvane::core::matrix4;
using orvane::core::vector2df;
using orvane::core::vector3df;
using orvane::core::vector4df;

CControlScale::CControlScale(bool uniform) : m_uniform(uniform) { m_arrows.LoadCones(); }

CControlScale::~CControlScale() = default;

void CControlScale::Draw() {
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const vector3df eye = GetActiveCameraPosition();
  const float s = GetGizmoScreenScale(eye, m_position);
  FaceAxesTo(eye);
  matrix4 w;
  w.setTranslation(m_position);
  // Combines each axis's stretch from the current drag with the screen scale: with a factor of 1.5
  // on X and s = 1, the X arrow is 150 long and its edge corner sits at 60.
  const vector3df m = m_visualFactor * s;
  const float lengths[3] = {kAxisLength * m.X, kAxisLength * m.Y, kAxisLength * m.Z};
  m_arrows.Draw(painter, w, lengths, s, m_picked);
  const vector3df ends[3] = {m_arrows.axes[0] * (kEdgeLength * m.X), m_arrows.axes[1] * (kEdgeLength * m.Y),
                             m_arrows.axes[2] * (kEdgeLength * m.Z)};
  for (int edge = 0; edge < 3; ++edge) {
    // Edge 0 joins X and Y, edge 1 joins Y and Z, edge 2 joins Z and X; HitTest uses the same
    // numbering.
    const int next = (edge + 1) % 3;
    painter.DrawLine(w, ends[edge], ends[next],
                     m_picked[edge] && m_picked[next] ? gizmo_colour::kYellow : gizmo_colour::kGrey);
  }
}

// Handles are tried in a fixed order and the first hit wins, without comparing depth: triangle,
// edges, cone tips, shafts. A miss leaves every axis unpicked.
bool CControlScale::HitTest(int x, int y, float scale) {
  ClearPicked();
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return false;
  const vector3df& p = m_position;
  const vector3df* axes = m_arrows.axes;
  const float sizes[3] = {scale * m_visualFactor.X, scale * m_visualFactor.Y, scale * m_visualFactor.Z};
  const float r = kPickRadius * scale;
  // Each corner is pulled in by the pick radius to leave room for the edges: at scale 1 and no
  // stretch the corners lie at 30 along the axes, while the edges end at 40. Otherwise the
  // triangle, tested first, would take hits on the inner side of an edge.
  if (RayHitsGizmoTriangle(ray, p + axes[0] * (kEdgeLength * sizes[0] - r), p + axes[1] * (kEdgeLength * sizes[1] - r),
                           p + axes[2] * (kEdgeLength * sizes[2] - r))) {
    PickAll();
    return true;
  }
  const vector3df ends[3] = {p + axes[0] * (kEdgeLength * sizes[0]), p + axes[1] * (kEdgeLength * sizes[1]),
                             p + axes[2] * (kEdgeLength * sizes[2])};
  for (int edge = 0; edge < 3; ++edge) {
    const int next = (edge + 1) % 3;
    if (CapsuleIntersectsLine(orvane::core::SCapsule(ends[edge], ends[next], r), ray.line.start, ray.line.end)) {
      m_picked[edge] = m_picked[next] = true;
      return true;
    }
  }
  vector3df onAxis;
  // With no cone length the tips have no extent and cannot be hit.
  if (m_arrows.coneLength > 0.0f) {
    // All tips come before all shafts, so a cone wins where another arrow's shaft crosses it on
    // screen.
    for (int axis = 0; axis < 3; ++axis) {
      const orvane::core::STaperedCapsule tip(p + axes[axis] * (kAxisLength * sizes[axis]),
                                              p + axes[axis] * ((m_arrows.coneLength + kAxisLength) * sizes[axis]),
                                              r, 0.0f);
      if (GetTaperedCapsuleIntersectionWithLine(tip, ray.line.start, ray.line.end, onAxis)) {
        m_picked[axis] = true;
        return true;
      }
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    const orvane::core::SCapsule shaft(p, p + axes[axis] * (kAxisLength * sizes[axis]), r);
    if (CapsuleIntersectsLine(shaft, ray.line.start, ray.line.end)) {
      m_picked[axis] = true;
      return true;
    }
  }
  return false;
}

void CControlScale::ComputeDragDirection() {
  if (m_picked[0] && m_picked[1] && m_picked[2]) {
    // Moving the mouse up enlarges.
    m_dragDirection = vector2df(0.0f, -1.0f);
    return;
  }
  vector2df direction(0.0f, 0.0f);
  for (int axis = 0; axis < 3; ++axis) {
    if (!m_picked[axis]) continue;
    vector2df onScreen = GetGizmoScreenDirection(m_position, m_arrows.axes[axis]);
    // Each direction is brought to unit length first, so a foreshortened axis counts as much as a
    // long one. For (1,0) and (0,-1) the final direction is about (0.71,-0.71).
    onScreen.normalize();
    direction += onScreen;
  }
  direction.normalize();
  m_dragDirection = direction;
}

void CControlScale::Drag(int x, int y) {
  const vector2df motion(static_cast<float>(x - m_lastX), static_cast<float>(y - m_lastY));
  // Stored before any return, so motion that scales nothing is dropped instead of being added to
  // the next step.
  m_lastX = x;
  m_lastY = y;
  // With direction (0,-1), moving 20 pixels up gives 1.2 and 20 pixels down gives 0.8.
  float k = m_dragDirection.dotProduct(motion) * kFactorPerPixel + 1.0f;
  // A direction that could not be measured (a degenerate view) scales
  // nothing rather than writing non-finite scales into the objects.
  if (!std::isfinite(k) || k == 1.0f) return;
  // A jump of 150 pixels against the direction would give -0.5; the clamp thus also keeps a fast
  // backward move from mirroring the objects.
  k = std::max(k, kLeastStepFactor);
  const vector3df v(m_picked[0] ? k : 1.0f, m_picked[1] ? k : 1.0f, m_picked[2] ? k : 1.0f);
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection == nullptr) return;
  if (HasTransform()) {
    selection->ScaleSelection(v, false);
  } else {
    if (!IsFiniteGizmoVector(m_position)) return;
    selection->ScaleSelectionAround(v, m_position, false);
  }
  // Reached only after the selection was scaled, so the arrows stretch in step with the objects.
  // Steps multiply: two of 1.1 show as 1.21.
  m_visualFactor *= v;
}

bool CControlScale::OnMouse(const tbx::MouseEvent& event, const vector3df& cameraPosition) {
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (event.mButton == 0 && !m_dragging) {
        // The arrows as the view under the mouse shows them: another view
        // may have drawn them last.
        FaceAxesTo(cameraPosition);
        m_dragging = HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position));
        if (m_dragging) {
          m_lastX = event.mPosition.x;
          m_lastY = event.mPosition.y;
          // This must come before PickAll. With all three axes picked the direction is plain up,
          // whereas a uniform drag begun on one arrow or edge follows that handle's own direction.
          ComputeDragDirection();
          if (m_uniform) PickAll();
        }
      }
      break;
    case tbx::IET_MOUSE_BTN_UP:
      if (event.mButton == 0 && m_dragging) {
        m_dragging = false;
        // The stretch belongs to a single drag; the next one starts from arrows of nominal length.
        m_visualFactor = vector3df(1.0f, 1.0f, 1.0f);
        ClearPicked();
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyCommit | CSelectionManager::kApplyScale);
      }
      break;
    case tbx::IET_MOUSE_MOVED:
      if (m_dragging) {
        Drag(event.mPosition.x, event.mPosition.y);
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyScale);
      } else {
        FaceAxesTo(cameraPosition);
        // The whole uniform gizmo highlights.
        if (HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position)) &&
            m_uniform)
          PickAll();
      }
      break;
    default:
      break;
  }
  return !m_dragging;
}

void CControlScale::SetTransform(const matrix4& transform) {
  IControlTransformation::SetTransform(transform);
  m_arrows.Turn(transform);
}

void CControlScale::ClearTransform() {
  IControlTransformation::ClearTransform();
  m_arrows.ResetAxes();
}

void CControlScale::Reset() {
  if (!m_dragging) ClearPicked();
}

// A scale factor acts the same for either sign of an axis, so flipping changes where the handle
// lies and which way to drag, not what is scaled. An axis at right angles to the line to the eye
// is left alone.
void CControlScale::FaceAxesTo(const vector3df& eye) {
  for (vector3df& axis : m_arrows.axes)
    if (axis.dotProduct(eye - m_position) < 0.0f) axis = -axis;
}

void CControlScale::PickAll() {
  for (bool& picked : m_picked) picked = true;
}

void CControlScale::ClearPicked() {
  for (bool& picked : m_picked) picked = false;
}
