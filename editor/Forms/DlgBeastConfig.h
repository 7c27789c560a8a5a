// The dialog form of the lightmapper configuration: four notebook pages,
// each holding one property grid (frame, render, global-illumination and
// miscellaneous settings), and a row that names the settings file and saves
// it. The lightmapper configuration window derives from it.
#pragma once

#include <wx/dialog.h>

#include "Forms/FormBase.h"

class wxButton;
class wxFilePickerCtrl;
class wxNotebook;
class wxPanel;
class wxPropertyGrid;
class wxPropertyGridEvent;

class DlgBeastConfig : public wxDialog {
 public:
  DlgBeastConfig(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& title = "Beast Configation",
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(500, 800),
                 long style = wxDEFAULT_DIALOG_STYLE);

 protected:
  virtual void OnFrameSettingsChanged(wxPropertyGridEvent& event);
  virtual void OnRenderSettingsChanged(wxPropertyGridEvent& event);
  virtual void OnGISettingsChanged(wxPropertyGridEvent& event);
  virtual void OnMiscSettingsChanged(wxPropertyGridEvent& event);
  virtual void OnSaveConfigClick(wxCommandEvent& event) { event.Skip(); }

  wxNotebook* m_notebookSettings;
  wxPanel* m_panelFrameSettings;
  wxPropertyGrid* m_propertyGridFrameSettings;
  wxPanel* m_panelRenderSettings;
  wxPropertyGrid* m_propertyGridRenderSettings;
  wxPanel* m_panelGISettings;
  wxPropertyGrid* m_propertyGridGISettings;
  wxPanel* m_panelMiscSettings;
  wxPropertyGrid* m_propertyGridMiscSettings;
  wxFilePickerCtrl* m_filePickerConfig;
  wxButton* m_buttonSaveConfig;

  CFormConnections m_connections;
};
