/*
 * Builds one viewport panel of the level editor, a tool bar above a bordered 3D canvas, and tracks
 * which viewport is the active one. Construction makes the widgets and copies the display settings
 * to the canvas; the engine device and camera come later, when InitCanvas runs. Tool bar clicks
 * and camera menu choices arrive as command ids in OnMenu, which updates the window's settings,
 * the canvas and, for some switches, the level's nodes. A mouse button press or maximizing calls
 * Activate, which points the engine's driver and scene at this window. The active window is one
 * pointer shared by all viewports, and the free functions at the end read it too.
 */
#include "LevelWindow/LevelWindow.h"

#include <algorithm>

#include <wx/cursor.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "Camera/EditorCamera.h"
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "MainWindow/MainWindowServices.h"
#include "Memory/Memory.h"
#include "NavMeshManager/NavMeshManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Utils/BitmapResources.h"
#include "WxEx/wxFourWaySplitter.h"

namespace {

// The active viewport, not owned. It is null before the first window is constructed and again
// after the active one is destroyed, so users of GetActive must test it.
CLevelWindow* sActive = nullptr;

// Ids of the four viewports' blocks: 7301 up to 8100.
constexpr int kLastViewportId =
    CLevelWindow::kFirstBaseId + CLevelWindow::kViewportCount * CLevelWindow::kBaseIdStep - 1;

// Leaves the window's colour as it is while there are no editor settings.
void SetSettingsColour(wxWindow* window, bool active) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return;
  window->SetBackgroundColour(active ? settings->GetActiveColor() : settings->GetInactiveColor());
  window->Refresh();
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CCanvasContainer, wxPanel)
  EVT_MOUSE_EVENTS(CCanvasContainer::OnMouseEvent)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(CLevelWindow, wxPanel)
  EVT_MOUSE_EVENTS(CLevelWindow::OnMouseEvent)
  EVT_SIZE(CLevelWindow::OnSize)
  EVT_MENU_RANGE(CLevelWindow::kFirstBaseId, kLastViewportId + 1, CLevelWindow::OnMenu)
wxEND_EVENT_TABLE()
// clang-format on

