// The animation-set page: its preview canvas, node tree, clip list and menus.
#include "MainWindow/AnimSetEditorWindow.h"

#include <algorithm>
#include <cmath>

#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include "Camera/EditorCamera.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/AnimSetEditor.h"
#include "MainWindow/CameraProperties.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Memory/Memory.h"
#include "Orvane/CustomColladaFactory.h"
#include "Orvane/CustomSceneManager.h"
#include "Orvane/MainOrvaneDevice.h"
#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/core/dimension2d.h"
#include "orvane/core/orvaneMath.h"
#include "platform/dialogs.h"

namespace {

// 75 degrees across a 480 x 320 screen's width is 50 degrees of its height.
constexpr double kPreviewFovDegrees = 75.0 * 320.0 / 480.0;

// Walks the hierarchy depth first, adding a node's name before it descends. A root with children a
// (holding b) and c gives root, a, b, c.
void CollectNames(const orvane::scene::ISceneNode* node, std::vector<std::string>& names) {
  names.emplace_back(node->getName());
  for (const orvane::scene::ISceneNode& child : node->getChildren()) CollectNames(&child, names);
}

// Handed to the device's Draw as its callback; the preview adds nothing of its own there.
void NothingAfterTheScene(wxGLCanvas*) {}

}  // namespace

// ---------------------------------------------------------------- preview

CAnimPreview::CAnimPreview(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : COrvaneCanvas(parent, 0, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, name) {
  m_sceneManager = CreateOwnSceneManager();
}

// The order matters: the camera pointer goes first, then the preview's own reference to the shown
// node, and last the scene whose root holds both as children.
CAnimPreview::~CAnimPreview() {
  // The scene holds the camera; the base must not reach it afterwards.
  ClearCamera();
  m_node.reset();
  m_sceneManager.reset();
}

// Null both without a scene and for a scene manager of another class, so callers test this result
// before they use the custom scene.
CCustomSceneManager* CAnimPreview::GetSceneManager() const {
  return dynamic_cast<CCustomSceneManager*>(m_sceneManager.get());
}

// The old node leaves the scene before the path is looked at, so a failed load never leaves the
// previous mesh on view. m_played is a plain pointer to an animator the old node holds, which is
// why it is cleared before that node is let go.
void CAnimPreview::LoadMesh(const char* path) {
  m_played = nullptr;
  if (m_node) {
    m_node->remove();
    m_node.reset();
  }
  if (!m_sceneManager || path == nullptr || *path == '\0') return;
  boost::intrusive_ptr<orvane::collada::CRootSceneNode> root = LoadColladaScene(path);
  if (!root) return;
  m_node = root.get();
  m_sceneManager->getRootSceneNode()->addChild(m_node.get());
  RequestDraw();
}

// A null node just empties the preview. Without a scene the node is still kept, but it is attached
// to nothing.
void CAnimPreview::SetNode(const orvane::scene::ISceneNodePtr& node) {
  m_played = nullptr;
  if (m_node) m_node->remove();
  m_node = node;
  if (m_node && m_sceneManager) m_sceneManager->getRootSceneNode()->addChild(m_node.get());
  RequestDraw();
}

// Needs a shown node, so a mesh must be loaded before a clip is chosen. An animator that is no
// CSceneNodeAnimatorBase leaves m_played null and stays enabled for the scene's own pass.
void CAnimPreview::SetAnimator(const orvane::scene::ISceneNodeAnimatorPtr& animator) {
  if (!animator || !m_node) return;
  m_node->removeAnimators();
  m_node->addAnimator(animator);
  // The scene's pass hands an animator the frame's delta where a collada
  // animator takes the time into its timeline: Animate plays it instead,
  // from the start of the chosen clip, as the level objects' players do.
  m_played = dynamic_cast<orvane::collada::CSceneNodeAnimatorBase*>(animator.get());
  if (m_played != nullptr) {
    // Disabled so that the scene's update does not drive it as well; PlayAnimator calls
    // animateNode directly. The call below poses the mesh at the clip's start at once, without
    // waiting for the next frame step.
    animator->setEnabled(false);
    m_playedMs = 0.0;
    PlayAnimator();
  }
  RequestDraw();
}

// Turns the time played into a time on the timeline, wrapped into the clip. For a clip from 500 to
// 1500 and 2300 ms played, the length is 1000, the remainder 300 and the time 800. Without a
// timeline controller the played time is passed on as it is.
void CAnimPreview::PlayAnimator() {
  if (m_played == nullptr || !m_node) return;
  float time = static_cast<float>(m_playedMs);
  if (const orvane::collada::ITimelineControllerPtr& timeline = m_played->getTimelineController()) {
    // Round and round the clip.
    const double start = timeline->getStart();
    const double length = static_cast<double>(timeline->getEnd()) - start;
    // An empty clip (end not after start) holds at its start; the test also keeps fmod from a zero
    // divisor, which would give NaN.
    time = static_cast<float>(start + (length > 0.0 ? std::fmod(m_playedMs, length) : 0.0));
  }
  m_played->animateNode(m_node.get(), time);
}

void CAnimPreview::Redraw() { Render(); }

// Without a settings record the camera goes to (0, 8, 4). Init calls this once the camera is
// bound, so the position set here is the later one.
void CAnimPreview::PlaceCamera() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (m_camera == nullptr) return;
  m_camera->setPosition(settings ? orvane::core::vector3df(settings->GetGOLEditorCameraPosX(),
                                                           settings->GetGOLEditorCameraPosY(),
                                                           settings->GetGOLEditorCameraPosZ())
                                 : orvane::core::vector3df(0.0f, 8.0f, 4.0f));
}

