// The level object tree of the "Level Objects" pane: one item per level
// object under the root object's item, with a check image for the object's
// visibility, grey text for frozen objects and the template's bold flag and
// colour. It keeps its selection in step with the editor's, runs the
// commands of its context menu and of the main window's keys (delete, clone,
// copy, paste, copy id), moves objects by drag and drop, and records its
// changes as undo records.
#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory_resource>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/treectrl.h>

#include "LevelManager/SelectionManager.h"
#include "Memory/ObjectMemoryAllocator.h"
#include "UndoRedo/UndoManager.h"
#include "WxEx/TreeCtrlHeldImages.h"

class CBaseProperty;
class CLevelObject;
class CMemoryStream;
class wxMenu;

// Item data of the level object tree: the object the item stands for (not
// owned), the images its item holds while it cannot be seen, and whether
// its item was given a text colour of its own. A copy's item has none yet.
class CObjectsExplorerTreeItemData : public wxTreeItemData, public CTreeItemHeldImages {
 public:
  explicit CObjectsExplorerTreeItemData(CLevelObject* object) : m_pObject(object) {}
  explicit CObjectsExplorerTreeItemData(const CObjectsExplorerTreeItemData* other)
      : m_pObject(other ? other->m_pObject : nullptr) {}
  CObjectsExplorerTreeItemData(const CObjectsExplorerTreeItemData& other)
      : wxTreeItemData(), CTreeItemHeldImages(), m_pObject(other.m_pObject) {}
  CObjectsExplorerTreeItemData& operator=(const CObjectsExplorerTreeItemData&) = delete;

  OBJECT_POOL_DECLARE();

  CLevelObject* GetObject() const { return m_pObject; }
  bool HasOwnColour() const { return m_bOwnColour; }
  void NoteOwnColour() { m_bOwnColour = true; }

 private:
  CLevelObject* m_pObject;
  bool m_bOwnColour = false;
};