CCanvasContainer::CCanvasContainer(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                   const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {}

CCanvasContainer::~CCanvasContainer() = default;

void CCanvasContainer::OnMouseEvent(wxMouseEvent& event) { event.Skip(); }

namespace {

// The tool bar and the container's border strips around the canvas (above,
// below, left and right of it) drawn again; the canvas keeps its picture.
void RefreshAroundCanvas(wxToolBar* toolBar, wxWindow* container, wxWindow* canvas) {
  // The tool bar may be missing without stopping the rest; the strips need both the container and
  // the canvas.
  if (toolBar) toolBar->Refresh();
  if (container == nullptr || canvas == nullptr) return;
  const wxSize outer = container->GetClientSize();
  const wxRect inner = canvas->GetRect();
  // wxRect's GetBottom and GetRight name the last pixel inside the rectangle, hence the + 1 and -
  // 1. With a container of 406 x 306 and a canvas of 400 x 300 at (3, 3), GetBottom is 302, so the
  // lower strip starts at 303 and is 306 - 302 - 1 = 3 high. The side strips span only the
  // canvas's height, since the upper and lower ones already cover the corners.
  const wxRect strips[] = {
      wxRect(0, 0, outer.x, inner.GetTop()),
      wxRect(0, inner.GetBottom() + 1, outer.x, outer.y - inner.GetBottom() - 1),
      wxRect(0, inner.GetTop(), inner.GetLeft(), inner.height),
      wxRect(inner.GetRight() + 1, inner.GetTop(), outer.x - inner.GetRight() - 1, inner.height),
  };
  // A canvas that touches or passes an edge of the container gives a strip of zero or negative
  // size, which is left out.
  for (const wxRect& strip : strips)
    if (strip.width > 0 && strip.height > 0) container->RefreshRect(strip);
}

}  // namespace

// Makes the widgets only. The canvas cannot show the level until InitCanvas has succeeded.
CLevelWindow::CLevelWindow(wxWindow* parent, int baseId, const SViewSettings& settings, wxWindowID id,
                           const wxPoint& pos, const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name), m_settings(settings), m_baseId(baseId) {
  // Read before the panel is coloured, because the camera label below keeps this original
  // background whether the window is active or not.
  const wxColour defaultBackground = GetBackgroundColour();
  SetSettingsColour(this, false);

  m_toolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, "toolbar");
  const wxBitmap menuBitmap = GetBitmapResource("statusbar_menu");
  m_maximizeBitmap = GetBitmapResource("maximize");
  m_minimizeBitmap = GetBitmapResource("minimize");
  const wxBitmap gridBitmap = GetBitmapResource("grid");
  const wxBitmap coversBitmap = GetBitmapResource("covers");
  const wxBitmap collisionBitmap = GetBitmapResource("collision");
  const wxBitmap geometryBitmap = GetBitmapResource("geometry");
  const wxBitmap navmeshBitmap = GetBitmapResource("navmesh");
  const wxBitmap occluderBitmap = GetBitmapResource("occluder");
  m_toolBar->SetToolBitmapSize(m_maximizeBitmap.GetSize());
  m_toolBar->AddSeparator();

  // The clamp serves the label only: a stored type of -1 shows the label of type 0, while
  // m_settings keeps its value.
  const int type = std::clamp(m_settings.CameraType, 0, kCameraTypeCount - 1);
  wxStaticText* label =
      new wxStaticText(m_toolBar, m_baseId + kIdCameraTypeLabel, CEditorCamera::GetModeLabel(type),
                       wxDefaultPosition, wxDefaultSize, wxBORDER_STATIC, "staticText");
  label->SetBackgroundColour(defaultBackground);
  m_toolBar->AddControl(label, wxEmptyString);
  m_toolBar->AddSeparator();

  // A tool's id is the window's base id plus a fixed offset. OnMenu takes the same offset back out
  // of the id, so both sides must use the same constants.
  const auto addTool = [this](int offset, const char* text, const wxBitmap& bitmap) {
    m_toolBar->AddTool(m_baseId + offset, text, bitmap, text, wxITEM_NORMAL);
  };
  // ToggleTool sends no command event, so setting the first state here does not run OnMenu.
  const auto addCheck = [this](int offset, const char* text, const wxBitmap& bitmap, bool on) {
    m_toolBar->AddTool(m_baseId + offset, text, bitmap, text, wxITEM_CHECK);
    m_toolBar->ToggleTool(m_baseId + offset, on);
  };
  addTool(kIdCameraMenu, "Camera", menuBitmap);
  addTool(kIdMaximize, "Maximize", m_maximizeBitmap);
  addCheck(kIdShowGrid, "Show Grid", gridBitmap, m_settings.ShowGrid);
  addCheck(kIdShowCovers, "Show Covers", coversBitmap, m_settings.ShowCovers);
  addCheck(kIdShowCollision, "Show Collision", collisionBitmap, m_settings.ShowCollision);
  addCheck(kIdShowGeometry, "Show Geometry", geometryBitmap, m_settings.ShowGeometry);
  addCheck(kIdShowNavmesh, "Show Navmesh", navmeshBitmap, m_settings.ShowNavmesh);
  addCheck(kIdShowOccluder, "Show Occluder", occluderBitmap, m_settings.ShowOccluder);
  // Tools added to a wxToolBar take effect only with Realize, so it has to follow the last one.
  m_toolBar->Realize();

  wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
  m_container = new CCanvasContainer(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
  m_canvas =
      new CLevelCanvas(m_container, m_baseId, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "Gameplay");
  // The flags the canvas has before its GL state exists; the occluder flag
  // stays off.
  ApplyDisplayFlags();

  // The first window built becomes the active one. Only the pointer and the colour are set; the
  // driver and camera steps of Activate are not run here.
  if (sActive == nullptr) {
    sActive = this;
    SetSettingsColour(this, true);
  }

  sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 0);
  sizer->Add(m_container, 1, wxEXPAND | wxALL, 0);
  SetSizer(sizer);
  wxBoxSizer* containerSizer = new wxBoxSizer(wxVERTICAL);
  // The border of 3 pixels leaves a frame of the container visible around the canvas; these are
  // the strips RefreshAroundCanvas repaints.
  containerSizer->Add(m_canvas, 1, wxEXPAND | wxALL, 3);
  m_container->SetSizer(containerSizer);
}

