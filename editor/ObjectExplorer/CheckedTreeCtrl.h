// The explorer trees whose items carry a three-state check box (the game
// objects tree and the effects tree): the item data they keep across
// filtering, the check rules they share and the handlers of their event
// tables. A check state is the index of the item's state image: 0 unchecked,
// 1 checked, 2 greyed (checked, but shown off by an ancestor).
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <wx/event.h>
#include <wx/treectrl.h>

#include "Utils/BitmapResources.h"
#include "WxEx/TreeCtrlHeldImages.h"

// What an item keeps across filtering: whether it is a folder, whether it
// was last expanded and its check state.
class CCheckedTreeItemData : public wxTreeItemData, public CTreeItemHeldImages {
 public:
  explicit CCheckedTreeItemData(bool folder) : m_folder(folder) {}
  // A copy's item has its own state image: nothing is held for it.
  CCheckedTreeItemData(const CCheckedTreeItemData& other)
      : wxTreeItemData(), CTreeItemHeldImages(), m_folder(other.m_folder), m_expanded(other.m_expanded), m_check(other.m_check) {}
  CCheckedTreeItemData& operator=(const CCheckedTreeItemData&) = delete;

  bool IsFolder() const { return m_folder; }
  bool IsExpanded() const { return m_expanded; }
  void SetExpanded(bool expanded) { m_expanded = expanded; }
  int GetCheck() const { return m_check; }
  void SetCheck(int check) { m_check = check; }
 private:
  bool m_folder;
  bool m_expanded = false;
  int m_check = 1;
};

// Refreshes the level object tree's visibility from its root, when there is
// one: its objects ask the game objects tree whether their template is shown.
void RefreshLevelObjectVisibility();

template <class T>
class CheckedTreeCtrl : public TreeCtrlHeldImages<T> {
 public:
  CheckedTreeCtrl() = default;
  CheckedTreeCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
      : TreeCtrlHeldImages<T>(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl") {}

  // The normal images at size x size; -1 removes them.
  void LoadItemIcons(int size) {
    if (size == -1)
      this->SetImageList(nullptr);
    else
      this->AssignImageList(MakeTreeItemIcons(size));
  }
  void LoadStateIcons(bool remove) {
    if (remove)
      this->SetStateImageList(nullptr);
    else
      this->AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked", "checkedgrey"}));
  }

  // The state image, then the item data.
  void SetCheckState(const wxTreeItemId& item, int state) {
    if (!item.IsOk()) return;
    this->SetItemState(item, state);
    SetItemCheck(item, state);
  }
  virtual void SetItemCheck(const wxTreeItemId& item, int state) {
    if (T* data = Data(item)) data->SetCheck(state);
  }
  // A checked or greyed item becomes unchecked, an unchecked one checked (or
  // greyed under an item that is not checked); below it, unchecked items stay
  // unchecked and the others follow their parents.
  void ToggleItemCheck(const wxTreeItemId& item) {
    if (!item.IsOk()) return;
    const bool wanted = this->GetItemState(item) == 0;
    ComputeItemCheck(item, wanted, true);
    ApplyCheckToSubtree(item, wanted);
  }
  // Re-derives checked and greyed below the item, unchecked items kept; an
  // item without a state image becomes checked.
  void RefreshChecks(const wxTreeItemId& item) {
    if (!item.IsOk()) return;
    const bool wanted = this->GetItemState(item) != 0;
    ComputeItemCheck(item, wanted, true);
    ApplyCheckToSubtree(item, wanted);
  }
  // The state images from the item data, parents first.
  void RestoreChecksFromData(const wxTreeItemId& item) {
    for (const wxTreeItemId& each : Subtree(item))
      if (const T* data = Data(each)) this->SetItemState(each, data->GetCheck());
  }
  // The expansion from the item data, children before their parents.
  void RestoreExpansion(const wxTreeItemId& item) {
    const std::vector<wxTreeItemId> items = Subtree(item);
    for (auto each = items.rbegin(); each != items.rend(); ++each) {
      const T* data = Data(*each);
      if (data == nullptr) continue;
      if (data->IsExpanded())
        this->Expand(*each);
      else
        this->Collapse(*each);
    }
  }

  T* Data(const wxTreeItemId& item) const {
    return item.IsOk() ? static_cast<T*>(this->GetItemData(item)) : nullptr;
  }
  // The item and every item below it, parents before their children, in
  // tree order.
  std::vector<wxTreeItemId> Subtree(const wxTreeItemId& item) const {
    std::vector<wxTreeItemId> out;
    if (!item.IsOk()) return out;
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
      const wxTreeItemId each = pending.back();
      pending.pop_back();
      out.push_back(each);
      const size_t first = pending.size();
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = this->GetFirstChild(each, cookie); child.IsOk();
           child = this->GetNextChild(each, cookie))
        pending.push_back(child);
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
    }
    return out;
  }

 protected:
  // Whether a checked item shows greyed, from its parent's state.
  virtual bool IsGreyed(const wxTreeItemId& item) const = 0;
  // What a click on a check box does after the toggle.
  virtual void OnCheckClicked(const wxTreeItemId&) { RefreshLevelObjectVisibility(); }

  // The new state of one item: unchecked when it is the clicked one and an
  // uncheck is wanted, or when it is another one and shows unchecked;
  // otherwise greyed or checked.
  void ComputeItemCheck(const wxTreeItemId& item, bool wanted, bool clicked) {
    int state = 1;
    if ((clicked && !wanted) || (!clicked && this->GetItemState(item) == 0))
      state = 0;
    else if (IsGreyed(item))
      state = 2;
    this->SetItemState(item, state);
    SetItemCheck(item, state);
  }
  void ApplyCheckToSubtree(const wxTreeItemId& item, bool wanted) {
    for (const wxTreeItemId& each : Subtree(item)) ComputeItemCheck(each, wanted, false);
  }

  // ---- Event handlers named by the trees' tables ----
  void OnItemExpanded(wxTreeEvent& event) {
    if (T* data = Data(event.GetItem())) data->SetExpanded(true);
  }
  void OnItemCollapsed(wxTreeEvent& event) {
    if (T* data = Data(event.GetItem())) data->SetExpanded(false);
  }
  void OnStateImageClick(wxTreeEvent& event) {
    const wxTreeItemId item = event.GetItem();
    if (!item.IsOk()) return;
    ToggleItemCheck(item);
    OnCheckClicked(item);
  }
  // Passed on to the parent windows.
  void OnPassTreeEvent(wxTreeEvent& event) { event.Skip(); }
  // Handled without effect: the parents never see it.
  void OnConsumeTreeEvent(wxTreeEvent&) {}
  void OnConsumeContextMenu(wxContextMenuEvent&) {}
};

