// The library editor's template tree: items, lookups, open groups, filters
// suspended around structural changes, and the context menu. The commands
// and drag and drop live in GOLTreeCommands.cpp and GOLTreeDragDrop.cpp.
#include "GOLWindow/GOLTree.h"

#include <vector>

#include "GOLWindow/GOLWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "ObjectExplorer/GameObjectsTree.h"
#include "Utils/BitmapResources.h"
#include "platform/dialogs.h"

// Shows groups and templates as items that store just a group flag and an open flag; the label is
// the key into the library and the main tree. Selection changes go to the editor window, and a
// right click selects the item whose menu then sends command events back to this class. The
// searches walk with an explicit stack and return the first match from the top. Structural
// commands call SuspendFilters() first, and ResumeFilters() puts the saved filters back. A filter
// can re-create items, so ids held across either call may need a new lookup.
wxBEGIN_EVENT_TABLE(GOLTree, wxTreeCtrl)
  EVT_TREE_ITEM_EXPANDED(GOLTree::kTreeId, GOLTree::OnItemExpanded)
  EVT_TREE_ITEM_COLLAPSED(GOLTree::kTreeId, GOLTree::OnItemCollapsed)
  EVT_TREE_SEL_CHANGED(GOLTree::kTreeId, GOLTree::OnSelChanged)
  EVT_TREE_ITEM_ACTIVATED(GOLTree::kTreeId, GOLTree::OnItemActivated)
  EVT_TREE_BEGIN_LABEL_EDIT(GOLTree::kTreeId, GOLTree::OnBeginLabelEdit)
  EVT_TREE_ITEM_RIGHT_CLICK(GOLTree::kTreeId, GOLTree::OnItemRightClick)
  EVT_TREE_ITEM_MENU(GOLTree::kTreeId, GOLTree::OnItemMenu)
  EVT_CONTEXT_MENU(GOLTree::OnContextMenu)
  EVT_TREE_END_LABEL_EDIT(GOLTree::kTreeId, GOLTree::OnEndLabelEdit)
  EVT_TREE_BEGIN_DRAG(GOLTree::kTreeId, GOLTree::OnBeginDrag)
  EVT_TREE_END_DRAG(GOLTree::kTreeId, GOLTree::OnEndDrag)
  EVT_MENU(GOLTree::kNewGroupId, GOLTree::OnNewGroup)
  EVT_MENU(GOLTree::kNewTemplateId, GOLTree::OnNewTemplate)
  EVT_MENU(GOLTree::kEditTemplateId, GOLTree::OnEditTemplate)
  EVT_MENU(GOLTree::kCloneId, GOLTree::OnClone)
  EVT_MENU(GOLTree::kDeleteId, GOLTree::OnDelete)
wxEND_EVENT_TABLE()

GOLTree::GOLTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : TreeCtrlFiltered<CGOLTreeItemData>(parent, id, pos, size, style) {
  // The editor is expected two levels up, with the direct parent in between. Under any other
  // window the pointer stays null, and its users test for that.
  if (parent != nullptr) m_pEditorWindow = dynamic_cast<CGOLWindow*>(parent->GetParent());
  CreateImageList(16);
  CreateStateImageList();
  // The root gets no item data here, which is why IsGroup() tests for it by id.
  AddRoot("Objects", kImageFolder, kImageFolderSelected);
}

void GOLTree::CreateImageList(int size) {
  if (size == -1) {
    SetImageList(nullptr);
    return;
  }
  // Assigning, unlike setting, hands the list to the control, which deletes it.
  AssignImageList(MakeTreeItemIcons(size));
}

