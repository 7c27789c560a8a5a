// Drag and drop in the template tree: a group or template dropped on a group
// moves into it, dropped on a template into that template's group; the main
// "Game Objects" tree makes the same move. The library does not change.
#include <utility>
#include <vector>

#include "GOLWindow/GOLTree.h"
#include "GameObjects/GameObjectsManager.h"
#include "ObjectExplorer/GameObjectsTree.h"

void GOLTree::OnBeginDrag(wxTreeEvent& event) {
  if (IsFiltering()) {
    ShowErrorBox("Drag Error", "Can not move items from when a filter is active! ");
    return;
  }
  m_dragSource = event.GetItem();
  if (m_dragSource == GetRootItem()) {
    ShowErrorBox("Drag Error", "Can not move the root item! ");
    return;
  }
  event.Allow();
}

void GOLTree::OnEndDrag(wxTreeEvent& event) {
  const wxTreeItemId source = m_dragSource;
  if (!source.IsOk() || source == GetRootItem()) return;
  // A filter applied while the mouse was down re-created the items.
  if (IsFiltering()) {
    ShowErrorBox("Drag Error", "Can not move items from when a filter is active! ");
    return;
  }
  const wxTreeItemId root = GetRootItem();
  const wxTreeItemId target = event.GetItem().IsOk() ? event.GetItem() : root;
  const wxString label = GetItemText(source);
  const bool group = IsGroup(source);
  const wxTreeItemId sourceParent = GetItemParent(source);
  const wxTreeItemId targetParent = GetItemParent(target);
  if (sourceParent == targetParent && !IsGroup(target)) {
    SelectItem(source);
    return;
  }
  for (wxTreeItemId at = target; at.IsOk() && at != root; at = GetItemParent(at)) {
    if (at != source) continue;
    if (target != source) ShowErrorBox("Drag Error", "Can not move item! The destination is child of selection! ");
    SelectItem(source);
    return;
  }
  const wxTreeItemId newParent = IsGroup(target) ? target : targetParent;
  const bool toRoot = newParent == root;
  const wxString parentLabel = GetItemText(newParent);

  // The main tree's filter may hide either counterpart: the move is made on
  // its whole tree.
  SuspendFilters();
  GameObjectsTree* mainTree = GetMainTree();
  wxTreeItemId mainSource;
  wxTreeItemId mainParent;
  if (mainTree != nullptr) {
    mainSource = FindMainItem(mainTree->GetRootItem(), label, group);
    mainParent = toRoot ? mainTree->GetRootItem() : FindMainItem(mainTree->GetRootItem(), parentLabel, true);
  }
  const wxTreeItemId moved = MoveItem(source, newParent);
  if (mainSource.IsOk() && mainParent.IsOk()) mainTree->MoveItem(mainSource, mainParent);
  ResumeFilters();
  m_dragSource = moved;
  if (!moved.IsOk()) return;
  EnsureVisible(moved);
  SelectItem(moved);
}

wxTreeItemId GOLTree::AppendCopyOf(const wxTreeItemId& item, const wxTreeItemId& parent) {
  const wxString label = GetItemText(item);
  return IsGroup(item) ? AppendGroupItem(parent, label) : AppendTemplateItem(parent, label);
}

wxTreeItemId GOLTree::MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  if (!item.IsOk() || !newParent.IsOk() || item == GetRootItem()) return wxTreeItemId();
  // Under its own subtree the item would go with the original.
  for (wxTreeItemId at = newParent; at.IsOk(); at = GetItemParent(at))
    if (at == item) return wxTreeItemId();
  const wxTreeItemId copy = AppendCopyOf(item, newParent);
  wxTreeItemIdValue cookie;
  MoveSubtree(GetFirstChild(item, cookie), copy);
  Delete(item);
  return copy;
}

void GOLTree::MoveSubtree(const wxTreeItemId& first, const wxTreeItemId& newParent) {
  if (!first.IsOk() || !newParent.IsOk()) return;
  // Siblings in a loop, levels through a list of pending pairs: a group of
  // thousands of items does not deepen the stack.
  std::vector<wxTreeItemId> originals;
  std::vector<std::pair<wxTreeItemId, wxTreeItemId>> pending;
  for (wxTreeItemId sibling = first; sibling.IsOk(); sibling = GetNextSibling(sibling)) {
    originals.push_back(sibling);
    const wxTreeItemId copy = AppendCopyOf(sibling, newParent);
    if (ItemHasChildren(sibling)) pending.emplace_back(sibling, copy);
  }
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(from, cookie); child.IsOk(); child = GetNextChild(from, cookie)) {
      const wxTreeItemId copy = AppendCopyOf(child, to);
      if (ItemHasChildren(child)) pending.emplace_back(child, copy);
    }
  }
  for (const wxTreeItemId& original : originals) Delete(original);
}
