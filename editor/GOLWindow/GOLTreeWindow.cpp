// The library editor's tree pane: its search boxes, filling from the main
// tree, and the stored selection.
#include "GOLWindow/GOLTreeWindow.h"

#include <climits>
#include <vector>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "GOLWindow/GOLTree.h"
#include "GameObjects/GameObjectsManager.h"
#include "MainWindow/EditorProperties.h"
#include "ObjectExplorer/GameObjectsTree.h"

// Builds two search boxes above one tree, fills that tree from the main one and turns the boxes'
// events into calls on it. The name box sets the tree's filter, while the id box only moves the
// selection. Filling comes after construction, because it appends below the root of the tree made
// there. The selection passes from one pane to the next as a label: the destructor stores it, and
// the fill looks it up once the copy is complete.
wxBEGIN_EVENT_TABLE(CGOLTreeWindow, wxPanel)
  EVT_TEXT_ENTER(CGOLTreeWindow::kNameBoxId, CGOLTreeWindow::OnNameSearch)
  EVT_SEARCH(CGOLTreeWindow::kNameBoxId, CGOLTreeWindow::OnNameSearch)
  EVT_SEARCHCTRL_CANCEL_BTN(CGOLTreeWindow::kNameBoxId, CGOLTreeWindow::OnNameSearchCancel)
  EVT_TEXT_ENTER(CGOLTreeWindow::kIdBoxId, CGOLTreeWindow::OnIdSearch)
  EVT_SEARCH(CGOLTreeWindow::kIdBoxId, CGOLTreeWindow::OnIdSearch)
wxEND_EVENT_TABLE()

CGOLTreeWindow::CGOLTreeWindow(wxWindow* parent, wxWindowID id, long style)
    : wxPanel(parent, id, wxDefaultPosition, wxSize(160, -1), style, "Objects") {
  auto* sizer = new wxBoxSizer(wxVERTICAL);

  auto* namePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* nameSizer = new wxBoxSizer(wxHORIZONTAL);
  // Without wxTE_PROCESS_ENTER the box would send no EVT_TEXT_ENTER, which the event table relies
  // on.
  m_pNameBox = new wxSearchCtrl(namePanel, kNameBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxTE_PROCESS_ENTER, wxDefaultValidator, "searchCtrl");
  m_pNameBox->ShowSearchButton(true);
  m_pNameBox->ShowCancelButton(true);
  // The toolkit's search box reports Enter only with text in it; Enter in
  // the empty box must still bring the whole tree back.
  m_pNameBox->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && m_pNameBox->IsEmpty()) {
      wxCommandEvent enter(wxEVT_SEARCH, kNameBoxId);
      // The handler ignores its event and reads the box itself, so a bare event is enough; the box
      // is empty here, so the filter text is too.
      OnNameSearch(enter);
    }
    // Skipped in both cases, so that ordinary typing still reaches the box.
    event.Skip();
  });
  nameSizer->Add(m_pNameBox, 1, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  namePanel->SetSizer(nameSizer);

  auto* idPanel = new wxPanel(this, wxID_ANY);
  auto* idSizer = new wxBoxSizer(wxVERTICAL);
  const int flags = wxEXPAND | wxALL;
  idSizer->Add(new wxStaticText(idPanel, wxID_ANY, "Search by ID", wxDefaultPosition, wxDefaultSize, 0, "staticText"),
               1, flags, 3);
  m_pIdBox = new wxSearchCtrl(idPanel, kIdBoxId, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                              wxDefaultValidator, "searchCtrl");
  idSizer->Add(m_pIdBox, 1, flags, 3);
  // Stands last in the id panel, which puts it right above the name box in the next panel.
  idSizer->Add(new wxStaticText(idPanel, wxID_ANY, "Search by Name"), 1, flags, 3);
  idPanel->SetSizer(idSizer);

  m_pTree = new GOLTree(this, GOLTree::kTreeId);

  sizer->Add(idPanel, 0, wxEXPAND);
  sizer->Add(namePanel, 0, wxEXPAND);
  sizer->Add(m_pTree, 1, wxEXPAND | wxALL, 1);
  SetSizer(sizer);
}

CGOLTreeWindow::~CGOLTreeWindow() {
  if (m_pTree == nullptr) return;
  // With nothing selected, an empty label replaces the one stored before.
  const wxTreeItemId selected = m_pTree->GetSelection();
  if (CEditorProperties* settings = CEditorProperties::GetSingleton())
    settings->SetGOLSelected(selected.IsOk() ? m_pTree->GetItemText(selected) : wxString());
  // Gone before the panel, so its selection changes reach no half-gone editor.
  GOLTree* tree = m_pTree;
  // GetTree returns null from here on, and CGOLWindow::OnTreeSelChanged returns at once when it
  // gets no tree.
  m_pTree = nullptr;
  tree->Destroy();
}

