// The effects editor's preview canvas.
#include "EffectsWindow/EffectsOrvaneCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <wx/dcclient.h>

#include "Application.h"
#include "Camera/EditorCamera.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/OptionsWindow.h"
#include "Memory/Memory.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ParticleSystem_CQE/EffectsConfig.h"
#include "orvane/CLanFactory.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/rect.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/video/CMaterialRenderer.h"
#include "orvane/video/CMaterialRendererManager.h"
#include "orvane/video/CTextureManager.h"
#include "orvane/video/IVideoDriver.h"
#include "orvane/video/SShaderParameterDef.h"
#include "tbx/core/event.h"

namespace {

// Called from the constructor's initialiser list, because wxGLCanvas needs its pixel format at
// creation. The format is the one the render device names for canvases, so that the device can
// draw into this window.
wxGLAttributes EffectsCanvasAttributes() {
  wxGLAttributes attributes;
  platform::gl::ToCanvasAttributes(CMainOrvaneDevice::GetCanvasPixelFormat(), attributes);
  return attributes;
}

// Narrows the window coordinates to the 16 bits the event holds. The type is signed, so a position
// left of or above the canvas, such as -3, keeps its sign.
void PlaceEffectsEvent(tbx::MouseEvent& event, const wxPoint& position) {
  event.mPosition.x = static_cast<int16_t>(position.x);
  event.mPosition.y = static_cast<int16_t>(position.y);
}

// Sets the material's first parameter of the texture type.
void SetCanvasFirstTexture(orvane::video::CMaterial& material, const orvane::video::ITexturePtr& texture) {
  // The parameter is searched by type and not by name, so this works for any material with a
  // texture slot. The value 0xFFFF is taken as "none found", and the material then stays
  // unchanged.
  const orvane::u16 id = material.getMaterialRenderer()->findParameterOfType(orvane::video::ESPT_TEXTURE);
  if (id != 0xFFFF) material.setParameter(id, 0, texture.get());
}

// The canvas being drawn, for the background hook (the hook takes no state).
CEffectsOrvaneCanvas* sDrawingCanvas = nullptr;

// The Options window of the main window the canvas's frame belongs to (the
// effects window is the main window's child), else of the application's.
COptionsWindow* EffectsOptionsWindow(wxWindow* canvas) {
  // Three steps: the canvas's top-level window, that window's parent, and a cast that gives null
  // when the parent is no MainWindow.
  wxWindow* frame = canvas != nullptr ? wxGetTopLevelParent(canvas) : nullptr;
  auto* main = frame != nullptr ? dynamic_cast<MainWindow*>(frame->GetParent()) : nullptr;
  // Reached for a null canvas too, so the caller still gets the application's window if there is
  // one.
  if (main == nullptr)
    if (auto* app = dynamic_cast<CMainApp*>(wxTheApp)) main = app->GetMainWindow();
  // The result can be null, and each caller checks for it.
  return main != nullptr ? main->GetOptionsWindow() : nullptr;
}

// Draws the Options window's background texture into the client area less
// a 10-pixel border; nothing without one.
void DrawEffectsBackground(wxGLCanvas* canvas) {
  const COptionsWindow* options = EffectsOptionsWindow(canvas);
  // sDrawingCanvas is set only while Render runs, so a call at another time draws nothing.
  if (options == nullptr || !options->GetBackgroundTexture() || sDrawingCanvas == nullptr) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  const orvane::video::CMaterialPtr& material = sDrawingCanvas->GetBackgroundMaterial();
  if (driver == nullptr || !material) return;
  const orvane::video::ITexturePtr& texture = options->GetBackgroundTexture();
  const wxSize client = canvas->GetClientSize();
  driver->begin2D();
  // Set anew on each frame, so a texture newly chosen in the Options window shows on the next
  // draw. It replaces whatever SetBackgroundImage had put into the material.
  SetCanvasFirstTexture(*material, texture);
  driver->setMaterial(material);
  // The whole texture is stretched to the target without keeping its proportions. A client area of
  // 800 by 600 gives the rectangle from (10, 10) to (790, 590).
  driver->draw2DImage(orvane::core::rect<orvane::s32>(10, 10, client.x - 10, client.y - 10),
                      orvane::core::rect<orvane::s32>(0, 0, texture->getWidth(), texture->getHeight()), 0);
  driver->end2D();
}

// The axes gizmo after the scene, inside the frame the render device opened
// on the canvas (drawn before it, outside any scene, it never showed).
void DrawEffectsAxes(wxGLCanvas*) {
  // The canvas parameter is unused; the axes belong to the canvas that Render has noted in
  // sDrawingCanvas.
  if (sDrawingCanvas != nullptr && sDrawingCanvas->IsShowAxes() && sDrawingCanvas->GetAxes() != nullptr)
    sDrawingCanvas->GetAxes()->Draw();
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CEffectsOrvaneCanvas, wxGLCanvas)
  EVT_MOUSE_EVENTS(CEffectsOrvaneCanvas::OnMouseEvent)
  EVT_KEY_UP(CEffectsOrvaneCanvas::OnKeyUp)
  EVT_KEY_DOWN(CEffectsOrvaneCanvas::OnKeyDown)
  EVT_SIZE(CEffectsOrvaneCanvas::OnSize)
  EVT_PAINT(CEffectsOrvaneCanvas::OnPaint)
wxEND_EVENT_TABLE()
    // clang-format on

