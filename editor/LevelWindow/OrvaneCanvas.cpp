#include "LevelWindow/OrvaneCanvas.h"

#include <cstdint>
#include <unordered_map>

#include <wx/cursor.h>
#include <wx/dcclient.h>
#include <wx/math.h>

#include "Camera/EditorCamera.h"
#include "LevelWindow/CanvasDraws.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "MainWindow/EditorProperties.h"
#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "platform/glCanvas.h"
#include "orvane/CLanFactory.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/position2d.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/event.h"

namespace {

bool sRenderingEnabled = true;

// The pictures made by each canvas alive.
std::unordered_map<const COrvaneCanvas*, int>& CanvasDrawCounts() {
  static std::unordered_map<const COrvaneCanvas*, int> counts;
  return counts;
}

// The canvases clear to (A 255, R 80, G 80, B 80).
const orvane::video::SColor kClearColour(255, 80, 80, 80);

// The canvas's window is made with the format of the shared context (an X
// window's visual cannot change later).
wxGLAttributes CanvasAttributes() {
  wxGLAttributes attributes;
  platform::gl::ToCanvasAttributes(CMainOrvaneDevice::GetCanvasPixelFormat(), attributes);
  return attributes;
}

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
    : wxGLCanvas(parent, CanvasAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name,
                 wxNullPalette) {
  // Bound rather than in the table, so that it runs before the size handler
  // of any canvas made from this one.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
    m_sizedWindow = 0;
    event.Skip();
  });
}

COrvaneCanvas::~COrvaneCanvas() {
  // The window still exists here; the toolkit destroys it after this.
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->LetGoOfCanvas(this);
  CanvasDrawCounts().erase(this);
  COrvaneCanvas::ClearCamera();
  delete m_controlCanvas;
  m_controlCanvas = nullptr;
}

void COrvaneCanvas::SetRenderingEnabled(bool enabled) { sRenderingEnabled = enabled; }

bool COrvaneCanvas::IsRenderingEnabled() { return sRenderingEnabled; }

void COrvaneCanvas::CreateControlCanvas() {
  m_controlCanvas = EDITOR_NEW CControlCanvas();
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->SetPixelFormat(this);
}

void COrvaneCanvas::ClearCamera() { m_camera = nullptr; }

void COrvaneCanvas::SetCameraMode(unsigned mode) {
  if (m_camera) m_camera->SetMode(static_cast<int>(mode));
}

int COrvaneCanvas::GetCameraMode() { return m_camera ? m_camera->GetMode() : -1; }

void COrvaneCanvas::ResetCamera() {
  if (m_camera) m_camera->ResetTarget();
}

void COrvaneCanvas::SetCameraFarValue(int value) {
  if (m_camera) m_camera->setFarValue(static_cast<float>(value));
}

void COrvaneCanvas::SendCameraEvent(const tbx::CoreEvent& event) {
  if (m_camera) m_camera->OnEvent(event);
}

void COrvaneCanvas::ReleaseDragButtons(const tbx::MouseEvent& leaving) {
  for (int32_t button : {0, 1, 2}) {
    tbx::MouseEvent release(tbx::IET_MOUSE_BTN_UP);
    release.mButton = button;
    release.mPosition = leaving.mPosition;
    if (m_controlCanvas && m_camera) m_controlCanvas->OnMouse(release, m_camera->getAbsolutePosition());
    SendCameraEvent(release);
  }
}

orvane::video::SColor COrvaneCanvas::BackgroundClearColour() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const wxColour background = settings != nullptr ? settings->GetColour() : wxColour(80, 80, 80);
  return orvane::video::SColor(background.Alpha(), background.Red(), background.Green(), background.Blue());
}

boost::intrusive_ptr<orvane::scene::CSceneManager> COrvaneCanvas::CreateOwnSceneManager() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* deviceScene = device ? device->GetSceneManager() : nullptr;
  orvane::video::IVideoDriver* driver = device ? device->GetVideoDriver() : nullptr;
  orvane::CLanFactory* factory = orvane::CLanFactory::getInstance();
  if (driver == nullptr || factory == nullptr) return nullptr;
  return factory->createSceneManager(
      boost::intrusive_ptr<orvane::video::IVideoDriver>(driver),
      boost::intrusive_ptr<orvane::io::IFileSystem>(deviceScene ? deviceScene->getFileSystem() : nullptr));
}

void COrvaneCanvas::OnCanvasMouseEvent(const tbx::MouseEvent&) {}

void COrvaneCanvas::OnCanvasMouseMove(const tbx::MouseEvent&, bool) {}

void COrvaneCanvas::OnPaint(wxPaintEvent& event) {
  // The paint request is answered by the DC even when nothing is drawn; a
  // canvas that cannot draw yet keeps waiting for its frame. The toolkit
  // asks several times while a window first shows, and again whenever it is
  // uncovered: a picture still up to date is shown again, not drawn.
  wxPaintDC dc(this);
  if (!IsPictureOnScreen()) {
    RequestDraw();
    Render();
  }
  event.Skip();
}

bool COrvaneCanvas::IsPictureOnScreen() {
  return m_keepsPicture && !m_drawPending && sRenderingEnabled && CountCanvasDraws(this) > 0 &&
         GetClientSize() == m_drawnSize && !HasViewChanged() && m_exposures && !m_exposures->WasExposed();
}

bool COrvaneCanvas::SwapBuffers() {
  // Watched from just before the first picture a canvas that keeps its
  // pictures presents; each new picture forgets the exposures before it.
  if (m_keepsPicture) {
    if (m_exposures)
      m_exposures->Restart();
    else
      m_exposures = platform::gl::WatchExposures(this);
  }
  return wxGLCanvas::SwapBuffers();
}

