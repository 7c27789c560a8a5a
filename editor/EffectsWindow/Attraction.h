// The form of an attraction force field's page: the point, the speed,
// attraction or repulsion with its axes, and the field's start and end. The
// attraction page derives from it and overrides every handler; here each
// handler lets its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

class wxCheckBox;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class Attraction : public wxPanel {
 public:
  Attraction(wxWindow* parent, wxWindowID id = 1008, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxSize(500, 300), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnPointXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnPointYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnPointZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnSpeedKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnAttract(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAttractX(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAttractY(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAttractZ(wxCommandEvent& event) { event.Skip(); }
  virtual void OnStartChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnEndChanged(wxScrollEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextPoint;
  wxStaticText* m_staticTextPointX;
  wxTextCtrl* m_textPointX;
  wxStaticText* m_staticTextPointY;
  wxTextCtrl* m_textPointY;
  wxStaticText* m_staticTextPointZ;
  wxTextCtrl* m_textPointZ;
  wxStaticText* m_staticTextSpeed;
  wxTextCtrl* m_textSpeed;
  wxCheckBox* m_checkBoxAttract;
  wxCheckBox* m_checkBoxAttractX;
  wxCheckBox* m_checkBoxAttractY;
  wxCheckBox* m_checkBoxAttractZ;
  wxStaticText* m_staticTextStart;
  wxSlider* m_sliderStart;
  wxStaticText* m_staticTextEnd;
  wxSlider* m_sliderEnd;

  CFormConnections m_connections;
};
