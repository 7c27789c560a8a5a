// The translation gizmo: drawing, hover test, drags and mouse handling.
#include "LevelWindow/Controls/ControlTranslation.h"

#include "LevelManager/SelectionManager.h"
#include "LevelWindow/SnapManager.h"
#include "MainWindow/MainWindowServices.h"
#include "TerrainBuilder/TerrainPicking.h"
#include "orvane/core/SCapsule.h"
#include "tbx/core/event.h"

using orvane::core::matrix4;
using orvane::core::vector3df;
using orvane::core::vector4df;

namespace {

// Half the length of the line an axis drag runs along.
constexpr float kAxisReach = 100000.0f;

}  // namespace

CControlTranslation::CControlTranslation() { m_arrows.LoadCones(); }

CControlTranslation::~CControlTranslation() = default;

void CControlTranslation::Draw() {
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const float s = GetGizmoScreenScale(GetActiveCameraPosition(), m_position);
  matrix4 w;
  w.setTranslation(m_position);
  const bool highlighted[3] = {IsGizmoAxisHighlighted(m_highlight, 0), IsGizmoAxisHighlighted(m_highlight, 1),
                               IsGizmoAxisHighlighted(m_highlight, 2)};
  m_arrows.Draw(painter, w, kAxisLength * s, s, highlighted);
  const vector3df* axes = m_arrows.axes;
  const vector3df a = axes[0] * (kPlaneSize * s);
  const vector3df b = axes[1] * (kPlaneSize * s);
  const vector3df c = axes[2] * (kPlaneSize * s);
  const auto corner = [&](EPart plane, const vector3df& from, const vector3df& to, const vector4df& colour) {
    painter.DrawLine(w, from, to, m_highlight[plane] ? gizmo_colour::kYellow : colour);
  };
  // Only the two outer sides of each square are drawn; the inner two lie on the arrows. Each side
  // takes the colour of the arrow it starts from, so the line from a, on X, to a + b is red.
  corner(kPlaneXY, a, a + b, gizmo_colour::kRed);
  corner(kPlaneXY, b, a + b, gizmo_colour::kGreen);
  corner(kPlaneYZ, b, b + c, gizmo_colour::kGreen);
  corner(kPlaneYZ, c, b + c, gizmo_colour::kBlue);
  corner(kPlaneZX, a, a + c, gizmo_colour::kRed);
  corner(kPlaneZX, c, a + c, gizmo_colour::kBlue);
}

