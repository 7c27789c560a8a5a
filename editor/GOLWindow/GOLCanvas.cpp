// The library editor's preview canvas and its camera.
#include "GOLWindow/GOLCanvas.h"

#include <wx/event.h>

#include "GOLWindow/GOLWindow.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Memory/Memory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/core/dimension2d.h"
#include "orvane/scene/CLightSceneNode.h"
#include "orvane/video/SLight.h"
#include "tbx/core/event.h"

namespace {

// The edit mode in which the canvas's camera follows the mouse.
constexpr int kSelectionEditMode = 1;

// The library editor of the main window's library frame; null while there
// is none.
CGOLWindow* LibraryEditor() {
  // Each step can come back null: the cast when the services instance is not a MainWindow, then
  // the frame, then its page. Callers therefore test the result before they use it.
  auto* main = dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance());
  CMultiWindow* frame = main ? main->GetMultiWindow() : nullptr;
  return frame ? frame->GetGolPage() : nullptr;
}

}  // namespace

// Maps a character code to the camera's key constant. OnKeyDown relies on the negative default to
// tell flight keys from the rest, so a new key constant must not be below 0.
int LibraryFlightKey(int code) {
  switch (code) {
    case 'A':
    case 'a':
      return CEditorCamera::kKeyA;
    case 'D':
    case 'd':
      return CEditorCamera::kKeyD;
    case 'E':
    case 'e':
      return CEditorCamera::kKeyE;
    case 'Q':
    case 'q':
      return CEditorCamera::kKeyQ;
    case 'S':
    case 's':
      return CEditorCamera::kKeyS;
    case 'W':
    case 'w':
      return CEditorCamera::kKeyW;
    default:
      return -1;
  }
}

// Init moves the camera to the stored position afterwards, so (100, 100, 100) lasts only where the
// editor settings are absent. The record may be null, because GetCameraProperties returns null
// without settings.
CGOLCameraPtr MakeLibraryCamera(int cameraMode, CCameraProperties* record) {
  CGOLCameraPtr camera(EDITOR_NEW CGOLCamera());
  camera->setPosition(orvane::core::vector3df(100.0f, 100.0f, 100.0f));
  camera->setTarget(orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  camera->SetUpAxis(2);
  camera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
  camera->SetControlScheme(5);
  camera->setIsDebugObject(true);
  camera->SetMode(cameraMode);
  camera->BindProperties(record);
  return camera;
}

// SetTargetNode comes through here too, so it is bound to the same modifier condition. With no
// editor or no preview the target falls back to the origin, and the old target is not kept.
void CGOLCamera::AimAtSelection() {
  if (!KeyState(GetFirstModifier()) || KeyState(GetSecondModifier())) return;
  const CGOLWindow* editor = LibraryEditor();
  const CLevelObject* preview = editor ? editor->GetPreviewObject() : nullptr;
  setTarget(preview ? preview->GetPosition() : orvane::core::vector3df(0.0f, 0.0f, 0.0f));
}

CGOLCanvas::CGOLCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                       const wxString& name)
    : COrvaneCanvas(parent, 0, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
  // Without a scene the constructor stops here and m_light stays null, so GetMainLight can return
  // null. The other methods test m_sceneManager for the same reason.
  m_sceneManager = CreateOwnSceneManager();
  if (!m_sceneManager) return;
  // The scene starts without a light: the preview is lit from one direction.
  boost::intrusive_ptr<orvane::scene::CLightSceneNode> light(
      new orvane::scene::CLightSceneNode(orvane::video::SLight::create()));
  light->setName(kLightName);
  m_sceneManager->getRootSceneNode()->addChild(light.get());
  orvane::video::SLight& data = *light->getLight();
  light->setLightType(orvane::video::ELT_DIRECTIONAL);
  data.Intensity = 1.0f;
  data.DiffuseColor = orvane::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f);
  // A borrowed pointer: once the local smart pointer is gone, the root node's child reference is
  // what keeps the light alive.
  m_light = light.get();
}

CGOLCanvas::~CGOLCanvas() {
  // The scene holds the camera; the base must not reach it afterwards.
  ClearCamera();
  // m_light points into the scene, so it is cleared before the scene is released.
  m_light = nullptr;
  m_sceneManager.reset();
}

CCustomSceneManager* CGOLCanvas::GetSceneManager() const {
  return dynamic_cast<CCustomSceneManager*>(m_sceneManager.get());
}

