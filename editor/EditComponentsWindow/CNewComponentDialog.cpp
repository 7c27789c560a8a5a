// The new-component dialog.
#include "EditComponentsWindow/CNewComponentDialog.h"

#include <wx/textctrl.h>

#include "EditComponentsWindow/CEditComponentsWindow.h"

// Hands the typed name to the editor's AddComponent; a refusal, or a null editor, leaves the
// dialog open with the name still in its field.
CNewComponentDialog::CNewComponentDialog(CEditComponentsWindow* parent)
    : CNewComponentDlg(parent, wxID_ANY, "Create New Component"), m_pEditor(parent) {}

void CNewComponentDialog::OnOK(wxCommandEvent&) {
  if (m_pEditor != nullptr && m_pEditor->AddComponent(m_textCtrlName->GetValue())) EndModal(wxID_OK);
}
