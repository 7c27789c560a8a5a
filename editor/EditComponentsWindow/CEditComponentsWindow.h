// The components editor: the modal dialog in which the components library
// is edited in place (components, their properties and those of array
// elements, flags, sync flags, labels, the enum list and the comment list).
// It keeps no working copy; it only records whether it changed something.
#pragma once

#include <vector>

#include "Forms/CEditComponentsDlg.h"

class CBaseProperty;
class CComponentTemplate;
class CEditComponentsPropertiesGrid;
class CPropertiesContainer;
class wxPGProperty;

class CEditComponentsWindow : public CEditComponentsDlg {
 public:
  CEditComponentsWindow(wxWindow* parent, wxWindowID id);
  ~CEditComponentsWindow() override;

  // Fills the grid and the choices; called once before the dialog is shown.
  void Init();
  bool IsModified() const { return m_modified; }
  void SetModified() { m_modified = true; }
  // Shows the grid's selected row again; nothing without a selection. The
  // window is then repainted as wxWindow::Update does.
  void Update() override;

  // Selects the row, opens its ancestors, scrolls to it and shows what it
  // stands for.
  void ShowRow(wxPGProperty* pRow);
  void ShowComponent(CComponentTemplate* pComponent);
  void ShowProperty(CBaseProperty* pProperty);

  // The commands behind the dialogs and buttons; each answers whether it
  // changed the library.
  bool AddComponent(const wxString& name);
  bool AddProperty(const wxString& name, int typeId);
  bool AddPropertyTo(const wxString& name, int typeId, CBaseProperty* pArray, CComponentTemplate* pComponent);
  // Asks, then takes the property out of the component or container (one of
  // them given) and keeps it alive with the library, marking the editor
  // modified. True when the property was taken out; false, with nothing
  // changed, when the answer was No or the property was not found there.
  bool DeletePropertyFrom(CComponentTemplate* pComponent, CPropertiesContainer* pContainer,
                          CBaseProperty* pProperty, const wxString& rowName);
  void DeleteSelected();

  // A row's kind (see CEditComponentsPropertiesGrid); 0 for none.
  static int GetRowKind(const wxPGProperty* pRow);

  // The event handlers, public so that they can be driven as a user does.
  void OnEditEnums(wxCommandEvent& event);
  void OnEditComments(wxCommandEvent& event);
  void OnAddComponent(wxCommandEvent& event);
  void OnAddProperty(wxCommandEvent& event);
  void OnApply(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnAddFlag(wxCommandEvent& event);
  void OnDeleteFlag(wxCommandEvent& event);
  void OnEditFlag(wxCommandEvent& event);
  void OnAddSynchFlag(wxCommandEvent& event);
  void OnGridSelected(wxPropertyGridEvent& event);
  void OnFlagsGridSelected(wxPropertyGridEvent& event);
  void OnFlagsGridChanged(wxPropertyGridEvent& event);

  // The controls, for the commands' callers and for tests.
  CEditComponentsPropertiesGridManager* GetComponentsGrid() const { return m_propertyGridManagerComponents; }
  CEditComponentsPropertiesGrid* GetComponentsPage() const;
  wxPropertyGrid* GetFlagsGrid() const { return m_propertyGridFlags; }
  wxTextCtrl* GetNameField() const { return m_textCtrlName; }
  wxTextCtrl* GetTypeField() const { return m_textCtrlType; }
  wxTextCtrl* GetUnitField() const { return m_textCtrlUnit; }
  wxTextCtrl* GetDescriptionField() const { return m_textCtrlDescription; }
  wxChoice* GetTypeChoice() const { return m_choiceType; }
  wxChoice* GetFlagChoice() const { return m_choiceFlag; }
  wxChoice* GetSyncFlagChoice() const { return m_choiceSynchFlag; }
  wxButton* GetAddFlagButton() const { return m_buttonAddFlag; }
  wxButton* GetDeleteFlagButton() const { return m_buttonDeleteFlag; }
  wxButton* GetEditFlagButton() const { return m_buttonEditFlag; }
  wxButton* GetAddSynchFlagButton() const { return m_buttonAddSynchFlag; }

 protected:
  void OnEditEnumsClick(wxCommandEvent& event) override { OnEditEnums(event); }
  void OnEditCommentsClick(wxCommandEvent& event) override { OnEditComments(event); }
  void OnComponentsRightUp(wxMouseEvent& event) override { (void)event; }
  void OnAddComponentClick(wxCommandEvent& event) override { OnAddComponent(event); }
  void OnAddPropertyClick(wxCommandEvent& event) override { OnAddProperty(event); }
  void OnApplyClick(wxCommandEvent& event) override { OnApply(event); }
  void OnDeleteClick(wxCommandEvent& event) override { OnDelete(event); }
  void OnAddFlagClick(wxCommandEvent& event) override { OnAddFlag(event); }
  void OnDeleteFlagClick(wxCommandEvent& event) override { OnDeleteFlag(event); }
  void OnEditFlagClick(wxCommandEvent& event) override { OnEditFlag(event); }
  void OnAddSynchFlagClick(wxCommandEvent& event) override { OnAddSynchFlag(event); }
  void OnFlagsChanged(wxPropertyGridEvent& event) override { OnFlagsGridChanged(event); }
  void OnFlagsChanging(wxPropertyGridEvent& event) override { (void)event; }

 private:
  void EnableFlagControls(bool enable);
  // The property of an array or property row of the grid, or of its
  // selected row; null for none or a component.
  CBaseProperty* RowProperty(const wxPGProperty* pRow) const;
  CBaseProperty* SelectedProperty() const;
  // The properties beside the property of a row: its component's or its
  // array's element container's; null when the row has no such parent.
  const std::vector<CBaseProperty*>* SiblingProperties(const wxPGProperty* pRow) const;
  // Writes a flags row into the property; false when the row changes
  // nothing.
  bool ApplyFlagsRow(wxPGProperty* pFlagsRow, CBaseProperty* pProperty);
  // Renames the child rows of a vector or quaternion row after its labels.
  void RelabelVectorRows(CBaseProperty* pProperty);
  void UnregisterElementContainers(CBaseProperty* pProperty);

  bool m_modified = false;
  bool m_updating = false;
};