// The event-table entries of a checked tree bound to its control id
// (Class::kTreeId): expansion is recorded, a check-box click toggles, the
// set-info, expanding, selection-changing, key, item-menu and right-click
// events pass on to the parents, and collapsing, selection-changed,
// activation and the context menu stop at the tree.
#define CHECKED_TREE_EVENT_ENTRIES(Class)                            \
  EVT_TREE_ITEM_EXPANDED(Class::kTreeId, Class::OnItemExpanded)      \
  EVT_TREE_ITEM_COLLAPSED(Class::kTreeId, Class::OnItemCollapsed)    \
  EVT_TREE_STATE_IMAGE_CLICK(Class::kTreeId, Class::OnStateImageClick) \
  EVT_TREE_SET_INFO(Class::kTreeId, Class::OnPassTreeEvent)          \
  EVT_TREE_ITEM_EXPANDING(Class::kTreeId, Class::OnPassTreeEvent)    \
  EVT_TREE_SEL_CHANGING(Class::kTreeId, Class::OnPassTreeEvent)      \
  EVT_TREE_KEY_DOWN(Class::kTreeId, Class::OnPassTreeEvent)          \
  EVT_TREE_ITEM_MENU(Class::kTreeId, Class::OnPassTreeEvent)         \
  EVT_TREE_ITEM_RIGHT_CLICK(Class::kTreeId, Class::OnPassTreeEvent)  \
  EVT_TREE_ITEM_COLLAPSING(Class::kTreeId, Class::OnConsumeTreeEvent) \
  EVT_TREE_SEL_CHANGED(Class::kTreeId, Class::OnConsumeTreeEvent)    \
  EVT_TREE_ITEM_ACTIVATED(Class::kTreeId, Class::OnConsumeTreeEvent) \
  EVT_CONTEXT_MENU(Class::OnConsumeContextMenu)
