// The states tree of the animation-selector library editor.
#include "Library_AnimationSelector/ASL_StatesTree.h"

#include <algorithm>
#include <vector>

#include <wx/imaglist.h>
#include <wx/menu.h>

#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_StatesModel.h"
#include "Utils/BitmapResources.h"
#include "platform/dialogs.h"

// clang-format off
wxBEGIN_EVENT_TABLE(CASL_StatesTree, wxTreeCtrl)
  EVT_TREE_ITEM_RIGHT_CLICK(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnItemRightClick)
  EVT_TREE_ITEM_MENU(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnItemMenu)
  EVT_TREE_SEL_CHANGED(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnSelectionChanged)
  EVT_TREE_BEGIN_LABEL_EDIT(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnBeginLabelEdit)
  EVT_TREE_END_LABEL_EDIT(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnEndLabelEdit)
  EVT_TREE_ITEM_EXPANDED(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnItemExpanded)
  EVT_TREE_ITEM_COLLAPSED(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnItemCollapsed)
  EVT_TREE_KEY_DOWN(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnKeyDown)
  EVT_TREE_BEGIN_DRAG(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnBeginDrag)
  EVT_TREE_END_DRAG(CASL_StatesTree::ID_TREE, CASL_StatesTree::OnEndDrag)
  EVT_MENU(CASL_StatesTree::ID_NEW_STATE, CASL_StatesTree::OnNewState)
  EVT_MENU(CASL_StatesTree::ID_CLONE_STATE, CASL_StatesTree::OnCloneState)
  EVT_MENU(CASL_StatesTree::ID_DELETE, CASL_StatesTree::OnDelete)
  EVT_MENU(CASL_StatesTree::ID_NEW_STATE_SET, CASL_StatesTree::OnNewStateSet)
  EVT_MENU_RANGE(CASL_StatesTree::ID_ADD_STATE_SET, CASL_StatesTree::ID_ADD_STATE_SET_LAST, CASL_StatesTree::OnAddStateSet)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// Mirrors the model's state sets and states as a two-level tree and turns menu, key, label and
// drag actions into calls on the model. The model works with indexes while the tree works with
// names, so a command looks its indexes up by item text just before it uses them. Most commands
// switch the filter off, change model and tree, switch the filter on again and then select the
// result. Filtering makes the items again, so an item is carried across it as a place made of
// names. While m_quiet is above zero, selection and expansion events caused by the tree itself are
// ignored.
constexpr char kRootText[] = "States";

// A name shown as a menu entry: its ampersands stay ampersands.
wxString AslTreeMenuText(const wxString& name) {
  wxString text = name;
  // A single ampersand in a menu label marks the shortcut letter and is not drawn: "Run & Gun" has
  // to be passed as "Run && Gun".
  text.Replace("&", "&&");
  return text;
}

// Counts nesting of the tree's own changes.
class CQuiet {
 public:
  // A counter rather than a flag, because the scopes nest: Fill raises it from 0 to 1, Clear
  // inside it to 2, and the end of Clear brings it back to 1, so the rest of Fill is still quiet.
  // The destructor lowers it on early returns too.
  explicit CQuiet(int& depth) : m_depth(depth) { ++m_depth; }
  ~CQuiet() { --m_depth; }
  CQuiet(const CQuiet&) = delete;
  CQuiet& operator=(const CQuiet&) = delete;

 private:
  int& m_depth;
};

}  // namespace

CASL_StatesTree::CASL_StatesTree(CASL_StatesModel* model, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style)
    : TreeCtrlFiltered<CASL_StatesTreeItemData>(parent, id, pos, size, style, wxDefaultValidator, "treeCtrl"),
      m_pModel(model) {
  AssignImageList(MakeTreeItemIcons(16));
  AssignStateImageList(MakeTreeStateIcons({"unchecked", "checked"}));
  AddRootItem();
  // Only a model that is also the library manager gets to know the tree. It is bound last, when
  // the images and the root are already in place.
  if (auto* manager = dynamic_cast<CASL_LibraryManager*>(model)) manager->BindStatesTree(this);
}

// The manager may have gone before its window's children: only the one that
// still exists is told.
CASL_StatesTree::~CASL_StatesTree() {
  if (CASL_LibraryManager* manager = CASL_LibraryManager::GetSingleton()) manager->ForgetStatesTree(this);
}

