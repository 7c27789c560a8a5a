// Where the animation-selector library manager reaches the panes of its
// library window: each call does nothing while the pane does not exist.
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "GOLWindow/GOLWindow.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_AnimationsTriggersWindow.h"
#include "Library_AnimationSelector/ASL_Canvas.h"
#include "Library_AnimationSelector/ASL_CanvasWindow.h"
#include "Library_AnimationSelector/ASL_DummiesWindow.h"
#include "Library_AnimationSelector/ASL_TriggersWindow.h"
#include "Library_AnimationSelector/AnimationSelectorLibraryWindow.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_ListCtrlStates.h"
#include "Library_AnimationSelector/ASL_ArrayPropertyGrid.h"
#include "Library_AnimationSelector/ASL_Config.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "Library_AnimationSelector/ASL_PropertiesWindow.h"
#include "Components/PropertiesContainer.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "MainWindow/MultiWindow.h"

namespace {

// Passes the manager's changes on to the panes that show them, and reads the timeline cursor back.
// The trigger, dummy and camera-menu calls find their pane through m_pWindow each time, whereas
// the state, animation and event property windows are pointers set by BindPropertiesWindows and
// dropped by ForgetPropertiesWindow. Property panes are updated in two ways: ShowElement gives the
// grid another container, while RereadPage and RefreshEventPropertiesGrid renew values of the one
// already shown.
CASL_TriggersWindow* TriggersPane(const CAnimationSelectorLibraryWindow* window) {
  const CASL_AnimationsTriggersWindow* notebook = window != nullptr ? window->GetNotebookPane() : nullptr;
  return notebook != nullptr ? notebook->GetTriggersWindow() : nullptr;
}

// The window, the notebook and the page are checked in turn, because each can be missing while the
// one above it exists.
CASL_DummiesWindow* DummiesPane(const CAnimationSelectorLibraryWindow* window) {
  const CASL_AnimationsTriggersWindow* notebook = window != nullptr ? window->GetNotebookPane() : nullptr;
  return notebook != nullptr ? notebook->GetDummiesWindow() : nullptr;
}

// Declared ahead because RefreshTriggersGrid uses it above its definition. Both unnamed namespaces
// are the same one within this source file.
void RereadPage(CASL_PropertiesWindow* window);

// The trigger properties sit inside the triggers pane, so they are looked up here and are not
// among the windows bound by BindPropertiesWindows.
CASL_PropertiesWindow* TriggerProperties(const CAnimationSelectorLibraryWindow* window) {
  const CASL_TriggersWindow* pane = TriggersPane(window);
  return pane != nullptr ? pane->GetPropertiesWindow() : nullptr;
}

}  // namespace

// Asks the window for its canvas, while CanvasScene relies on the manager's own m_pCanvas. The two
// are checked separately.
CASL_Canvas* CASL_LibraryManager::WindowCanvas() const {
  return m_pWindow != nullptr ? m_pWindow->GetCanvas() : nullptr;
}

CCustomSceneManager* CASL_LibraryManager::CanvasScene() const {
  return m_pCanvas != nullptr ? m_pCanvas->GetSceneManager() : nullptr;
}

// The tree belongs to another page of the top-level frame, not to the library window. When that
// frame is not a CMultiWindow the cast gives null, and so does the result.
GOLTree* CASL_LibraryManager::GameObjectsWindowTree() const {
  wxWindow* frame = m_pWindow != nullptr ? wxGetTopLevelParent(m_pWindow) : nullptr;
  auto* editors = dynamic_cast<CMultiWindow*>(frame);
  return editors != nullptr && editors->GetGolPage() != nullptr ? editors->GetGolPage()->GetTree() : nullptr;
}