class ObjectsExplorerTree : public TreeCtrlHeldImages<CObjectsExplorerTreeItemData>,
                            public CLevelObjectInspector,
                            public IUndoRedoObject {
 public:
  // Control and menu command ids.
  static constexpr int kTreeId = 6234;
  enum {
    kMenuExportCollision = 6235,
    kMenuExportNavMesh = 6236,
    kMenuNewGroup = 6237,
    kMenuClone = 6238,
    kMenuDelete = 6239,
    kMenuHide = 6240,
    kMenuHideAll = 6241,
    kMenuShow = 6242,
    kMenuShowAll = 6243,
    kMenuFreeze = 6244,
    kMenuUnfreeze = 6245,
    kMenuExpandAll = 6246,
    kMenuCollapseAll = 6247,
    kMenuLayers = 6250,
    kMenuCopyObjectId = 6251,
  };
  // Undo record types (the first 32-bit value of every payload).
  enum { kUndoMove = 0, kUndoSelect = 1, kUndoCreateDelete = 2, kUndoExpand = 3, kUndoVisible = 4 };

  ObjectsExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize,
                      long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS);
  ~ObjectsExplorerTree() override;

  void LoadItemIcons(int size);
  void LoadStateIcons(bool remove);

  // ---- Filling ----
  // Items for the object's subtree that pass the filters (lower-cased
  // "contains" tests on the editor name and the template name); true when
  // the object or a descendant matched.
  bool AddObjectItems(CLevelObject* object, const wxTreeItemId& parent, const wxString& nameFilter,
                      const wxString& templateFilter);
  // One item for the object at the position among the parent item's
  // children (-1 appends); the object becomes a child of the parent's
  // object. Records the creation. Invalid when the parent is.
  wxTreeItemId AddObjectItem(const wxTreeItemId& parent, CLevelObject* object, int position);
  // Under the drop parent of the first selected item (or the root item).
  wxTreeItemId AddObject(CLevelObject* object);
  // The level manager's names: AddObject, and AddObjectItem under the root
  // item when the parent is invalid.
  wxTreeItemId AddObjectItem(CLevelObject* object) { return AddObject(object); }
  wxTreeItemId InsertObjectItem(const wxTreeItemId& parent, CLevelObject* object, int position);
  // The whole level afresh: the root item for the level's root object and
  // every object below it, sorted, the root expanded, expansion and check
  // states from the objects.
  void ShowLevel();
  // Drops every item without touching an object (the level is about to be
  // destroyed), and the drag and copy set of that level.
  void ForgetLevel();

  void SetupItem(const wxTreeItemId& item, CLevelObject* object);
  // An item given plain black keeps no colour of its own and is drawn in
  // the control's foreground colour, which is that black: each colour of
  // its own costs the item an attribute block, made and freed with it.
  // (The control's getter makes that block when it is missing.)
  void SetItemTextColour(const wxTreeItemId& item, const wxColour& colour) override;
  wxColour GetItemTextColour(const wxTreeItemId& item) const override;
  void RestoreExpansion(const wxTreeItemId& item, bool expandAll);
  void RefreshStates(const wxTreeItemId& item);
  void RefreshItemVisibility(const wxTreeItemId& item);
  void RefreshNames(const wxTreeItemId& item);

  // ---- Sorting ----
  void SortBy(const wxTreeItemId& item, bool byName);
  bool IsSortByName() const { return m_bSortByName; }
  bool IsReverseSort() const { return m_bReverseSort; }
  void ToggleReverseSort() { m_bReverseSort = !m_bReverseSort; }
  void SetIgnoreEvents(bool ignore) { m_bIgnoreEvents = ignore; }

  // ---- Look-ups ----
  CLevelObject* GetItemObject(const wxTreeItemId& item) const;
  wxTreeItemId GetDropParent(const wxTreeItemId& item) const;
  wxTreeItemId GetFirstSelectedOrRoot() const;
  wxTreeItemId FindItemByObject(const wxTreeItemId& start, const CLevelObject* object) const;
  wxTreeItemId FindItemById(const wxTreeItemId& start, int id) const;
  int GetChildIndex(const wxTreeItemId& start, int id) const;
  bool IsFilterActive() const { return IsFiltering(); }
  // The filtered tree's filter; filtering and restoring make new items, so
  // the object look-up is taken again from the items shown afterwards.
  void SetFilter(const wxString& text);
  // Every item goes: what the delete events would forget item by item is
  // forgotten at once.
  void DeleteAllItems() override;

  // ---- Selection and names from the level manager ----
  // Selects the object's item, expanding its ancestors. Calls in a row (a
  // box selection in the level view) lay the tree out once: the control
  // stays frozen until the event loop runs again, then scrolls the last
  // selected item into view.
  void SelectObjectItem(CLevelObject* object);
  void DeselectObjectItem(CLevelObject* object);
  void RefreshObjectName(CLevelObject* object);
  void UpdateObjectItemText(CLevelObject* object) { RefreshObjectName(object); }

  // ---- Visibility and freezing ----
  void SetItemVisible(const wxTreeItemId& item, bool visible, bool setUser);
  void SetSubtreeVisible(const wxTreeItemId& item, bool visible, bool setUser);
  void SetVisibility(const wxTreeItemId& item, bool visible, bool all);
  void ToggleItemVisibility(const wxTreeItemId& item);
  void RefreshItemState(const wxTreeItemId& item);
  void SetFrozenRecursive(const wxTreeItemId& item, bool frozen);

  // ---- Commands ----
  void DeleteSelection();
  void CloneSelection();
  void CopySelection();
  void PasteSelection();
  void EditSelectedLabel();
  void OnMenuCopyObjectId(wxCommandEvent& event);
  // The context menu of the item as ShowItemMenu pops it up (the caller
  // owns it). With one selected item other than the root, the active level
  // canvas adds its link, script, cinematic and spawn-manager entries for
  // the editor's first selected object; their commands go to that canvas.
  wxMenu* BuildItemMenu(const wxTreeItemId& item);
  void ShowItemMenu(const wxTreeItemId& item, const wxPoint& point);
  // Shows the context menu at a client position; the default pops it up
  // (PopupMenu, which returns when the menu closes, its command handled).
  // The menu lives until the presenter returns. An empty presenter restores
  // the default.
  using MenuPresenter = std::function<void(ObjectsExplorerTree& tree, wxMenu& menu, const wxPoint& point)>;
  static void SetMenuPresenter(MenuPresenter presenter);
  // The OBJ exports of the first selected item, to a file the user
  // chooses: false when cancelled or the file cannot be written (logged).
  // The collision export writes the item's object and every object below
  // it, the navigation-mesh export the item's object alone; objects without
  // triangles write nothing, and the vertex numbers start at 1.
  bool ExportSelectionObj(bool navMesh);
  void ExportCollisionObj(const wxTreeItemId& item, std::FILE* file, int& base);
  void ExportNavMeshObj(const wxTreeItemId& item, std::FILE* file, int& base);
  // A new group under the drop parent of the first selected item.
  wxTreeItemId NewGroup();

  // ---- Moves and clones ----
  wxTreeItemId MoveItem(const wxTreeItemId& item, const wxTreeItemId& newParent);
  // Moves the dragged items (by object id) under the drop parent of the
  // target, as a drop does; false, with the log line, when refused.
  bool BeginDragOf(const wxArrayTreeItemIds& items);
  bool DropOn(const wxTreeItemId& target);
  wxTreeItemId CloneItem(const wxTreeItemId& item, const wxTreeItemId& parent, std::map<int, int>& idMap,
                         bool recursive);
  void RemapLinks(const wxTreeItemId& item, const std::map<int, int>& idMap);
  bool HasSelectedAncestor(const wxTreeItemId& item) const;
  int GetCopyCount() const { return m_nCopyCount; }

  // ---- Interfaces ----
  void OnSelectionChanged() override;
  void ApplyUndoRedo(int key, const void* data, int size) override;

 protected:
  int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

 private:
  // AddObjectItems into an empty parent item; each item whose children
  // were not made in sort order goes into unsorted when it is given. With
  // visibleBelow (and no filter), the parent's object having been set with
  // SetVisibleAlone, each object takes its step of SetVisible's walk and
  // its item SetBelowVisible's step, as after SetItemVisible(parent,
  // *visibleBelow, true) and SetBelowVisible(parent, *visibleBelow, false).
  // With restoreExpansion each new item with children takes its object's
  // expansion, as RestoreExpansion(parent, false) would give it.
  bool AddObjectItems(CLevelObject* object, const wxTreeItemId& parent, const wxString& nameFilter,
                      const wxString& templateFilter, std::vector<wxTreeItemId>* unsorted,
                      const bool* visibleBelow, bool restoreExpansion);
  // Takes the object look-up again from the items when it is stale.
  void IndexItems() const;
  // OnCompareItems for the items' objects.
  int CompareObjects(const CLevelObject* objectA, const CLevelObject* objectB) const;
  // Makes an item for the object and remembers it.
  wxTreeItemId MakeItem(const wxTreeItemId& parent, CLevelObject* object, int position, int image,
                        int selectedImage);
  void RemoveAllItems();
  // Deletes the item's object with its subtree and the items, records first
  // when asked (descendants first).
  void DeleteObjectItem(const wxTreeItemId& item, bool record);
  void CollectSubtree(const wxTreeItemId& item, bool top);
  void RecordUndo(int id, const CMemoryStream& undo, const CMemoryStream& redo);
  // Records of an object id and a flag (expansion, visibility).
  void RecordIdFlag(int type, int id, bool before, bool after);
  wxTreeItemId ReadIdFlag(CMemoryStream& stream, bool& flag) const;
  void WriteRecreate(CMemoryStream& stream, CLevelObject* object, int state, int position) const;
  // SetSubtreeVisible for the items below the item alone, once the item's
  // own SetItemVisible has run.
  void SetBelowVisible(const wxTreeItemId& item, bool visible, bool setUser);
  // SetBelowVisible's step for one item, its parent item done.
  void SetItemVisibleBelow(const wxTreeItemId& item, bool visible, bool setUser);
  // SetItemVisible's check state alone; returns the item's object.
  CLevelObject* SetItemVisibleState(const wxTreeItemId& item, bool visible, bool setUser);
  void MoveSiblings(const wxTreeItemId& first, const wxTreeItemId& newParent);
  wxTreeItemId CopyItemUnder(const wxTreeItemId& item, const wxTreeItemId& newParent);
  void RemapLinkProperty(const std::map<int, int>& idMap, CBaseProperty* property);
  void SelectNewItems(const std::vector<wxTreeItemId>& items);
  // Selects or deselects one item, telling the selection handler that no
  // other item changed.
  void ChangeOneSelection(const wxTreeItemId& item, bool select);
  // Freezes the control until the event loop runs again (once per burst).
  void HoldLayoutUntilIdle();
  void ReleaseLayout();
  void RememberSelected(const wxTreeItemId& item);
  void RecreateFromRecord(CMemoryStream& stream);
  static void RefreshSpawnManager();
  template <class Visit>
  void WalkSubtree(const wxTreeItemId& item, Visit visit);

  void OnBeginDrag(wxTreeEvent& event);
  void OnEndDrag(wxTreeEvent& event);
  void OnBeginLabelEdit(wxTreeEvent& event);
  void OnEndLabelEdit(wxTreeEvent& event);
  void OnDeleteItem(wxTreeEvent& event);
  void OnItemExpanded(wxTreeEvent& event);
  void OnItemCollapsed(wxTreeEvent& event);
  void OnItemExpandEvent(wxTreeEvent& event, bool expanded);
  void OnSelChanged(wxTreeEvent& event);
  void OnTreeKeyDown(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnItemStateClick(wxTreeEvent& event);
  void OnItemMenu(wxTreeEvent& event);
  void OnContextMenu(wxContextMenuEvent& event);
  void OnMenuCommand(wxCommandEvent& event);
  void OnMenuExportCollisionObj(wxCommandEvent& event);
  void OnMenuExportNavMeshObj(wxCommandEvent& event);
  // The active level canvas's commands and plain keys, handed to it.
  void OnCanvasCommand(wxCommandEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnKeyUp(wxKeyEvent& event);
  void WriteCollisionBlock(const wxTreeItemId& item, std::FILE* file, int& base) const;
  // Closes the cinematic editor when it edits the object.
  static void CloseCinematicOf(const CLevelObject* object);

  bool m_bReverseSort = false;
  // The objects of the drag in progress, by id.
  std::vector<int> m_draggedIds;
  bool m_bDeleting = false;
  bool m_bIgnoreEvents = false;
  bool m_bDestroying = false;
  // Every item is going: the delete events have nothing to forget.
  bool m_bRemovingAll = false;
  wxArrayTreeItemIds m_lastSelection;
  // The items of m_lastSelection, for look-ups.
  std::unordered_set<void*> m_lastSelected;
  // The item whose selection the tree is changing itself, alone.
  wxTreeItemId m_ownSelectionChange;
  bool m_bLayoutHeld = false;
  // The object whose item is shown when the held layout is released.
  const CLevelObject* m_pShownObject = nullptr;
  bool m_bSortByName = false;
  // The copy set, by position: object ids and whether the entry tops a
  // copied subtree.
  std::map<int, int> m_copyItems;
  int m_nCopyCount = 0;
  std::map<int, bool> m_copyTopLevel;
  // Each object's item: items are found without walking the tree. Its
  // entries come from a pool of their own: a level's worth of them is made
  // and dropped at each refill. After a text filter or its clearing it is
  // stale until a look-up takes it again from the items.
  std::pmr::unsynchronized_pool_resource m_itemOfObjectPool;
  mutable std::pmr::unordered_map<const CLevelObject*, wxTreeItemId> m_itemOfObject{&m_itemOfObjectPool};
  mutable bool m_bItemIndexStale = false;

  wxDECLARE_EVENT_TABLE();
};
