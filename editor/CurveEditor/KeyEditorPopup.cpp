// The key editor popup of the curve editor canvas.
#include "CurveEditor/KeyEditorPopup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/button.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "CurveEditor/CurveEditorCanvas.h"
#include "CurveEditor/CurveTrack.h"
#include "CurveEditor/TangentTypePopup.h"
#include "CurveEditor/wxCurveEditorEvent.h"

// Shows the selected keys of the tracks in a small dialog and writes edits back to them. The
// tracks' own selections are the shared state: handlers look them up again through CountSelected
// or a loop over m_tracks, so the dialog keeps no key pointer of its own. Update copies the
// selection into the controls, while the spin buttons and the Enter key change the keys and then
// refresh the canvas. Typed edits are wrapped in begin and end events sent to the canvas. Tangent
// types are changed by m_tangentPopup, whose entries do hold key pointers until ForgetKeys clears
// them or the next opening replaces them.
wxBEGIN_EVENT_TABLE(KeyEditorPopup, wxDialog)
  EVT_CLOSE(KeyEditorPopup::OnClose)
  EVT_SPIN_UP(ID_KEY_EDITOR_TIME_SPIN, KeyEditorPopup::OnTimeSpinUp)
  EVT_SPIN_DOWN(ID_KEY_EDITOR_TIME_SPIN, KeyEditorPopup::OnTimeSpinDown)
  EVT_SPIN_UP(ID_KEY_EDITOR_VALUE_SPIN, KeyEditorPopup::OnValueSpinUp)
  EVT_SPIN_DOWN(ID_KEY_EDITOR_VALUE_SPIN, KeyEditorPopup::OnValueSpinDown)
  EVT_TEXT_ENTER(ID_KEY_EDITOR_TIME_TEXT, KeyEditorPopup::OnTimeEnter)
  EVT_TEXT_ENTER(ID_KEY_EDITOR_VALUE_TEXT, KeyEditorPopup::OnValueEnter)
  EVT_BUTTON(ID_KEY_EDITOR_IN_TYPE, KeyEditorPopup::OnInTangentType)
  EVT_BUTTON(ID_KEY_EDITOR_OUT_TYPE, KeyEditorPopup::OnOutTangentType)
  EVT_LEFT_DOWN(KeyEditorPopup::OnLeftDown)
  EVT_MOVE(KeyEditorPopup::OnMove)
wxEND_EVENT_TABLE()

KeyEditorPopup::KeyEditorPopup(const wxString& name, CurveEditorCanvas* canvas, std::vector<CurveTrack*>* tracks)
    : wxDialog(canvas, wxID_ANY, name, wxPoint(100, 100), wxSize(126, 158),
               wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, name),
      m_tracks(tracks),
      m_canvas(canvas) {
  m_prevKeyButton = new wxButton(this, wxID_ANY, "<-", wxPoint(0, 0), wxSize(16, 16), 0, wxDefaultValidator,
                                 "PrevKey");
  m_nextKeyButton = new wxButton(this, wxID_ANY, "->", wxPoint(16, 0), wxSize(16, 16), 0, wxDefaultValidator,
                                 "NextKey");
  m_keyNoLabel = new wxStaticText(this, wxID_ANY, "KeyNo :", wxPoint(35, 0), wxSize(50, 16), 0, "KeyNo");
  m_timeLabel = new wxStaticText(this, wxID_ANY, "Time  :", wxPoint(0, 30), wxSize(40, 16), 0, "TimeLabel");
  m_valueLabel = new wxStaticText(this, wxID_ANY, "Value :", wxPoint(0, 48), wxSize(40, 16), 0, "ValueLabel");
  // Without wxTE_PROCESS_ENTER the field would not send the event that EVT_TEXT_ENTER listens for.
  m_timeText = new wxTextCtrl(this, ID_KEY_EDITOR_TIME_TEXT, wxEmptyString, wxPoint(40, 30), wxSize(45, 16),
                              wxTE_PROCESS_ENTER);
  m_valueText = new wxTextCtrl(this, ID_KEY_EDITOR_VALUE_TEXT, wxEmptyString, wxPoint(40, 48), wxSize(45, 16),
                               wxTE_PROCESS_ENTER);
  m_timeSpin = new wxSpinButton(this, ID_KEY_EDITOR_TIME_SPIN, wxPoint(85, 30), wxSize(16, 16), wxSP_VERTICAL,
                                "TimeEditSpin");
  m_valueSpin = new wxSpinButton(this, ID_KEY_EDITOR_VALUE_SPIN, wxPoint(85, 48), wxSize(16, 16), wxSP_VERTICAL,
                                 "ValueEditSpin");
  m_inTangentLabel = new wxStaticText(this, wxID_ANY, "In  :", wxPoint(0, 70), wxSize(20, 16), 0, "InTangentLabel");
  m_outTangentLabel =
      new wxStaticText(this, wxID_ANY, "Out :", wxPoint(80, 70), wxSize(20, 16), 0, "OutTangentLabel");
  m_inTangentTypeButton = new wxButton(this, ID_KEY_EDITOR_IN_TYPE, "IN_TYPE ", wxPoint(0, 90), wxSize(39, 39), 0,
                                       wxDefaultValidator, "InTangentType");
  m_outTangentTypeButton = new wxButton(this, ID_KEY_EDITOR_OUT_TYPE, "OUT_TYPE", wxPoint(80, 90),
                                        wxSize(39, 39), 0, wxDefaultValidator, "OutTangentType");
  // These two buttons are made with wxID_ANY, so they have no fixed id for the event table to name
  // and are bound here instead.
  m_prevKeyButton->Bind(wxEVT_BUTTON, &KeyEditorPopup::OnPrevKey, this);
  m_nextKeyButton->Bind(wxEVT_BUTTON, &KeyEditorPopup::OnNextKey, this);
  // The popup gets this dialog as its parent, which is how ApplyType later reaches Update and
  // m_canvas.
  m_tangentPopup = new TangentTypePopup(this);
  m_tangentPopup->Hide();
  Hide();
}

