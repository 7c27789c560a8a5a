// The template tree of the game-objects library editor: the library's groups
// and templates below the root "Objects", a second view of the main
// "Game Objects" tree, linked to it and to the library by label only. It
// remembers which groups were open across filters, offers the context menu
// of the tree commands and hands every selection change to the editor.
#pragma once

#include <unordered_set>

#include <wx/hashmap.h>
#include <wx/menu.h>
#include <wx/treectrl.h>

#include "WxEx/TreeCtrlFiltered.h"

class CGOLWindow;
class GameObjectsTree;

class CGOLTreeItemData : public wxTreeItemData {
 public:
  explicit CGOLTreeItemData(bool group) : m_group(group) {}
  CGOLTreeItemData(const CGOLTreeItemData& other) : wxTreeItemData(), m_group(other.m_group), m_expanded(other.m_expanded) {}
  CGOLTreeItemData& operator=(const CGOLTreeItemData&) = delete;

  bool IsGroup() const { return m_group; }
  bool IsExpanded() const { return m_expanded; }
  void SetExpanded(bool expanded) { m_expanded = expanded; }

 private:
  bool m_group;
  bool m_expanded = false;
};

class GOLTree : public TreeCtrlFiltered<CGOLTreeItemData> {
 public:
  // Window ids of the tree and of its context-menu commands.
  enum {
    kTreeId = 6302,
    kNewGroupId = 6306,
    kNewTemplateId = 6307,
    kEditTemplateId = 6308,
    kCloneId = 6326,
    kDeleteId = 6327
  };
  // Item images: template, selected template, closed folder, selected
  // (red) folder, open folder.
  enum { kImageTemplate = 0, kImageTemplateSelected = 1, kImageFolder = 2, kImageFolderSelected = 3, kImageFolderOpen = 4 };

  GOLTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize,
          long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_EDIT_LABELS | wxTR_SINGLE);

  wxTreeItemId AppendTemplateItem(const wxTreeItemId& parent, const wxString& name);
  wxTreeItemId AppendGroupItem(const wxTreeItemId& parent, const wxString& name);
  // True for the root and for group items.
  bool IsGroup(const wxTreeItemId& item) const;
  // The first item below start (pre-order) whose label names a library
  // template with that id; invalid when none.
  wxTreeItemId FindItemByTemplateId(const wxTreeItemId& start, int templateId) const;
  // Opens or closes each item below the parent as it was last left.
  void RestoreExpandedState(const wxTreeItemId& parent);
  // Both trees back to their whole content, and filtered again afterwards.
  void SuspendFilters();
  void ResumeFilters();
  // Builds the context menu of the item and shows it at the point.
  void ShowMenu(const wxTreeItemId& item, const wxPoint& point);
  // The menu ShowMenu shows for the item, in the tree's present state.
  wxMenu* BuildMenu(const wxTreeItemId& item) const;
  static void ShowErrorBox(const wxString& caption, const wxString& text);
  // The main window's "Game Objects" tree, null when there is none.
  static GameObjectsTree* GetMainTree();
  // The first item of the main tree below start (pre-order) with the label
  // and the kind asked for (a template's counterpart is never a folder of
  // the same name); invalid when none or without a main tree.
  static wxTreeItemId FindMainItem(const wxTreeItemId& start, const wxString& label, bool folder);

  // ---- Structural commands: each keeps the library, this tree and the
  // main "Game Objects" tree in step ----
  void OnNewGroup(wxCommandEvent& event);
  void OnNewTemplate(wxCommandEvent& event);
  void OnEditTemplate(wxCommandEvent& event);
  void OnClone(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  // Asks, then renames the group or template (after the edit has ended).
  void OnEndLabelEdit(wxTreeEvent& event);
  // The first name of each series that no item of this tree has and no
  // library template has.
  wxString MakeNewGroupName() const;
  wxString MakeNewTemplateName() const;
  wxString MakeCopyName(const wxString& name) const;
  // Copies the item with its subtree under the two parents; invalid when
  // nothing was copied.
  wxTreeItemId CloneItem(const wxTreeItemId& item, const wxTreeItemId& parent, const wxTreeItemId& mainParent);
  // Removes the item with its subtree from both trees and its templates from
  // the library; false when the item itself stays.
  bool DeleteItem(const wxTreeItemId& item, const wxTreeItemId& parent, const wxTreeItemId& mainParent);
  // Whether an item of this tree (hidden by the filter or not) or a library
  // template has the label.
  bool IsLabelTaken(const wxString& label) const;

  // ---- Drag and drop ----
  void OnBeginDrag(wxTreeEvent& event);
  void OnEndDrag(wxTreeEvent& event);
  // The item re-created with its subtree as the last child of the new
  // parent, the old one deleted; invalid for an invalid item.
  wxTreeItemId MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent);
  // Re-creates the chain of siblings from first on (with their subtrees)
  // under the new parent, in order, and deletes the originals.
  void MoveSubtree(const wxTreeItemId& first, const wxTreeItemId& newParent);
  const wxTreeItemId& GetDragSource() const { return m_dragSource; }

  // Sets the image list of the item pictures at size × size; -1 removes it.
  void CreateImageList(int size = 16);
  void CreateStateImageList();

  CGOLWindow* GetEditorWindow() const { return m_pEditorWindow; }

 protected:
  int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

 private:
  using LabelSet = std::unordered_set<wxString, wxStringHash, wxStringEqual>;
  friend class CGOLTreeTakenLabels;

  CGOLTreeItemData* Data(const wxTreeItemId& item) const;
  // The first name of the series not taken: first, then further(2), ...
  template <class Further>
  wxString MakeFreeName(const wxString& first, Further further) const;
  // The item's place after SuspendFilters: the same id when this tree's
  // filter was off, else the first item of that label and kind.
  wxTreeItemId FindAgain(const wxTreeItemId& item, const wxString& label, bool group) const;
  // The first item (pre-order) of that label and kind; invalid when none.
  wxTreeItemId FindByLabel(const wxString& label, bool group) const;
  // The parent a new item gets in the main tree for the selected item.
  wxTreeItemId MainParentFor(const wxTreeItemId& selected) const;
  // Clears the selection of both trees; the editor writes its preview back.
  void UnselectBothTrees();
  void RenameItem(const wxString& oldLabel, const wxString& newLabel, bool group);
  // Appends the item's copy (group or template, same label) under parent.
  wxTreeItemId AppendCopyOf(const wxTreeItemId& item, const wxTreeItemId& parent);
  void OnItemExpanded(wxTreeEvent& event);
  void OnItemCollapsed(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnItemRightClick(wxTreeEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

  CGOLWindow* m_pEditorWindow = nullptr;
  wxTreeItemId m_dragSource;
  // The labels of the whole tree while a command names several items.
  LabelSet* m_pTakenLabels = nullptr;
  bool m_ownFilterWasActive = false;
  bool m_mainFilterWasActive = false;
  wxString m_ownFilterText;
  wxString m_mainFilterText;

  wxDECLARE_EVENT_TABLE();
};
