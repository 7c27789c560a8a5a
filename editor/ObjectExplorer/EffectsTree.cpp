/*
 * Builds the effects tree in two steps, default construction and then Create, and supplies the
 * label order and greying rule for the shared check-box code.
 */
#include "ObjectExplorer/EffectsTree.h"

OBJECT_POOL_IMPLEMENT(CEffectsTreeItemData);

wxIMPLEMENT_DYNAMIC_CLASS(EffectsTree, wxTreeCtrl);

// clang-format off
wxBEGIN_EVENT_TABLE(EffectsTree, wxTreeCtrl)
  CHECKED_TREE_EVENT_ENTRIES(EffectsTree)
wxEND_EVENT_TABLE()
// clang-format on

bool EffectsTree::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxTreeCtrl::Create(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl")) return false;
  LoadItemIcons(16);
  LoadStateIcons(false);
  return true;
}

int EffectsTree::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  return GetItemText(a).Cmp(GetItemText(b));
}

bool EffectsTree::IsGreyed(const wxTreeItemId& item) const {
  // The root is tested first: it has no parent to read a state from.
  return item != GetRootItem() && GetItemState(GetItemParent(item)) != 1;
}
