// The form of a rotation force field's page: the pivot point, the minimum
// and maximum rotation and the field's start and end. The rotation page
// derives from it and overrides every handler; here each handler lets its
// event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

// Declares a panel of nine text fields and two sliders, with a skipping virtual handler for each
// of them. The constructor in Rotation.cpp creates the controls and connects them, and a derived
// page overrides the handlers and reads the protected control pointers.
class wxSlider;
class wxStaticText;
class wxTextCtrl;

class Rotation : public wxPanel {
 public:
  Rotation(wxWindow* parent, wxWindowID id = 1011, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxSize(500, 300), long style = wxTAB_TRAVERSAL);

 protected:
  // The text fields report only the loss of focus. Text still being typed has raised no handler
  // yet, though it can already be read from the control.
  virtual void OnPivotXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnPivotYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnPivotZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRotationMinXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRotationMinYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRotationMinZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRotationMaxXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRotationMaxYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnRotationMaxZKillFocus(wxFocusEvent& event) { event.Skip(); }
  // The sliders send a wxScrollEvent, and the parameter type must stay that way, because the
  // wxScrollEventHandler cast in the constructor accepts no other.
  virtual void OnStartChanged(wxScrollEvent& event) { event.Skip(); }
  virtual void OnEndChanged(wxScrollEvent& event) { event.Skip(); }

  // The constructor sets these pointers, and they are indeterminate before that. The windows
  // belong to their wx parent, so nothing here deletes them.
  wxStaticText* m_staticTextPivot;
  wxStaticText* m_staticTextPivotX;
  wxTextCtrl* m_textPivotX;
  wxStaticText* m_staticTextPivotY;
  wxTextCtrl* m_textPivotY;
  wxStaticText* m_staticTextPivotZ;
  wxTextCtrl* m_textPivotZ;
  wxStaticText* m_staticTextRotationMin;
  wxStaticText* m_staticTextRotationMinX;
  wxTextCtrl* m_textRotationMinX;
  wxStaticText* m_staticTextRotationMinY;
  wxTextCtrl* m_textRotationMinY;
  wxStaticText* m_staticTextRotationMinZ;
  wxTextCtrl* m_textRotationMinZ;
  wxStaticText* m_staticTextRotationMax;
  wxStaticText* m_staticTextRotationMaxX;
  wxTextCtrl* m_textRotationMaxX;
  wxStaticText* m_staticTextRotationMaxY;
  wxTextCtrl* m_textRotationMaxY;
  wxStaticText* m_staticTextRotationMaxZ;
  wxTextCtrl* m_textRotationMaxZ;
  wxStaticText* m_staticTextStart;
  wxSlider* m_sliderStart;
  wxStaticText* m_staticTextEnd;
  wxSlider* m_sliderEnd;

  // As the last member it is destroyed first, while the child windows are still there.
  CFormConnections m_connections;
};
