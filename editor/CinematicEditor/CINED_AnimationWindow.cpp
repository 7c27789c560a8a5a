// The cinematic editor's playback pane: its controls change the manager's
// play state and show it; the main window's frame step plays.
#include "CinematicEditor/CINED_AnimationWindow.h"

#include <cmath>
#include <cstdlib>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AnimationTracks/AnimationTracksColumnRenderer.h"
#include "AnimationTracks/AnimationTracksViewCtrl.h"
#include "CinematicEditor/CINED_Manager.h"

namespace {

// The length field's text as the C library reads a decimal: the leading
// integer, 0 when there is none, held to the 32-bit range.
int LengthOf(const wxString& text) {
  // Parsing stops at the first character that does not belong to the number, so "12ab" gives 12.
  // The value is held as a long long until the clamp, so "3000000000" becomes INT_MAX instead of
  // wrapping in the cast.
  const long long value = std::strtoll(text.utf8_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

}  // namespace

// The same manager is kept under two types: the play state goes through m_model and the two modes
// through m_manager. With a null manager both boxes start unchecked and the handlers of this pane
// do nothing.
CCINED_AnimationWindow::CCINED_AnimationWindow(wxWindow* parent, CCINED_Manager* manager, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, style, wxT("panel")), m_model(manager), m_manager(manager) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);