// Besides the highlight, this records what Drag works from: start position, grab point, and the
// drag axis or plane. OnMouse does not run it on a press, so a drag uses the values of the last
// tested move. Squares are tried first, then cone tips, then shafts, and the first hit wins.
bool CControlTranslation::HitTest(int x, int y, float scale) {
  ClearHighlight();
  m_startPosition = m_grabPoint = m_position;
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return false;
  const vector3df& p = m_position;
  const vector3df* axes = m_arrows.axes;
  const float r = kPickRadius * scale;
  const int plane = FindGizmoSquare(ray, p, m_arrows.axes, kPlaneSize * scale);
  if (plane >= 0) {
    m_highlight[kPlaneXY + plane] = true;
    // Square 0 spans axes 0 and 1, square 1 axes 1 and 2, square 2 axes 2 and 0; the cross product
    // of the pair is the normal of the drag plane.
    m_dragPlane.setPlane(p, axes[plane].crossProduct(axes[(plane + 1) % 3]));
    // The ray crosses the square, so it meets its plane.
    m_dragPlane.getIntersectionWithLine(ray.line.start, ray.line.getVector(), m_grabPoint);
    return true;
  }
  // The grab point is kept on the axis where the ray met the arrow, so Drag can measure from there
  // and the gizmo's centre does not jump to the mouse.
  const auto pick = [&](int axis, const vector3df& onAxis) {
    m_highlight[axis] = true;
    m_grabPoint = onAxis;
    m_dragAxis = axes[axis];
    return true;
  };
  vector3df onAxis;
  // With no cone length the tips have no extent and cannot be hit.
  if (m_arrows.coneLength > 0.0f) {
    for (int axis = 0; axis < 3; ++axis) {
      const orvane::core::STaperedCapsule tip(p + axes[axis] * (kAxisLength * scale),
                                              p + axes[axis] * ((m_arrows.coneLength + kAxisLength) * scale), r,
                                              0.0f);
      if (GetTaperedCapsuleIntersectionWithLine(tip, ray.line.start, ray.line.end, onAxis)) return pick(axis, onAxis);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    const orvane::core::SCapsule shaft(p, p + axes[axis] * (kAxisLength * scale), r);
    if (GetCapsuleIntersectionWithLine(shaft, ray.line.start, ray.line.end, onAxis)) return pick(axis, onAxis);
  }
  return false;
}

// Handle drags compute the position afresh from the start and grab values instead of adding up
// mouse steps, so the grid rounding of one step does not carry into the next.
void CControlTranslation::Drag(int x, int y) {
  const vector3df old = m_position;
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  vector3df next = m_position;
  if (IsAxisPicked()) {
    if (!ray.valid) return;
    const vector3df from = m_grabPoint - m_dragAxis * kAxisReach;
    const vector3df to = m_grabPoint + m_dragAxis * kAxisReach;
    float s = 0.0f;
    float t = 0.0f;
    vector3df onRay;
    vector3df onAxis;
    ClosestPointsBetweenSegments(ray.line.start, ray.line.end, from, to, s, t, onRay, onAxis);
    // t runs from 0 to 1 over the line, with the grab point at 0.5. For t = 0.5001 the offset is
    // 0.0002 * 100000 = 20 units along the axis.
    next = m_startPosition + m_dragAxis * ((2.0f * t - 1.0f) * kAxisReach);
  } else if (IsPlanePicked()) {
    vector3df hit;
    // A ray that misses the plane (parallel to it) puts the selection back
    // at the start.
    if (ray.valid && m_dragPlane.intersectSegment(ray.line.start, ray.line.end, hit))
      next = m_startPosition + (hit - m_grabPoint);
    else
      next = m_startPosition;
  } else if (HasSnap()) {
    // With no handle picked, the new position comes from the snap manager and the ray plays no
    // part. HasSnap is true only when there is a manager, so the pointer needs no test here.
    next = SnapManager()->ApplySnap(m_position);
  }
  if (next == old) return;
  // Grid rounding; with no current snap the position stays as it is.
  CSnapManager* snap = SnapManager();
  if (snap != nullptr && (!HasSnap() || IsGridSnapEnabled())) next = snap->ApplySnap(next);
  m_position = next;
  // The offset is taken after rounding so that gizmo and selection move by the same amount:
  // starting at 10, a drag to 13 that snaps to 15 sends 5.
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->TranslateSelection(next - old, false);
}

bool CControlTranslation::OnMouse(const tbx::MouseEvent& event, const vector3df& cameraPosition) {
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      // The press uses the flags of the last move.
      if (event.mButton == 0 && (IsHighlighted() || HasSnap())) {
        if (CSnapManager* snap = SnapManager()) snap->SetGrabOffset(m_position);
        m_dragging = true;
      }
      break;
    case tbx::IET_MOUSE_BTN_UP:
      if (event.mButton == 0 && m_dragging) {
        m_dragging = false;
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyCommit | CSelectionManager::kApplyPosition);
        // m_dragging is already false here, so the return at the end would let the canvas go on to
        // handle this release as well.
        return false;
      }
      break;
    case tbx::IET_MOUSE_MOVED:
      // HitTest is kept out of the dragging branch because it would overwrite the start and grab
      // values that Drag measures from.
      if (m_dragging) {
        Drag(event.mPosition.x, event.mPosition.y);
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyPosition);
      } else if (!HasSnap() || IsGridSnapEnabled()) {
        // With another snap kind current the flags keep their last state.
        HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position));
      }
      break;
    default:
      break;
  }
  return !m_dragging;
}

void CControlTranslation::SetPosition(const vector3df& position) {
  // During a drag only Drag moves the gizmo. A position set from outside would alter the old value
  // from which it derives the selection's offset.
  if (!m_dragging) m_position = position;
}

void CControlTranslation::SetTransform(const matrix4& transform) {
  IControlTransformation::SetTransform(transform);
  m_arrows.Turn(transform);
}

void CControlTranslation::ClearTransform() {
  IControlTransformation::ClearTransform();
  m_arrows.ResetAxes();
}

void CControlTranslation::Reset() {
  // Drag chooses between axis, plane and snap movement by these flags, so clearing them in the
  // middle of a drag would cut it off from its handle.
  if (!m_dragging) ClearHighlight();
}

bool CControlTranslation::IsHighlighted() const { return IsAxisPicked() || IsPlanePicked(); }

bool CControlTranslation::IsAxisPicked() const {
  return m_highlight[kAxisX] || m_highlight[kAxisY] || m_highlight[kAxisZ];
}

bool CControlTranslation::IsPlanePicked() const {
  return m_highlight[kPlaneXY] || m_highlight[kPlaneYZ] || m_highlight[kPlaneZX];
}

void CControlTranslation::ClearHighlight() {
  for (bool& flag : m_highlight) flag = false;
}

CSnapManager* CControlTranslation::SnapManager() {
  CMainWindowServices* mainWindow = CMainWindowServices::GetInstance();
  return mainWindow ? mainWindow->GetSnapManager() : nullptr;
}

// Without a main window or a snap manager the answer is false, which keeps hover testing on and
// keeps Drag out of its snap branch.
bool CControlTranslation::HasSnap() const {
  const CSnapManager* snap = SnapManager();
  return snap != nullptr && snap->HasSnap();
}

bool CControlTranslation::IsGridSnapEnabled() const {
  const CSnapManager* snap = SnapManager();
  return snap != nullptr && snap->IsKindEnabled(ESK_GRID_POINT);
}