KeyEditorPopup::~KeyEditorPopup() {
  // A top-level child would otherwise be queued for a later deletion, after
  // this dialog is gone.
  delete m_tangentPopup;
  m_tangentPopup = nullptr;
}

// Call this when listed keys are about to go: the popup's entries are raw pointers that PlaceAt
// and ApplyType would still use. The dialog's own m_tracks is left alone; SetTracks replaces that.
void KeyEditorPopup::ForgetKeys() {
  if (m_tangentPopup == nullptr) return;
  m_tangentPopup->ForgetEntries();
  m_tangentPopup->HidePopup();
}

// The count covers all tracks, but the outputs describe one key only. Two selected keys in a first
// track and one in a second give 3, with the second track and its key. Only a count of 1 therefore
// identifies the whole selection; with 0 both outputs are null.
int KeyEditorPopup::CountSelected(CurveTrack*& current, CurveKey*& key) const {
  int count = 0;
  current = nullptr;
  key = nullptr;
  if (m_tracks == nullptr) return 0;
  for (CurveTrack* track : *m_tracks) {
    if (track == nullptr || track->m_selection.empty()) continue;
    count += static_cast<int>(track->m_selection.size());
    current = track;
    key = track->m_selection.front();
  }
  return count;
}

void KeyEditorPopup::SetTangentTypeLabel(wxButton* button, int type) {
  // The type itself is the index, so the names must stay in the order of the TANGENT_ values.
  static const char* const kNames[] = {"STEP", "LINEAR", "BEZIER"};
  if (button && type >= TANGENT_STEP && type <= TANGENT_BEZIER) button->SetLabel(kNames[type]);
}