  auto* speedBox = new wxStaticBoxSizer(wxVERTICAL, this, wxT("Speed"));
  // The slider counts in tenths of the speed, so the starting position 10 stands for 1.0;
  // UpdateSpeedSlider multiplies by ten and OnSpeedSlider divides by it.
  m_speedSlider = new wxSlider(speedBox->GetStaticBox(), wxID_ANY, 10, kSliderMin, kSliderMax, wxDefaultPosition,
                               wxDefaultSize,
                               wxSL_VERTICAL | wxSL_INVERSE | wxSL_AUTOTICKS | wxSL_MIN_MAX_LABELS | wxSL_VALUE_LABEL);
  m_speedSlider->SetMinSize(wxSize(60, -1));
  m_speedSlider->SetTickFreq(10);
  speedBox->Add(m_speedSlider, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  auto* inner = new wxPanel(this, kTimelinePanelId);
  m_tracksSizer = new wxStaticBoxSizer(wxVERTICAL, inner, wxT("Tracks"));
  wxWindow* box = m_tracksSizer->GetStaticBox();
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_playButton = new wxButton(box, wxID_ANY, wxT("Play"));
  row->Add(m_playButton, 0, wxALIGN_CENTER_VERTICAL);
  row->Add(new wxStaticText(box, wxID_ANY, wxT("Length: ")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  m_lengthField = new wxTextCtrl(box, kLengthId, wxEmptyString, wxDefaultPosition, wxSize(100, -1),
                                 wxTE_RIGHT | wxTE_PROCESS_ENTER);
  row->Add(m_lengthField, 0, wxALIGN_CENTER_VERTICAL);
  m_editKeyFrames = new wxCheckBox(box, kEditKeyFramesId, wxT("Edit key frames"));
  m_editKeyFrames->SetValue(manager && manager->IsEditingKeyFrames());
  row->Add(m_editKeyFrames, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  m_cinematicCamera = new wxCheckBox(box, kCinematicCameraId, wxT("Cinematic camera"));
  m_cinematicCamera->SetValue(manager && manager->IsCinematicCamera());
  row->Add(m_cinematicCamera, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
  m_tracksSizer->Add(row, 0, wxEXPAND);

  m_timeline = new CAnimationTracksViewCtrl(manager, box);
  m_timeline->InitTrackTypes();
  m_timeline->SetParentTrackType(wxT("AnimatedObject"));
  m_tracksSizer->Add(m_timeline, 1, wxEXPAND);
  inner->SetSizer(m_tracksSizer);

  main->Add(speedBox, 0, wxEXPAND | wxALL, 3);
  main->Add(inner, 1, wxEXPAND | wxALL, 3);
  SetSizer(main);

  m_speedSlider->Bind(wxEVT_SLIDER, &CCINED_AnimationWindow::OnSpeedSlider, this);
  m_playButton->Bind(wxEVT_BUTTON, &CCINED_AnimationWindow::OnPlayPause, this);
  m_lengthField->Bind(wxEVT_TEXT_ENTER, &CCINED_AnimationWindow::OnLengthEntered, this);
  m_lengthField->Bind(wxEVT_KILL_FOCUS, &CCINED_AnimationWindow::OnLengthLeft, this);
  m_editKeyFrames->Bind(wxEVT_CHECKBOX, &CCINED_AnimationWindow::OnEditKeyFrames, this);
  m_cinematicCamera->Bind(wxEVT_CHECKBOX, &CCINED_AnimationWindow::OnCinematicCamera, this);
}

int CCINED_AnimationWindow::GetTime() const { return m_timeline->GetEventsRenderer()->GetCursorTime(); }

void CCINED_AnimationWindow::SetTime(int milliseconds) {
  m_timeline->GetEventsRenderer()->SetCursorTime(milliseconds);
  m_timeline->Refresh(false);
}

bool CCINED_AnimationWindow::IsTimelineBusy() const { return m_timeline->GetEventsRenderer()->IsMouseBusy(); }

void CCINED_AnimationWindow::UpdateSpeedSlider() {
  if (!m_model) return;
  const float speed = m_model->GetSpeed();
  // NaN or an infinity has no slider position, and converting NaN to an integer is undefined, so
  // the slider keeps its last value.
  if (!std::isfinite(speed)) return;
  // Rounded half up: a speed of 1.25 shows 13.
  const double scaled = std::floor(static_cast<double>(speed) * 10.0 + 0.5);
  // The clamp works on doubles ahead of the cast, so a huge speed cannot overflow the integer: a
  // speed of 7.5 scales to 75 and shows as 50, while the model keeps 7.5.
  const int value = static_cast<int>(std::clamp(scaled, static_cast<double>(kSliderMin), static_cast<double>(kSliderMax)));
  if (value != m_speedSlider->GetValue()) m_speedSlider->SetValue(value);
}

void CCINED_AnimationWindow::UpdateLengthText() {
  if (!m_model) return;
  const wxString text = m_lengthField->GetValue();
  // Numbers are compared, not texts, so a field reading "0500" is left alone while the length is
  // 500. An empty field would parse as 0, hence its own test: it is filled in even when the length
  // is 0. ChangeValue sends no text event.
  if (text.empty() || LengthOf(text) != m_model->GetLength())
    m_lengthField->ChangeValue(wxString::Format(wxT("%d"), m_model->GetLength()));
}

void CCINED_AnimationWindow::OnSpeedSlider(wxCommandEvent&) {
  // Position 13 gives 1.3. A speed set elsewhere between two tenths is kept exactly until the user
  // moves the slider.
  if (m_model) m_model->SetSpeed(static_cast<float>(m_speedSlider->GetValue()) / 10.0f);
}

void CCINED_AnimationWindow::OnPlayPause(wxCommandEvent&) {
  if (!m_model) return;
  // The branch follows the model's state, not the button's text. The label names what the next
  // click does, so it reads "Pause" while the cinematic plays.
  if (m_model->IsPaused()) {
    m_model->SetPaused(false);
    m_playButton->SetLabel(wxT("Pause"));
  } else {
    m_model->SetPaused(true);
    m_playButton->SetLabel(wxT("Play"));
  }
}

void CCINED_AnimationWindow::ApplyLength() {
  if (!m_model) return;
  // Text without a number gives 0, which is applied like any other length. The model and the
  // timeline's renderer are each handed the value, and the layout and zoom follow once both have
  // it.
  const int length = LengthOf(m_lengthField->GetValue());
  m_model->SetLength(length);
  CAnimationTracksColumnRenderer* events = m_timeline->GetEventsRenderer();
  events->SetLength(length);
  m_timeline->UpdateLayout();
  events->FitZoom();
}

void CCINED_AnimationWindow::OnLengthEntered(wxCommandEvent& event) {
  ApplyLength();
  event.Skip();
}

void CCINED_AnimationWindow::OnLengthLeft(wxFocusEvent& event) {
  ApplyLength();
  // A focus event has to be skipped so that the native text control still does its own handling of
  // the focus loss. Leaving the field applies the length again even if Enter has just done so.
  event.Skip();
}

void CCINED_AnimationWindow::OnEditKeyFrames(wxCommandEvent&) {
  // The box already shows its new state when the event arrives, so its value is passed on as it is
  // and no separate toggle state is kept here.
  if (m_manager) m_manager->SetEditKeyFrames(m_editKeyFrames->GetValue());
}

void CCINED_AnimationWindow::OnCinematicCamera(wxCommandEvent&) {
  if (m_manager) m_manager->SetCinematicCamera(m_cinematicCamera->GetValue());
}