void CASL_StatesTree::AddRootItem() { AddRoot(kRootText, kImageRoot, kImageRootSelected); }

// The cast relies on each item below the root being made with a CASL_StatesTreeItemData. The root
// is added without data, so it gives null like an invalid item, and callers have to test for that.
CASL_StatesTreeItemData* CASL_StatesTree::Data(const wxTreeItemId& item) const {
  return item.IsOk() ? static_cast<CASL_StatesTreeItemData*>(GetItemData(item)) : nullptr;
}

bool CASL_StatesTree::IsStateSetItem(const wxTreeItemId& item) const {
  if (!item.IsOk()) return false;
  // The root counts as a set: it stands for the set with the empty name, whose states hang
  // directly under it. Code that must not touch the root tests for it separately.
  if (item == GetRootItem()) return true;
  const CASL_StatesTreeItemData* data = Data(item);
  return data != nullptr && data->IsStateSet();
}

// Gives the empty name for the root, matching the unnamed set in Fill. An invalid item gives the
// same empty name, so callers check the item first.
wxString CASL_StatesTree::SetNameOf(const wxTreeItemId& setItem) const {
  return setItem.IsOk() && setItem != GetRootItem() ? GetItemText(setItem) : wxString();
}

// Looks at direct children only and compares the text exactly; with equal names the first one is
// returned.
wxTreeItemId CASL_StatesTree::FindChild(const wxTreeItemId& parent, const wxString& text) const {
  if (!parent.IsOk()) return wxTreeItemId();
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    if (GetItemText(child) == text) return child;
  return wxTreeItemId();
}

// ---- Items ----

wxTreeItemId CASL_StatesTree::AppendStateItem(const wxTreeItemId& parent, const wxString& text) {
  if (!parent.IsOk()) return wxTreeItemId();
  return AppendItem(parent, text, kImageState, kImageStateSelected, new CASL_StatesTreeItemData(false));
}

wxTreeItemId CASL_StatesTree::InsertStateItem(const wxTreeItemId& parent, const wxTreeItemId& previous,
                                              const wxString& text) {
  if (!parent.IsOk()) return wxTreeItemId();
  return InsertItem(parent, previous, text, kImageState, kImageStateSelected, new CASL_StatesTreeItemData(false));
}

wxTreeItemId CASL_StatesTree::InsertStateItem(const wxTreeItemId& parent, size_t position, const wxString& text) {
  if (!parent.IsOk()) return wxTreeItemId();
  return InsertItem(parent, position, text, kImageState, kImageStateSelected, new CASL_StatesTreeItemData(false));
}

wxTreeItemId CASL_StatesTree::AppendStateSetItem(const wxTreeItemId& parent, const wxString& text) {
  if (!parent.IsOk()) return wxTreeItemId();
  const wxTreeItemId item =
      AppendItem(parent, text, kImageStateSet, kImageStateSetSelected, new CASL_StatesTreeItemData(true));
  SetItemBold(item);
  return item;
}

wxTreeItemId CASL_StatesTree::InsertStateSetItem(const wxTreeItemId& parent, size_t position,
                                                 const wxString& text) {
  if (!parent.IsOk()) return wxTreeItemId();
  const wxTreeItemId item =
      InsertItem(parent, position, text, kImageStateSet, kImageStateSetSelected, new CASL_StatesTreeItemData(true));
  SetItemBold(item);
  return item;
}

wxTreeItemId CASL_StatesTree::MoveStateItem(const wxTreeItemId& item, const wxTreeItemId& newParent,
                                            const wxTreeItemId& after) {
  // Placing an item after itself is refused, since the item it is placed by is the one deleted
  // below. The invalid result then means that nothing was changed.
  if (!item.IsOk() || !newParent.IsOk() || item == after) return wxTreeItemId();
  const wxString text = GetItemText(item);
  // Made before the old one goes: the place after may be next to it.
  const wxTreeItemId made =
      after.IsOk() ? InsertStateItem(newParent, after, text) : InsertStateItem(newParent, size_t{0}, text);
  Delete(item);
  return made;
}

// Selecting here is what tells the model about the new selection, as long as the caller holds no
// CQuiet. An invalid item is ignored, so commands can pass on a result that failed or is filtered
// out.
void CASL_StatesTree::ShowItem(const wxTreeItemId& item) {
  if (!item.IsOk()) return;
  EnsureVisible(item);
  SelectItem(item);
}