// The constructor creates m_outTangentTypeButton after the other controls, so once it is set they
// all exist. The tangent popup is made later still and needs its own null test below.
void KeyEditorPopup::Update() {
  // The toolkit may ask for an update before the controls exist.
  if (m_outTangentTypeButton == nullptr) return;
  CurveTrack* track = nullptr;
  CurveKey* key = nullptr;
  const int count = CountSelected(track, key);
  wxWindow* const editing[] = {m_prevKeyButton, m_nextKeyButton, m_timeText,           m_valueText,
                               m_timeSpin,      m_valueSpin,     m_inTangentTypeButton, m_outTangentTypeButton};
  if (count == 1) {
    for (wxWindow* control : editing) control->Enable();
    // The number shown is the zero-based position in the track, so the first key reads "KeyNo :
    // 0".
    const auto at = std::find(track->m_keys.begin(), track->m_keys.end(), key);
    if (at != track->m_keys.end())
      m_keyNoLabel->SetLabel(wxString::Format("KeyNo : %d", static_cast<int>(at - track->m_keys.begin())));
    // Keys store time in time units and the field shows frames: 0.5 at an m_fps of 30 reads
    // "15.000". ApplyTypedKey divides by m_fps to get back.
    const float frames = key->m_time * m_canvas->m_fps;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(frames));
    // SetValue sends a text-changed event, but the event table listens only for Enter, so filling
    // the fields does not write to the key.
    m_timeText->SetValue(text);
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(key->m_value));
    m_valueText->SetValue(text);
    SetTangentTypeLabel(m_inTangentTypeButton, key->m_left.m_type);
    SetTangentTypeLabel(m_outTangentTypeButton, key->m_right.m_type);
  } else if (count > 1) {
    // Number, time and stepping to a neighbour make sense for a single key only, while value and
    // tangent types can be given to several at once. The type labels come from the one key
    // CountSelected returned, even if the others differ.
    m_keyNoLabel->SetLabel(wxEmptyString);
    for (wxWindow* control : {static_cast<wxWindow*>(m_prevKeyButton), static_cast<wxWindow*>(m_nextKeyButton),
                              static_cast<wxWindow*>(m_timeText), static_cast<wxWindow*>(m_timeSpin)})
      control->Disable();
    for (wxWindow* control : {static_cast<wxWindow*>(m_valueText), static_cast<wxWindow*>(m_valueSpin),
                              static_cast<wxWindow*>(m_inTangentTypeButton),
                              static_cast<wxWindow*>(m_outTangentTypeButton)})
      control->Enable();
    SetTangentTypeLabel(m_inTangentTypeButton, key->m_left.m_type);
    SetTangentTypeLabel(m_outTangentTypeButton, key->m_right.m_type);
  } else {
    m_keyNoLabel->SetLabel(wxEmptyString);
    m_timeText->SetValue(wxEmptyString);
    m_valueText->SetValue(wxEmptyString);
    for (wxWindow* control : editing) control->Disable();
    if (m_tangentPopup) m_tangentPopup->HidePopup();
  }
}

// Hiding in place of destroying keeps the dialog and its controls alive, so it can be shown again.
void KeyEditorPopup::OnClose(wxCloseEvent&) { Hide(); }

// Mouse events do not travel from a child window to its parent, so this runs for clicks on the
// dialog's own background, not on its controls.
void KeyEditorPopup::OnLeftDown(wxMouseEvent& event) {
  if (m_tangentPopup) m_tangentPopup->HidePopup();
  event.Skip();
}

// Carries the tangent popup along by the distance the dialog moved. If the dialog goes from (100,
// 100) to (130, 90), a popup at (200, 180) goes to (230, 170).
void KeyEditorPopup::OnMove(wxMoveEvent& event) {
  const wxPoint at = event.GetPosition();
  if (m_tangentPopup) {
    const wxPoint from = m_tangentPopup->GetScreenPosition();
    m_tangentPopup->SetSize(from.x + at.x - m_lastX, from.y + at.y - m_lastY, -1, -1);
  }
  // Stored after the shift above, which needs the previous position.
  m_lastX = at.x;
  m_lastY = at.y;
  event.Skip();
}

// The step is in time units, not frames: at an m_fps of 30, one step of 0.01 changes the shown
// time by 0.3. Stepping down stops at zero, so 0.005 becomes 0. Update then shows the time the key
// really got.
void KeyEditorPopup::StepTime(float step) {
  CurveTrack* track = nullptr;
  CurveKey* key = nullptr;
  if (CountSelected(track, key) > 0 && key != nullptr) SetKeyTime(*track, key, std::max(key->m_time + step, 0.0f));
  Update();
  m_canvas->Refresh(true);
}

// The spin button's own position is not read; only the direction counts, one kStep per event.
void KeyEditorPopup::OnTimeSpinUp(wxSpinEvent&) { StepTime(kStep); }
void KeyEditorPopup::OnTimeSpinDown(wxSpinEvent&) { StepTime(-kStep); }

// Goes through the tracks and not through CountSelected, so it also serves a selection of several
// keys, for which Update leaves the value spin enabled.
void KeyEditorPopup::StepValue(float step) {
  if (m_tracks)
    for (CurveTrack* track : *m_tracks)
      if (track) track->MoveSelectedKeys(0.0f, step);
  m_canvas->Refresh(true);
  Update();
}

void KeyEditorPopup::OnValueSpinUp(wxSpinEvent&) { StepValue(kStep); }
void KeyEditorPopup::OnValueSpinDown(wxSpinEvent&) { StepValue(-kStep); }

