/*
 * Fills a tree with the level's objects and their script properties and keeps it in step with
 * selection, sorting and undo. AddObject walks the level recursively: it collects the script
 * properties of an object's template, turns them into items, then descends into the children. Each
 * item's data holds the object and the property, and lookups, labels, comparison and activation
 * work from that data. Whether an item is open is stored in the level object, so RestoreExpansion
 * can bring it back after a rebuild. The root item is made by Init and must exist before anything
 * is added.
 */
#include "ScriptEditor/ScriptExplorerTree.h"

#include <algorithm>
#include <cstring>

#include <wx/imaglist.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LogManager/LogManager.h"
#include "ScriptEditor/ScriptWindow.h"
#include "Utils/BitmapResources.h"

wxIMPLEMENT_DYNAMIC_CLASS(ScriptExplorerTree, wxTreeCtrl);

namespace {

// Positions in the image list. A selected picture directly follows its plain one, which AddObject
// relies on when it passes image + 1.
enum { kScriptTreeImageLeaf = 0, kScriptTreeImageLeafSelected = 1, kScriptTreeImageGroup = 2,
       kScriptTreeImageGroupSelected = 3, kScriptTreeImageGroupOpen = 4 };

// The array property an element container belongs to, null for a template.
CArrayProperty* ScriptTreeArrayOf(const CPropertiesContainer* element) {
  if (element == nullptr || element->GetOwner() == nullptr) return nullptr;
  return element->GetOwner()->AsArrayProperty();
}

int ScriptTreeIndexOf(const CPropertiesContainer* element) {
  // Answers -1 both for a container outside an array and for one its array does not list.
  const CArrayProperty* array = ScriptTreeArrayOf(element);
  if (array == nullptr) return -1;
  const std::vector<CPropertiesContainer*>& elements = array->GetElements();
  const auto found = std::find(elements.begin(), elements.end(), element);
  return found == elements.end() ? -1 : static_cast<int>(found - elements.begin());
}

// Only the text is lowered here, so the caller must pass a filter already in lower case.
bool ScriptTreeContains(const wxString& text, const wxString& lowerFilter) {
  return text.Lower().find(lowerFilter) != wxString::npos;
}

}  // namespace

// Needed by wxWidgets' dynamic creation. It does not call Init, so such a tree has no root item,
// and AddObject answers false on it.
ScriptExplorerTree::ScriptExplorerTree() = default;

ScriptExplorerTree::ScriptExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                       long style)
    : TreeCtrlFiltered<CScriptExplorerTreeItemData>(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl") {
  Init();
}

void ScriptExplorerTree::Init() {
  // AssignImageList hands the list over to the tree, which deletes it; SetImageList would not.
  AssignImageList(MakeTreeItemIcons(16));
  CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* root = level != nullptr ? level->GetRoot() : nullptr;
  const wxTreeItemId item = AddRoot(root != nullptr ? root->GetName() : wxString(), kScriptTreeImageGroup,
                                    kScriptTreeImageGroupSelected, new CScriptExplorerTreeItemData(root, nullptr));
  SetItemImage(item, kScriptTreeImageGroupOpen, wxTreeItemIcon_Expanded);
  Bind(wxEVT_TREE_ITEM_EXPANDING, &ScriptExplorerTree::OnItemExpanding, this);
  Bind(wxEVT_TREE_ITEM_EXPANDED, &ScriptExplorerTree::OnItemExpanded, this);
  Bind(wxEVT_TREE_ITEM_COLLAPSED, &ScriptExplorerTree::OnItemCollapsed, this);
  Bind(wxEVT_TREE_ITEM_ACTIVATED, &ScriptExplorerTree::OnItemActivated, this);
  Bind(wxEVT_KEY_DOWN, &ScriptExplorerTree::OnKey, this);
  Bind(wxEVT_KEY_UP, &ScriptExplorerTree::OnKey, this);
  // Registers for OnSelectionChanged; the destructor takes the entry out again.
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->AddInspector(this);
}

