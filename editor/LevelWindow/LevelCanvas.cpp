#include "LevelWindow/LevelCanvas.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <wx/event.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "Camera/LevelCamera.h"
#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GeometryBuilder/GeometryBuilderManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlCanvas.h"
#include "LevelWindow/Controls/ControlTransformation.h"
#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/SnapManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/ControlsInterface.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/GridInterface.h"
#include "MainWindow/MainWindowServices.h"
#include "Memory/Memory.h"
#include "NavMeshManager/NavMeshManager.h"
#include "Orvane/EditorFileSystem.h"
#include "Orvane/MainOrvaneDevice.h"
#include "Orvane/SceneNodes/CoverSceneNode.h"
#include "Orvane/SceneNodes/GridSceneNode.h"
#include "Orvane/SceneNodes/SelectionSceneNode.h"
#include "Solution/Solution.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "Utils/Utils.h"
#include "commonExtend/CRTMgr.h"
#include "commonExtend/CXMLCompositorSet.h"
#include "commonExtend/SunOcclusionManager.h"
#include "orvane/core/orvaneMath.h"
#include "orvane/gui/IGUIEnvironment.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/IVideoDriver.h"
#include "tbx/core/event.h"
#include "tbx/debugger/common.h"

using orvane::core::vector3df;

namespace {

// Edit modes of the editor settings.
constexpr int kObjectEditing = 1;
constexpr int kGeometryBuilding = 2;
constexpr int kTerrainEditing = 3;

// Where the overlay writes its lines.
constexpr int kTextLeft = 10;

// The default presenter pops the menu up on the canvas.
CLevelCanvas::MenuPresenter& Presenter() {
  static CLevelCanvas::MenuPresenter presenter;
  return presenter;
}

// Letters in upper case; other key codes unchanged.
int Upper(int code) { return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code; }

// The framework key the camera reads for a letter of the flying schemes (A,
// D, E, Q, S, W, either case); -1 for other keys.
int FlyingKey(int code) {
  switch (Upper(code)) {
    case 'A':
      return 10;
    case 'D':
      return 13;
    case 'E':
      return 14;
    case 'Q':
      return 26;
    case 'S':
      return 28;
    case 'W':
      return 32;
    default:
      return -1;
  }
}

int EditMode() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetEditMode() : kObjectEditing;
}

// The control schemes "WASD+Mouse", Drubble and Quorl fly with the keys.
// Quorl's camera flies only while the right button is held.
constexpr int kQuorlScheme = 6;
bool IsFlyingScheme(const CCameraProperties* properties) {
  const int scheme = properties ? properties->GetScheme() : 0;
  return scheme >= 4 && scheme <= 6;
}

// A current terrain keeps the letters of the brush parameters for the
// terrain builder, unless the camera flies with them now ("Quorl" flies
// only while the right button is held).
bool TerrainTakesLetter(CLevelCanvas& canvas, const wxKeyEvent& event) {
  if (EditMode() != kTerrainEditing || event.ControlDown() || event.AltDown()) return false;
  const CTerrainBuilderManager* terrain = CTerrainBuilderManager::GetSingleton();
  if (terrain == nullptr || !terrain->TakesKey(event.GetKeyCode())) return false;
  const CCameraProperties* properties = canvas.GetCameraProperties();
  if (!IsFlyingScheme(properties)) return true;
  return properties->GetScheme() == kQuorlScheme && !wxGetMouseState().RightIsDown();
}

orvane::scene::CSceneManager* CanvasSceneManager() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device ? device->GetSceneManager() : nullptr;
}

orvane::video::IVideoDriver* VideoDriver() {
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  return device ? device->GetVideoDriver() : nullptr;
}

// The object of the id when it exists, is visible and is not frozen.
CLevelObject* PickableObject(CLevelManager* levelManager, int id) {
  CLevelObject* object = levelManager->GetObjectById(id);
  if (object == nullptr || !object->IsVisible() || object->IsFrozen()) return nullptr;
  return object;
}

// Selects an unselected object (clearing the selection first when asked),
// deselects a selected one.
void ToggleObject(CLevelManager* levelManager, CLevelObject* object, bool clearFirst) {
  if (object->IsSelected()) {
    levelManager->DeselectObject(object);
    return;
  }
  if (clearFirst)
    if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
  levelManager->SelectObject(object);
}

// A link property's value read the way ToLong reads it: text that does not
// start with a number is 0; a negative number is a free link.
long LinkValue(const CBaseProperty* property, wxString* text = nullptr) {
  wxString value;
  property->GetValueString(value);
  long number = 0;
  value.ToLong(&number);
  if (text) *text = value;
  return number;
}

// The first selected object with properties, made the link source; null
// when there is none.
CLevelObject* TakeLinkSource() {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CLevelObject* object = selection ? selection->GetFirstSelected() : nullptr;
  if (object == nullptr || levelManager == nullptr || object->GetTemplate() == nullptr) return nullptr;
  levelManager->SetLinkObject(object);
  return object;
}

// The set links of the object in menu order (free links skipped, at most the
// menu's limit).
std::vector<CBaseProperty*> SetLinks(CLevelObject* object) {
  std::vector<CBaseProperty*> links;
  CGameObjectTemplate* copy = object ? object->GetTemplate() : nullptr;
  if (copy == nullptr) return links;
  for (CBaseProperty* property : copy->GetProperties()) {
    if (!CLevelManager::IsLinkProperty(property) || LinkValue(property) < 0) continue;
    links.push_back(property);
    if (static_cast<int>(links.size()) == CLevelCanvas::kRemoveLinkLimit) break;
  }
  return links;
}