// ---- Filling ----

void CASL_StatesTree::Clear() {
  CQuiet quiet(m_quiet);
  // A saved copy would bring the items back when the filter goes.
  if (IsFiltering()) {
    // Taken before filtering is turned off. m_filterSuspended is left alone, so ResumeFilter does
    // not act on this text by itself; Fill puts back the filter it read beforehand.
    m_suspendedFilter = GetFilterText();
    ClearSavedItems();
    SetFiltering(false);
  }
  DeleteAllItems();
  // The rest of the class expects a root, even in an empty tree.
  AddRootItem();
}

void CASL_StatesTree::Fill() {
  // A filter active before stays on over the new contents.
  const wxString filter = IsFiltering() ? GetFilterText() : wxString();
  wxTreeItemId first;
  {
    CQuiet quiet(m_quiet);
    // Clear ends the filtering, so the filter text had to be read before this call.
    Clear();
    const wxTreeItemId root = GetRootItem();
    wxString setName;
    wxString stateName;
    for (int set = 0; set < m_pModel->GetStateSetCount(); ++set) {
      m_pModel->GetStateSetName(set, setName);
      // States of the unnamed set go straight under the root. With a set "" holding Idle and a set
      // Combat holding Hit, the root gets Idle and a bold Combat, and Hit goes under Combat.
      const wxTreeItemId parent = setName.empty() ? root : AppendStateSetItem(root, setName);
      for (int state = 0; state < m_pModel->GetStateCount(set); ++state) {
        m_pModel->GetStateName(set, state, stateName);
        const wxTreeItemId item = AppendStateItem(parent, stateName);
        // The first state in model order is remembered, whichever set it is in; when all sets are
        // empty, nothing is selected below.
        if (!first.IsOk()) first = item;
      }
    }
    // Done after all items exist, because a set without children is not expanded.
    ApplyExpandedFlags(root);
  }
  // The control opens the set of the item it selects (and selects the set
  // instead when that set is closed again): that one set stays open.
  if (first.IsOk()) SelectItem(first);
  if (!filter.empty()) SetFilter(filter);
}

void CASL_StatesTree::ApplyExpandedFlags(const wxTreeItemId& item) {
  // Expand and Collapse send the same events as a click would, and their handlers would write the
  // flags that are only to be read here.
  CQuiet quiet(m_quiet);
  // The walk uses its own stack instead of recursion. States are pushed too but skipped when
  // popped, so only the root and the sets are opened or closed.
  std::vector<wxTreeItemId> pending{item};
  while (!pending.empty()) {
    const wxTreeItemId each = pending.back();
    pending.pop_back();
    if (!IsStateSetItem(each)) continue;
    const CASL_StatesTreeItemData* data = Data(each);
    // The root has no data and stays open.
    if (data == nullptr || data->IsExpanded()) {
      if (ItemHasChildren(each)) Expand(each);
    } else {
      Collapse(each);
    }
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = GetFirstChild(each, cookie); child.IsOk(); child = GetNextChild(each, cookie))
      pending.push_back(child);
  }
}

// Only a state's item shows a state's name: while a command rebuilds the
// tree the control selects its new root by itself.
void CASL_StatesTree::SetSelectedText(const wxString& text) {
  const wxTreeItemId item = GetSelection();
  if (item.IsOk() && !IsStateSetItem(item)) SetItemText(item, text);
}

// ---- Filter ----

int CASL_StatesTree::SiblingRank(const wxTreeItemId& item) {
  // Ranks are cached by item id. The first question about any child numbers all of its siblings at
  // once: children Run, Idle, Hit get 0, 1, 2, so Run stays before Idle although its name sorts
  // later.
  auto found = m_siblingOrder.find(item.GetID());
  if (found != m_siblingOrder.end()) return found->second;
  // The first comparison of a parent's children comes before the sort moves
  // any of them: their order then is the one to keep.
  const wxTreeItemId parent = GetItemParent(item);
  // Only the root has no parent; it has no siblings to be ordered among.
  if (!parent.IsOk()) return -1;
  int rank = 0;
  wxTreeItemIdValue cookie;
  for (wxTreeItemId child = GetFirstChild(parent, cookie); child.IsOk(); child = GetNextChild(parent, cookie))
    m_siblingOrder.emplace(child.GetID(), rank++);
  found = m_siblingOrder.find(item.GetID());
  return found != m_siblingOrder.end() ? found->second : -1;
}

