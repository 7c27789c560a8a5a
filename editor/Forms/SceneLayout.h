// The tool frame form of the scene layout tool: a node tag, an object
// template and "Apply". The scene layout window derives from it, fills the
// template list and carries out Apply.
#pragma once

#include <wx/frame.h>

#include "Forms/FormBase.h"

class wxButton;
class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class SceneLayout : public wxFrame {
 public:
  SceneLayout(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Scene Layout",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(300, 200),
              long style = wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL);

 protected:
  // For the template combo box; no event of the combo box is connected to
  // it: the scene layout window decides what a choice of template does.
  virtual void OnTemplateCombo(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApplyClick(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextNodeTag;
  wxTextCtrl* m_textCtrlNodeTag;
  wxStaticText* m_staticTextTemplate;
  wxComboBox* m_comboBoxTemplate;
  wxButton* m_buttonApply;

  CFormConnections m_connections;
};