void CASL_LibraryManager::TimelineTakesTrackTypes() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->GetTimeline()->InitTrackTypes();
}
void CASL_LibraryManager::SetTriggersViewText(int index, const wxString& text) {
  if (CASL_TriggersWindow* pane = TriggersPane(m_pWindow)) pane->SetTriggerText(index, text);
}
void CASL_LibraryManager::TimelineRereadsEvent() {
  if (m_pAnimationWindow == nullptr) return;
  CAnimationTracksViewCtrl* timeline = m_pAnimationWindow->GetTimeline();
  // The renderer's edit has to take the model's values before the repaint, or the timeline would
  // draw the old ones. The timeline is repainted even without a renderer.
  if (CAnimationTracksColumnRenderer* renderer = timeline->GetEventsRenderer()) renderer->SyncEditFromModel();
  timeline->Refresh();
}
void CASL_LibraryManager::RebuildTimelineView() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->GetTimeline()->Rebuild();
}
void CASL_LibraryManager::RefillStatesView() {
  // The empty filter lists every state. Filling also selects the first row, which can call
  // SelectState on the list's model, so the selected state may change before the tree is filled.
  if (m_pStatesList != nullptr) m_pStatesList->Fill(wxEmptyString);
  if (m_pStatesTree != nullptr) m_pStatesTree->Fill();
}
void CASL_LibraryManager::ClearStatesView() {
  if (m_pStatesList != nullptr) m_pStatesList->Clear();
  if (m_pStatesTree != nullptr) m_pStatesTree->Clear();
}
// Changes the displayed text only and leaves the state's stored name alone. The list and the tree
// each decide which of their entries is the selected one.
void CASL_LibraryManager::SetStatesViewSelectedText(const wxString& text) {
  if (m_pStatesList != nullptr) m_pStatesList->SetSelectedText(text);
  if (m_pStatesTree != nullptr) m_pStatesTree->SetSelectedText(text);
}
void CASL_LibraryManager::RefillAnimationsView() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->FillAnimations();
}
void CASL_LibraryManager::ClearAnimationsView() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->ClearAnimations();
}
void CASL_LibraryManager::RefillTriggersView() {
  if (CASL_TriggersWindow* pane = TriggersPane(m_pWindow)) pane->FillTriggers();
}
void CASL_LibraryManager::ClearTriggersView() {
  if (CASL_TriggersWindow* pane = TriggersPane(m_pWindow)) pane->ClearTriggers();
}
void CASL_LibraryManager::RefreshTriggersGrid() { RereadPage(TriggerProperties(m_pWindow)); }
void CASL_LibraryManager::RepaintViews() {
  if (m_pWindow != nullptr) m_pWindow->Refresh();
}
// The manager only keeps these pointers. Each may be null, and ShowElement and the refresh calls
// accept that.
void CASL_LibraryManager::BindPropertiesWindows(CASL_PropertiesWindow* state, CASL_PropertiesWindow* animation,
                                                CASL_PropertiesWindow* event) {
  m_pStateProperties = state;
  m_pAnimationProperties = animation;
  m_pEventProperties = event;
}
// For a window that is going away: a pointer kept here would dangle at the next show or refresh.
// The three tests are independent, so a window bound in more than one role is dropped from each.
void CASL_LibraryManager::ForgetPropertiesWindow(const CASL_PropertiesWindow* window) {
  if (m_pStateProperties == window) m_pStateProperties = nullptr;
  if (m_pAnimationProperties == window) m_pAnimationProperties = nullptr;
  if (m_pEventProperties == window) m_pEventProperties = nullptr;
}

namespace {

// Nothing shown (the library object as owner) or the element with the
// current set's object as owner.
void ShowElement(CASL_PropertiesWindow* window, CPropertiesContainer* element, CLevelObject* setObject,
                 CLevelObject* libraryObject) {
  if (window == nullptr) return;
  if (element == nullptr)
    window->GetGridManager()->ShowContainer(nullptr, libraryObject);
  else
    window->GetGridManager()->ShowContainer(element, setObject);
}

// Keeps the container and reads its values again. A grid without a current page is left alone.
void RereadPage(CASL_PropertiesWindow* window) {
  if (window == nullptr) return;
  if (CASL_ArrayPropertyGrid* page = window->GetGridManager()->GetCurrentPage()) page->RefreshValues();
}

}  // namespace