void CGOLCanvas::Init(int cameraMode) {
  if (!m_sceneManager) return;
  CGOLCameraPtr camera = MakeLibraryCamera(cameraMode, GetCameraProperties());
  // m_camera must be set before ResetCameraPosition, which returns at once when it is null. It
  // holds no reference of its own; the local smart pointer keeps the camera alive until the root
  // node takes it.
  m_camera = camera.get();
  ResetCameraPosition();
  // The scene keeps the camera alive.
  m_sceneManager->getRootSceneNode()->addChild(camera.get());
  m_sceneManager->setActiveCamera(camera.get());
}

CCameraProperties* CGOLCanvas::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(2) : nullptr;
}

// Without a camera or settings the position is left as it is. Only the position changes here, not
// the target.
void CGOLCanvas::ResetCameraPosition() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (m_camera == nullptr || settings == nullptr) return;
  m_camera->setPosition(orvane::core::vector3df(settings->GetGOLEditorCameraPosX(),
                                                settings->GetGOLEditorCameraPosY(),
                                                settings->GetGOLEditorCameraPosZ()));
}

// The driver belongs to the one shared device, so its size is set to this canvas's client area
// again before each mouse event and each drawn frame.
void CGOLCanvas::PrepareView() {
  const wxSize client = GetClientSize();
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
    if (orvane::video::IVideoDriver* driver = device->GetVideoDriver())
      driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  if (m_sceneManager && m_camera) m_sceneManager->setActiveCamera(m_camera);
}

void CGOLCanvas::OnCanvasMouseEvent(const tbx::MouseEvent& event) {
  PrepareView();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Outside the selection edit mode the camera gets nothing, but the view is still prepared and a
  // redraw requested.
  if (settings != nullptr && settings->GetEditMode() == kSelectionEditMode) SendCameraEvent(event);
  RequestDraw();
}

void CGOLCanvas::OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) {
  // Moves inside the canvas are ignored here. On leaving, a drag that wraps to the opposite edge
  // goes on; otherwise the buttons are released, so the camera does not keep dragging without the
  // pointer.
  if (!leftWindow || m_camera == nullptr) return;
  if (WrapCameraDrag(event)) return;
  ReleaseDragButtons(event);
}

void CGOLCanvas::Render() {
  // No paint DC here: the frame step draws outside paint events, where the
  // toolkit allows none; the base's OnPaint opens the one a paint request
  // needs.
  if (!IsRenderingEnabled()) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || !device->GetDevice() || !m_sceneManager || m_camera == nullptr) return;
  PrepareView();
  const orvane::video::SColor clear = BackgroundClearColour();
  device->Draw(this, m_sceneManager.get(), nullptr, &CGOLCanvas::OnDrawn, clear);
  SwapBuffers();
  NoteDrawn();
}

void CGOLCanvas::OnDrawn(wxGLCanvas*) {}

// The scene advances before it is drawn, so the frame shows the new state. The time also passes
// when Render returns early, for example while rendering is disabled.
void CGOLCanvas::AnimateAndRender(int elapsedMs) {
  if (m_sceneManager) m_sceneManager->update(static_cast<float>(elapsedMs), false);
  Render();
}

void CGOLCanvas::SendCameraKey(int key) {
  tbx::KeyboardEvent down(tbx::IET_KEY_PRESSED);
  down.mKeyCode = key;
  SendCameraEvent(down);
  RequestDraw();
}

void CGOLCanvas::OnKeyDown(wxKeyEvent& event) {
  const CCameraProperties* record = GetCameraProperties();
  // Without a record the scheme is -1, which lies outside 4 to 6, so the flight keys are off.
  const int scheme = record ? record->GetScheme() : -1;
  const bool flying = scheme >= 4 && scheme <= 6;
  const int code = event.GetKeyCode();
  switch (code) {
    case 'Z':
    case 'z':
      if (CGOLWindow* editor = LibraryEditor()) editor->FocusPreview();
      break;
    // Shift is only remembered in m_shiftDown, while Alt and Control are also sent to the camera
    // as key presses.
    case WXK_SHIFT:
      m_shiftDown = true;
      break;
    case WXK_ALT:
      SendCameraKey(kKeyAlt);
      m_altDown = true;
      break;
    case WXK_CONTROL:
      SendCameraKey(kKeyCtrl);
      m_ctrlDown = true;
      break;
    default:
      // Both conditions must hold. In scheme 5 'W' is sent as kKeyW; in scheme 3 the same key is
      // skipped on, as is a letter such as 'X' in any scheme.
      if (const int key = LibraryFlightKey(code); flying && key >= 0)
        SendCameraKey(key);
      else
        event.Skip();
      break;
  }
  // A key that goes on reaches the parent windows.
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}
