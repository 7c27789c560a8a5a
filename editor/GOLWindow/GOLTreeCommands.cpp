// The template tree's structural commands: New Group, New Template, Edit
// Template, Clone, Delete and the rename that ends a label edit. Each one
// changes the library (templates only), this tree and the main "Game
// Objects" tree together; items are matched by label across the trees.
#include <algorithm>
#include <vector>

#include "GOLWindow/GOLETWindow/GOLETWindow.h"
#include "GOLWindow/GOLTree.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/TemplatesLibrary.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LogManager/LogManager.h"
#include "ObjectExplorer/GameObjectsTree.h"

namespace {

// Every copy's name begins with this.
constexpr const wchar_t* kGOLTreeCommandsCopyPrefix = L"Copy ";

// The children of the item, in order, read before anything changes them.
std::vector<wxTreeItemId> GOLTreeCommandsChildren(const wxTreeCtrl& tree, const wxTreeItemId& item) {
  std::vector<wxTreeItemId> children;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
    children.push_back(child);
  return children;
}

}  // namespace

// The labels of the whole tree that begin with a prefix, gathered once while
// a command names several items whose names all begin with it (a group's
// clone names each template below it "Copy ..."). Names without the prefix
// are still looked up in the tree.
class CGOLTreeTakenLabels {
 public:
  CGOLTreeTakenLabels(GOLTree& tree, const wxString& prefix) : m_tree(tree), m_outer(tree.m_pTakenLabels) {
    if (m_outer != nullptr) return;
    m_labels.prefix = prefix;
    std::vector<wxTreeItemId> pending = GOLTreeCommandsChildren(tree, tree.GetRootItem());
    while (!pending.empty()) {
      const wxTreeItemId item = pending.back();
      pending.pop_back();
      const wxString label = tree.GetItemText(item);
      if (label.StartsWith(prefix)) m_labels.labels.insert(label);
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk(); child = tree.GetNextChild(item, cookie))
        pending.push_back(child);
    }
    tree.m_pTakenLabels = &m_labels;
  }
  ~CGOLTreeTakenLabels() {
    if (m_outer == nullptr) m_tree.m_pTakenLabels = nullptr;
  }
  CGOLTreeTakenLabels(const CGOLTreeTakenLabels&) = delete;
  CGOLTreeTakenLabels& operator=(const CGOLTreeTakenLabels&) = delete;

  static void Add(GOLTree& tree, const wxString& label) {
    if (tree.m_pTakenLabels != nullptr && label.StartsWith(tree.m_pTakenLabels->prefix))
      tree.m_pTakenLabels->labels.insert(label);
  }

 private:
  GOLTree& m_tree;
  GOLTree::TakenLabels* m_outer;
  GOLTree::TakenLabels m_labels;
};

// ---------------------------------------------------------------------------
// Names

template <class Further>
wxString GOLTree::MakeFreeName(const wxString& first, Further further) const {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  const auto taken = [&](const wxString& name) {
    if (manager != nullptr && manager->FindTemplate(name) != nullptr) return true;
    if (m_pTakenLabels != nullptr && name.StartsWith(m_pTakenLabels->prefix))
      return m_pTakenLabels->labels.count(name) != 0;
    return FindItem(GetRootItem(), name).IsOk();
  };
  if (!taken(first)) return first;
  for (int number = 2;; ++number) {
    const wxString name = further(number);
    if (!taken(name)) return name;
  }
}

wxString GOLTree::MakeNewGroupName() const {
  return MakeFreeName("New Group", [](int number) { return wxString::Format("New Group (%d)", number); });
}

wxString GOLTree::MakeNewTemplateName() const {
  return MakeFreeName("New Template", [](int number) { return wxString::Format("New Template (%d)", number); });
}

wxString GOLTree::MakeCopyName(const wxString& name) const {
  // Joined rather than formatted: a group's clone names every template
  // below it.
  return MakeFreeName(wxString(kGOLTreeCommandsCopyPrefix) + L"of " + name, [&name](int number) {
    wxString further(kGOLTreeCommandsCopyPrefix);
    further << L'(' << number << L") of " << name;
    return further;
  });
}

bool GOLTree::IsLabelTaken(const wxString& label) const {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager != nullptr && manager->FindTemplate(label) != nullptr) return true;
  return HasLabelBelowRoot(label);
}

