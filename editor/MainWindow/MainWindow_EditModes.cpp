// The main window's interaction state: edit modes and their tool panes, the
// transform mode, geometry tool and placement toggles kept in the editor
// settings and mirrored on the tool bars, and the camera controls of the
// main tool bar bound to the level viewports' camera settings.
#include <cmath>
#include <cwchar>
#include <iterator>

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/cursor.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ToolWindows/AlignTool_Window.h"
#include "LevelWindow/Controls/ControlAlign.h"
#include "TerrainBuilder/TerrainBuilderManager.h"
#include "Utils/BitmapResources.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"

namespace {

// May return null, so callers test the result before using it.
CEditorProperties* EditModeSettings() { return CEditorProperties::GetSingleton(); }

// The built-in placement kinds 1..5 by the templates they insert; their tools
// are 6094..6098.
constexpr const char* kBuiltinTemplates[] = {"BoxTrigger", "Waypoint", "Enemy", "AiRegion", "Spawnpoint"};
// The tool ids run parallel to kBuiltinTemplates: id minus 6094 is the table index, and the stored
// kind is that index plus one. A new template needs a matching id and a new last id.
constexpr int kFirstBuiltinTool = 6094;
constexpr int kLastBuiltinTool = 6098;

constexpr int kHandCursor = wxCURSOR_HAND;
constexpr int kArrowCursor = wxCURSOR_ARROW;

// The base-10 integer a control's text starts with; 0 for an empty text or
// one that starts with no number.
long ParseControlNumber(const wxString& text) { return std::wcstol(text.wc_str(), nullptr, 10); }

}  // namespace

// An unknown name yields a pane whose IsOk is false, and the call does nothing. Show only changes
// the pane's flag; the screen follows when the docking manager updates, so callers finish with
// UpdateLayout.
void MainWindow::ShowPane(const wxString& name, bool show) {
  wxAuiPaneInfo& pane = m_auiManager.GetPane(name);
  if (pane.IsOk()) pane.Show(show);
}

// Setting the current mode again does nothing, so terrain editing is not started twice. Going from
// 3 to 1 stops terrain editing, hides its pane, stores 1, shows the camera tools and then lays out
// once for both pane changes.
void MainWindow::SetEditMode(int mode) {
  CEditorProperties* settings = EditModeSettings();
  if (settings == nullptr || settings->GetEditMode() == mode) return;
  HideModePane(settings->GetEditMode());
  settings->SetEditMode(mode);
  ShowModePane(mode);
  UpdateLayout();
}

// Must stay the mirror of HideModePane: whatever a mode starts or shows here has to be stopped or
// hidden there. Modes other than 1 to 3 have no pane.
void MainWindow::ShowModePane(int mode) {
  switch (mode) {
    case 1:
      ShowPane("CameraTools", true);
      break;
    case 2:
      ShowPane("GeometryTools", true);
      break;
    case 3:
      // A missing terrain manager skips only the editing start; the pane is shown all the same.
      if (CTerrainBuilderManager* terrain = CTerrainBuilderManager::GetSingleton()) terrain->StartEditing();
      ShowPane("Terrain Builder", true);
      break;
    default:
      break;
  }
}

void MainWindow::HideModePane(int mode) {
  switch (mode) {
    case 1:
      ShowPane("CameraTools", false);
      break;
    case 2:
      ShowPane("GeometryTools", false);
      break;
    case 3:
      if (CTerrainBuilderManager* terrain = CTerrainBuilderManager::GetSingleton()) terrain->StopEditing();
      ShowPane("Terrain Builder", false);
      break;
    default:
      break;
  }
}

// The gizmo controls are hidden after the new mode is stored, and also when there are no settings
// to store it in.
void MainWindow::SetTransformMode(int mode) {
  if (CEditorProperties* settings = EditModeSettings()) settings->SetTransformMode(mode);
  HideAllControls();
}

void MainWindow::SetGeometryTool(int tool) {
  if (CEditorProperties* settings = EditModeSettings()) settings->SetGeometryMode(tool);
}

void MainWindow::ToggleTool(int commandId, bool on) { ToggleMainTool(commandId, on); }