ScriptExplorerTree::~ScriptExplorerTree() {
  // Without this the manager would be left with a pointer to a deleted tree. When the manager no
  // longer exists there is nothing to undo.
  if (CSelectionManager::Exists() && CSelectionManager::GetSingleton() != nullptr)
    CSelectionManager::GetSingleton()->RemoveInspector(this);
}

wxString ScriptExplorerTree::TreeLabel(const CLevelObject* object, bool nameFirst) {
  if (object == nullptr) return wxString();
  return object->FormatDisplayName(nameFirst);
}

CLevelObject* ScriptExplorerTree::GetItemObject(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  // The cast relies on every item being created with CScriptExplorerTreeItemData, as Init,
  // AddObject and AddTemplateScripts do.
  const auto* data = static_cast<const CScriptExplorerTreeItemData*>(GetItemData(item));
  return data != nullptr ? data->GetObject() : nullptr;
}

CScriptProperty* ScriptExplorerTree::GetItemProperty(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  const auto* data = static_cast<const CScriptExplorerTreeItemData*>(GetItemData(item));
  return data != nullptr ? data->GetProperty() : nullptr;
}

// Appends to the result without clearing it, which lets the recursion into array elements share
// one list and keeps the scripts in property order.
void ScriptExplorerTree::CollectScriptProperties(const std::vector<CBaseProperty*>& properties,
                                                 std::vector<SFoundScript>& result, const wxString& scriptFilter,
                                                 bool hideEmpty, bool includeLocked) {
  const wxString filter = scriptFilter.empty() ? wxString() : scriptFilter.Lower();
  for (CBaseProperty* property : properties) {
    // Skipping a global array also skips every script inside its elements.
    if (property == nullptr || (!includeLocked && property->IsGlobal())) continue;
    if (CScriptProperty* script = property->AsScript()) {
      const std::vector<SScriptFunction>& functions = script->GetFunctions();
      // One function whose text contains the filter is enough. A property without functions cannot
      // match a filter that is set, so hideEmpty makes a difference only when the filter is empty.
      const bool matches = filter.empty() || std::any_of(functions.begin(), functions.end(), [&](const SScriptFunction& f) {
                             return ScriptTreeContains(f.GetScript(), filter);
                           });
      if (matches && (!hideEmpty || !functions.empty())) {
        CPropertiesContainer* element = script->GetOwner();
        // A script's owner may be the template itself; the element is kept only when it lies in an
        // array, which TemplateScriptLabel depends on.
        if (ScriptTreeArrayOf(element) == nullptr) element = nullptr;
        result.push_back({script, element, element != nullptr ? ScriptTreeIndexOf(element) : -1});
      }
    } else if (CArrayProperty* array = property->AsArrayProperty()) {
      for (const CPropertiesContainer* element : array->GetElements())
        if (element != nullptr)
          CollectScriptProperties(element->GetProperties(), result, scriptFilter, hideEmpty, includeLocked);
    }
  }
}

void ScriptExplorerTree::CollectObjectScripts(CLevelObject* object, std::vector<SFoundScript>& result,
                                              const wxString& nameFilter, const wxString& templateFilter,
                                              const wxString& scriptFilter, bool hideEmpty) const {
  // The object must not be null; AddObject has checked it. An object without a template yields no
  // scripts.
  CGameObjectTemplate* objectTemplate = object->GetTemplate();
  if (objectTemplate == nullptr) return;
  // The filter is tried on the label of the current sort mode, not on the bare name. All filters
  // that are set must match.
  if (!nameFilter.empty() && !ScriptTreeContains(TreeLabel(object, m_sortByName), nameFilter.Lower())) return;
  if (!templateFilter.empty() && !ScriptTreeContains(objectTemplate->GetName(), templateFilter.Lower())) return;
  CollectScriptProperties(objectTemplate->GetProperties(), result, scriptFilter, hideEmpty, false);
}