    CEffectsOrvaneCanvas::CEffectsOrvaneCanvas(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                               const wxSize& size, long style, const wxString& name)
    : wxGLCanvas(parent, EffectsCanvasAttributes(), id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name,
                 wxNullPalette) {
  // The canvas gets a scene of its own but shares the device's driver and file system. If the
  // driver or the factory is missing, m_sceneManager stays empty, and the methods below test for
  // that.
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = device != nullptr ? device->GetVideoDriver() : nullptr;
  orvane::CLanFactory* factory = orvane::CLanFactory::getInstance();
  if (driver != nullptr && factory != nullptr)
    m_sceneManager =
        factory->createSceneManager(boost::intrusive_ptr<orvane::video::IVideoDriver>(driver),
                                    boost::intrusive_ptr<orvane::io::IFileSystem>(device->GetFileSystem()));
  if (m_sceneManager) {
    // The grid is held twice, by m_grid and by the scene's root, so its settings can be changed
    // later without a search through the scene.
    m_grid = CGridSceneNodePtr(new CGridSceneNode(-1));
    m_sceneManager->getRootSceneNode()->addChild(m_grid.get());
    const CEffectsConfig* settings = GetEffectsConfig();
    // The range is tested before the cast because converting a float that does not fit an unsigned
    // integer is undefined. A unit of 100 gives cells of 100, 2.7 gives 2, and 0.5 gives 1.
    const float unit = settings != nullptr ? settings->GetUnit() : 1.0f;
    // A unit that is no number or out of range gives the smallest cell.
    const orvane::u32 cell =
        std::isfinite(unit) && unit >= 1.0f && unit < 1.0e9f ? static_cast<orvane::u32>(unit) : 1u;
    // Colours take alpha first, then red, green and blue, so the first one is a half-transparent
    // grey and the second an opaque light green.
    m_grid->SetGrid(cell, 10000, orvane::video::SColor(128, 200, 200, 200), 5,
                    orvane::video::SColor(255, 190, 255, 190));
    m_grid->setVisible(settings == nullptr || settings->GetShowGrid());
  }
  // Created even without a scene; the destructor deletes it.
  m_axes = EDITOR_NEW CControlCanvas();
}

CEffectsOrvaneCanvas::~CEffectsOrvaneCanvas() {
  // The device must forget this canvas and its scene first, while both still exist. The comparison
  // keeps it from dropping a scene manager that belongs to someone else.
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) {
    if (device->GetEffectsSceneManager() == m_sceneManager) device->SetEffectsSceneManager(nullptr);
    device->LetGoOfCanvas(this);
  }
  // Only cleared, not deleted: the scene holds the camera and lets it go with the rest of its
  // nodes.
  m_camera = nullptr;
  delete m_axes;
  m_axes = nullptr;
  // The material and the grid are released before the scene manager they were used with.
  m_backgroundMaterial.reset();
  m_grid.reset();
  m_sceneManager.reset();
}

