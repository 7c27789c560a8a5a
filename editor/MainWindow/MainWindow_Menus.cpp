// The main window's command vocabulary: the menu bar, the four tool bars,
// the event table that routes command ids, and the keyboard commands of the
// shortcut table.
#include <iterator>

#include <wx/aui/auibar.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "DynamicOcclusionBuilder/DynamicOcclusionBuilder.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/MainWindow.h"
#include "NavMeshManager/ModelExporter.h"
#include "NavMeshManager/NavMeshManager.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "ShortcutManager.h"
#include "Solution/Solution.h"
#include "UndoRedo/UndoManager.h"
#include "Utils/BitmapResources.h"

namespace {

// One line of a menu: id 0 is a separator; command -1 is not registered.
struct SMenuLine {
  int id;
  const char* label;
  const char* help;
  int command;
};

constexpr SMenuLine kFileMenu[] = {
    {6000, "New\tCtrl-N", "New", 12},
    {6001, "Open\tO", "Open", 13},
    {6002, "Save\tCtrl-S", "Save", 14},
    {6003, "Save as...", "Save as...", 15},
    {6004, "Reopen\tCtrl-R", "Reopen", 16},
    {0, nullptr, nullptr, -1},
    {6005, "Open Solution...", "", 17},
    {6006, "Close Solution", "", 18},
    {0, nullptr, nullptr, -1},
    {6012, "Export Batch Scene\tCtrl-B", "Batch Scene", -1},
    {0, nullptr, nullptr, -1},
    {6007, "Export Level\tCtrl-E", "Export Level", 19},
    {6008, "Export Collisions\tCtrl-L", "Export Collisions", 20},
    {6009, "Export Navigation Mesh\tCtrl-M", "Export NavMesh", 21},
    {6010, "Export Dynamic Occlusion\tCtrl-D", "Export Dynamic Occ", 22},
    {6011, "Export *.obj file\tCtrl-V", "Export scene to *.obj file", 23},
    {0, nullptr, nullptr, -1},
    {6013, "Export Game Objects Library and header", "", 24},
    {6014, "Edit Game Objects Library...", "", 25},
    {0, nullptr, nullptr, -1},
    {6015, "Edit Components Library...", "", 26},
    {0, nullptr, nullptr, -1},
    {6016, "Exit\tAlt-F4", "Exit", 27},
};

constexpr SMenuLine kEditMenu[] = {
    {6017, "Undo\tCtrl-Z", "Undo", 10},
    {6018, "Redo\tCtrl-Y", "Redo", 11},
};

constexpr SMenuLine kRenderMenu[] = {
    {6025, "&Render Viewport\tF9", "", 8},
    {6026, "&Bake Lightmap\tF10", "", 9},
    {6027, "&Settings", "", -1},
    {0, nullptr, nullptr, -1},
    {6028, "&Rebuild SunOcclusion", "", -1},
    {6029, "&Load SunOcclusion", "", -1},
    {6030, "&Save SunOcclusion", "", -1},
};

constexpr SMenuLine kToolsMenu[] = {
    {6031, "&Start Game \tF5", "", 2},
    {0, nullptr, nullptr, -1},
    {6045, "&Send Level to Device\tF6", "", 4},
    {0, nullptr, nullptr, -1},
    {6046, "&Cycle Window Resolution\tF7", "", 6},
    {0, nullptr, nullptr, -1},
    {6047, "&Cycle Display Modes\tF4", "", 0},
    {0, nullptr, nullptr, -1},
    {6048, "&Options...", "", -1},
    {6049, "&Shortcuts set-up...", "", -1},
    {6050, "&Beast configuration...", "", -1},
    {6052, "A&nim Set Editor", "", -1},
    {6051, "&Anim Tree Editor", "", -1},
    {6053, "Cindels editor...", "", -1},
    {6054, "Scene Layout", "", -1},
    {6055, "Model Layout", "", -1},
};

template <size_t N>
wxMenu* BuildMenu(const SMenuLine (&lines)[N]) {
  auto* menu = new wxMenu;
  for (const SMenuLine& line : lines) {
    if (line.id == 0) {
      menu->AppendSeparator();
      continue;
    }
    menu->Append(line.id, line.label, line.help);
    if (line.command >= 0) BindShortcutMenuItem(line.command, line.id, menu);
  }
  return menu;
}

// The View menu's pane items 6019..6024 and their commands 28..33.
constexpr const char* kViewItemLabels[] = {"Level Objects",     "Solution Browser", "Game Objects",
                                           "Object Properties", "Console",          "Curve Editor"};
constexpr int kFirstViewCommand = 28;

// One tool of a tool bar.
struct STool {
  int id;
  const char* label;
  const char* tip;
  const char* bitmap;
  wxItemKind kind;
  // The keyboard command it is registered under, or -1.
  int command;
};

constexpr STool kFileTools[] = {
    {6000, "New", "New level", "new", wxITEM_NORMAL, 12},
    {6001, "Open", "Open level", "open", wxITEM_NORMAL, 13},
    {6002, "Save", "Save level", "save", wxITEM_NORMAL, 14},
    {6003, "Save As", "Save level as...", "saveas", wxITEM_NORMAL, 15},
    {6004, "Reopen", "Reopen level", "reopen", wxITEM_NORMAL, 16},
};
constexpr STool kUndoTools[] = {
    {6017, "Undo", "Undo", "undo", wxITEM_NORMAL, 10},
    {6018, "Redo", "Redo", "redo", wxITEM_NORMAL, 11},
};
constexpr STool kTransformTools[] = {
    {6059, "Selection", "Selection Mode\t\tq", "cursor", wxITEM_RADIO, 34},
    {6060, "Translation", "Translation Mode \tw", "move", wxITEM_RADIO, 35},
    {6061, "Rotation", "Rotation Mode\t\te", "rotate", wxITEM_RADIO, 36},
    {6062, "Scale", "Uniform Scale Mode", "scale", wxITEM_RADIO, 37},
    {6063, "Scale", "Non Uniform Scale Mode", "scale2", wxITEM_RADIO, 38},
    {6064, "Align", "Align Objects Tool\t\tt", "align", wxITEM_NORMAL, 39},
};
constexpr STool kEditModeTools[] = {
    {6085, "Camera Mode", "Camera Mode\tc", "cameramode", wxITEM_RADIO, 40},
    {6086, "Geometry Mode", "Geometry Mode", "geometrymode", wxITEM_RADIO, 41},
    {6087, "Terrain Mode", "Terrain Mode\tb", "terrainmode", wxITEM_RADIO, 42},
};
constexpr STool kToolWindowTools[] = {
    {6075, "Layers", "layers", "contentbrowser", wxITEM_NORMAL, -1},
    {6074, "Content Browser", "Content Browser", "contentbrowser", wxITEM_NORMAL, -1},
    {6076, "Script Window", "Script Window", "scriptwindow", wxITEM_NORMAL, -1},
    {6077, "Effect Editor", "Effect Editor", "effecteditor", wxITEM_NORMAL, -1},
    {6078, "G.O.L. Editor", "G.O.L. Editor", "goleditor", wxITEM_NORMAL, -1},
    {6080, "States Editor", "States Editor", "states", wxITEM_NORMAL, -1},
    {6081, "Cinematic Editor", "Cinematic Editor", "cinematiceditor", wxITEM_NORMAL, -1},
    {6083, "Lightmap Options", "Lightmap Options", "lightmapres", wxITEM_NORMAL, -1},
    {6082, "Sound Browser", "Sound Browser", "sound_brum_logo", wxITEM_NORMAL, -1},
};
constexpr STool kGeometryTools[] = {
    {6099, "Cursor", "Cursor", "gm_cursor", wxITEM_RADIO, -1},
    {6100, "Rectangle", "Rectangle", "gm_rectangle", wxITEM_RADIO, -1},
    {6101, "Circle", "Circle", "gm_circle", wxITEM_RADIO, -1},
    {6102, "Extrude", "Extrude", "gm_extrude", wxITEM_RADIO, -1},
};
constexpr STool kCameraTools[] = {
    {6088, "Insert Object Template", "Insert Object Template", "cm_insertobject", wxITEM_CHECK, 60},
    {6089, "Insert Object Clone", "Insert Object Clone)", "cm_insertobjectclone", wxITEM_CHECK, 61},
    {6090, "Snap To Collision", "Snap To Collision", "cm_snaptocollision", wxITEM_NORMAL, -1},
    {6091, "Insert preview", "Insert preview", "cm_insertpreview", wxITEM_CHECK, -1},
    {6092, "Insert with random rotation", "Insert with random rotation", "cm_randomrotation", wxITEM_CHECK, -1},
    {6093, "Insert with random scale", "Insert with random scale", "cm_randomscale", wxITEM_CHECK, -1},
    {6094, "Insert Box Trigger", "Insert Box Trigger", "cm_insertboxtrigger", wxITEM_CHECK, -1},
    {6095, "Insert Waypoint", "Insert Waypoint", "cm_insertwaypoint", wxITEM_CHECK, -1},
    {6096, "Insert Enemy", "Insert Enemy", "cm_insertenemy", wxITEM_CHECK, -1},
    {6097, "Insert AIRegion", "Insert AIRegion", "cm_insertairegion", wxITEM_CHECK, -1},
    {6098, "Insert Spawnpoint", "Insert Spawnpoint", "cm_insertspawnpoint", wxITEM_CHECK, -1},
};

template <size_t N>
void AddTools(wxAuiToolBar* bar, const STool (&tools)[N]) {
  for (const STool& tool : tools) {
    bar->AddTool(tool.id, tool.label, GetBitmapResource(tool.bitmap), tool.tip, tool.kind);
    if (tool.command >= 0) BindShortcutTool(tool.command, tool.id, bar);
  }
}

CEditorProperties* MenuSettings() { return CEditorProperties::GetSingleton(); }

// The menu commands of the shortcut table (New to Exit, Undo, Redo, render
// and bake): their registered menu items run them.
bool IsMenuCommand(int command) { return command >= 8 && command <= 27; }

// Whether the shortcut table may take the key from the focused window: from
// the frame itself, and from a viewport that lets it go. Trees, grids,
// buttons and text fields keep their keys (type-ahead, Space, copying text).
bool ShortcutsTakeKeyFrom(const wxWindow* frame, wxWindow* focus, const wxKeyEvent& event) {
  if (focus == frame) return true;
  auto* canvas = dynamic_cast<CLevelCanvas*>(focus);
  return canvas != nullptr && canvas->TakesKey(event);
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(MainWindow, wxFrame)
  EVT_KEY_DOWN(MainWindow::OnKeyDown)
  EVT_CHAR_HOOK(MainWindow::OnCharHook)
  EVT_SLIDER(6066, MainWindow::OnFarPlaneSlider)
  EVT_SLIDER(6068, MainWindow::OnFovSlider)
  EVT_SLIDER(6070, MainWindow::OnLodScaleSlider)
  EVT_TEXT_ENTER(6067, MainWindow::OnFarPlaneText)
  EVT_TEXT_ENTER(6069, MainWindow::OnFovText)
  EVT_MENU(6000, MainWindow::OnNewLevel)
  EVT_MENU(6001, MainWindow::OnOpenLevel)
  EVT_MENU(6002, MainWindow::OnSaveLevel)
  EVT_MENU(6003, MainWindow::OnSaveLevelAs)
  EVT_MENU(6004, MainWindow::OnReopenLevel)
  EVT_MENU(6005, MainWindow::OnOpenSolution)
  EVT_MENU(6006, MainWindow::OnCloseSolution)
  EVT_MENU(6007, MainWindow::OnExportLevel)
  EVT_MENU(6008, MainWindow::OnExportCollisions)
  EVT_MENU(6009, MainWindow::OnExportNavMesh)
  EVT_MENU(6010, MainWindow::OnExportDynamicOcclusion)
  EVT_MENU(6011, MainWindow::OnExportObj)
  EVT_MENU(6012, MainWindow::OnExportBatchScene)
  EVT_MENU(6013, MainWindow::OnExportLibrary)
  EVT_MENU(6014, MainWindow::OnEditLibraryCommand)
  EVT_MENU(6015, MainWindow::OnEditComponents)
  EVT_MENU(6016, MainWindow::OnExit)
  EVT_MENU_RANGE(6031, 6040, MainWindow::OnStartGame)
  EVT_MENU_RANGE(6041, 6044, MainWindow::OnStartSimulator)
  EVT_MENU_RANGE(6046, 6050, MainWindow::OnToolsCommand)
  EVT_MENU(6053, MainWindow::OnToolsCommand)
  EVT_MENU_RANGE(6054, 6055, MainWindow::OnLayoutTool)
  EVT_MENU_RANGE(6025, 6030, MainWindow::OnRenderCommand)
  EVT_MENU(6056, MainWindow::OnAbout)
  EVT_MENU(6017, MainWindow::OnUndo)
  EVT_MENU(6018, MainWindow::OnRedo)
  EVT_CHOICE(6065, MainWindow::OnCoordinateChoice)
  EVT_MENU(wxID_ANY, MainWindow::OnToolOrMenu)
  EVT_AUITOOLBAR_RIGHT_CLICK(wxID_ANY, MainWindow::OnToolRightClick)
wxEND_EVENT_TABLE()
// clang-format on

void MainWindow::CreateMenuBar() {
  wxMenu* file = BuildMenu(kFileMenu);
  file->Enable(6006, false);
  file->Enable(6013, false);
  file->Enable(6014, false);
  file->Enable(6015, true);

  wxMenu* edit = BuildMenu(kEditMenu);

  auto* view = new wxMenu;
  for (int i = 0; i < static_cast<int>(std::size(kViewItemLabels)); ++i) {
    view->AppendCheckItem(kFirstViewItem + i, kViewItemLabels[i], "");
    BindShortcutMenuItem(kFirstViewCommand + i, kFirstViewItem + i, view);
    view->Check(kFirstViewItem + i, true);
  }

  wxMenu* render = BuildMenu(kRenderMenu);
  wxMenu* tools = BuildMenu(kToolsMenu);

  auto* help = new wxMenu;
  help->Append(6056, "About", "About this Program");

  auto* bar = new wxMenuBar;
  bar->Append(file, "&File");
  bar->Append(edit, "&Edit");
  bar->Append(view, "&View");
  bar->Append(render, "&Render");
  bar->Append(tools, "&Tools");
  bar->Append(help, "&Help");
  SetMenuBar(bar);
}

void MainWindow::DestroyToolBars() {
  for (wxAuiToolBar** toolBar : {&m_pMainToolBar, &m_pToolWindowsBar, &m_pGeometryToolsBar, &m_pCameraToolsBar}) {
    if (*toolBar == nullptr) continue;
    m_auiManager.DetachPane(*toolBar);
    (*toolBar)->ClearTools();
    (*toolBar)->Destroy();
    *toolBar = nullptr;
  }
  m_pCoordinateChoice = nullptr;
  m_pFarPlaneSlider = nullptr;
  m_pFarPlaneText = nullptr;
  m_pFovSlider = nullptr;
  m_pFovText = nullptr;
  m_pLodScaleSlider = nullptr;
  m_pLodScaleLabel = nullptr;
}

void MainWindow::CreateToolBars() {
  DestroyToolBars();
  CEditorProperties* settings = MenuSettings();
  CCameraProperties* camera = settings ? settings->GetCameraProperties(0) : nullptr;

  // Main bar.
  m_pMainToolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxSize(800, -1),
                                    wxAUI_TB_OVERFLOW | wxAUI_TB_HORZ_LAYOUT);
  const wxBitmap sizeModel = GetBitmapResource("new");
  if (sizeModel.IsOk()) m_pMainToolBar->SetToolBitmapSize(sizeModel.GetSize());
  AddTools(m_pMainToolBar, kFileTools);
  m_pMainToolBar->AddSeparator();
  AddTools(m_pMainToolBar, kUndoTools);
  m_pMainToolBar->AddSeparator();
  AddTools(m_pMainToolBar, kTransformTools);
  m_pMainToolBar->ToggleTool(6059, true);
  if (camera != nullptr && camera->GetScheme() >= 0 && camera->GetScheme() < CCameraProperties::kSchemeCount)
    SetStatusField(kCameraSchemeNames[camera->GetScheme()], 2);
  m_pMainToolBar->AddSeparator();

  const wxString farTip = "Distance to far clipping plane (meters)";
  const wxString choices[] = {"World", "Local"};
  m_pCoordinateChoice =
      new wxChoice(m_pMainToolBar, 6065, wxDefaultPosition, wxSize(55, -1), 2, choices);
  m_pCoordinateChoice->SetSelection(0);
  m_pCoordinateChoice->SetToolTip("Reference Coordinate System");
  m_pMainToolBar->AddControl(m_pCoordinateChoice);

  const LimitedValueFloat* farClip = camera ? &camera->GetFarClip() : nullptr;
  const int farValue = farClip ? static_cast<int>(farClip->GetValue()) : 0;
  const int farMin = farClip ? static_cast<int>(farClip->GetMin()) : 0;
  const int farMax = farClip ? static_cast<int>(farClip->GetMax()) : 1;
  m_pFarPlaneSlider = new wxSlider(m_pMainToolBar, 6066, farValue, farMin, farMax, wxDefaultPosition,
                                   wxDefaultSize, wxSL_HORIZONTAL);
  m_pFarPlaneSlider->SetToolTip(farTip);
  m_pMainToolBar->AddControl(m_pFarPlaneSlider);

  wxTextValidator numeric(wxFILTER_NUMERIC);
  numeric.SetCharIncludes("-.+");
  m_pFarPlaneText = new wxTextCtrl(m_pMainToolBar, 6067, wxString::Format("%d", farValue), wxDefaultPosition,
                                   wxSize(35, -1), wxTE_RIGHT | wxTE_PROCESS_ENTER, numeric);
  m_pFarPlaneText->SetToolTip(farTip);
  m_pMainToolBar->AddControl(m_pFarPlaneText);
  m_pMainToolBar->AddSeparator();

  const int fov = settings ? settings->GetLevelCameraFov() : 0;
  const int fovMin = settings ? settings->GetLevelCameraFovMin() : 0;
  const int fovMax = settings ? settings->GetLevelCameraFovMax() : 1;
  m_pFovSlider = new wxSlider(m_pMainToolBar, 6068, fov, fovMin, fovMax, wxDefaultPosition,
                              wxSize(fovMax - fovMin, -1), wxSL_HORIZONTAL);
  m_pFovSlider->SetToolTip("FOV");
  m_pMainToolBar->AddControl(m_pFovSlider);
  m_pFovText = new wxTextCtrl(m_pMainToolBar, 6069, wxString::Format("%d", fov), wxDefaultPosition,
                              wxSize(30, -1), wxTE_RIGHT | wxTE_PROCESS_ENTER, numeric);
  m_pFovText->SetToolTip("FOV");
  m_pMainToolBar->AddControl(m_pFovText);
  m_pMainToolBar->AddSeparator();

  m_pLodScaleLabel = new wxStaticText(m_pMainToolBar, wxID_ANY, "LOD Scale (1.0)");
  m_pMainToolBar->AddControl(m_pLodScaleLabel);
  m_pLodScaleSlider = new wxSlider(m_pMainToolBar, 6070, 100, 1, 10000, wxDefaultPosition, wxSize(99, -1));
  m_pMainToolBar->AddControl(m_pLodScaleSlider);
  m_pMainToolBar->AddSeparator();

  AddTools(m_pMainToolBar, kEditModeTools);
  const int editMode = settings ? settings->GetEditMode() : 0;
  if (editMode >= 1 && editMode <= 3) m_pMainToolBar->ToggleTool(6084 + editMode, true);
  m_pMainToolBar->AddSeparator();

  const bool play = settings && settings->IsAnimateObjects();
  const bool selectMenu = settings && settings->IsShowMenuOnSelect();
  const bool rightClickSelect = settings && settings->IsRightClickSelect();
  m_pMainToolBar->AddTool(6071, "Play/Pause", GetBitmapResource(play ? "play" : "pause"), "Play/Pause");
  BindShortcutTool(47, 6071, m_pMainToolBar);
  m_pMainToolBar->AddTool(6072, "Select Menu", GetBitmapResource(selectMenu ? "menuon" : "menuoff"),
                          "Select Menu");
  BindShortcutTool(59, 6072, m_pMainToolBar);
  m_pMainToolBar->AddTool(6073, "Select on Right Click",
                          GetBitmapResource(rightClickSelect ? "rclickselon" : "rclickseloff"),
                          "Select on Right Click");
  BindShortcutTool(58, 6073, m_pMainToolBar);
  m_pMainToolBar->Realize();

  // Tool-window bar.
  m_pToolWindowsBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_OVERFLOW);
  AddTools(m_pToolWindowsBar, kToolWindowTools);
  m_pToolWindowsBar->Realize();