// The filtered tree sorts by text whenever its filter changes. It rebuilds
// every parent's children in the order it saved them, which is the model's
// (the fill and the commands keep it): the states keep that order, which
// their commands rely on, instead of being sorted by name.
int CASL_StatesTree::OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) {
  // Outside SetFilter the control's own text comparison applies.
  if (!m_keepOrder) return wxTreeCtrl::OnCompareItems(first, second);
  const int a = SiblingRank(first);
  const int b = SiblingRank(second);
  return a < b ? -1 : (a > b ? 1 : 0);
}

void CASL_StatesTree::SetFilter(const wxString& text) {
  // Rebuilding and expanding the items sends events that would otherwise change the model's
  // selection and the stored expanded flags.
  CQuiet quiet(m_quiet);
  // Set only around the base call, which does the sorting that OnCompareItems has to neutralise.
  m_keepOrder = true;
  TreeCtrlFiltered<CASL_StatesTreeItemData>::SetFilter(text);
  m_keepOrder = false;
  // The ranks are keyed by ids of items that the next filtering replaces, so they must not be kept
  // for it.
  m_siblingOrder.clear();
  const wxTreeItemId root = GetRootItem();
  if (!root.IsOk()) return;
  SetItemImage(root, kImageRoot, wxTreeItemIcon_Normal);
  SetItemImage(root, kImageRootSelected, wxTreeItemIcon_Selected);
  // While filtering every match is shown; the expanded flags, which the
  // saved copies keep, come back with the full tree.
  if (IsFiltering())
    ExpandAllChildren(root);
  else
    ApplyExpandedFlags(root);
}

// Call it before a command changes the tree, and ResumeFilter after it. When a filter was active
// the items are made again, so ids taken earlier no longer hold; take a PlaceOf first and use
// Locate afterwards. The pairs must not nest: a second call would find no filter active and clear
// the flag, and the filter would not come back.
void CASL_StatesTree::SuspendFilter() {
  m_suspendedFilter = GetFilterText();
  m_filterSuspended = IsFiltering();
  if (m_filterSuspended) SetFilter(wxEmptyString);
}

// Clears m_filterSuspended, so a command that still has to know whether the items were made again
// copies the flag before calling this.
void CASL_StatesTree::ResumeFilter() {
  if (m_filterSuspended) SetFilter(m_suspendedFilter);
  m_filterSuspended = false;
}

// Describes an item by its text and its parent's text, which stay meaningful when the ids change.
// The root and an invalid item give an invalid place, so a caller that may hold the root has to
// handle it separately.
CASL_StatesTree::SItemPlace CASL_StatesTree::PlaceOf(const wxTreeItemId& item) const {
  SItemPlace place;
  if (!item.IsOk() || item == GetRootItem()) return place;
  place.valid = true;
  place.stateSet = IsStateSetItem(item);
  place.text = GetItemText(item);
  const wxTreeItemId parent = GetItemParent(item);
  // Kept as a flag of its own, so that "directly under the root" does not depend on what the
  // parent's text is.
  place.underRoot = parent == GetRootItem();
  place.parent = place.underRoot ? wxString() : GetItemText(parent);
  return place;
}

// Searches the items as they are now: a place whose item the current filter hides gives an invalid
// item.
wxTreeItemId CASL_StatesTree::Locate(const SItemPlace& place) const {
  if (!place.valid) return wxTreeItemId();
  const wxTreeItemId parent = place.underRoot ? GetRootItem() : FindChild(GetRootItem(), place.parent);
  return FindChild(parent, place.text);
}

// ---- Selection ----

void CASL_StatesTree::OnSelectionChanged(wxTreeEvent& event) {
  if (m_quiet > 0) return;
  const wxTreeItemId item = event.GetItem();
  // An event can also arrive for an item that has just lost its selection; like the root, it
  // leaves the model with no selected state.
  if (!item.IsOk() || item == GetRootItem() || !IsSelected(item)) {
    m_pModel->SelectState(-1);
    return;
  }
  // A set is reported as its name with an empty state name. Hit under Combat is reported as
  // "Combat", "Hit", and Idle under the root as "", "Idle".
  if (IsStateSetItem(item))
    m_pModel->SelectStateByName(GetItemText(item), wxEmptyString);
  else
    m_pModel->SelectStateByName(SetNameOf(GetItemParent(item)), GetItemText(item));
}