CCameraProperties* CEffectsOrvaneCanvas::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings != nullptr ? settings->GetCameraProperties(1) : nullptr;
}

// To be called once after construction; until then there is no background material and no camera.
// A second call would add another camera to the root beside the first.
void CEffectsOrvaneCanvas::InitCamera(int cameraMode) {
  if (!m_sceneManager) return;
  boost::intrusive_ptr<CEditorCamera> camera(EDITOR_NEW CEditorCamera());
  // m_camera is a plain pointer. The local counted pointer keeps the camera alive until addChild
  // below gives the scene its own reference; after that m_camera is valid as long as the scene
  // keeps the node.
  m_camera = camera.get();
  camera->setPosition(orvane::core::vector3df(-5.0f, -5.0f, 5.0f));
  camera->setTarget(orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  camera->setFOV(1.2566371f);
  // Drags by control scheme, as the level views' cameras drag: without the
  // navigation style a drag only changed the field of view.
  camera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
  camera->SetControlScheme(5);
  camera->setIsDebugObject(true);
  camera->SetMode(cameraMode);
  // The properties can be null when there are no editor settings, as GetCameraProperties then
  // returns null.
  camera->BindProperties(GetCameraProperties());
  const wxSize client = GetClientSize();
  // A canvas that is not laid out yet can have height 0, and the division is skipped then; OnSize
  // sets the ratio later. 800 by 600 gives about 1.33.
  if (client.y > 0)
    camera->setAspectRatio(static_cast<float>(static_cast<double>(client.x) / static_cast<double>(client.y)));
  m_sceneManager->getRootSceneNode()->addChild(camera.get());
  m_sceneManager->setActiveCamera(orvane::scene::CCameraSceneNodePtr(m_camera));
  orvane::video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
  // Without a renderer manager the material stays empty, and DrawEffectsBackground then returns
  // early.
  if (driver != nullptr && driver->getMaterialRendererManager() != nullptr)
    m_backgroundMaterial = driver->getMaterialRendererManager()->createMaterialInstance(
        driver, orvane::video::EBMR_UNLIT_TEXTURED_NO_DEPTH, 0, "EffectsBackground");
}

void CEffectsOrvaneCanvas::Render() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr || !m_sceneManager) return;
  const wxSize client = GetClientSize();
  // A minimised or collapsed window has no area to draw into, so the frame is skipped and not
  // counted.
  if (client.x <= 0 || client.y <= 0) return;
  m_sceneManager->setActiveCamera(orvane::scene::CCameraSceneNodePtr(m_camera));
  // The driver is the device's and not the canvas's own, so its size must be set to this canvas
  // before each frame.
  if (orvane::video::IVideoDriver* driver = device->GetVideoDriver())
    driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  const CEffectsConfig* settings = GetEffectsConfig();
  const wxColour colour = settings != nullptr ? settings->GetBackgroundColour() : wxColour(80, 80, 80);
  const orvane::video::SColor clear(colour.Alpha(), colour.Red(), colour.Green(), colour.Blue());
  // Must be set before Draw, since both hooks read it, and is cleared right after so that no
  // pointer to a canvas remains once the frame is done.
  sDrawingCanvas = this;
  device->Draw(this, m_sceneManager.get(), &DrawEffectsBackground, &DrawEffectsAxes, clear);
  sDrawingCanvas = nullptr;
  SwapBuffers();
  // Counts finished frames; the early returns above leave it alone.
  ++m_drawCount;
}

