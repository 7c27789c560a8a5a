// The main window's satellite windows (library editors, script, cinematic,
// layers, spawn manager, lightmap and lightmapper windows, options,
// shortcuts, sounds, the plug-in manager), the Render menu and the two
// viewport utilities: cycling the window resolution and the display modes.
#include <wx/menu.h>

#include "Application.h"
#include "CinematicEditor/CINED_Window.h"
#include "Components/BaseProperty.h"
#include "EditComponentsWindow/CContentBrowserWindow.h"
#include "EffectsWindow/EffectsWindow.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Layers_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlAlign.h"
#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/SnapDialog.h"
#include "LightBuilder/BeastConfigWindow.h"
#include "LightBuilder/LightBuildWindow.h"
#include "LightBuilder/LightBuilder.h"
#include "LightBuilder/LightmapOptionsWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/ManageDllWindow.h"
#include "MainWindow/MeshInfoWindow.h"
#include "MainWindow/ModelLayoutWindow.h"
#include "MainWindow/MultiWindow.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "MainWindow/OptionsWindow.h"
#include "MainWindow/PanelSliderCamera.h"
#include "MainWindow/SceneLayoutWindow.h"
#include "ScriptEditor/ScriptWindow.h"
#include "ShortcutsWindow.h"
#include "Solution/Solution.h"
#include "SoundManager/SoundManagerWindow.h"
#include "ToolWindows/AlignTool_Window.h"
#include "ToolWindows/SpawnManagerWindow.h"
#include "WxEx/wxFourWaySplitter.h"
#include "commonExtend/SunOcclusionManager.h"
#include "platform/dialogs.h"

namespace {

void ShowAndRaise(wxWindow* window) {
  window->Show(true);
  window->Raise();
}

void InformationBox(const char* caption, const std::string& text, void* owner) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = caption;
  request.text = text;
  request.icon = platform::dialogs::Icon::Information;
  request.buttons = platform::dialogs::Buttons::Ok;
  request.owner = owner;
  platform::dialogs::ShowMessageBox(request);
}

CLevelObject* CurrentObject() {
  const CLevelManager* level = CLevelManager::GetSingleton();
  return level ? level->GetLinkObject() : nullptr;
}

}  // namespace

void MainWindow::CreateSatelliteWindows() {
  // Closing the content browser only hides it.
  m_pContentBrowser = new CContentBrowserWindow(this);
  m_pOptionsWindow = new COptionsWindow(this, 6215, "Options");
  m_pShortcutsWindow = new CShortcutsWindow(this, 6220);
  // Kept as long as the frame: closing them only hides them.
  for (wxTopLevelWindow* frame :
       {static_cast<wxTopLevelWindow*>(m_pOptionsWindow), static_cast<wxTopLevelWindow*>(m_pShortcutsWindow)})
    frame->Bind(wxEVT_CLOSE_WINDOW, [frame](wxCloseEvent& event) {
      if (!event.CanVeto()) {
        event.Skip();
        return;
      }
      frame->Hide();
    });
  m_pMeshInfoWindow = new CMeshInfoWindow(this);
}

CMeshInfoText* MainWindow::GetMeshInfoWindow() {
  if (m_pMeshInfoWindow) return m_pMeshInfoWindow;
  return CMainWindowServices::GetMeshInfoWindow();
}

void MainWindow::ToggleMeshInfoWindow() {
  if (m_pMeshInfoWindow) m_pMeshInfoWindow->ToggleShow();
}

// ---- Library and script windows ----

void MainWindow::OpenLibraryEditor() {
  if (m_pMultiWindow) return;
  CloseScriptWindow();
  m_pMultiWindow = new CMultiWindow(this);
  m_pMultiWindow->SelectPage(CMultiWindow::kGolPage);
  m_pMultiWindow->Refresh();
  if (const CEditorProperties* settings = CEditorProperties::GetSingleton())
    m_pMultiWindow->SelectPage(settings->GetMultiWindowPage());
  m_pMultiWindow->Show(true);
}