void CASL_StatesTree::OnItemRightClick(wxTreeEvent& event) {
  // The menu commands work on the selection, so the clicked item is selected before the menu
  // opens.
  if (event.GetItem().IsOk()) SelectItem(event.GetItem());
}

void CASL_StatesTree::OnItemExpanded(wxTreeEvent& event) {
  // Only the user's own opening and closing is recorded. Expanding everything for a filter must
  // not overwrite the flags that restore the full tree later.
  if (m_quiet > 0) return;
  if (CASL_StatesTreeItemData* data = Data(event.GetItem())) data->SetExpanded(true);
}

void CASL_StatesTree::OnItemCollapsed(wxTreeEvent& event) {
  if (m_quiet > 0) return;
  if (CASL_StatesTreeItemData* data = Data(event.GetItem())) data->SetExpanded(false);
}

// ---- Context menu ----

wxMenu* CASL_StatesTree::BuildContextMenu() {
  // No menu without an open library; otherwise the caller owns the menu and deletes it.
  if (!m_pModel->IsLibraryOpen()) return nullptr;
  auto* menu = new wxMenu;
  menu->Append(ID_NEW_STATE, "&New State");
  wxArrayTreeItemIds selected;
  const size_t count = GetSelections(selected);
  if (count == 1) {
    if (!IsStateSetItem(selected[0])) menu->Append(ID_CLONE_STATE, "&Clone State");
    menu->Append(ID_DELETE, "&Delete");
  } else if (count > 1) {
    menu->Append(ID_DELETE, "&Delete");
  }
  if (!m_pModel->IsLibraryInStateSetGroup()) {
    menu->AppendSeparator();
    menu->Append(ID_NEW_STATE_SET, "New StateSet");
    auto* sets = new wxMenu;
    // The cap keeps the ids inside the range that the event table routes to OnAddStateSet.
    const int available = std::min(m_pModel->GetAvailableStateSetCount(), kMaxAddEntries);
    wxString name;
    for (int n = 0; n < available; ++n) {
      m_pModel->GetAvailableStateSetName(name, n);
      // The id carries the index in the model's list: the third name has n = 2 and gets
      // ID_ADD_STATE_SET + 2, from which OnAddStateSet gets 2 back.
      sets->Append(ID_ADD_STATE_SET + n, AslTreeMenuText(name));
      // A set already in the library is greyed out rather than left out, so entry and index stay
      // in step.
      if (m_pModel->HasStateSet(name)) sets->Enable(ID_ADD_STATE_SET + n, false);
    }
    menu->AppendSubMenu(sets, "Add StateSet");
  }
  return menu;
}

void CASL_StatesTree::OnItemMenu(wxTreeEvent& event) {
  wxMenu* menu = BuildContextMenu();
  if (menu == nullptr) return;
  PopupMenu(menu, event.GetPoint());
  // PopupMenu returns once the menu is closed; deleting the menu also deletes the submenu it owns.
  delete menu;
}

// ---- Commands ----

namespace {

// The model's set of a set item's name, -1 when the model lists none of that
// name (FindStateSet falls back to the last set).
int AslSetIndex(CASL_StatesModel& model, const wxString& name) {
  const int set = model.FindStateSet(name);
  if (set < 0) return -1;
  wxString actual;
  model.GetStateSetName(set, actual);
  // Comparing the names exposes the fallback. With the sets "" and Walk, asking for Run gives
  // index 1, whose name is Walk, so the result is -1 and no command changes Walk by mistake.
  return actual == name ? set : -1;
}

}  // namespace

// Inserts a new state or a copy behind a state's item, in the model first and then in the tree.
// The invalid result covers a set item, a name the model does not know and a state the model did
// not add.
wxTreeItemId CASL_StatesTree::AddStateAfter(const wxTreeItemId& item, bool clone) {
  if (!item.IsOk() || IsStateSetItem(item)) return wxTreeItemId();
  const wxTreeItemId parent = GetItemParent(item);
  const int set = AslSetIndex(*m_pModel, SetNameOf(parent));
  const int state = set >= 0 ? m_pModel->FindState(set, GetItemText(item)) : -1;
  if (state < 0) return wxTreeItemId();
  // CloneState and InsertState take no set, so the right one has to be current before either is
  // called.
  m_pModel->SetCurrentStateSet(set);
  const int before = m_pModel->GetStateCount(set);
  wxString name;
  if (clone)
    m_pModel->CloneState(state, name);
  else
    m_pModel->InsertState(-1, state, name);
  // The count tells whether the model really added a state; the tree gets an item only then, under
  // the name the model handed back.
  if (m_pModel->GetStateCount(set) != before + 1) return wxTreeItemId();
  return InsertStateItem(parent, item, name);
}

