// The "Animations" page of the animation-selector library editor: the
// animations of the selected state with their add and delete buttons and the
// speed slider, the preview's pause, loop and slow-motion switches with the
// length, time and slow-motion texts, and the timeline of the selected
// animation's tracks. It mirrors the animations model; the library manager's
// frame step reads and moves the timeline's cursor through it.
#pragma once

#include <wx/panel.h>

class CASL_AnimationsModel;
class CAnimationTracksViewCtrl;
class wxButton;
class wxCommandEvent;
class wxListBox;
class wxSlider;
class wxStaticBoxSizer;
class wxStaticText;

class CASL_AnimationWindow : public wxPanel {
 public:
  enum : int { ID_PANEL = 6806, ID_LIST = 6798 };
  static constexpr int kSpeedMin = -50;
  static constexpr int kSpeedMax = 50;

  // The model is the library manager (its timeline model too).
  CASL_AnimationWindow(CASL_AnimationsModel* model, wxWindow* parent, wxWindowID id = ID_PANEL,
                       long style = wxTAB_TRAVERSAL);
  ~CASL_AnimationWindow() override;
  CASL_AnimationWindow(const CASL_AnimationWindow&) = delete;
  CASL_AnimationWindow& operator=(const CASL_AnimationWindow&) = delete;

  // ---- For the library manager ----
  void ClearAnimations();
  void FillAnimations();
  // Moves the cursor (clamped to the animation) and shows its time.
  void SetTime(int time);
  int GetTime() const;
  // Whether the user presses or drags in the timeline.
  bool IsTimelineDragging() const;
  void SetSlowMotionRealTime(int value);
  void SelectAnimation(int index);

  CAnimationTracksViewCtrl* GetTimeline() const { return m_pTimeline; }
  wxStaticBoxSizer* GetTracksSizer() const { return m_pTracksSizer; }
  wxListBox* GetList() const { return m_pList; }
  wxButton* GetAddButton() const { return m_pAdd; }
  wxButton* GetDeleteButton() const { return m_pDelete; }
  wxButton* GetPauseButton() const { return m_pPause; }
  wxButton* GetLoopButton() const { return m_pLoop; }
  wxButton* GetSlowMotionButton() const { return m_pSlowMotion; }
  wxSlider* GetSpeedSlider() const { return m_pSpeed; }
  wxStaticText* GetLengthText() const { return m_pLength; }
  wxStaticText* GetTimeText() const { return m_pTime; }
  wxStaticText* GetSlowMotionText() const { return m_pSlowMotionTime; }

  // The slider's value for a speed: the largest integer not above ten times
  // the speed plus a half.
  static int SliderValueOf(float speed);
  // The timeline's whole milliseconds of a player's length: truncated, 0 for
  // a length not finite, negative or past the 32-bit range.
  static int TimelineLengthOf(float length);

 private:
  void Relayout();
  void OnAnimationSelected(wxCommandEvent& event);
  void OnAddAnimation(wxCommandEvent& event);
  void OnDeleteAnimation(wxCommandEvent& event);
  void OnSpeedChanged(wxCommandEvent& event);
  void OnPauseButton(wxCommandEvent& event);
  void OnLoopButton(wxCommandEvent& event);
  void OnSlowMotionButton(wxCommandEvent& event);

  wxListBox* m_pList = nullptr;
  wxButton* m_pAdd = nullptr;
  wxButton* m_pDelete = nullptr;
  wxButton* m_pPause = nullptr;
  wxButton* m_pLoop = nullptr;
  wxButton* m_pSlowMotion = nullptr;
  wxSlider* m_pSpeed = nullptr;
  wxStaticText* m_pLength = nullptr;
  wxStaticText* m_pTime = nullptr;
  wxStaticText* m_pSlowMotionTime = nullptr;
  wxStaticBoxSizer* m_pTracksSizer = nullptr;
  CASL_AnimationsModel* m_pModel;
  CAnimationTracksViewCtrl* m_pTimeline = nullptr;
};