void GOLTree::CreateStateImageList() { AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked"})); }

wxTreeItemId GOLTree::AppendTemplateItem(const wxTreeItemId& parent, const wxString& name) {
  if (!parent.IsOk()) return wxTreeItemId();
  // The tree owns the item data and deletes it with the item.
  return AppendItem(parent, name, kImageTemplate, kImageTemplateSelected, new CGOLTreeItemData(false));
}

wxTreeItemId GOLTree::AppendGroupItem(const wxTreeItemId& parent, const wxString& name) {
  if (!parent.IsOk()) return wxTreeItemId();
  const wxTreeItemId item = AppendItem(parent, name, kImageFolderOpen, kImageFolder, new CGOLTreeItemData(true));
  SetItemBold(item);
  return item;
}

CGOLTreeItemData* GOLTree::Data(const wxTreeItemId& item) const {
  // The cast is unchecked, so any data attached to an item of this tree must be a
  // CGOLTreeItemData, as the two append methods ensure.
  return item.IsOk() ? static_cast<CGOLTreeItemData*>(GetItemData(item)) : nullptr;
}

bool GOLTree::IsGroup(const wxTreeItemId& item) const {
  if (!item.IsOk()) return false;
  if (item == GetRootItem()) return true;
  const CGOLTreeItemData* data = Data(item);
  return data != nullptr && data->IsGroup();
}

wxTreeItemId GOLTree::FindItemByTemplateId(const wxTreeItemId& start, int templateId) const {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  if (manager == nullptr || !start.IsOk()) return wxTreeItemId();
  // Pre-order without recursion: deep trees do not grow the stack.
  std::vector<wxTreeItemId> pending;
  // Pushes the children and reverses only the part just added, so the first child is popped next.
  // With A (child A1) and B below start, the stack is B, A; popping A pushes A1, and the visits
  // run A, A1, B.
  const auto pushChildren = [&](const wxTreeItemId& item) {
    const size_t first = pending.size();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
      pending.push_back(child);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  };
  // Only the children are pushed, so start itself is never a match.
  pushChildren(start);
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    // Items carry no id: the label leads to the template, whose id is compared. An item whose
    // label names no template is passed over, but its children are still searched.
    const CGameObjectTemplate* found = manager->FindTemplate(GetItemText(item));
    if (found != nullptr && found->GetId() == templateId) return item;
    pushChildren(item);
  }
  return wxTreeItemId();
}

void GOLTree::RestoreExpandedState(const wxTreeItemId& parent) {
  if (!parent.IsOk()) return;
  // The parent's own state is not changed; it only begins the walk.
  std::vector<wxTreeItemId> pending{parent};
  while (!pending.empty()) {
    const wxTreeItemId at = pending.back();
    pending.pop_back();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(at, cookie); child.IsOk(); child = GetNextChild(at, cookie)) {
      const CGOLTreeItemData* data = Data(child);
      if (data == nullptr) continue;
      // Expanding raises the event that writes the same flag back.
      const bool expanded = data->IsExpanded();
      if (expanded)
        Expand(child);
      else
        Collapse(child);
      // Only groups are descended into. A closed group is too, so the groups inside it get their
      // state back before it is opened again.
      if (data->IsGroup()) pending.push_back(child);
    }
  }
}

// Saves both filter texts and flags before clearing anything, as they could not be read
// afterwards. There is one set of saved values, so a second call before ResumeFilters() overwrites
// the first.
void GOLTree::SuspendFilters() {
  GameObjectsTree* mainTree = GetMainTree();
  m_ownFilterText = GetFilterText();
  m_ownFilterWasActive = IsFiltering();
  m_mainFilterText = mainTree ? mainTree->GetFilterText() : wxString();
  m_mainFilterWasActive = mainTree != nullptr && mainTree->IsFiltering();
  if (m_ownFilterWasActive) SetFilter(wxEmptyString);
  if (m_mainFilterWasActive) mainTree->SetFilter(wxEmptyString);
}

// The flags keep their values after this call: FindAgain() still reads the own flag to decide
// whether an earlier id holds or the item must be found by label.
void GOLTree::ResumeFilters() {
  if (m_ownFilterWasActive) SetFilter(m_ownFilterText);
  if (GameObjectsTree* mainTree = GetMainTree(); mainTree != nullptr && m_mainFilterWasActive)
    mainTree->SetFilter(m_mainFilterText);
}

