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

const vector3df kWorldAxes[3] = {vector3df(1.0f, 0.0f, 0.0f), vector3df(0.0f, 1.0f, 0.0f),
                                 vector3df(0.0f, 0.0f, 1.0f)};
const char* const kConeFiles[3] = {"ConeRed.bdae", "ConeGreen.bdae", "ConeBleu.bdae"};
const vector4df kAxisColours[3] = {gizmo_colour::kRed, gizmo_colour::kGreen, gizmo_colour::kBlue};
// Half the length of the line an axis drag runs along.
constexpr float kAxisReach = 100000.0f;

}  // namespace

CControlTranslation::CControlTranslation() {
  for (int axis = 0; axis < 3; ++axis) {
    m_axes[axis] = kWorldAxes[axis];
    LoadGizmoModel(kConeFiles[axis], m_cones[axis]);
  }
  // Without the blue cone's mesh the length stays 0 and the tips shrink to
  // nothing rather than reading a missing mesh.
  m_coneLength = GetGizmoMeshHeight(m_cones[2].mesh.get());
}

CControlTranslation::~CControlTranslation() = default;

bool CControlTranslation::IsAxisHighlighted(int axis) const {
  static const EPart kPlanes[3][2] = {{kPlaneXY, kPlaneZX}, {kPlaneXY, kPlaneYZ}, {kPlaneYZ, kPlaneZX}};
  return m_highlight[axis] || m_highlight[kPlanes[axis][0]] || m_highlight[kPlanes[axis][1]];
}

void CControlTranslation::Draw() {
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const float s = GetGizmoScreenScale(GetActiveCameraPosition(), m_position);
  matrix4 w;
  w.setTranslation(m_position);
  for (int axis = 0; axis < 3; ++axis) {
    const vector3df end = m_axes[axis] * (kAxisLength * s);
    const vector4df& colour = IsAxisHighlighted(axis) ? gizmo_colour::kYellow : kAxisColours[axis];
    painter.DrawLine(w, vector3df(), end, colour);
    if (m_cones[axis].mesh)
      painter.DrawMesh(CGizmoPainter::ConeTransform(w, end, s, kWorldAxes[axis], m_axes[axis]),
                       m_cones[axis].mesh.get(), colour);
  }
  const vector3df a = m_axes[0] * (kPlaneSize * s);
  const vector3df b = m_axes[1] * (kPlaneSize * s);
  const vector3df c = m_axes[2] * (kPlaneSize * s);
  const auto corner = [&](EPart plane, const vector3df& from, const vector3df& to, const vector4df& colour) {
    painter.DrawLine(w, from, to, m_highlight[plane] ? gizmo_colour::kYellow : colour);
  };
  corner(kPlaneXY, a, a + b, gizmo_colour::kRed);
  corner(kPlaneXY, b, a + b, gizmo_colour::kGreen);
  corner(kPlaneYZ, b, b + c, gizmo_colour::kGreen);
  corner(kPlaneYZ, c, b + c, gizmo_colour::kBlue);
  corner(kPlaneZX, a, a + c, gizmo_colour::kRed);
  corner(kPlaneZX, c, a + c, gizmo_colour::kBlue);
}

bool CControlTranslation::HitTest(int x, int y, float scale) {
  ClearHighlight();
  m_startPosition = m_grabPoint = m_position;
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return false;
  const vector3df& p = m_position;
  const float r = kPickRadius * scale;
  const vector3df a = m_axes[0] * (kPlaneSize * scale);
  const vector3df b = m_axes[1] * (kPlaneSize * scale);
  const vector3df c = m_axes[2] * (kPlaneSize * scale);
  const vector3df sides[3][2] = {{a, b}, {b, c}, {c, a}};
  for (int plane = 0; plane < 3; ++plane) {
    if (!RayHitsGizmoSquare(ray, p, sides[plane][0], sides[plane][1])) continue;
    const vector3df normal = m_axes[plane].crossProduct(m_axes[(plane + 1) % 3]);
    m_dragPlane.setPlane(p, normal);
    vector3df hit;
    if (!m_dragPlane.getIntersectionWithLine(ray.line.start, ray.line.getVector(), hit)) continue;
    m_highlight[kPlaneXY + plane] = true;
    m_grabPoint = hit;
    return true;
  }
  vector3df onAxis;
  // With no cone length the tips have no extent and cannot be hit.
  if (m_coneLength > 0.0f) {
    for (int axis = 0; axis < 3; ++axis) {
      const orvane::core::STaperedCapsule tip(p + m_axes[axis] * (kAxisLength * scale),
                                              p + m_axes[axis] * ((m_coneLength + kAxisLength) * scale), r, 0.0f);
      if (GetTaperedCapsuleIntersectionWithLine(tip, ray.line.start, ray.line.end, onAxis)) {
        m_highlight[axis] = true;
        m_grabPoint = onAxis;
        m_dragAxis = m_axes[axis];
        return true;
      }
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    const orvane::core::SCapsule shaft(p, p + m_axes[axis] * (kAxisLength * scale), r);
    if (GetCapsuleIntersectionWithLine(shaft, ray.line.start, ray.line.end, onAxis)) {
      m_highlight[axis] = true;
      m_grabPoint = onAxis;
      m_dragAxis = m_axes[axis];
      return true;
    }
  }
  return false;
}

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
    next = SnapManager()->ApplySnap(m_position);
  }
  if (next == old) return;
  // Grid rounding; with no current snap the position stays as it is.
  CSnapManager* snap = SnapManager();
  if (snap != nullptr && (!HasSnap() || IsGridSnapEnabled())) next = snap->ApplySnap(next);
  m_position = next;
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
        return false;
      }
      break;
    case tbx::IET_MOUSE_MOVED:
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
  if (!m_dragging) m_position = position;
}

void CControlTranslation::SetTransform(const matrix4& transform) {
  IControlTransformation::SetTransform(transform);
  for (int axis = 0; axis < 3; ++axis) transform.rotateVect(m_axes[axis], kWorldAxes[axis]);
}

void CControlTranslation::ClearTransform() {
  IControlTransformation::ClearTransform();
  for (int axis = 0; axis < 3; ++axis) m_axes[axis] = kWorldAxes[axis];
}

void CControlTranslation::Reset() {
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

bool CControlTranslation::HasSnap() const {
  const CSnapManager* snap = SnapManager();
  return snap != nullptr && snap->HasSnap();
}

bool CControlTranslation::IsGridSnapEnabled() const {
  const CSnapManager* snap = SnapManager();
  return snap != nullptr && snap->IsKindEnabled(ESK_GRID_POINT);
}