void MainWindow::ToggleMainTool(int toolId, bool state) {
  // The qualified call is essential: the virtual ToggleTool of this class forwards to this method,
  // so an unqualified call would recurse without end. It runs before the null check so that the
  // state is recorded even while there is no tool bar.
  CMainWindowServices::ToggleTool(toolId, state);
  if (m_pMainToolBar == nullptr) return;
  m_pMainToolBar->ToggleTool(toolId, state);
  m_pMainToolBar->Refresh(false);
}

void MainWindow::ToggleCameraTool(int toolId, bool state) {
  if (m_pCameraToolsBar == nullptr) return;
  m_pCameraToolsBar->ToggleTool(toolId, state);
  m_pCameraToolsBar->Refresh(false);
}

// Releases the five built-in tools and resets the kind to 0 first, then arms the requested one.
// Returns true only if its template could be selected; on failure everything stays released. For
// example, 6096 gives index 2, selects "Enemy" and stores kind 3. Calling it with (false, 0) is
// the plain reset used elsewhere.
bool MainWindow::SelectBuiltinTool(bool on, int toolId) {
  for (int id = kFirstBuiltinTool; id <= kLastBuiltinTool; ++id) ToggleCameraTool(id, false);
  CEditorProperties* settings = EditModeSettings();
  if (settings != nullptr) settings->SetQuickInsertKind(0);
  if (!on || toolId < kFirstBuiltinTool || toolId > kLastBuiltinTool) return false;
  CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  if (library == nullptr || !library->SelectTemplateByName(kBuiltinTemplates[toolId - kFirstBuiltinTool]))
    return false;
  ToggleCameraTool(toolId, true);
  if (settings != nullptr) settings->SetQuickInsertKind(toolId - kFirstBuiltinTool + 1);
  return true;
}

// Disarms the built-in kind once the library's selection has moved to another template. With kind
// 2 armed, anything but "Waypoint" selected releases the tool. The template insert mode and tool
// 6088 are not touched, so only the built-in choice is dropped.
void MainWindow::CheckBuiltinPlacement() {
  CEditorProperties* settings = EditModeSettings();
  CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  if (settings == nullptr || library == nullptr) return;
  const int kind = settings->GetQuickInsertKind();
  // Kind 0 means that no built-in tool is armed; the range check also protects the table lookup
  // below.
  if (kind < 1 || kind > static_cast<int>(std::size(kBuiltinTemplates))) return;
  if (library->GetSelectedTemplateName() == kBuiltinTemplates[kind - 1]) return;
  SelectBuiltinTool(false, 0);
  if (m_pCameraToolsBar != nullptr) m_pCameraToolsBar->Refresh();
}