// Writes -1 into the link and tells every inspector but the sender.
void ClearLink(CLevelObject* object, CBaseProperty* property, const void* sender) {
  object->SetPropertyValue(property->GetName(), property->GetComponentName(), "-1", false);
  if (CSelectionManager* selection = CSelectionManager::GetSingleton())
    selection->NotifyPropertyChanged(object, property, sender);
}

void AppendSeparatedItem(wxMenu* menu, int id, const wxString& text) {
  if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
  menu->Append(id, text);
}

}  // namespace

void CLevelCanvas::SetMenuPresenter(MenuPresenter presenter) { Presenter() = std::move(presenter); }

CLevelCanvas::CLevelCanvas(wxWindow* parent, int baseId, wxWindowID id, const wxPoint& pos, const wxSize& size,
                           long style, const wxString& name)
    : COrvaneCanvas(parent, baseId, id, pos, size, style, name) {
  SetKeepsPicture(true);
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->AddInspector(this);
}

CLevelCanvas::~CLevelCanvas() {
  if (CSelectionManager::Exists()) CSelectionManager::GetSingleton()->RemoveInspector(this);
}

void CLevelCanvas::Init(int cameraMode) {
  // The scene holds the camera; without one it would die with this function.
  orvane::scene::CSceneManager* scene = CanvasSceneManager();
  if (scene == nullptr) {
    EditorLogWarning("Level view: no scene for the camera; the viewport stays without one");
    return;
  }
  CLevelCameraPtr camera(EDITOR_NEW CLevelCamera());
  m_camera = camera.get();
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings)
    camera->setPosition(
        vector3df(settings->GetEditorCameraPosX(), settings->GetEditorCameraPosY(), settings->GetEditorCameraPosZ()));
  camera->setTarget(vector3df(0.0f, 0.0f, 0.0f));
  // The configured angle is the vertical angle of a 480 x 320 screen.
  const int fov = settings ? settings->GetLevelCameraFov() : 0;
  camera->setFOV(static_cast<float>(fov * orvane::core::DEGTORAD64 * 320.0 / 480.0));
  camera->SetUpAxis(2);
  camera->SetNavigationStyle(5);
  camera->setIsDebugObject(true);
  camera->SetMode(cameraMode);
  camera->BindProperties(GetCameraProperties());
  // The first picture is taken from where the viewport's mode puts the
  // camera, not from where the first per-frame step would put it later:
  // otherwise each viewport draws once more as soon as that step runs.
  camera->TakeRequestedMode();
  // The scene keeps the camera; the canvas never releases it.
  scene->getRootSceneNode()->addChild(camera.get());
  scene->setActiveCamera(camera.get());
}

CCameraProperties* CLevelCanvas::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(0) : nullptr;
}

orvane::scene::CCameraSceneNode* CLevelCanvas::CameraNode() const { return m_camera; }

vector3df CLevelCanvas::CameraWorldPosition() const {
  const orvane::scene::CCameraSceneNode* camera = CameraNode();
  return camera ? camera->getAbsolutePosition() : vector3df();
}

void CLevelCanvas::RestoreSavedCamera() {
  if (m_camera) m_camera->RestoreSaved();
}

// ---- inspector ----

void CLevelCanvas::OnSelectionChanged() {
  if (m_controlsInterface) m_controlsInterface->UpdateActiveControl();
  // The selection's highlight and the gizmo are part of the picture.
  RequestDraw();
}

void CLevelCanvas::OnPropertyChanged(CLevelObject*, CBaseProperty* property, const void*) {
  RequestDraw();
  if (property && property->HasSync(SYNC_POSITION | SYNC_ROTATION)) OnSelectionChanged();
}

// ---- mouse ----

bool CLevelCanvas::IsInActiveWindow() const {
  const wxWindow* active = CLevelWindow::GetActive();
  return active != nullptr && GetGrandParent() == active;
}

void CLevelCanvas::OnMouseEvent(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  COrvaneCanvas::OnMouseEvent(event);
  // A middle press stays here, so it does not activate the viewport.
  if (type == wxEVT_MIDDLE_DOWN) event.Skip(false);
  const bool button = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_UP || type == wxEVT_MIDDLE_DOWN ||
                      type == wxEVT_MIDDLE_UP || type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP;
  if (button) SetFocus();
}

void CLevelCanvas::OnCanvasMouseEvent(const tbx::MouseEvent& event) {
  // Picking uses this viewport's projection.
  const wxSize client = GetClientSize();
  if (orvane::video::IVideoDriver* driver = VideoDriver())
    driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  if (orvane::scene::CSceneManager* scene = CanvasSceneManager())
    if (orvane::scene::CCameraSceneNode* camera = CameraNode()) scene->setActiveCamera(camera);

  // Geometry building and terrain editing take the events in their own
  // managers.
  if (EditMode() == kGeometryBuilding) {
    if (GeometryBuilderManager* geometry = GeometryBuilderManager::GetSingleton()) geometry->OnEvent(event);
    return;
  }
  if (EditMode() == kTerrainEditing) {
    if (CTerrainBuilderManager* terrain = CTerrainBuilderManager::GetSingleton())
      terrain->OnMouseEvent(event);
    return;
  }
  if (EditMode() != kObjectEditing) return;
  OnObjectEditingMouse(event);
}

