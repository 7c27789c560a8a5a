// The objects explorer: the level's object tree as the main window's
// objects pane shows it. This build keeps the items, their texts and the
// tree's selection, and attaches the objects it is given to the level's
// object tree; the tree control, its filter display and the undo records of
// created objects come with the main window.
#pragma once

#include <memory>
#include <vector>

#include <wx/string.h>
#include <wx/treebase.h>

class CLevelObject;

class ObjectsExplorerTree {
 public:
  ObjectsExplorerTree();
  ~ObjectsExplorerTree();
  ObjectsExplorerTree(const ObjectsExplorerTree&) = delete;
  ObjectsExplorerTree& operator=(const ObjectsExplorerTree&) = delete;

  // Empties the tree; the next item added makes a root item for the level's
  // root object.
  void DeleteAllItems();
  wxTreeItemId AddRootItem(CLevelObject* root);
  // The root item, made for the level's root object when there is none.
  wxTreeItemId GetRootItem();

  bool IsFilterActive() const { return !m_filter.empty(); }
  void SetFilter(const wxString& text) { m_filter = text; }
  const wxString& GetFilter() const { return m_filter; }

  // An item for the object under the first selected item when that item's
  // object allows children, else under that item's parent, or under the root
  // item when nothing is selected. The object becomes a child of the item's
  // object.
  wxTreeItemId AddObjectItem(CLevelObject* object);
  // An item for the object under parent at position (-1 appends); the object
  // becomes a child of the parent item's object.
  wxTreeItemId InsertObjectItem(const wxTreeItemId& parent, CLevelObject* object, int position);
  // The object's item at or below from; invalid when absent.
  wxTreeItemId FindObjectItem(const wxTreeItemId& from, const CLevelObject* object) const;
  wxTreeItemId GetItemParent(const wxTreeItemId& item) const;
  CLevelObject* GetItemObject(const wxTreeItemId& item) const;
  wxString GetItemText(const wxTreeItemId& item) const;
  std::vector<wxTreeItemId> GetItemChildren(const wxTreeItemId& item) const;

  // Selects the object's item (making it visible); nothing without one.
  void SelectObjectItem(CLevelObject* object);
  void DeselectObjectItem(CLevelObject* object);
  void UnselectAll();
  // Selected items in the order they were selected.
  std::vector<wxTreeItemId> GetSelections() const;
  // Item text := the object's display name.
  void UpdateObjectItemText(CLevelObject* object);

  // Drawing of the tree is held while frozen; thawing as often releases it.
  void Freeze() { ++m_freezeCount; }
  void Thaw() {
    if (m_freezeCount > 0) --m_freezeCount;
  }
  bool IsFrozen() const { return m_freezeCount > 0; }

 private:
  struct SItem;
  SItem* ItemOf(const wxTreeItemId& item) const;
  SItem* FindItem(SItem* from, const CLevelObject* object) const;
  wxTreeItemId MakeItem(SItem* parent, CLevelObject* object, int position);

  std::vector<std::unique_ptr<SItem>> m_items;
  SItem* m_root = nullptr;
  std::vector<SItem*> m_selection;
  wxString m_filter;
  int m_freezeCount = 0;
};