  // Geometry bar.
  m_pGeometryToolsBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_OVERFLOW);
  AddTools(m_pGeometryToolsBar, kGeometryTools);
  const int geometryTool = settings ? settings->GetGeometryMode() : -1;
  if (geometryTool >= 0 && geometryTool <= 3) m_pGeometryToolsBar->ToggleTool(6099 + geometryTool, true);
  m_pGeometryToolsBar->Realize();

  // Camera bar.
  m_pCameraToolsBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_OVERFLOW);
  AddTools(m_pCameraToolsBar, kCameraTools);
  if (settings != nullptr) {
    m_pCameraToolsBar->ToggleTool(6088, settings->IsInsertObjectTemplate());
    m_pCameraToolsBar->ToggleTool(6089, settings->IsInsertObjectClone());
    m_pCameraToolsBar->ToggleTool(6091, settings->IsInsertPreview());
    m_pCameraToolsBar->ToggleTool(6092, settings->IsInsertRandomRotation());
    m_pCameraToolsBar->ToggleTool(6093, settings->IsInsertRandomScale());
  }
  m_pCameraToolsBar->Realize();

  m_auiManager.AddPane(m_pMainToolBar,
                       wxAuiPaneInfo().Name("tb1").ToolbarPane().Top().Floatable(false).Dockable(false));
  m_auiManager.AddPane(m_pToolWindowsBar, wxAuiPaneInfo().Name("Tools").ToolbarPane().Top().Floatable(true).Dockable(true));
  m_auiManager.AddPane(m_pGeometryToolsBar,
                       wxAuiPaneInfo().Name("GeometryTools").ToolbarPane().Top().Floatable(true).Dockable(true).Hide());
  m_auiManager.AddPane(m_pCameraToolsBar,
                       wxAuiPaneInfo().Name("CameraTools").ToolbarPane().Top().Floatable(true).Dockable(true).Hide());

  ShowModePane(editMode);
  BindCameraControls();
  UpdateLayout();
}

