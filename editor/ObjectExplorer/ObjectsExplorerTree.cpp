/*
 * Shows the level's object hierarchy as a tree and turns clicks, keys, drags and menu commands
 * into changes on the level objects. An item's data points to its object and m_itemOfObject leads
 * back from object to item; after a filter that map is rebuilt on the next look-up. Commands
 * change items and objects together and write undo and redo records keyed by object id, which
 * ApplyUndoRedo plays back; EndUndoGroup closes a step. Items are forgotten before their objects
 * are destroyed. The flags for ignoring, deleting, removing all and destroying keep the handlers
 * quiet while the tree itself is at work.
 */
#include "ObjectExplorer/ObjectsExplorerTree.h"

#include <algorithm>
#include <memory>
#include <string>

#include <wx/menu.h>
#include <wx/utils.h>

#include "CinematicEditor/CINED_Window.h"
#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/Layers_Window.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelWindow/LevelCanvas.h"
#include "LevelWindow/LevelWindow.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "MainWindow/MainWindow.h"
#include "Utils/BitmapResources.h"
#include "ScriptEditor/ScriptWindow.h"
#include "platform/clipboard.h"

OBJECT_POOL_IMPLEMENT(CObjectsExplorerTreeItemData);

namespace {

constexpr int kExplorerStreamCapacity = 1024;
const wxColour kFrozenColour(128, 128, 128, 255);
// SetItemTextColour also compares with this value to decide that an item needs no colour of its
// own, so it has to stay equal to the control's foreground colour set in the constructor.
const wxColour kPlainColour(0, 0, 0, 255);

// The cast gives null both when there is no instance and when the instance is of another type, so
// callers test the result.
MainWindow* GetMain() { return dynamic_cast<MainWindow*>(CMainWindowServices::GetInstance()); }

ObjectsExplorerTree::MenuPresenter& TreeMenuPresenter() {
  // Built on first use and empty until SetMenuPresenter fills it; while it is empty, ShowItemMenu
  // opens an ordinary popup menu.
  static ObjectsExplorerTree::MenuPresenter presenter;
  return presenter;
}

// Put in front of the tree's handlers while all its items go: the delete
// event the control raises for each item ends here instead of being looked
// up in the tree's tables, only for a handler that has nothing to forget.
class CDeleteEventSink : public wxEvtHandler {
 public:
  bool ProcessEvent(wxEvent& event) override {
    // Returning true ends the event here; other events go on down the handler chain to the tree.
    if (event.GetEventType() == wxEVT_TREE_DELETE_ITEM) return true;
    return wxEvtHandler::ProcessEvent(event);
  }
};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ObjectsExplorerTree, wxTreeCtrl)
  EVT_TREE_BEGIN_DRAG(wxID_ANY, ObjectsExplorerTree::OnBeginDrag)
  EVT_TREE_END_DRAG(wxID_ANY, ObjectsExplorerTree::OnEndDrag)
  EVT_TREE_BEGIN_LABEL_EDIT(wxID_ANY, ObjectsExplorerTree::OnBeginLabelEdit)
  EVT_TREE_END_LABEL_EDIT(wxID_ANY, ObjectsExplorerTree::OnEndLabelEdit)
  EVT_TREE_DELETE_ITEM(wxID_ANY, ObjectsExplorerTree::OnDeleteItem)
  EVT_TREE_ITEM_EXPANDED(wxID_ANY, ObjectsExplorerTree::OnItemExpanded)
  EVT_TREE_ITEM_COLLAPSED(wxID_ANY, ObjectsExplorerTree::OnItemCollapsed)
  EVT_TREE_SEL_CHANGED(wxID_ANY, ObjectsExplorerTree::OnSelChanged)
  EVT_TREE_KEY_DOWN(wxID_ANY, ObjectsExplorerTree::OnTreeKeyDown)
  EVT_TREE_ITEM_ACTIVATED(wxID_ANY, ObjectsExplorerTree::OnItemActivated)
  EVT_TREE_STATE_IMAGE_CLICK(wxID_ANY, ObjectsExplorerTree::OnItemStateClick)
  EVT_CONTEXT_MENU(ObjectsExplorerTree::OnContextMenu)
  EVT_TREE_ITEM_MENU(wxID_ANY, ObjectsExplorerTree::OnItemMenu)
  EVT_MENU_RANGE(ObjectsExplorerTree::kMenuNewGroup, ObjectsExplorerTree::kMenuCopyObjectId,
                 ObjectsExplorerTree::OnMenuCommand)
  EVT_MENU(ObjectsExplorerTree::kMenuExportCollision, ObjectsExplorerTree::OnMenuExportCollisionObj)
  EVT_MENU(ObjectsExplorerTree::kMenuExportNavMesh, ObjectsExplorerTree::OnMenuExportNavMeshObj)
  EVT_MENU_RANGE(CLevelCanvas::kAddLinkId, CLevelCanvas::kRemoveAllLinksId, ObjectsExplorerTree::OnCanvasCommand)
  EVT_MENU_RANGE(CLevelCanvas::kEditScriptId, CLevelCanvas::kOpenSpawnManagerId, ObjectsExplorerTree::OnCanvasCommand)
  EVT_KEY_DOWN(ObjectsExplorerTree::OnKeyDown)
  EVT_KEY_UP(ObjectsExplorerTree::OnKeyUp)
wxEND_EVENT_TABLE()
// clang-format on

ObjectsExplorerTree::ObjectsExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style)
    : TreeCtrlHeldImages<CObjectsExplorerTreeItemData>(parent, id, pos, size, style, wxDefaultValidator,
                                                       "treeCtrl") {
  // Items without a colour of their own show the plain black.
  SetOwnForegroundColour(kPlainColour);
  LoadItemIcons(16);
  LoadStateIcons(false);
  CLevelManager* level = CLevelManager::GetSingleton();
  // Without a level manager the root item is still made, labelled "Root" and holding no object, so
  // the tree has a root from the start.
  CLevelObject* root = level ? level->CreateRoot() : nullptr;
  const wxTreeItemId item = AddRoot(root ? root->GetName() : wxString("Root"), 2, 3,
                                    new CObjectsExplorerTreeItemData(root));
  // Image 4 is the expanded look of items that take children, with 2 and 3 as their normal and
  // selected images; items that take none use 0 and 1.
  SetItemImage(item, 4, wxTreeItemIcon_Expanded);
  if (root) {
    m_itemOfObject[root] = item;
    SetupItem(item, root);
  }
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->AddInspector(this);
}

ObjectsExplorerTree::~ObjectsExplorerTree() {
  // The selection manager has held this tree as an inspector since the constructor, and the level
  // manager may point to it too. Both let go before the items and members are taken down. The
  // level manager's pointer is cleared only when it names this very tree, so another tree set in
  // the meantime stays in place.
  if (CSelectionManager::Exists()) CSelectionManager::GetSingleton()->RemoveInspector(this);
  if (CLevelManager* level = CLevelManager::GetSingleton())
    if (level->GetObjectsExplorer() == this) level->SetObjectsExplorer(nullptr);
  ForgetUndoObject();
  // The base control's destructor would raise delete events into this
  // object after its members are gone.
  m_bDestroying = true;
  // Inside the destructor this call resolves to this class's own version, which empties the
  // look-ups before the items go.
  DeleteAllItems();
  ClearSavedItems();
}

void ObjectsExplorerTree::LoadItemIcons(int size) {
  // AssignImageList gives the control ownership of the new list, so nothing has to be freed here;
  // -1 takes the images away.
  if (size == -1)
    SetImageList(nullptr);
  else
    AssignImageList(MakeTreeItemIcons(size));
}

void ObjectsExplorerTree::LoadStateIcons(bool remove) {
  if (remove)
    SetStateImageList(nullptr);
  else
    AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked", "checkedgrey"}));
}

// ---- Filling ----

wxTreeItemId ObjectsExplorerTree::MakeItem(const wxTreeItemId& parent, CLevelObject* object, int position, int image,
                                           int selectedImage) {
  static const wxString noText;
  const wxString& text = object ? object->GetName() : noText;
  auto* data = new CObjectsExplorerTreeItemData(object);
  wxTreeItemId item;
  // A negative position or one past the last child appends. With three children, position 1
  // inserts before the second child, while 3 and -1 both add a fourth at the end.
  if (position < 0 || static_cast<size_t>(position) >= GetChildrenCount(parent, false))
    item = AppendItem(parent, text, image, selectedImage, data);
  else
    item = InsertItem(parent, static_cast<size_t>(position), text, image, selectedImage, data);
  if (object) {
    // The look-up is kept up to date as items are made, so finding an object's item later needs no
    // walk through the tree.
    m_itemOfObject[object] = item;
    if (object->AllowsChildren()) SetItemImage(item, 4, wxTreeItemIcon_Expanded);
  }
  return item;
}

bool ObjectsExplorerTree::AddObjectItems(CLevelObject* object, const wxTreeItemId& parentItem,
                                         const wxString& nameFilter, const wxString& templateFilter) {
  return AddObjectItems(object, parentItem, nameFilter, templateFilter, nullptr, nullptr, false);
}