void MainWindow::OpenStatesEditor() {
  if (m_pMultiWindow) return;
  CloseScriptWindow();
  m_pMultiWindow = new CMultiWindow(this);
  m_pMultiWindow->SelectPage(CMultiWindow::kStatesPage);
  m_pMultiWindow->Show(true);
}

void MainWindow::OnEditLibraryCommand(wxCommandEvent&) { OpenLibraryEditor(); }

void MainWindow::OpenScriptWindow(CLevelObject* object, CBaseProperty* component) {
  if (m_pScriptWindow == nullptr) m_pScriptWindow = new CScriptWindow(this, 6113, "Scripting Window");
  ShowAndRaise(m_pScriptWindow);
  m_pScriptWindow->SetFocus();
  m_pScriptWindow->EditScripts(object, component != nullptr ? component->AsScript() : nullptr, false);
}

void MainWindow::ForgetScriptWindow(const CScriptWindow* window) {
  if (m_pScriptWindow == window) m_pScriptWindow = nullptr;
}

void MainWindow::OpenBeastConfigWindow() {
  if (CLightBuilder::GetSingleton() == nullptr) {
    EditorLogError("Beast configuration: there is no light builder, so no lightmapper settings to edit.");
    return;
  }
  // One window edits the settings: a second would show them beside the
  // first, which the user may well have forgotten behind another window.
  CBeastConfigWindow* window = CBeastConfigWindow::GetOpen();
  if (window == nullptr) window = new CBeastConfigWindow(this, 6219);
  ShowAndRaise(window);
  window->SetFocus();
}

void MainWindow::CloseScriptWindow() {
  if (m_pScriptWindow) m_pScriptWindow->Close(false);
}

void MainWindow::OnObjectDeleted(CLevelObject* object) {
  if (m_pScriptWindow) m_pScriptWindow->OnObjectDeleted(object);
}

void MainWindow::RefreshPropertiesGrid() {
  if (m_pObjectProperties == nullptr) return;
  if (CObjectPropertiesGridManager* grid = m_pObjectProperties->GetGridManager()) grid->OnSelectionChanged();
}

void MainWindow::OnLayoutTool(wxCommandEvent& event) {
  if (event.GetId() == 6055) {
    ShowAndRaise(new ModelLayoutWindow(this));
    return;
  }
  const CSolution* solution = CSolution::GetSingleton();
  if (solution == nullptr || solution->GetSolutionFile() == nullptr) {
    ShowWorkInProgress();
    return;
  }
  ShowAndRaise(new SceneLayoutWindow(this));
}

void MainWindow::EditScript(CLevelObject* object, CBaseProperty* scriptProperty) {
  OpenScriptWindow(object, scriptProperty);
}

void MainWindow::OpenSelectedObjectScript() {
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  CLevelObject* object =
      selection && selection->GetSelectionCount() == 1 ? selection->GetFirstSelected() : nullptr;
  CBaseProperty* script =
      object && object->GetTemplate() ? object->GetTemplate()->FindPropertyByType(PROPERTY_SCRIPT) : nullptr;
  if (script == nullptr) {
    EditorLogError("Script window: Selected object does not have Script component");
    return;
  }
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetLinkObject(object);
  OpenScriptWindow(object, script);
}

// ---- Level windows ----

CLayers_Window* MainWindow::GetLayersWindow() {
  if (m_pLayersWindow == nullptr) {
    m_pLayersWindow = new CLayers_Window(this);
    m_pLayersWindow->SetCloseNotice([this] { m_pLayersWindow = nullptr; });
  }
  m_pLayersWindow->Show(true);
  return m_pLayersWindow;
}