void CLevelCanvas::OnObjectEditingMouse(const tbx::MouseEvent& event) {
  IControlTransformation* gizmo = m_controlsInterface ? m_controlsInterface->GetActiveControl() : nullptr;
  // A click in another viewport only activates it.
  if (!IsInActiveWindow()) return;

  bool free = true;
  if (m_controlsInterface) m_controlsInterface->ProcessMouse(event, free, CameraNode());
  if (m_controlCanvas) m_controlCanvas->OnMouse(event, CameraWorldPosition());
  if (CMainWindowServices* main = CMainWindowServices::GetInstance())
    main->GetSnapManager()->Update(event.mPosition.x, event.mPosition.y,
                                   gizmo == nullptr || gizmo->AllowsSnapAnchorUpdate());
  if (!free) return;

  CLevelManager* levelManager = CLevelManager::GetSingleton();
  const int x = event.mPosition.x;
  const int y = event.mPosition.y;
  const bool leftRelease = event.mType == tbx::IET_MOUSE_BTN_UP && event.mButton == 0;
  const bool rightRelease = event.mType == tbx::IET_MOUSE_BTN_UP && event.mButton == 1;

  if (IsMarkerMode()) {
    if (leftRelease && levelManager) {
      const bool box = std::abs(x - m_pressPosition.X) > 1 || std::abs(y - m_pressPosition.Y) > 1;
      if (box || levelManager->GetPickCandidates().size() <= 1) {
        TogglePickedSelection();
      } else {
        ShowPickMenu(x, y);
        m_shiftDown = false;
      }
    }
    if (!m_leftHeld) SendCameraEvent(event);
    return;
  }

  if (gizmo == nullptr || gizmo->AllowsCameraEvents()) SendCameraEvent(event);
  if (levelManager == nullptr) return;
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  const bool randomRotation = settings && settings->IsInsertRandomRotation();
  const bool randomScale = settings && settings->IsInsertRandomScale();

  // The template of the "Insert Object Template" tool: the one selected in
  // the game-objects window.
  CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  CGameObjectTemplate* insertTemplate =
      settings && settings->IsInsertObjectTemplate() && library ? library->GetSelectedTemplate() : nullptr;

  if (leftRelease && !m_leftMoved) {
    if (levelManager->IsLinkMode()) {
      // Picking a link target keeps the selection: the pick operations then
      // fill the edited link.
      levelManager->SelectObjectAt(x, y, true);
    } else if (insertTemplate) {
      levelManager->InsertObjectAt(x, y, insertTemplate, randomRotation, randomScale);
    } else if (settings && settings->IsInsertObjectClone() && selection && selection->GetSelectionCount() > 0) {
      levelManager->DuplicateSelectionAt(x, y, randomRotation, randomScale);
    } else if (gizmo == nullptr || gizmo->AllowsClickSelection()) {
      levelManager->SelectObjectAt(x, y, m_ctrlDown);
    }
  } else if (rightRelease && !m_rightMoved) {
    levelManager->SetAddLinkMode(false);
    if (settings && settings->IsRightClickSelect()) levelManager->SelectObjectAt(x, y, m_ctrlDown);
    if (selection && selection->GetSelectionCount() == 1) ShowContextMenu(x, y);
  } else if (event.mType == tbx::IET_MOUSE_MOVED && settings && settings->IsInsertPreview()) {
    CLevelObject* first = selection ? selection->GetFirstSelected() : nullptr;
    if (insertTemplate)
      levelManager->UpdateInsertPreview(x, y, insertTemplate, randomRotation, randomScale);
    else if (settings->IsInsertObjectClone() && first && first->GetTemplate())
      levelManager->UpdateInsertPreview(x, y, first->GetTemplate(), randomRotation, randomScale);
    else
      levelManager->ClearInsertPreview();
  }
}

void CLevelCanvas::OnCanvasMouseMove(const tbx::MouseEvent& event, bool leftWindow) {
  if (!leftWindow || !IsInActiveWindow()) return;
  if (WrapCameraDrag(event)) return;
  // Nothing may go on thinking a button is still down once the cursor left.
  for (int32_t button : {0, 1, 2}) {
    tbx::MouseEvent release(tbx::IET_MOUSE_BTN_UP);
    release.mButton = button;
    release.mPosition = event.mPosition;
    release.mWheelDelta = event.mWheelDelta;
    bool ignored = true;
    if (m_controlsInterface) m_controlsInterface->ProcessMouse(release, ignored, CameraNode());
    if (m_controlCanvas) m_controlCanvas->OnMouse(release, CameraWorldPosition());
    SendCameraEvent(release);
  }
}

// ---- keys ----

CLevelCanvas::SKeyInput CLevelCanvas::ReadKeyInput(const wxKeyEvent& event, bool down) {
  return {down ? tbx::IET_KEY_PRESSED : tbx::IET_KEY_RELEASED, event.GetKeyCode(), EditMode(),
          IsFlyingScheme(GetCameraProperties())};
}

void CLevelCanvas::SendCameraKey(const SKeyInput& input, int key) {
  tbx::KeyboardEvent built(static_cast<uint16_t>(input.type));
  built.mKeyCode = key;
  SendCameraEvent(built);
}

