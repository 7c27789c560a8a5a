// The game-objects library editor: its four panes, the preview object built
// from the selected template and written back into the library, the stored
// layout.
#include "GOLWindow/GOLWindow.h"

#include <cmath>

#include <wx/sizer.h>
#include <wx/treectrl.h>

#include "Camera/EditorCamera.h"
#include "GOLWindow/AnimationControllerPanel.h"
#include "GOLWindow/GOLCanvas.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLTreeWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_Canvas.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "MainWindow/MultiWindow.h"
#include "Orvane/CustomSceneManager.h"
#include "WxEx/PendingPanel.h"
#include "orvane/core/aabbox3d.h"
#include "platform/dialogs.h"

wxBEGIN_EVENT_TABLE(CGOLWindow, wxPanel)
  EVT_CLOSE(CGOLWindow::OnClose)
wxEND_EVENT_TABLE()

namespace {

// A docked side pane: kept when closed, pinnable, not closable.
wxAuiPaneInfo SidePane(const char* name, const wxSize& best) {
  return wxAuiPaneInfo().Name(name).Caption(name).BestSize(best).DestroyOnClose(false).PinButton(true).CloseButton(
      false);
}

}  // namespace

CGOLWindow::CGOLWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLIP_CHILDREN, "GOL Editor"),
      m_cameraPos(100.0f, 100.0f, 100.0f) {
  m_layout.SetManagedWindow(this);
  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings != nullptr) {
    Move(settings->GetGOLWindowPosition());
    SetSize(settings->GetGOLWindowSize());
    m_cameraPos = settings->GetGOLCameraPos();
  }

  m_pCanvasPane = new CGOLCanvas(this);
  // Without a render device the canvas has no scene and nothing to draw.
  if (m_pCanvasPane->GetSceneManager() != nullptr) m_pCanvasPane->CreateControlCanvas();
  m_pCanvasPane->Init(0);
  m_layout.AddPane(m_pCanvasPane, wxAuiPaneInfo().Name("Canvas").Caption("Canvas").BestSize(160, 600).CenterPane());

  m_pTreePane = new CGOLTreeWindow(this, kTreePaneId);
  m_layout.AddPane(m_pTreePane, SidePane("Objects", wxSize(160, 600)).Left());

  m_pPropertyPane = new CGOLPropertiesWindow(this, kPropertyPaneId);
  m_layout.AddPane(m_pPropertyPane, SidePane("Object Properties", wxSize(160, 300)).Right());

  m_pAnimationPane = new AnimationControllerPanel(this);
  m_layout.AddPane(m_pAnimationPane, SidePane("Animation Controller", wxSize(600, 300)).Bottom());

  m_layout.SetFlags(m_layout.GetFlags() | wxAUI_MGR_ALLOW_ACTIVE_PANE);
  m_layout.Update();
  if (settings != nullptr && !settings->GetGOLWindowPerspective().empty())
    m_layout.LoadPerspective(settings->GetGOLWindowPerspective(), true);
  if (CCustomSceneManager* scene = m_pCanvasPane->GetSceneManager())
    CreateGrid(settings != nullptr ? settings->GetUnit() : 1.0f, scene);
  if (CEditorCamera* camera = m_pCanvasPane->GetCamera()) camera->setPosition(m_cameraPos);
  Layout();
}

