// The tree of the "Solution Browser" pane: the open solution's libraries,
// levels and content folders, or the single root "<NONE>" without one.
// Activating a level opens it; the context menu offers the game-objects
// library export, the library editor and the plug-in manager, which works on
// the level selected here.
#pragma once

#include <memory>

#include <wx/treectrl.h>

#include "LevelManager/SelectionManager.h"
#include "UndoRedo/UndoManager.h"
#include "WxEx/TreeCtrlFiltered.h"

class CLevelObject;
class wxMenu;

// Item data of the solution tree: a level object (not owned). The tree makes
// its items without data.
class CSolutionExplorerTreeItemData : public wxTreeItemData {
 public:
  explicit CSolutionExplorerTreeItemData(CLevelObject* object = nullptr) : m_pObject(object) {}
  CSolutionExplorerTreeItemData(const CSolutionExplorerTreeItemData& other)
      : wxTreeItemData(), m_pObject(other.m_pObject) {}
  CSolutionExplorerTreeItemData& operator=(const CSolutionExplorerTreeItemData&) = delete;

  CLevelObject* GetObject() const { return m_pObject; }

 private:
  CLevelObject* m_pObject;
};

// Neither a selection inspector nor an undo owner in use: it is registered
// with neither, and no item refers to a level object.
class SolutionExplorerTree : public TreeCtrlFiltered<CSolutionExplorerTreeItemData>,
                             public CLevelObjectInspector,
                             public IUndoRedoObject {
 public:
  // The control id the solution browser gives the tree, and its menu ids.
  static constexpr int kTreeId = 6262;
  enum {
    kMenuExportLibrary = 6263,
    kMenuEditLibrary = 6264,
    kMenuEditComponents = 6265,
    kMenuManageDll = 6266,
  };

  // Only for the class registry; fails an assertion.
  SolutionExplorerTree();
  SolutionExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize, long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT);

  // Refills the tree from the open solution: its name over the six sections
  // "ComponentsLibrary", "GameObjectsLibrary", "ScriptingLibrary",
  // "EffectsLibrary", "Levels" and "Content", everything expanded; "<NONE>"
  // alone while no loaded solution is open.
  void Rebuild();

  // The selected items other than the root, in the order they were selected.
  wxArrayTreeItemIds GetSelectedItems() const { return m_selectedItems; }
  wxTreeItemId GetLevelsItem() const { return m_levelsItem; }
  // The level file an item of "Levels" stands for, as the operating system
  // takes it; empty for any other item or without a solution.
  wxString GetLevelFilePath(const wxTreeItemId& item) const;
  // The item stands for the level the level manager has open: the same
  // file, not merely the same name.
  bool IsOpenLevel(const wxTreeItemId& item) const;

  // The item's context menu as ShowItemMenu pops it up; null for an item
  // that has none.
  std::unique_ptr<wxMenu> BuildItemMenu(const wxTreeItemId& item) const;
  void ShowItemMenu(const wxTreeItemId& item, const wxPoint& point);

  // Size -1 removes the normal images; true removes the state images.
  void LoadItemIcons(int size);
  void LoadStateIcons(bool remove);

  // Opens the level of an item of "Levels" unless it is the open one, after
  // the save question.
  void OpenLevelOfItem(const wxTreeItemId& item);

  void ApplyUndoRedo(int, const void*, int) override {}

 protected:
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

 private:
  void OnLevelActivated(wxTreeEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  void OnSelChanged(wxTreeEvent& event);
  void OnExportLibrary(wxCommandEvent& event);
  void OnEditLibrary(wxCommandEvent& event);
  void OnManageDll(wxCommandEvent& event);
  void OnTreeEventConsumed(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);

  wxArrayTreeItemIds m_selectedItems;
  wxTreeItemId m_levelsItem;
  wxTreeItemId m_contentItem;
  wxTreeItemId m_componentsItem;
  wxTreeItemId m_gameObjectsItem;
  wxTreeItemId m_scriptingItem;
  wxTreeItemId m_effectsItem;

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(SolutionExplorerTree);
  wxDECLARE_EVENT_TABLE();
};