bool KeyEditorPopup::ReadNumber(const wxTextCtrl* field, float& number) {
  const std::string text = field->GetValue().ToStdString();
  // For an empty text strtod stops at the start, which is also the end, so the test below would
  // accept it as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Requires strtod to have used the whole text: "1.5x" is refused, and so are "inf" and "nan",
  // which strtod itself accepts. On failure number keeps its old value.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  // Numbers beyond a float's range are refused like "inf".
  const float narrowed = static_cast<float>(value);
  // 1e39, for example, is finite as a double but not as a float.
  if (!std::isfinite(narrowed)) return false;
  number = narrowed;
  return true;
}

// A typed or stepped time may carry the key past a neighbour. The key goes
// through the model's own moves where they apply, so the handles around it
// are rescaled as in a drag; beyond the first or the last key it is placed
// directly. Either way the keys end in time order and the track is rebuilt.
void KeyEditorPopup::SetKeyTime(CurveTrack& track, CurveKey* key, float time) {
  const auto at = std::find(track.m_keys.begin(), track.m_keys.end(), key);
  // A NaN time would also defeat the comparisons below and the sort by time.
  if (at == track.m_keys.end() || !std::isfinite(time)) return;
  const size_t i = static_cast<size_t>(at - track.m_keys.begin());
  // Cannot wrap below zero: the key was found, so the track has at least one.
  const size_t last = track.m_keys.size() - 1;
  // Taken before any move, because the moves change m_time and expect an offset.
  const float dt = time - key->m_time;
  const std::vector<CurveKey*>& keys = track.m_keys;
  bool moved = false;
  if (last == 0) {
    // A lone key has no handles to rescale.
  } else if (i == 0) {
    // With keys at 0, 1 and 2, moving the first to 0.5 goes through MoveFirstKey. A move to 1.5
    // passes its neighbour, so moved stays false, the time is set directly and SortKeys puts the
    // key second.
    if (time <= keys[1]->m_time) {
      track.MoveFirstKey(dt, 0.0f);
      moved = true;
    }
  } else if (i == last) {
    if (time >= keys[last - 1]->m_time) {
      track.MoveLastKey(dt, 0.0f);
      moved = true;
    }
  } else if (time >= keys.front()->m_time && time <= keys.back()->m_time) {
    // With keys at 0, 1, 2 and 3, taking the second to 2.5 passes the third, and i + 2 is still a
    // valid index. As time does not exceed the last key's, a passed neighbour cannot itself be the
    // last one.
    if (time > keys[i + 1]->m_time) {
      if (i + 2 <= last) track.MoveKeyPastNext(i, dt, 0.0f);
    } else if (time < keys[i - 1]->m_time) {
      if (i >= 2) track.MoveKeyPastPrevious(i, dt, 0.0f);
    } else {
      track.MoveInnerKey(i, dt, 0.0f);
    }
    moved = true;
  }
  // Covers the cases no move handled, and also rounding: the old time plus dt need not give
  // exactly the requested float.
  if (!moved || key->m_time != time) key->m_time = time;
  // Sorting comes first so that the rebuild works on the final order.
  track.SortKeys();
  track.Update();
}

// ProcessEvent runs the handlers before it returns, so a begin event has been handled before the
// keys change. The event carries the first track of the list, which need not be the edited one, or
// null when there is none.
template <class Event>
void KeyEditorPopup::Notify(wxEventType type) {
  Event event(type, 0);
  event.SetEventObject(this);
  event.m_track = m_tracks && !m_tracks->empty() ? m_tracks->front() : nullptr;
  m_canvas->GetEventHandler()->ProcessEvent(event);
}

// Enter in either field commits both. Both are parsed before the key is touched, so one unreadable
// field leaves time and value as they were. Negative frames become time 0.
bool KeyEditorPopup::ApplyTypedKey(CurveTrack* track, CurveKey* key) {
  float frames = 0.0f, value = 0.0f;
  if (!ReadNumber(m_timeText, frames) || !ReadNumber(m_valueText, value)) return false;
  const float time = std::max(frames / m_canvas->m_fps, 0.0f);
  // With an m_fps of zero, 5 frames give infinity and 0 frames give NaN; std::max lets both
  // through, so they are stopped here.
  if (!std::isfinite(time)) return false;
  // Set before SetKeyTime, whose closing track update then takes in the new value too.
  key->m_value = value;
  SetKeyTime(*track, key, time);
  return true;
}