void MainWindow::OpenCinematicEditor() {
  CLevelObject* object = CurrentObject();
  if (object == nullptr) return;
  // The open cinematic gives its objects back before the new one takes
  // them.
  if (m_pCinematicEditor) m_pCinematicEditor->Close();
  m_pCinematicEditor = new CCINED_Window();
  m_pCinematicEditor->SetObjectId(object->GetId());
  ShowAndRaise(m_pCinematicEditor);
}

void MainWindow::CloseCinematicEditorKeepingObjects() {
  if (m_pCinematicEditor) m_pCinematicEditor->CloseKeepingObjects();
}

void MainWindow::OpenSpawnManager() {
  if (CurrentObject() == nullptr) return;
  // One at a time: the open one writes its waves back first.
  CloseSpawnManager();
  m_pSpawnManagerWindow = new CSpawnManagerWindow();
  ShowAndRaise(m_pSpawnManagerWindow);
}

void MainWindow::CloseSpawnManager() {
  if (m_pSpawnManagerWindow) m_pSpawnManagerWindow->ApplyAndClose();
}

void MainWindow::RefreshSpawnManager() {
  if (m_pSpawnManagerWindow) m_pSpawnManagerWindow->Reload();
}

void MainWindow::CloseToolWindows() {
  // Both are made without a parent: nothing else would end them.
  if (m_pSpawnManagerWindow) {
    m_pSpawnManagerWindow->Apply();
    delete m_pSpawnManagerWindow;
    m_pSpawnManagerWindow = nullptr;
  }
  if (m_pAlignToolWindow) {
    if (CControlAlign* gizmo = GetAlignControl()) gizmo->SetAlignTool(nullptr);
    delete m_pAlignToolWindow;
    m_pAlignToolWindow = nullptr;
  }
}

void MainWindow::OnToolWindow(int toolId) {
  switch (toolId) {
    case 6074:
      if (m_pContentBrowser) {
        ShowAndRaise(m_pContentBrowser);
        m_pContentBrowser->SetFocus();
      }
      break;
    case 6075: {
      CLayers_Window* layers = GetLayersWindow();
      CLevelManager* level = CLevelManager::GetSingleton();
      layers->Refresh(level ? level->CreateRoot() : nullptr);
      layers->Raise();
      layers->SetFocus();
      break;
    }
    case 6076:
      OpenScriptWindow(nullptr, nullptr);
      break;
    case 6077: {
      wxCommandEvent show(wxEVT_MENU, 6053);
      OnToolsCommand(show);
      break;
    }
    case 6078:
      if (IsSolutionLoaded()) OpenLibraryEditor();
      break;
    case 6080:
      OpenStatesEditor();
      break;
    case 6081:
      OpenCinematicEditor();
      break;
    case 6082: {
      auto* sounds = new CSoundManagerWindow(this, wxID_ANY, wxEmptyString);
      if (sounds->IsReady()) sounds->ShowModal();
      sounds->Destroy();
      break;
    }
    case 6083:
      if (m_pLightmapOptionsWindow == nullptr) m_pLightmapOptionsWindow = new CLightmapOptionsWindow(this);
      ShowAndRaise(m_pLightmapOptionsWindow);
      break;
    default:
      break;
  }
}

// ---- Render menu, tools and dialogs ----

void MainWindow::ShowWorkInProgress() { InformationBox("V.R.E.L", "Work in progress", this); }

void MainWindow::ChooseSunOcclusionFile(bool save) {
  platform::dialogs::FileDialogRequest request;
  request.title = save ? "Save SunOcclusion" : "Open SunOcclusion";
  request.filter = "SunOcclusion files (*.soc)|*.soc";
  request.save = save;
  request.owner = this;
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    request.folder = settings->GetWorkingDirectory().utf8_string();
  std::string path;
  if (!platform::dialogs::ShowFileDialog(request, path)) return;
  comext::CSunOcclusionManager* manager = comext::CSunOcclusionManager::GetInstance();
  if (manager == nullptr) return;
  if (save)
    manager->Save(path.c_str());
  else
    manager->Load(path.c_str());
}

