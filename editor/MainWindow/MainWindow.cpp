// The main frame's construction and teardown: the four viewports in the
// splitter, the docked panes, the status bar, the layout the settings keep,
// and the View menu kept in step with the panes.
#include "MainWindow/MainWindow.h"

#include <wx/eventfilter.h>
#include <wx/menu.h>

#include "Application.h"
#include "CinematicEditor/CINED_Window.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "GameObjects/GameObjectsManager.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LevelWindow/SnapDialog.h"
#include "LogManager/LogManager.h"
#include "LogManager/LogWindow.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/CurveEditorInspector.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/GameObjectsWindow.h"
#include "MainWindow/LevelObjectsWindow.h"
#include "MainWindow/MainStatusBar.h"
#include "MainWindow/ObjectPropertiesWindow.h"
#include "MainWindow/PanelSliderCamera.h"
#include "Orvane/MainOrvaneDevice.h"
#include "ShortcutManager.h"
#include "Solution/SolutionWindow.h"
#include "TerrainBuilder/TerrainBuilderWindow.h"
#include "WxEx/wxFourWaySplitter.h"
#include "tbx/core/assert.h"

namespace {

CMainApp* GetMainApp() { return dynamic_cast<CMainApp*>(wxApp::GetInstance()); }

bool AppIsBatchMode() {
  CMainApp* app = GetMainApp();
  return app != nullptr && app->IsBatchMode();
}

// The View menu items 6019..6024 and the panes they show, in item order.
struct SViewItem {
  int id;
  const char* pane;
};
constexpr SViewItem kViewItems[] = {
    {6019, "Level Objects"},     {6020, "Solution Browser"}, {6021, "Game Objects"},
    {6022, "Object Properties"}, {6023, "Console"},          {6024, "Curve Editor"},
};

}  // namespace

MainWindow::MainWindow(const wxString& title) : MainWindow(title, AppIsBatchMode()) {}

MainWindow::MainWindow(const wxString& title, bool batchMode)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 768), wxDEFAULT_FRAME_STYLE, "frame"),
      m_batchMode(batchMode),
      m_auiManager(nullptr, wxAUI_MGR_DEFAULT) {
  BuildFrame();
}