void CLevelCanvas::OnKeyDown(wxKeyEvent& event) {
  const SKeyInput input = ReadKeyInput(event, true);
  switch (input.code) {
    case WXK_SHIFT:
      m_shiftDown = true;
      break;
    case WXK_ALT:
      SendCameraKey(input, kKeyAlt);
      m_altDown = true;
      break;
    case WXK_CONTROL:
      SendCameraKey(input, kKeyCtrl);
      m_ctrlDown = true;
      break;
    case WXK_F1:
      tbx::debugger::LaunchDebuggerConsole(false);
      break;
    case 'A':
    case 'a':
      if (input.flying)
        SendCameraKey(input, FlyingKey(input.code));
      else if (input.mode == kObjectEditing)
        m_aHeld = true;
      else if (input.mode == kTerrainEditing)
        TerrainKeyDown(event);
      else
        event.Skip();
      break;
    case 'D':
    case 'd':
    case 'E':
    case 'e':
    case 'Q':
    case 'q':
    case 'S':
    case 's':
    case 'W':
    case 'w':
      if (TerrainTakesLetter(*this, event))
        TerrainKeyDown(event);
      else if (input.flying)
        SendCameraKey(input, FlyingKey(input.code));
      else if (input.mode == kTerrainEditing)
        TerrainKeyDown(event);
      else
        event.Skip();
      break;
    case 'X':
    case 'x':
      if (input.mode == kTerrainEditing) TerrainKeyDown(event);
      break;
    case 'Z':
    case 'z':
      if (input.mode == kObjectEditing) {
        if (CSelectionManager* selection = CSelectionManager::GetSingleton())
          if (selection->GetSelectionCount() > 0) selection->FocusSelection(CLevelWindow::GetActive());
      } else if (input.mode == kTerrainEditing) {
        TerrainKeyDown(event);
      }
      break;
    default:
      if (input.code >= '1' && input.code <= '9') {
        if (m_ctrlDown) {
          OnLinkHotkey(input.code - '1');
        } else if (m_altDown) {
          if (CMainWindowServices* main = CMainWindowServices::GetInstance())
            main->SelectCameraScheme(input.code - '1');
        } else if (m_shiftDown) {
          HoldQuickTemplate(input.code - '1');
        }
        if (input.mode == kTerrainEditing) TerrainKeyDown(event);
      } else if (input.mode == kTerrainEditing) {
        TerrainKeyDown(event);
      } else {
        event.Skip();
      }
      break;
  }
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}

// The shortcuts were offered the key first (TakesKey): what the terrain
// builder leaves goes no further than the viewport.
void CLevelCanvas::TerrainKeyDown(wxKeyEvent& event) {
  if (CTerrainBuilderManager* terrain = CTerrainBuilderManager::GetSingleton()) terrain->OnKeyDown(event);
  event.Skip(false);
}

void CLevelCanvas::TerrainKeyUp(wxKeyEvent& event) {
  if (CTerrainBuilderManager* terrain = CTerrainBuilderManager::GetSingleton()) terrain->OnKeyUp(event);
  event.Skip(false);
}

bool CLevelCanvas::TakesKey(const wxKeyEvent& event) {
  const int code = event.GetKeyCode();
  const bool flightLetter = FlyingKey(code) >= 0;
  // Ctrl and Alt combinations (undo, redo, saving) stay with the shortcuts.
  const bool combined = event.ControlDown() || event.AltDown();
  if (EditMode() == kTerrainEditing && !combined && (!flightLetter || Upper(code) == 'A')) return false;
  if (TerrainTakesLetter(*this, event)) return false;
  if (!flightLetter || event.ControlDown() || event.AltDown()) return true;
  const CCameraProperties* properties = GetCameraProperties();
  if (!IsFlyingScheme(properties)) return true;
  return properties->GetScheme() == kQuorlScheme && !wxGetMouseState().RightIsDown();
}

void CLevelCanvas::OnKeyUp(wxKeyEvent& event) {
  const SKeyInput input = ReadKeyInput(event, false);
  switch (Upper(input.code)) {
    case WXK_SHIFT:
      m_shiftDown = false;
      break;
    case WXK_ALT:
      SendCameraKey(input, kKeyAlt);
      m_altDown = false;
      break;
    case WXK_CONTROL:
      SendCameraKey(input, kKeyCtrl);
      m_ctrlDown = false;
      break;
    case 'A':
      if (input.flying)
        SendCameraKey(input, FlyingKey(input.code));
      else if (input.mode == kObjectEditing)
        m_aHeld = false;
      else if (input.mode == kTerrainEditing)
        TerrainKeyUp(event);
      break;
    case 'D':
    case 'E':
    case 'Q':
    case 'S':
    case 'W':
      if (TerrainTakesLetter(*this, event))
        TerrainKeyUp(event);
      else if (input.flying)
        SendCameraKey(input, FlyingKey(input.code));
      else if (input.mode == kTerrainEditing)
        TerrainKeyUp(event);
      break;
    case 'R':
      if (input.mode == kObjectEditing) RestoreSavedCamera();
      break;
    case 'X':
      if (input.mode == kTerrainEditing) TerrainKeyUp(event);
      break;
    default:
      if (input.code >= '1' && input.code <= '9') {
        if (m_shiftDown)
          if (CEditorProperties* settings = CEditorProperties::GetSingleton()) settings->SetPickedTemplate(-1);
      } else if (input.mode == kTerrainEditing) {
        TerrainKeyUp(event);
      } else {
        event.Skip();
      }
      break;
  }
  event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
}

void CLevelCanvas::HoldQuickTemplate(int slot) {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  const CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  if (settings == nullptr || library == nullptr) return;
  const wxString& name = settings->GetSelectionMapEntry(slot);
  if (name.empty()) return;
  if (const CGameObjectTemplate* found = library->FindTemplate(name)) settings->SetPickedTemplate(found->GetId());
}

// ---- pick operations ----

void CLevelCanvas::TogglePickedSelection() {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  // Filling a link moves on to the next free one and ends link mode when
  // none is left, so the mode is read again for each candidate.
  for (int id : levelManager->GetPickCandidates()) {
    CLevelObject* object = PickableObject(levelManager, id);
    if (object == nullptr) continue;
    if (levelManager->IsLinkMode()) {
      if (levelManager->CanLinkTo(object)) levelManager->SetLinkTarget(object);
    } else {
      ToggleObject(levelManager, object, m_aHeld);
    }
  }
}