bool ObjectsExplorerTree::AddObjectItems(CLevelObject* object, const wxTreeItemId& parentItem,
                                         const wxString& nameFilter, const wxString& templateFilter,
                                         std::vector<wxTreeItemId>* unsorted, const bool* visibleBelow,
                                         bool restoreExpansion) {
  // Depth-first fill with an explicit stack: a turn of the loop either opens the next child of the
  // last frame or closes that frame and hands its matched flag to the parent. A container that
  // does not match gets an item provisionally. With the name filter "lamp", a group "Room" keeps
  // its item because its child "Lamp1" matches and passes true upward; without such a child Room's
  // item is deleted on closing. The result tells whether anything matched.
  if (object == nullptr) return false;
  // Without filters every item stays: each can take its place in the
  // visibility below the parent item as it is made.
  if (!nameFilter.empty() || !templateFilter.empty()) visibleBelow = nullptr;
  // Both filters are lowered once here and compared with lowered names, which makes the match
  // case-insensitive.
  const wxString name = nameFilter.Lower();
  const wxString templ = templateFilter.Lower();
  // One frame per object on the path being filled: its children are added
  // in order, then its item goes again when nothing at or below it matched.
  // Kept in a vector rather than on the call stack, since levels nest
  // thousands deep.
  struct SFillFrame {
    CLevelObject* object;
    wxTreeItemId item;
    // Where the children's items go: the object's item, or the parent's
    // when it has none.
    wxTreeItemId below;
    // True from the object's own match, or later from a matching descendant as that one's frame
    // closes.
    bool matched;
    CLevelObject::ChildList::const_iterator next;
    // The last child given an item, and whether each such child sorted
    // strictly after the one before.
    const CLevelObject* lastChild = nullptr;
    bool childrenSorted = true;
  };
  std::vector<SFillFrame> frames;
  // False, with no frame, for an object that gets no item and whose
  // children are not visited.
  const auto open = [&](CLevelObject* each, const wxTreeItemId& parent) {
    SFillFrame frame{each, wxTreeItemId(), parent, each->IsRoot(), each->GetChildren().begin()};
    // The root object gets no item here: its children go straight under the given parent item. Its
    // frame starts as matched, so a fill from the root returns true even for an empty level.
    if (!each->IsRoot()) {
      const bool nameOk = name.empty() || each->GetName().Lower().Contains(name);
      const bool hasTemplate = each->GetTemplate() != nullptr;
      const bool templateOk = templ.empty() || (hasTemplate && each->GetTemplateName().Lower().Contains(templ));
      const bool container = each->AllowsChildren();
      // An object with a template has to pass both filters. One without a template can match by
      // name, but not while a template filter is set. Of the rest, a leaf is dropped at once and a
      // container goes on with matched false, waiting for its children.
      if (hasTemplate && nameOk && templateOk)
        frame.matched = true;
      else if (!hasTemplate && nameOk)
        frame.matched = templ.empty();
      else if (!container)
        return false;
      frame.item = MakeItem(parent, each, -1, container ? 2 : 0, container ? 3 : 1);
      SetItemState(frame.item, each->IsUserVisible() ? 1 : 0);
      SetupItem(frame.item, each);
      if (visibleBelow != nullptr) {
        each->FollowParentVisibility();
        // This reads back the state set a few lines above: 0 stays 0, while 1 turns into 2 under a
        // parent that is not checked or for a template that is not shown. The parent's item must
        // therefore already have its final state, which the parents-first order ensures.
        SetItemVisibleBelow(frame.item, *visibleBelow, false);
      }
      frame.below = frame.item;
    }
    frames.push_back(frame);
    return true;
  };
  if (!open(object, parentItem.IsOk() ? parentItem : GetRootItem())) return false;
  for (;;) {
    SFillFrame& frame = frames.back();
    if (frame.next != frame.object->GetChildren().end()) {
      CLevelObject* child = *frame.next++;
      CLevelObject::PrefetchChildren(frame.next, frame.object->GetChildren().end());
      // open() pushes onto frames and may move their storage, which would leave the reference
      // "frame" dangling. What is needed after the call is copied first, and the parent frame is
      // found again by its index.
      const wxTreeItemId below = frame.below;
      const size_t parent = frames.size() - 1;
      if (open(child, below) && unsorted != nullptr) {
        SFillFrame& parentFrame = frames[parent];
        // Sorted by ascending id, the children 4, 9, 7 fail at 7, since comparing 9 with 7 gives
        // 1. Two equal children give 0 and also mark the list as unsorted.
        if (parentFrame.lastChild != nullptr && CompareObjects(parentFrame.lastChild, child) >= 0)
          parentFrame.childrenSorted = false;
        parentFrame.lastChild = child;
      }
      continue;
    }
    // Copied out because pop_back ends the life of the frame that the reference names, and the
    // flag is still needed for the parent.
    const bool matched = frame.matched;
    // An item about to be deleted is not listed, so the caller gets no dead handle. A listed item
    // also stays valid later: its match is passed up and keeps its ancestors. A frame without an
    // item of its own lists the parent item its children went under.
    if (unsorted != nullptr && !frame.childrenSorted && (matched || !frame.item.IsOk()))
      unsorted->push_back(frame.below);
    // This waits until the frame closes, because only then is it known whether a descendant
    // matched and whether the item has children to expand.
    if (frame.item.IsOk() && !matched) {
      Delete(frame.item);
    } else if (restoreExpansion && frame.item.IsOk() && frame.object->IsExpanded() && ItemHasChildren(frame.item)) {
      // A new item is collapsed: only the expanded ones change.
      Expand(frame.item);
    }
    frames.pop_back();
    if (frames.empty()) return matched;
    frames.back().matched = frames.back().matched || matched;
  }
}

wxTreeItemId ObjectsExplorerTree::AddObjectItem(const wxTreeItemId& parent, CLevelObject* object, int position) {
  wxTreeItemId item;
  if (parent.IsOk() && object != nullptr) {
    item = MakeItem(parent, object, position, 0, 1);
    SetItemState(item, 1);
    // The link to the parent has to exist before the redo record is written below, since the
    // serialized object names its parent by id.
    if (CLevelObject* parentObject = GetItemObject(parent)) parentObject->AddChild(object);
    SetupItem(item, object);
    Expand(parent);
    const int id = object->GetId();
    if (CanRecordUndo()) {
      CMemoryStream undo(16);
      // Undoing an addition takes no more than the id, which is the record's key. A record holding
      // nothing but the type is 4 bytes long, and ApplyUndoRedo reads that length as "delete this
      // object". The redo record carries the whole object with its state and position.
      undo.WriteInt(kUndoCreateDelete);
      CMemoryStream redo(kExplorerStreamCapacity);
      WriteRecreate(redo, object, 1, position);
      RecordUndo(id, undo, redo);
    }
    ReplaceUndoObject(object, id);
  }
  RefreshSpawnManager();
  return item;
}

wxTreeItemId ObjectsExplorerTree::AddObject(CLevelObject* object) {
  if (!GetRootItem().IsOk()) return wxTreeItemId();
  // The object goes under the first selected item if that one takes children, otherwise beside it.
  // With nothing selected it goes under the root. Position -1 appends.
  return AddObjectItem(GetDropParent(GetFirstSelectedOrRoot()), object, -1);
}

wxTreeItemId ObjectsExplorerTree::InsertObjectItem(const wxTreeItemId& parent, CLevelObject* object, int position) {
  return AddObjectItem(parent.IsOk() ? parent : GetRootItem(), object, position);
}

void ObjectsExplorerTree::RemoveAllItems() {
  // The earlier value is put back at the end rather than false, so a caller that was already
  // ignoring events goes on doing so.
  const bool ignoring = m_bIgnoreEvents;
  m_bIgnoreEvents = true;
  // Unselecting comes while the items still exist, so a selection handler that runs now can still
  // read their objects.
  UnselectAll();
  DeleteAllItems();
  m_bIgnoreEvents = ignoring;
}

void ObjectsExplorerTree::DeleteAllItems() {
  // The look-ups are emptied in one go, because the sink below swallows the per-item delete events
  // that would otherwise clear them entry by entry. The index is marked as not stale too: an empty
  // tree has nothing to be indexed.
  m_itemOfObject.clear();
  m_bItemIndexStale = false;
  m_lastSelection.Clear();
  m_lastSelected.clear();
  m_pShownObject = nullptr;
  const bool removingAll = m_bRemovingAll;
  m_bRemovingAll = true;
  CDeleteEventSink sink;
  // The sink lives on this function's stack frame, so it must be popped again before returning.
  // PopEventHandler does not delete the handler unless asked to.
  PushEventHandler(&sink);
  TreeCtrlHeldImages<CObjectsExplorerTreeItemData>::DeleteAllItems();
  PopEventHandler();
  m_bRemovingAll = removingAll;
}

void ObjectsExplorerTree::ForgetLevel() {
  RemoveAllItems();
  // A drag or a copy set of the level that goes stays with it.
  m_draggedIds.clear();
  m_nCopyCount = 0;
  m_copyItems.clear();
  m_copyTopLevel.clear();
}

void ObjectsExplorerTree::ShowLevel() {
  CLevelManager* level = CLevelManager::GetSingleton();
  if (level == nullptr) return;
  // The control stays frozen until the fill, the sorting and the expansion are done, so it is not
  // repainted for the steps in between.
  Freeze();
  RemoveAllItems();
  // Room for the objects and the root is made up front, so the map need not be rehashed repeatedly
  // while the items are created.
  m_itemOfObject.reserve(level->GetObjects().size() + 1);
  CLevelObject* root = level->CreateRoot();
  const wxTreeItemId rootItem = AddRoot(root->GetName(), 2, 3, new CObjectsExplorerTreeItemData(root));
  SetItemImage(rootItem, 4, wxTreeItemIcon_Expanded);
  m_itemOfObject[root] = rootItem;
  SetupItem(rootItem, root);
  // RefreshItemVisibility(rootItem) as the items are made: the root item
  // and its object alone first, then each object takes its step of the
  // walk of the root's SetVisible (parents first, as the fill goes) and its
  // item its step below the parent item. Objects' nodes are independent, so
  // neither the order of the items nor their expansion changes what it does.
  const bool visible = GetItemState(rootItem) != 0;
  if (CLevelObject* rootObject = SetItemVisibleState(rootItem, visible, true))
    rootObject->SetVisibleAlone(visible, true);
  const bool ignoring = m_bIgnoreEvents;
  // The expansions that follow bring back what the objects already remember. Without this flag
  // OnItemExpandEvent would write an undo record for them.
  m_bIgnoreEvents = true;
  // Only the items whose children were not made in order are sorted: the
  // others' children are as a sort would leave them.
  std::vector<wxTreeItemId> unsorted;
  AddObjectItems(root, rootItem, wxString(), wxString(), &unsorted, &visible, true);
  for (const wxTreeItemId& item : unsorted) SortChildren(item);
  Expand(rootItem);
  m_bIgnoreEvents = ignoring;
  Thaw();
}