void CASL_StatesTree::OnNewState(wxCommandEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk()) return;
  const SItemPlace place = PlaceOf(selected);
  const bool onRoot = selected == GetRootItem();
  SuspendFilter();
  const bool refiltered = m_filterSuspended;
  // With a filter suspended the selected id is out of date. The root has no place, so it is
  // fetched directly; any other item is found by its names.
  const wxTreeItemId item = refiltered ? (onRoot ? GetRootItem() : Locate(place)) : selected;
  wxTreeItemId made;
  if (IsStateSetItem(item)) {
    const int set = AslSetIndex(*m_pModel, SetNameOf(item));
    if (set >= 0) {
      wxString name;
      m_pModel->SetCurrentStateSet(set);
      const int before = m_pModel->GetStateCount(set);
      m_pModel->InsertState(-1, -1, name);
      // The state was inserted with -1 as the one to follow, so its item becomes the set's first
      // child.
      if (m_pModel->GetStateCount(set) == before + 1) made = InsertStateItem(item, size_t{0}, name);
    }
  } else {
    made = AddStateAfter(item, false);
  }
  // Noted while the new item still exists; bringing the filter back makes the items again.
  const SItemPlace madePlace = PlaceOf(made);
  ResumeFilter();
  // If the filter hides the new state, Locate finds nothing and no item is selected.
  ShowItem(refiltered ? Locate(madePlace) : made);
}

void CASL_StatesTree::OnCloneState(wxCommandEvent&) {
  const wxTreeItemId selected = GetSelection();
  if (!selected.IsOk() || IsStateSetItem(selected)) return;
  // The same sequence as in OnNewState: note the place, suspend the filter, change, note the
  // result, resume and show.
  const SItemPlace place = PlaceOf(selected);
  SuspendFilter();
  const bool refiltered = m_filterSuspended;
  const wxTreeItemId item = refiltered ? Locate(place) : selected;
  const wxTreeItemId made = AddStateAfter(item, true);
  const SItemPlace madePlace = PlaceOf(made);
  ResumeFilter();
  ShowItem(refiltered ? Locate(madePlace) : made);
}

void CASL_StatesTree::OnDelete(wxCommandEvent&) { DeleteSelectedItems(); }

void CASL_StatesTree::DeleteSelectedItems() {
  wxArrayTreeItemIds selected;
  GetSelections(selected);
  // Both forms are kept. The ids are exact as long as no filter was active; the places are needed
  // when suspending one has made the items again.
  std::vector<SItemPlace> places;
  std::vector<wxTreeItemId> ids;
  for (const wxTreeItemId item : selected) {
    places.push_back(PlaceOf(item));
    ids.push_back(item);
  }
  {
    CQuiet quiet(m_quiet);
    // Quiet, so the model is not told of a cleared selection while the deletion is still to come.
    UnselectAll();
  }
  SuspendFilter();
  const bool refiltered = m_filterSuspended;
  wxTreeItemId noted;
  for (size_t at = 0; at < places.size(); ++at) {
    const wxTreeItemId item = refiltered ? Locate(places[at]) : ids[at];
    if (!places[at].valid || !item.IsOk() || item == GetRootItem()) continue;
    if (IsStateSetItem(item)) {
      const int set = AslSetIndex(*m_pModel, GetItemText(item));
      if (set >= 0) m_pModel->RemoveStateSet(set);
    } else {
      const int set = AslSetIndex(*m_pModel, SetNameOf(GetItemParent(item)));
      if (set >= 0) {
        m_pModel->SetCurrentStateSet(set);
        // The index is looked up anew for each item because earlier deletions shift it: with
        // states 1 and 2 selected, the second one is at 1 once the first is gone.
        const int state = m_pModel->FindState(set, GetItemText(item));
        if (state >= 0) m_pModel->DeleteState(state);
      }
    }
    // The neighbour must be read before the item goes. Each round overwrites it, so the selection
    // ends up next to the item deleted last: its next sibling, or the previous one at the end of
    // the list.
    noted = GetNextSibling(item);
    if (!noted.IsOk()) noted = GetPrevSibling(item);
    // Deleting can make the control move its selection; the model hears only of the one made at
    // the end.
    CQuiet quiet(m_quiet);
    Delete(item);
  }
  const SItemPlace notedPlace = PlaceOf(noted);
  ResumeFilter();
  ShowItem(refiltered ? Locate(notedPlace) : noted);
}