void CLevelCanvas::ShowPickMenu(int x, int y) {
  m_pickList.clear();
  m_pickMenuItems.clear();
  m_pickMenuX = x;
  m_pickMenuY = y;
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  const std::vector<int> candidates = levelManager->GetPickCandidates();
  const int count = std::min(kPickMenuLimit, static_cast<int>(candidates.size()));
  for (int i = 0; i < count; ++i) {
    m_pickList.push_back(candidates[i]);
    CLevelObject* object = PickableObject(levelManager, candidates[i]);
    if (object == nullptr) continue;
    SPickMenuItem item;
    item.commandId = kPickMenuFirstId + i;
    item.label = object->GetName();
    if (levelManager->IsLinkMode()) {
      if (!levelManager->CanLinkTo(object)) continue;
    } else {
      item.checkItem = true;
      item.checked = object->IsSelected();
    }
    m_pickMenuItems.push_back(item);
  }
  // Nothing listable (every candidate hidden, frozen or refused by the
  // edited link): no empty menu pops up; the pick list stays as built.
  if (m_pickMenuItems.empty()) return;
  wxMenu menu;
  for (const SPickMenuItem& item : m_pickMenuItems) {
    if (!item.checkItem) {
      menu.Append(item.commandId, item.label);
      continue;
    }
    menu.AppendCheckItem(item.commandId, item.label);
    menu.Check(item.commandId, item.checked);
  }
  PresentMenu(menu, x, y);
}

void CLevelCanvas::PresentMenu(wxMenu& menu, int x, int y) {
  // A canvas that is not on screen has nowhere to show a menu.
  if (Presenter())
    Presenter()(*this, menu, x, y);
  else if (IsShownOnScreen())
    PopupMenu(&menu, x, y);
}

// ---- menus ----

void CLevelCanvas::ShowContextMenu(int x, int y) {
  wxMenu menu;
  AppendLinkMenu(&menu);
  AppendScriptItem(&menu);
  AppendCinematicItem(&menu);
  AppendSpawnManagerItem(&menu);
  PresentMenu(menu, x, y);
}

void CLevelCanvas::AppendLinkMenu(wxMenu* menu) {
  CLevelObject* source = TakeLinkSource();
  if (source == nullptr) return;
  wxMenu* links = new wxMenu();
  const bool hasFree = AppendLinkItems(source, links);
  if (menu->GetMenuItemCount() > 0 && links->GetMenuItemCount() > 0) menu->AppendSeparator();
  if (hasFree) menu->Append(kAddLinkId, "Add link...");
  if (links->GetMenuItemCount() == 0) {
    delete links;
    return;
  }
  menu->AppendSubMenu(links, "&Remove Link");
  menu->Append(kRemoveAllLinksId, "Remove All Links");
}

bool CLevelCanvas::AppendLinkItems(CLevelObject* object, wxMenu* menu) {
  CGameObjectTemplate* copy = object ? object->GetTemplate() : nullptr;
  if (copy == nullptr) return false;
  bool hasFree = false;
  int k = 0;
  for (CBaseProperty* property : copy->GetProperties()) {
    if (!CLevelManager::IsLinkProperty(property)) continue;
    wxString text;
    if (LinkValue(property, &text) < 0) {
      hasFree = true;
      continue;
    }
    // Past the listed links the scan goes on for a free link.
    if (k == kRemoveLinkLimit) continue;
    menu->Append(kRemoveLinkFirstId + k, "\"" + property->GetName() + "\" - " + text);
    ++k;
  }
  return hasFree;
}

void CLevelCanvas::AppendScriptItem(wxMenu* menu) {
  CLevelObject* source = TakeLinkSource();
  if (source == nullptr || source->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT) == nullptr) return;
  AppendSeparatedItem(menu, kEditScriptId, "Edit script...");
}

void CLevelCanvas::AppendCinematicItem(wxMenu* menu) {
  CLevelObject* source = TakeLinkSource();
  if (source == nullptr || !source->HasCinematic()) return;
  AppendSeparatedItem(menu, kEditCinematicId, "Edit Cinematic...");
}

void CLevelCanvas::AppendSpawnManagerItem(wxMenu* menu) {
  CLevelObject* source = TakeLinkSource();
  if (source == nullptr) return;
  for (const CComponentTemplate* component : source->GetTemplate()->GetComponents())
    if (component && component->GetName() == "SpawnManager") {
      AppendSeparatedItem(menu, kOpenSpawnManagerId, "Open Spawn Manager");
      return;
    }
}

void CLevelCanvas::OnMenuAddLink(wxCommandEvent&) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  CLevelObject* source = levelManager->GetLinkObject();
  CGameObjectTemplate* copy = source ? source->GetTemplate() : nullptr;
  if (copy)
    for (CBaseProperty* property : copy->GetProperties())
      if (CLevelManager::IsLinkProperty(property) && LinkValue(property) < 0) {
        levelManager->SetLinkProperty(static_cast<CObjectProperty*>(property));
        levelManager->SetAddLinkMode(true);
        return;
      }
  levelManager->SetAddLinkMode(false);
}

void CLevelCanvas::OnMenuRemoveLink(wxCommandEvent& event) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CLevelObject* source = levelManager ? levelManager->GetLinkObject() : nullptr;
  const std::vector<CBaseProperty*> links = SetLinks(source);
  const int index = event.GetId() - kRemoveLinkFirstId;
  if (index < 0 || index >= static_cast<int>(links.size())) return;
  ClearLink(source, links[index], this);
}

void CLevelCanvas::OnMenuRemoveAllLinks(wxCommandEvent&) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CLevelObject* source = levelManager ? levelManager->GetLinkObject() : nullptr;
  CGameObjectTemplate* copy = source ? source->GetTemplate() : nullptr;
  if (copy == nullptr) return;
  // Clearing a link may rebuild the property list's values, not the list.
  std::vector<CBaseProperty*> links;
  for (CBaseProperty* property : copy->GetProperties())
    if (CLevelManager::IsLinkProperty(property)) links.push_back(property);
  for (CBaseProperty* property : links) ClearLink(source, property, this);
}