void MainWindow::OnPlacementTool(int toolId) {
  CEditorProperties* settings = EditModeSettings();
  if (settings == nullptr || m_pCameraToolsBar == nullptr) return;
  // The tool bar's own toggle state is the input here: true means the tool is now pressed.
  const bool state = m_pCameraToolsBar->GetToolToggled(toolId);
  // Template and clone insertion exclude each other, so arming the template mode clears the clone
  // setting and releases its button 6089. Disarming leaves the clone setting as it is.
  const auto armTemplate = [this, settings](bool on) {
    settings->SetInsertObjectTemplate(on);
    SetViewportCursors(on ? kHandCursor : kArrowCursor);
    if (on) {
      settings->SetInsertObjectClone(false);
      ToggleCameraTool(6089, false);
    }
  };
  switch (toolId) {
    case 6088:
      // Pressing or releasing the general template tool ends a built-in choice, so its button and
      // kind are cleared before the mode changes.
      SelectBuiltinTool(false, 0);
      armTemplate(state);
      break;
    case 6089:
      settings->SetInsertObjectClone(state);
      SetViewportCursors(state ? kHandCursor : kArrowCursor);
      // The counterpart of armTemplate: turning clone insertion on clears the template mode and
      // releases 6088.
      if (state) {
        settings->SetInsertObjectTemplate(false);
        ToggleCameraTool(6088, false);
      }
      break;
    case 6090:
      if (CLevelManager* level = CLevelManager::GetSingleton()) level->SnapSelectionToCollision();
      break;
    case 6091:
      settings->SetInsertPreview(state);
      break;
    case 6092:
      settings->SetInsertRandomRotation(state);
      // Switching random rotation off turns the preview object back to the identity quaternion, so
      // that an earlier rotation does not stay on it. Without a level or a preview there is
      // nothing to restore.
      if (!state) {
        CLevelManager* level = CLevelManager::GetSingleton();
        if (CLevelObject* preview = level ? level->GetInsertPreview() : nullptr)
          preview->SetRotation(orvane::core::quaternion(0.0f, 0.0f, 0.0f, 1.0f), false, false);
      }
      break;
    case 6093:
      settings->SetInsertRandomScale(state);
      // Likewise the preview returns to a scale of 1 on each axis.
      if (!state) {
        CLevelManager* level = CLevelManager::GetSingleton();
        if (CLevelObject* preview = level ? level->GetInsertPreview() : nullptr)
          preview->SetScale(orvane::core::vector3df(1.0f, 1.0f, 1.0f), false, false);
      }
      break;
    default: {
      // Handles the built-in tools. Pressing 6095 selects "Waypoint", so armed is true: 6088 is
      // pressed too, template mode goes on and the cursor becomes a hand. Releasing 6095 gives
      // false for both values and undoes all of that.
      const bool armed = SelectBuiltinTool(state, toolId);
      // If the template could not be selected, the built-in buttons are already released, and the
      // template mode stays as it was.
      if (state && !armed) return;
      ToggleCameraTool(6088, armed);
      armTemplate(armed);
      break;
    }
  }
}

// Brings cameras, edit mode, transform mode and insert modes back to their starting state. The
// insert preview of tool 6091 is not part of the reset and keeps its setting.
void MainWindow::ResetAfterLevelChange() {
  for (int i = 0; i < 4; ++i)
    if (CLevelWindow* window = GetLevelWindow(i)) window->ResetCamera();
  SetEditMode(1);
  // The select tool and transform mode 1 are set together, because ToggleMainTool changes the
  // button state but not the mode in the settings.
  ToggleMainTool(6059, true);
  SetTransformMode(1);
  if (CEditorProperties* settings = EditModeSettings()) {
    settings->SetInsertObjectTemplate(false);
    SelectBuiltinTool(false, 0);
    settings->SetInsertObjectClone(false);
    settings->SetInsertRandomRotation(false);
    settings->SetInsertRandomScale(false);
  }
  // The setters above change only the settings, so the matching buttons have to be released
  // separately.
  for (int id : {6088, 6089, 6092, 6093}) ToggleCameraTool(id, false);
  UpdateLayout();
}

// Narrower than ResetAfterLevelChange: cameras, edit mode and transform mode are kept, while the
// viewport cursors are set as well.
void MainWindow::ResetTools() {
  ToggleMainTool(6059, true);
  SelectBuiltinTool(false, 0);
  CEditorProperties* settings = EditModeSettings();
  if (settings != nullptr) {
    settings->SetInsertObjectTemplate(false);
    settings->SetInsertObjectClone(false);
    settings->SetInsertRandomRotation(false);
    settings->SetInsertRandomScale(false);
  }
  for (int id : {6088, 6089, 6092, 6093}) ToggleCameraTool(id, false);
  SetViewportCursors(settings != nullptr && settings->IsInsertObjectTemplate() ? kHandCursor : kArrowCursor);
  UpdateLayout();
}

void MainWindow::SetViewportCursors(int cursorId) { SetCanvasCursor(cursorId); }

void MainWindow::SetToolBitmap(wxAuiToolBar* bar, int toolId, const char* bitmap) {
  // Without a bar the call does nothing, so the toggles below can still change their settings.
  if (bar == nullptr) return;
  bar->SetToolBitmap(toolId, GetBitmapResource(bitmap));
  bar->Refresh(false);
}

