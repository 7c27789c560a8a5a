#include "MainWindow/LevelObjectsWindow.h"

#include <vector>

#include <wx/sizer.h>
#include <wx/srchctrl.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

#include "LevelManager/LevelManager.h"
#include "ObjectExplorer/ObjectsExplorerTree.h"
#include "Utils/BitmapResources.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CLevelObjectsWindow, wxPanel)
  // Enter in a search box: a text-enter event, or a search event where the
  // box is the toolkit's own.
  EVT_TEXT_ENTER(CLevelObjectsWindow::kNameFilterId, CLevelObjectsWindow::OnNameFilterEnter)
  EVT_SEARCH(CLevelObjectsWindow::kNameFilterId, CLevelObjectsWindow::OnNameFilterEnter)
  EVT_SEARCHCTRL_CANCEL_BTN(CLevelObjectsWindow::kNameFilterId, CLevelObjectsWindow::OnNameFilterCancel)
  EVT_TEXT_ENTER(CLevelObjectsWindow::kTemplateFilterId, CLevelObjectsWindow::OnTemplateFilterEnter)
  EVT_SEARCH(CLevelObjectsWindow::kTemplateFilterId, CLevelObjectsWindow::OnTemplateFilterEnter)
  EVT_SEARCHCTRL_CANCEL_BTN(CLevelObjectsWindow::kTemplateFilterId, CLevelObjectsWindow::OnTemplateFilterCancel)
  EVT_TOOL(CLevelObjectsWindow::kSortByIdTool, CLevelObjectsWindow::OnSortById)
  EVT_TOOL(CLevelObjectsWindow::kSortByNameTool, CLevelObjectsWindow::OnSortByName)
  EVT_TOOL(CLevelObjectsWindow::kReverseSortTool, CLevelObjectsWindow::OnReverseSort)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// A row of a label and a search box with both of its buttons.
wxPanel* MakeFilterRow(wxWindow* parent, const wxString& label, int id, wxSearchCtrl** box) {
  auto* row = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(new wxStaticText(row, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"), 0,
             wxALIGN_CENTER_VERTICAL | wxALL, 1);
  *box = new wxSearchCtrl(row, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                          wxDefaultValidator, "searchCtrl");
  (*box)->ShowSearchButton(true);
  (*box)->ShowCancelButton(true);
  sizer->Add(*box, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  row->SetSizer(sizer);
  return row;
}

}  // namespace

CLevelObjectsWindow::CLevelObjectsWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Level Objects") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  wxPanel* nameRow = MakeFilterRow(this, "Obj. name:", kNameFilterId, &m_pNameFilter);
  wxPanel* templateRow = MakeFilterRow(this, "Template:", kTemplateFilterId, &m_pTemplateFilter);

  m_pToolBar = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_DOCKABLE,
                             "toolbar");
  const wxBitmap numerical = GetBitmapResource("numerical");
  m_pToolBar->SetToolBitmapSize(numerical.IsOk() ? numerical.GetSize() : wxSize(0, 0));
  m_pToolBar->AddTool(kSortByIdTool, "Numerical", numerical, "Sort by Id");
  m_pToolBar->AddTool(kSortByNameTool, "Alphabetical", GetBitmapResource("alphabetical"), "Sort by Name");
  m_pToolBar->AddTool(kReverseSortTool, "Reverse", GetBitmapResource("reverse"), "Reverse Sort Order");
  m_pToolBar->Realize();

  m_pTree = new ObjectsExplorerTree(this, ObjectsExplorerTree::kTreeId);

  sizer->Add(m_pToolBar, 0, wxEXPAND, 0);
  sizer->Add(templateRow, 0, wxEXPAND, 0);
  sizer->Add(nameRow, 0, wxEXPAND, 0);
  sizer->Add(m_pTree, 1, wxEXPAND | wxALL, 1);
  SetSizer(sizer);

  if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetObjectsExplorer(m_pTree);
}

CLevelObjectsWindow::~CLevelObjectsWindow() {
  if (CLevelManager* level = CLevelManager::GetSingleton())
    if (level->GetObjectsExplorer() == m_pTree) level->SetObjectsExplorer(nullptr);
}

void CLevelObjectsWindow::ApplyFilter() {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  wxArrayTreeItemIds selected;
  m_pTree->GetSelections(selected);
  std::vector<CLevelObject*> objects;
  for (const wxTreeItemId item : selected) objects.push_back(m_pTree->GetItemObject(item));
  const wxString name = m_pNameFilter->GetValue();
  const wxString templ = m_pTemplateFilter->GetValue();
  const bool filtering = !name.empty() || !templ.empty();

  m_pTree->SetIgnoreEvents(true);
  const wxTreeItemId root = m_pTree->GetRootItem();
  const bool rootSelected = m_pTree->IsSelected(root);
  m_pTree->DeleteChildren(root);
  m_pTree->AddObjectItems(level->GetRoot(), root, name, templ);
  m_pTree->SortTree();
  m_pTree->Expand(root);
  m_pTree->RestoreExpansion(root, filtering);
  m_pTree->SetIgnoreEvents(false);
  m_pTree->RefreshStates(root);
  m_pTree->RefreshItemVisibility(root);
  for (CLevelObject* object : objects) m_pTree->SelectObjectItem(object);
  m_pTree->SelectItem(root, rootSelected);
}

void CLevelObjectsWindow::OnNameFilterEnter(wxCommandEvent&) { ApplyFilter(); }

void CLevelObjectsWindow::OnNameFilterCancel(wxCommandEvent&) {
  m_pNameFilter->Clear();
  ApplyFilter();
}

void CLevelObjectsWindow::OnTemplateFilterEnter(wxCommandEvent&) { ApplyFilter(); }

void CLevelObjectsWindow::OnTemplateFilterCancel(wxCommandEvent&) {
  m_pTemplateFilter->Clear();
  ApplyFilter();
}

void CLevelObjectsWindow::OnSortById(wxCommandEvent&) { m_pTree->SortBy(m_pTree->GetRootItem(), false); }

void CLevelObjectsWindow::OnSortByName(wxCommandEvent&) { m_pTree->SortBy(m_pTree->GetRootItem(), true); }

void CLevelObjectsWindow::OnReverseSort(wxCommandEvent&) {
  m_pTree->ToggleReverseSort();
  m_pTree->SortBy(m_pTree->GetRootItem(), m_pTree->IsSortByName());
}