void CLevelCanvas::OnMenuSelectObject(wxCommandEvent& event) {
  const int index = event.GetId() - kPickMenuFirstId;
  if (index < 0 || index >= static_cast<int>(m_pickList.size())) return;
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  CLevelObject* object = levelManager->GetObjectById(m_pickList[index]);
  if (object == nullptr) return;
  if (levelManager->IsLinkMode()) {
    levelManager->SetLinkTarget(object);
    return;
  }
  if (m_aHeld)
    if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
  ToggleObject(levelManager, object, false);
}

void CLevelCanvas::OnMenuEditScript(wxCommandEvent&) {
  // The script property is looked up again here rather than kept as the
  // level manager's edited link, which link mode would write object ids to.
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CMainWindowServices* main = CMainWindowServices::GetInstance();
  CLevelObject* source = levelManager ? levelManager->GetLinkObject() : nullptr;
  CBaseProperty* script = source && source->GetTemplate() ? source->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT)
                                                          : nullptr;
  if (main && script) main->EditScript(source, script);
}

void CLevelCanvas::OnMenuEditCinematic(wxCommandEvent&) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CMainWindowServices* main = CMainWindowServices::GetInstance();
  if (levelManager && main && levelManager->GetLinkObject()) main->OpenCinematicEditor();
}

void CLevelCanvas::OnMenuOpenSpawnManager(wxCommandEvent&) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  CMainWindowServices* main = CMainWindowServices::GetInstance();
  if (levelManager && main && levelManager->GetLinkObject()) main->OpenSpawnManager();
}

void CLevelCanvas::OnLinkHotkey(int index) {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (levelManager == nullptr) return;
  if (index == 0) {
    if (levelManager->IsLinkMode()) {
      levelManager->SetAddLinkMode(false);
      return;
    }
    if (TakeLinkSource() == nullptr) return;
    wxCommandEvent empty;
    OnMenuAddLink(empty);
    return;
  }
  if (index != 1) return;
  levelManager->SetAddLinkMode(false);
  CLevelObject* source = TakeLinkSource();
  if (source == nullptr) return;
  wxMenu menu;
  menu.Append(wxID_ANY, "Remove links for " + source->GetName())->Enable(false);
  menu.AppendSeparator();
  AppendLinkItems(source, &menu);
  // Only the title and the separator: no set link to offer.
  if (menu.GetMenuItemCount() <= 2) return;
  menu.AppendSeparator();
  menu.Append(kRemoveAllLinksId, "Remove All Links");
  CLevelCanvas* canvas = GetActiveLevelCanvas();
  if (canvas == nullptr) canvas = this;
  const wxPoint cursor = canvas->ScreenToClient(wxGetMousePosition());
  canvas->PresentMenu(menu, cursor.x, cursor.y);
}

// ---- drawing ----

namespace {

// The selected objects' marks rebuilt where the objects stand now. A
// viewport may draw before the scene's next animation step, which would
// otherwise bring a mark just shown, or an object just moved (by a tool,
// undo or redo), up to date only after the picture was taken: a paint
// request, the frame step's pass over the viewports.
void RefreshSelectionMarks() {
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection == nullptr) return;
  for (const SSelectionEntry& entry : selection->GetSelection())
    if (entry.object != nullptr)
      if (CSelectionSceneNode* mark = entry.object->GetSelectionNode()) mark->Rebuild();
}

}  // namespace

void CLevelCanvas::UpdatePostProcessTargets(const CSolutionFile* solution, const wxSize& client) {
  comext::CRTMgr* renderTargets = comext::CRTMgr::getSingleton();
  if (!solution || solution->IsRenderTargetConfigEmpty() || !renderTargets) return;
  // An unsized viewport (not laid out yet, or minimised) would make the
  // manager skip every screen-sized target of the configuration for good.
  if (client.x <= 0 || client.y <= 0) return;
  // One size for every level viewport: the configuration is read again
  // whenever a viewport of another size draws.
  // A new engine device brings a new manager, which reads it afresh.
  static wxSize sLastSize(0, 0);
  static const comext::CRTMgr* sLastManager = nullptr;
  if (client == sLastSize && renderTargets == sLastManager) return;
  sLastSize = client;
  sLastManager = renderTargets;
  renderTargets->setScreenSize(client.x, client.y);
  CEditorFileSystem* fileSystem = GetEditorFileSystem();
  // Named relative to the solution's folder, as the set-up's files are.
  const std::string path = SystemFilePath(solution->GetFullPathOf(solution->GetRenderTargetConfig()));
  const orvane::io::IReadFilePtr file = fileSystem ? fileSystem->createAndOpenFile(path.c_str()) : nullptr;
  if (!file) EditorLogError("The render-target configuration \"" + wxString::FromUTF8(path) + "\" cannot be opened.");
  if (file) renderTargets->loadConfiguration(file);
}

void CLevelCanvas::DrawThroughPostProcess(orvane::video::IVideoDriver* driver, comext::CRTMgr* renderTargets,
                                          comext::CXMLCompositorSet* compositors, const wxString& define,
                                          const std::function<void()>& drawScene) {
  const orvane::video::IRenderTargetPtr sceneTarget =
      driver && renderTargets ? renderTargets->getRenderTarget("Scene") : nullptr;
  if (sceneTarget) driver->pushRenderTarget(sceneTarget);
  drawScene();
  if (!sceneTarget) return;
  // The scene's draw has ended its scene, and the driver draws only inside
  // one: the chain's passes get a scene of their own, whose end puts them on
  // the canvas before the buffers are swapped.
  driver->beginScene(0);
  driver->popRenderTarget();
  // The define names the pass file; its chain of that name runs, or, when
  // it has none, the chain named as the file without folder and extension.
  if (compositors && !define.empty() && !compositors->applyDefine(define.utf8_string().c_str(), driver))
    compositors->applyDefine(wxFileName(SystemFilePath(define)).GetName().utf8_string().c_str(), driver);
  renderTargets->endScenePass();
  driver->endScene();
}

