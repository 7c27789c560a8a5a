// The dialog that names a new component of the components editor: OK adds
// the component and closes only when the editor accepted the name.
#pragma once

#include "Forms/CNewComponentDlg.h"

class CEditComponentsWindow;

class CNewComponentDialog : public CNewComponentDlg {
 public:
  explicit CNewComponentDialog(CEditComponentsWindow* parent);

  wxTextCtrl* GetNameField() const { return m_textCtrlName; }
  void OnOK(wxCommandEvent& event);

 protected:
  void OnOkClick(wxCommandEvent& event) override { OnOK(event); }

 private:
  CEditComponentsWindow* m_pEditor;
};
