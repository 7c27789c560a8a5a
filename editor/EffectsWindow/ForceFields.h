// The form of the force-fields property page: one button per kind of force
// field and a notebook holding a page per force field of the emitter, whose
// tabs close. The force-fields page derives from it and overrides every
// handler; here each handler lets its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxButton;
class wxScrolledWindow;

class ForceFields : public wxPanel {
 public:
  ForceFields(wxWindow* parent, wxWindowID id = 1007, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxSize(500, 300), long style = wxTAB_TRAVERSAL,
              const wxString& name = "Force Fields");

 protected:
  virtual void OnAddAttraction(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddGravity(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddRotation(wxCommandEvent& event) { event.Skip(); }
  virtual void OnPageClose(wxAuiNotebookEvent& event);

  wxScrolledWindow* m_scrolledWindow;
  wxButton* m_buttonAddAttraction;
  wxButton* m_buttonAddGravity;
  wxButton* m_buttonAddRotation;
  wxAuiNotebook* m_notebook;

  CFormConnections m_connections;
};