void CASL_StatesTree::AddStateSetItem(const wxString& name, bool withStates) {
  if (name.empty() || !GetSelection().IsOk()) return;
  const int count = m_pModel->GetStateSetCount();
  // Worked out before AddStateSet changes the count: 4 sets give position 3, and 0 or 1 set gives
  // 0.
  const size_t position = count < 2 ? 0 : static_cast<size_t>(count - 1);
  SuspendFilter();
  const bool refiltered = m_filterSuspended;
  const int set = m_pModel->AddStateSet(name);
  wxTreeItemId item;
  // A set the library refused (the model said why) gets no item.
  if (set >= 0) {
    // Only direct children are counted, and the position is limited to that number: position 3
    // under a root with 2 children becomes 2.
    item = InsertStateSetItem(GetRootItem(), std::min(position, GetChildrenCount(GetRootItem(), false)), name);
    // A set picked from the available ones may bring states with it, so they are read back from
    // the model.
    if (withStates) {
      wxString stateName;
      for (int state = 0; state < m_pModel->GetStateCount(set); ++state) {
        m_pModel->GetStateName(set, state, stateName);
        AppendStateItem(item, stateName);
      }
    }
  }
  const SItemPlace place = PlaceOf(item);
  ResumeFilter();
  item = refiltered ? Locate(place) : item;
  // No item means that the set was refused or that the filter hides it; either way there is no
  // label to edit.
  if (!item.IsOk()) return;
  ShowItem(item);
  EditLabel(item);
}

void CASL_StatesTree::OnNewStateSet(wxCommandEvent&) {
  if (!GetSelection().IsOk()) return;
  wxString name;
  // The model supplies the name; if it leaves it empty, AddStateSetItem does nothing.
  m_pModel->CreateStateSet(name);
  AddStateSetItem(name, false);
}

void CASL_StatesTree::OnAddStateSet(wxCommandEvent& event) {
  const int n = event.GetId() - ID_ADD_STATE_SET;
  // The list is asked again when the command arrives, so an index past its present end is ignored.
  if (n < 0 || n >= m_pModel->GetAvailableStateSetCount()) return;
  wxString name;
  m_pModel->GetAvailableStateSetName(name, n);
  // A set listed already would be listed twice.
  if (m_pModel->HasStateSet(name)) return;
  AddStateSetItem(name, true);
}

// ---- Renaming ----

void CASL_StatesTree::ShowErrorBox(const wxString& caption, const wxString& text) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = caption.utf8_string();
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  request.buttons = platform::dialogs::Buttons::Ok;
  platform::dialogs::ShowMessageBox(request);
}

void CASL_StatesTree::OnBeginLabelEdit(wxTreeEvent& event) {
  if (event.GetItem() == GetRootItem()) event.Veto();
}

void CASL_StatesTree::OnEndLabelEdit(wxTreeEvent& event) {
  if (event.IsEditCancelled()) return;
  const wxTreeItemId edited = event.GetItem();
  const wxString newText = event.GetLabel();
  if (!edited.IsOk() || edited == GetRootItem()) {
    event.Veto();
    return;
  }
  const wxString oldText = GetItemText(edited);
  if (newText.empty() || newText == oldText) {
    event.Veto();
    return;
  }
  if (HasLabelBelowRoot(newText)) {
    ShowErrorBox("Rename", "The name '" + newText + "' already exists in the tree as a group or template!");
    event.Veto();
    return;
  }
  // The edit itself never sets the label: the rename below does. Renaming
  // under a filter re-creates the tree's items, the one being edited among
  // them, which the control still reads until its edit has finished; so the
  // rename runs after that.
  event.Veto();
  const SItemPlace place = PlaceOf(edited);
  // The lambda holds copies, because by the time it runs the event is gone and the item may have
  // been made again.
  CallAfter([this, place, oldText, newText] { RenameItem(place, oldText, newText); });
}

