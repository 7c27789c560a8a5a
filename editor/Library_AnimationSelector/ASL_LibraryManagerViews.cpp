// Where the animation-selector library manager reaches the panes of its
// library window: each call does nothing while the pane does not exist.
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include "AnimationEditors/AnimationSelectorLibraryWindow.h"
#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "GOLWindow/GOLWindow.h"
#include "Library_AnimationSelector/ASL_AnimationWindow.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_ListCtrlStates.h"
#include "Library_AnimationSelector/ASL_StatesTree.h"
#include "MainWindow/MultiWindow.h"

CASL_Canvas* CASL_LibraryManager::WindowCanvas() const { return nullptr; }

CCustomSceneManager* CASL_LibraryManager::CanvasScene() const { return nullptr; }

GOLTree* CASL_LibraryManager::GameObjectsWindowTree() const {
  wxWindow* frame = m_pWindow != nullptr ? wxGetTopLevelParent(m_pWindow) : nullptr;
  auto* editors = dynamic_cast<CMultiWindow*>(frame);
  return editors != nullptr && editors->GetGolPage() != nullptr ? editors->GetGolPage()->GetTree() : nullptr;
}

void CASL_LibraryManager::TimelineTakesTrackTypes() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->GetTimeline()->InitTrackTypes();
}
void CASL_LibraryManager::SetTriggersViewText(int, const wxString&) {}
void CASL_LibraryManager::TimelineRereadsEvent() {}
void CASL_LibraryManager::RebuildTimelineView() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->GetTimeline()->Rebuild();
}
void CASL_LibraryManager::RefillStatesView() {
  if (m_pStatesList != nullptr) m_pStatesList->Fill(wxEmptyString);
  if (m_pStatesTree != nullptr) m_pStatesTree->Fill();
}
void CASL_LibraryManager::ClearStatesView() {
  if (m_pStatesList != nullptr) m_pStatesList->Clear();
  if (m_pStatesTree != nullptr) m_pStatesTree->Clear();
}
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
void CASL_LibraryManager::RefillTriggersView() {}
void CASL_LibraryManager::ClearTriggersView() {}
void CASL_LibraryManager::RefreshTriggersGrid() {}
void CASL_LibraryManager::RepaintViews() {}
void CASL_LibraryManager::ShowStateProperties(CPropertiesContainer*) {}
void CASL_LibraryManager::ShowAnimationProperties(CPropertiesContainer*) {}
void CASL_LibraryManager::ShowEventProperties(CPropertiesContainer*) {}
void CASL_LibraryManager::ShowTriggerProperties(CPropertiesContainer*) {}
void CASL_LibraryManager::RefreshStatePropertiesGrid() {}
void CASL_LibraryManager::RefreshEventPropertiesGrid() {}
void CASL_LibraryManager::ShowDummiesView() {}
void CASL_LibraryManager::RebuildCameraMenu() {}
void CASL_LibraryManager::FocusAnimationPanel() {
  if (m_pAnimationWindow != nullptr) m_pAnimationWindow->SetFocus();
}
void CASL_LibraryManager::ShowAnimationTime(int time, int slowMotionRealTime) {
  if (m_pAnimationWindow == nullptr) return;
  m_pAnimationWindow->SetTime(time);
  m_pAnimationWindow->SetSlowMotionRealTime(slowMotionRealTime);
}
bool CASL_LibraryManager::ReadTimelineCursor(int& time) {
  time = m_pAnimationWindow != nullptr ? m_pAnimationWindow->GetTime() : 0;
  return m_pAnimationWindow != nullptr && m_pAnimationWindow->IsTimelineDragging();
}
void CASL_LibraryManager::ResetTimelineEdit() {
  if (m_pAnimationWindow != nullptr)
    if (CAnimationTracksColumnRenderer* renderer = m_pAnimationWindow->GetTimeline()->GetEventsRenderer())
      renderer->ResetEventEdit();
}
wxSizer* CASL_LibraryManager::GetTimelineSizer() {
  return m_pAnimationWindow != nullptr ? m_pAnimationWindow->GetTracksSizer() : nullptr;
}