// The caller owns the menu. An unfiltered single template gets the two New commands, Edit, Clone
// and Delete; a filtered group gets only Clone and Delete; the root under a filter gets an empty
// menu.
wxMenu* GOLTree::BuildMenu(const wxTreeItemId& item) const {
  auto* menu = new wxMenu;
  wxArrayTreeItemIds selections;
  const size_t selected = GetSelections(selections);
  const bool root = item == GetRootItem();
  const bool filtered = IsFiltering();
  if (selected == 1) {
    // The New commands return at once while this tree is filtered, so they are not offered then.
    if (!filtered) {
      menu->Append(kNewGroupId, "&New Group");
      menu->Append(kNewTemplateId, "New &Template");
    }
    if (!root && !IsGroup(item)) menu->Append(kEditTemplateId, "&Edit Template");
    if (!root) {
      // A separator is added only after existing entries, so a menu never begins with one.
      if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
      menu->Append(kCloneId, "&Clone");
    }
  }
  if (!root) {
    if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
    menu->Append(kDeleteId, "&Delete");
  }
  return menu;
}

void GOLTree::ShowMenu(const wxTreeItemId& item, const wxPoint& point) {
  wxMenu* menu = BuildMenu(item);
  // PopupMenu() does not take the menu over and returns once it has closed, so it is deleted here.
  PopupMenu(menu, point);
  delete menu;
}

GameObjectsTree* GOLTree::GetMainTree() {
  CGameObjectsManager* manager = CGameObjectsManager::GetSingleton();
  return manager ? manager->GetGameObjTree() : nullptr;
}

// The start item must come from the main tree, since ids of this tree mean nothing there. It is
// not tested itself, only what lies below it.
wxTreeItemId GOLTree::FindMainItem(const wxTreeItemId& start, const wxString& label, bool folder) {
  const GameObjectsTree* tree = GetMainTree();
  if (tree == nullptr || !start.IsOk()) return wxTreeItemId();
  // Pre-order without recursion: each item's children go on the stack in
  // reverse, so the first child comes off next.
  std::vector<wxTreeItemId> pending;
  std::vector<wxTreeItemId> children;
  const auto pushChildren = [&](const wxTreeItemId& item) {
    children.clear();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk(); child = tree->GetNextChild(item, cookie))
      children.push_back(child);
    // Appending in reverse leaves the first child on top. The scratch vector is cleared and reused
    // for each item.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  };
  pushChildren(start);
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    if (tree->IsFolder(item) == folder && tree->GetItemText(item) == label) return item;
    pushChildren(item);
  }
  return wxTreeItemId();
}

void GOLTree::ShowErrorBox(const wxString& caption, const wxString& text) {
  platform::dialogs::MessageBoxRequest request;
  // Converted to UTF-8 so that names outside ASCII, which the rename error quotes, keep their
  // characters.
  request.caption = caption.utf8_string();
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::Ok;
  platform::dialogs::ShowMessageBox(request);
}

// Keeps the wx comparison by label, so sorting does not put groups ahead of templates.
int GOLTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
  return wxTreeCtrl::OnCompareItems(first, second);
}

// Records the state for RestoreExpandedState(). The flag lives in the item data, whose copy
// constructor carries it over; the root has no data and is skipped.
void GOLTree::OnItemExpanded(wxTreeEvent& event) {
  if (CGOLTreeItemData* data = Data(event.GetItem())) data->SetExpanded(true);
}

void GOLTree::OnItemCollapsed(wxTreeEvent& event) {
  if (CGOLTreeItemData* data = Data(event.GetItem())) data->SetExpanded(false);
}

void GOLTree::OnSelChanged(wxTreeEvent& event) {
  // The editor also relies on this path after a command: selecting the edited item again is what
  // rebuilds its preview.
  if (m_pEditorWindow != nullptr) m_pEditorWindow->OnTreeSelChanged(event);
}

void GOLTree::OnItemActivated(wxTreeEvent&) {
  // Handled: a double click neither opens nor closes a group.
}

void GOLTree::OnBeginLabelEdit(wxTreeEvent& event) {
  // The root stands for no group or template, so it has nothing to rename.
  if (event.GetItem() == GetRootItem()) event.Veto();
}

void GOLTree::OnItemRightClick(wxTreeEvent& event) {
  // The menu commands act on the selection, so the clicked item must be selected before one of
  // them runs.
  if (event.GetItem().IsOk()) SelectItem(event.GetItem());
  event.Skip();
}

void GOLTree::OnItemMenu(wxTreeEvent& event) {
  ShowMenu(event.GetItem(), event.GetPoint());
  event.Skip();
}

void GOLTree::OnContextMenu(wxContextMenuEvent&) {
  // Handled: a right click outside the items shows nothing, and the request
  // stays here.
}
