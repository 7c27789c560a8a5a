// The canvas orientation tripod: drawing, hover test and mouse handling.
#include "LevelWindow/Controls/ControlCanvas.h"

#include "LevelManager/SelectionManager.h"
#include "MainWindow/MainWindowServices.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainPicking.h"
#include "orvane/core/SCapsule.h"
#include "tbx/core/assert.h"
#include "tbx/core/event.h"

using orvane::core::matrix4;
using orvane::core::vector3df;
using orvane::core::vector4df;

namespace {

const vector3df kWorldAxes[3] = {vector3df(1.0f, 0.0f, 0.0f), vector3df(0.0f, 1.0f, 0.0f),
                                 vector3df(0.0f, 0.0f, 1.0f)};
const char* const kConeFiles[3] = {"ConeRed.bdae", "ConeGreen.bdae", "ConeBleu.bdae"};
const vector4df kAxisColours[3] = {gizmo_colour::kRed, gizmo_colour::kGreen, gizmo_colour::kBlue};

}  // namespace

CControlCanvas::CControlCanvas() {
  for (int axis = 0; axis < 3; ++axis) m_axes[axis] = kWorldAxes[axis];
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // Without a driver no model can be built: the tripod is then drawn by
  // nobody and hovers as lines without cones.
  if (device == nullptr || device->GetVideoDriver() == nullptr) {
    TBX_ASSERT_MSG(false,
                   "ATTENTION: Please check if you have installed a proper video driver? Win7 deafault driver is not "
                   "enough.");
    return;
  }
  for (int axis = 0; axis < 3; ++axis) LoadGizmoModel(kConeFiles[axis], m_cones[axis]);
  LoadGizmoModel("CollisionBox.bdae", m_box);
  m_coneHeight = GetGizmoMeshHeight(m_cones[2].mesh.get());
}

CControlCanvas::~CControlCanvas() = default;

bool CControlCanvas::IsAxisHighlighted(int axis) const {
  static const EPart kSquares[3][2] = {{kSquareXY, kSquareZX}, {kSquareXY, kSquareYZ}, {kSquareYZ, kSquareZX}};
  return m_hover[axis] || m_hover[kSquares[axis][0]] || m_hover[kSquares[axis][1]];
}

void CControlCanvas::Draw() {
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const float s = kDrawingScale;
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
  if (m_box.mesh) {
    matrix4 boxScale;
    boxScale.setScale(vector3df(s * kBoxScale, s * kBoxScale, s * kBoxScale));
    const bool square = m_hover[kSquareXY] || m_hover[kSquareYZ] || m_hover[kSquareZX];
    painter.DrawMesh(w * boxScale, m_box.mesh.get(), square ? gizmo_colour::kYellow : gizmo_colour::kBlue);
  }
}

bool CControlCanvas::HitTest(int x, int y, float scale) {
  ClearHover();
  const SGizmoRay ray = GetGizmoPickRay(x, y);
  if (!ray.valid) return false;
  const vector3df& p = m_position;
  const vector3df a = m_axes[0] * (kSquareSize * scale);
  const vector3df b = m_axes[1] * (kSquareSize * scale);
  const vector3df c = m_axes[2] * (kSquareSize * scale);
  const vector3df sides[3][2] = {{a, b}, {b, c}, {c, a}};
  for (int square = 0; square < 3; ++square) {
    if (RayHitsGizmoSquare(ray, p, sides[square][0], sides[square][1])) {
      m_hover[kSquareXY + square] = true;
      return true;
    }
  }
  // Only the cone tips and the squares react, never the arrow lines; with
  // no cone height the tips have no extent and nothing to hover.
  if (m_coneHeight <= 0.0f) return false;
  for (int axis = 0; axis < 3; ++axis) {
    const orvane::core::STaperedCapsule tip(p + m_axes[axis] * (kAxisLength * scale),
                                            p + m_axes[axis] * ((m_coneHeight + kAxisLength) * scale),
                                            kConeHoverRadius * scale, 0.0f);
    vector3df onAxis;
    if (m_cones[axis].mesh && GetTaperedCapsuleIntersectionWithLine(tip, ray.line.start, ray.line.end, onAxis)) {
      m_hover[axis] = true;
      return true;
    }
  }
  return false;
}

bool CControlCanvas::OnMouse(const tbx::MouseEvent& event, const vector3df& cameraPosition) {
  switch (event.mType) {
    case tbx::IET_MOUSE_BTN_DOWN:
      if (event.mButton == 0 && IsHovered()) m_grabbed = true;
      if (event.mButton == 1)
        if (CMainWindowServices* mainWindow = CMainWindowServices::GetInstance()) mainWindow->EnterSelectionMode();
      break;
    case tbx::IET_MOUSE_BTN_UP:
      if (event.mButton == 0 && m_grabbed) {
        m_grabbed = false;
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          selection->ApplyToSelection(CSelectionManager::kApplyCommit | CSelectionManager::kApplyPosition);
        return false;
      }
      break;
    case tbx::IET_MOUSE_MOVED:
      HitTest(event.mPosition.x, event.mPosition.y, GetGizmoScreenScale(cameraPosition, m_position));
      break;
    default:
      break;
  }
  return !m_grabbed;
}

void CControlCanvas::SetPosition(const vector3df& position) {
  if (!m_grabbed) m_position = position;
}

void CControlCanvas::SetTransform(const matrix4& transform) {
  IControlTransformation::SetTransform(transform);
  for (int axis = 0; axis < 3; ++axis) transform.rotateVect(m_axes[axis], kWorldAxes[axis]);
}

void CControlCanvas::ClearTransform() {
  IControlTransformation::ClearTransform();
  for (int axis = 0; axis < 3; ++axis) m_axes[axis] = kWorldAxes[axis];
}

void CControlCanvas::Reset() {
  if (!m_grabbed) ClearHover();
}

bool CControlCanvas::IsHovered() const {
  for (bool hovered : m_hover)
    if (hovered) return true;
  return false;
}

void CControlCanvas::ClearHover() {
  for (bool& hovered : m_hover) hovered = false;
}
