#include "LevelWindow/OrvaneCanvas.h"

#include <cstdint>

#include <wx/cursor.h>
#include <wx/dcclient.h>

#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/position2d.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CScenePicker.h"
#include "tbx/core/event.h"

namespace {

bool sRenderingEnabled = true;

// The canvases clear to (A 255, R 80, G 80, B 80).
const orvane::video::SColor kClearColour(255, 80, 80, 80);

// The x and y of a framework mouse event keep the low 16 bits of the client
// position.
void PlaceEvent(tbx::MouseEvent& event, const wxPoint& position) {
  event.mPosition.x = static_cast<int16_t>(position.x);
  event.mPosition.y = static_cast<int16_t>(position.y);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(COrvaneCanvas, wxGLCanvas)
  EVT_MOUSE_EVENTS(COrvaneCanvas::OnMouseEvent)
  EVT_KEY_UP(COrvaneCanvas::OnKeyUp)
  EVT_KEY_DOWN(COrvaneCanvas::OnKeyDown)
  EVT_SIZE(COrvaneCanvas::OnSize)
  EVT_PAINT(COrvaneCanvas::OnPaint)
  EVT_MENU_RANGE(8102, 8112, COrvaneCanvas::OnMenuAddLink)
  EVT_MENU_RANGE(8113, 8123, COrvaneCanvas::OnMenuRemoveLink)
  EVT_MENU(8124, COrvaneCanvas::OnMenuRemoveAllLinks)
  EVT_MENU(8226, COrvaneCanvas::OnMenuEditScript)
  EVT_MENU(8227, COrvaneCanvas::OnMenuEditCinematic)
  EVT_MENU(8228, COrvaneCanvas::OnMenuOpenSpawnManager)
  EVT_MENU_RANGE(8125, 8225, COrvaneCanvas::OnMenuSelectObject)
wxEND_EVENT_TABLE()
// clang-format on

COrvaneCanvas::COrvaneCanvas(wxWindow* parent, int /*baseId*/, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name)
    : wxGLCanvas(parent, id, nullptr, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name, wxNullPalette) {}

COrvaneCanvas::~COrvaneCanvas() {
  COrvaneCanvas::ClearCamera();
  m_controlCanvas = nullptr;
}

void COrvaneCanvas::SetRenderingEnabled(bool enabled) { sRenderingEnabled = enabled; }

bool COrvaneCanvas::IsRenderingEnabled() { return sRenderingEnabled; }

void COrvaneCanvas::CreateControlCanvas() {
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->SetPixelFormat(this);
}

void COrvaneCanvas::ClearCamera() { m_camera = nullptr; }

void COrvaneCanvas::SetCameraMode(unsigned mode) {
  (void)mode;
}

int COrvaneCanvas::GetCameraMode() { return -1; }

void COrvaneCanvas::ResetCamera() {
}

void COrvaneCanvas::SetCameraFarValue(int value) {
  (void)value;
}

void COrvaneCanvas::SendCameraEvent(const tbx::CoreEvent& event) {
  (void)event;
}

void COrvaneCanvas::OnCanvasMouseEvent(const tbx::MouseEvent&) {}

void COrvaneCanvas::OnCanvasMouseMove(const tbx::MouseEvent&, bool) {}

void COrvaneCanvas::OnPaint(wxPaintEvent& event) {
  // The paint request is answered by the DC even when nothing is drawn.
  wxPaintDC dc(this);
  Render();
  event.Skip();
}

void COrvaneCanvas::Render() {
  // No paint DC here: the frame step draws outside paint events, where the
  // toolkit allows none; OnPaint opens the one a paint request needs.
  if (!sRenderingEnabled) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr) return;
  const wxSize client = GetClientSize();
  const orvane::core::dimension2d<orvane::s32> size(client.x, client.y);
  if (orvane::scene::CSceneManager* scene = device->GetSceneManager())
    scene->setActiveCamera(nullptr);
  if (orvane::video::IVideoDriver* driver = device->GetVideoDriver()) driver->onResize(size);
  device->Draw(this, nullptr, nullptr, nullptr, kClearColour);
  SwapBuffers();
}

void COrvaneCanvas::OnMouseEvent(wxMouseEvent& event) {
  // Skipped events travel on to the canvas container and the level window.
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  const wxEventType type = event.GetEventType();
  const wxPoint position = event.GetPosition();

  if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) {
    tbx::MouseEvent crossing(tbx::IET_MOUSE_BTN_DOWN);
    PlaceEvent(crossing, position);
    OnCanvasMouseMove(crossing, type == wxEVT_LEAVE_WINDOW);
    event.Skip();
    return;
  }