void MainWindow::OnToolRightClick(wxAuiToolBarEvent&) {}

void MainWindow::OnUndo(wxCommandEvent&) {
  if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->Undo();
}

void MainWindow::OnRedo(wxCommandEvent&) {
  if (CUndoManager* undo = CUndoManager::GetSingleton()) undo->Redo();
}

// The export entries call their exporter with no question of their own: the
// exporters check what they need and report in the log.
void MainWindow::OnExportLevel(wxCommandEvent&) {
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->ExportLevel();
}

void MainWindow::OnExportCollisions(wxCommandEvent&) {
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->ExportCollisions();
}

void MainWindow::OnExportNavMesh(wxCommandEvent&) { CNavMeshManager::GetInstance()->BuildNavMesh(); }

void MainWindow::OnExportDynamicOcclusion(wxCommandEvent&) {
  CDynamicOcclusionBuilder::GetInstance()->ExportDynamicOcclusion();
}

void MainWindow::OnExportObj(wxCommandEvent&) { CModelExporter::GetInstance()->ExportObj(); }

void MainWindow::OnExportBatchScene(wxCommandEvent&) {
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->ExportBatchStreaming();
}

void MainWindow::OnExportLibrary(wxCommandEvent&) {
  CSolution* solution = CSolution::GetSingleton();
  if (!solution) return;
  solution->ExportGameObjectsData(true);
  solution->ExportTemplateHeaders();
}

