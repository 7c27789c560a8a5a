// The animation-selector library's preview canvas: its scene, its cameras,
// its input and the dummies it draws over the scene.
#include "Library_AnimationSelector/ASL_Canvas.h"

#include <vector>

#include <wx/event.h>

#include "GOLWindow/GOLCanvas.h"
#include "GOLWindow/GOLWindow.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/Utils.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/dimension2d.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/event.h"

namespace {

// The edit mode in which the editor camera follows the mouse.
constexpr int kSelectionEditMode = 1;

orvane::video::IVideoDriver* DeviceDriver() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device != nullptr ? device->GetVideoDriver() : nullptr;
}

}  // namespace

float CASL_Canvas::DummyHalfSize(int systemUnits) {
  return 4.0f * GetUnitScale(static_cast<unsigned int>(systemUnits));
}

CASL_Canvas::CASL_Canvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : COrvaneCanvas(parent, 0, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
  m_sceneManager = CreateOwnSceneManager();
}

CASL_Canvas::~CASL_Canvas() {
  // The scene holds the camera; the base must not reach it afterwards.
  ClearCamera();
  m_activeCamera = nullptr;
  // Nodes others own (the library object's) leave the scene with their
  // parent link cleared before the scene goes.
  if (m_sceneManager) m_sceneManager->getRootSceneNode()->removeAll();
  m_sceneManager.reset();
}

CCustomSceneManager* CASL_Canvas::GetSceneManager() const {
  return dynamic_cast<CCustomSceneManager*>(m_sceneManager.get());
}

void CASL_Canvas::Init(int cameraMode) {
  if (!m_sceneManager) return;
  CGOLCameraPtr camera = MakeLibraryCamera(cameraMode, GetCameraProperties());
  m_camera = camera.get();
  ApplyDefaultCameraPosition();
  // The scene keeps the camera alive.
  m_sceneManager->getRootSceneNode()->addChild(camera.get());
  m_activeCamera = camera.get();
  m_sceneManager->setActiveCamera(camera);
}

void CASL_Canvas::ResetCamera() {
  if (m_camera == nullptr) return;
  m_camera->setPosition(orvane::core::vector3df(100.0f, -100.0f, 100.0f));
  m_camera->setTarget(orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  RequestDraw();
}

CCameraProperties* CASL_Canvas::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(2) : nullptr;
}

void CASL_Canvas::ApplyDefaultCameraPosition() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (m_camera == nullptr || settings == nullptr) return;
  m_camera->setPosition(orvane::core::vector3df(settings->GetGOLEditorCameraPosX(),
                                                settings->GetGOLEditorCameraPosY(),
                                                settings->GetGOLEditorCameraPosZ()));
}

void CASL_Canvas::SetActiveCamera(const orvane::scene::CCameraSceneNodePtr& camera) {
  m_activeCamera = camera ? camera.get() : m_camera;
  RequestDraw();
}

bool CASL_Canvas::IsEditorCameraActive() const { return m_camera != nullptr && m_activeCamera == m_camera; }

void CASL_Canvas::PrepareView() {
  const wxSize client = GetClientSize();
  if (orvane::video::IVideoDriver* driver = DeviceDriver())
    driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  if (!m_sceneManager || m_activeCamera == nullptr) return;
  // The scene brings a node's absolute place up to date only in its frame
  // step: a camera put somewhere since (a reset, a framing, a library camera
  // chosen) would be drawn from where it stood before, and a camera not yet
  // stepped at all from the origin, looking nowhere.
  RefreshAbsoluteTransformations(m_activeCamera);
  m_sceneManager->setActiveCamera(orvane::scene::CCameraSceneNodePtr(m_activeCamera));
}

void CASL_Canvas::OnCanvasMouseEvent(const tbx::MouseEvent& event) {
  if (!IsEditorCameraActive()) return;
  PrepareView();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings != nullptr && settings->GetEditMode() == kSelectionEditMode) SendCameraEvent(event);
  RequestDraw();
}