  uint16_t frameworkType = 0;
  int32_t button = -1;
  if (type == wxEVT_LEFT_DCLICK) {
    event.Skip();
  } else if (type == wxEVT_LEFT_DOWN) {
    frameworkType = tbx::IET_MOUSE_BTN_DOWN;
    button = 0;
    SetFocus();
    m_leftMoved = false;
    m_pressPosition = orvane::core::vector2d<orvane::s32>(position.x, position.y);
    m_leftHeld = true;
    event.Skip();
  } else if (type == wxEVT_MIDDLE_DOWN) {
    frameworkType = tbx::IET_MOUSE_BTN_DOWN;
    button = 2;
    SetFocus();
    m_middleMoved = false;
    event.Skip();
  } else if (type == wxEVT_RIGHT_DOWN) {
    frameworkType = tbx::IET_MOUSE_BTN_DOWN;
    button = 1;
    SetFocus();
    m_rightMoved = false;
    event.Skip();
  } else if (type == wxEVT_LEFT_UP) {
    frameworkType = tbx::IET_MOUSE_BTN_UP;
    button = 0;
    m_leftHeld = false;
  } else if (type == wxEVT_MIDDLE_UP) {
    frameworkType = tbx::IET_MOUSE_BTN_UP;
    button = 2;
  } else if (type == wxEVT_RIGHT_UP) {
    frameworkType = tbx::IET_MOUSE_BTN_UP;
    button = 1;
  } else if (type == wxEVT_MOTION) {
    frameworkType = tbx::IET_MOUSE_MOVED;
    m_leftMoved = m_rightMoved = m_middleMoved = true;
  } else if (type == wxEVT_MOUSEWHEEL) {
    frameworkType = tbx::IET_MOUSE_WHEEL;
  }
  if (frameworkType == 0) return;

  tbx::MouseEvent built(frameworkType);
  built.mButton = button;
  if (frameworkType == tbx::IET_MOUSE_WHEEL)
    built.mWheelDelta = static_cast<float>(static_cast<double>(event.GetWheelRotation()) / 120.0);
  PlaceEvent(built, position);
  OnCanvasMouseEvent(built);
}

void COrvaneCanvas::OnKeyDown(wxKeyEvent& event) { OnKey(event, true); }

void COrvaneCanvas::OnKeyUp(wxKeyEvent& event) { OnKey(event, false); }

void COrvaneCanvas::OnKey(wxKeyEvent& event, bool down) {
  tbx::KeyboardEvent built(down ? tbx::IET_KEY_PRESSED : tbx::IET_KEY_RELEASED);
  switch (event.GetKeyCode()) {
    case WXK_ALT:
      built.mKeyCode = kKeyAlt;
      SendCameraEvent(built);
      m_altDown = down;
      break;
    case WXK_CONTROL:
      built.mKeyCode = kKeyCtrl;
      SendCameraEvent(built);
      m_ctrlDown = down;
      break;
    default:
      event.Skip();
      break;
  }
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}

void COrvaneCanvas::OnMenuAddLink(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuRemoveLink(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuRemoveAllLinks(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuSelectObject(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuEditScript(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuEditCinematic(wxCommandEvent&) {}
void COrvaneCanvas::OnMenuOpenSpawnManager(wxCommandEvent&) {}

void COrvaneCanvas::OnSize(wxSizeEvent& event) {
  const wxSize size = event.GetSize();
  // A collapsed viewport (height 0) keeps the aspect it had.
  (void)size;
  UpdateProjection();
}

void COrvaneCanvas::UpdateProjection() {
  if (m_controlCanvas == nullptr) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
  if (scene == nullptr || scene->getSceneCollisionManager() == nullptr) return;
  const wxSize client = GetClientSize();
  // The ray is taken through the driver's surface with the camera's current
  // matrices: both are brought up to this canvas first (the engine keeps a
  // camera's matrices until it is drawn, and the driver has the size of the
  // canvas drawn last).
  if (orvane::video::IVideoDriver* driver = device->GetVideoDriver())
    driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  const orvane::core::position2di anchor(client.x - kTripodRightInset, kTripodTop);
  (void)anchor;
}

void COrvaneCanvas::RenderIfEnabled() {
  if (sRenderingEnabled) Render();
}

void COrvaneCanvas::SetCanvasCursor(int stockCursor) {
  m_cursor = stockCursor;
  SetCursor(wxCursor(static_cast<wxStockCursor>(stockCursor)));
}