// Calls visit for the item and what lies below it. For an item A with children B and C, the
// children are pushed as B, C and reversed to C, B, so B and its whole subtree come before C. The
// children are read after visit returns, so visit must not delete the item it is given.
template <class Visit>
void ObjectsExplorerTree::WalkSubtree(const wxTreeItemId& item, Visit visit) {
  // Parents before their children, children in order; no recursion, so a
  // deep hierarchy does not exhaust the stack.
  if (!item.IsOk()) return;
  std::vector<wxTreeItemId> pending{item};
  while (!pending.empty()) {
    const wxTreeItemId each = pending.back();
    pending.pop_back();
    visit(each);
    const size_t first = pending.size();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(each, cookie); child.IsOk(); child = GetNextChild(each, cookie))
      pending.push_back(child);
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
  }
}

void ObjectsExplorerTree::SetupItem(const wxTreeItemId& item, CLevelObject* object) {
  if (!item.IsOk() || object == nullptr) return;
  // The object learns its item here, so this has to run whenever an object gets a new item. It
  // runs again after a change of the frozen flag, because the colour depends on it: grey replaces
  // the template's colour, while the bold setting stays.
  object->SetExplorerItem(item);
  if (const CGameObjectTemplate* templ = object->GetTemplate()) {
    const STemplateItemStyle& style = templ->GetDisplayStyle();
    SetItemBold(item, style.loBold);
    SetItemTextColour(item, object->IsFrozen() ? kFrozenColour : style.loColour);
  } else {
    SetItemTextColour(item, object->IsFrozen() ? kFrozenColour : kPlainColour);
  }
}

void ObjectsExplorerTree::SetItemTextColour(const wxTreeItemId& item, const wxColour& colour) {
  auto* data = static_cast<CObjectsExplorerTreeItemData*>(GetItemData(item));
  if (data != nullptr) {
    // An item that has had no colour of its own already shows the plain one, so nothing is stored
    // for it. After it has had one, plain must be set explicitly: a frozen item turns grey and is
    // noted, and on unfreezing the black passes this test and reaches the control.
    if (!data->HasOwnColour() && colour == kPlainColour) return;
    data->NoteOwnColour();
  }
  TreeCtrlHeldImages<CObjectsExplorerTreeItemData>::SetItemTextColour(item, colour);
}

wxColour ObjectsExplorerTree::GetItemTextColour(const wxTreeItemId& item) const {
  const auto* data = static_cast<const CObjectsExplorerTreeItemData*>(GetItemData(item));
  // Counterpart of the shortcut in SetItemTextColour: such an item was given no colour, so the
  // plain one is reported without asking the control.
  if (data != nullptr && !data->HasOwnColour()) return kPlainColour;
  return TreeCtrlHeldImages<CObjectsExplorerTreeItemData>::GetItemTextColour(item);
}

void ObjectsExplorerTree::RestoreExpansion(const wxTreeItemId& item, bool expandAll) {
  // The root item stays expanded: its children are the level.
  WalkSubtree(item, [&](const wxTreeItemId& each) {
    // A leaf's object is not read.
    if (!ItemHasChildren(each) || each == GetRootItem()) return;
    const CLevelObject* object = GetItemObject(each);
    if (object == nullptr) return;
    if (expandAll || object->IsExpanded())
      Expand(each);
    else
      Collapse(each);
  });
}

void ObjectsExplorerTree::RefreshStates(const wxTreeItemId& item) {
  WalkSubtree(item, [&](const wxTreeItemId& each) { RefreshItemState(each); });
}

void ObjectsExplorerTree::RefreshItemVisibility(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  // A greyed item counts as visible here, so it goes in as true and comes out as 1 or 2, depending
  // on its parent and template. Items below are passed false for setUser and keep their own
  // unchecked state.
  const bool visible = GetItemState(item) != 0;
  SetItemVisible(item, visible, true);
  SetBelowVisible(item, visible, false);
}

void ObjectsExplorerTree::RefreshNames(const wxTreeItemId& item) {
  WalkSubtree(item, [&](const wxTreeItemId& each) {
    if (CLevelObject* object = GetItemObject(each)) {
      object->UpdateEditorName(false, false);
      SetItemText(each, object->GetName());
    }
  });
}

// ---- Sorting ----

int ObjectsExplorerTree::OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) {
  return CompareObjects(GetItemObject(a), GetItemObject(b));
}

int ObjectsExplorerTree::CompareObjects(const CLevelObject* objectA, const CLevelObject* objectB) const {
  // The toolkit's sort needs a three-way answer.
  if (objectA == nullptr || objectB == nullptr) return 0;
  // The comparison builds -1, 0 or 1 instead of subtracting the ids, so large ids cannot overflow
  // and the sign can be flipped without risk. Ids 7 and 3 give 1, or -1 in reverse order.
  int order = 0;
  if (m_bSortByName) {
    // Character codes, case-sensitive.
    const int names = objectA->GetName().compare(objectB->GetName());
    order = (names > 0) - (names < 0);
  } else {
    order = (objectA->GetId() > objectB->GetId()) - (objectA->GetId() < objectB->GetId());
  }
  return m_bReverseSort ? -order : order;
}

void ObjectsExplorerTree::SortBy(const wxTreeItemId& item, bool byName) {
  m_bSortByName = byName;
  // The names come first because a sort by name reads them from the objects.
  RefreshNames(item);
  SortTree();
}

// ---- Look-ups ----

CLevelObject* ObjectsExplorerTree::GetItemObject(const wxTreeItemId& item) const {
  if (!item.IsOk()) return nullptr;
  const auto* data = static_cast<const CObjectsExplorerTreeItemData*>(GetItemData(item));
  return data ? data->GetObject() : nullptr;
}

wxTreeItemId ObjectsExplorerTree::GetDropParent(const wxTreeItemId& item) const {
  const CLevelObject* object = GetItemObject(item);
  // An item that takes children, has no object or is the root is its own drop parent; a leaf
  // passes the drop on to its parent item.
  if (object == nullptr || object->AllowsChildren() || item == GetRootItem()) return item;
  return GetItemParent(item);
}

wxTreeItemId ObjectsExplorerTree::GetFirstSelectedOrRoot() const {
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) > 0) return selected[0];
  return GetRootItem();
}

wxTreeItemId ObjectsExplorerTree::FindItemByObject(const wxTreeItemId& start, const CLevelObject* object) const {
  // The object pointer serves purely as a key and is not dereferenced. That lets DeleteSelection
  // ask about an object already destroyed: OnDeleteItem removed its entry when the item went, so
  // the answer is an invalid item.
  if (object == nullptr || !start.IsOk()) return wxTreeItemId();
  IndexItems();
  const auto found = m_itemOfObject.find(object);
  if (found == m_itemOfObject.end() || GetItemObject(found->second) != object) return wxTreeItemId();
  // The item must lie at or below the start item.
  for (wxTreeItemId at = found->second; at.IsOk(); at = GetItemParent(at))
    if (at == start) return found->second;
  return wxTreeItemId();
}

void ObjectsExplorerTree::SetFilter(const wxString& text) {
  TreeCtrlFiltered<CObjectsExplorerTreeItemData>::SetFilter(text);
  // The items are new: the look-up is taken from them when next needed, so
  // a filter cleared again before any look-up costs no walk.
  m_itemOfObject.clear();
  m_bItemIndexStale = GetRootItem().IsOk();
}

void ObjectsExplorerTree::IndexItems() const {
  // Rebuilds the map on the first look-up after a filter change and otherwise returns at once. The
  // flag implies that there is a root item: SetFilter sets it only in that case and DeleteAllItems
  // clears it. The order of visits does not matter here, so children are not reversed as in
  // WalkSubtree.
  if (!m_bItemIndexStale) return;
  m_bItemIndexStale = false;
  // Items made since the filter are in the tree as well.
  m_itemOfObject.clear();
  std::vector<wxTreeItemId> pending{GetRootItem()};
  while (!pending.empty()) {
    const wxTreeItemId item = pending.back();
    pending.pop_back();
    if (const CLevelObject* object = GetItemObject(item)) m_itemOfObject[object] = item;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
      pending.push_back(child);
  }
}

wxTreeItemId ObjectsExplorerTree::FindItemById(const wxTreeItemId& start, int id) const {
  if (!start.IsOk()) return wxTreeItemId();
  // The quick way goes from id to object to item. It can fail although a matching item exists, for
  // instance when the object the level returns lies outside the start item's subtree, and then the
  // walk below decides.
  if (const CLevelManager* level = CLevelManager::GetSingleton()) {
    const wxTreeItemId item = FindItemByObject(start, level->GetObjectById(id));
    if (item.IsOk()) return item;
  }
  // Objects sharing an id, or not listed by the level: walk.
  std::vector<wxTreeItemId> pending{start};
  while (!pending.empty()) {
    const wxTreeItemId each = pending.back();
    pending.pop_back();
    if (const CLevelObject* object = GetItemObject(each))
      if (object->GetId() == id) return each;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(each, cookie); child.IsOk(); child = GetNextChild(each, cookie))
      pending.push_back(child);
  }
  return wxTreeItemId();
}

