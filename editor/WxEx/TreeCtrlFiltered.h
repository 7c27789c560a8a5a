// A tree control of typed items with a text filter: applying a filter saves
// the whole tree once and shows a pruned copy of it; clearing the filter
// rebuilds the saved tree. Every explorer tree of the editor is one instance
// with its own item-data type T (a copy-constructible wxTreeItemData).
#pragma once

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

template <class T>
class TreeCtrlFiltered : public wxTreeCtrl {
 public:
  TreeCtrlFiltered() : m_savedItems(100) {}
  TreeCtrlFiltered(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTreeCtrlNameStr)
      : wxTreeCtrl(parent, id, pos, size, style, validator, name), m_savedItems(100) {}
  ~TreeCtrlFiltered() override { ClearSavedItems(); }
  TreeCtrlFiltered(const TreeCtrlFiltered&) = delete;
  TreeCtrlFiltered& operator=(const TreeCtrlFiltered&) = delete;

  // Applies the text as the filter; empty text clears it.
  void SetFilter(const wxString& text) {
    m_filterText = text;
    const bool filtering = !text.empty();
    if (filtering) {
      const wxString pattern = ("*" + text + "*").Lower();
      if (!m_filtering) SaveTree();
      DeleteAllItems();
      // The saved root comes first in the saved order.
      const SSavedTreeItem* savedRoot = m_savedOrder.empty() ? nullptr : m_savedOrder.front();
      const wxTreeItemId root = AddRoot(savedRoot != nullptr ? savedRoot->text : wxString());
      SetItemState(root, 1);
      if (savedRoot != nullptr) RestoreChildren(root, savedRoot->savedId);
      if (FilterItems(root, pattern)) DeleteChildren(root);
      if (!HasFlag(wxTR_HIDE_ROOT)) Expand(root);
    } else if (m_filtering) {
      RestoreTree();
      if (!HasFlag(wxTR_HIDE_ROOT) && GetRootItem().IsOk()) Expand(GetRootItem());
    }
    m_filtering = filtering;
    if (GetRootItem().IsOk()) SortChildren(GetRootItem());
  }
  // A click on the current item's label starts the control's slow-click
  // rename, which edits whatever item is current when its timer fires; once
  // items go, that may be none at all, which the control asserts on. Deleting
  // items ends a rename still pending.
  void Delete(const wxTreeItemId& item) override {
    StopPendingRename();
    wxTreeCtrl::Delete(item);
  }
  void DeleteChildren(const wxTreeItemId& item) override {
    StopPendingRename();
    wxTreeCtrl::DeleteChildren(item);
  }
  void DeleteAllItems() override {
    StopPendingRename();
    wxTreeCtrl::DeleteAllItems();
  }

  bool IsFiltering() const { return m_filtering; }
  void SetFiltering(bool filtering) { m_filtering = filtering; }
  const wxString& GetFilterText() const { return m_filterText; }

  // The first item below parent (pre-order) whose label equals the text.
  wxTreeItemId FindItem(const wxTreeItemId& parent, const wxString& text) const {
    std::vector<wxTreeItemId> pending;
    PushChildren(parent, pending);
    while (!pending.empty()) {
      const wxTreeItemId item = pending.back();
      pending.pop_back();
      if (GetItemText(item) == text) return item;
      PushChildren(item, pending);
    }
    return wxTreeItemId();
  }

  // Whether an item below the root has the label, counting the items the
  // filter hides: while filtering the saved copy is searched.
  bool HasLabelBelowRoot(const wxString& text) const {
    if (!m_filtering) return FindItem(GetRootItem(), text).IsOk();
    for (const auto& [key, record] : m_savedItems)
      if (record.parent != nullptr && record.text == text) return true;
    return false;
  }

