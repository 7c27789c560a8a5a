// The dialog that names and types a new property of the components editor:
// OK adds the property where the editor's selection says and closes only
// when the editor accepted it.
#pragma once

#include "Forms/CNewPropertyDlg.h"

class CEditComponentsWindow;

class CNewPropertyDialog : public CNewPropertyDlg {
 public:
  // The type list holds the seventeen type names in id order, "int" chosen.
  explicit CNewPropertyDialog(CEditComponentsWindow* parent);

  wxTextCtrl* GetNameField() const { return m_textCtrlName; }
  wxChoice* GetTypeChoice() const { return m_choiceType; }
  void OnOK(wxCommandEvent& event);

 protected:
  void OnOkClick(wxCommandEvent& event) override { OnOK(event); }

 private:
  CEditComponentsWindow* m_pEditor;
};
