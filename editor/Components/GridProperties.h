// The property-grid page behind every property window of the editor: it turns
// typed properties into rows of a wxWidgets property grid, refreshes them and
// receives the grid's change events.
#pragma once

#include <unordered_map>
#include <vector>

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

#include "UndoRedo/UndoManager.h"

class CArrayProperty;
class CBaseProperty;
class CGameObjectTemplate;
class CLevelObject;
class CMemoryStream;
class CPropertiesContainer;
class wxMenu;

class CGridProperties : public wxPropertyGridPage, public IUndoRedoObject {
 public:
  // `pObject` is the level object whose properties the page shows, or null
  // in grids that show no object.
  explicit CGridProperties(CLevelObject* pObject);
  ~CGridProperties() override;
  CGridProperties(const CGridProperties&) = delete;
  CGridProperties& operator=(const CGridProperties&) = delete;
  CLevelObject* GetLevelObject() const { return m_pObject; }

  // Derived grids build their rows here once the page has its manager.
  void Init() override {}
  // Grid events that reach the page are not passed on to the manager's
  // parent.
  bool IsHandlingAllEvents() const override { return true; }
  void OnShow() override {}

  // The row of one property under the row named `prefix` (the top level when
  // empty); null for kinds the page does not build. Derived grids call this
  // first and build the kinds it leaves out.
  virtual wxPGProperty* CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix);
  // Called once an edited value has been written into its property.
  virtual void OnPropertyChanged(CBaseProperty* pProperty);
  // The property a row stands for, by the row's property and component name.
  virtual CBaseProperty* FindBaseProperty(const wxString& name, const wxString& componentName);
  // The last step of a change event, with the changed property or null.
  virtual void OnPropertyEdited(CBaseProperty* pProperty);
  // True only where array rows show one element's definition.
  virtual bool IsTemplateEditor() const { return false; }

  void ApplyUndoRedo(int key, const void* data, int size) override;

  // Writes the property's current value into its existing rows; nothing when
  // the row does not exist.
  void RefreshGridProperty(CBaseProperty* pProperty, const wxString& prefix);

  // A "<composed>" row with that label at the top level (named `name`, its
  // label by default), or under the row whose full name is `parentName`.
  wxPGProperty* AppendComposedRow(const wxString& label, const wxString& name = wxPG_LABEL);
  wxPGProperty* AppendComposedRowIn(const wxString& label, const wxString& parentName);

  // The rows of a template's properties in order, each built by
  // CreateGridProperty: every run of one component's properties goes under a
  // composed row labelled with the component. Row names must be unique, so a
  // component whose properties are not consecutive names its later rows
  // "component#2", "component#3"...
  void AppendComponentRuns(const std::vector<CBaseProperty*>& properties);
  // The name of the row a property was placed under by AppendComponentRuns;
  // its component name for any other property.
  wxString ComponentRowName(CBaseProperty* pProperty) const;
  // The template's property of that name under a component row: the row's
  // name is the component's, or a later run's "component#n".
  static CBaseProperty* FindComponentProperty(const CGameObjectTemplate* pTemplate, const wxString& name,
                                              const wxString& componentRowName);

  void UpdateFileRow(wxPGProperty* pRow, CBaseProperty* pProperty);

  void OnPropertyGridChanged(wxPropertyGridEvent& event);
  // Shows the element menu for the clicked row; the event goes on.
  void OnPropertyGridRightClick(wxPropertyGridEvent& event);
  // Swallows the C key, whatever modifiers are held; every other key goes on
  // to the grid.
  void OnPropertyGridKeyDown(wxKeyEvent& event);

  // Writes the edited row's value into its property and records one undo
  // step; the property, or null when the row stands for none.
  CBaseProperty* ApplyRowValue(wxPGProperty* pRow);

  // The property a row stands for, by its full name; null when none.
  CBaseProperty* GetBaseProperty(wxPGProperty* pRow);
  virtual CBaseProperty* GetBasePropertyByName(const wxString& fullName);
  // The property named `name` inside the element labelled `label`.
  static CBaseProperty* FindArrayElementProperty(CBaseProperty* pArray, const wxString& label,
                                                 const wxString& name);
  // The label of element `index` (from 0): its own label with ARRAY_LABELS,
  // otherwise its number from 1 after the first label and "_".
  static wxString GetArrayElementLabel(CBaseProperty* pArray, int index);

  // A row's position among the page's property rows (hidden ones and those
  // under collapsed parents counted, categories and the fixed children of
  // aggregate rows not); -1 when the row is not on the page.
  int GetRowUndoKey(wxPGProperty* pRow);
  wxPGProperty* GetRowByUndoKey(int key);
  void AddUndoStreams(int key, const CMemoryStream& undo, const CMemoryStream& redo);

  // Array rows: the element rows under the array row named `arrayName`.
  wxPGProperty* AppendArrayElementRow(CBaseProperty* pProperty, int index, const wxString& arrayName);
  wxPGProperty* InsertArrayElementRow(CBaseProperty* pProperty, wxPGProperty* pArrayRow, int index,
                                      int position, const wxString& arrayName);
  // Brings the element rows in line with the array's pending changes, then
  // its count, and refreshes the elements' rows.
  void RefreshArrayRow(const wxString& name, CBaseProperty* pProperty);

  // The element an element row stands for; null for any other row.
  CPropertiesContainer* GetArrayElement(wxPGProperty* pRow);
  CPropertiesContainer* GetArrayElementByName(const wxString& fullName);
  // The element menu of a row, enabled for its position; null when the row
  // is no element row. The caller owns it.
  wxMenu* CreateArrayElementMenu(wxPGProperty* pRow);
  void ShowArrayElementMenu(wxPGProperty* pRow);

  // The element commands, on the grid's selected element row.
  void OnMoveElementUp();
  void OnMoveElementDown();
  void OnCloneElement();
  void OnInsertElement();
  void OnDeleteElement();

  // Ids of the element menu's commands, bound by the derived grids.
  static constexpr int kIdMoveUp = 6329;
  static constexpr int kIdMoveDown = 6330;
  static constexpr int kIdClone = 6331;
  static constexpr int kIdInsert = 6332;
  static constexpr int kIdDelete = 6333;

  // The full name of a property's row under a prefix.
  static wxString FullName(CBaseProperty* pProperty, const wxString& prefix);
  // The name of child `index` of a vector or quaternion row.
  static wxString VectorChildName(CBaseProperty* pProperty, unsigned index);
  // The help text of a property's row: its unit (when it has one), then its
  // description.
  static wxString HelpText(CBaseProperty* pProperty);

  // How many shared choice lists large enumerations have built so far.
  size_t GetEnumChoicesCacheSize() const { return m_EnumChoicesCache.size(); }

 protected:
  wxPGProperty* CreateIntRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateFloatRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateBoolRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateEnumRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateSpriteFrameRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateFlagsRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateStringRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateStringListRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateFileRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateSoundRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateVector2dRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateVector2diRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateVector3dRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateVector4dRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateQuaternionRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateColorRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateCurveRow(CBaseProperty* pProperty, const wxString& prefix);
  wxPGProperty* CreateArrayRow(CBaseProperty* pProperty, const wxString& prefix);
  // Every library template whose name one of the labels matches ("*" all),
  // after "[none]"; the value is the template's place in the name order.
  wxPGProperty* CreateTemplateChoiceRow(CBaseProperty* pProperty, const wxString& prefix);
  // The script row: the function names, and the button to the script window.
  wxPGProperty* CreateScriptRow(CBaseProperty* pProperty, const wxString& prefix);

  void RefreshIntRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshFloatRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshBoolRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshEnumRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshFlagsRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshVector2dRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshVector2diRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshVector3dRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshVector4dRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshQuaternionRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshColorRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshScriptRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshListRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshFileRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshStringRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshObjectRow(const wxString& name, CBaseProperty* pProperty);
  void RefreshTemplateRow(const wxString& name, CBaseProperty* pProperty);

  CLevelObject* m_pObject;
  // Shared choice lists of enumerations with more than 20 entries; only
  // grows, and lives as long as the page.
  std::vector<wxPGChoices*> m_EnumChoicesCache;

 private:
  // The component row each property placed by AppendComponentRuns went under.
  std::unordered_map<CBaseProperty*, wxString> m_componentRows;

  // The element row whose rows are being built, known by its full name, so
  // that they go under it without a search by name.
  struct SPlacingRow {
    wxPGProperty* row = nullptr;
    const wxString* name = nullptr;
  };
  SPlacingRow m_placing;

  // Appends a top row under the prefix (the top level when empty).
  wxPGProperty* PlaceRow(wxPGProperty* pRow, const wxString& prefix);
  // The composed row of a vector kind with `count` children.
  wxPGProperty* CreateVectorRow(CBaseProperty* pProperty, const wxString& prefix, const float* values,
                                unsigned count);
  // The choice list of an enumeration or LIST string row, as texts.
  wxArrayString ListEntries(CBaseProperty* pProperty);
  // The shared list of a large enumeration, built on first use.
  wxPGChoices& SharedChoices(const wxArrayString& entries);
  wxString InitialPath(CBaseProperty* pProperty) const;
  // The value writers of ApplyRowValue by kind; each answers false when the
  // row is ignored (nothing set, recorded or notified).
  bool ApplyEnumRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo, CMemoryStream& redo);
  bool ApplyVectorRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo, CMemoryStream& redo);
  bool ApplyColorRow(wxPGProperty* pRow, CBaseProperty* pProperty);
  bool ApplyListRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo, CMemoryStream& redo);
  bool ApplyArrayRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo, CMemoryStream& redo);
  bool ApplyTemplateRow(wxPGProperty* pRow, CBaseProperty* pProperty, CMemoryStream& undo,
                        CMemoryStream& redo);
  // The index an element label stands for; -1 when none.
  static int ArrayElementIndex(CBaseProperty* pArray, const wxString& label);
  // The choice list of a LIST string row, the level's named lists resolved.
  wxArrayString StringListEntries(CBaseProperty* pProperty);
  // The value a recorded template name stands for in the row; false when the
  // row no longer lists it.
  bool TemplateChoiceValue(wxPGProperty* pRow, const wxString& name, long& value);
  // Applies an element command to the array of the selected element row at
  // the row's position, reports the array changed and refreshes its rows;
  // nothing when the selection is no element row.
  void RunElementCommand(void (*operation)(CArrayProperty& array, int index));

  wxDECLARE_EVENT_TABLE();
};