// ---------------------------------------------------------------------------
// Shared steps

wxTreeItemId GOLTree::FindAgain(const wxTreeItemId& item, const wxString& label, bool group) const {
  return m_ownFilterWasActive ? FindByLabel(label, group) : item;
}

wxTreeItemId GOLTree::FindByLabel(const wxString& label, bool group) const {
  std::vector<wxTreeItemId> pending = GOLTreeCommandsChildren(*this, GetRootItem());
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    const wxTreeItemId each = pending.back();
    pending.pop_back();
    if (GetItemText(each) == label && IsGroup(each) == group) return each;
    std::vector<wxTreeItemId> children = GOLTreeCommandsChildren(*this, each);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return wxTreeItemId();
}

wxTreeItemId GOLTree::MainParentFor(const wxTreeItemId& selected) const {
  GameObjectsTree* mainTree = GetMainTree();
  if (mainTree == nullptr) return wxTreeItemId();
  const wxTreeItemId mainRoot = mainTree->GetRootItem();
  if (selected == GetRootItem()) return mainRoot;
  const bool group = IsGroup(selected);
  const wxTreeItemId counterpart = FindMainItem(mainRoot, GetItemText(selected), group);
  // Without a counterpart the new item still joins the main tree (which the
  // library is saved from), under its root.
  if (!counterpart.IsOk()) return mainRoot;
  return group ? counterpart : mainTree->GetItemParent(counterpart);
}

void GOLTree::UnselectBothTrees() {
  UnselectAll();
  if (GameObjectsTree* mainTree = GetMainTree()) mainTree->UnselectAll();
  // The editor writes its preview back while its template still exists and
  // empties its property pane, whether or not the tree reported the change.
  if (m_pEditorWindow != nullptr) {
    wxTreeEvent none;
    m_pEditorWindow->OnTreeSelChanged(none);
  }
}

// ---------------------------------------------------------------------------
// New Group, New Template

void GOLTree::OnNewGroup(wxCommandEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || IsFiltering()) return;
  // The main tree's filter may hide the counterpart: the whole tree while
  // the folder is placed.
  SuspendFilters();
  const wxTreeItemId parent = IsGroup(selected) ? selected : GetItemParent(selected);
  const wxTreeItemId mainParent = MainParentFor(selected);
  const wxString name = MakeNewGroupName();
  const wxTreeItemId item = AppendGroupItem(parent, name);
  if (GameObjectsTree* mainTree = GetMainTree()) mainTree->AddFolderItem(mainParent, name);
  ResumeFilters();
  if (!item.IsOk()) return;
  EnsureVisible(item);
  SelectItem(item);
  EditLabel(item);
}

void GOLTree::OnNewTemplate(wxCommandEvent&) {
  const wxTreeItemId selected = GetSelection();
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (!selected.IsOk() || IsFiltering() || manager == nullptr) return;
  // The filters stay cleared afterwards: the new template shows everywhere.
  SuspendFilters();
  CGameObjectTemplate* tmpl = CGameObjectTemplate::CreateDefault();
  if (tmpl == nullptr) return;
  const wxString name = MakeNewTemplateName();
  tmpl->SetName(name);
  tmpl->CheckIdRange();
  if (!manager->AddTemplate(CTemplatesLayout::kNone, tmpl)) {
    delete tmpl;
    return;
  }
  const wxTreeItemId parent = IsGroup(selected) ? selected : GetItemParent(selected);
  const wxTreeItemId item = AppendTemplateItem(parent, name);
  if (GameObjectsTree* mainTree = GetMainTree()) {
    const wxTreeItemId mainItem = mainTree->AddTemplateItem(MainParentFor(selected), *tmpl);
    tmpl->SetTreeItem(mainItem);
  }
  if (!item.IsOk()) return;
  EnsureVisible(item);
  SelectItem(item);
  EditLabel(item);
}

// ---------------------------------------------------------------------------
// Edit Template

