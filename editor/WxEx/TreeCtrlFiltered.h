// A tree control of typed items with a text filter: applying a filter saves
// the whole tree once and shows a pruned copy of it; clearing the filter
// rebuilds the saved tree. Every explorer tree of the editor is one instance
// with its own item-data type T (a copy-constructible wxTreeItemData).
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/string.h>
#include <wx/timer.h>
#include <wx/treectrl.h>

template <class T>
class TreeCtrlFiltered : public wxTreeCtrl {
 public:
  TreeCtrlFiltered() = default;
  TreeCtrlFiltered(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTR_DEFAULT_STYLE,
                   const wxValidator& validator = wxDefaultValidator, const wxString& name = wxTreeCtrlNameStr)
      : wxTreeCtrl(parent, id, pos, size, style, validator, name) {}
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
      const SSavedTreeItem* savedRoot = m_savedItems.empty() ? nullptr : &m_savedItems.front();
      const wxTreeItemId root = AddRoot(savedRoot != nullptr ? savedRoot->text : wxString());
      SetItemState(root, 1);
      // What FilterItems would leave of a full copy, made without making
      // the rest first.
      if (savedRoot != nullptr) RestoreMatches(root, pattern);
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
    for (const SSavedTreeItem& record : m_savedItems)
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
    for (SSavedTreeItem& record : m_savedItems) delete record.data;
    m_savedItems.clear();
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
    // Where the parent's record is in the saved order (-1 for the root), so
    // that a rebuild walks the saved tree without looking records up.
    std::ptrdiff_t parentIndex = -1;
  };

  void SaveTree() {
    ClearSavedItems();
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return;
    m_savedItems.reserve(GetCount());
    SSavedTreeItem& record = m_savedItems.emplace_back();
    record.savedId = root.GetID();
    if (!HasFlag(wxTR_HIDE_ROOT)) Capture(root, record);
    SaveChildren(root);
  }
  // Records every item below the item, parents before their children, in
  // tree order.
  void SaveChildren(const wxTreeItemId& item) {
    const std::ptrdiff_t top = IndexOf(item.GetID());
    std::vector<std::pair<wxTreeItemId, std::ptrdiff_t>> pending;
    const auto pushChildren = [&](const wxTreeItemId& parent, std::ptrdiff_t parentIndex) {
      const size_t first = pending.size();
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
        pending.emplace_back(child, parentIndex);
      // Popped from the back: the first child comes first.
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    };
    pushChildren(item, top);
    while (!pending.empty()) {
      const auto [each, parentIndex] = pending.back();
      pending.pop_back();
      const auto index = static_cast<std::ptrdiff_t>(m_savedItems.size());
      SSavedTreeItem& record = m_savedItems.emplace_back();
      record.savedId = each.GetID();
      record.parent = GetItemParent(each).GetID();
      record.parentIndex = parentIndex;
      Capture(each, record);
      pushChildren(each, index);
    }
  }

  // Re-creates every record, parents before their children and siblings in
  // their saved order (which a sorted tree leaves sorted), then sorts.
  void RestoreTree() {
    DeleteAllItems();
    for (SSavedTreeItem& record : m_savedItems) {
      if (record.currentId.IsOk()) continue;
      wxTreeItemId made;
      if (record.parent == nullptr) {
        made = AddRoot(record.text, record.images[0], -1, Clone(record.data));
      } else {
        const wxTreeItemId parent = record.parentIndex >= 0 ? m_savedItems[record.parentIndex].currentId : wxTreeItemId();
        if (!parent.IsOk()) continue;
        made = AppendItem(parent, record.text, -1, -1, Clone(record.data));
      }
      Apply(made, record);
      record.currentId = made;
    }
    ClearSavedItems();
    SortTree();
  }
  // Re-creates one record, and its missing ancestors first; invalid when
  // the record or one of its ancestors is missing.
  wxTreeItemId RestoreItem(void* savedId) {
    const std::ptrdiff_t index = IndexOf(savedId);
    if (index < 0) return wxTreeItemId();
    std::vector<std::ptrdiff_t> chain;
    for (std::ptrdiff_t at = index; !m_savedItems[static_cast<size_t>(at)].currentId.IsOk();) {
      chain.push_back(at);
      const SSavedTreeItem& record = m_savedItems[static_cast<size_t>(at)];
      if (record.parent == nullptr) break;
      at = record.parentIndex;
      if (at < 0) return wxTreeItemId();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      SSavedTreeItem& record = m_savedItems[static_cast<size_t>(*it)];
      wxTreeItemId made;
      if (record.parent != nullptr) {
        const wxTreeItemId parent = m_savedItems[static_cast<size_t>(record.parentIndex)].currentId;
        made = AppendItem(parent, record.text, -1, -1, Clone(record.data));
      } else {
        made = AddRoot(record.text, record.images[0], -1, Clone(record.data));
      }
      Apply(made, record);
      record.currentId = made;
    }
    return m_savedItems[static_cast<size_t>(index)].currentId;
  }
  // Re-creates the saved children of a saved item below a new item, with
  // their subtrees; each new parent's children are sorted.
  void RestoreChildren(const wxTreeItemId& newParent, void* savedParent) {
    const std::ptrdiff_t top = IndexOf(savedParent);
    if (top < 0) return;
    // A subtree's records follow its top's in the saved order; the first
    // record whose parent comes before the top ends it.
    size_t end = static_cast<size_t>(top) + 1;
    while (end < m_savedItems.size() && m_savedItems[end].parentIndex >= top) ++end;
    std::vector<bool> shown(m_savedItems.size(), false);
    std::fill(shown.begin() + top, shown.begin() + static_cast<std::ptrdiff_t>(end), true);
    RestoreShown(newParent, static_cast<size_t>(top), shown);
  }
  // Re-creates below the new root the saved items whose label matches the
  // pattern, with their ancestors: as RestoreChildren of the saved root and
  // FilterItems would leave it, without making the items that go.
  void RestoreMatches(const wxTreeItemId& newRoot, const wxString& pattern) {
    if (m_savedItems.empty()) return;
    // Children follow their parents in the saved order: walking it backwards
    // sees every item after all of its descendants.
    std::vector<bool> shown(m_savedItems.size(), false);
    wxString lower;
    for (size_t at = m_savedItems.size(); at-- > 1;) {
      const SSavedTreeItem& record = m_savedItems[at];
      if (!shown[at]) {
        lower = record.text;
        lower.MakeLower();
        shown[at] = lower.Matches(pattern);
      }
      if (shown[at] && record.parentIndex >= 0) shown[static_cast<size_t>(record.parentIndex)] = true;
    }
    shown[0] = true;
    RestoreShown(newRoot, 0, shown);
  }
  // Re-creates the shown records below the top one under the new item, the
  // top's record standing for it, then sorts each new parent's children.
  void RestoreShown(const wxTreeItemId& newTop, size_t top, const std::vector<bool>& shown) {
    std::vector<wxTreeItemId> made(m_savedItems.size());
    made[top] = newTop;
    std::vector<bool> filled(m_savedItems.size(), false);
    std::vector<wxTreeItemId> parents;
    for (size_t at = top + 1; at < m_savedItems.size(); ++at) {
      const SSavedTreeItem& record = m_savedItems[at];
      if (record.parentIndex < static_cast<std::ptrdiff_t>(top)) break;
      if (!shown[at]) continue;
      const auto parentAt = static_cast<size_t>(record.parentIndex);
      const wxTreeItemId parent = made[parentAt];
      if (!parent.IsOk()) continue;
      if (!filled[parentAt]) {
        filled[parentAt] = true;
        parents.push_back(parent);
      }
      made[at] = AppendItem(parent, record.text, -1, -1, Clone(record.data));
      Apply(made[at], record);
    }
    // Children already in strict order are as a sort would leave them.
    for (const wxTreeItemId& parent : parents)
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

  const std::vector<SSavedTreeItem>& GetSavedItems() const { return m_savedItems; }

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
  // Where the record saved under the id is in the saved order; -1 when none.
  std::ptrdiff_t IndexOf(const void* savedId) const {
    for (size_t at = 0; at < m_savedItems.size(); ++at)
      if (m_savedItems[at].savedId == savedId) return static_cast<std::ptrdiff_t>(at);
    return -1;
  }

  bool m_filtering = false;
  wxString m_filterText;
  // The saved copy: every record, parents before their children, in tree
  // order (the root's first).
  std::vector<SSavedTreeItem> m_savedItems;
};
