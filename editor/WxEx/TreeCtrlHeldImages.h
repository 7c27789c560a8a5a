// A filtered tree control whose items hold their state image and images in
// their item data while they cannot be seen (below a collapsed item), and
// give them to the control once an expansion shows them. The toolkit
// measures an item's text with a device context of its own each time one of
// these is set, where appending an item leaves its size to the lazy layout:
// filling a large tree would otherwise measure every item. Every getter
// reads the same either way.
#pragma once

#include <vector>

#include <wx/treectrl.h>

#include "WxEx/TreeCtrlFiltered.h"

// What an item of a TreeCtrlHeldImages keeps back from the control. A copy
// holds nothing: its item gets its own images.
class CTreeItemHeldImages {
 public:
  static constexpr int kNothingHeld = -100;
  struct SHeld {
    int state = kNothingHeld;
    int images[wxTreeItemIcon_Max] = {kNothingHeld, kNothingHeld, kNothingHeld, kNothingHeld};
    bool any = false;
  };

  CTreeItemHeldImages() = default;
  CTreeItemHeldImages(const CTreeItemHeldImages&) {}
  CTreeItemHeldImages& operator=(const CTreeItemHeldImages&) { return *this; }

  bool HasHeldState() const { return m_held.state != kNothingHeld; }
  int GetHeldState() const { return m_held.state; }
  void HoldState(int state) {
    m_held.state = state;
    m_held.any = true;
  }
  bool HasHeldImage(wxTreeItemIcon which) const { return m_held.images[which] != kNothingHeld; }
  int GetHeldImage(wxTreeItemIcon which) const { return m_held.images[which]; }
  void HoldImage(wxTreeItemIcon which, int image) {
    m_held.images[which] = image;
    m_held.any = true;
  }
  // What is held, which the item then no longer holds.
  SHeld TakeHeld() {
    const SHeld held = m_held;
    m_held = SHeld();
    return held;
  }
  bool HoldsAny() const { return m_held.any; }

 private:
  SHeld m_held;
};

// T is the item data (a TreeCtrlFiltered item type deriving from
// CTreeItemHeldImages). An item that can be seen never holds anything: items
// come into sight only through Expand, which hands the newly shown items'
// held values to the control.
template <class T>
class TreeCtrlHeldImages : public TreeCtrlFiltered<T> {
  using Base = TreeCtrlFiltered<T>;

 public:
  using Base::Base;

  void Expand(const wxTreeItemId& item) override {
    const bool wasExpanded = item.IsOk() && this->IsExpanded(item);
    Base::Expand(item);
    // Expanding an expanded item shows nothing new.
    if (!wasExpanded) ShowHeldImages(item);
  }

  int GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which = wxTreeItemIcon_Normal) const override {
    const T* data = HeldData(item);
    return data && data->HasHeldImage(which) ? data->GetHeldImage(which) : Base::GetItemImage(item, which);
  }
  void SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which = wxTreeItemIcon_Normal) override {
    if (T* data = HeldData(item)) {
      if (IsHidden(item)) {
        data->HoldImage(which, image);
        return;
      }
      GiveHeld(item, *data);
    }
    Base::SetItemImage(item, image, which);
  }

  // Below a collapsed item.
  bool IsHidden(const wxTreeItemId& item) const {
    for (wxTreeItemId at = this->GetItemParent(item); at.IsOk(); at = this->GetItemParent(at))
      if (!this->IsExpanded(at)) return true;
    return false;
  }

 protected:
  int DoGetItemState(const wxTreeItemId& item) const override {
    const T* data = HeldData(item);
    return data && data->HasHeldState() ? data->GetHeldState() : Base::DoGetItemState(item);
  }
  void DoSetItemState(const wxTreeItemId& item, int state) override {
    if (T* data = HeldData(item)) {
      // The toolkit's cycling values need the state it shows.
      if (state >= wxTREE_ITEMSTATE_NONE && IsHidden(item)) {
        data->HoldState(state);
        return;
      }
      GiveHeld(item, *data);
    }
    Base::DoSetItemState(item, state);
  }

 private:
  T* HeldData(const wxTreeItemId& item) const {
    return item.IsOk() ? static_cast<T*>(this->GetItemData(item)) : nullptr;
  }
  // Hands what the item holds to the control; a value the control already
  // has is not set again (each set measures the item).
  void GiveHeld(const wxTreeItemId& item, T& data) {
    if (!data.HoldsAny()) return;
    const CTreeItemHeldImages::SHeld held = data.TakeHeld();
    for (int which = 0; which < wxTreeItemIcon_Max; ++which) {
      const auto icon = static_cast<wxTreeItemIcon>(which);
      const int image = held.images[which];
      if (image != CTreeItemHeldImages::kNothingHeld && Base::GetItemImage(item, icon) != image)
        Base::SetItemImage(item, image, icon);
    }
    if (held.state != CTreeItemHeldImages::kNothingHeld && Base::DoGetItemState(item) != held.state)
      Base::DoSetItemState(item, held.state);
  }
  // Gives the control what the items below the item that are now shown
  // hold.
  void ShowHeldImages(const wxTreeItemId& item) {
    if (!item.IsOk() || !this->IsExpanded(item) || IsHidden(item)) return;
    std::vector<wxTreeItemId> pending{item};
    while (!pending.empty()) {
      const wxTreeItemId each = pending.back();
      pending.pop_back();
      wxTreeItemIdValue cookie;
      for (wxTreeItemId child = this->GetFirstChild(each, cookie); child.IsOk();
           child = this->GetNextChild(each, cookie)) {
        if (T* data = HeldData(child)) GiveHeld(child, *data);
        if (this->IsExpanded(child)) pending.push_back(child);
      }
    }
  }
};