void MainWindow::OnRenderCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case 6025:
    case 6027:
      ShowWorkInProgress();
      break;
    case 6026: {
      CLightBuildWindow dialog(this, 6221);
      dialog.ShowModal();
      break;
    }
    case 6028:
      if (comext::CSunOcclusionManager* manager = comext::CSunOcclusionManager::GetInstance())
        manager->Rebuild(200.0f, 50.0f);
      break;
    case 6029:
      ChooseSunOcclusionFile(false);
      break;
    case 6030:
      ChooseSunOcclusionFile(true);
      break;
    default:
      break;
  }
}

void MainWindow::OnToolsCommand(wxCommandEvent& event) {
  switch (event.GetId()) {
    case 6046:
      CycleWindowResolution();
      break;
    case 6047:
      CycleDisplayModes();
      break;
    case 6048:
      if (m_pOptionsWindow) {
        m_pOptionsWindow->RefreshSelectionMap();
        ShowAndRaise(m_pOptionsWindow);
        m_pOptionsWindow->SetFocus();
      }
      break;
    case 6049:
      if (m_pShortcutsWindow) {
        m_pShortcutsWindow->RefreshShortcuts();
        ShowAndRaise(m_pShortcutsWindow);
        m_pShortcutsWindow->SetFocus();
      }
      break;
    case 6050:
      OpenBeastConfigWindow();
      break;
    case 6053:
      // The application's one effects window; none in batch runs.
      if (CEffectsWindow* effects = CEffectsWindow::GetSingleton()) ShowAndRaise(effects);
      break;
    default:
      break;
  }
}

void MainWindow::OnAbout(wxCommandEvent&) {
  InformationBox("About V.R.E.L II", "V.R.E.L II, the Lanthorn level editor\nby Hollenby", this);
}

void MainWindow::OpenPluginManager() {
  CManageDllWindow dialog(nullptr, 6111, "Dll Management");
  dialog.ShowModal();
}

void MainWindow::ShowSnapDialog() {
  if (m_pSnapDialog == nullptr) return;
  m_pSnapDialog->UpdateControls();
  m_pSnapDialog->Show(true);
}

void MainWindow::ShowCameraPropertiesDialog() {
  if (m_pCameraPropertiesDialog == nullptr) return;
  m_pCameraPropertiesDialog->FillPanels();
  m_pCameraPropertiesDialog->Show(true);
}

// ---- Viewport utilities ----

wxSize MainWindow::NextViewportSize(const wxSize& viewport, const wxSize& limit) {
  wxSize next(480, 320);
  if (viewport == wxSize(480, 320))
    next = wxSize(960, 640);
  else if (viewport == wxSize(960, 640))
    next = wxSize(1024, 768);
  else if (viewport == wxSize(1024, 768))
    next = limit;
  if (limit.x < next.x || limit.y < next.y) next = limit;
  return next;
}

void MainWindow::CycleWindowResolution() {
  CLevelWindow* active = CLevelWindow::GetActive();
  if (active == nullptr || m_pSplitter == nullptr) return;
  int index = -1;
  for (int i = 0; i < 4; ++i)
    if (m_pSplitter->GetWindow(i) == active) index = i;
  if (index < 0) return;
  const wxSize frame(kViewportFrameWidth, kViewportFrameHeight);
  int cellWidth = 0;
  int cellHeight = 0;
  m_pSplitter->GetPaneSize(index, cellWidth, cellHeight);
  const wxSize next = NextViewportSize(active->GetSize() - frame, wxSize(cellWidth, cellHeight) - frame);
  active->SetSize(next + frame);
}

void MainWindow::CycleDisplayModes() {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  switch (level->GetDisplayMode()) {
    case 0:
      level->SetDisplayMode(8);
      break;
    case 8:
      level->SetDisplayMode(32);
      break;
    default:
      level->SetDisplayMode(0);
      break;
  }
}