void GOLTree::OnEditTemplate(wxCommandEvent& event) {
  const wxTreeItemId selected = GetSelection();
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (!selected.IsOk() || manager == nullptr) return;
  const wxString label = GetItemText(selected);
  CGameObjectTemplate* tmpl = manager->FindTemplate(label);
  if (tmpl == nullptr) return;
  if (m_pEditorWindow != nullptr) m_pEditorWindow->ApplyPreviewToTemplate(false);
  SuspendFilters();
  wxTreeItemId item = FindAgain(selected, label, false);
  {
    CGOLETWindow dialog(tmpl, this);
    dialog.ShowModal();
  }
  // The dialog may have renamed the template and its items.
  const wxString newLabel = item.IsOk() ? GetItemText(item) : label;
  ResumeFilters();
  item = FindAgain(item, newLabel, false);
  if (item.IsOk()) EnsureVisible(item);
  if (m_pEditorWindow != nullptr) {
    // The preview is rebuilt from the edited template; the old preview must
    // not be written over it. A filter re-created the items: the item is
    // selected again, and its selection event rebuilds the preview.
    m_pEditorWindow->SkipNextApply();
    if (item.IsOk() && GetSelection() != item) SelectItem(item);
    if (m_pEditorWindow->IsNextApplySkipped()) {
      wxTreeEvent none;
      m_pEditorWindow->OnTreeSelChanged(none);
    }
  }
  event.Skip();
}

// ---------------------------------------------------------------------------
// Clone

void GOLTree::OnClone(wxCommandEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || selected == GetRootItem()) return;
  const wxString label = GetItemText(selected);
  const bool group = IsGroup(selected);
  const bool expanded = IsExpanded(selected);
  SuspendFilters();
  const wxTreeItemId item = FindAgain(selected, label, group);
  if (!item.IsOk()) {
    ResumeFilters();
    return;
  }
  wxTreeItemId mainParent;
  if (GameObjectsTree* mainTree = GetMainTree()) {
    const wxTreeItemId counterpart =
        FindMainItem(mainTree->GetRootItem(), label, group);
    mainParent = counterpart.IsOk() ? mainTree->GetItemParent(counterpart) : mainTree->GetRootItem();
  }
  wxTreeItemId copy;
  {
    CGOLTreeTakenLabels labels(*this, kGOLTreeCommandsCopyPrefix);
    copy = CloneItem(item, GetItemParent(item), mainParent);
  }
  // Nothing copied: the filters the user had come back all the same.
  if (!copy.IsOk()) {
    ResumeFilters();
    return;
  }
  const wxString copyLabel = GetItemText(copy);
  ResumeFilters();
  if (m_ownFilterWasActive) copy = FindAgain(copy, copyLabel, group);
  if (!copy.IsOk()) return;
  if (expanded) ExpandAllChildren(copy);
  EnsureVisible(copy);
  SelectItem(copy);
}

wxTreeItemId GOLTree::CloneItem(const wxTreeItemId& item, const wxTreeItemId& parent, const wxTreeItemId& mainParent) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  GameObjectsTree* mainTree = GetMainTree();
  if (!item.IsOk() || !parent.IsOk() || manager == nullptr) return wxTreeItemId();
  const wxString label = GetItemText(item);
  if (IsGroup(item)) {
    const wxString name = MakeCopyName(label);
    const wxTreeItemId group = AppendGroupItem(parent, name);
    CGOLTreeTakenLabels::Add(*this, name);
    const wxTreeItemId folder = mainTree != nullptr ? mainTree->AddFolderItem(mainParent, name) : wxTreeItemId();
    // The children are read before any copy is appended.
    for (const wxTreeItemId& child : GOLTreeCommandsChildren(*this, item)) CloneItem(child, group, folder);
    return group;
  }
  const CGameObjectTemplate* source = manager->FindTemplate(label);
  if (source == nullptr) return wxTreeItemId();
  CGameObjectTemplate* copy = source->Clone(false);
  if (copy == nullptr) return wxTreeItemId();
  const wxString name = MakeCopyName(source->GetName());
  copy->SetName(name);
  copy->CheckIdRange();
  if (!manager->AddTemplate(CTemplatesLayout::kNone, copy)) {
    delete copy;
    return wxTreeItemId();
  }
  CGOLTreeTakenLabels::Add(*this, name);
  const wxTreeItemId made = AppendTemplateItem(parent, name);
  if (mainTree != nullptr && mainParent.IsOk()) copy->SetTreeItem(mainTree->AddTemplateItem(mainParent, *copy));
  return made;
}

// ---------------------------------------------------------------------------
// Delete