void CASL_Canvas::OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) {
  if (!leftWindow || m_camera == nullptr) return;
  if (WrapCameraDrag(event)) return;
  ReleaseDragButtons(event);
}

void CASL_Canvas::Render() {
  // No paint DC here: the frame step draws outside paint events; the base's
  // OnPaint opens the one a paint request needs.
  if (!IsRenderingEnabled()) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || !device->GetDevice() || !m_sceneManager || m_activeCamera == nullptr) return;
  PrepareView();
  const orvane::video::SColor clear = BackgroundClearColour();
  // The driver draws only between the frame's start and end, which Draw
  // makes: the dummies come in its after-scene step.
  device->Draw(this, m_sceneManager.get(), nullptr, &CASL_Canvas::OnDrawn, clear);
  SwapBuffers();
  NoteDrawn();
}

void CASL_Canvas::OnDrawn(wxGLCanvas* canvas) {
  if (auto* self = dynamic_cast<CASL_Canvas*>(canvas)) self->DrawDummies();
}

void CASL_Canvas::DrawDummies() {
  CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton();
  orvane::video::IVideoDriver* driver = DeviceDriver();
  if (manager == nullptr || driver == nullptr || !manager->GetShowDummies()) return;
  std::vector<orvane::core::vector3df> positions;
  std::vector<orvane::video::SColor> colours;
  manager->CollectDummies(positions, colours);
  if (positions.empty()) return;
  const bool depthTest = driver->getDepthTestEnable();
  const orvane::video::CMaterialPtr material = driver->getMaterialRendererManager()->createMaterialInstance(
      driver, orvane::video::EBMR_UNLIT_NON_TEXTURED, 0,
      orvane::video::getBuiltinMaterialRendererName(orvane::video::EBMR_UNLIT_NON_TEXTURED));
  orvane::core::matrix4 identity;
  identity.makeIdentity();
  driver->setTransform(orvane::video::ETS_WORLD, identity);
  if (material) driver->setMaterial(material);
  driver->setDepthTestEnable(manager->GetDummiesDepthTest());
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const float h = DummyHalfSize(settings != nullptr ? settings->GetSystemUnits() : 5);
  for (size_t i = 0; i < positions.size() && i < colours.size(); ++i) {
    const orvane::core::vector3df& p = positions[i];
    driver->draw3DBox(orvane::core::aabbox3df(p.X - h, p.Y - h, p.Z - h, p.X + h, p.Y + h, p.Z + h), colours[i]);
  }
  driver->setDepthTestEnable(depthTest);
}

void CASL_Canvas::FramePreview() {
  CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton();
  const CLevelObject* preview = manager != nullptr ? manager->GetLibraryObject() : nullptr;
  if (m_camera == nullptr) return;
  // Between frames the camera may not stand where it was last put yet.
  m_camera->refreshAbsoluteTransformation(false, true);
  orvane::core::aabbox3df box;
  if (preview != nullptr) preview->GetBoundingBox(box);
  AimCameraAt(m_camera, preview != nullptr ? preview->GetPosition() : orvane::core::vector3df(0.0f, 0.0f, 0.0f),
              preview != nullptr ? box.getExtent().getLength() : 0.0f);
  RequestDraw();
}

void CASL_Canvas::SendCameraKey(int key) {
  tbx::KeyboardEvent down(tbx::IET_KEY_PRESSED);
  down.mKeyCode = key;
  SendCameraEvent(down);
  RequestDraw();
}

void CASL_Canvas::OnKeyDown(wxKeyEvent& event) {
  const CCameraProperties* record = GetCameraProperties();
  const int scheme = record ? record->GetScheme() : -1;
  const bool flying = scheme >= 4 && scheme <= 6;
  const int code = event.GetKeyCode();
  switch (code) {
    case 'Z':
    case 'z':
      FramePreview();
      break;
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
      if (const int key = LibraryFlightKey(code); flying && key >= 0)
        SendCameraKey(key);
      else
        event.Skip();
      break;
  }
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}