void MainWindow::OnToolOrMenu(wxCommandEvent& event) {
  const int id = event.GetId();
  if (id == 6059) {
    SetTransformMode(1);
  } else if (id >= 6060 && id <= 6063) {
    SetTransformMode(id - 6058);
    if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetAddLinkMode(false);
  } else if (id == 6064) {
    OpenAlignTool();
  } else if (id == 6071) {
    TogglePlay();
  } else if (id == 6072) {
    ToggleSelectMenu();
  } else if (id == 6073) {
    ToggleSelectOnRightClick();
  } else if (id >= 6074 && id <= 6083 && id != 6079) {
    OnToolWindow(id);
  } else if (id >= 6085 && id <= 6087) {
    SetEditMode(id - 6084);
  } else if (id >= 6088 && id <= 6098) {
    OnPlacementTool(id);
  } else if (id >= 6099 && id <= 6102) {
    SetGeometryTool(id - 6099);
  }
}

void MainWindow::OnKeyDown(wxKeyEvent& event) {
  const int command = FindShortcutCommand(0, event);
  // The menu accelerators of commands 8 to 27 run those.
  if (command < 0 || command >= GetShortcutCount() || IsMenuCommand(command)) {
    event.Skip();
    return;
  }
  OnKeyCommand(command);
}

