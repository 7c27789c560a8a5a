/*
 * Fills and edits the template tree and keeps a second record of its check states by template id.
 * A check change reaches SetItemCheck, which stores it in the item data and, through the label, in
 * m_templateChecks; GetTemplateCheckState answers from that map without touching the tree. A click
 * toggles the items first, then refreshes the level's objects and its link display, which need the
 * new states. Items and templates are tied by label text alone, so a template item's label has to
 * equal the template's name.
 */
#include "ObjectExplorer/GameObjectsTree.h"

#include <utility>
#include <vector>

#include "Components/BaseProperty.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"

OBJECT_POOL_IMPLEMENT(CGameObjectsTreeItemData);

// clang-format off
wxBEGIN_EVENT_TABLE(GameObjectsTree, wxTreeCtrl)
  CHECKED_TREE_EVENT_ENTRIES(GameObjectsTree)
wxEND_EVENT_TABLE()
// clang-format on

GameObjectsTree::GameObjectsTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style)
    : CheckedTreeCtrl<CGameObjectsTreeItemData>(parent, id, pos, size, style), m_templateChecks(100) {
  LoadItemIcons(16);
  LoadStateIcons(false);
  const wxTreeItemId root = AddRoot("Objects", 2, 3);
  SetItemImage(root, 4, wxTreeItemIcon_Expanded);
}

void GameObjectsTree::ResetTree() {
  // The saved tree of a filter would bring the old items back when the
  // filter is cleared.
  ClearSavedItems();
  SetFiltering(false);
  DeleteAllItems();
  AddRoot("Objects");
}

wxTreeItemId GameObjectsTree::AddFolderItem(const wxTreeItemId& parent, const wxString& label) {
  if (!parent.IsOk()) return wxTreeItemId();
  const wxTreeItemId item = AppendItem(parent, label, 2, 3, new CGameObjectsTreeItemData(true));
  SetItemImage(item, 4, wxTreeItemIcon_Expanded);
  SetItemState(item, 1);
  SetItemCheck(item, 1);
  return item;
}

wxTreeItemId GameObjectsTree::AddTemplateItem(const wxTreeItemId& parent, const wxString& label) {
  if (!parent.IsOk()) return wxTreeItemId();
  const wxTreeItemId item = AppendItem(parent, label, 0, 1, new CGameObjectsTreeItemData(false));
  SetItemState(item, 1);
  SetItemCheck(item, 1);
  return item;
}

wxTreeItemId GameObjectsTree::AddTemplateItem(const wxTreeItemId& parent, const CGameObjectTemplate& pTemplate) {
  return AddTemplateItem(parent, pTemplate.GetName(), pTemplate);
}

wxTreeItemId GameObjectsTree::AddTemplateItem(const wxTreeItemId& parent, const wxString& label,
                                              const CGameObjectTemplate& pTemplate) {
  if (!parent.IsOk()) return wxTreeItemId();
  const wxTreeItemId item = AppendItem(parent, label, 0, 1, new CGameObjectsTreeItemData(false));
  SetItemState(item, 1);
  // The base version is named outright to bypass this class's override, which would look the
  // template up by label. The id is at hand, so the next line writes the remembered state
  // directly.
  CheckedTreeCtrl<CGameObjectsTreeItemData>::SetItemCheck(item, 1);
  m_templateChecks[pTemplate.GetId()] = 1;
  return item;
}

bool GameObjectsTree::IsFolder(const wxTreeItemId& item) const {
  if (!item.IsOk()) return false;
  if (item == GetRootItem()) return true;
  const CGameObjectsTreeItemData* data = Data(item);
  return data != nullptr && data->IsFolder();
}

wxTreeItemId GameObjectsTree::MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  if (!item.IsOk() || !newParent.IsOk() || item == GetRootItem()) return wxTreeItemId();
  // Under itself or its own subtree the item would be deleted with its copy.
  for (wxTreeItemId at = newParent; at.IsOk(); at = GetItemParent(at))
    if (at == item) return wxTreeItemId();
  const wxString label = GetItemText(item);
  // The new item starts checked, and for a template found by its label the remembered state goes
  // back to 1 as well, because AddTemplateItem passes through SetItemCheck.
  const wxTreeItemId copy = IsFolder(item) ? AddFolderItem(newParent, label) : AddTemplateItem(newParent, label);
  CopyChildren(item, copy);
  // Deleting an item takes its subtree along, so the children must have been copied by now.
  Delete(item);
  return copy;
}