int ObjectsExplorerTree::GetChildIndex(const wxTreeItemId& start, int id) const {
  const wxTreeItemId item = FindItemById(start, id);
  // The root and an unknown id give -1, which MakeItem takes as "append" when the number comes
  // back from an undo record. The third child of a parent gives 2.
  if (!item.IsOk() || item == GetRootItem()) return -1;
  const wxTreeItemId parent = GetItemParent(item);
  int index = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie), ++index)
    if (child == item) return index;
  return -1;
}

void ObjectsExplorerTree::SelectObjectItem(CLevelObject* object) {
  const wxTreeItemId item = FindItemByObject(GetRootItem(), object);
  if (!item.IsOk()) return;
  HoldLayoutUntilIdle();
  // A burst of selections overwrites this each time, so ReleaseLayout scrolls once, to the last
  // object selected.
  m_pShownObject = object;
  // Expands the ancestors; the scrolling waits for the layout.
  EnsureVisible(item);
  ChangeOneSelection(item, true);
}

void ObjectsExplorerTree::DeselectObjectItem(CLevelObject* object) {
  const wxTreeItemId item = FindItemByObject(GetRootItem(), object);
  if (!item.IsOk()) return;
  HoldLayoutUntilIdle();
  ChangeOneSelection(item, false);
}

void ObjectsExplorerTree::ChangeOneSelection(const wxTreeItemId& item, bool select) {
  // OnSelChanged compares its event's item with this mark and then skips reading the whole
  // selection. That holds only if this item is the one change and the event arrives during
  // SelectItem, which is why the mark is cleared straight afterwards.
  m_ownSelectionChange = item;
  SelectItem(item, select);
  m_ownSelectionChange = wxTreeItemId();
}

void ObjectsExplorerTree::HoldLayoutUntilIdle() {
  // Unfrozen, the control lays out every shown item on each selection and
  // expansion: a burst of n selections in a large level costs n layouts.
  if (m_bLayoutHeld) return;
  m_bLayoutHeld = true;
  Freeze();
  // ReleaseLayout runs from the event loop, after the current handlers are done. The flag set
  // above lets further calls in the same burst return early, so there is one Freeze for one Thaw.
  CallAfter(&ObjectsExplorerTree::ReleaseLayout);
}

void ObjectsExplorerTree::ReleaseLayout() {
  if (!m_bLayoutHeld) return;
  m_bLayoutHeld = false;
  Thaw();
  // The item is looked up afresh, since it may have been deleted or remade since the selection.
  // OnDeleteItem clears the remembered object when its item goes, and a null object gives an
  // invalid item here.
  const wxTreeItemId item = FindItemByObject(GetRootItem(), m_pShownObject);
  m_pShownObject = nullptr;
  if (!item.IsOk()) return;
  EnsureVisible(item);
  ScrollTo(item);
}

void ObjectsExplorerTree::RefreshObjectName(CLevelObject* object) {
  const wxTreeItemId item = FindItemByObject(GetRootItem(), object);
  if (!item.IsOk()) return;
  SetItemText(item, object->GetName());
  RefreshSpawnManager();
}

void ObjectsExplorerTree::RefreshSpawnManager() {
  if (MainWindow* window = GetMain()) window->RefreshSpawnManager();
}

// ---- Visibility and freezing ----

void ObjectsExplorerTree::SetItemVisible(const wxTreeItemId& item, bool visible, bool setUser) {
  if (CLevelObject* object = SetItemVisibleState(item, visible, setUser)) object->SetVisible(visible, setUser);
}

CLevelObject* ObjectsExplorerTree::SetItemVisibleState(const wxTreeItemId& item, bool visible, bool setUser) {
  if (!item.IsOk()) return nullptr;
  CLevelObject* object = GetItemObject(item);
  // With setUser the caller's choice decides whether the result is 0; without it an item that
  // shows 0 keeps it. What remains is 1, or 2 under a parent that is not at 1 or with a template
  // not shown. Unchecking a group turns its checked child from 1 to 2 and leaves an unchecked
  // child at 0; checking the group again brings the first back to 1. Parents must be done before
  // children, as their state is read here.
  int state = 1;
  if ((setUser && !visible) || (!setUser && GetItemState(item) == 0)) {
    state = 0;
  } else if ((item != GetRootItem() && GetItemState(GetItemParent(item)) != 1) ||
             (object != nullptr && !object->IsTemplateShown())) {
    state = 2;
  }
  // The control measures the item again on every state it is given.
  if (GetItemState(item) != state) SetItemState(item, state);
  return object;
}

void ObjectsExplorerTree::SetSubtreeVisible(const wxTreeItemId& item, bool visible, bool setUser) {
  SetItemVisible(item, visible, setUser);
  SetBelowVisible(item, visible, setUser);
}

void ObjectsExplorerTree::SetBelowVisible(const wxTreeItemId& item, bool visible, bool setUser) {
  // The caller has just set the item's own object, whose SetVisible reaches
  // its whole subtree. With no user flag to set below it, every flag there
  // stays as that walk left it: an object that is its parent item's
  // object's child (so inside a subtree already walked) only shows its own
  // flag on its node instead of walking its subtree once more.
  WalkSubtree(item, [&](const wxTreeItemId& each) {
    if (each != item) SetItemVisibleBelow(each, visible, setUser);
  });
}

void ObjectsExplorerTree::SetItemVisibleBelow(const wxTreeItemId& item, bool visible, bool setUser) {
  CLevelObject* object = SetItemVisibleState(item, visible, setUser);
  if (object == nullptr) return;
  // With setUser the parent object stays null, so the object takes the full SetVisible, which is
  // given the user flag to set. The short way is left to objects that are true children of the
  // parent item's object.
  const CLevelObject* parentObject = setUser ? nullptr : GetItemObject(GetItemParent(item));
  if (parentObject != nullptr && object->GetParent() == parentObject)
    object->SetVisibleAlone(visible, false);
  else
    object->SetVisible(visible, setUser);
}

void ObjectsExplorerTree::SetVisibility(const wxTreeItemId& item, bool visible, bool all) {
  // The item itself takes the user's choice in either case; "all" extends that choice to the items
  // below. After a hide with "all", a plain show of the group leaves the items below unchecked,
  // because they were set to 0 themselves; a show with "all" checks them again.
  SetItemVisible(item, visible, true);
  SetBelowVisible(item, visible, all);
}

void ObjectsExplorerTree::ToggleItemVisibility(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  // Both 1 and 2 count as shown, so a click on a greyed box unchecks it. Only 0 becomes checked.
  const bool visible = GetItemState(item) == 0;
  SetItemVisible(item, visible, true);
  SetBelowVisible(item, visible, false);
  // One record for the clicked item is enough: playing it back makes the same two calls, and the
  // items below derive their states again from their own checks.
  if (const CLevelObject* object = GetItemObject(item)) RecordIdFlag(kUndoVisible, object->GetId(), !visible, visible);
}

void ObjectsExplorerTree::RefreshItemState(const wxTreeItemId& item) {
  const CLevelObject* object = GetItemObject(item);
  if (object == nullptr) return;
  // Here the state runs from object to item: 1 for an object that is visible, 2 for one the user
  // left on but that is hidden at the moment, and 0 for one the user switched off.
  const int state = object->IsUserVisible() ? (object->IsVisible() ? 1 : 2) : 0;
  if (GetItemState(item) != state) SetItemState(item, state);
}

void ObjectsExplorerTree::SetFrozenRecursive(const wxTreeItemId& item, bool frozen) {
  WalkSubtree(item, [&](const wxTreeItemId& each) {
    if (CLevelObject* object = GetItemObject(each)) {
      object->SetFrozen(frozen);
      // The frozen flag has just changed, so the item's colour has to be worked out again.
      SetupItem(each, object);
    }
  });
}

// ---- Events: expansion, selection ----

void ObjectsExplorerTree::OnItemExpanded(wxTreeEvent& event) { OnItemExpandEvent(event, true); }
void ObjectsExplorerTree::OnItemCollapsed(wxTreeEvent& event) { OnItemExpandEvent(event, false); }

void ObjectsExplorerTree::OnItemExpandEvent(wxTreeEvent& event, bool expanded) {
  if (m_bIgnoreEvents || m_bDestroying) return;
  CLevelObject* object = GetItemObject(event.GetItem());
  if (object == nullptr) return;
  // The event reports a change that has happened, so the state before it is simply the opposite of
  // the new one.
  RecordIdFlag(kUndoExpand, object->GetId(), !expanded, expanded);
  object->SetExpanded(expanded);
}

void ObjectsExplorerTree::RememberSelected(const wxTreeItemId& item) {
  // The array keeps the order of selection and the set answers membership quickly. Both hold the
  // same items, so they must be changed together.
  m_lastSelection.Add(item);
  m_lastSelected.insert(item.GetID());
}