void CEffectsOrvaneCanvas::Step(int64_t elapsedMs) {
  // The environment animation advances before the frame is drawn, so the frame shows its new
  // state. It advances even when Render then returns early.
  if (const COptionsWindow* options = EffectsOptionsWindow(this))
    if (IAnimatedObject* environment = options->GetEnvAnimation())
      environment->Advance(static_cast<int>(std::clamp<int64_t>(elapsedMs, 0, INT32_MAX)));
  Render();
}

void CEffectsOrvaneCanvas::SetBackgroundImage(const wxString& path) {
  if (path.empty()) return;
  orvane::video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
  orvane::video::CTextureManager* textures = driver != nullptr ? driver->getTextureManager() : nullptr;
  const orvane::video::ITexturePtr texture =
      textures != nullptr ? textures->getTexture(path.utf8_string().c_str(), nullptr) : nullptr;
  // A missing scene or texture manager ends here too, with the same message. The material keeps
  // the texture it had.
  if (!texture) {
    EditorLogError("Background image: Cannot find file \"" + path + "\"");
    return;
  }
  // The material exists only after InitCamera, so a call before that loads the texture but sets
  // nothing.
  if (m_backgroundMaterial) SetCanvasFirstTexture(*m_backgroundMaterial, texture);
}

void CEffectsOrvaneCanvas::OnPaint(wxPaintEvent& event) {
  // The paint DC has to exist even though nothing draws with it: on Windows its construction marks
  // the area as painted, and without it paint events would keep coming.
  wxPaintDC dc(this);
  Render();
  event.Skip();
}

// Only the aspect ratio changes here. The redraw follows by itself, because the canvas was created
// with wxFULL_REPAINT_ON_RESIZE.
void CEffectsOrvaneCanvas::OnSize(wxSizeEvent& event) {
  const wxSize size = event.GetSize();
  // A canvas of height 0 keeps the aspect it had.
  if (m_camera != nullptr && size.y > 0)
    m_camera->setAspectRatio(static_cast<float>(static_cast<double>(size.x) / static_cast<double>(size.y)));
  event.Skip();
}

void CEffectsOrvaneCanvas::SendCameraEvent(const tbx::CoreEvent& event) {
  if (m_camera != nullptr) m_camera->OnEvent(event);
}

// Prepares the driver size and the active camera before the event goes out, because the driver is
// shared and may still be set up for another canvas. OnKey does without this and calls
// SendCameraEvent directly.
void CEffectsOrvaneCanvas::DispatchInputEvent(const tbx::CoreEvent& event) {
  const wxSize client = GetClientSize();
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
    if (orvane::video::IVideoDriver* driver = device->GetVideoDriver())
      driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  // The camera belongs to this canvas's scene, not to the level's.
  if (m_sceneManager) m_sceneManager->setActiveCamera(orvane::scene::CCameraSceneNodePtr(m_camera));
  SendCameraEvent(event);
}

// When the pointer leaves during a drag, the button may be released outside where no event
// arrives. Unless WrapCameraDragIn reports that it dealt with the drag, a release is sent for each
// of the three buttons, so none stays pressed in the camera.
void CEffectsOrvaneCanvas::OnMouseEnterLeave(const tbx::MouseEvent& event, bool leaving) {
  if (!leaving || m_camera == nullptr) return;
  if (WrapCameraDragIn(*this, m_camera, event.mPosition.x, event.mPosition.y)) return;
  for (int32_t button = 0; button < 3; ++button) {
    tbx::MouseEvent released(tbx::IET_MOUSE_BTN_UP);
    released.mButton = button;
    released.mPosition = event.mPosition;
    released.mWheelDelta = event.mWheelDelta;
    SendCameraEvent(released);
  }
}

