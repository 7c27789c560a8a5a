/*
 * Builds the page windows with nested sizers and runs the object search. The window's constructor
 * passes the caller's tree slot down to the objects page, whose constructor makes the tree and
 * fills the slot. Both event handlers end in ApplyFilter, which remembers the selected label,
 * hands the text to the tree, restores the saved state when the tree reports no filtering, and
 * then looks the label up again. The child windows belong to their parent windows, so the stored
 * pointers own nothing.
 */
#include "MainWindow/GameObjectsWindow.h"

#include <wx/aui/auibook.h>
#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>

#include "ObjectExplorer/GameObjectsTree.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CGameObjectsObjectsPage, wxPanel)
  // Enter in the box: a text-enter event, or a search event where the box is
  // the toolkit's own.
  EVT_TEXT_ENTER(CGameObjectsObjectsPage::kSearchCtrlId, CGameObjectsObjectsPage::OnSearchEnter)
  EVT_SEARCH(CGameObjectsObjectsPage::kSearchCtrlId, CGameObjectsObjectsPage::OnSearchEnter)
  EVT_SEARCHCTRL_CANCEL_BTN(CGameObjectsObjectsPage::kSearchCtrlId, CGameObjectsObjectsPage::OnSearchCancel)
wxEND_EVENT_TABLE()
// clang-format on

CGameObjectsWindow::CGameObjectsWindow(wxWindow* parent, wxWindowID id, long style, GameObjectsTree** tree)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Game Objects") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* notebook = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_NB_TOP | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_EXTERNAL_MOVE |
                                         wxAUI_NB_SCROLL_BUTTONS | wxAUI_NB_WINDOWLIST_BUTTON | wxNO_BORDER);
  sizer->Add(notebook, 1, wxEXPAND | wxALL, 1);
  // The page is a child of the notebook, not of this pane, because a notebook page must have the
  // notebook as its parent.
  notebook->AddPage(new CGameObjectsObjectsPage(notebook, wxID_ANY, 0, tree), "Objects", false);
  notebook->AddPage(new wxStaticText(notebook, wxID_ANY, "Not implemented", wxDefaultPosition, wxDefaultSize, 0,
                                     "staticText"),
                    "Instances", false);
  SetSizer(sizer);
}

CGameObjectsObjectsPage::CGameObjectsObjectsPage(wxWindow* parent, wxWindowID id, long style,
                                                 GameObjectsTree** tree)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "panel") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* row = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* rowSizer = new wxBoxSizer(wxHORIZONTAL);
  // Without wxTE_PROCESS_ENTER the box would send no text-enter event, and that entry of the event
  // table would stay silent.
  m_pSearchCtrl = new wxSearchCtrl(row, kSearchCtrlId, wxString(), wxDefaultPosition, wxDefaultSize,
                                   wxTE_PROCESS_ENTER, wxDefaultValidator, "searchCtrl");
  m_pSearchCtrl->ShowSearchButton(true);
  m_pSearchCtrl->ShowCancelButton(true);
  // Proportion 1 fills the row: a right alignment would mean nothing here.
  rowSizer->Add(m_pSearchCtrl, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  row->SetSizer(rowSizer);
  sizer->Add(row, 0, wxEXPAND, 0);

  m_pTree = new GameObjectsTree(this, GameObjectsTree::kTreeId, wxDefaultPosition, wxDefaultSize,
                                wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_SINGLE);
  sizer->Add(m_pTree, 1, wxEXPAND, 0);
  SetSizer(sizer);
  // A caller that doesn't need the tree may pass null. The slot gets a plain pointer, valid as
  // long as this page lives.
  if (tree) *tree = m_pTree;
}

void CGameObjectsObjectsPage::ApplyFilter(bool clearFirst) {
  // The selection is carried across the filter as text, because it is searched for afresh in the
  // tree that SetFilter leaves behind.
  const wxTreeItemId selected = m_pTree->GetSelection();
  const wxString label = selected.IsOk() ? m_pTree->GetItemText(selected) : wxString();
  // ChangeValue, unlike SetValue, sends no text event, so emptying the box here sets off no
  // handler.
  if (clearFirst) m_pSearchCtrl->ChangeValue(wxString());
  const wxString text = m_pSearchCtrl->GetValue();
  m_pTree->SetFilter(text);
  if (!m_pTree->IsFiltering()) {
    // Filtering keeps neither the expansion nor the checks of the shown
    // copies: both come back from the item data of the saved tree.
    const wxTreeItemId root = m_pTree->GetRootItem();
    m_pTree->RestoreExpansion(root);
    m_pTree->RestoreChecksFromData(root);
    m_pTree->RefreshChecks(root);
    RefreshLevelObjectVisibility();
  }
  m_pTree->SetFiltering(!text.empty());
  // With nothing selected, or an item without text, there is no label to look for.
  if (label.empty()) return;
  const wxTreeItemId found = m_pTree->FindItem(m_pTree->GetRootItem(), label);
  // The label may have no match under the new filter; the view and selection are then left as
  // SetFilter made them.
  if (!found.IsOk()) return;
  m_pTree->EnsureVisible(found);
  m_pTree->ScrollTo(found);
  m_pTree->SelectItem(found);
}

void CGameObjectsObjectsPage::OnSearchEnter(wxCommandEvent&) { ApplyFilter(false); }

void CGameObjectsObjectsPage::OnSearchCancel(wxCommandEvent&) { ApplyFilter(true); }