void CLevelCanvas::Render() {
  // Whoever asks for a frame gets one, focused or not: the frame step asks
  // only for the canvases whose picture is out of date.
  if (!IsRenderingEnabled()) return;
  CMainWindowServices* main = CMainWindowServices::GetInstance();
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::video::IVideoDriver* driver = VideoDriver();
  // Before the first canvas made the engine device there is no context to
  // draw with or buffers to swap, and before Init no camera to draw from:
  // the canvas keeps waiting for its frame.
  if (device == nullptr || !device->GetDevice() || driver == nullptr || CameraNode() == nullptr) return;
  if (WaitsForWindowSize()) return;

  const wxSize client = GetClientSize();
  // The scene brings a node's absolute place up to date only in its
  // per-frame step, which runs while the editor has the focus: the camera is
  // drawn from where it was last put (a new viewport, a level's saved view),
  // not from where the last step left it.
  CameraNode()->refreshAbsoluteTransformation();
  if (orvane::scene::CSceneManager* scene = CanvasSceneManager())
    if (orvane::scene::CCameraSceneNode* camera = CameraNode()) scene->setActiveCamera(camera);
  driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));

  // With the solution's render targets the scene goes into "Scene", and
  // the solution's define draws it to the canvas after.
  const CSolutionFile* solution = CSolution::GetSingleton() ? CSolution::GetSingleton()->GetSolutionFile() : nullptr;
  UpdatePostProcessTargets(solution, client);
  // Only for a solution that names a configuration: the manager keeps the
  // targets an earlier solution's configuration declared, and a view drawn
  // into them with no define of this solution to bring it to the canvas
  // would stay black.
  const bool postProcess = solution && !solution->IsRenderTargetConfigEmpty();
  const wxColour background = CEditorProperties::GetSingleton()
                                  ? CEditorProperties::GetSingleton()->GetEditorBGColor()
                                  : wxColour(80, 80, 80);
  const orvane::video::SColor clear(background.Alpha(), background.Red(), background.Green(), background.Blue());
  // The grid is the main window's; this viewport may hide it for its draw.
  IGrid* grid = dynamic_cast<IGrid*>(main);
  CGridSceneNode* gridNode = grid ? grid->GetGrid() : nullptr;
  if (gridNode && !m_showGrid) gridNode->setVisible(false);
  RefreshSelectionMarks();
  const auto drawScene = [&] {
    // The cover nodes' switch is process-wide; this viewport's own setting
    // holds for its draw only.
    const bool showCovers = CCoverSceneNode::ShowCovers;
    CCoverSceneNode::ShowCovers = m_showCovers;
    device->Draw(this, nullptr, nullptr, &CLevelCanvas::PostDrawCallback, clear);
    CCoverSceneNode::ShowCovers = showCovers;
    UpdateProjection();
    if (m_controlCanvas) m_controlCanvas->Draw();
  };
  DrawThroughPostProcess(driver, postProcess ? comext::CRTMgr::getSingleton() : nullptr,
                         comext::CXMLCompositorSet::getSingleton(),
                         solution ? solution->GetPostProcessDefine() : wxString(), drawScene);
  if (gridNode && !m_showGrid) gridNode->setVisible(true);
  SwapBuffers();
  NoteDrawn();
}

void CLevelCanvas::PostDrawCallback(wxGLCanvas* canvas) {
  if (CLevelCanvas* level = dynamic_cast<CLevelCanvas*>(canvas)) level->DrawOverlay();
}

void CLevelCanvas::DrawOverlay() {
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  orvane::video::IVideoDriver* driver = VideoDriver();
  if (levelManager) levelManager->Render();
  CNavMeshManager::GetInstance()->Render();
  CDynamicOcclusionBuilder::GetInstance()->Render();
  // The sun-occlusion volumes' boxes, drawn after the scene while the
  // engine's scene is still open (it closes when the device's Draw returns).
  if (comext::CSunOcclusionManager* sunOcclusion = comext::CSunOcclusionManager::GetInstance())
    sunOcclusion->Render(driver);
  if (m_controlsInterface) m_controlsInterface->DrawActiveControl();
  if (CMainWindowServices* main = CMainWindowServices::GetInstance()) main->GetSnapManager()->DrawMarker();

  const vector3df control = m_controlCanvas ? m_controlCanvas->GetPosition() : vector3df();
  orvane::scene::CCameraSceneNode* camera = CameraNode();
  const vector3df position = camera ? camera->getPosition() : vector3df();
  const vector3df target = camera ? camera->getTarget() : vector3df();
  QueueStatusLine(
      kControlLine, {control.X, control.Y, control.Z},
      [&] { return wxString::Format("Control %f %f %f", control.X, control.Y, control.Z); }, kTextLeft, 60);
  QueueStatusLine(
      kCameraPositionLine, {position.X, position.Y, position.Z},
      [&] { return wxString::Format("Camera Position %f %f %f", position.X, position.Y, position.Z); }, kTextLeft,
      80);
  QueueStatusLine(
      kCameraTargetLine, {target.X, target.Y, target.Z},
      [&] { return wxString::Format("Camera Target %f %f %f", target.X, target.Y, target.Z); }, kTextLeft, 100);

  DrawSelectionDistances();

  if (IsMarkerMode() && levelManager) {
    DrawQueuedLabels();
    const wxPoint cursor = ScreenToClient(wxGetMousePosition());
    levelManager->DrawObjectMarkers(m_leftHeld && m_shiftDown, m_pressPosition.X, m_pressPosition.Y, cursor.x,
                                    cursor.y);
  }

  // The sizer slot of the canvas less its 3-pixel border on each side.
  const wxSize size = GetSize();
  const float aspect = camera ? camera->getAspectRatio() : 0.0f;
  QueueStatusLine(
      kWindowSizeLine, {static_cast<double>(size.x), static_cast<double>(size.y), aspect},
      [&] { return wxString::Format("Window size: %4d x %4d\taspect ratio %2.1f", size.x, size.y, aspect); },
      kTextLeft, 10);
  if (driver) {
    const int counts[5] = {static_cast<int>(driver->getFPS(0)), static_cast<int>(driver->getPrimitiveCountDrawn(0, 0)),
                           static_cast<int>(driver->getDrawCallCount(12, 0)),
                           static_cast<int>(driver->getDrawCallCount(3, 0)),
                           static_cast<int>(driver->getLastFrameCounter(0))};
    QueueStatusLine(
        kDriverLine,
        {static_cast<double>(counts[0]), static_cast<double>(counts[1]), static_cast<double>(counts[2]),
         static_cast<double>(counts[3]), static_cast<double>(counts[4])},
        [&] {
          return wxString::Format("Fps:%d Tri %d Draw calls %d Draw calls 2D %d Bindings %d", counts[0], counts[1],
                                  counts[2], counts[3], counts[4]);
        },
        kTextLeft, 25);
  }
  if (CSelectionManager::Exists()) {
    const int selected = CSelectionManager::GetSingleton()->GetSelectionCount();
    QueueStatusLine(
        kSelectionLine, {static_cast<double>(selected)},
        [&] { return wxString::Format("Sel. objects %d", selected); }, kTextLeft, 40);
  }
  // One 2D pass, opened and closed even with nothing to write, holds every
  // label not yet written: a pass per label drew the same pixels at the cost
  // of the driver's 2D set-up and its flush each time.
  DrawLabels();
}