void CASL_LibraryManager::ShowStateProperties(CPropertiesContainer* state) {
  ShowElement(m_pStateProperties, state, GetStateSetObject(), m_pLibraryObject);
}
void CASL_LibraryManager::ShowAnimationProperties(CPropertiesContainer* animation) {
  ShowElement(m_pAnimationProperties, animation, GetStateSetObject(), m_pLibraryObject);
}
// SelectEvent passes null here to empty the pane. The deleting methods do so before they remove an
// element, so that the grid does not hold on to it.
void CASL_LibraryManager::ShowEventProperties(CPropertiesContainer* event) {
  ShowElement(m_pEventProperties, event, GetStateSetObject(), m_pLibraryObject);
}
void CASL_LibraryManager::ShowTriggerProperties(CPropertiesContainer* trigger) {
  ShowElement(TriggerProperties(m_pWindow), trigger, GetStateSetObject(), m_pLibraryObject);
}
void CASL_LibraryManager::RefreshStatePropertiesGrid() { RereadPage(m_pStateProperties); }
// Refreshes just the start and end rows, not the whole page as RereadPage does. The container is
// taken from the page itself, so the event on show is refreshed, and an empty page is left alone.
void CASL_LibraryManager::RefreshEventPropertiesGrid() {
  CASL_ArrayPropertyGrid* page =
      m_pEventProperties != nullptr ? m_pEventProperties->GetGridManager()->GetCurrentPage() : nullptr;
  CPropertiesContainer* event = page != nullptr ? page->GetContainer() : nullptr;
  if (event == nullptr) return;
  for (const char* key : {"TrackEventStart", "TrackEventEnd"}) {
    const wxString& name = asl::Config(key);
    // A key without a configured name, or one that the event has no property for, is skipped, and
    // the other one is still refreshed.
    if (CBaseProperty* property = !name.empty() ? event->FindProperty(name) : nullptr) page->RefreshGridProperty(property);
  }
}
void CASL_LibraryManager::ShowDummiesView() {
  CASL_DummiesWindow* pane = DummiesPane(m_pWindow);
  if (pane == nullptr) return;
  // Without dummies the grid is emptied, so that it does not go on showing those of the library
  // shown before.
  if (m_pDummies != nullptr)
    pane->ShowProperty(m_pLibraryObject, m_pDummies);
  else
    pane->GetPropertiesWindow()->GetGridManager()->ShowContainer(nullptr, m_pLibraryObject);
}
// The menu is built from the scene node of the library object. Without a library it is still
// rebuilt, with null, so entries of the former one do not stay.
void CASL_LibraryManager::RebuildCameraMenu() {
  if (m_pWindow == nullptr || m_pWindow->GetCanvasWindow() == nullptr) return;
  m_pWindow->GetCanvasWindow()->RebuildCameraMenu(m_pLibraryObject != nullptr ? m_pLibraryObject->GetSceneNode()
                                                                               : nullptr);
}
void CASL_LibraryManager::FocusAnimationPanel() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->SetFocus();
}
void CASL_LibraryManager::ShowAnimationTime(int time, int slowMotionRealTime) {
  if (m_pAnimationWindow == nullptr) return;
  m_pAnimationWindow->SetTime(time);
  m_pAnimationWindow->SetSlowMotionRealTime(slowMotionRealTime);
}
// The result tells whether the user is dragging in the timeline, not whether time is valid. Time
// is written in either case: the cursor's position, or 0 without an animation window.
bool CASL_LibraryManager::ReadTimelineCursor(int& time) {
  time = m_pAnimationWindow != nullptr ? m_pAnimationWindow->GetTime() : 0;
  return m_pAnimationWindow != nullptr && m_pAnimationWindow->IsTimelineDragging();
}
// Called after an event was removed, so that the renderer does not continue an edit begun on it.
void CASL_LibraryManager::ResetTimelineEdit() {
  if (m_pAnimationWindow != nullptr)
    if (CAnimationTracksColumnRenderer* renderer = m_pAnimationWindow->GetTimeline()->GetEventsRenderer())
      renderer->ResetEventEdit();
}
// Null without an animation window; the caller has to check before it adds anything to the sizer.
wxSizer* CASL_LibraryManager::GetTimelineSizer() {
  return m_pAnimationWindow != nullptr ? m_pAnimationWindow->GetTracksSizer() : nullptr;
}