void MainWindow::BuildFrame() {
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings) {
    Move(settings->GetMainWindowPosition());
    SetSize(settings->GetMainWindowSize());
  }

  // The docking manager takes the frame before the first pane, so every pane
  // is added the same way.
  m_auiManager.SetManagedWindow(this);
  m_pSplitter = new wxFourWaySplitter(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D, "splitter");
  m_auiManager.AddPane(m_pSplitter, wxAuiPaneInfo().Name("CenterCanvas").CenterPane());

  SViewSettings defaults;
  const SViewSettings* records[4] = {&defaults, &defaults, &defaults, &defaults};
  if (settings) {
    records[0] = &settings->GetFirstWindow();
    records[1] = &settings->GetSecondWindow();
    records[2] = &settings->GetThirdWindow();
    records[3] = &settings->GetFourthWindow();
  }
  for (int i = 0; i < CLevelWindow::kViewportCount; ++i) {
    const int id = CLevelWindow::kFirstBaseId + i * CLevelWindow::kBaseIdStep;
    CLevelWindow* window = new CLevelWindow(m_pSplitter, id, *records[i], id, wxDefaultPosition, wxDefaultSize,
                                            wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    m_pSplitter->SetWindow(i, window);
    AddLevelWindow(window);
    // The canvases edit the selection through the main window's gizmos.
    window->GetCanvas()->SetControlsInterface(this);
  }
  // -1 shows all four; 0..3 lets that viewport fill the centre.
  const int expanded = settings ? settings->GetMaximizedWindow() : -1;
  m_pSplitter->SetExpanded(expanded >= 0 && expanded < 4 ? expanded : -1);
  for (int i = 0; i < 4; ++i) GetLevelWindow(i)->SetMaximizeBitmap(m_pSplitter->GetExpanded() == i);

  m_pLevelObjects = new CLevelObjectsWindow(this, kLevelObjectsPaneId);
  AddDockedPane(m_pLevelObjects, "Level Objects", wxSize(160, 400), wxAUI_DOCK_LEFT, 0);
  m_pSolutionWindow = new CSolutionWindow(this, kSolutionBrowserPaneId);
  AddDockedPane(m_pSolutionWindow, "Solution Browser", wxSize(160, 200), wxAUI_DOCK_LEFT, 0);
  m_pGameObjectsWindow = new CGameObjectsWindow(this, kGameObjectsPaneId, wxTAB_TRAVERSAL, &m_pGameObjTree);
  AddDockedPane(m_pGameObjectsWindow, "Game Objects", wxSize(160, 300), wxAUI_DOCK_RIGHT, 0);

  if (!m_batchMode) {
    m_pCurveEditor = new CurveEditorFrame(this, kCurveEditorPaneId);
    AddDockedPane(m_pCurveEditor, "Curve Editor", wxSize(160, 300), wxAUI_DOCK_RIGHT, 0);
    m_pCurveEditor->GetCanvas()->SetFps(1.0f);
    m_pCurveEditor->GetCanvas()->UpdateGrid();
    m_pCurveInspector = new CCurveEditorInspector(m_pCurveEditor);
    if (CSelectionManager* selection = CSelectionManager::GetSingleton())
      selection->AddInspector(m_pCurveInspector);

    m_pObjectProperties = new CObjectPropertiesWindow(this, kObjectPropertiesPaneId);
    AddDockedPane(m_pObjectProperties, "Object Properties", wxSize(160, 300), wxAUI_DOCK_RIGHT, 0);
    m_pLogWindow = new CLogWindow(this, kConsolePaneId);
    AddDockedPane(m_pLogWindow, "Console", wxSize(400, 60), wxAUI_DOCK_BOTTOM, 2);
    m_pTerrainBuilder = new CTerrainBuilderWindow(this, kTerrainBuilderPaneId);
    AddDockedPane(m_pTerrainBuilder, "Terrain Builder", wxSize(160, 600), wxAUI_DOCK_LEFT, 0);

    // The snap manager and the two dialogs the status bar opens live as long
    // as the frame; the dialogs stay hidden until asked for.
    if (wxStatusBar* previous = GetStatusBar()) {
      SetStatusBar(nullptr);
      delete previous;
    }
    GetSnapManager();
    m_pSnapDialog = new CSnapDialog(this, wxID_ANY, "Snap");
    m_pCameraPropertiesDialog = new CCameraPropertiesDialog(this);
    m_pStatusBar = new CMainStatusBar(this);
    SetStatusBar(m_pStatusBar);
    CreateMenuBar();
    CreateToolBars();
    CreateSatelliteWindows();

    m_auiManager.SetFlags(m_auiManager.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE);
    m_auiManager.Update();
    if (CLogManager* log = CLogManager::GetSingleton()) log->SetLogWindow(m_pLogWindow->GetTextCtrl());

    if (settings && !settings->GetEditorPerspectiveString().empty())
      m_auiManager.LoadPerspective(settings->GetEditorPerspectiveString(), true);
    SyncViewMenu();
  } else {
    m_auiManager.Update();
  }

  TBX_ASSERT(m_pGameObjTree);
  if (CGameObjectsManager* gameObjects = CGameObjectsManager::GetSingleton())
    gameObjects->SetGameObjTree(m_pGameObjTree);
  m_lastTickMs = 0;
  m_hasTicked = false;
  if (!m_batchMode) StartServer();

  StartFrameClocks();
  Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
  Bind(wxEVT_SIZE, &MainWindow::OnSize, this);
  Bind(wxEVT_AUI_PANE_CLOSE, &MainWindow::OnPaneClose, this);
  Bind(wxEVT_MENU, &MainWindow::OnTogglePane, this, kFirstViewItem, kLastViewItem);
}

MainWindow::~MainWindow() {
  StopFrameClocks();
  if (CLogManager* log = CLogManager::GetSingleton())
    if (m_pLogWindow) log->SetLogWindow(nullptr);
  if (CMainApp* app = GetMainApp()) app->ClearMainWindow();

  StopLiveLink();
  if (CGameObjectsManager* gameObjects = CGameObjectsManager::GetSingleton()) gameObjects->SetGameObjTree(nullptr);
  CloseToolWindows();
  if (m_pCinematicEditor) {
    m_pCinematicEditor->SetClosing(true);
    // The dialog has no parent to take it along: it goes now, with its
    // manager, while the level it edits is still there.
    delete m_pCinematicEditor;
    m_pCinematicEditor = nullptr;
  }
  if (m_pCurveInspector) {
    if (CSelectionManager::Exists()) CSelectionManager::GetSingleton()->RemoveInspector(m_pCurveInspector);
    delete m_pCurveInspector;
    m_pCurveInspector = nullptr;
  }
  RemoveGrid();

  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    if (!m_batchMode) settings->SetEditorPerspectiveString(m_auiManager.SavePerspective());
    settings->SetMainWindowPosition(GetPosition());
    settings->SetMainWindowSize(GetSize());
    settings->SetMaximizedWindow(m_pSplitter->GetExpanded());
    // Each record by its own setter: GCC's bounds check misreads an array of
    // member-function pointers (a false "index out of bounds" that ends a
    // sanitized run).
    if (CLevelWindow* window = GetLevelWindow(0)) settings->SetFirstWindow(window->GetSettings());
    if (CLevelWindow* window = GetLevelWindow(1)) settings->SetSecondWindow(window->GetSettings());
    if (CLevelWindow* window = GetLevelWindow(2)) settings->SetThirdWindow(window->GetSettings());
    if (CLevelWindow* window = GetLevelWindow(3)) settings->SetFourthWindow(window->GetSettings());
  }

  // The gizmos' models are engine meshes: they go first. Then the engine's
  // GL objects go before the viewports; the shared context stays current on
  // the device's own surface, not on a canvas's window that goes below (the
  // device draws no more once released).
  DestroyControls();
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton()) device->ReleaseGraphics();

  ClearLevelWindows();
  m_auiManager.DetachPane(m_pSplitter);
  for (int i = 0; i < 4; ++i) {
    wxWindow* window = m_pSplitter->GetWindow(i);
    m_pSplitter->SetWindow(i, nullptr);
    delete window;
  }
  delete m_pSplitter;
  m_pSplitter = nullptr;
  m_auiManager.UnInit();
  // The shortcut table must not keep the menus and tools that go with the frame.
  ClearShortcutRegistrations();
  delete m_pFarPlaneViewer;
  delete m_pFovViewer;
}