void MainWindow::TogglePlay() {
  CEditorProperties* settings = EditModeSettings();
  if (settings == nullptr) return;
  settings->SetAnimateObjects(!settings->IsAnimateObjects());
  // The setting is read back after the change, so the bitmap shows the new state rather than the
  // one before the click.
  SetToolBitmap(m_pMainToolBar, 6071, settings->IsAnimateObjects() ? "play" : "pause");
  UpdateLayout();
}

void MainWindow::ToggleSelectMenu() {
  CEditorProperties* settings = EditModeSettings();
  if (settings == nullptr) return;
  settings->SetShowMenuOnSelect(!settings->IsShowMenuOnSelect());
  SetToolBitmap(m_pMainToolBar, 6072, settings->IsShowMenuOnSelect() ? "menuon" : "menuoff");
  UpdateLayout();
}

void MainWindow::ToggleSelectOnRightClick() {
  CEditorProperties* settings = EditModeSettings();
  if (settings == nullptr) return;
  settings->SetRightClickSelect(!settings->IsRightClickSelect());
  SetToolBitmap(m_pMainToolBar, 6073, settings->IsRightClickSelect() ? "rclickselon" : "rclickseloff");
  UpdateLayout();
}

// Creates the window on first use and returns the same one afterwards. The gizmo is linked only at
// creation, so it has to exist by the first call.
CAlignTool_Window* MainWindow::GetAlignTool() {
  if (m_pAlignToolWindow == nullptr) {
    m_pAlignToolWindow = new CAlignTool_Window();
    // The align gizmo is the tool's handle in the level view.
    if (CControlAlign* gizmo = GetAlignControl()) gizmo->SetAlignTool(m_pAlignToolWindow);
  }
  return m_pAlignToolWindow;
}

void MainWindow::OpenAlignTool() {
  CAlignTool_Window* tool = GetAlignTool();
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetAlignMode(true);
  // Filled from the selection before it is shown, so that the window opens with current content.
  tool->RefreshFromSelection();
  tool->Show(true);
}

// Switching off goes to transform mode 1, whatever mode was active before align.
void MainWindow::SetAlignTransform(bool on) { SetTransformMode(on ? 6 : 1); }

void MainWindow::OnCoordinateChoice(wxCommandEvent& event) {
  const int selection = event.GetSelection();
  if (selection == -1) return;
  // Entry 0 turns local coordinates off and any later entry turns them on; -1, no selection, was
  // sorted out above.
  if (CEditorProperties* settings = EditModeSettings()) settings->SetLocalCoordinates(selection != 0);
  HideAllControls();
}

// Ties the controls to the first camera's far plane and field of view in both directions: viewers
// carry value changes to the controls, controllers carry user input to the values. The viewers are
// created and attached once, so repeated calls add no second viewer, while the controllers are
// bound anew each time.
void MainWindow::BindCameraControls() {
  CEditorProperties* settings = EditModeSettings();
  CCameraProperties* camera = settings ? settings->GetCameraProperties(0) : nullptr;
  if (camera == nullptr) return;
  LimitedValueFloat& farClip = camera->GetFarClip();
  LimitedValueFloat& fov = camera->GetFov();
  if (m_pFarPlaneViewer == nullptr) {
    m_pFarPlaneViewer = new CallbackHolderViewer<SClampedVal>([this](const SClampedVal& value) {
      // The controls are tested on each notification, as a value can change while they do not
      // exist.
      if (m_pFarPlaneText == nullptr || m_pFarPlaneSlider == nullptr) return;
      const int v = static_cast<int>(value.value);
      // ChangeValue sends no text event, unlike SetValue, so this update does not come back
      // through OnFarPlaneText. The cast drops the fraction: 1500.7 is shown as 1500.
      m_pFarPlaneText->ChangeValue(wxString::Format("%d", v));
      // The range first: a value outside the old range would be clamped.
      m_pFarPlaneSlider->SetRange(static_cast<int>(value.min), static_cast<int>(value.max));
      m_pFarPlaneSlider->SetValue(v);
      m_pFarPlaneSlider->Refresh();
    });
    farClip.AttachView(m_pFarPlaneViewer);
  }
  if (m_pFovViewer == nullptr) {
    m_pFovViewer = new CallbackHolderViewer<SClampedVal>([this](const SClampedVal& value) {
      if (m_pFovText == nullptr || m_pFovSlider == nullptr) return;
      // Fields of view outside 30..150 degrees are not shown.
      if (value.value < 30.0f || value.value > 150.0f) return;
      const int v = static_cast<int>(value.value);
      m_pFovText->ChangeValue(wxString::Format("%d", v));
      // The range first: a value outside the old range would be clamped.
      m_pFovSlider->SetRange(static_cast<int>(value.min), static_cast<int>(value.max));
      m_pFovSlider->SetValue(v);
      m_pFovSlider->Refresh();
    });
    fov.AttachView(m_pFovViewer);
  }
  // The lambdas refer to the values inside the camera properties, not to locals of this method, so
  // they stay valid after it returns, but only as long as those properties exist.
  m_farPlaneController.Bind(&farClip, [&farClip](const float& value) { farClip.SetValue(value); });
  m_fovController.Bind(&fov, [&fov](const float& value) { fov.SetValue(value); });
  // Notifies last, when the viewers are attached, so that the controls take up the current values
  // at once.
  farClip.Changed();
  fov.Changed();
}