// The toolkit gives the focused window a key first and the menu accelerators
// only what it leaves; a viewport would swallow the editor's keys. The frame
// takes them here first instead while a viewport has the focus.
void MainWindow::OnCharHook(wxKeyEvent& event) {
  event.Skip();
  const int command = FindShortcutCommand(0, event);
  if (command < 0 || command >= GetShortcutCount() ||
      !ShortcutsTakeKeyFrom(this, wxWindow::FindFocus(), event))
    return;
  event.Skip(false);
  if (!IsMenuCommand(command)) {
    OnKeyCommand(command);
    return;
  }
  // A disabled item's key does nothing.
  const int item = GetEnabledShortcutMenuItem(command);
  if (item < 0) return;
  wxCommandEvent choose(wxEVT_MENU, item);
  choose.SetEventObject(this);
  GetEventHandler()->ProcessEvent(choose);
}

void MainWindow::OnKeyCommand(int command) {
  CEditorProperties* settings = MenuSettings();
  if (settings == nullptr) return;
  const auto leaveLinkMode = [] {
    if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetAddLinkMode(false);
  };

  switch (command) {
    case 28:
    case 29:
    case 30:
    case 31:
    case 32:
    case 33: {
      // The item's new state shows or hides its pane as choosing it does.
      wxCommandEvent toggle(wxEVT_MENU, kFirstViewItem + command - kFirstViewCommand);
      toggle.SetInt(ToggleShortcutCheck(command) ? 1 : 0);
      OnTogglePane(toggle);
      return;
    }
    case 34:
    case 35:
    case 36: {
      const int mode = command - 33;
      if (settings->GetTransformMode() != mode) {
        ToggleMainTool(6058 + mode, true);
        SetTransformMode(mode);
        if (command != 34) leaveLinkMode();
      }
      break;
    }
    case 37: {
      // The "Uniform scale mode" key gives uniform scale, as the tool it
      // labels does; pressed in uniform scale it goes on to non-uniform
      // scale, which has no key by default.
      const int mode = settings->GetTransformMode() == 4 ? 5 : 4;
      ToggleMainTool(6058 + mode, true);
      SetTransformMode(mode);
      leaveLinkMode();
      break;
    }
    case 38:
      if (settings->GetTransformMode() != 5) {
        ToggleMainTool(6063, true);
        SetTransformMode(5);
      }
      break;
    case 39:
      OpenAlignTool();
      break;
    case 40:
    case 41:
    case 42:
      SetEditMode(command - 39);
      ToggleMainTool(6045 + command, true);
      break;
    case 43:
    case 44:
    case 45:
    case 46: {
      // Left, Perspective, Top, Front in the level windows' camera types.
      static constexpr int kViewTypes[] = {3, 0, 5, 1};
      if (CLevelWindow* active = CLevelWindow::GetActive()) active->SetCameraType(kViewTypes[command - 43]);
      break;
    }
    case 47:
      TogglePlay();
      return;
    case 48: {
      CLevelCanvas* canvas = GetActiveLevelCanvas();
      const bool hadFocus = canvas != nullptr && canvas->HasFocus();
      if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->ClearSelection();
      if (hadFocus) canvas->SetFocus();
      return;
    }
    case 57:
      ResetTools();
      break;
    case 58:
      ToggleSelectOnRightClick();
      break;
    case 59:
      ToggleSelectMenu();
      break;
    case 60:
      if (settings->GetEditMode() != 1) return;
      settings->ToggleInsertObjectTemplate();
      SetViewportCursors(settings->IsInsertObjectTemplate() ? 6 : 1);
      ToggleCameraTool(6088, settings->IsInsertObjectTemplate());
      if (settings->IsInsertObjectTemplate()) {
        settings->SetInsertObjectClone(false);
        ToggleCameraTool(6089, false);
      }
      break;
    case 61:
      if (settings->GetEditMode() != 1 || settings->GetTransformMode() != 1) return;
      settings->ToggleInsertObjectClone();
      SetViewportCursors(settings->IsInsertObjectClone() ? 6 : 1);
      ToggleCameraTool(6089, settings->IsInsertObjectClone());
      if (settings->IsInsertObjectClone()) {
        settings->SetInsertObjectTemplate(false);
        SelectBuiltinTool(false, 0);
        ToggleCameraTool(6088, false);
      }
      break;
    case 4:
      ConnectToDevice();
      return;
    case 0:
      CycleDisplayModes();
      return;
    case 6:
      CycleWindowResolution();
      return;
    case 62:
      OpenSelectedObjectScript();
      return;
    case 63:
      ToggleMeshInfoWindow();
      return;
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56: {
      // The level object tree's commands, on its selection.
      const CLevelManager* level = CLevelManager::GetSingleton();
      ObjectsExplorerTree* tree = level ? level->GetObjectsExplorer() : nullptr;
      if (tree == nullptr) return;
      if (command <= 50) {
        tree->DeleteSelection();
      } else if (command == 51) {
        tree->CloneSelection();
      } else if (command <= 53) {
        tree->CopySelection();
      } else if (command <= 55) {
        tree->PasteSelection();
      } else {
        wxCommandEvent none;
        tree->OnMenuCopyObjectId(none);
      }
      return;
    }
    case 2:
      StartLastUsedGame();
      return;
    case 1:
    case 3:
    case 5:
    case 7: {
      // The first to the fourth simulator.
      wxCommandEvent start(wxEVT_MENU, 6041 + (command - 1) / 2);
      OnStartSimulator(start);
      return;
    }
  }
  UpdateLayout();
}