CGOLWindow::~CGOLWindow() {
  if (CEditorProperties* settings = CEditorProperties::GetSingleton()) {
    settings->SetGOLWindowPerspective(m_layout.SavePerspective());
    settings->SetGOLWindowPosition(GetPosition());
    settings->SetGOLWindowSize(GetSize());
    const CEditorCamera* camera = m_pCanvasPane ? m_pCanvasPane->GetCamera() : nullptr;
    settings->SetGOLCameraPos(camera ? camera->getPosition() : m_cameraPos);
  }
  // The tree pane goes first: its tree's last selection changes must not
  // reach a half-gone editor.
  if (CGOLTreeWindow* pane = m_pTreePane) {
    m_pTreePane = nullptr;
    m_layout.DetachPane(pane);
    pane->Destroy();
  }
  // The animation panel lets go of the preview before it goes, and the
  // preview leaves the canvas's scene before the scene goes.
  if (m_pAnimationPane != nullptr) m_pAnimationPane->SetObject(nullptr);
  if (m_pPropertyPane != nullptr) m_pPropertyPane->GetManager()->SetObject(nullptr);
  ForgetScriptObject(m_pPreviewObject);
  delete m_pPreviewObject;
  m_pPreviewObject = nullptr;
  RemoveGrid();
  if (CGOLCanvas* canvas = m_pCanvasPane) {
    m_pCanvasPane = nullptr;
    m_layout.DetachPane(canvas);
    canvas->Destroy();
  }
  m_layout.UnInit();
}

void CGOLWindow::LoadLibraryTree() {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager != nullptr) manager->LinkTemplates();
  if (m_pTreePane != nullptr) m_pTreePane->FillFromLibraryTree();
  if (manager != nullptr) manager->LinkTemplates();
}

void CGOLWindow::Tick(uint32_t elapsedMs) {
  m_advancedMs += elapsedMs;
  if (m_pAnimationPane != nullptr) m_pAnimationPane->Tick(static_cast<float>(elapsedMs));
  if (m_pCanvasPane != nullptr) m_pCanvasPane->AnimateAndRender(static_cast<int>(elapsedMs));
}

void CGOLWindow::AttachPreviewToCanvas() {
  CCustomSceneManager* scene = m_pCanvasPane ? m_pCanvasPane->GetSceneManager() : nullptr;
  orvane::scene::ISceneNode* node = m_pPreviewObject ? m_pPreviewObject->GetSceneNode() : nullptr;
  if (scene != nullptr && node != nullptr) scene->getRootSceneNode()->addChild(node);
  if (m_pCanvasPane != nullptr) m_pCanvasPane->RequestDraw();
}

void CGOLWindow::FocusPreview() {
  if (m_pPreviewObject == nullptr) return;
  orvane::core::aabbox3df box;
  m_pPreviewObject->GetBoundingBox(box);
  AimCameras(m_pPreviewObject->GetPosition(), box.getExtent().getLength());
}

void AimCameraAt(CEditorCamera* camera, const orvane::core::vector3df& point, float distance) {
  if (camera == nullptr) return;
  // A box that is not finite (or none) aims from the nearest distance.
  if (!(distance >= 5.0f) || !std::isfinite(distance)) distance = 5.0f;
  if (camera->isOrthogonal()) {
    orvane::core::vector3df direction = camera->getAbsolutePosition() - camera->getTarget();
    direction.normalize();
    camera->setPosition(point + direction * distance);
  } else {
    orvane::core::vector3df offset = camera->getAbsolutePosition() - point;
    if (offset.getLength() > distance) {
      offset.normalize();
      camera->setPosition(point + offset * distance);
    }
  }
  camera->setTarget(point);
}

void CGOLWindow::AimCameras(const orvane::core::vector3df& point, float distance) {
  if (m_pCanvasPane != nullptr) {
    AimCameraAt(m_pCanvasPane->GetCamera(), point, distance);
    m_pCanvasPane->RequestDraw();
  }
  // The states page previews the same object: its canvas follows.
  auto* frame = dynamic_cast<CMultiWindow*>(wxGetTopLevelParent(this));
  CAnimationSelectorLibraryWindow* states = frame != nullptr ? frame->GetStatesPage() : nullptr;
  if (CASL_Canvas* canvas = states != nullptr ? states->GetCanvas() : nullptr) {
    AimCameraAt(canvas->GetCamera(), point, distance);
    canvas->RequestDraw();
  }
}