void CGOLTreeWindow::FillFromLibraryTree() {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  GameObjectsTree* mainTree = manager ? manager->GetGameObjTree() : nullptr;
  if (mainTree == nullptr) return;
  // Read before the filter is lifted, since the same text is put back after the copy.
  const wxString filterText = mainTree->GetFilterText();
  const bool filtered = mainTree->IsFiltering();
  if (filtered) mainTree->SetFilter(wxEmptyString);
  // Holds back repainting while items are appended; no return may come between this and Thaw, or
  // the tree stays frozen.
  m_pTree->Freeze();
  CopyTree(*mainTree, mainTree->GetRootItem(), m_pTree->GetRootItem());
  m_pTree->Thaw();
  if (filtered) mainTree->SetFilter(filterText);
  m_pTree->Expand(m_pTree->GetRootItem());
  m_pTree->EnsureVisible(m_pTree->GetRootItem());

  CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings == nullptr) return;
  const wxString stored = settings->GetGOLSelected();
  const wxTreeItemId found = m_pTree->FindItem(m_pTree->GetRootItem(), stored);
  if (found.IsOk()) m_pTree->SelectItem(found);
}

// Only appends: items already below the destination stay, so a second call with the same arguments
// adds to them.
void CGOLTreeWindow::CopyTree(const GameObjectsTree& source, const wxTreeItemId& sourceItem,
                              const wxTreeItemId& destination) {
  if (!sourceItem.IsOk() || !destination.IsOk()) return;
  // Without recursion: a deep library does not grow the stack.
  std::vector<std::pair<wxTreeItemId, wxTreeItemId>> pending{{sourceItem, destination}};
  while (!pending.empty()) {
    // The pair is copied, not referenced: pop_back and the later emplace_back would leave a
    // reference dangling.
    const auto [from, to] = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    // One pass appends all children of a parent, so sibling order holds although the last pending
    // pair is taken first. With A(a1) and B(b1), the order made is A, B, b1, a1, yet A still
    // precedes B.
    for (wxTreeItemId child = source.GetFirstChild(from, cookie); child.IsOk();
         child = source.GetNextChild(from, cookie)) {
      const auto* data = static_cast<const CGameObjectsTreeItemData*>(source.GetItemData(child));
      const wxString label = source.GetItemText(child);
      // An item without data counts as a template.
      const wxTreeItemId made = data != nullptr && data->IsFolder() ? m_pTree->AppendGroupItem(to, label)
                                                                    : m_pTree->AppendTemplateItem(to, label);
      if (source.ItemHasChildren(child)) pending.emplace_back(child, made);
    }
  }
}

void CGOLTreeWindow::OnNameSearch(wxCommandEvent&) {
  m_pTree->SetFilter(m_pNameBox->GetValue());
  // Expansion is restored only once no filter is active.
  if (!m_pTree->IsFiltering()) m_pTree->RestoreExpandedState(m_pTree->GetRootItem());
}

void CGOLTreeWindow::OnNameSearchCancel(wxCommandEvent&) {
  const wxTreeItemId selected = m_pTree->GetSelection();
  if (!selected.IsOk()) {
    m_pNameBox->Clear();
    return;
  }
  const wxString label = m_pTree->GetItemText(selected);
  m_pNameBox->Clear();
  const wxTreeItemId found = m_pTree->FindItem(m_pTree->GetRootItem(), label);
  if (!found.IsOk()) return;
  m_pTree->EnsureVisible(found);
  m_pTree->SelectItem(found);
}

void CGOLTreeWindow::OnIdSearch(wxCommandEvent&) {
  const wxString text = m_pIdBox->GetValue();
  long id = 0;
  // Text that is not wholly a decimal number leaves the selection alone. The range check keeps the
  // cast exact: where long has 64 bits, 4294967297 would otherwise turn into id 1.
  if (text.empty() || !text.ToLong(&id, 10) || id < INT_MIN || id > INT_MAX) return;
  const wxTreeItemId found = m_pTree->FindItemByTemplateId(m_pTree->GetRootItem(), static_cast<int>(id));
  if (!found.IsOk()) return;
  m_pTree->SelectItem(found);
  m_pTree->EnsureVisible(found);
}
