// The select-item dialog of the animation-selector library editor.
#include "Library_AnimationSelector/ASL_SelectItemDialog.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>

// Shows the caller's names in a list box and narrows them as the user types. The search handlers
// rebuild m_shown from the caller's list, and ShowItems copies it into the list box, so a row
// number is always an index into m_shown. Clicking a row stores its text, not its number, in
// m_chosen, which is why the choice survives refiltering. OK, Cancel and a double click end the
// modal loop.
CASL_SelectItemDialog::CASL_SelectItemDialog(wxWindow* parent, const wxString& title,
                                             const wxArrayString& items)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxSize(400, 400),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_shown(items),
      m_pItems(&items) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxPanel(this);
  auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
  m_pSearch = new wxSearchCtrl(top, ID_SEARCH, wxEmptyString);
  m_pSearch->ShowSearchButton(true);
  m_pSearch->ShowCancelButton(true);
  topSizer->Add(m_pSearch, 1, wxEXPAND | wxALL, 2);
  top->SetSizer(topSizer);
  sizer->Add(top, 0, wxEXPAND);
  m_pList = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
  sizer->Add(m_pList, 1, wxEXPAND | wxALL, 2);
  auto* bottom = new wxPanel(this);
  auto* bottomSizer = new wxBoxSizer(wxHORIZONTAL);
  auto* ok = new wxButton(bottom, wxID_OK, "OK");
  auto* cancel = new wxButton(bottom, wxID_CANCEL, "Cancel");
  bottomSizer->Add(ok, 1, wxALL, 2);
  bottomSizer->Add(cancel, 1, wxALL, 2);
  bottom->SetSizer(bottomSizer);
  sizer->Add(bottom, 0, wxEXPAND);
  SetSizer(sizer);
  Layout();

  ok->Bind(wxEVT_BUTTON, &CASL_SelectItemDialog::OnOk, this);
  cancel->Bind(wxEVT_BUTTON, &CASL_SelectItemDialog::OnCancel, this);
  m_pList->Bind(wxEVT_LISTBOX, &CASL_SelectItemDialog::OnItemSelected, this);
  m_pList->Bind(wxEVT_LISTBOX_DCLICK, &CASL_SelectItemDialog::OnItemActivated, this);
  m_pSearch->Bind(wxEVT_TEXT, &CASL_SelectItemDialog::OnSearchText, this);
  m_pSearch->Bind(wxEVT_SEARCHCTRL_CANCEL_BTN, &CASL_SelectItemDialog::OnSearchCancel, this);

  m_pList->Set(m_shown);
  // Setting the selection from code sends no wxEVT_LISTBOX, so m_chosen is filled by hand to match
  // the highlighted row.
  if (!m_shown.empty()) {
    m_pList->SetSelection(0);
    m_chosen = m_shown[0];
  }
}

void CASL_SelectItemDialog::ShowItems() {
  m_pList->Set(m_shown);
  // The chosen name has another row after each filtering, so it is looked up by text; when the
  // filter hides it, no row is highlighted.
  const int row = m_shown.Index(m_chosen);
  if (!m_chosen.empty() && row != wxNOT_FOUND) m_pList->SetSelection(row);
}

void CASL_SelectItemDialog::OnOk(wxCommandEvent&) { EndModal(wxID_OK); }

void CASL_SelectItemDialog::OnCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CASL_SelectItemDialog::OnItemSelected(wxCommandEvent& event) {
  const int row = m_pList->GetSelection();
  if (row >= 0 && row < static_cast<int>(m_shown.size())) m_chosen = m_shown[static_cast<size_t>(row)];
  event.Skip();
}

void CASL_SelectItemDialog::OnItemActivated(wxCommandEvent& event) {
  // The event's row is preferred; the list's own selection stands in when the event carries none.
  const int row = event.GetSelection() >= 0 ? event.GetSelection() : m_pList->GetSelection();
  if (row >= 0 && row < static_cast<int>(m_shown.size())) m_chosen = m_shown[static_cast<size_t>(row)];
  EndModal(wxID_OK);
}

void CASL_SelectItemDialog::OnSearchText(wxCommandEvent&) {
  const wxString filter = m_pSearch->GetValue();
  m_shown.clear();
  for (const wxString& item : *m_pItems)
    if (filter.empty() || item.Contains(filter)) m_shown.Add(item);
  ShowItems();
}

void CASL_SelectItemDialog::OnSearchCancel(wxCommandEvent&) {
  m_shown = *m_pItems;
  ShowItems();
  // The emptied text filters again, to the whole list.
  m_pSearch->ChangeValue(wxEmptyString);
}