void MainWindow::AddDockedPane(wxWindow* window, const wxString& name, const wxSize& bestSize, int direction,
                               int row) {
  m_auiManager.AddPane(window, wxAuiPaneInfo()
                                   .Name(name)
                                   .Caption(name)
                                   .BestSize(bestSize)
                                   .Direction(direction)
                                   .Row(row)
                                   .Dockable(true)
                                   .DestroyOnClose(false)
                                   .PinButton(true));
}

CLevelWindow* MainWindow::GetLevelWindow(int index) const {
  if (m_pSplitter == nullptr || index < 0 || index > 3) return nullptr;
  return static_cast<CLevelWindow*>(m_pSplitter->GetWindow(index));
}

int MainWindow::InitViewports() {
  for (int i = 0; i < 4; ++i) {
    CLevelWindow* window = GetLevelWindow(i);
    if (window == nullptr || window->IsCanvasInitialized()) continue;
    const int status = window->InitCanvas();
    // The first canvas makes the device; each further try would repeat the
    // whole start-up on another canvas, so the others wait for a working one.
    if (i == 0 && status != 0) {
      EditorLogError(wxString::Format("The render device cannot be created (%d): models will not load.", status));
      return status;
    }
  }
  // The grid lives in the engine device's scene, which the first canvas made,
  // and the gizmos load their models through the engine's file system.
  if (GetGrid() == nullptr) {
    CEditorProperties* settings = CEditorProperties::GetSingleton();
    CreateGrid(settings ? static_cast<float>(settings->GetGridCellSize()) : 1.0f);
  }
  CreateControls();
  RedrawViewports();
  return 0;
}

void MainWindow::OnSize(wxSizeEvent& event) {
  UpdateLayout();
  event.Skip();
}

void MainWindow::UpdateLayout() {
  CMainWindowServices::UpdateLayout();
  if (m_auiManager.GetManagedWindow()) m_auiManager.Update();
}

void MainWindow::SetStatusField(const wxString& text, int field) {
  CMainWindowServices::SetStatusField(text, field);
  if (m_pStatusBar && field >= 0 && field < m_pStatusBar->GetFieldsCount()) m_pStatusBar->SetStatusText(text, field);
}

void MainWindow::SelectCameraScheme(int scheme) {
  if (m_pStatusBar)
    m_pStatusBar->SetScheme(scheme);
  else
    CMainWindowServices::SelectCameraScheme(scheme);
}

void MainWindow::CheckViewItem(int id, bool checked) {
  wxMenuBar* menus = GetMenuBar();
  if (menus == nullptr) return;
  if (wxMenuItem* item = menus->FindItem(id); item && item->IsCheckable()) item->Check(checked);
}

void MainWindow::SyncViewMenu() {
  for (const SViewItem& item : kViewItems) {
    const wxAuiPaneInfo& pane = m_auiManager.GetPane(item.pane);
    CheckViewItem(item.id, pane.IsOk() && pane.IsShown());
  }
}

void MainWindow::OnPaneClose(wxAuiManagerEvent& event) {
  const wxAuiPaneInfo* pane = event.GetPane();
  if (pane) {
    // Only the six panes of the View menu have an item; the "Terrain
    // Builder" and the tool bars have none.
    for (const SViewItem& item : kViewItems) {
      if (pane->name == item.pane) {
        CheckViewItem(item.id, false);
        break;
      }
    }
  }
  event.Skip();
}

void MainWindow::OnTogglePane(wxCommandEvent& event) {
  for (const SViewItem& item : kViewItems) {
    if (item.id != event.GetId()) continue;
    wxAuiPaneInfo& pane = m_auiManager.GetPane(item.pane);
    if (pane.IsOk()) {
      pane.Show(event.IsChecked());
      m_auiManager.Update();
    }
    return;
  }
  event.Skip();
}