void ObjectsExplorerTree::OnSelChanged(wxTreeEvent& event) {
  event.Skip();
  if (m_bDestroying) return;
  // Works by difference: the current selection is compared with the remembered one, newly selected
  // items are recorded and remembered, and items no longer selected are recorded and dropped. The
  // selection manager instead receives the full current selection, between the begin and end of a
  // pass.
  const wxTreeItemId root = GetRootItem();
  std::vector<wxTreeItemId> selected;
  if (m_ownSelectionChange.IsOk() && event.GetItem() == m_ownSelectionChange) {
    // Only that item changed since the last event: every other selected
    // item is a remembered one (or the root), so the whole tree need not be
    // walked. The remembered items keep the order they were selected in.
    const wxTreeItemId changed = m_ownSelectionChange;
    if (root.IsOk() && IsSelected(root)) selected.push_back(root);
    for (const wxTreeItemId item : m_lastSelection)
      if (item != changed && IsSelected(item)) selected.push_back(item);
    if (changed != root && IsSelected(changed)) selected.push_back(changed);
  } else {
    wxArrayTreeItemIds all;
    GetSelections(all);
    selected.assign(all.begin(), all.end());
  }
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection) selection->BeginSelectionPass();
  const auto writeSelect = [this](const CLevelObject* object, bool select) {
    // Objects without an id of 0 or more get no record. The payload holds just the type and the
    // new flag, because ApplyUndoRedo finds the object by the record's key.
    if (object == nullptr || object->GetId() < 0) return;
    CMemoryStream undo(16), redo(16);
    undo.WriteInt(kUndoSelect);
    undo.WriteUChar(select ? 0 : 1);
    redo.WriteInt(kUndoSelect);
    redo.WriteUChar(select ? 1 : 0);
    RecordUndo(object->GetId(), undo, redo);
  };
  for (const wxTreeItemId& item : selected) {
    CLevelObject* object = GetItemObject(item);
    // The root's object still goes to the selection manager, but the root is neither remembered
    // nor recorded, so selecting it leaves no undo record.
    if (item != root && m_lastSelected.count(item.GetID()) == 0) {
      writeSelect(object, true);
      RememberSelected(item);
    }
    if (object && selection) selection->SelectInPass(object);
  }
  if (selection) selection->EndSelectionPass();
  // The items no longer selected go, in order, each with its record.
  // (The array's operator[] hands out copies: the kept items go into a new
  // array rather than being moved down in place.)
  wxArrayTreeItemIds kept;
  kept.reserve(m_lastSelection.size());
  for (const wxTreeItemId item : m_lastSelection) {
    if (IsSelected(item)) {
      kept.Add(item);
      continue;
    }
    writeSelect(GetItemObject(item), false);
    m_lastSelected.erase(item.GetID());
  }
  if (kept.size() < m_lastSelection.size()) m_lastSelection = kept;
  // Closes the group, so the selections and deselections of this event are undone as one step.
  EndUndoGroup();
}

void ObjectsExplorerTree::OnSelectionChanged() {
  // While DeleteSelection or an undo removes objects, selection notices are ignored, so the tree
  // is not changed from here halfway through. Otherwise just one case is carried over to the tree:
  // when the manager's selection is empty, the tree's is emptied too.
  if (m_bDeleting || m_bDestroying) return;
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection && selection->GetSelectionCount() > 0) return;
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) > 0) UnselectAll();
}

void ObjectsExplorerTree::OnDeleteItem(wxTreeEvent& event) {
  // DeleteAllItems has already emptied the look-ups as a whole.
  if (m_bRemovingAll) return;
  // Whatever the flags: forget the item everywhere it is remembered, so no
  // handle outlives its item.
  const wxTreeItemId item = event.GetItem();
  // The set tells cheaply whether the item was remembered, so the array is searched only when
  // there is something to remove.
  if (m_lastSelected.erase(item.GetID()) > 0) {
    const int remembered = m_lastSelection.Index(item);
    if (remembered != wxNOT_FOUND) m_lastSelection.RemoveAt(static_cast<size_t>(remembered));
  }
  if (m_bDestroying) return;
  if (const CLevelObject* object = GetItemObject(item)) {
    if (object == m_pShownObject) m_pShownObject = nullptr;
    const auto found = m_itemOfObject.find(object);
    // The entry goes only if it still names this item. During a move CopyItemUnder has already
    // pointed it at the copy, and deleting the source must not take that away.
    if (found != m_itemOfObject.end() && found->second == item) m_itemOfObject.erase(found);
  }
}

// ---- Deleting ----

void ObjectsExplorerTree::DeleteObjectItem(const wxTreeItemId& item, bool record) {
  CLevelObject* object = GetItemObject(item);
  if (object == nullptr || item == GetRootItem()) return;
  // The subtree as it stands, descendants first: undo re-creates the
  // ancestors before their children.
  std::vector<wxTreeItemId> subtree;
  WalkSubtree(item, [&](const wxTreeItemId& each) { subtree.push_back(each); });
  std::reverse(subtree.begin(), subtree.end());
  // Undo passes false for record, so that playing back a deletion does not record it a second
  // time.
  if (record)
    for (const wxTreeItemId& each : subtree) {
      CLevelObject* doomed = GetItemObject(each);
      if (doomed == nullptr || doomed->GetTemplate() == nullptr) continue;
      if (CanRecordUndo() && doomed->GetId() != -1) {
        CMemoryStream undo(kExplorerStreamCapacity);
        // State and position are read while the whole subtree still stands, so the index counts
        // all the siblings the item had.
        WriteRecreate(undo, doomed, GetItemState(each), GetChildIndex(GetRootItem(), doomed->GetId()));
        CMemoryStream redo(16);
        redo.WriteInt(kUndoCreateDelete);
        RecordUndo(doomed->GetId(), undo, redo);
      }
      RememberUndoObject(doomed, doomed->GetId());
    }
  MainWindow* window = GetMain();
  // The main window is told while the objects still exist, before the items and then the objects
  // go.
  if (window)
    for (const wxTreeItemId& each : subtree)
      if (CLevelObject* doomed = GetItemObject(each)) window->OnObjectDeleted(doomed);
  // The item goes before the object, so no item is left holding a pointer to a destroyed object.
  Delete(item);
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->DeleteObject(object);
  RefreshSpawnManager();
  if (CScriptWindow* scripts = window ? window->GetScriptWindow() : nullptr) {
    wxCommandEvent empty;
    scripts->OnRefresh(empty);
  }
}

void ObjectsExplorerTree::DeleteSelection() {
  wxArrayTreeItemIds selected;
  GetSelections(selected);
  // Objects are collected rather than items, since deleting an ancestor ends the life of the item
  // handles below it. An item without an object adds null, which finds no item in the loop below
  // and is passed over.
  std::vector<const CLevelObject*> objects;
  for (const wxTreeItemId item : selected)
    if (item != GetRootItem()) objects.push_back(GetItemObject(item));
  UnselectAll();
  for (const CLevelObject* object : objects) {
    // Gone with a selected ancestor earlier in the loop: its item was
    // forgotten before the object was destroyed.
    const wxTreeItemId item = FindItemByObject(GetRootItem(), object);
    if (!item.IsOk()) continue;
    // The flag keeps OnSelectionChanged out while the object and its items disappear.
    m_bDeleting = true;
    CloseCinematicOf(object);
    DeleteObjectItem(item, true);
    m_bDeleting = false;
    // Closed inside the loop, so each deleted object with its subtree is an undo step of its own.
    EndUndoGroup();
  }
  UnselectAll();
}

void ObjectsExplorerTree::CloseCinematicOf(const CLevelObject* object) {
  MainWindow* window = GetMain();
  CCINED_Window* cinematic = window ? window->GetCinematicWindow() : nullptr;
  if (cinematic == nullptr || !cinematic->IsShown() || cinematic->GetObjectId() != object->GetId()) return;
  cinematic->Freeze();
  cinematic->CloseEditor();
}

// ---- Undo records ----

void ObjectsExplorerTree::RecordUndo(int id, const CMemoryStream& undo, const CMemoryStream& redo) {
  // The key is unsigned, so an id of -1 would turn into a huge number that names no object.
  if (id < 0) return;
  AddUndoRecord(static_cast<unsigned>(id), undo.GetBuffer(), undo.GetSize(), redo.GetBuffer(), redo.GetSize());
}

void ObjectsExplorerTree::RecordIdFlag(int type, int id, bool before, bool after) {
  CMemoryStream undo(16), redo(16);
  // The record is type, id, flag. ApplyUndoRedo takes the type off and ReadIdFlag reads the other
  // two, so the order must be the same in both places. The undo record carries the old flag and
  // the redo record the new one.
  undo.WriteInt(type);
  undo.WriteInt(id);
  undo.WriteUChar(before ? 1 : 0);
  redo.WriteInt(type);
  redo.WriteInt(id);
  redo.WriteUChar(after ? 1 : 0);
  RecordUndo(id, undo, redo);
}

wxTreeItemId ObjectsExplorerTree::ReadIdFlag(CMemoryStream& stream, bool& flag) const {
  const int id = stream.ReadInt();
  unsigned char value = 0;
  stream.ReadUChar(value);
  flag = value != 0;
  // A record that ends too early gives an invalid item, and the callers then leave the tree as it
  // is.
  return stream.HasError() ? wxTreeItemId() : FindItemById(GetRootItem(), id);
}

void ObjectsExplorerTree::WriteRecreate(CMemoryStream& stream, CLevelObject* object, int state, int position) const {
  // RecreateFromRecord depends on this order: the object follows the type, then come the item's
  // state and its position among its siblings.
  stream.WriteInt(kUndoCreateDelete);
  object->Serialize(stream);
  stream.WriteInt(state);
  stream.WriteInt(position);
}

void ObjectsExplorerTree::RecreateFromRecord(CMemoryStream& stream) {
  auto* object = new CLevelObject();
  if (!object->Deserialize(stream)) {
    delete object;
    return;
  }
  const int state = stream.ReadInt();
  const int position = stream.ReadInt();
  CLevelManager* level = CLevelManager::GetSingleton();
  // The object is registered under the id it was read with, unlike a clone, which gets a new one:
  // other undo records name it by that id.
  if (level) level->RegisterObjectId(object);
  // The record names the parent by id, and reading it finds the root for 0;
  // no parent means the parent is gone.
  const CLevelObject* parentObject = object->GetParent();
  wxTreeItemId parent = FindItemByObject(GetRootItem(), parentObject);
  if (!parent.IsOk()) {
    // Left without an item the object would be in no hierarchy and lost at
    // the next save.
    EditorLogMessage(wxString::Format("Level Objects Tree: the parent of object %d has no item; the object goes "
                                      "under the root",
                                      object->GetId()));
    parent = GetRootItem();
  }
  // AddObjectItem links the object to the parent item's object itself, so the link made while
  // reading is dropped first.
  object->LinkToParent(nullptr);
  const wxTreeItemId item = AddObjectItem(parent, object, position);
  // AddObjectItem leaves the new item checked; the recorded state replaces that.
  if (item.IsOk()) SetItemState(item, state);
  object->LoadMesh(true);
}

