// The animation list and playback panel of the animation-selector library
// editor.
#include "Library_AnimationSelector/ASL_AnimationWindow.h"

#include <cmath>
#include <limits>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "LevelWindow/OrvaneCanvas.h"
#include "Library_AnimationSelector/ASL_AnimationsModel.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_SelectItemDialog.h"

// A player's float length that is not finite or beyond the 32-bit range
// would not survive the conversion.
int CASL_AnimationWindow::TimelineLengthOf(float length) {
  // The bound cast to float rounds up to 2147483648, so the test has to be >= for that value to be
  // turned away too; the largest length let through is 2147483520. A NaN is caught by the finite
  // test, since both comparisons would be false for it.
  if (!std::isfinite(length) || length < 0.0f || length >= static_cast<float>(std::numeric_limits<int>::max()))
    return 0;
  return static_cast<int>(length);
}

// Builds the list side and the tracks side, then connects the handlers, and registers with the
// library manager only when the model is one. The model is kept as a plain pointer that this
// window never deletes, so it has to outlive every handler call.
CASL_AnimationWindow::CASL_AnimationWindow(CASL_AnimationsModel* model, wxWindow* parent, wxWindowID id,
                                           long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style), m_pModel(model) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);

  auto* left = new wxPanel(this);
  left->SetMinSize(wxSize(300, -1));
  auto* setBox = new wxStaticBoxSizer(wxVERTICAL, left, "Animation Set");
  // Controls laid out by a static box sizer are made children of its box, not of the surrounding
  // panel; the tracks side does the same.
  wxWindow* setParent = setBox->GetStaticBox();
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_pAdd = new wxButton(setParent, wxID_ANY, "Add");
  m_pDelete = new wxButton(setParent, wxID_ANY, "Delete");
  buttons->Add(m_pAdd, 1, wxALL, 2);
  buttons->Add(m_pDelete, 1, wxALL, 2);
  setBox->Add(buttons, 0, wxEXPAND);
  m_pList = new wxListBox(setParent, ID_LIST);
  setBox->Add(m_pList, 1, wxEXPAND | wxALL, 2);
  auto* speedRow = new wxBoxSizer(wxHORIZONTAL);
  speedRow->Add(new wxStaticText(setParent, wxID_ANY, "Animation Speed"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  // The slider works in tenths: its range of -50 to 50 stands for speeds of -5.0 to 5.0, and the
  // starting 10 for a speed of 1.0.
  m_pSpeed = new wxSlider(setParent, wxID_ANY, 10, kSpeedMin, kSpeedMax, wxDefaultPosition, wxDefaultSize,
                          wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL);
  m_pSpeed->SetTickFreq(10);
  m_pSpeed->SetMinSize(wxSize(200, -1));
  speedRow->Add(m_pSpeed, 1, wxEXPAND | wxALL, 2);
  setBox->Add(speedRow, 0, wxEXPAND);
  left->SetSizer(setBox);

  auto* right = new wxPanel(this);
  m_pTracksSizer = new wxStaticBoxSizer(wxVERTICAL, right, "Tracks");
  wxWindow* tracksParent = m_pTracksSizer->GetStaticBox();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_pPause = new wxButton(tracksParent, wxID_ANY, "Pause");
  m_pLoop = new wxButton(tracksParent, wxID_ANY, "Loop Off");
  m_pSlowMotion = new wxButton(tracksParent, wxID_ANY, "SlowMo On");
  m_pLength = new wxStaticText(tracksParent, wxID_ANY, wxEmptyString);
  m_pTime = new wxStaticText(tracksParent, wxID_ANY, wxEmptyString);
  m_pSlowMotionTime = new wxStaticText(tracksParent, wxID_ANY, wxEmptyString);
  row->Add(m_pPause, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(m_pLoop, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
  row->Add(m_pSlowMotion, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
  row->Add(m_pLength, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
  row->Add(m_pTime, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
  row->Add(m_pSlowMotionTime, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 20);
  m_pTracksSizer->Add(row, 0, wxEXPAND | wxALL, 2);
  // The manager is the timeline's model too.
  auto* manager = dynamic_cast<CASL_LibraryManager*>(model);
  m_pTimeline = new CAnimationTracksViewCtrl(manager, tracksParent);
  m_pTimeline->SetParentTrackType("AnimatedObject");
  m_pTracksSizer->Add(m_pTimeline, 1, wxEXPAND);
  right->SetSizer(m_pTracksSizer);

  main->Add(left, 0, wxEXPAND | wxALL, 2);
  main->Add(right, 1, wxEXPAND | wxALL, 2);
  SetSizer(main);
  // Nothing is listed yet; FillAnimations or SelectAnimation turns the button on once there is an
  // animation to delete.
  m_pDelete->Enable(false);

  m_pList->Bind(wxEVT_LISTBOX, &CASL_AnimationWindow::OnAnimationSelected, this);
  m_pAdd->Bind(wxEVT_BUTTON, &CASL_AnimationWindow::OnAddAnimation, this);
  m_pDelete->Bind(wxEVT_BUTTON, &CASL_AnimationWindow::OnDeleteAnimation, this);
  m_pSpeed->Bind(wxEVT_SLIDER, &CASL_AnimationWindow::OnSpeedChanged, this);
  m_pPause->Bind(wxEVT_BUTTON, &CASL_AnimationWindow::OnPauseButton, this);
  m_pLoop->Bind(wxEVT_BUTTON, &CASL_AnimationWindow::OnLoopButton, this);
  m_pSlowMotion->Bind(wxEVT_BUTTON, &CASL_AnimationWindow::OnSlowMotionButton, this);
  // Registered last, when every control that the window's public methods touch has been created.
  if (manager != nullptr) manager->BindAnimationWindow(this);
}

// The manager may have gone before its window's children: only the one that
// still exists is told.
CASL_AnimationWindow::~CASL_AnimationWindow() {
  if (CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton()) manager->ForgetAnimationWindow(this);
}

// Rounds to the nearest tenth, halves upwards: 1.25 gives 13 and -1.25 gives -12. Plain truncation
// would turn 0.7f, which is stored slightly below 0.7, into 6 instead of 7.
int CASL_AnimationWindow::SliderValueOf(float speed) {
  return static_cast<int>(std::floor(static_cast<double>(speed) * 10.0 + 0.5));
}

// ---- For the library manager ----

void CASL_AnimationWindow::ClearAnimations() {
  // Only the list and its buttons change here; the model, the texts and the timeline stay as they
  // are.
  m_pList->Clear();
  m_pAdd->Enable(false);
  m_pDelete->Enable(false);
}

// Rebuilds the list in the model's order, so that a row number is also the animation's index in
// the model. The other methods pass rows straight to the model and rely on this.
void CASL_AnimationWindow::FillAnimations() {
  m_pList->Clear();
  m_pDelete->Enable(false);
  m_pAdd->Enable(true);
  const int count = m_pModel->GetAnimationCount();
  // With no animations only Add stays enabled, and no selection is made.
  if (count <= 0) return;
  m_pDelete->Enable(true);
  wxString name;
  for (int i = 0; i < count; ++i) {
    m_pModel->GetAnimationName(i, name);
    m_pList->Append(name);
  }
  m_pList->SetSelection(0);
  // Setting a list box selection from code sends no wxEVT_LISTBOX, so the model and the timeline
  // have to be brought along by this call.
  SelectAnimation(0);
}

// The common path for a changed selection, whether from the user, a refill, an addition or a
// deletion. A negative index means no selection. The model is told first because the length and
// speed read further down are those of its selected animation.
void CASL_AnimationWindow::SelectAnimation(int index) {
  m_pModel->SelectAnimation(index);
  CAnimationTracksColumnRenderer* renderer = m_pTimeline->GetEventsRenderer();
  if (index < 0) {
    if (renderer != nullptr) renderer->ResetLength(0);
    m_pLength->SetLabel(wxEmptyString);
    m_pTime->SetLabel(wxEmptyString);
    m_pSlowMotionTime->SetLabel(wxEmptyString);
    m_pDelete->Enable(false);
    return;
  }
  const int length = TimelineLengthOf(m_pModel->GetSelectedAnimationLength());
  if (renderer != nullptr) renderer->ResetLength(length);
  m_pTimeline->UpdateLayout();
  m_pLength->SetLabel(wxString::Format("Length: %d", length));
  m_pDelete->Enable(true);
  Relayout();
  // SetValue sends no slider event, so showing a speed does not write the rounded value back: 1.23
  // shows as 12, and OnSpeedChanged runs only when the user moves the slider.
  m_pSpeed->SetValue(SliderValueOf(m_pModel->GetSelectedAnimationSpeed()));
}

void CASL_AnimationWindow::SetTime(int time) {
  CAnimationTracksColumnRenderer* renderer = m_pTimeline->GetEventsRenderer();
  if (renderer == nullptr) return;
  const bool moved = renderer->SetCursorTime(time);
  // The time is read back from the renderer because the cursor may have been clamped and differ
  // from the requested time.
  m_pTime->SetLabel(wxString::Format("Time: %d", renderer->GetCursorTime()));
  Relayout();
  // The timeline is repainted only when the cursor really moved.
  if (moved) m_pTimeline->Refresh();
}

int CASL_AnimationWindow::GetTime() const {
  const CAnimationTracksColumnRenderer* renderer = m_pTimeline->GetEventsRenderer();
  return renderer != nullptr ? renderer->GetCursorTime() : 0;
}

bool CASL_AnimationWindow::IsTimelineDragging() const {
  const CAnimationTracksColumnRenderer* renderer = m_pTimeline->GetEventsRenderer();
  return renderer != nullptr && renderer->IsMouseBusy();
}

void CASL_AnimationWindow::SetSlowMotionRealTime(int value) {
  m_pSlowMotionTime->SetLabel(wxString::Format("Slow Motion Real Time: %d", value));
  Relayout();
}

// The texts' row lies in the tracks box of its own panel: a longer text
// needs that box laid out again too.
void CASL_AnimationWindow::Relayout() {
  Layout();
  m_pTracksSizer->Layout();
}

// ---- Handlers ----

void CASL_AnimationWindow::OnAnimationSelected(wxCommandEvent& event) { SelectAnimation(event.GetSelection()); }

void CASL_AnimationWindow::OnAddAnimation(wxCommandEvent&) {
  // No canvas renders behind the dialog.
  COrvaneCanvas::SetRenderingEnabled(false);
  wxArrayString names;
  m_pModel->GetAnimationNames(names);
  CASL_SelectItemDialog dialog(this, "Add Animation", names);
  // A cancelled dialog or an empty choice changes nothing, but still reaches the line below that
  // turns rendering on again.
  if (dialog.ShowModal() == wxID_OK && !dialog.GetChosenItem().empty()) {
    const wxString name = dialog.GetChosenItem();
    m_pModel->AddAnimation(name);
    const int row = m_pList->Append(name);
    m_pList->SetSelection(row);
    SelectAnimation(row);
  }
  COrvaneCanvas::SetRenderingEnabled(true);
}

// Removes the same row from the model and the list to keep their indices matched, then selects the
// row before it. Deleting row 2 selects row 1; deleting row 0 selects the new row 0; deleting the
// last remaining animation passes -1, which empties the texts.
void CASL_AnimationWindow::OnDeleteAnimation(wxCommandEvent&) {
  const int row = m_pList->GetSelection();
  if (row == wxNOT_FOUND) return;
  m_pModel->DeleteAnimation(row);
  m_pList->Delete(static_cast<unsigned>(row));
  int selection = -1;
  if (m_pList->GetCount() > 0) {
    selection = row > 0 ? row - 1 : 0;
    m_pList->SetSelection(selection);
  }
  SelectAnimation(selection);
}

void CASL_AnimationWindow::OnSpeedChanged(wxCommandEvent&) {
  // Inverse of SliderValueOf: 15 becomes 1.5. Dividing by 10.0 rather than 10 keeps the tenths.
  m_pModel->SetSelectedAnimationSpeed(static_cast<float>(m_pSpeed->GetValue() / 10.0));
}

void CASL_AnimationWindow::OnPauseButton(wxCommandEvent&) {
  // The state is read before the switch, and the label names what the next click will do: after
  // resuming from a pause it says "Pause". The loop and slow-motion buttons follow the same
  // pattern.
  const bool paused = m_pModel->IsPaused();
  m_pModel->SetPaused(!paused);
  m_pPause->SetLabel(paused ? "Pause" : "Play");
}

void CASL_AnimationWindow::OnLoopButton(wxCommandEvent&) {
  const bool looping = m_pModel->IsLooping();
  m_pModel->SetLooping(!looping);
  m_pLoop->SetLabel(looping ? "Loop On" : "Loop Off");
}

void CASL_AnimationWindow::OnSlowMotionButton(wxCommandEvent&) {
  const bool slowMotion = m_pModel->IsSlowMotion();
  m_pModel->SetSlowMotion(!slowMotion);
  m_pSlowMotion->SetLabel(slowMotion ? "SloMo On" : "SloMo Off");
}
