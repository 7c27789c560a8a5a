// The template tree of the game-objects library editor: the library's groups
// and templates below the root "Objects", a second view of the main
// "Game Objects" tree, linked to it and to the library by label only. It
// remembers which groups were open across filters, offers the context menu
// of the tree commands and hands every selection change to the editor.
#pragma once

#include <wx/menu.h>
#include <wx/treectrl.h>

#include "WxEx/TreeCtrlFiltered.h"

class CGOLWindow;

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

  // Sets the image list of the item pictures at size × size; -1 removes it.
  void CreateImageList(int size = 16);
  void CreateStateImageList();

  CGOLWindow* GetEditorWindow() const { return m_pEditorWindow; }

 protected:
  int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;

 private:
  CGOLTreeItemData* Data(const wxTreeItemId& item) const;
  void OnItemExpanded(wxTreeEvent& event);
  void OnItemCollapsed(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnItemRightClick(wxTreeEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  // The structural commands: their entries show, they come later.
  void OnCommand(wxCommandEvent& event);

  CGOLWindow* m_pEditorWindow = nullptr;
  bool m_ownFilterWasActive = false;
  bool m_mainFilterWasActive = false;
  wxString m_ownFilterText;
  wxString m_mainFilterText;

  wxDECLARE_EVENT_TABLE();
};
