// The form of the library editor's animation controller: the animation
// choice with its select button, the speed slider and text, play, the
// timeline and the event list. The handlers do nothing here.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

class wxButton;
class wxChoice;
class wxListBox;
class wxScrollEvent;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class Panel : public wxPanel {
 public:
  Panel(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
        const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  ~Panel() override;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  wxChoice* GetAnimationChoice() const { return m_choiceAnimation; }
  wxButton* GetSelectButton() const { return m_buttonSelect; }
  wxSlider* GetSpeedSlider() const { return m_sliderSpeed; }
  wxTextCtrl* GetSpeedText() const { return m_textSpeed; }
  wxButton* GetPlayButton() const { return m_buttonPlay; }
  wxSlider* GetTimeline() const { return m_sliderTimeline; }
  wxListBox* GetEventList() const { return m_listEvents; }

 protected:
  virtual void OnAnimationChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSpeedScroll(wxScrollEvent& event);
  virtual void OnSpeedKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnPlay(wxCommandEvent& event) { event.Skip(); }
  virtual void OnSelect(wxCommandEvent& event) { event.Skip(); }
  virtual void OnTimelineScroll(wxScrollEvent& event);

  wxStaticText* m_labelAnimation = nullptr;
  wxButton* m_buttonSelect = nullptr;
  wxChoice* m_choiceAnimation = nullptr;
  wxStaticText* m_labelSpeed = nullptr;
  wxSlider* m_sliderSpeed = nullptr;
  wxTextCtrl* m_textSpeed = nullptr;
  wxButton* m_buttonPlay = nullptr;
  wxStaticText* m_labelTimeline = nullptr;
  wxSlider* m_sliderTimeline = nullptr;
  wxListBox* m_listEvents = nullptr;

 private:
  // Last member: undone before the controls go.
  CFormConnections m_connections;
};
