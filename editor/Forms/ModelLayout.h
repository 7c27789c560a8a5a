// The tool frame form of the model layout tool: the model file, the placer
// prefixes, a placer name to add and "Analyze", "Layout" and "Apply" on the
// left; the "Placers" property grid on the right. The model layout window
// derives from it.
#pragma once

#include <wx/frame.h>

#include "Forms/FormBase.h"

class wxButton;
class wxFilePickerCtrl;
class wxListBox;
class wxPropertyGrid;
class wxStaticText;
class wxTextCtrl;

class ModelLayout : public wxFrame {
 public:
  ModelLayout(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Model Layout",
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 300),
              long style = wxDEFAULT_FRAME_STYLE | wxSTAY_ON_TOP | wxTAB_TRAVERSAL);

 protected:
  virtual void OnPlacerPrefixDClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAddPlacerClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnAnalyzeClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnLayoutClick(wxCommandEvent& event) { event.Skip(); }
  virtual void OnApplyClick(wxCommandEvent& event) { event.Skip(); }

  wxStaticText* m_staticTextModel;
  wxFilePickerCtrl* m_filePickerModel;
  wxStaticText* m_staticTextPlacerPrefix;
  wxListBox* m_listBoxPlacerPrefix;
  wxStaticText* m_staticTextPlacer;
  wxTextCtrl* m_textCtrlPlacer;
  wxButton* m_buttonAddPlacer;
  wxButton* m_buttonAnalyze;
  wxButton* m_buttonLayout;
  wxButton* m_buttonApply;
  wxStaticText* m_staticTextPlacers;
  wxPropertyGrid* m_propertyGridPlacers;

  CFormConnections m_connections;
};