void ObjectsExplorerTree::ApplyUndoRedo(int key, const void* data, int size) {
  // Undo and redo share this function, because a record describes the state to reach and not the
  // direction. It starts with a 4-byte type, so anything shorter cannot be read.
  if (data == nullptr || size < 4) return;
  CMemoryStream stream(const_cast<void*>(data), size, false);
  const int type = stream.ReadInt();
  const wxTreeItemId root = GetRootItem();
  switch (type) {
    case kUndoMove: {
      const int parentId = stream.ReadInt();
      const wxTreeItemId item = FindItemById(root, key);
      if (!item.IsOk() || stream.HasError()) return;
      wxTreeItemId target = FindItemById(root, parentId);
      // MoveItem writes 0 for a parent without an object. That, like a parent that no longer
      // exists, ends up at the root when no item is found.
      if (!target.IsOk()) target = root;
      MoveItem(item, target);
      break;
    }
    case kUndoSelect: {
      unsigned char selected = 0;
      stream.ReadUChar(selected);
      const wxTreeItemId item = FindItemById(root, key);
      if (!item.IsOk()) return;
      SelectItem(root, false);
      SelectItem(item, selected != 0);
      break;
    }
    case kUndoCreateDelete:
      // Four bytes are the type alone, meaning the object is to go. A longer record continues with
      // the object to be created again.
      if (size == 4) {
        const wxTreeItemId item = FindItemById(root, key);
        if (!item.IsOk()) return;
        m_bDeleting = true;
        DeleteObjectItem(item, false);
        m_bDeleting = false;
      } else {
        RecreateFromRecord(stream);
      }
      break;
    case kUndoExpand: {
      bool expanded = false;
      const wxTreeItemId item = ReadIdFlag(stream, expanded);
      if (!item.IsOk()) return;
      if (expanded)
        Expand(item);
      else
        Collapse(item);
      break;
    }
    case kUndoVisible: {
      bool visible = false;
      const wxTreeItemId item = ReadIdFlag(stream, visible);
      if (!item.IsOk()) return;
      SetItemVisible(item, visible, true);
      SetBelowVisible(item, visible, false);
      SelectItem(root, false);
      SelectItem(item, true);
      break;
    }
    default:
      break;
  }
}

// ---- Moves ----

wxTreeItemId ObjectsExplorerTree::CopyItemUnder(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  CLevelObject* object = GetItemObject(item);
  const auto* data = static_cast<const CObjectsExplorerTreeItemData*>(GetItemData(item));
  const wxTreeItemId made =
      AppendItem(newParent, GetItemText(item), GetItemImage(item, wxTreeItemIcon_Normal),
                 GetItemImage(item, wxTreeItemIcon_Selected), new CObjectsExplorerTreeItemData(data));
  SetItemImage(made, GetItemImage(item, wxTreeItemIcon_Expanded), wxTreeItemIcon_Expanded);
  const int state = GetItemState(item);
  // A negative state means the source shows no state image, and the copy is then left without one
  // too.
  if (state >= 0) SetItemState(made, state);
  if (object) {
    // The look-up is turned to the copy while the source item still exists, and OnDeleteItem
    // respects that when the source is deleted afterwards.
    m_itemOfObject[object] = made;
    SetupItem(made, object);
  }
  return made;
}

wxTreeItemId ObjectsExplorerTree::MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent) {
  if (!item.IsOk() || !newParent.IsOk() || item == GetRootItem()) return wxTreeItemId();
  CLevelObject* object = GetItemObject(item);
  CLevelObject* parentObject = GetItemObject(newParent);
  if (object) {
    const CLevelObject* oldParent = GetItemObject(GetItemParent(item));
    CMemoryStream undo(16), redo(16);
    undo.WriteInt(kUndoMove);
    undo.WriteInt(oldParent ? oldParent->GetId() : 0);
    redo.WriteInt(kUndoMove);
    redo.WriteInt(parentObject ? parentObject->GetId() : 0);
    // Written from the tree as it stands, before the copy and the new parent. The old parent can
    // be read only as long as the item is in its old place.
    RecordUndo(object->GetId(), undo, redo);
  }
  const wxTreeItemId made = CopyItemUnder(item, newParent);
  // Only the moved object changes its parent. The objects below keep theirs, and just their items
  // are made anew under the copy.
  if (object && parentObject) object->SetParent(parentObject);
  wxTreeItemIdValue cookie;
  MoveSiblings(GetFirstChild(item, cookie), made);
  // This removes the source items with their subtree, not the objects, which by now belong to the
  // copies.
  Delete(item);
  Expand(newParent);
  RefreshSpawnManager();
  return made;
}

void ObjectsExplorerTree::MoveSiblings(const wxTreeItemId& first, const wxTreeItemId& newParent) {
  // Each source item's children go under its copy; sources are deleted with
  // their old parent at the end.
  std::vector<std::pair<wxTreeItemId, wxTreeItemId>> pending;
  for (wxTreeItemId at = first; at.IsOk(); at = GetNextSibling(at)) pending.emplace_back(at, newParent);
  // Pairs are taken from the back, so they are stored reversed. Copies are appended, which means
  // that handling B before C is what keeps B before C under the new parent.
  std::reverse(pending.begin(), pending.end());
  while (!pending.empty()) {
    const auto [source, parent] = pending.back();
    pending.pop_back();
    const wxTreeItemId made = CopyItemUnder(source, parent);
    std::vector<std::pair<wxTreeItemId, wxTreeItemId>> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(source, cookie); child.IsOk(); child = GetNextChild(source, cookie))
      children.emplace_back(child, made);
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
}

bool ObjectsExplorerTree::BeginDragOf(const wxArrayTreeItemIds& items) {
  m_draggedIds.clear();
  for (const wxTreeItemId item : items) {
    // A root among the items cancels the whole drag. The ids gathered so far are dropped, so a
    // later drop cannot move part of the selection.
    if (item == GetRootItem()) {
      m_draggedIds.clear();
      EditorLogMessage("Can not move root in \"Level Objects Tree\"");
      return false;
    }
    if (const CLevelObject* object = GetItemObject(item)) m_draggedIds.push_back(object->GetId());
  }
  return true;
}

bool ObjectsExplorerTree::DropOn(const wxTreeItemId& targetItem) {
  const wxTreeItemId root = GetRootItem();
  const wxTreeItemId target = targetItem.IsOk() ? targetItem : root;
  // The dragged items as they are now (a rebuild or a load may have made
  // new items or removed the objects since the drag began).
  std::vector<wxTreeItemId> dragged;
  for (int id : m_draggedIds) {
    const wxTreeItemId item = FindItemById(root, id);
    if (item.IsOk() && item != root) dragged.push_back(item);
  }
  m_draggedIds.clear();
  const auto isDragged = [&](const wxTreeItemId& item) {
    return std::find(dragged.begin(), dragged.end(), item) != dragged.end();
  };
  // Climbs from the target to the root and refuses the drop when it meets a dragged item. That
  // covers dropping an item on itself and dropping it anywhere in its own subtree.
  for (wxTreeItemId at = target; at.IsOk() && at != root; at = GetItemParent(at))
    if (isDragged(at)) {
      EditorLogMessage("Can not move item(s) in \"Level Objects Tree\", destination is child of selection");
      return false;
    }
  if (dragged.empty()) return false;
  const wxTreeItemId newParent = GetDropParent(target);
  std::vector<int> ids;
  for (const wxTreeItemId& item : dragged) ids.push_back(GetItemObject(item) ? GetItemObject(item)->GetId() : -1);
  for (size_t i = 0; i < dragged.size(); ++i) {
    // Looked up again: an earlier move made new items for its subtree.
    const wxTreeItemId item = FindItemById(root, ids[i]);
    // An item already directly under the new parent stays where it is and adds no undo record.
    if (!item.IsOk() || GetItemParent(item) == newParent) continue;
    // An item with a dragged ancestor travels with that ancestor.
    bool ancestorDragged = false;
    // When group 10 and its child 12 are dragged together, only 10 is moved: 12 finds 10 above it
    // in the list of ids and is passed over, whichever of the two comes first, and so it stays
    // inside its group.
    for (wxTreeItemId at = GetItemParent(item); at.IsOk() && at != root; at = GetItemParent(at))
      if (const CLevelObject* above = GetItemObject(at))
        ancestorDragged = ancestorDragged || std::find(ids.begin(), ids.end(), above->GetId()) != ids.end();
    if (ancestorDragged) continue;
    MoveItem(item, newParent);
  }
  // Copied items bring their old states along. Refreshing once after all moves fits them to the
  // new parent, for instance by greying them under a hidden one.
  RefreshItemVisibility(newParent);
  EndUndoGroup();
  return true;
}

void ObjectsExplorerTree::OnBeginDrag(wxTreeEvent& event) {
  wxArrayTreeItemIds selected;
  GetSelections(selected);
  // The toolkit refuses a drag unless the handler allows it, so a selection containing the root
  // never starts one.
  if (BeginDragOf(selected)) event.Allow();
}

void ObjectsExplorerTree::OnEndDrag(wxTreeEvent& event) { DropOn(event.GetItem()); }