void GOLTree::OnDelete(wxCommandEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || selected == GetRootItem()) return;
  if (!AskYesNo("Deleting templates used in levels will cause the game to stop functioning.\nDo you really want to "
                "delete this template?",
                "Delete"))
    return;
  const wxString label = GetItemText(selected);
  const bool group = IsGroup(selected);
  UnselectBothTrees();
  SuspendFilters();
  const wxTreeItemId item = FindAgain(selected, label, group);
  wxTreeItemId mainParent;
  if (GameObjectsTree* mainTree = GetMainTree()) {
    const wxTreeItemId counterpart =
        FindMainItem(mainTree->GetRootItem(), label, group);
    if (counterpart.IsOk()) mainParent = mainTree->GetItemParent(counterpart);
  }
  if (item.IsOk()) DeleteItem(item, GetItemParent(item), mainParent);
  ResumeFilters();
  if (CGameObjectsManager* manager = CGameObjectsManager::GetSingleton()) manager->RelinkTemplates();
}

bool GOLTree::DeleteItem(const wxTreeItemId& item, const wxTreeItemId&, const wxTreeItemId& mainParent) {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  GameObjectsTree* mainTree = GetMainTree();
  if (!item.IsOk() || item == GetRootItem() || manager == nullptr || mainTree == nullptr) return false;
  const wxString label = GetItemText(item);
  const bool group = IsGroup(item);
  const wxTreeItemId counterpart = FindMainItem(mainParent, label, group);
  if (!group) {
    if (manager->FindTemplate(label) == nullptr || !counterpart.IsOk()) return false;
    // Kept alive by the manager: level objects and other templates may
    // still point at it.
    manager->RetireTemplate(label);
    Delete(item);
    mainTree->Delete(counterpart);
    return true;
  }
  if (!counterpart.IsOk()) return false;
  // Last child first; a child that cannot go stays, and so does the group.
  bool kept = false;
  std::vector<wxTreeItemId> children = GOLTreeCommandsChildren(*this, item);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    if (DeleteItem(*child, item, counterpart)) continue;
    EditorLogWarning("Template library: \"" + GetItemText(*child) +
                     "\" has no library template or no item in the game objects tree; it and its group \"" + label +
                     "\" are kept");
    kept = true;
  }
  if (kept) return false;
  Delete(item);
  mainTree->Delete(counterpart);
  return true;
}

// ---------------------------------------------------------------------------
// Rename

void GOLTree::OnEndLabelEdit(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk()) return;
  const wxString oldLabel = GetItemText(item);
  const wxString newLabel = event.GetLabel();
  // The edit itself never sets the label: the rename below does, or nothing.
  event.Veto();
  if (event.IsEditCancelled() || newLabel.empty() || newLabel == oldLabel) return;
  if (IsLabelTaken(newLabel)) {
    ShowErrorBox("Rename", "The name '" + newLabel + "' already exists in the tree as a group or template!");
    return;
  }
  if (!AskYesNo("Renaming templates used in levels will cause the game to stop functioning.\nDo you really want to "
                "rename this template?",
                "Rename"))
    return;
  // Renaming re-creates items of a filtered tree, the one being edited among
  // them: it runs once the edit has finished.
  const bool group = IsGroup(item);
  CallAfter([this, oldLabel, newLabel, group] { RenameItem(oldLabel, newLabel, group); });
}

void GOLTree::RenameItem(const wxString& oldLabel, const wxString& newLabel, bool group) {
  GameObjectsTree* mainTree = GetMainTree();
  UnselectBothTrees();
  SuspendFilters();
  // The edit began on an item of this label; after the filters it is found
  // again by label and kind.
  wxTreeItemId item = FindByLabel(oldLabel, group);
  const wxTreeItemId counterpart =
      mainTree != nullptr ? FindMainItem(mainTree->GetRootItem(), oldLabel, group)
                          : wxTreeItemId();
  if (!group) {
    if (m_pEditorWindow != nullptr) {
      m_pEditorWindow->RenameTemplate(oldLabel, newLabel);
    } else if (CGameObjectsManager* manager = CGameObjectsManager::GetSingleton()) {
      manager->RenameTemplate(oldLabel, newLabel);
    }
  }
  if (item.IsOk()) SetItemText(item, newLabel);
  if (counterpart.IsOk()) mainTree->SetItemText(counterpart, newLabel);
  ResumeFilters();
  item = FindByLabel(newLabel, group);
  if (!item.IsOk()) return;
  EnsureVisible(item);
  SelectItem(item);
}