// The canvas is a child of the container, so it goes first: deleting the container would destroy
// it too and leave m_canvas dangling. If this window was active, no other viewport takes its place
// until one is activated or a new one is constructed.
CLevelWindow::~CLevelWindow() {
  if (sActive == this) sActive = nullptr;
  delete m_canvas;
  m_canvas = nullptr;
  delete m_container;
  m_container = nullptr;
}

// Answers 0 on success, and also when the canvas is already initialized or gone; 1 without a
// device object; otherwise the device's own error code. After a failure m_canvasInitialized stays
// false, so a later call tries again.
int CLevelWindow::InitCanvas() {
  if (m_canvasInitialized || m_canvas == nullptr) return 0;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device == nullptr) return 1;
  // The first canvas makes the shared context and the engine device; the
  // device answers 0 at once when it exists already.
  const int created = device->CreateDevice(m_canvas);
  if (created != 0) return created;
  // The order matters: the camera made by Init is handed to the scene, and Init does nothing
  // without one, so the device has to exist by then.
  m_canvas->CreateControlCanvas();
  m_canvas->Init(m_settings.CameraType);
  ApplyDisplayFlags();
  m_canvasInitialized = true;
  // The canvas gets its GL state just after the frame was shown, before the
  // toolkit has drawn the window's tool bar and the frame around the canvas
  // (it would not draw them until the mouse passed over them): they are
  // drawn again once the events of the showing have run. The canvas itself
  // is left out: a repaint of it draws the whole scene again, and the frame
  // step draws it anyway.
  CallAfter([this] { RefreshAroundCanvas(m_toolBar, m_container, m_canvas); });
  return 0;
}

// Needs a canvas, which both callers have made sure of.
void CLevelWindow::ApplyDisplayFlags() {
  m_canvas->SetShowGrid(m_settings.ShowGrid);
  m_canvas->SetShowCovers(m_settings.ShowCovers);
  m_canvas->SetShowCollision(m_settings.ShowCollision);
  m_canvas->SetShowNavmesh(m_settings.ShowNavmesh);
  m_canvas->SetShowGeometry(m_settings.ShowGeometry);
}

CLevelWindow* CLevelWindow::GetActive() { return sActive; }

CEditorCamera* CLevelWindow::GetCamera() const { return m_canvas ? m_canvas->GetCamera() : nullptr; }

// The -1 for a missing canvas equals no camera type, so the camera menu then ticks no entry.
int CLevelWindow::GetCameraMode() const { return m_canvas ? m_canvas->GetCameraMode() : -1; }

// Neither checks the range nor changes the label in the tool bar; SetCameraType does both.
void CLevelWindow::SetCameraMode(int type) {
  if (m_canvas == nullptr) return;
  m_settings.CameraType = type;
  m_canvas->SetCameraMode(static_cast<unsigned>(type));
}

// A type out of range changes nothing. OnMenu relies on this, as it sends every offset it has no
// case for here.
void CLevelWindow::SetCameraType(int type) {
  wxWindow* label = m_toolBar->FindControl(m_baseId + kIdCameraTypeLabel);
  if (type < 0 || type >= kCameraTypeCount) return;
  SetCameraMode(type);
  if (label) label->SetLabel(CEditorCamera::GetModeLabel(type));
  // The labels differ in length, so the bar is laid out again around the new text.
  m_toolBar->Realize();
}

void CLevelWindow::ResetCamera() {
  if (m_canvas) m_canvas->ResetCamera();
}

void CLevelWindow::RenderCanvas() {
  if (m_canvas) m_canvas->RenderIfEnabled();
}

void CLevelWindow::SetCanvasCursor(const wxCursor& cursor) {
  if (m_canvas) m_canvas->SetCursor(cursor);
}

void CLevelWindow::SetCanvasCursor(int stockCursor) {
  if (m_canvas) m_canvas->SetCanvasCursor(stockCursor);
}