bool ScriptExplorerTree::AddObject(CLevelObject* object, wxTreeItemId parent, const wxString& nameFilter,
                                   const wxString& templateFilter, const wxString& scriptFilter, bool hideEmpty) {
  if (object == nullptr) return false;
  // An invalid parent means the root item; if there is none either, the tree was never
  // initialised.
  if (!parent.IsOk()) parent = GetRootItem();
  if (!parent.IsOk()) return false;
  wxTreeItemId current = parent;
  // One list serves every level of the walk: it is read before the children
  // are added.
  std::vector<SFoundScript>& found = m_found;
  found.clear();
  bool placeholder = false;
  bool collected = false;
  if (!object->IsRoot() || object->GetTemplate() != nullptr) {
    CollectObjectScripts(object, found, nameFilter, templateFilter, scriptFilter, hideEmpty);
    // Remembered as a flag because the calls for the children clear and refill the shared list.
    collected = !found.empty();
    const bool allowsChildren = object->AllowsChildren();
    // An object that may have children gets an item even without scripts, so that matching
    // descendants have a place to hang. Without scripts and without that right it gets none, and
    // its children go to the parent.
    const bool getsItems = !found.empty() || allowsChildren;
    const int image = allowsChildren ? kScriptTreeImageGroup : kScriptTreeImageLeaf;
    for (size_t i = 0; i < found.size(); ++i) {
      // The root's first script, when it is outside an array, is put on the existing root item.
      // With two such scripts, the first lands on the root item and the second becomes an item
      // below it.
      if (object->IsRoot() && i == 0 && found[i].element == nullptr) {
        SetItemText(GetRootItem(), object->GetName());
        ReplaceItemData(GetRootItem(), new CScriptExplorerTreeItemData(object, found[i].property));
        continue;
      }
      wxString label = object->GetName();
      if (found[i].element != nullptr)
        label = wxString::Format("%s_%d", found[i].element->GetName(), found[i].index);
      // Each script moves `current` on, so with three scripts the children are added below the
      // third item.
      current = AppendItem(parent, label, image, image + 1, new CScriptExplorerTreeItemData(object, found[i].property));
    }
    // The root item already stands for the root: no empty twin below it.
    if (getsItems && found.empty() && !object->IsRoot()) {
      current = AppendItem(parent, object->GetName(), image, image + 1,
                           new CScriptExplorerTreeItemData(object, nullptr));
      placeholder = true;
    }
    // The root's children belong directly under the root item, not under the item of its last
    // script.
    if (object->IsRoot()) current = GetRootItem();
    // The open-folder picture is given when the item first opens
    // (OnItemExpanding): giving it here would measure every label at once.
  }
  bool matched = collected || object->IsRoot();
  // The call stands on the left of the assignment, so every child is added even after one has
  // matched.
  for (CLevelObject* child : object->GetChildren())
    if (AddObject(child, current, nameFilter, templateFilter, scriptFilter, hideEmpty)) matched = true;
  // Removes an item made only to hold children when none of them matched. As children return
  // first, a chain of empty groups disappears from the innermost outwards.
  if (placeholder && !matched && current != GetRootItem()) Delete(current);
  return matched;
}

wxString ScriptExplorerTree::TemplateScriptLabel(const SFoundScript& found) {
  wxString prefix;
  wxString suffix;
  if (found.element != nullptr) {
    // An element in a found record always lies in an array, so the array is not null here.
    prefix = ScriptTreeArrayOf(found.element)->GetComponentName();
    // Enclosing arrays first: walk out through the elements' own arrays.
    for (const CPropertiesContainer* element = found.element; ScriptTreeArrayOf(element) != nullptr;) {
      // Putting each index in front turns the inside-out walk into outer-to-inner order. A script
      // in element 2 of an array that lies in element 0 of another gets "_2" first, then "_0_2";
      // the walk ends at the template, which has no array.
      suffix = wxString::Format("_%d", ScriptTreeIndexOf(element)) + suffix;
      element = ScriptTreeArrayOf(element)->GetOwner();
    }
  } else {
    prefix = found.property->GetComponentName();
  }
  wxString label = prefix + suffix;
  // With the component "Waves" and the function "OnStart", the label above becomes
  // "Waves_0_2_OnStart(...)". A property with several functions lists them all.
  for (const SScriptFunction& function : found.property->GetFunctions()) label << "_" << function.GetName() << "(...)";
  return label;
}