// Does nothing without a scene, so m_camera gets no camera from here and Render and PlaceCamera
// return early.
void CAnimPreview::Init(int windowIndex) {
  if (!m_sceneManager) return;
  boost::intrusive_ptr<CEditorCamera> camera(EDITOR_NEW CEditorCamera());
  m_camera = camera.get();
  // The settings record pushes its values into the camera as it is bound;
  // the preview's own view and scheme hold until the user changes them.
  camera->BindProperties(GetCameraProperties());
  camera->setTarget(orvane::core::vector3df(0.0f, 0.0f, 0.0f));
  // The constant is in degrees and is turned into radians here: 50 degrees become about 0.873.
  camera->setFOV(static_cast<float>(kPreviewFovDegrees * orvane::core::DEGTORAD64));
  // The library canvases' navigation: drags by control scheme 5, Z up.
  camera->SetUpAxis(2);
  camera->SetNavigationStyle(CEditorCamera::kSchemeNavigation);
  camera->SetControlScheme(5);
  camera->setIsDebugObject(true);
  camera->SetMode(windowIndex);
  // Works through m_camera, so it must come after that pointer is set.
  PlaceCamera();
  // The scene keeps the camera alive.
  m_sceneManager->getRootSceneNode()->addChild(camera.get());
  m_sceneManager->setActiveCamera(camera.get());
}

// Null without a settings record; Init hands the result to the camera unchecked.
CCameraProperties* CAnimPreview::GetCameraProperties() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetCameraProperties(2) : nullptr;
}

// The video driver belongs to the one device singleton, so its size is set to this canvas's client
// area before each draw and each mouse event. Otherwise it could still have the size of whatever
// was drawn last.
void CAnimPreview::PrepareView() {
  const wxSize client = GetClientSize();
  if (CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton())
    if (orvane::video::IVideoDriver* driver = device->GetVideoDriver())
      driver->onResize(orvane::core::dimension2d<orvane::s32>(client.x, client.y));
  if (m_sceneManager && m_camera) m_sceneManager->setActiveCamera(m_camera);
}

void CAnimPreview::OnCanvasMouseEvent(const tbx::MouseEvent& event) {
  PrepareView();
  SendCameraEvent(event);
  RequestDraw();
}

void CAnimPreview::OnCanvasMouseMove(const tbx::MouseEvent&, bool) {}

void CAnimPreview::Render() {
  // No paint DC here: the frame step draws outside paint events; the base's
  // OnPaint opens the one a paint request needs.
  if (!IsRenderingEnabled() || !IsShownOnScreen()) return;
  CMainOrvaneDevice* device = CMainOrvaneDevice::GetSingleton();
  // A missing device, scene or camera skips the frame entirely: no buffer swap and no NoteDrawn.
  if (device == nullptr || !device->GetDevice() || !m_sceneManager || m_camera == nullptr) return;
  PrepareView();
  const orvane::video::SColor clear = BackgroundClearColour();
  device->Draw(this, m_sceneManager.get(), nullptr, &NothingAfterTheScene, clear);
  SwapBuffers();
  NoteDrawn();
}

// The scene is updated first and the played clip posed after it, so the clip's pose is the last
// one applied. m_animatedMs counts on even without a scene, while m_playedMs starts again with
// each animator SetAnimator takes to play.
void CAnimPreview::Animate(uint32_t elapsedMs) {
  m_animatedMs += elapsedMs;
  if (m_sceneManager) m_sceneManager->update(static_cast<float>(elapsedMs), false);
  if (m_played != nullptr) {
    m_playedMs += elapsedMs;
    PlayAnimator();
  }
}