// Changes the button only; expanding or restoring the viewport in the splitter is done by OnMenu.
void CLevelWindow::SetMaximizeBitmap(bool maximized) {
  m_minimizeShown = maximized;
  m_toolBar->SetToolNormalBitmap(m_baseId + kIdMaximize, maximized ? m_minimizeBitmap : m_maximizeBitmap);
  m_toolBar->Realize();
}

// The canvas's flag decides and the button follows it, for a flag that was changed by other means
// than this button. ToggleTool sends no command event, so this does not lead back into OnMenu.
void CLevelWindow::SyncGridTool() {
  const int id = m_baseId + kIdShowGrid;
  if (m_canvas && m_toolBar->GetToolState(id) != m_canvas->GetShowGrid())
    m_toolBar->ToggleTool(id, m_canvas->GetShowGrid());
  m_toolBar->Realize();
}

// The viewports share one engine device, so the driver's size and the scene's active camera have
// to move to the window that takes over. Calling it on the window already active is allowed and
// sets both again.
void CLevelWindow::Activate() {
  // Has to come before sActive is overwritten, while the window losing its place can still be
  // reached.
  if (sActive && sActive != this) SetSettingsColour(sActive, false);
  sActive = this;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  if (device) {
    const wxSize client = GetClientSize();
    if (orvane::video::IVideoDriver* driver = device->GetVideoDriver())
      driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
    if (orvane::scene::CSceneManager* scene = device->GetSceneManager())
      scene->setActiveCamera(orvane::scene::CCameraSceneNodePtr(GetCamera()));
  }
  SetSettingsColour(this, true);
  // Runs last, when the active window and the scene's camera are already the new ones.
  if (CMainWindowServices* main = CMainWindowServices::GetInstance()) main->UpdateFovControl();
}

// Brings the point into the centre of the view and, when the camera is moved, keeps the direction
// it looked in. With the camera at (0, 0, -50), its target at (0, 0, 0), the point (10, 0, 0) and
// a distance of 20, the direction is (0, 0, -1) and the camera goes to (10, 0, -20). Otherwise it
// stays in place and only turns to the point.
void CLevelWindow::CenterCameraOn(const orvane::core::vector3df& point, float distance) {
  CEditorCamera* camera = GetCamera();
  if (camera == nullptr) return;
  // The settings give a lower bound: a request for 5 with a minimum of 8 uses 8.
  if (const CEditorProperties* settings = CEditorProperties::GetSingleton())
    distance = std::max(distance, settings->GetMinCenterCameraDistance());
  // The camera's world position as it stands now, not as the scene last
  // brought it up to date (the scene animates only while the editor has the
  // focus): from a stale one equal to the target the camera would land on
  // the point itself.
  camera->refreshAbsoluteTransformation();
  const orvane::core::vector3df position = camera->getAbsolutePosition();
  const orvane::core::vector3df target = camera->getTarget();
  // The squared distance is held against the distance itself.
  if (camera->isOrthogonal() || (position - point).getLengthSQ() > distance) {
    // Taken from the old target, so it must be worked out before setTarget replaces it.
    orvane::core::vector3df direction = position - target;
    direction.normalize();
    camera->setPosition(point + direction * distance);
  }
  camera->setTarget(point);
}

void CLevelWindow::OnMouseEvent(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  // The double click need not activate the window: the first press of the pair came as an ordinary
  // button down and did so already.
  if (type == wxEVT_LEFT_DCLICK) {
    const CEditorProperties* settings = CEditorProperties::GetSingleton();
    if (settings && settings->IsCenterOnDblClickWndw())
      if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->FocusSelection(this);
    event.Skip();
  } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN) {
    Activate();
  }
  // Only the double click is skipped above, so other mouse events count as handled here.
  event.StopPropagation();
}

void CLevelWindow::OnSize(wxSizeEvent& event) { event.Skip(); }

