// The animation-selector library's canvas pane: its tool bar, the camera
// menu and the reference grid.
#include "Library_AnimationSelector/ASL_CanvasWindow.h"

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

#include "Library_AnimationSelector/ASL_Canvas.h"
#include "MainWindow/EditorProperties.h"
#include "Orvane/CustomSceneManager.h"
#include "Utils/BitmapResources.h"
#include "orvane/collada/CColladaCameraSceneNode.h"

// Puts a tool bar above the preview canvas and connects its grid switch and camera menu to the
// scene. The constructor builds the bar, then the canvas with its editor camera, and last the
// grid, which needs the canvas's scene. RebuildCameraMenu collects the cameras below a node into
// m_cameras and gives each a menu id by its position there; OnCameraMenu turns the id back into
// that position. List and menu must therefore be rebuilt together.
wxBEGIN_EVENT_TABLE(CASL_CanvasWindow, wxPanel)
  EVT_TOOL_RANGE(CASL_CanvasWindow::ID_TOOL_FIRST, CASL_CanvasWindow::ID_TOOL_LAST, CASL_CanvasWindow::OnToolCommand)
  EVT_MENU(CASL_CanvasWindow::ID_RESET_CAMERA, CASL_CanvasWindow::OnResetCamera)
  EVT_MENU_RANGE(CASL_CanvasWindow::ID_EDITOR_CAMERA, CASL_CanvasWindow::ID_CAMERA_LAST,
                 CASL_CanvasWindow::OnCameraMenu)
wxEND_EVENT_TABLE()

CASL_CanvasWindow::CASL_CanvasWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  m_pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, "toolbar");
  const wxBitmap grid = GetBitmapResource("grid");
  const wxBitmap camera = GetBitmapResource("cameramode");
  m_pToolBar->SetToolBitmapSize(grid.GetSize());
  m_pToolBar->AddTool(ID_SHOW_GRID, "Show Grid", grid, "Show Grid", wxITEM_CHECK);
  // Agrees with m_gridShown, which starts as true.
  m_pToolBar->ToggleTool(ID_SHOW_GRID, true);
  m_pToolBar->AddTool(ID_CAMERA, "Camera", camera, "Camera", wxITEM_DROPDOWN);
  m_pToolBar->SetDropdownMenu(ID_CAMERA, NewCameraMenu());
  // wxWidgets lays out the added tools only on Realize, so it follows the last AddTool.
  m_pToolBar->Realize();
  sizer->Add(m_pToolBar, 0, wxEXPAND);

  m_pCanvas = new CASL_Canvas(this, ID_CANVAS, wxDefaultPosition, wxDefaultSize, 0, "ASL Canvas");
  // Without a render device the canvas has no scene and nothing to draw.
  if (m_pCanvas->GetSceneManager() != nullptr) m_pCanvas->CreateControlCanvas();
  // Called even without a scene, where Init returns at once and leaves the canvas without a
  // camera.
  m_pCanvas->Init(0);
  sizer->Add(m_pCanvas, 1, wxEXPAND);
  SetSizer(sizer);

  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (CCustomSceneManager* scene = m_pCanvas->GetSceneManager())
    CreateGrid(settings != nullptr ? settings->GetUnit() : 1.0f, scene);
}

CASL_CanvasWindow::~CASL_CanvasWindow() {
  // The child windows are destroyed by the base class after this body, so the canvas and its scene
  // still exist while the grid is removed.
  RemoveGrid();
  m_cameras.clear();
}

wxMenu* CASL_CanvasWindow::NewCameraMenu() {
  auto* menu = new wxMenu();
  menu->AppendRadioItem(ID_EDITOR_CAMERA, "Editor Camera");
  return menu;
}

// The tool owns the menu, so a pointer from here is no longer valid after the next
// RebuildCameraMenu.
wxMenu* CASL_CanvasWindow::GetCameraMenu() const {
  wxToolBarToolBase* tool = m_pToolBar->FindById(ID_CAMERA);
  return tool != nullptr ? tool->GetDropdownMenu() : nullptr;
}

