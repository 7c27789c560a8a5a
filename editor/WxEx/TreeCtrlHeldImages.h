// A filtered tree control whose items hold their state image and images in
// their item data while they cannot be seen (below a collapsed item), and
// give them to the control only when their row is about to be painted or
// clicked. The toolkit measures an item's text with a device context of its
// own each time one of these is set, where appending an item leaves its size
// to the lazy layout: filling a large tree, or expanding many items of one,
// would otherwise measure every item. Every getter reads the same either way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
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
// CTreeItemHeldImages). An item holds values while it is below a collapsed
// item, and keeps them after an expansion shows it until a paint reaches its
// row or a click lands on it: only what is painted is measured.
template <class T>
class TreeCtrlHeldImages : public TreeCtrlFiltered<T> {
  using Base = TreeCtrlFiltered<T>;

 public:
  template <class... Args>
  explicit TreeCtrlHeldImages(Args&&... args) : Base(std::forward<Args>(args)...) {
    // Bound handlers run before the control's own painting and mouse
    // handling.
    this->Bind(wxEVT_PAINT, &TreeCtrlHeldImages::OnPaintGiveHeld, this);
    this->Bind(wxEVT_LEFT_DOWN, &TreeCtrlHeldImages::OnMouseGiveHeld, this);
    this->Bind(wxEVT_LEFT_DCLICK, &TreeCtrlHeldImages::OnMouseGiveHeld, this);
  }

  // Hands the held values of the rows inside the client area to the control,
  // first row to last, and returns how many items gave something.
  size_t GiveHeldOfShownRows() {
    size_t given = 0;
    const int height = this->GetClientSize().y;
    if (height <= 0) return given;
    const wxTreeItemId root = this->GetRootItem();
    if (!root.IsOk()) return given;
    // Rows in display order; an item whose next sibling's row still starts
    // above the client area lies wholly above it, its shown subtree too.
    std::vector<wxTreeItemId> pending;
    if (this->HasFlag(wxTR_HIDE_ROOT)) {
      PushChildrenReversed(root, pending);
    } else {
      pending.push_back(root);
    }
    while (!pending.empty()) {
      const wxTreeItemId item = pending.back();
      pending.pop_back();
      wxRect rect;
      if (!this->GetBoundingRect(item, rect)) continue;
      if (rect.GetTop() >= height) break;
      if (rect.GetBottom() >= 0) {
        if (T* data = HeldData(item); data && data->HoldsAny()) {
          GiveHeld(item, *data);
          ++given;
        }
      }
      if (!this->IsExpanded(item) || !this->ItemHasChildren(item)) continue;
      const wxTreeItemId next = this->GetNextSibling(item);
      wxRect nextRect;
      if (next.IsOk() && this->GetBoundingRect(next, nextRect) && nextRect.GetTop() <= 0 && rect.GetBottom() < 0)
        continue;
      PushChildrenReversed(item, pending);
    }
    return given;
  }

  // Where the label lies depends on the images: an item's held values go to
  // the control first.
  bool GetBoundingRect(const wxTreeItemId& item, wxRect& rect, bool textOnly = false) const override {
    if (textOnly) GiveHeldNow(item);
    return Base::GetBoundingRect(item, rect, textOnly);
  }

  int GetItemImage(const wxTreeItemId& item, wxTreeItemIcon which = wxTreeItemIcon_Normal) const override {
    const T* data = HeldData(item);
    return data && data->HasHeldImage(which) ? data->GetHeldImage(which) : Base::GetItemImage(item, which);
  }
  void SetItemImage(const wxTreeItemId& item, int image, wxTreeItemIcon which = wxTreeItemIcon_Normal) override {
    if (T* data = HeldData(item)) {
      if (data->HoldsAny() || IsHidden(item)) {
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
  // What lies at a point depends on the state image and images: the hit
  // item's held values go to the control before it is asked again.
  wxTreeItemId DoTreeHitTest(const wxPoint& point, int& flags) const override {
    const wxTreeItemId item = Base::DoTreeHitTest(point, flags);
    return GiveHeldNow(item) ? Base::DoTreeHitTest(point, flags) : item;
  }
  int DoGetItemState(const wxTreeItemId& item) const override {
    const T* data = HeldData(item);
    return data && data->HasHeldState() ? data->GetHeldState() : Base::DoGetItemState(item);
  }
  void DoSetItemState(const wxTreeItemId& item, int state) override {
    if (T* data = HeldData(item)) {
      // The toolkit's cycling values need the state it shows.
      if (state >= wxTREE_ITEMSTATE_NONE && (data->HoldsAny() || IsHidden(item))) {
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
  // The children of a shown item, the first last; children lying wholly
  // above the client area, with what is shown of their subtrees, are left
  // out: a child whose row starts above the area's top has every earlier
  // child's rows above its own. Rows grow downwards in child order, so that
  // child is found by halving.
  void PushChildrenReversed(const wxTreeItemId& item, std::vector<wxTreeItemId>& pending) const {
    const size_t first = pending.size();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = this->GetFirstChild(item, cookie); child.IsOk(); child = this->GetNextChild(item, cookie))
      pending.push_back(child);
    const auto startsAbove = [this](const wxTreeItemId& child) {
      wxRect rect;
      return Base::GetBoundingRect(child, rect) && rect.GetTop() <= 0;
    };
    // The last child starting at or above the top, if any: rows before it go.
    size_t low = first;
    size_t high = pending.size();
    while (high - low > 1) {
      const size_t middle = low + (high - low) / 2;
      if (startsAbove(pending[middle]))
        low = middle;
      else
        high = middle;
    }
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(first),
                  pending.begin() + static_cast<std::ptrdiff_t>(low));
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
  void OnPaintGiveHeld(wxPaintEvent& event) {
    GiveHeldOfShownRows();
    event.Skip();
  }
  // The control reads the state image of the clicked item to tell a click on
  // its check box.
  void OnMouseGiveHeld(wxMouseEvent& event) {
    int flags = 0;
    this->HitTest(event.GetPosition(), flags);
    event.Skip();
  }
  // Hands what the item holds to the control from a getter: what the
  // control shows of the item does not change, only where the values are
  // kept. Whether the item held anything.
  bool GiveHeldNow(const wxTreeItemId& item) const {
    T* data = HeldData(item);
    if (data == nullptr || !data->HoldsAny()) return false;
    const_cast<TreeCtrlHeldImages*>(this)->GiveHeld(item, *data);
    return true;
  }
};