void MainWindow::OnFarPlaneSlider(wxCommandEvent&) {
  if (m_pFarPlaneSlider != nullptr) m_farPlaneController.SetValue(static_cast<float>(m_pFarPlaneSlider->GetValue()));
}

// No limit is applied here: an empty field passes 0 on, and "500m" passes 500.
void MainWindow::OnFarPlaneText(wxCommandEvent&) {
  if (m_pFarPlaneText != nullptr)
    m_farPlaneController.SetValue(static_cast<float>(ParseControlNumber(m_pFarPlaneText->GetValue())));
}

void MainWindow::OnFovSlider(wxCommandEvent&) {
  if (m_pFovSlider == nullptr) return;
  const int value = m_pFovSlider->GetValue();
  // The text is written directly because the viewer ignores values outside 30 to 150; this way it
  // follows the slider there too.
  if (m_pFovText != nullptr) m_pFovText->ChangeValue(wxString::Format("%d", value));
  m_fovController.SetValue(static_cast<float>(value));
}

void MainWindow::OnFovText(wxCommandEvent&) {
  if (m_pFovText != nullptr)
    m_fovController.SetValue(static_cast<float>(ParseControlNumber(m_pFovText->GetValue())));
}

void MainWindow::OnLodScaleSlider(wxCommandEvent&) {
  if (m_pLodScaleSlider == nullptr || m_pLodScaleLabel == nullptr) return;
  // The cast comes before the division, which would otherwise be an integer division and give 0
  // below the maximum. A position of 50 with a maximum of 200 gives 25.0.
  const float scale = static_cast<float>(m_pLodScaleSlider->GetValue()) / m_pLodScaleSlider->GetMax() * 100.0f;
  m_pLodScaleLabel->SetLabel(wxString::Format("LOD Scale (%.1f)", scale));
}

// Reads the scene's active camera and writes only to the controls, bypassing m_fovController, so
// the stored field of view is not changed.
void MainWindow::SyncFovControls() {
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  orvane::scene::CSceneManager* scene = device ? device->GetSceneManager() : nullptr;
  if (scene == nullptr || !scene->getActiveCamera()) return;
  const orvane::scene::CCameraSceneNodePtr& camera = scene->getActiveCamera();
  const double aspect = camera->getAspectRatio();
  const double fov = camera->getFOV();
  // Scales the tangent of the camera's angle by the aspect ratio and converts the result to
  // degrees. An angle of 0.5 radians with an aspect of 1.5 gives about 39.3.
  const double degrees = std::atan(std::tan(fov) * aspect) * 180.0 / M_PI;
  // Rounding happens before doubling, so the shown number is always even: 39.3 becomes 39 and then
  // 78.
  const int value = 2 * static_cast<int>(degrees + 0.5);
  if (m_pFovText != nullptr) m_pFovText->ChangeValue(wxString::Format("%d", value));
  if (m_pFovSlider != nullptr) m_pFovSlider->SetValue(value);
}