void GameObjectsTree::CopyChildren(const wxTreeItemId& from, const wxTreeItemId& to) {
  // Without recursion: a folder may hold thousands of items.
  std::vector<std::pair<wxTreeItemId, wxTreeItemId>> pending{{from, to}};
  while (!pending.empty()) {
    // The pair is copied out, so neither the pop nor the additions below can invalidate it.
    const auto [source, target] = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(source, cookie); child.IsOk(); child = GetNextChild(source, cookie)) {
      const wxString label = GetItemText(child);
      // All children of one source are appended in a single pass. The stack decides just which
      // parent is filled next, so siblings keep their order.
      const wxTreeItemId made = IsFolder(child) ? AddFolderItem(target, label) : AddTemplateItem(target, label);
      if (ItemHasChildren(child)) pending.emplace_back(child, made);
    }
  }
}

wxTreeItemId GameObjectsTree::FindTemplateItem(const wxString& label) const {
  for (const wxTreeItemId& item : Subtree(GetRootItem()))
    if (!IsFolder(item) && GetItemText(item) == label) return item;
  return wxTreeItemId();
}

void GameObjectsTree::SetItemCheck(const wxTreeItemId& item, int state) {
  CheckedTreeCtrl<CGameObjectsTreeItemData>::SetItemCheck(item, state);
  RememberTemplateCheck(item, state);
}

void GameObjectsTree::RememberTemplateCheck(const wxTreeItemId& item, int state) {
  const CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  if (library == nullptr || !item.IsOk()) return;
  // A label without a template, such as a folder's, usually finds nothing here and leaves the map
  // alone.
  if (const CGameObjectTemplate* pTemplate = library->FindTemplate(GetItemText(item)))
    m_templateChecks[pTemplate->GetId()] = state;
}

int GameObjectsTree::GetTemplateCheckState(int templateId) const {
  const auto found = m_templateChecks.find(templateId);
  // The look-up uses find, so asking about an unknown id adds no entry to the map.
  return found == m_templateChecks.end() ? 1 : found->second;
}

bool HasObjectLinkProperty(const CGameObjectTemplate* pTemplate) {
  if (pTemplate == nullptr) return false;
  for (const CBaseProperty* property : pTemplate->GetProperties())
    if (property->IsObject() && property->HasPropertyFlags(PROPERTY_LINK_SELECTION)) return true;
  return false;
}

void GameObjectsTree::ApplyTemplateLinkVisibility(const wxTreeItemId& item, bool shown) {
  CLevelManager* level = CLevelManager::GetSingleton();
  const CGameObjectsManager* library = CGameObjectsManager::GetSingleton();
  if (level == nullptr || library == nullptr) return;
  const std::vector<wxTreeItemId> items = Subtree(item);
  // Children before their parents.
  for (auto each = items.rbegin(); each != items.rend(); ++each) {
    CGameObjectTemplate* pTemplate = library->FindTemplate(GetItemText(*each));
    // FindTemplate may give null for an item, and HasObjectLinkProperty answers false for null, so
    // such items drop out here.
    if (HasObjectLinkProperty(pTemplate)) level->RemoveTemplateLinks(pTemplate, shown);
  }
}

int GameObjectsTree::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  return GetItemText(a).Cmp(GetItemText(b));
}

bool GameObjectsTree::IsGreyed(const wxTreeItemId& item) const {
  const wxTreeItemId root = GetRootItem();
  if (item == root) return false;
  const wxTreeItemId parent = GetItemParent(item);
  // Under an unchecked root a first-level folder still shows 1, while an item inside a folder at 0
  // or 2 shows 2.
  return parent != root && GetItemState(parent) != 1;
}

void GameObjectsTree::OnCheckClicked(const wxTreeItemId& item) {
  // ToggleItemCheck has already stored the new states, so the level refresh started here reads the
  // current ones.
  CheckedTreeCtrl<CGameObjectsTreeItemData>::OnCheckClicked(item);
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->SetLinkDisplayDirty(true);
  // States 1 and 2 both count as shown; only an unchecked item drops its links.
  ApplyTemplateLinkVisibility(item, GetItemState(item) != 0);
}
