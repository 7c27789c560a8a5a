// The canvas orientation tripod: drawing, hover test and mouse handling.
#include "LevelWindow/Controls/ControlCanvas.h"

#include <cmath>

#include "LevelManager/SelectionManager.h"
#include "MainWindow/MainWindowServices.h"
#include "Orvane/MainOrvaneDevice.h"
#include "TerrainBuilder/TerrainPicking.h"
#include "orvane/core/SCapsule.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "tbx/core/assert.h"
#include "tbx/core/event.h"

using orvane::core::matrix4;
using orvane::core::vector3df;
using orvane::core::vector4df;

namespace {

// The tripod keeps the size it has in a perspective view in an orthographic
// one too: it is scaled by the orthographic view's height over the height a
// perspective camera with the same field of view sees at the tripod's
// distance. In a perspective view the factor is 1.
float OrthographicFactor(const vector3df& position) {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
  const orvane::scene::CCameraSceneNode* camera = scene ? scene->getActiveCamera().get() : nullptr;
  if (camera == nullptr || !camera->isOrthogonal()) return 1.0f;
  const float perspectiveHalfHeight =
      camera->getAbsolutePosition().getDistanceFrom(position) * std::tan(camera->getFOV() * 0.5f);
  if (!(perspectiveHalfHeight > 0.0f)) return 1.0f;
  return camera->getOrthoHalfHeight() / perspectiveHalfHeight;
}

}  // namespace

CControlCanvas::CControlCanvas() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // Without a driver no model can be built: the tripod is then drawn by
  // nobody and hovers as lines without cones.
  if (device == nullptr || device->GetVideoDriver() == nullptr) {
    TBX_ASSERT_MSG(false,
                   "ATTENTION: Please check if you have installed a proper video driver? Win7 deafault driver is not "
                   "enough.");
    return;
  }
  m_arrows.LoadCones();
  LoadGizmoModel("CollisionBox.bdae", m_box);
}

CControlCanvas::~CControlCanvas() = default;

void CControlCanvas::Draw() {
  CGizmoPainter painter;
  if (!painter.IsReady()) return;
  const float s = kDrawingScale * OrthographicFactor(m_position);
  matrix4 w;
  w.setTranslation(m_position);
  const bool highlighted[3] = {IsGizmoAxisHighlighted(m_hover, 0), IsGizmoAxisHighlighted(m_hover, 1),
                               IsGizmoAxisHighlighted(m_hover, 2)};
  m_arrows.Draw(painter, w, kAxisLength * s, s, highlighted);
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
  const int square = FindGizmoSquare(ray, p, m_arrows.axes, kSquareSize * scale);
  if (square >= 0) {
    m_hover[kSquareXY + square] = true;
    return true;
  }
  // Only the cone tips and the squares react, never the arrow lines; with
  // no cone height the tips have no extent and nothing to hover.
  if (m_arrows.coneLength <= 0.0f) return false;
  for (int axis = 0; axis < 3; ++axis) {
    const vector3df& direction = m_arrows.axes[axis];
    const orvane::core::STaperedCapsule tip(p + direction * (kAxisLength * scale),
                                            p + direction * ((m_arrows.coneLength + kAxisLength) * scale),
                                            kConeHoverRadius * scale, 0.0f);
    vector3df onAxis;
    if (m_arrows.cones[axis].mesh &&
        GetTaperedCapsuleIntersectionWithLine(tip, ray.line.start, ray.line.end, onAxis)) {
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
  m_arrows.Turn(transform);
}

void CControlCanvas::ClearTransform() {
  IControlTransformation::ClearTransform();
  m_arrows.ResetAxes();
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
