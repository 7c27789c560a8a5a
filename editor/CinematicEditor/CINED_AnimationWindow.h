// The cinematic editor's playback pane: the speed slider, the "Play"/"Pause"
// button, the length field, the key-frame and camera modes, and the timeline
// over the cinematic manager.
#pragma once

#include <wx/panel.h>

class CAnimationTracksViewCtrl;
class CCINED_AnimationsModel;
class CCINED_Manager;
class wxButton;
class wxCheckBox;
class wxFocusEvent;
class wxSlider;
class wxStaticBoxSizer;
class wxTextCtrl;

class CCINED_AnimationWindow : public wxPanel {
 public:
  static constexpr int kLengthId = 7091;
  static constexpr int kEditKeyFramesId = 7092;
  static constexpr int kCinematicCameraId = 7093;
  static constexpr int kTimelinePanelId = 7094;
  // The slider covers speeds -5.0 to 5.0 in steps of 0.1.
  static constexpr int kSliderMin = -50;
  static constexpr int kSliderMax = 50;

  CCINED_AnimationWindow(wxWindow* parent, CCINED_Manager* manager, wxWindowID id, long style = wxTAB_TRAVERSAL);

  // The timeline's cursor time; setting it redraws the timeline.
  int GetTime() const;
  void SetTime(int milliseconds);
  bool IsTimelineBusy() const;
  // The slider and the field follow the manager's speed and length.
  void UpdateSpeedSlider();
  void UpdateLengthText();

  CAnimationTracksViewCtrl* GetTimeline() const { return m_timeline; }
  wxStaticBoxSizer* GetTracksSizer() const { return m_tracksSizer; }
  wxButton* GetPlayButton() const { return m_playButton; }
  wxSlider* GetSpeedSlider() const { return m_speedSlider; }
  wxTextCtrl* GetLengthField() const { return m_lengthField; }
  wxCheckBox* GetEditKeyFramesBox() const { return m_editKeyFrames; }
  wxCheckBox* GetCinematicCameraBox() const { return m_cinematicCamera; }

 private:
  void OnSpeedSlider(wxCommandEvent& event);
  void OnPlayPause(wxCommandEvent& event);
  void OnLengthEntered(wxCommandEvent& event);
  void OnLengthLeft(wxFocusEvent& event);
  void ApplyLength();
  void OnEditKeyFrames(wxCommandEvent& event);
  void OnCinematicCamera(wxCommandEvent& event);

  wxButton* m_playButton = nullptr;
  wxSlider* m_speedSlider = nullptr;
  wxTextCtrl* m_lengthField = nullptr;
  wxCheckBox* m_editKeyFrames = nullptr;
  wxCheckBox* m_cinematicCamera = nullptr;
  wxStaticBoxSizer* m_tracksSizer = nullptr;
  CCINED_AnimationsModel* m_model = nullptr;
  CCINED_Manager* m_manager = nullptr;
  CAnimationTracksViewCtrl* m_timeline = nullptr;
};