void COrvaneCanvas::Render() {
  // No paint DC here: the frame step draws outside paint events, where the
  // toolkit allows none; OnPaint opens the one a paint request needs.
  if (!sRenderingEnabled) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || WaitsForWindowSize()) return;
  const wxSize client = GetClientSize();
  const orvane::core::dimension2d<orvane::s32> size(client.x, client.y);
  if (orvane::scene::CSceneManager* scene = device->GetSceneManager())
    scene->setActiveCamera(orvane::scene::CCameraSceneNodePtr(m_camera));
  if (orvane::video::IVideoDriver* driver = device->GetVideoDriver()) driver->onResize(size);
  if (m_controlCanvas) m_controlCanvas->Draw();
  device->Draw(this, nullptr, nullptr, nullptr, kClearColour);
  SwapBuffers();
  NoteDrawn();
}

COrvaneCanvas::SDrawnView COrvaneCanvas::CurrentView() const {
  SDrawnView view;
  if (m_camera == nullptr) return view;
  view.position = m_camera->getAbsolutePosition();
  view.target = m_camera->getTarget();
  view.up = m_camera->getUpVector();
  view.fov = m_camera->getFOV();
  view.aspect = m_camera->getAspectRatio();
  view.nearValue = m_camera->getNearValue();
  view.farValue = m_camera->getFarValue();
  view.magnification = m_camera->getOrthoHalfHeight();
  view.orthogonal = m_camera->isOrthogonal();
  return view;
}

bool COrvaneCanvas::HasViewChanged() const { return !(CurrentView() == m_drawnView); }

int CountCanvasDraws(const COrvaneCanvas* canvas) {
  const auto found = CanvasDrawCounts().find(canvas);
  return found == CanvasDrawCounts().end() ? 0 : found->second;
}

bool COrvaneCanvas::WaitsForWindowSize() {
  const wxSize client = GetClientSize();
  // A collapsed canvas keeps a window of a pixel on the server; it has
  // nothing to wait for.
  if (client.x <= 0 || client.y <= 0) return false;
  const double scale = GetContentScaleFactor();
  const wxSize pixels(wxRound(client.x * scale), wxRound(client.y * scale));
  const unsigned long window = GetXWindow();
  // Seen at this size since the last size event: no round trip to the
  // server.
  if (window != 0 && window == m_sizedWindow && pixels == m_sizedWindowPixels) return false;
  int width = 0, height = 0;
  // Without a window on the server there are no pixels to draw into; the
  // device's draw refuses such a canvas.
  if (!platform::gl::GetDrawableSize(this, width, height)) return false;
  if (wxSize(width, height) == pixels) {
    m_sizedWindow = window;
    m_sizedWindowPixels = pixels;
    return false;
  }
  m_sizedWindow = 0;
  Refresh(false);
  return true;
}

void COrvaneCanvas::NoteDrawn() {
  ++CanvasDrawCounts()[this];
  m_drawPending = false;
  m_drawnView = CurrentView();
  m_drawnSize = GetClientSize();
}

bool WrapCameraDragIn(wxWindow& canvas, CEditorCamera* camera, int x, int y) {
  if (camera == nullptr || !(camera->IsMouseButtonDown(camera->GetFirstButton()) ||
                             camera->IsMouseButtonDown(camera->GetSecondButton()) ||
                             camera->IsMouseButtonDown(camera->GetThirdButton())))
    return false;
  const wxSize size = canvas.GetSize();
  if (x <= 0)
    x += size.x;
  else if (x >= size.x)
    x -= size.x;
  if (y <= 0)
    y += size.y;
  else if (y >= size.y)
    y -= size.y;
  camera->SetCursorPosition(x, y);
  camera->SetPreviousCursorPosition(x, y);
  canvas.WarpPointer(x, y);
  return true;
}

bool COrvaneCanvas::WrapCameraDrag(const tbx::MouseEvent& leaving) {
  return WrapCameraDragIn(*this, m_camera, leaving.mPosition.x, leaving.mPosition.y);
}

void COrvaneCanvas::OnMouseEvent(wxMouseEvent& event) {
  // Skipped events travel on to the canvas container and the level window.
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  const wxEventType type = event.GetEventType();
  const wxPoint position = event.GetPosition();

  if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) {
    // Crossing the canvas's edge with no button held changes nothing it
    // shows (the toolkit also reports a leave and an enter of its own when
    // a grab starts or ends, the pointer still inside); a held button's drag
    // is ended or carried on, which may.
    if (event.ButtonIsDown(wxMOUSE_BTN_ANY)) RequestDraw();
    tbx::MouseEvent crossing(tbx::IET_MOUSE_BTN_DOWN);
    PlaceEvent(crossing, position);
    OnCanvasMouseMove(crossing, type == wxEVT_LEAVE_WINDOW);
    event.Skip();
    return;
  }

  // What the mouse does here may change the picture (a hovered handle, a
  // marker box, the camera).
  RequestDraw();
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
  if (m_camera && size.y > 0)
    m_camera->setAspectRatio(static_cast<float>(static_cast<double>(size.x) / static_cast<double>(size.y)));
  UpdateProjection();
  RequestDraw();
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
  if (m_camera) m_camera->updateViewAndFrustum();
  const orvane::core::position2di anchor(client.x - kTripodRightInset, kTripodTop);
  const orvane::core::line3df ray =
      scene->getSceneCollisionManager()->getRayFromScreen(anchor, m_camera);
  m_controlCanvas->SetPosition(ray.getMiddle());
}

void COrvaneCanvas::RenderIfEnabled() {
  if (sRenderingEnabled) Render();
}

void COrvaneCanvas::SetCanvasCursor(int stockCursor) {
  m_cursor = stockCursor;
  SetCursor(wxCursor(static_cast<wxStockCursor>(stockCursor)));
}