std::vector<std::string> CAnimPreview::GetNodeNames() const {
  std::vector<std::string> names;
  if (m_node) CollectNames(m_node.get(), names);
  return names;
}

// ---------------------------------------------------------------- page

CAnimSetEditorWindow::CAnimSetEditorWindow(wxWindow* parent, int id, const wxString& name)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(1400, 800), wxTAB_TRAVERSAL, name) {
  m_preview = new CAnimPreview(this, 5, wxDefaultPosition, wxDefaultSize, 0, "GOL Editor");
  m_nodeTree = new wxTreeCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT, wxDefaultValidator, "treeCtrl");
  m_clipList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxLB_EXTENDED | wxLB_ALWAYS_SB | wxHSCROLL, wxDefaultValidator, "listBox");

  // The bar has no parent window yet, so the page keeps ownership and deletes it in its
  // destructor. The menus appended to it belong to the bar and go with it.
  m_menuBar = new wxMenuBar;
  m_animationsMenu = new wxMenu;
  // wxID_ANY lets wxWidgets choose a free id; it is read back because the Bind calls below need
  // the actual number.
  m_addId = m_animationsMenu->Append(wxID_ANY, "Add")->GetId();
  m_exportId = m_animationsMenu->Append(wxID_ANY, "Export")->GetId();
  m_meshMenu = new wxMenu;
  m_pickMeshId = m_meshMenu->Append(wxID_ANY, "Pick Mesh")->GetId();
  m_menuBar->Append(m_animationsMenu, "Animations");
  m_menuBar->Append(m_meshMenu, "Mesh");
  // The frame shows the bar, so its commands reach the frame.
  wxWindow* frame = wxGetTopLevelParent(this);
  wxEvtHandler* commands = frame != nullptr ? static_cast<wxEvtHandler*>(frame) : this;
  commands->Bind(wxEVT_MENU, &CAnimSetEditorWindow::OnAddAnimation, this, m_addId);
  commands->Bind(wxEVT_MENU, &CAnimSetEditorWindow::OnExport, this, m_exportId);
  commands->Bind(wxEVT_MENU, &CAnimSetEditorWindow::OnPickMesh, this, m_pickMeshId);
  m_clipList->Bind(wxEVT_LISTBOX, &CAnimSetEditorWindow::OnClipSelected, this);
  // A double click takes the same path as a selection, so it starts an already selected clip again
  // from its beginning.
  m_clipList->Bind(wxEVT_LISTBOX_DCLICK, &CAnimSetEditorWindow::OnClipSelected, this);

  // Without a render device the preview has no scene and nothing to draw.
  if (m_preview->GetSceneManager() != nullptr) m_preview->CreateControlCanvas();
  m_preview->Init(0);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (CCustomSceneManager* scene = m_preview->GetSceneManager())
    CreateGrid(settings != nullptr ? settings->GetUnit() : 1.0f, scene);
  // Comes after Init, so the stored position replaces the one PlaceCamera set. Without settings
  // the camera stays at PlaceCamera's default.
  if (CEditorProperties* stored = CEditorProperties::GetSingleton())
    if (CEditorCamera* camera = m_preview->GetCamera()) camera->setPosition(stored->GetGOLCameraPos());

  // The preview takes what the frame leaves beside the tree over the list.
  m_preview->SetMinSize(wxSize(300, 300));
  m_nodeTree->SetMinSize(wxSize(250, 150));
  m_clipList->SetMinSize(wxSize(250, 150));
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->AddGrowableCol(0, 1);
  grid->AddGrowableRow(0, 1);
  grid->Add(m_preview, 1, wxEXPAND);
  auto* column = new wxBoxSizer(wxVERTICAL);
  column->Add(m_nodeTree, 1, wxEXPAND);
  column->Add(m_clipList, 1, wxEXPAND);
  grid->Add(column, 0, wxEXPAND);
  SetSizer(grid);

  // The model must exist before RefreshNodeTree reads it, and so must the tree's root item: the
  // refresh only renames the root and fills in its children.
  m_editor = std::make_unique<CAnimSetEditor>();
  m_nodeTree->AddRoot("");
  RefreshNodeTree();
}