// ---- Clones, copy and paste ----

wxTreeItemId ObjectsExplorerTree::CloneItem(const wxTreeItemId& item, const wxTreeItemId& parent,
                                            std::map<int, int>& idMap, bool recursive) {
  CLevelObject* source = GetItemObject(item);
  CLevelManager* level = CLevelManager::GetSingleton();
  if (!item.IsOk() || !parent.IsOk() || source == nullptr || level == nullptr) return wxTreeItemId();
  auto* clone = new CLevelObject();
  // The clone is made by writing the source to memory and reading it back. The string table is
  // started before writing and has to be read before the object, and it is cleared whether or not
  // the reading worked.
  CMemoryStream stream(kExplorerStreamCapacity);
  stream.BeginStringTable(true);
  const bool written = source->Serialize(stream);
  stream.EndStringTable();
  const bool read = written && stream.ReadStringTable() && clone->Deserialize(stream);
  stream.ClearStringTable();
  if (!read) {
    delete clone;
    return wxTreeItemId();
  }
  // The object was read back with ties that belong to the source. Children, parent link and
  // selected mark are dropped before it enters the tree as an object of its own.
  clone->DetachChildren();
  clone->LinkToParent(nullptr);
  clone->UnmarkSelected();
  // The new id has to be there before AddObjectItem, which keys its undo record by it.
  level->AssignNewObjectId(clone);
  clone->UpdateEditorName(false, false);
  const wxTreeItemId made = AddObjectItem(parent, clone, -1);
  clone->LoadMesh(true);
  idMap[source->GetId()] = clone->GetId();
  if (recursive) {
    // The children are listed before cloning starts, so that items added on the way cannot disturb
    // the enumeration.
    std::vector<wxTreeItemId> children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(item, cookie); child.IsOk(); child = GetNextChild(item, cookie))
      children.push_back(child);
    for (const wxTreeItemId& child : children) CloneItem(child, made, idMap, true);
  }
  return made;
}

void ObjectsExplorerTree::RemapLinkProperty(const std::map<int, int>& idMap, CBaseProperty* property) {
  if (property == nullptr) return;
  // An array is searched element by element, and the call repeats itself for the properties
  // inside, so links in nested arrays are reached as well.
  if (property->GetType() == CArrayProperty::kType) {
    auto* array = static_cast<CArrayProperty*>(property);
    for (int i = 0; i < array->GetSize(); ++i)
      if (CPropertiesContainer* element = array->GetElement(i))
        for (CBaseProperty* inner : element->GetProperties()) RemapLinkProperty(idMap, inner);
    return;
  }
  if (!CLevelManager::IsLinkProperty(property)) return;
  auto* link = static_cast<CObjectProperty*>(property);
  const auto found = idMap.find(link->GetValue());
  // With the map 5 to 21 and 6 to 22, a link to 5 becomes a link to 21. A link to 9, which was not
  // cloned, keeps pointing to 9.
  if (found != idMap.end()) link->SetValue(found->second);
}

void ObjectsExplorerTree::RemapLinks(const wxTreeItemId& item, const std::map<int, int>& idMap) {
  WalkSubtree(item, [&](const wxTreeItemId& each) {
    const CLevelObject* object = GetItemObject(each);
    if (object == nullptr || object->GetTemplate() == nullptr) return;
    for (CBaseProperty* property : object->GetTemplate()->GetProperties()) RemapLinkProperty(idMap, property);
  });
}

bool ObjectsExplorerTree::HasSelectedAncestor(const wxTreeItemId& item) const {
  const wxTreeItemId root = GetRootItem();
  if (!item.IsOk() || item == root) return false;
  // The root does not count: selecting it together with other items does not make them travel with
  // it.
  for (wxTreeItemId at = GetItemParent(item); at.IsOk() && at != root; at = GetItemParent(at))
    if (IsSelected(at)) return true;
  return false;
}

void ObjectsExplorerTree::SelectNewItems(const std::vector<wxTreeItemId>& items) {
  SortBy(GetRootItem(), m_bSortByName);
  // Showing the new items is part of the command: its selection and
  // collapse records would make undo take back the selection first.
  const bool recording = SetUndoRecording(false);
  UnselectAll();
  for (const wxTreeItemId& item : items) {
    // CloneSelection adds its results unchecked, so a clone that failed arrives here as an invalid
    // item.
    if (!item.IsOk()) continue;
    EnsureVisible(item);
    ScrollTo(item);
    SelectItem(item, true);
    CollapseAllChildren(item);
  }
  SetUndoRecording(recording);
}

void ObjectsExplorerTree::CloneSelection() {
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) == 0) return;
  // Objects, not items: each clone adds items, and the sources are looked
  // up again. The root is no source (its selected descendants still are).
  std::vector<const CLevelObject*> sources;
  for (const wxTreeItemId item : selected)
    if (item != GetRootItem()) sources.push_back(GetItemObject(item));
  UnselectAll();
  std::map<int, int> idMap;
  std::vector<wxTreeItemId> made;
  for (const CLevelObject* source : sources) {
    const wxTreeItemId item = FindItemByObject(GetRootItem(), source);
    if (!item.IsOk()) continue;
    // One map serves all sources, so links between two selected objects can be turned to their
    // clones too.
    made.push_back(CloneItem(item, GetItemParent(item), idMap, true));
    EndUndoGroup();
  }
  // Links are remapped after the last clone is made, since a link may point to an object cloned
  // later than its owner.
  for (const wxTreeItemId& item : made) RemapLinks(item, idMap);
  SelectNewItems(made);
  if (CLevelManager* level = CLevelManager::GetSingleton()) level->RefreshLinks(nullptr);
}

void ObjectsExplorerTree::CollectSubtree(const wxTreeItemId& item, bool top) {
  WalkSubtree(item, [&](const wxTreeItemId& each) {
    const CLevelObject* object = GetItemObject(each);
    if (object == nullptr) return;
    // Keys run from 0 to the count minus one. Copying group 3 with children 4 and 5 stores 3, 4, 5
    // under 0, 1, 2 and marks the first as top level. Parents come before their children, and
    // PasteSelection relies on that.
    m_copyItems[m_nCopyCount] = object->GetId();
    m_copyTopLevel[m_nCopyCount] = top && each == item;
    ++m_nCopyCount;
  });
}

void ObjectsExplorerTree::CopySelection() {
  m_nCopyCount = 0;
  m_copyItems.clear();
  m_copyTopLevel.clear();
  wxArrayTreeItemIds selected;
  GetSelections(selected);
  // An item with a selected ancestor is already part of that ancestor's subtree and would
  // otherwise be copied twice.
  for (const wxTreeItemId item : selected)
    if (item != GetRootItem() && !HasSelectedAncestor(item)) CollectSubtree(item, true);
}

void ObjectsExplorerTree::PasteSelection() {
  if (m_nCopyCount == 0) return;
  UnselectAll();
  std::map<int, int> idMap;
  // Source id -> the item of its clone.
  std::map<int, wxTreeItemId> cloneItems;
  std::vector<wxTreeItemId> made;
  const wxTreeItemId root = GetRootItem();
  for (int i = 0; i < m_nCopyCount; ++i) {
    const int id = m_copyItems[i];
    // The copied object may be gone, or its item rebuilt, since the copy.
    const wxTreeItemId item = FindItemById(root, id);
    if (!item.IsOk() || item == root) continue;
    wxTreeItemId target;
    // A top-level object is cloned beside its source. The others go under the clone of their
    // source's parent, which is already in the map because parents were listed first.
    if (m_copyTopLevel[i]) {
      target = GetItemParent(item);
    } else {
      const CLevelObject* parent = GetItemObject(GetItemParent(item));
      const auto found = parent ? cloneItems.find(parent->GetId()) : cloneItems.end();
      if (found != cloneItems.end()) target = found->second;
    }
    // The target is invalid when the parent has no clone, and CloneItem then returns an invalid
    // item. The object is passed over, and so are those below it, for the same reason.
    const wxTreeItemId clone = CloneItem(item, target, idMap, false);
    if (!clone.IsOk()) continue;
    cloneItems[id] = clone;
    EndUndoGroup();
    made.push_back(clone);
  }
  for (const wxTreeItemId& item : made) RemapLinks(item, idMap);
  SelectNewItems(made);
}

// ---- Commands ----

wxTreeItemId ObjectsExplorerTree::NewGroup() {
  wxArrayTreeItemIds selected;
  // Unlike AddObject, this does not fall back to the root: without a selected item no group is
  // made.
  if (GetSelections(selected) == 0 || !selected[0].IsOk()) return wxTreeItemId();
  const wxTreeItemId parent = GetDropParent(selected[0]);
  CLevelManager* level = CLevelManager::GetSingleton();
  CLevelObject* parentObject = GetItemObject(parent);
  if (level == nullptr || parentObject == nullptr) return wxTreeItemId();
  CLevelObject* group = level->CreateObject(parentObject);
  if (group == nullptr) return wxTreeItemId();
  const wxTreeItemId item = MakeItem(parent, group, -1, 2, 3);
  SetItemImage(item, 4, wxTreeItemIcon_Expanded);
  SetItemState(item, 1);
  Expand(parent);
  return item;
}

void ObjectsExplorerTree::EditSelectedLabel() {
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) > 0 && selected[0].IsOk()) EditLabel(selected[0]);
}

void ObjectsExplorerTree::OnBeginLabelEdit(wxTreeEvent& event) {
  // The item shows the text of GetName, while the edit changes the object through SetObjectName.
  // The text is therefore switched to GetObjectName for the edit, and OnEndLabelEdit puts GetName
  // back even after a cancelled one.
  if (const CLevelObject* object = GetItemObject(event.GetItem()))
    SetItemText(event.GetItem(), object->GetObjectName());
}