void CLevelWindow::OnMenu(wxCommandEvent& event) {
  const int id = event.GetId();
  // The event table's range reaches one id past the last block, and this test drops that id.
  if (id < kFirstBaseId || id > kLastViewportId) return;
  // The integer division rounds the id down to the start of its block. The blocks are 200 ids
  // wide, so 7512 gives (7512 - 7301) / 200 = 1, a base of 7501 and an offset of 11.
  const int base = kFirstBaseId + (id - kFirstBaseId) / kBaseIdStep * kBaseIdStep;
  const int d = id - base;
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CLevelObject* root = levelManager ? levelManager->GetRoot() : nullptr;
  const bool checked = event.IsChecked();
  switch (d) {
    case kIdCameraMenu: {
      wxMenu menu;
      const int mode = GetCameraMode();
      for (int t = 0; t < kCameraTypeCount; ++t) {
        // The entries use the offsets from 0 up as camera types, so a choice comes back to this
        // method and ends in the default case. The tool offsets must therefore stay outside 0 to
        // kCameraTypeCount - 1, or a tool's case would catch a camera type.
        menu.AppendCheckItem(base + t, CEditorCamera::GetModeLabel(t));
        menu.Check(base + t, t == mode);
      }
      PopupMenu(&menu);
      break;
    }
    case kIdMaximize: {
      wxFourWaySplitter* splitter = dynamic_cast<wxFourWaySplitter*>(GetParent());
      if (splitter == nullptr) break;
      const int expanded = splitter->GetExpanded();
      // Restores the split view only if this window is the expanded one; a negative index means
      // that none is.
      if (expanded >= 0 && splitter->GetWindow(expanded) == this) {
        splitter->SetExpanded(-1);
        SetMaximizeBitmap(false);
      } else {
        splitter->SetExpandedWindow(this);
        SetMaximizeBitmap(true);
        Activate();
      }
      break;
    }
    case kIdShowGrid:
      m_settings.ShowGrid = checked;
      if (m_canvas) m_canvas->SetShowGrid(checked);
      break;
    case kIdShowCovers:
      m_settings.ShowCovers = checked;
      if (m_canvas) m_canvas->SetShowCovers(checked);
      break;
    // The flag belongs to this viewport, but the nodes belong to the level. Without a loaded root
    // only the flags change, and ApplyActiveDisplaySwitches can hide the nodes later.
    case kIdShowCollision:
      m_settings.ShowCollision = checked;
      if (m_canvas) m_canvas->SetShowCollision(checked);
      if (root) levelManager->ShowCollisionNodes(root, checked);
      break;
    case kIdShowNavmesh:
      m_settings.ShowNavmesh = checked;
      if (m_canvas) m_canvas->SetShowNavmesh(checked);
      if (CNavMeshManager* navMesh = CNavMeshManager::GetInstance()) navMesh->SetShowNavMesh(checked);
      // The level's navigation-mesh objects follow the switch as well.
      if (root) levelManager->ShowNavMeshNodes(root, checked);
      break;
    case kIdShowGeometry:
      m_settings.ShowGeometry = checked;
      if (m_canvas) m_canvas->SetShowGeometry(checked);
      if (root) levelManager->ShowGeometryNodes(root, checked);
      break;
    case kIdShowOccluder:
      m_settings.ShowOccluder = checked;
      if (m_canvas) m_canvas->SetShowOccluder(checked);
      // The builder draws the occluders itself; the objects' own occluder
      // nodes stay hidden either way.
      if (root) levelManager->ShowOccluderNodes(root, false);
      if (CDynamicOcclusionBuilder* occlusion = CDynamicOcclusionBuilder::GetInstance())
        occlusion->SetShowOccluders(checked);
      break;
    default:
      // A camera type from the menu above.
      SetCameraType(d);
      break;
  }
}

CLevelCanvas* GetActiveLevelCanvas() {
  CLevelWindow* window = CLevelWindow::GetActive();
  return window ? window->GetCanvas() : nullptr;
}

// Brings the level's nodes in line with the active viewport's switches, so it has to run once the
// nodes exist. It only hides, and covers geometry and collision alone; without an active canvas or
// a level root it does nothing.
void ApplyActiveDisplaySwitches() {
  const CLevelCanvas* canvas = GetActiveLevelCanvas();
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CLevelObject* root = levelManager ? levelManager->GetRoot() : nullptr;
  if (canvas == nullptr || root == nullptr) return;
  // The nodes come shown; a switch that is on leaves them to whoever set
  // their visibility.
  if (!canvas->GetShowGeometry()) levelManager->ShowGeometryNodes(root, false);
  if (!canvas->GetShowCollision()) levelManager->ShowCollisionNodes(root, false);
}
