// The form of a gravity force field's page: the gravity vector and the
// field's start and end. The gravity page derives from it and overrides
// every handler; here each handler lets its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

class wxSlider;
class wxStaticText;
class wxTextCtrl;

class Gravity : public wxPanel {
 public:
  Gravity(wxWindow* parent, wxWindowID id = 1010, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxSize(555, 300), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnGravityXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnGravityYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnGravityZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnStartChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnEndChanged(wxScrollEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextGravity;
  wxStaticText* m_staticTextGravityX;
  wxTextCtrl* m_textGravityX;
  wxStaticText* m_staticTextGravityY;
  wxTextCtrl* m_textGravityY;
  wxStaticText* m_staticTextGravityZ;
  wxTextCtrl* m_textGravityZ;
  wxStaticText* m_staticTextStart;
  wxSlider* m_sliderStart;
  wxStaticText* m_staticTextEnd;
  wxSlider* m_sliderEnd;

  CFormConnections m_connections;
};