// The place is taken by value because its text is updated to the new name. After renaming Idle to
// Rest, the remade tree has to be searched for Rest.
void CASL_StatesTree::RenameItem(SItemPlace place, const wxString& oldText, const wxString& newText) {
  {
    CQuiet quiet(m_quiet);
    // With nothing selected, ShowItem at the end makes a fresh selection, and the model then hears
    // the new name.
    UnselectAll();
  }
  SuspendFilter();
  const bool refiltered = m_filterSuspended;
  // Always looked up by name, since the call is delayed and the id from the edit may no longer
  // hold.
  const wxTreeItemId item = Locate(place);
  if (item.IsOk()) {
    if (IsStateSetItem(item)) {
      m_pModel->RenameStateSet(oldText, newText);
      // The library refuses a name another template has; the item keeps the
      // name the library kept.
      if (m_pModel->HasStateSet(newText)) {
        SetItemText(item, newText);
        place.text = newText;
      }
    } else {
      const int set = AslSetIndex(*m_pModel, SetNameOf(GetItemParent(item)));
      // The model still has the old name here, so that is the one to search for.
      const int state = set >= 0 ? m_pModel->FindState(set, oldText) : -1;
      if (state >= 0) {
        m_pModel->SetCurrentStateSet(set);
        m_pModel->SetStateName(set, state, newText, true);
        SetItemText(item, newText);
        place.text = newText;
      }
    }
  }
  ResumeFilter();
  ShowItem(refiltered ? Locate(place) : item);
}

// ---- Keys ----

// The key deletes as the menu command does: with the filter off meanwhile,
// so the saved copy of the full tree loses the item too.
void CASL_StatesTree::OnKeyDown(wxTreeEvent& event) {
  const int key = event.GetKeyCode();
  if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) DeleteSelectedItems();
  // Passed on so that the control still handles the key itself, for example the arrows.
  event.Skip();
}

// ---- Drag and drop ----

void CASL_StatesTree::OnBeginDrag(wxTreeEvent& event) {
  // Returning without Allow is enough to stop the drag: the control starts one only when the
  // handler allows it.
  if (IsFiltering()) {
    ShowErrorBox("Drag Error", "Can not move items from when a filter is active! ");
    return;
  }
  m_dragged = event.GetItem();
  if (m_dragged == GetRootItem()) {
    ShowErrorBox("Drag Error", "Can not move the root item! ");
    // Forgotten again, so that OnEndDrag finds nothing to move.
    m_dragged = wxTreeItemId();
    return;
  }
  event.Allow();
}

void CASL_StatesTree::OnEndDrag(wxTreeEvent& event) {
  const wxTreeItemId dragged = m_dragged;
  // Cleared before any return below, so an abandoned drag leaves no old id behind.
  m_dragged = wxTreeItemId();
  const wxTreeItemId target = event.GetItem();
  // A filter set meanwhile made the items again.
  if (!target.IsOk() || !dragged.IsOk() || IsFiltering()) return;
  if (IsStateSetItem(dragged) || target == dragged) return;
  const wxTreeItemId sourceParent = GetItemParent(dragged);
  const bool onSet = IsStateSetItem(target);
  // Dropping on a set makes the state its first child; dropping on a state puts it right behind
  // that one. With Hit and Block in Combat, Idle dropped on Hit gives Hit, Idle, Block, and
  // dropped on Combat gives Idle, Hit, Block.
  const wxTreeItemId newParent = onSet ? target : GetItemParent(target);
  const wxTreeItemId after = onSet ? wxTreeItemId() : target;
  // All names are read now, because MoveStateItem deletes the dragged item.
  const wxString text = GetItemText(dragged);
  const wxString sourceSet = SetNameOf(sourceParent);
  const wxString targetSet = SetNameOf(newParent);
  const wxString targetText = GetItemText(target);
  wxTreeItemId moved;
  {
    // The quiet scope ends before ShowItem, so the model is told of the selection only after it
    // has moved the state itself.
    CQuiet quiet(m_quiet);
    moved = MoveStateItem(dragged, newParent, after);
  }
  m_pModel->MoveState(sourceSet, text, targetSet, targetText);
  // The item made for it, not another of its name elsewhere.
  ShowItem(moved);
}
