// The new-property dialog.
#include "EditComponentsWindow/CNewPropertyDialog.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "Components/BaseProperty.h"
#include "EditComponentsWindow/CEditComponentsWindow.h"

// Offers the property types by name and passes the typed name and chosen index to the editor's
// AddProperty.
CNewPropertyDialog::CNewPropertyDialog(CEditComponentsWindow* parent)
    : CNewPropertyDlg(parent, wxID_ANY, "Create New Property"), m_pEditor(parent) {
  SetTitle("Create New Property");
  // The index in the list is used as the type id in OnOK, so the names must go in unsorted from id
  // 0.
  for (int type = 0; type < 17; ++type) m_choiceType->Append(GetPropertyTypeName(type));
  m_choiceType->SetSelection(0);
}

void CNewPropertyDialog::OnOK(wxCommandEvent&) {
  if (m_pEditor != nullptr && m_pEditor->AddProperty(m_textCtrlName->GetValue(), m_choiceType->GetSelection()))
    EndModal(wxID_OK);
}
