// The script explorer: the level's objects that have script properties, in
// the level's hierarchy, one item per script property; activating an item
// opens its property in the script window that holds the tree.
#pragma once

#include <vector>

#include <wx/treectrl.h>

#include "LevelManager/SelectionManager.h"
#include "UndoRedo/UndoManager.h"
#include "WxEx/TreeCtrlFiltered.h"

class CArrayProperty;
class CBaseProperty;
class CLevelObject;
class CPropertiesContainer;
class CScriptProperty;

class CScriptExplorerTreeItemData : public wxTreeItemData {
 public:
  CScriptExplorerTreeItemData(CLevelObject* object, CScriptProperty* property)
      : m_pObject(object), m_pProperty(property) {}
  CScriptExplorerTreeItemData(const CScriptExplorerTreeItemData& other)
      : wxTreeItemData(), m_pObject(other.m_pObject), m_pProperty(other.m_pProperty) {}
  CLevelObject* GetObject() const { return m_pObject; }
  CScriptProperty* GetProperty() const { return m_pProperty; }

 private:
  CLevelObject* m_pObject;
  CScriptProperty* m_pProperty;
};

class ScriptExplorerTree : public TreeCtrlFiltered<CScriptExplorerTreeItemData>,
                           public CLevelObjectInspector,
                           public IUndoRedoObject {
 public:
  static constexpr int kUndoSelect = 1;

  ScriptExplorerTree();
  ScriptExplorerTree(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize,
                     long style = wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_MULTIPLE | wxTR_EDIT_LABELS);
  ~ScriptExplorerTree() override;

  // Gives the item new data and deletes what it held: the tree deletes an
  // item's data only with the item.
  void ReplaceItemData(const wxTreeItemId& item, CScriptExplorerTreeItemData* data) {
    delete GetItemData(item);
    SetItemData(item, data);
  }

  // Adds the object's script properties below the parent (the root item when
  // invalid), then its children below its last item. True when the object
  // or a descendant put a script in the tree, or the object is the root.
  bool AddObject(CLevelObject* object, wxTreeItemId parent, const wxString& nameFilter,
                 const wxString& templateFilter, const wxString& scriptFilter, bool hideEmpty);
  // The scripts of the object's template, locked ones too, labelled with
  // their component and function names. Always true.
  bool AddTemplateScripts(CLevelObject* object, wxTreeItemId parent, const wxString& nameFilter,
                          const wxString& templateFilter, const wxString& scriptFilter, bool hideEmpty);
  // Expands the item when expandAll is set or its object's script-expanded
  // flag is, else collapses it; then its children alike.
  void RestoreExpansion(const wxTreeItemId& item, bool expandAll);
  void SelectObject(const CLevelObject* object);
  // Relabels every item below `item` for the order and sorts the tree; an
  // active text filter is kept.
  void SetSortMode(const wxTreeItemId& item, bool byName);
  void ToggleReverse() { m_reverse = !m_reverse; }
  bool IsSortByName() const { return m_sortByName; }
  bool IsReverse() const { return m_reverse; }
  void SetUpdating(bool updating) { m_updating = updating; }

  CLevelObject* GetItemObject(const wxTreeItemId& item) const;
  CScriptProperty* GetItemProperty(const wxTreeItemId& item) const;
  wxTreeItemId FindItemById(const wxTreeItemId& item, int objectId) const;
  wxTreeItemId FindItemByObject(const wxTreeItemId& item, const CLevelObject* object) const;
  // The root's name for the root, else "<name>_<id>" by name, "<id>_<name>"
  // by id.
  static wxString TreeLabel(const CLevelObject* object, bool nameFirst);

  // A script property found in a template, with the array element it lies
  // in (none: null) and that element's index (-1 when it is not found).
  struct SFoundScript {
    CScriptProperty* property;
    CPropertiesContainer* element;
    int index;
  };
  static void CollectScriptProperties(const std::vector<CBaseProperty*>& properties,
                                      std::vector<SFoundScript>& result, const wxString& scriptFilter,
                                      bool hideEmpty, bool includeLocked);

  int OnCompareItems(const wxTreeItemId& first, const wxTreeItemId& second) override;
  void OnSelectionChanged() override;
  void ApplyUndoRedo(int key, const void* data, int size) override;

 private:
  void Init();
  void CollectObjectScripts(CLevelObject* object, std::vector<SFoundScript>& result, const wxString& nameFilter,
                            const wxString& templateFilter, const wxString& scriptFilter, bool hideEmpty) const;
  static wxString TemplateScriptLabel(const SFoundScript& found);
  void RelabelItems(const wxTreeItemId& item);
  void OnItemExpanding(wxTreeEvent& event);
  void OnItemExpanded(wxTreeEvent& event);
  void OnItemCollapsed(wxTreeEvent& event);
  void OnItemActivated(wxTreeEvent& event);
  void OnKey(wxKeyEvent& event);

  bool m_reverse = false;
  bool m_sortByName = false;
  bool m_updating = false;
  std::vector<SFoundScript> m_found;  // AddObject's list of one object

  wxDECLARE_DYNAMIC_CLASS_NO_COPY(ScriptExplorerTree);
};
