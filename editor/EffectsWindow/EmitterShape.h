// The form of the emitter-shape property page: the shape kind, emission of
// global particles, and the centre, extent, radii, height and degree fields
// of the shape in a scrolled window. The shape page derives from it and
// overrides every handler; here each handler lets its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

class wxCheckBox;
class wxChoice;
class wxFlexGridSizer;
class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;

class EmitterShape : public wxPanel {
 public:
  EmitterShape(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxSize(740, 561), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnShapeChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnEmitGlobal(wxCommandEvent& event) { event.Skip(); }
  virtual void OnCenterXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnCenterYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnCenterZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnExtentXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnExtentYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnExtentZKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnInnerRadiusKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnOuterRadiusKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnHeightKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDegreeXKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDegreeYKillFocus(wxFocusEvent& event) { event.Skip(); }
  virtual void OnDegreeZKillFocus(wxFocusEvent& event) { event.Skip(); }

  wxScrolledWindow* m_scrolledWindow;
  wxStaticText* m_staticTextShape;
  wxChoice* m_choiceShape;
  wxCheckBox* m_checkBoxEmitGlobal;
  wxStaticText* m_staticTextCenter;
  wxStaticText* m_staticTextCenterX;
  wxTextCtrl* m_textCenterX;
  wxStaticText* m_staticTextCenterY;
  wxTextCtrl* m_textCenterY;
  wxStaticText* m_staticTextCenterZ;
  wxTextCtrl* m_textCenterZ;
  // The groups the shape page shows or hides by the shape kind.
  wxFlexGridSizer* m_sizerExtent;
  wxStaticText* m_staticTextExtent;
  wxStaticText* m_staticTextExtentX;
  wxTextCtrl* m_textExtentX;
  wxStaticText* m_staticTextExtentY;
  wxTextCtrl* m_textExtentY;
  wxStaticText* m_staticTextExtentZ;
  wxTextCtrl* m_textExtentZ;
  wxFlexGridSizer* m_sizerRadius;
  wxStaticText* m_staticTextInnerRadius;
  wxTextCtrl* m_textInnerRadius;
  wxStaticText* m_staticTextOuterRadius;
  wxTextCtrl* m_textOuterRadius;
  wxFlexGridSizer* m_sizerHeight;
  wxStaticText* m_staticTextHeight;
  wxTextCtrl* m_textHeight;
  wxFlexGridSizer* m_sizerDegree;
  wxStaticText* m_staticTextDegree;
  wxStaticText* m_staticTextDegreeX;
  wxTextCtrl* m_textDegreeX;
  wxStaticText* m_staticTextDegreeY;
  wxTextCtrl* m_textDegreeY;
  wxStaticText* m_staticTextDegreeZ;
  wxTextCtrl* m_textDegreeZ;

  CFormConnections m_connections;
};