void CLevelCanvas::DrawSelectionDistances() {
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  orvane::video::IVideoDriver* driver = VideoDriver();
  CLevelManager* levelManager = CLevelManager::GetSingleton();
  if (selection == nullptr || driver == nullptr || selection->GetSelectionCount() < 2) return;
  const CLevelObject* previous = nullptr;
  for (const SSelectionEntry& entry : selection->GetSelection()) {
    const CLevelObject* current = entry.object;
    if (previous) {
      const vector3df from = previous->GetPosition();
      const vector3df to = current->GetPosition();
      DrawQueuedLabels();
      if (levelManager) levelManager->UseUnlitMaterial(driver);
      driver->draw3DLine(from, to, orvane::video::SColor(255, 255, 255, 255));
      orvane::core::vector2df screen;
      if (ProjectToScreen((from + to) * 0.5f, screen))
        QueueLabel(wxString::Format("%10.2f", from.getDistanceFrom(to)), static_cast<int>(screen.X),
                   static_cast<int>(screen.Y));
    }
    previous = current;
  }
}

void CLevelCanvas::DrawText(const wxString& text, int x, int y) {
  QueueLabel(text, x, y);
  DrawLabels();
}

void CLevelCanvas::QueueLabel(const wxString& text, int x, int y) { m_labels.push_back({text.ToStdWstring(), x, y}); }

template <class Format>
void CLevelCanvas::QueueStatusLine(EStatusLine line, std::initializer_list<double> values, Format format, int x,
                                   int y) {
  SStatusLine& status = m_statusLines[line];
  // Compared bit for bit: equal numbers can still print apart (0 and -0),
  // equal bits never do.
  const auto sameBits = [](double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); };
  if (status.text.empty() ||
      !std::equal(values.begin(), values.end(), status.values.begin(), status.values.end(), sameBits)) {
    status.values.assign(values.begin(), values.end());
    status.text = format().ToStdWstring();
  }
  m_labels.push_back({status.text, x, y});
}

void CLevelCanvas::DrawQueuedLabels() {
  if (!m_labels.empty()) DrawLabels();
}

void CLevelCanvas::DrawLabels() {
  orvane::video::IVideoDriver* driver = VideoDriver();
  if (driver == nullptr) {
    m_labels.clear();
    return;
  }
  driver->begin2D();
  const CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::gui::IGUIEnvironment* environment = device ? device->GetGUIEnvironment() : nullptr;
  const orvane::gui::IGUISkinPtr skin = environment ? environment->getSkin() : nullptr;
  // Labels are written in the skin's menu font.
  const orvane::gui::IGUIFontPtr font = skin ? skin->getFont(orvane::gui::EGDF_MENU) : nullptr;
  if (font) {
    // Each label black, then green one pixel up and left over it: the
    // whole pass's texts go to the font at once, which writes them in one
    // draw where it can.
    std::vector<orvane::gui::IGUIFont::SDrawnText>& texts = m_labelTexts;
    texts.clear();
    for (const SLabel& label : m_labels) {
      const orvane::core::dimension2d<orvane::u32> extent = font->getDimension(label.text.c_str());
      orvane::core::rect<orvane::s32> area(label.x, label.y, label.x + static_cast<orvane::s32>(extent.Width),
                                           label.y + static_cast<orvane::s32>(extent.Height));
      texts.push_back({label.text.c_str(), area, orvane::video::SColor(255, 0, 0, 0)});
      area.UpperLeftCorner.X -= 1;
      area.UpperLeftCorner.Y -= 1;
      texts.push_back({label.text.c_str(), area, orvane::video::SColor(255, 0, 255, 0)});
    }
    font->drawTexts(texts.data(), static_cast<orvane::u32>(texts.size()));
  }
  driver->end2D();
  m_labels.clear();
}