void CEffectsOrvaneCanvas::OnMouseEvent(wxMouseEvent& event) {
  // Mouse events do not climb to parent windows by default; this lets those that are skipped below
  // do so.
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  const wxEventType type = event.GetEventType();
  const wxPoint position = event.GetPosition();
  if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) {
    // The type given here is only a placeholder: OnMouseEnterLeave reads the position and the
    // wheel value and never sends this event on.
    tbx::MouseEvent crossing(tbx::IET_MOUSE_BTN_DOWN);
    PlaceEffectsEvent(crossing, position);
    OnMouseEnterLeave(crossing, type == wxEVT_LEAVE_WINDOW);
    event.Skip();
    return;
  }
  // A kind of 0 means nothing is sent, and a button of -1 means that no button is involved.
  uint16_t kind = 0;
  int32_t button = -1;
  // A left double click sends nothing to the camera and leaves the focus alone; the release that
  // follows is still sent as usual.
  if (type == wxEVT_LEFT_DCLICK) {
    event.Skip();
  } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN) {
    kind = tbx::IET_MOUSE_BTN_DOWN;
    // Left is 0, right is 1 and middle is 2, the same numbers that OnMouseEnterLeave releases.
    button = type == wxEVT_LEFT_DOWN ? 0 : type == wxEVT_RIGHT_DOWN ? 1 : 2;
    event.Skip();
  } else if (type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_UP) {
    kind = tbx::IET_MOUSE_BTN_UP;
    button = type == wxEVT_LEFT_UP ? 0 : type == wxEVT_RIGHT_UP ? 1 : 2;
  } else if (type == wxEVT_MOTION) {
    kind = tbx::IET_MOUSE_MOVED;
  } else if (type == wxEVT_MOUSEWHEEL) {
    kind = tbx::IET_MOUSE_WHEEL;
  }
  if (kind != 0) {
    tbx::MouseEvent built(kind);
    built.mButton = button;
    // One notch of a standard wheel is 120, so a rotation of 240 gives 2.0, -120 gives -1.0 and a
    // fine wheel's 60 gives 0.5.
    if (kind == tbx::IET_MOUSE_WHEEL)
      built.mWheelDelta = static_cast<float>(static_cast<double>(event.GetWheelRotation()) / 120.0);
    PlaceEffectsEvent(built, position);
    DispatchInputEvent(built);
  }
  // A press or a release takes the keyboard focus so that the camera keys reach this canvas; moves
  // and the wheel do not.
  if (button >= 0) SetFocus();
}

void CEffectsOrvaneCanvas::OnKeyDown(wxKeyEvent& event) { OnKey(event, true); }

void CEffectsOrvaneCanvas::OnKeyUp(wxKeyEvent& event) { OnKey(event, false); }

void CEffectsOrvaneCanvas::OnKey(wxKeyEvent& event, bool down) {
  // Stays -1 when there is nothing to send, which relies on the camera's key codes not being
  // negative.
  int code = -1;
  // Key down and key up events carry the upper-case letter whether or not Shift is held, so 'A'
  // also covers a typed "a".
  switch (event.GetKeyCode()) {
    case 'A':
      code = CEditorCamera::kKeyA;
      break;
    case 'D':
      code = CEditorCamera::kKeyD;
      break;
    case 'S':
      code = CEditorCamera::kKeyS;
      break;
    case 'W':
      code = CEditorCamera::kKeyW;
      break;
    case 'Z':
      // A one-shot command: only the press is sent.
      if (down) code = CEditorCamera::kKeyZ;
      break;
    case WXK_CONTROL:
      code = CEditorCamera::kKeyCtrl;
      break;
    case WXK_ALT:
      code = CEditorCamera::kKeyAlt;
      break;
    default:
      break;
  }
  // The release of Z leaves the code at -1 but still counts as handled, so it is not passed on as
  // an unknown key.
  const bool handled = code >= 0 || event.GetKeyCode() == 'Z';
  // Other keys are skipped so that shortcuts elsewhere still work; a press is also allowed to
  // climb to the parent windows.
  if (!handled) {
    if (down) event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
    return;
  }
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
  // Only the release of Z gets this far without a code, and it ends here.
  if (code < 0) return;
  tbx::KeyboardEvent built(down ? tbx::IET_KEY_PRESSED : tbx::IET_KEY_RELEASED);
  built.mKeyCode = code;
  SendCameraEvent(built);
}