// The end events are sent in reverse order of the begin events and also when nothing was changed,
// so listeners get matching pairs.
void KeyEditorPopup::OnTimeEnter(wxCommandEvent&) {
  Notify<wxCurveEditorModifBeginEvent>(wxEVT_CURVE_EDITOR_MODIF_BEGIN);
  Notify<wxCurveEditorKeyMoveBeginEvent>(wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN);
  CurveTrack* track = nullptr;
  CurveKey* key = nullptr;
  // Looked up after the begin events, so a listener that changes the selection leaves no outdated
  // pointers here.
  if (CountSelected(track, key) == 1) ApplyTypedKey(track, key);
  Notify<wxCurveEditorKeyMoveEndEvent>(wxEVT_CURVE_EDITOR_KEY_MOVE_END);
  Notify<wxCurveEditorModifEndEvent>(wxEVT_CURVE_EDITOR_MODIF_END);
  m_canvas->Refresh(true);
}

void KeyEditorPopup::OnValueEnter(wxCommandEvent&) {
  Notify<wxCurveEditorModifBeginEvent>(wxEVT_CURVE_EDITOR_MODIF_BEGIN);
  Notify<wxCurveEditorKeyMoveBeginEvent>(wxEVT_CURVE_EDITOR_KEY_MOVE_BEGIN);
  CurveTrack* track = nullptr;
  CurveKey* key = nullptr;
  const int count = CountSelected(track, key);
  if (count == 1) {
    ApplyTypedKey(track, key);
  } else if (count > 1) {
    // With several keys only the value field is read; the time field is disabled then. m_tracks
    // needs no null test, since a count above zero came from it.
    float value = 0.0f;
    if (ReadNumber(m_valueText, value))
      for (CurveTrack* each : *m_tracks)
        if (each && !each->m_selection.empty()) each->SetSelectedKeysValue(value);
  }
  Notify<wxCurveEditorKeyMoveEndEvent>(wxEVT_CURVE_EDITOR_KEY_MOVE_END);
  Notify<wxCurveEditorModifEndEvent>(wxEVT_CURVE_EDITOR_MODIF_END);
  m_canvas->Refresh(true);
}

// Rebuilds the popup's list from the current selection at each opening, then shows it over the
// button that was clicked. The entries must be filled before PlaceAt, which reads the first one's
// type.
void KeyEditorPopup::OpenTangentPopup(bool left) {
  if (m_tangentPopup == nullptr) return;
  m_tangentPopup->m_tracks = m_tracks;
  m_tangentPopup->m_entries.clear();
  if (m_tracks)
    for (CurveTrack* track : *m_tracks)
      if (track)
        for (CurveKey* key : track->m_selection)
          m_tangentPopup->m_entries.push_back({key, left ? &key->m_left : &key->m_right});
  // The buttons are disabled without a selection; a click that still comes opens nothing.
  if (m_tangentPopup->m_entries.empty()) return;
  m_tangentPopup->ShowForSide(left);
  wxButton* button = left ? m_inTangentTypeButton : m_outTangentTypeButton;
  // The popup is a top-level window, so it is placed in screen coordinates, not relative to this
  // dialog.
  m_tangentPopup->PlaceAt(button->GetScreenPosition());
}

void KeyEditorPopup::OnInTangentType(wxCommandEvent&) { OpenTangentPopup(true); }
void KeyEditorPopup::OnOutTangentType(wxCommandEvent&) { OpenTangentPopup(false); }

// Moves the selection within one track and stops at the ends without wrapping round.
void KeyEditorPopup::SelectNeighbour(int direction) {
  CurveTrack* track = nullptr;
  CurveKey* key = nullptr;
  if (CountSelected(track, key) != 1) return;
  const auto at = std::find(track->m_keys.begin(), track->m_keys.end(), key);
  if (at == track->m_keys.end()) return;
  // Signed on purpose: stepping back from key 0 gives -1, which the next test catches.
  const long index = (at - track->m_keys.begin()) + direction;
  if (index < 0 || index >= static_cast<long>(track->m_keys.size())) return;
  track->ClearSelection();
  CurveKey* neighbour = track->m_keys[static_cast<size_t>(index)];
  // The key's own flag and the track's list both record the selection and must be changed
  // together.
  neighbour->m_selected = KEY_SEL_KEY;
  track->m_selection.push_back(neighbour);
  Update();
  m_canvas->Refresh(true);
}

void KeyEditorPopup::OnPrevKey(wxCommandEvent&) { SelectNeighbour(-1); }
void KeyEditorPopup::OnNextKey(wxCommandEvent&) { SelectNeighbour(+1); }