bool ScriptExplorerTree::AddTemplateScripts(CLevelObject* object, wxTreeItemId parent, const wxString&,
                                            const wxString&, const wxString& scriptFilter, bool hideEmpty) {
  if (!parent.IsOk()) parent = GetRootItem();
  if (object == nullptr || !parent.IsOk()) return true;
  if (!object->IsRoot() || object->GetTemplate() != nullptr) {
    // A list of its own, since this does not descend into children. The name and template filters
    // are ignored; only the script filter and hideEmpty count.
    std::vector<SFoundScript> found;
    if (object->GetTemplate() != nullptr)
      CollectScriptProperties(object->GetTemplate()->GetProperties(), found, scriptFilter, hideEmpty, true);
    if (!found.empty()) SetItemText(parent, object->GetName());
    for (const SFoundScript& each : found)
      AppendItem(parent, TemplateScriptLabel(each), kScriptTreeImageLeaf, kScriptTreeImageLeafSelected,
                 new CScriptExplorerTreeItemData(object, each.property));
  }
  return true;
}

void ScriptExplorerTree::RestoreExpansion(const wxTreeItemId& item, bool expandAll) {
  if (!item.IsOk()) return;
  // An item without an object is left as it is, but its children are still visited.
  if (const CLevelObject* object = GetItemObject(item)) {
    if (expandAll || object->IsExpandedInScripts())
      Expand(item);
    else if (item != GetRootItem() || !HasFlag(wxTR_HIDE_ROOT))
      Collapse(item);
  }
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
    RestoreExpansion(child, expandAll);
}

// Searches depth first, a parent before its children. An object with several scripts has several
// items, and the first of them is returned.
wxTreeItemId ScriptExplorerTree::FindItemByObject(const wxTreeItemId& item, const CLevelObject* object) const {
  if (!item.IsOk() || object == nullptr) return wxTreeItemId();
  if (GetItemObject(item) == object) return item;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
    const wxTreeItemId found = FindItemByObject(child, object);
    if (found.IsOk()) return found;
  }
  return wxTreeItemId();
}

// The same walk as FindItemByObject, for callers such as undo records that hold an id instead of a
// pointer.
wxTreeItemId ScriptExplorerTree::FindItemById(const wxTreeItemId& item, int objectId) const {
  if (!item.IsOk()) return wxTreeItemId();
  if (const CLevelObject* object = GetItemObject(item); object != nullptr && object->GetId() == objectId) return item;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie)) {
    const wxTreeItemId found = FindItemById(child, objectId);
    if (found.IsOk()) return found;
  }
  return wxTreeItemId();
}

void ScriptExplorerTree::SelectObject(const CLevelObject* object) {
  const wxTreeItemId item = FindItemByObject(GetRootItem(), object);
  if (!item.IsOk()) return;
  EnsureVisible(item);
  ScrollTo(item);
  SelectItem(item);
}

void ScriptExplorerTree::RelabelItems(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  if (const CLevelObject* object = GetItemObject(item)) SetItemText(item, TreeLabel(object, m_sortByName));
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
    RelabelItems(child);
}

void ScriptExplorerTree::SetSortMode(const wxTreeItemId& item, bool byName) {
  // Set first, because both the labels and OnCompareItems read it.
  m_sortByName = byName;
  // Read before the filter is lifted, since setting an empty one replaces the text.
  const wxString filter = GetFilterText();
  const bool filtered = IsFiltering();
  if (filtered) SetFilter(wxString());
  // When a filter was active the whole tree is relabelled, not just the part below `item`; the
  // filter is then applied again to the new labels.
  RelabelItems(filtered ? GetRootItem() : item);
  if (filtered) SetFilter(filter);
  SortTree();
}

int ScriptExplorerTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
  const CLevelObject* a = GetItemObject(first);
  const CLevelObject* b = GetItemObject(second);
  int order = 0;
  if (a != nullptr && b != nullptr) {
    if (m_sortByName) {
      order = TreeLabel(a, true).compare(TreeLabel(b, true));
    } else {
      // Compared rather than subtracted, so ids far apart cannot overflow.
      order = a->GetId() < b->GetId() ? -1 : (a->GetId() > b->GetId() ? 1 : 0);
    }
  }
  // Brought to -1, 0 or 1 before the sign is turned, so negation cannot overflow. Ids 3 and 7 give
  // -1, or 1 in reverse; items without an object count as equal.
  order = order < 0 ? -1 : (order > 0 ? 1 : 0);
  return m_reverse ? -order : order;
}

void ScriptExplorerTree::OnSelectionChanged() {
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  // Only an emptied level selection is followed here; a new selection in the level does not change
  // the tree's.
  if (selection == nullptr || selection->GetSelectionCount() != 0) return;
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) > 0) UnselectAll();
}

void ScriptExplorerTree::ApplyUndoRedo(int key, const void* data, int size) {
  // A 32-bit kind, then for a selection one byte; shorter records are ignored.
  if (data == nullptr || size < 5) return;
  int kind = 0;
  // Copied because the record need not be aligned for an int. A record of kind 1 followed by a
  // byte 0 unselects the item, any other byte selects it.
  std::memcpy(&kind, data, sizeof kind);
  if (kind != kUndoSelect) return;
  const bool select = static_cast<const char*>(data)[4] != 0;
  // The key is the object's id, so the record still works after the items have been rebuilt.
  const wxTreeItemId item = FindItemById(GetRootItem(), key);
  if (!item.IsOk()) return;
  SelectItem(GetRootItem(), false);
  SelectItem(item, select);
}

void ScriptExplorerTree::OnItemExpanding(wxTreeEvent& event) {
  // Lets the event go on to further handlers.
  event.Skip();
  const wxTreeItemId item = event.GetItem();
  const CLevelObject* object = GetItemObject(item);
  // Checking the current picture first means it is set only once, at the first opening. Objects
  // that may not have children keep their leaf picture.
  if (object != nullptr && object->AllowsChildren() &&
      GetItemImage(item, wxTreeItemIcon_Expanded) != kScriptTreeImageGroupOpen)
    SetItemImage(item, kScriptTreeImageGroupOpen, wxTreeItemIcon_Expanded);
}

void ScriptExplorerTree::OnItemExpanded(wxTreeEvent& event) {
  // While m_updating is set, openings made by code do not overwrite the stored flags that
  // RestoreExpansion reads.
  if (m_updating) return;
  if (CLevelObject* object = GetItemObject(event.GetItem())) object->SetExpandedInScripts(true);
}

void ScriptExplorerTree::OnItemCollapsed(wxTreeEvent& event) {
  if (m_updating) return;
  if (CLevelObject* object = GetItemObject(event.GetItem())) object->SetExpandedInScripts(false);
}

void ScriptExplorerTree::OnItemActivated(wxTreeEvent& event) {
  CLevelObject* object = GetItemObject(event.GetItem());
  CScriptProperty* property = GetItemProperty(event.GetItem());
  if (object == nullptr) {
    EditorLogWarning("Object not found !!!");
  } else if (property == nullptr) {
    EditorLogWarning("Property not found !!!");
  } else if (auto* window = dynamic_cast<CScriptWindow*>(wxGetTopLevelParent(this))) {
    window->EditScripts(object, property, false);
  }
}

// Bound to key down and key up. As it does not call Skip, these events stop here and are not
// passed on.
void ScriptExplorerTree::OnKey(wxKeyEvent&) {}