// The child windows are destroyed by the wxWindow base after this body, so the preview and its
// scene are still alive while the grid is removed.
CAnimSetEditorWindow::~CAnimSetEditorWindow() {
  // The grid leaves the preview's scene before the scene goes.
  RemoveGrid();
  // The frame gives the bar back before either goes.
  delete m_menuBar;
}

CLevelObject* CAnimSetEditorWindow::GetLevelObject() const { return m_editor->GetLevelObject(); }

// The unsigned difference is taken only when the clock has moved on. From 1000 to 1016 the step is
// 16 ms; a clock that reads 990 after 1000 gives 0 instead of a huge wrapped value.
void CAnimSetEditorWindow::Update() {
  const uint64_t now = MainWindow::GetFrameClockMs();
  const uint64_t elapsed = m_hasTicked && now > m_lastTick ? now - m_lastTick : 0;
  m_lastTick = now;
  m_hasTicked = true;
  m_preview->Animate(static_cast<uint32_t>(std::min<uint64_t>(elapsed, 0xFFFFFFFFu)));
  m_preview->Redraw();
  wxPanel::Update();
}

// With no object or no template the mesh path stays empty, which clears both the preview and the
// model's mesh. The preview and the model load the file separately: the first gives the picture,
// the second the node tree.
void CAnimSetEditorWindow::SetLevelObject(CLevelObject* object) {
  m_editor->SetLevelObject(object);
  wxString mesh;
  if (object != nullptr)
    if (const CGameObjectTemplate* tmpl = object->GetTemplate()) tmpl->GetSyncMeshFile(mesh);
  m_preview->LoadMesh(mesh.utf8_str());
  m_editor->SetMesh(mesh);
  RefreshNodeTree();
  RefreshClipList();
}

void CAnimSetEditorWindow::OnAddAnimation(wxCommandEvent&) {
  platform::dialogs::FileDialogRequest request;
  request.title = "Choose a file";
  request.filter = "*.bdae";
  request.owner = this;
  std::vector<std::string> paths;
  // A dialog that returns false leaves the files and the list untouched.
  if (!platform::dialogs::ShowFileDialog(request, paths)) return;
  // Every file chosen, in order.
  for (const std::string& path : paths) m_editor->AddAnimationFile(wxString::FromUTF8(path));
  RefreshClipList();
}

void CAnimSetEditorWindow::OnExport(wxCommandEvent&) {}

// The clip list is left alone because the animation files do not depend on the mesh. LoadMesh
// drops the played animator, so a clip has to be chosen again for the new mesh.
void CAnimSetEditorWindow::OnPickMesh(wxCommandEvent&) {
  platform::dialogs::FileDialogRequest request;
  request.title = "Choose a file";
  request.filter = "*.bdae";
  request.owner = this;
  std::string path;
  if (!platform::dialogs::ShowFileDialog(request, path)) return;
  m_editor->SetMesh(wxString::FromUTF8(path));
  m_preview->LoadMesh(path.c_str());
  RefreshNodeTree();
}

void CAnimSetEditorWindow::OnClipSelected(wxCommandEvent& event) {
  const wxString clip = event.GetString().empty() ? m_clipList->GetStringSelection() : event.GetString();
  // A clip the model cannot find gives a null animator, which SetAnimator ignores: the clip
  // playing before simply goes on.
  m_preview->SetAnimator(m_editor->CreateClipAnimator(clip));
}

// Reads the hierarchy from the model, not from the preview. The root item is kept and renamed, to
// an empty text when there is no mesh, and only its children are rebuilt.
void CAnimSetEditorWindow::RefreshNodeTree() {
  const SAnimSetNode tree = m_editor->GetNodeTree();
  const wxTreeItemId root = m_nodeTree->GetRootItem();
  m_nodeTree->DeleteChildren(root);
  m_nodeTree->SetItemText(root, wxString::FromUTF8(tree.name));
  AddNodeItems(root, tree);
  m_nodeTree->ExpandAll();
}

// Each appended item becomes the parent of its own node's children; a node without children ends
// the recursion.
void CAnimSetEditorWindow::AddNodeItems(const wxTreeItemId& item, const SAnimSetNode& node) {
  for (const SAnimSetNode& child : node.children)
    AddNodeItems(m_nodeTree->AppendItem(item, wxString::FromUTF8(child.name)), child);
}

// Set replaces all lines at once. The texts must stay exactly as GetClipNames gave them, since
// CreateClipAnimator finds a clip by its display name.
void CAnimSetEditorWindow::RefreshClipList() {
  wxArrayString names;
  for (const wxString& name : m_editor->GetClipNames()) names.Add(name);
  m_clipList->Set(names);
}