void ObjectsExplorerTree::OnEndLabelEdit(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  wxString label = event.GetLabel();
  if (label.empty() || event.IsEditCancelled()) {
    event.Veto();
    label = GetItemText(item);
  }
  if (CLevelObject* object = GetItemObject(item)) {
    // A cancelled or empty edit keeps the object's name.
    if (!event.IsEditCancelled() && !event.GetLabel().empty()) object->SetObjectName(label, false, true);
    SetItemText(item, object->GetName());
    RefreshSpawnManager();
    // The final text has been set above. Vetoing keeps the control from writing the typed label
    // over it once the handler returns.
    event.Veto();
  }
}

void ObjectsExplorerTree::OnTreeKeyDown(wxTreeEvent& event) {
  const int code = event.GetKeyCode();
  if (code == WXK_DELETE || code == WXK_NUMPAD_DELETE)
    DeleteSelection();
  else if (code == WXK_F2)
    EditSelectedLabel();
  // Passed on, so the key also gets its usual treatment after the command has run.
  event.Skip();
}

void ObjectsExplorerTree::OnItemActivated(wxTreeEvent& event) {
  const CLevelObject* object = GetItemObject(event.GetItem());
  if (object == nullptr) {
    EditorLogWarning("Object not found !!!");
    return;
  }
  if (object->GetSceneNode() == nullptr) {
    EditorLogWarning("Object " + object->GetName() + wxString::Format(" ID : %d Has no Scene Node !!", object->GetId()));
    return;
  }
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  if (settings && settings->IsCenterOnDblClickTree())
    if (CSelectionManager* selection = CSelectionManager::GetSingleton())
      selection->FocusSelection(CLevelWindow::GetActive());
}

void ObjectsExplorerTree::OnItemStateClick(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  // Read before the toggle, by the same rule ToggleItemVisibility uses. Afterwards the item shows
  // the new state and the test would give the opposite answer.
  const bool visible = GetItemState(item) == 0;
  ToggleItemVisibility(item);
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) selection->NotifySelectionChanged();
  if (CLevelObject* object = GetItemObject(item))
    if (CLevelManager* level = CLevelManager::GetSingleton()) level->RemoveObjectLinks(object, visible);
  // A click on a check box is a step of its own: left open, the next
  // command's undo would take it back too.
  EndUndoGroup();
}

void ObjectsExplorerTree::OnMenuCopyObjectId(wxCommandEvent&) {
  wxArrayTreeItemIds selected;
  if (GetSelections(selected) != 1) return;
  const CLevelObject* object = GetItemObject(selected[0]);
  if (object == nullptr) return;
  platform::clipboard::SetText(std::to_string(object->GetId()));
}

// Returns a new menu that belongs to the caller; ShowItemMenu deletes it after use.
wxMenu* ObjectsExplorerTree::BuildItemMenu(const wxTreeItemId& item) {
  wxArrayTreeItemIds selected;
  const size_t count = GetSelections(selected);
  const bool notRoot = item != GetRootItem();
  const bool hasChildren = ItemHasChildren(item);
  auto* menu = new wxMenu();
  const auto separator = [menu] {
    // Adds a line only below an existing entry. With several items selected the first block is
    // left out, and this keeps the menu from opening with a separator.
    if (menu->GetMenuItemCount() > 0) menu->AppendSeparator();
  };
  if (count == 1) {
    menu->Append(kMenuExportCollision, "&Export collision to OBJ file", "");
    menu->Append(kMenuExportNavMesh, "&Export nav mesh to OBJ file", "");
    menu->Append(kMenuCopyObjectId, "Copy Object ID", "");
    menu->AppendSeparator();
    menu->Append(kMenuNewGroup, "&New Group", "");
  }
  if (notRoot) {
    separator();
    menu->Append(kMenuClone, "&Clone", "");
    // These entries end in OnCanvasCommand, which needs an active canvas, so they are offered only
    // when there is one and a single item is selected.
    if (count == 1 && GetActiveLevelCanvas() != nullptr) {
      CLevelCanvas::AppendLinkMenu(menu);
      CLevelCanvas::AppendScriptItem(menu);
      CLevelCanvas::AppendCinematicItem(menu);
      CLevelCanvas::AppendSpawnManagerItem(menu);
    }
    separator();
    menu->Append(kMenuDelete, "&Delete", "");
    menu->AppendSeparator();
    if (count > 1) {
      separator();
      menu->Append(kMenuHide, "&Hide", "");
      menu->Append(kMenuShow, "&Show", "");
    }
    if (hasChildren || count > 1) {
      separator();
      menu->Append(kMenuHideAll, "&HideAll", "");
      menu->Append(kMenuShowAll, "&ShowAll", "");
      menu->AppendSeparator();
      menu->Append(kMenuExpandAll, "&Expand All", "");
      menu->Append(kMenuCollapseAll, "&Collapse All", "");
    }
    if (hasChildren) {
      menu->AppendSeparator();
      menu->Append(kMenuLayers, "&Layers", "");
    }
    separator();
    menu->Append(kMenuFreeze, "&Freeze", "");
    menu->Append(kMenuUnfreeze, "&Unfreeze", "");
  }
  return menu;
}

// Replaces the way item menus are shown; an empty presenter brings the ordinary popup back.
void ObjectsExplorerTree::SetMenuPresenter(MenuPresenter presenter) { TreeMenuPresenter() = std::move(presenter); }

void ObjectsExplorerTree::ShowItemMenu(const wxTreeItemId& item, const wxPoint& point) {
  // The menu is deleted when this function returns, so a presenter must not hold on to it.
  std::unique_ptr<wxMenu> menu(BuildItemMenu(item));
  if (TreeMenuPresenter())
    TreeMenuPresenter()(*this, *menu, point);
  else
    PopupMenu(menu.get(), point);
}

void ObjectsExplorerTree::OnItemMenu(wxTreeEvent& event) {
  ShowItemMenu(event.GetItem(), event.GetPoint());
  event.Skip();
}

// The event is taken without Skip, so it ends here; the item menu is opened from OnItemMenu.
void ObjectsExplorerTree::OnContextMenu(wxContextMenuEvent&) {}

void ObjectsExplorerTree::OnCanvasCommand(wxCommandEvent& event) {
  CLevelCanvas* canvas = GetActiveLevelCanvas();
  if (canvas == nullptr) return;
  const int id = event.GetId();
  // The tests rely on the order of the ids. Any id below kRemoveAllLinksId other than kAddLinkId
  // is taken as the removal of one link, so the script, cinematic and spawn manager ids have to
  // lie above it.
  if (id == CLevelCanvas::kAddLinkId)
    canvas->OnMenuAddLink(event);
  else if (id < CLevelCanvas::kRemoveAllLinksId)
    canvas->OnMenuRemoveLink(event);
  else if (id == CLevelCanvas::kRemoveAllLinksId)
    canvas->OnMenuRemoveAllLinks(event);
  else if (id == CLevelCanvas::kEditScriptId)
    canvas->OnMenuEditScript(event);
  else if (id == CLevelCanvas::kEditCinematicId)
    canvas->OnMenuEditCinematic(event);
  else
    canvas->OnMenuOpenSpawnManager(event);
}

// Every plain key of the tree goes to the active viewport's canvas, which
// decides whether the tree still gets it (its tree key events, its
// navigation); without a viewport the tree keeps it.
void ObjectsExplorerTree::OnKeyDown(wxKeyEvent& event) {
  if (CLevelCanvas* canvas = GetActiveLevelCanvas())
    canvas->OnKeyDown(event);
  else
    event.Skip();
}

void ObjectsExplorerTree::OnKeyUp(wxKeyEvent& event) {
  if (CLevelCanvas* canvas = GetActiveLevelCanvas())
    canvas->OnKeyUp(event);
  else
    event.Skip();
}

void ObjectsExplorerTree::OnMenuCommand(wxCommandEvent& event) {
  wxArrayTreeItemIds selected;
  // The selection is copied once before the command runs, so the loops below work on a fixed list.
  GetSelections(selected);
  switch (event.GetId()) {
    case kMenuNewGroup:
      NewGroup();
      break;
    case kMenuClone:
      CloneSelection();
      break;
    case kMenuDelete:
      DeleteSelection();
      break;
    case kMenuHide:
    case kMenuHideAll:
    case kMenuShow:
    case kMenuShowAll: {
      // Two flags cover the four commands: whether to show or hide, and whether the items below
      // take the choice too. kMenuHideAll, for example, gives false and true.
      const bool visible = event.GetId() == kMenuShow || event.GetId() == kMenuShowAll;
      const bool all = event.GetId() == kMenuHideAll || event.GetId() == kMenuShowAll;
      for (const wxTreeItemId item : selected) SetVisibility(item, visible, all);
      break;
    }
    case kMenuFreeze:
    case kMenuUnfreeze:
      for (const wxTreeItemId item : selected) SetFrozenRecursive(item, event.GetId() == kMenuFreeze);
      break;
    case kMenuExpandAll:
      for (const wxTreeItemId item : selected) ExpandAllChildren(item);
      break;
    case kMenuCollapseAll:
      for (const wxTreeItemId item : selected) CollapseAllChildren(item);
      break;
    case kMenuLayers:
      // The layers window takes a single object, so the command does nothing for several selected
      // items or for one without an object.
      if (selected.size() == 1 && GetItemObject(selected[0]) != nullptr)
        if (MainWindow* window = GetMain()) window->GetLayersWindow()->ShowForObject(GetItemObject(selected[0]));
      break;
    case kMenuCopyObjectId:
      OnMenuCopyObjectId(event);
      break;
    default:
      event.Skip();
      break;
  }
}