  void SortTree() {
    if (GetRootItem().IsOk()) SortChildrenRecursively(GetRootItem());
  }
  // Sorts the item's children, then each child's, depth first.
  void SortChildrenRecursively(const wxTreeItemId& item) {
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
      const wxTreeItemId each = pending.back();
      pending.pop_back();
      if (GetChildrenCount(each, false) == 0) continue;
      if (!ChildrenInStrictOrder(each)) SortChildren(each);
      PushChildren(each, pending);
    }
  }

  // Whether each child of the item sorts strictly before the next one: any
  // sort would give them back in the order they are.
  bool ChildrenInStrictOrder(const wxTreeItemId& item) {
    wxTreeItemIdValue cookie;
    wxTreeItemId previous = GetFirstChild(item, cookie);
    for (wxTreeItemId child = GetNextChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
      if (OnCompareItems(previous, child) >= 0) return false;
      previous = child;
    }
    return true;
  }

  void ClearSavedItems() {
    for (auto& [key, record] : m_savedItems) delete record.data;
    m_savedItems.clear();
    m_savedOrder.clear();
  }

 protected:
  // One saved item; ids are the item ids at save time.
  struct SSavedTreeItem {
    wxTreeItemId currentId;
    void* savedId = nullptr;
    wxString text;
    void* parent = nullptr;
    int images[4] = {-1, -1, -1, -1};
    T* data = nullptr;
    int state = -1;
    bool bold = false;
    wxColour textColour;
    // The records of the parent and of the children in tree order, so that a
    // rebuild walks the saved tree without looking records up.
    SSavedTreeItem* parentRecord = nullptr;
    std::vector<SSavedTreeItem*> children;
  };

  void SaveTree() {
    ClearSavedItems();
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return;
    m_savedItems.reserve(GetCount());
    m_savedOrder.reserve(GetCount());
    SSavedTreeItem& record = m_savedItems[root.GetID()];
    record.savedId = root.GetID();
    if (!HasFlag(wxTR_HIDE_ROOT)) Capture(root, record);
    m_savedOrder.push_back(&record);
    SaveChildren(root);
  }
  // Records every item below the item, parents before their children, in
  // tree order.
  void SaveChildren(const wxTreeItemId& item) {
    const auto found = m_savedItems.find(item.GetID());
    SSavedTreeItem* top = found != m_savedItems.end() ? &found->second : nullptr;
    std::vector<std::pair<wxTreeItemId, SSavedTreeItem*>> pending;
    const auto pushChildren = [&](const wxTreeItemId& parent, SSavedTreeItem* parentRecord) {
      const size_t first = pending.size();
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
        pending.emplace_back(child, parentRecord);
      // Popped from the back: the first child comes first.
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    pushChildren(item, top);
    while (!pending.empty()) {
      const auto [each, parentRecord] = pending.back();
      pending.pop_back();
      SSavedTreeItem& record = m_savedItems[each.GetID()];
      record.savedId = each.GetID();
      record.parent = GetItemParent(each).GetID();
      record.parentRecord = parentRecord;
      Capture(each, record);
      if (parentRecord != nullptr) parentRecord->children.push_back(&record);
      m_savedOrder.push_back(&record);
      pushChildren(each, &record);
    }
  }

  // Re-creates every record, parents before their children and siblings in
  // their saved order (which a sorted tree leaves sorted), then sorts.
  void RestoreTree() {
    DeleteAllItems();
    for (SSavedTreeItem* record : m_savedOrder) {
      if (record->currentId.IsOk()) continue;
      wxTreeItemId made;
      if (record->parent == nullptr) {
        made = AddRoot(record->text, record->images[0], -1, Clone(record->data));
      } else {
        if (record->parentRecord == nullptr || !record->parentRecord->currentId.IsOk()) continue;
        made = AppendItem(record->parentRecord->currentId, record->text, -1, -1, Clone(record->data));
      }
      Apply(made, *record);
      record->currentId = made;
    }
    ClearSavedItems();
    SortTree();
  }
  // Re-creates one record, and its missing ancestors first; invalid when
  // the record or one of its ancestors is missing.
  wxTreeItemId RestoreItem(void* savedId) {
    std::vector<void*> chain;
    for (void* at = savedId; at != nullptr;) {
      const auto found = m_savedItems.find(at);
      if (found == m_savedItems.end()) return wxTreeItemId();
      if (found->second.currentId.IsOk()) break;
      chain.push_back(at);
      at = found->second.parent;
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      SSavedTreeItem& record = m_savedItems[*it];
      wxTreeItemId made;
      if (record.parent != nullptr) {
        const wxTreeItemId parent = m_savedItems[record.parent].currentId;
        made = AppendItem(parent, record.text, -1, -1, Clone(record.data));
      } else {
        made = AddRoot(record.text, record.images[0], -1, Clone(record.data));
      }
      Apply(made, record);
      record.currentId = made;
    }
    const auto found = m_savedItems.find(savedId);
    return found->second.currentId;
  }
  // Re-creates the saved children of a saved item below a new item, with
  // their subtrees; each new parent's children are sorted.
  void RestoreChildren(const wxTreeItemId& newParent, void* savedParent) {
    const auto found = m_savedItems.find(savedParent);
    if (found == m_savedItems.end()) return;
    std::vector<std::pair<wxTreeItemId, const SSavedTreeItem*>> pending{{newParent, &found->second}};
    std::vector<wxTreeItemId> filled;
    while (!pending.empty()) {
      const auto [parent, saved] = pending.back();
      pending.pop_back();
      if (saved->children.empty()) continue;
      for (const SSavedTreeItem* child : saved->children) {
        const wxTreeItemId made = AppendItem(parent, child->text, -1, -1, Clone(child->data));
        Apply(made, *child);
        pending.emplace_back(made, child);
      }
      filled.push_back(parent);
    }
    // Children already in strict order are as a sort would leave them.
    for (const wxTreeItemId& parent : filled)
      if (!ChildrenInStrictOrder(parent)) SortChildren(parent);
  }
  // Prunes below the parent to the matches and their ancestors; true when
  // nothing below it matched (the caller then drops all its children).
  bool FilterItems(const wxTreeItemId& parent, const wxString& pattern) {
    bool noMatch = true;
    std::vector<wxTreeItemId> doomed;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie)) {
      const bool matches = GetItemText(child).Lower().Matches(pattern);
      if (FilterItems(child, pattern)) {
        DeleteChildren(child);
        if (!matches) doomed.push_back(child);
      } else {
        noMatch = false;
      }
      if (matches) noMatch = false;
    }
    if (!noMatch)
      for (const wxTreeItemId& item : doomed) Delete(item);
    return noMatch;
  }

  const std::unordered_map<void*, SSavedTreeItem>& GetSavedItems() const { return m_savedItems; }

 private:
  void StopPendingRename() {
    if (m_renameTimer != nullptr && m_renameTimer->IsRunning()) m_renameTimer->Stop();
  }

  void PushChildren(const wxTreeItemId& item, std::vector<wxTreeItemId>& pending) const {
    const size_t first = pending.size();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
      pending.push_back(child);
    // Popped from the back: the first child comes first.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  void Capture(const wxTreeItemId& item, SSavedTreeItem& record) {
    record.text = GetItemText(item);
    record.images[0] = GetItemImage(item, wxTreeItemIcon_Normal);
    record.images[1] = GetItemImage(item, wxTreeItemIcon_Selected);
    record.images[2] = GetItemImage(item, wxTreeItemIcon_Expanded);
    record.images[3] = GetItemImage(item, wxTreeItemIcon_SelectedExpanded);
    const T* data = static_cast<const T*>(GetItemData(item));
    record.data = data ? new T(*data) : nullptr;
    record.state = GetItemState(item);
    record.bold = IsBold(item);
    record.textColour = GetItemTextColour(item);
  }
  // On an item just made: it has no images (-1) and is not bold yet.
  void Apply(const wxTreeItemId& item, const SSavedTreeItem& record) {
    for (int which = 0; which < 4; ++which)
      if (record.images[which] != -1) SetItemImage(item, record.images[which], static_cast<wxTreeItemIcon>(which));
    if (record.state >= 0) SetItemState(item, record.state);
    if (record.bold) SetItemBold(item, true);
    if (record.textColour.IsOk()) SetItemTextColour(item, record.textColour);
  }
  static T* Clone(const T* data) { return data ? new T(*data) : nullptr; }

  bool m_filtering = false;
  wxString m_filterText;
  std::unordered_map<void*, SSavedTreeItem> m_savedItems;
  // Every record, parents before their children, in tree order (the root's
  // first).
  std::vector<SSavedTreeItem*> m_savedOrder;
};
