// The curve editor's floating key editor: the selected key's number, its time
// (in frames) and value, typed or stepped, and the in and out tangent types,
// changed through the tangent type popup.
#pragma once

#include <vector>

#include <wx/dialog.h>

class CurveEditorCanvas;
class CurveTrack;
class TangentTypePopup;
class wxButton;
class wxSpinButton;
class wxSpinEvent;
class wxStaticText;
class wxTextCtrl;
struct CurveKey;

enum KeyEditorControlId {
  ID_KEY_EDITOR_TIME_SPIN = 6000,
  ID_KEY_EDITOR_VALUE_SPIN = 6001,
  ID_KEY_EDITOR_TIME_TEXT = 6002,
  ID_KEY_EDITOR_VALUE_TEXT = 6003,
  ID_KEY_EDITOR_IN_TYPE = 6004,
  ID_KEY_EDITOR_OUT_TYPE = 6005,
};

class KeyEditorPopup : public wxDialog {
 public:
  // One spin step of time (time units) or value.
  static constexpr float kStep = 0.01f;

  // Created hidden; the canvas is the parent and tracks its track list.
  KeyEditorPopup(const wxString& name, CurveEditorCanvas* canvas, std::vector<CurveTrack*>* tracks);
  ~KeyEditorPopup() override;

  // Fills the fields from the selection of the tracks.
  void Update() override;
  // "STEP", "LINEAR" or "BEZIER"; other types leave the label.
  static void SetTangentTypeLabel(wxButton* button, int type);
  // Takes the canvas's track list again.
  void SetTracks(std::vector<CurveTrack*>* tracks) { m_tracks = tracks; }
  // The tangent popup forgets the tangents it listed and closes: the tracks
  // they came from may be gone.
  void ForgetKeys();

  void OnClose(wxCloseEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnMove(wxMoveEvent& event);
  void OnTimeSpinUp(wxSpinEvent& event);
  void OnTimeSpinDown(wxSpinEvent& event);
  void OnValueSpinUp(wxSpinEvent& event);
  void OnValueSpinDown(wxSpinEvent& event);
  void OnTimeEnter(wxCommandEvent& event);
  void OnValueEnter(wxCommandEvent& event);
  void OnInTangentType(wxCommandEvent& event);
  void OnOutTangentType(wxCommandEvent& event);
  // Select the key before or after the current one in its track.
  void OnPrevKey(wxCommandEvent& event);
  void OnNextKey(wxCommandEvent& event);

  TangentTypePopup* m_tangentPopup = nullptr;
  wxButton* m_prevKeyButton = nullptr;
  wxButton* m_nextKeyButton = nullptr;
  wxStaticText* m_keyNoLabel = nullptr;
  wxStaticText* m_timeLabel = nullptr;
  wxTextCtrl* m_timeText = nullptr;
  wxSpinButton* m_timeSpin = nullptr;
  wxStaticText* m_valueLabel = nullptr;
  wxTextCtrl* m_valueText = nullptr;
  wxSpinButton* m_valueSpin = nullptr;
  wxStaticText* m_inTangentLabel = nullptr;
  wxButton* m_inTangentTypeButton = nullptr;
  wxStaticText* m_outTangentLabel = nullptr;
  wxButton* m_outTangentTypeButton = nullptr;
  int m_lastX = 0;
  int m_lastY = 0;
  std::vector<CurveTrack*>* m_tracks;  // the canvas's list, not owned
  CurveEditorCanvas* m_canvas;         // not owned; the parent

 private:
  // The number of selected keys, the last track with a selection and the
  // first key of its selection.
  int CountSelected(CurveTrack*& current, CurveKey*& key) const;
  // The whole text as a finite float, or false.
  static bool ReadNumber(const wxTextCtrl* field, float& number);
  // Gives the key of the track the time, keeping the track in time order.
  static void SetKeyTime(CurveTrack& track, CurveKey* key, float time);
  void StepTime(float step);
  void StepValue(float step);
  // Sets the single selected key from both fields; false when it changed nothing.
  bool ApplyTypedKey(CurveTrack* track, CurveKey* key);
  template <class Event>
  void Notify(wxEventType type);
  void OpenTangentPopup(bool left);
  void SelectNeighbour(int direction);

  wxDECLARE_EVENT_TABLE();
};
