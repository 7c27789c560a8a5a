// The states of an animation-selector library that works with state sets, as
// a tree: under the root "States" one bold item per state set with its
// states, and the library's own states directly under the root. The tree's
// commands add, clone, rename, delete and move states and add, create,
// rename and remove state sets; every change goes through the states model.
#pragma once

#include <unordered_map>

#include <wx/string.h>
#include <wx/treectrl.h>

#include "WxEx/TreeCtrlFiltered.h"

class CASL_StatesModel;
class wxMenu;

// The data of every item but the root.
class CASL_StatesTreeItemData : public wxTreeItemData {
 public:
  explicit CASL_StatesTreeItemData(bool stateSet) : m_stateSet(stateSet) {}
  CASL_StatesTreeItemData(const CASL_StatesTreeItemData& other)
      : wxTreeItemData(), m_stateSet(other.m_stateSet), m_expanded(other.m_expanded) {}
  CASL_StatesTreeItemData& operator=(const CASL_StatesTreeItemData&) = delete;

  bool IsStateSet() const { return m_stateSet; }
  bool IsExpanded() const { return m_expanded; }
  void SetExpanded(bool expanded) { m_expanded = expanded; }

 private:
  bool m_stateSet;
  bool m_expanded = false;
};

class CASL_StatesTree : public TreeCtrlFiltered<CASL_StatesTreeItemData> {
 public:
  enum : int {
    ID_TREE = 6818,
    ID_NEW_STATE = 6820,
    ID_CLONE_STATE = 6949,
    ID_DELETE = 6950,
    ID_NEW_STATE_SET = 6951,
    ID_ADD_STATE_SET = 6952,
    // 129 entries of the state-set group.
    ID_ADD_STATE_SET_LAST = 7080,
  };
  static constexpr int kMaxAddEntries = ID_ADD_STATE_SET_LAST - ID_ADD_STATE_SET + 1;
  enum : int {
    kImageState = 0,
    kImageStateSelected = 1,
    kImageRoot = 2,
    kImageRootSelected = 3,
    kImageStateSet = 4,
    kImageStateSetSelected = 2,
  };

  CASL_StatesTree(CASL_StatesModel* model, wxWindow* parent, wxWindowID id = ID_TREE,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS);
  ~CASL_StatesTree() override;
  CASL_StatesTree(const CASL_StatesTree&) = delete;
  CASL_StatesTree& operator=(const CASL_StatesTree&) = delete;

  // All items go; the root comes back.
  void Clear();
  // The state sets of the model in order, each with its states, collapsed;
  // the first state made is selected.
  void Fill();
  void SetSelectedText(const wxString& text);
  // Applies the filter as the filtered tree does, then puts every parent's
  // children back in the model's order and the items' images and expanded
  // flags back on.
  void SetFilter(const wxString& text);

  // Item makers, each with fresh item data.
  wxTreeItemId AppendStateItem(const wxTreeItemId& parent, const wxString& text);
  wxTreeItemId InsertStateItem(const wxTreeItemId& parent, const wxTreeItemId& previous, const wxString& text);
  wxTreeItemId InsertStateItem(const wxTreeItemId& parent, size_t position, const wxString& text);
  wxTreeItemId AppendStateSetItem(const wxTreeItemId& parent, const wxString& text);
  wxTreeItemId InsertStateSetItem(const wxTreeItemId& parent, size_t position, const wxString& text);
  // The item deleted and a state item of its text made under the new parent,
  // after the given item or first when that is invalid; the new item.
  wxTreeItemId MoveStateItem(const wxTreeItemId& item, const wxTreeItemId& newParent, const wxTreeItemId& after);

  // The root or an item whose data says so.
  bool IsStateSetItem(const wxTreeItemId& item) const;
  // The set an item's children belong to: empty for the root (the library's
  // own set), else the item's text.
  wxString SetNameOf(const wxTreeItemId& setItem) const;
  // The direct child of the parent with the text; invalid when none.
  wxTreeItemId FindChild(const wxTreeItemId& parent, const wxString& text) const;

  // Takes the filter off while a command changes the tree, and back on.
  void SuspendFilter();
  void ResumeFilter();

  // The context menu as it would open now; null while no library is open.
  // The caller owns it.
  wxMenu* BuildContextMenu();
  // The delete command: every selected item goes, from the model and the
  // tree, the filter taken off meanwhile.
  void DeleteSelectedItems();

  CASL_StatesModel* GetModel() const { return m_pModel; }
  const wxTreeItemId& GetDraggedItem() const { return m_dragged; }

 protected:
  int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

 private:
  // Where an item is, by texts: its ids do not outlive a filter change.
  struct SItemPlace {
    bool valid = false;
    bool stateSet = false;
    bool underRoot = true;
    wxString parent;
    wxString text;
  };
  SItemPlace PlaceOf(const wxTreeItemId& item) const;
  wxTreeItemId Locate(const SItemPlace& place) const;

  CASL_StatesTreeItemData* Data(const wxTreeItemId& item) const;
  void AddRootItem();
  // Expands or collapses every item below the item as its data says.
  void ApplyExpandedFlags(const wxTreeItemId& item);
  void ShowItem(const wxTreeItemId& item);
  // Where the item stood among its siblings when their sort began.
  int SiblingRank(const wxTreeItemId& item);
  static void ShowErrorBox(const wxString& caption, const wxString& text);

  void OnItemRightClick(wxTreeEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  void OnSelectionChanged(wxTreeEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void RenameItem(SItemPlace place, const wxString& oldText, const wxString& newText);
  void OnItemExpanded(wxTreeEvent& event);
  void OnItemCollapsed(wxTreeEvent& event);
  void OnKeyDown(wxTreeEvent& event);
  void OnBeginDrag(wxTreeEvent& event);
  void OnEndDrag(wxTreeEvent& event);
  void OnNewState(wxCommandEvent& event);
  void OnCloneState(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnNewStateSet(wxCommandEvent& event);
  void OnAddStateSet(wxCommandEvent& event);
  // A new state, or a copy of the item's, after the item's state in the
  // model and its item after the item; the new item, or invalid.
  wxTreeItemId AddStateAfter(const wxTreeItemId& item, bool clone);
  // Adds the named set to the library and its item to the tree.
  void AddStateSetItem(const wxString& name, bool withStates);

  CASL_StatesModel* m_pModel;
  wxTreeItemId m_dragged;
  bool m_filterSuspended = false;
  wxString m_suspendedFilter;
  // While set, the tree changes its own items: selection and expansion
  // events are its own, not the user's.
  int m_quiet = 0;
  // While a filter change sorts: the sorts keep the order the items have.
  bool m_keepOrder = false;
  std::unordered_map<void*, int> m_siblingOrder;

  wxDECLARE_EVENT_TABLE();
};
