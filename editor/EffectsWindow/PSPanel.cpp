// The property notebook's form: the notebook in a box sizer.
#include "EffectsWindow/PSPanel.h"

#include <wx/sizer.h>

#include "Forms/FormBase.h"

void CPropertyNotebook::EndAddingPages() {
  m_addingPages = false;
  UpdateTabCtrlHeight();
}

int CPropertyNotebook::CalculateTabCtrlHeight() {
  // The height the row has now: the tab controls keep theirs until the
  // adding ends.
  if (m_addingPages) return m_tabCtrlHeight;
  return wxAuiNotebook::CalculateTabCtrlHeight();
}

PSPanel::PSPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
  auto* sizerTop = new wxBoxSizer(wxVERTICAL);
  m_notebook = new CPropertyNotebook(this, 1001, wxDefaultPosition, wxDefaultSize, wxAUI_NB_SCROLL_BUTTONS);
  FormAdd(sizerTop, m_notebook, 1, wxEXPAND | wxALL, 5);
  FormSetSizer(this, sizerTop, false, false);
}