void CASL_CanvasWindow::Render() {
  if (m_pCanvas != nullptr) m_pCanvas->Render();
}

void CASL_CanvasWindow::RebuildCameraMenu(orvane::scene::ISceneNode* node) {
  wxMenu* menu = NewCameraMenu();
  if (node != nullptr) {
    m_cameras.clear();
    // Cameras are gathered type by type, so the menu is grouped by node type and doesn't follow
    // the order of the scene tree.
    for (const uint32_t type : {orvane::scene::ESNT_CAMERA, orvane::collada::ESNT_COLLADA_CAMERA,
                                orvane::scene::MakeNodeType('d', 'a', 'e', 'C')}) {
      std::vector<orvane::scene::ISceneNodePtr> found;
      node->collectNodesOfType(type, found);
      m_cameras.insert(m_cameras.end(), found.begin(), found.end());
    }
    // Ids past the last one would reach no handler: the first cameras only.
    if (m_cameras.size() > static_cast<size_t>(kMaxCameras)) m_cameras.resize(static_cast<size_t>(kMaxCameras));
    for (size_t i = 0; i < m_cameras.size(); ++i) {
      const orvane::scene::ISceneNode* camera = m_cameras[i].get();
      // The label falls back from the camera's own name to its parent's, then to a number counted
      // from one: a nameless third camera becomes "Camera #3".
      wxString label = wxString::FromUTF8(camera->getName());
      if (label.empty() && camera->getParent() != nullptr) label = wxString::FromUTF8(camera->getParent()->getName());
      if (label.empty()) label = wxString::Format("Camera #%zu", i + 1);
      // The first camera gets 8241 and the hundredth 8340, which is ID_CAMERA_LAST, the end of the
      // range in the event table.
      menu->AppendRadioItem(ID_EDITOR_CAMERA + 1 + static_cast<int>(i), label);
    }
  }
  menu->AppendSeparator();
  menu->Append(ID_RESET_CAMERA, "Reset Camera");
  // The tool deletes the menu it held.
  m_pToolBar->SetDropdownMenu(ID_CAMERA, menu);
  if (m_pCanvas != nullptr) {
    // The canvas holds its active camera as a raw pointer, so it is moved to the editor camera and
    // doesn't stay on one from the previous list.
    m_pCanvas->SetActiveCamera(nullptr);
    m_pCanvas->ResetCamera();
  }
}

void CASL_CanvasWindow::OnToolCommand(wxCommandEvent& event) {
  // The table sends the whole tool range here, the camera tool included; only the grid switch has
  // something to do.
  if (event.GetId() != ID_SHOW_GRID) return;
  m_gridShown = event.IsChecked();
  if (CGridSceneNode* node = GetGrid()) node->setVisible(m_gridShown);
  if (m_pCanvas != nullptr) m_pCanvas->RequestDraw();
}

void CASL_CanvasWindow::OnResetCamera(wxCommandEvent&) {
  if (m_pCanvas != nullptr) m_pCanvas->ResetCamera();
}

void CASL_CanvasWindow::OnCameraMenu(wxCommandEvent& event) {
  if (m_pCanvas == nullptr) return;
  const int id = event.GetId();
  if (id == ID_EDITOR_CAMERA) {
    m_pCanvas->SetActiveCamera(nullptr);
    return;
  }
  // Reverses the numbering of RebuildCameraMenu: 8241 gives index 0 and 8243 gives index 2.
  const int index = id - ID_EDITOR_CAMERA - 1;
  // The event table accepts ids up to the last one whatever the number of cameras, so the index is
  // checked against the list.
  if (index < 0 || index >= static_cast<int>(m_cameras.size())) return;
  // Every node of the camera types is a camera node.
  auto* camera = dynamic_cast<orvane::scene::CCameraSceneNode*>(m_cameras[static_cast<size_t>(index)].get());
  if (camera != nullptr) m_pCanvas->SetActiveCamera(orvane::scene::CCameraSceneNodePtr(camera));
}
