// The template editor dialog's components list with its check boxes.
#include "GOLWindow/GOLETWindow/GOLETTree.h"

#include "GOLWindow/GOLETWindow/GOLETWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "Utils/BitmapResources.h"

// Both entries match by id. The dialog creates the tree with its own kComponentsTreeId, also 6302;
// if the two values drift apart, neither handler is called.
wxBEGIN_EVENT_TABLE(GOLETTree, wxTreeCtrl)
  EVT_TREE_SEL_CHANGED(GOLETTree::kTreeId, GOLETTree::OnSelChanged)
  EVT_TREE_STATE_IMAGE_CLICK(GOLETTree::kTreeId, GOLETTree::OnStateImageClick)
wxEND_EVENT_TABLE()

GOLETTree::GOLETTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : TreeCtrlFiltered<CGOLETTreeItemData>(parent, id, pos, size, style) {
  CreateImageList(16);
  CreateStateImageList();
  AddRoot("Components", 2, 3);
}

// AssignImageList hands the list to the control, which deletes it. A size of -1 removes the icons
// instead.
void GOLETTree::CreateImageList(int size) {
  if (size == -1) {
    SetImageList(nullptr);
    return;
  }
  AssignImageList(MakeTreeItemIcons(size));
}

// The order of the names matters: "unchecked" is image 0 and "checked" image 1, matching
// kUnchecked and kChecked.
void GOLETTree::CreateStateImageList() { AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked"})); }

wxTreeItemId GOLETTree::AppendComponentItem(const wxTreeItemId& parent, const wxString& name) {
  if (!parent.IsOk()) return wxTreeItemId();
  return AppendItem(parent, name, 0, 1, new CGOLETTreeItemData());
}

// An active filter is dropped before items are appended. A null template leaves each box unticked.
void GOLETTree::FillComponents(const CGameObjectTemplate* tmpl) {
  if (IsFiltering()) SetFilter(wxEmptyString);
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager == nullptr) return;
  for (const auto& [name, component] : manager->GetComponents()) {
    const wxTreeItemId item = AppendComponentItem(GetRootItem(), name);
    const bool has = tmpl != nullptr && tmpl->FindComponent(name) != nullptr;
    SetItemState(item, has ? kChecked : kUnchecked);
  }
}

int GOLETTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
  return wxTreeCtrl::OnCompareItems(first, second);
}

// Walks up the parents, so the tree may sit at any depth inside the dialog; null when no ancestor
// is a CGOLETWindow.
CGOLETWindow* GOLETTree::Dialog() const {
  // The dialog is the parent of the tree's parent (the group box).
  for (wxWindow* at = GetParent(); at != nullptr; at = at->GetParent())
    if (auto* dialog = dynamic_cast<CGOLETWindow*>(at)) return dialog;
  return nullptr;
}

void GOLETTree::OnSelChanged(wxTreeEvent& event) {
  if (CGOLETWindow* dialog = Dialog()) dialog->OnComponentSelected(event);
}

// The box does not change here; the dialog sets the new state in OnComponentToggled.
void GOLETTree::OnStateImageClick(wxTreeEvent& event) {
  if (CGOLETWindow* dialog = Dialog()) dialog->OnComponentToggled(event);
}
