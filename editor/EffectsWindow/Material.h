// The form of the emitter's material page: the material, optionally taken
// from a ".bdae" file, and its technique, in a scrolled window. The material
// page derives from it and overrides every handler; here each handler lets
// its event go on.
#pragma once

#include <wx/panel.h>

#include "Forms/FormBase.h"

class wxCheckBox;
class wxChoice;
class wxFileDirPickerEvent;
class wxFilePickerCtrl;
class wxScrolledWindow;
class wxStaticText;

class Material : public wxPanel {
 public:
  Material(wxWindow* parent, wxWindowID id = 1013, const wxPoint& pos = wxDefaultPosition,
           const wxSize& size = wxSize(874, 566), long style = wxTAB_TRAVERSAL);

 protected:
  virtual void OnLoadBdae(wxCommandEvent& event) { event.Skip(); }
  virtual void OnMaterialChoice(wxCommandEvent& event) { event.Skip(); }
  virtual void OnBdaeFileChanged(wxFileDirPickerEvent& event);
  virtual void OnTechniqueChoice(wxCommandEvent& event) { event.Skip(); }

  wxScrolledWindow* m_scrolledWindow;
  wxCheckBox* m_checkBoxLoadBdae;
  wxChoice* m_choiceMaterial;
  wxStaticText* m_staticTextMaterial;
  wxFilePickerCtrl* m_filePickerBdae;
  wxStaticText* m_staticTextTechnique;
  wxChoice* m_choiceTechnique;

  CFormConnections m_connections;
};