GOLTree* CGOLWindow::GetTree() const { return m_pTreePane ? m_pTreePane->GetTree() : nullptr; }

void CGOLWindow::OnTreeSelChanged(wxTreeEvent&) {
  GOLTree* tree = GetTree();
  if (tree == nullptr) return;
  ApplyPreviewToTemplate(true);
  const wxTreeItemId item = tree->GetSelection();
  // The root and groups show no template; the old preview stays.
  if (!item.IsOk() || item == tree->GetRootItem() || tree->IsGroup(item)) {
    m_pPropertyPane->GetManager()->SetObject(nullptr);
    if (item.IsOk() && item != tree->GetRootItem() && m_pAnimationPane != nullptr) m_pAnimationPane->SetObject(nullptr);
    return;
  }
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  CGameObjectTemplate* libraryTemplate = manager ? manager->FindTemplate(tree->GetItemText(item)) : nullptr;
  auto* object = new CLevelObject(0, libraryTemplate, true, nullptr);
  if (CCustomSceneManager* scene = m_pCanvasPane ? m_pCanvasPane->GetSceneManager() : nullptr)
    if (orvane::scene::ISceneNode* node = object->GetSceneNode()) scene->getRootSceneNode()->addChild(node);
  object->RefreshNodeLabels();
  object->RefreshAnimationLabels();
  // The panel lets go of the old preview before it goes.
  if (m_pAnimationPane != nullptr) m_pAnimationPane->SetObject(nullptr);
  m_pPropertyPane->GetManager()->SetObject(object);
  ForgetScriptObject(m_pPreviewObject);
  delete m_pPreviewObject;
  m_pPreviewObject = object;
  if (m_pAnimationPane != nullptr) m_pAnimationPane->SetObject(object);
  FocusPreview();
  m_layout.Update();
}

void CGOLWindow::ApplyPreviewToTemplate(bool releaseStatesObject) {
  if (m_pPreviewObject == nullptr || m_skipNextApply) {
    m_skipNextApply = false;
    return;
  }
  // A template the library no longer has is left alone.
  m_pPreviewObject->WriteBackToLibraryTemplate();
  // The states editor may hold the preview, which is about to go, as its
  // library.
  if (CASL_LibraryManager* states = CASL_LibraryManager::GetSingleton()) {
    states->CommitStateSetObjects();
    if (releaseStatesObject) states->CloseLibrary(false);
  }
  ForgetScriptObject(m_pPreviewObject);
}

void CGOLWindow::RenameTemplate(const wxString& oldName, const wxString& newName) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager == nullptr) return;
  manager->RenameTemplate(oldName, newName);
  // A refused rename (the new name is taken) leaves the copy alone too.
  if (manager->FindTemplate(newName) == nullptr || manager->FindTemplate(oldName) != nullptr) return;
  CGameObjectTemplate* copy = m_pPreviewObject ? m_pPreviewObject->GetTemplate() : nullptr;
  if (copy == nullptr) return;
  copy->RenameChildTemplate(oldName, newName);
  // Only a copy of the renamed template takes the new name: another would
  // be written back into the wrong library template.
  if (copy->GetName() == oldName) copy->SetName(newName);
}

void CGOLWindow::ForgetScriptObject(CLevelObject* object) {
  if (object == nullptr) return;
  wxWindow* frame = wxGetTopLevelParent(this);
  if (auto* mainWindow = dynamic_cast<MainWindow*>(frame ? frame->GetParent() : nullptr))
    mainWindow->OnObjectDeleted(object);
}

void CGOLWindow::OnClose(wxCloseEvent& event) { event.Skip(); }

bool AskYesNo(const wxString& text, const wxString& caption) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = caption.utf8_string();
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Warning;
  request.buttons = platform::dialogs::Buttons::YesNo;
  request.defaultAnswer = platform::dialogs::Answer::No;
  return platform::dialogs::ShowMessageBox(request) == platform::dialogs::Answer::Yes;
}
