// The components editor dialog.
#include "EditComponentsWindow/CEditComponentsWindow.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/textctrl.h>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "EditComponentsWindow/CEditComponentsPropertiesGrid.h"
#include "EditComponentsWindow/CEditComponentsPropertiesGridManager.h"
#include "EditComponentsWindow/CEditStringArrayDialog.h"
#include "EditComponentsWindow/CNewComponentDialog.h"
#include "EditComponentsWindow/CNewPropertyDialog.h"
#include "GOLWindow/GOLWindow.h"
#include "GameObjects/GameObjectsManager.h"
#include "WxEx/wxArrayEditorDialog.h"
#include "platform/dialogs.h"

namespace {

// Edits the components library through two grids: the tree picks a component, array or property,
// and the fields and flags grid show its details. A selection goes to ShowRow, which resolves the
// row by kind and full name and fills the form. Edits write to the library object, set the
// modified flag, and then either refill the form or rebuild the tree. A rebuild frees all rows and
// the selection, so whatever is needed from a row is read before it and the row is looked up again
// by name afterwards.
constexpr int kEditComponentsTypeCount = 17;
// Bit in an enum's flags that keeps it out of the enum list dialog: flags 33 contain it (33 & 32 =
// 32), so that enum is not offered, while flags 1 do not.
constexpr int kEditComponentsCannotEdit = 32;
// Serves as both name and label of the row with the label strings. Handlers recognise the row by
// this name, so it must not equal the name of any flag.
const char kEditComponentsLabelsRow[] = "LABELS VALUES";
const char kEditComponentsNameNeeded[] = "The name cannot be empty.";

void EditComponentsError(const wxString& text) {
  platform::dialogs::MessageBoxRequest request;
  request.caption = "Error";
  request.text = text.utf8_string();
  request.icon = platform::dialogs::Icon::Error;
  platform::dialogs::ShowMessageBox(request);
}

// Callers test the result for null and then either do nothing or show an empty form.
CGameObjectsManager* EditComponentsLibrary() { return CGameObjectsManager::GetSingleton(); }

// Tells rows that hold a string list from rows that hold plain text, by the type name of the
// stored variant. ApplyFlagsRow needs this to choose how to read the value.
bool EditComponentsIsList(const wxPGProperty* row) {
  return row != nullptr && row->GetValue().GetType() == "arrstring";
}

// The types whose child rows take their captions from the property's labels; see
// RelabelVectorRows.
bool EditComponentsIsVector(const CBaseProperty* property) {
  return property->IsVector2d() || property->IsVector2di() || property->IsVector3d() || property->IsVector4d() ||
         property->IsQuaternion();
}

wxArrayString EditComponentsStrings(const std::vector<wxString>& values) {
  wxArrayString strings;
  for (const wxString& value : values) strings.Add(value);
  return strings;
}

}  // namespace

// The base dialog has to be built first, because the handlers are bound to its grids. The tree
// stays empty until Init runs.
CEditComponentsWindow::CEditComponentsWindow(wxWindow* parent, wxWindowID id)
    : CEditComponentsDlg(parent, id, "Components Editor", wxDefaultPosition, wxSize(866, 778)) {
  m_propertyGridManagerComponents->Bind(wxEVT_PG_SELECTED, &CEditComponentsWindow::OnGridSelected, this);
  m_propertyGridFlags->Bind(wxEVT_PG_SELECTED, &CEditComponentsWindow::OnFlagsGridSelected, this);
}

// The grids are still alive while this body runs. Unbinding here keeps a later selection event
// from calling a handler of an object that is already partly destroyed.
CEditComponentsWindow::~CEditComponentsWindow() {
  m_propertyGridManagerComponents->Unbind(wxEVT_PG_SELECTED, &CEditComponentsWindow::OnGridSelected, this);
  m_propertyGridFlags->Unbind(wxEVT_PG_SELECTED, &CEditComponentsWindow::OnFlagsGridSelected, this);
}

CEditComponentsPropertiesGrid* CEditComponentsWindow::GetComponentsPage() const {
  return m_propertyGridManagerComponents->GetComponentsPage();
}

int CEditComponentsWindow::GetRowKind(const wxPGProperty* pRow) {
  return CEditComponentsPropertiesGrid::GetRowKind(pRow);
}

void CEditComponentsWindow::Init() {
  m_propertyGridManagerComponents->Rebuild();
  // Types are appended in the order of their ids, so a position in the choice equals a type id.
  // ShowProperty depends on this when it selects by GetType().
  for (int type = 0; type < kEditComponentsTypeCount; ++type) m_choiceType->Append(GetPropertyTypeName(type));
  if (m_choiceFlag->IsEmpty()) {
    for (const auto& [name, value] : GetPropertyFlagTable()) m_choiceFlag->Append(name);
    m_choiceFlag->SetSelection(0);
  }
  if (m_choiceSynchFlag->IsEmpty()) {
    for (const auto& [name, value] : GetSyncFlagTable()) m_choiceSynchFlag->Append(name);
    m_choiceSynchFlag->SetSelection(0);
  }
  // Nothing is selected after a rebuild, so the form starts empty and disabled.
  ShowProperty(nullptr);
}

// Loads the selected row into the form again; flag edits end with this call to refill the flags
// grid. While ShowRow is running, m_updating makes a nested call skip straight to the base class
// instead of starting ShowRow a second time.
void CEditComponentsWindow::Update() {
  if (!m_updating) {
    m_updating = true;
    if (wxPGProperty* row = m_propertyGridManagerComponents->GetSelection()) ShowRow(row);
    m_updating = false;
  }
  CEditComponentsDlg::Update();
}

// Called whenever another item is shown. Showing an item refills the flags grid and so drops its
// selection, which is why Edit Flag goes off here even when enabling; OnFlagsGridSelected turns it
// on again.
void CEditComponentsWindow::EnableFlagControls(bool enable) {
  m_propertyGridFlags->Enable(enable);
  m_choiceFlag->Enable(enable);
  m_choiceSynchFlag->Enable(enable);
  m_buttonAddFlag->Enable(enable);
  m_buttonDeleteFlag->Enable(enable);
  // Edit Flag acts on a selected label list of the flags grid only.
  m_buttonEditFlag->Enable(false);
  m_buttonAddSynchFlag->Enable(enable);
}

// Brings the row into view and loads what it stands for. Rows that are not components go through
// RowProperty, and a row without a property of its own yields null there, which empties the form.
void CEditComponentsWindow::ShowRow(wxPGProperty* pRow) {
  if (pRow == nullptr) return;
  m_propertyGridManagerComponents->SelectProperty(pRow, true);
  // Opens every ancestor below the root. For a property inside an array, that is the array's row
  // first and then the component's row.
  for (wxPGProperty* parent = pRow->GetParent(); parent != nullptr && !parent->IsRoot();
       parent = parent->GetParent())
    m_propertyGridManagerComponents->Expand(parent);
  m_propertyGridManagerComponents->EnsureVisible(pRow);
  CGameObjectsManager* objects = EditComponentsLibrary();
  switch (GetRowKind(pRow)) {
    case CEditComponentsPropertiesGrid::kComponentRow:
      ShowComponent(objects != nullptr ? objects->FindComponent(pRow->GetName()) : nullptr);
      break;
    default:
      ShowProperty(RowProperty(pRow));
  }
}

// Empties and disables the fields first, so nothing of the previous item remains in them, then
// enables what a component has: a name and flags. Unit and description stay disabled because they
// belong to properties. Null stops after the clearing.
void CEditComponentsWindow::ShowComponent(CComponentTemplate* pComponent) {
  m_choiceType->Disable();
  for (wxTextCtrl* field : {m_textCtrlName, m_textCtrlUnit, m_textCtrlDescription}) {
    field->Clear();
    field->Disable();
  }
  m_propertyGridFlags->Clear();
  if (pComponent == nullptr) {
    EnableFlagControls(false);
    return;
  }
  EnableFlagControls(true);
  // ChangeValue sends no text event, unlike SetValue, so loading a field is not taken for typing.
  m_textCtrlName->ChangeValue(pComponent->GetName());
  m_textCtrlName->Enable();
  // An entry gets a row when it shares a bit with the component's flags: with flags 6, an entry of
  // value 4 is shown (6 & 4 = 4) and one of value 8 is not.
  for (const auto& [name, value] : GetPropertyFlagTable())
    if ((pComponent->GetFlags() & value) != 0) m_propertyGridFlags->Append(new wxStringProperty(name, name));
  m_propertyGridFlags->Refresh();
}

// Fills the form from a property, or empties it through ShowComponent for null. The type is only
// displayed, its choice staying disabled, while name, unit and description can be edited and are
// written back by OnApply.
void CEditComponentsWindow::ShowProperty(CBaseProperty* pProperty) {
  if (pProperty == nullptr) {
    ShowComponent(nullptr);
    return;
  }
  m_choiceType->Disable();
  for (wxTextCtrl* field : {m_textCtrlName, m_textCtrlUnit, m_textCtrlDescription}) {
    field->Clear();
    field->Enable();
  }
  EnableFlagControls(true);
  m_textCtrlName->ChangeValue(pProperty->GetName());
  m_choiceType->SetSelection(pProperty->GetType());
  m_textCtrlType->ChangeValue(GetPropertyTypeName(pProperty->GetType()));
  m_textCtrlUnit->ChangeValue(pProperty->GetUnit());
  m_textCtrlDescription->ChangeValue(pProperty->GetDescription());

  m_propertyGridFlags->Clear();
  const wxArrayString labels = EditComponentsStrings(pProperty->GetLabels());
  // Added for every property, whatever its flags are, so the labels can be edited even when no
  // label flag is set.
  m_propertyGridFlags->Append(new wxArrayStringProperty(kEditComponentsLabelsRow, kEditComponentsLabelsRow, labels));
  for (const auto& [name, value] : GetPropertyFlagTable()) {
    if ((pProperty->GetPropertyFlags() & value) == 0) continue;
    // Both flags keep their strings in the property's labels, so their rows show the same list as
    // the row above.
    if (value == PROPERTY_LABELS || value == PROPERTY_FUNCTIONS) {
      m_propertyGridFlags->Append(new wxArrayStringProperty(name, name, labels));
    } else if (value == PROPERTY_FILE) {
      m_propertyGridFlags->Append(new wxStringProperty(name, name, pProperty->GetFileFilter()));
    } else if (value == PROPERTY_OBJECT_PROP || value == PROPERTY_OBJECT_LIST) {
      m_propertyGridFlags->Append(new wxStringProperty(name, name, pProperty->GetTypeParameter()));
    } else if (value == PROPERTY_USE_ENUM) {
      wxPGChoices choices;
      // The choices get the values 0, 1, 2 in order of insertion, so a position serves as the
      // row's value. The count is read before the name is added: with enums A, B and C and a
      // property using B, it is 1 when B is reached. A name that matches no enum leaves 0.
      int shown = 0;
      if (CGameObjectsManager* objects = EditComponentsLibrary()) {
        for (const auto& [enumName, definition] : objects->GetEnums()) {
          if (enumName == pProperty->GetEnumName()) shown = static_cast<int>(choices.GetCount());
          choices.Add(enumName);
        }
      }
      wxPGProperty* row = m_propertyGridFlags->Append(new wxEnumProperty(name, name, choices));
      // With no enums there is no choice that the value could point to.
      if (choices.GetCount() != 0) m_propertyGridFlags->SetPropertyValue(row, shown);
    } else {
      // A flag without further data has nothing to edit: its presence as a row is the whole
      // information.
      wxPGProperty* row = m_propertyGridFlags->Append(new wxStringProperty(name, name));
      m_propertyGridFlags->SetPropertyReadOnly(row);
    }
  }
  // Sync flags are 64 bits wide and come from a table of their own. They follow the property flags
  // in the same grid, so OnDeleteFlag has to find out by name which table a row came from.
  for (const auto& [name, value] : GetSyncFlagTable()) {
    if (!pProperty->HasSync(static_cast<uint64_t>(value))) continue;
    wxPGProperty* row = m_propertyGridFlags->Append(new wxStringProperty(name, name));
    m_propertyGridFlags->SetPropertyReadOnly(row);
  }
  m_propertyGridFlags->Refresh();
}

void CEditComponentsWindow::OnGridSelected(wxPropertyGridEvent& event) {
  if (event.GetProperty() != nullptr) ShowRow(event.GetProperty());
  // Skip passes the event on to any other handler of the selection.
  event.Skip();
}

// ---- components and properties ----

void CEditComponentsWindow::OnAddComponent(wxCommandEvent&) {
  CNewComponentDialog dialog(this);
  dialog.ShowModal();
}

// Returns false silently for an empty name or without a library, and after a message for a taken
// name. On success the new component is handed to the library and nothing here deletes it.
bool CEditComponentsWindow::AddComponent(const wxString& name) {
  CGameObjectsManager* objects = EditComponentsLibrary();
  if (objects == nullptr || name.empty()) return false;
  if (objects->FindComponent(name) != nullptr) {
    EditComponentsError("Duplicate name!");
    return false;
  }
  auto* component = new CComponentTemplate(name, false);
  objects->AddComponent(component);
  m_propertyGridManagerComponents->Rebuild();
  // A component's row is named after the component, so its plain name finds the new row in the
  // rebuilt tree.
  if (wxPGProperty* row = m_propertyGridManagerComponents->GetPropertyByName(name)) {
    ShowRow(row);
    m_propertyGridManagerComponents->Expand(row);
  }
  SetModified();
  return true;
}

void CEditComponentsWindow::OnAddProperty(wxCommandEvent&) {
  CNewPropertyDialog dialog(this);
  dialog.ShowModal();
}

// Finds the place for the new property by climbing from the selected row to the nearest component
// or array row. With Car.Speed selected, it climbs to Car and adds there; with an array row
// selected, it stops at once and the property becomes part of the array's elements. When no such
// row is found, both targets are passed as null and AddPropertyTo shows the message.
bool CEditComponentsWindow::AddProperty(const wxString& name, int typeId) {
  wxPGProperty* row = m_propertyGridManagerComponents->GetSelection();
  if (row == nullptr) return AddPropertyTo(name, typeId, nullptr, nullptr);
  while (row != nullptr && !row->IsRoot() && GetRowKind(row) != CEditComponentsPropertiesGrid::kComponentRow &&
         GetRowKind(row) != CEditComponentsPropertiesGrid::kArrayRow)
    row = row->GetParent();
  if (row == nullptr || row->IsRoot()) return AddPropertyTo(name, typeId, nullptr, nullptr);
  if (GetRowKind(row) == CEditComponentsPropertiesGrid::kComponentRow) {
    CGameObjectsManager* objects = EditComponentsLibrary();
    return AddPropertyTo(name, typeId, nullptr, objects != nullptr ? objects->FindComponent(row->GetName()) : nullptr);
  }
  // An array row is turned into its property through the page's map. If the look-up fails or gives
  // something other than an array, nothing is added.
  CEditComponentsPropertiesGrid* page = GetComponentsPage();
  CBaseProperty* array = page != nullptr ? page->GetPropertyByRowName(row->GetName()) : nullptr;
  if (array == nullptr || !array->IsArrayProperty()) return false;
  return AddPropertyTo(name, typeId, array, nullptr);
}

// Adds to the component if one is given, otherwise to the array's element template. All checks and
// the question come before the first change, so a false result leaves the library and the tree as
// they were.
bool CEditComponentsWindow::AddPropertyTo(const wxString& name, int typeId, CBaseProperty* pArray,
                                          CComponentTemplate* pComponent) {
  if (name.empty()) return false;
  CGameObjectsManager* objects = EditComponentsLibrary();
  if (objects == nullptr || (pComponent == nullptr && pArray == nullptr)) {
    EditComponentsError(
        "Select a component or an existing property first\nThe new property will be added to it,\nor to the next "
        "apropriate parent!");
    return false;
  }
  // Names must be unique only among the properties of one owner; two components may each have a
  // property of the same name.
  const auto taken = [&name](const std::vector<CBaseProperty*>& properties) {
    for (const CBaseProperty* property : properties)
      if (property->GetName() == name) return true;
    return false;
  };
  // Used in the question and later as the key of the new row. Adding Speed to component Car gives
  // "Car.Speed", and adding Size to the array Car.Wheels gives "Car.Wheels.Size".
  wxString fullName;
  if (pComponent != nullptr) {
    fullName = pComponent->GetName() + "." + name;
    if (taken(pComponent->GetProperties())) {
      EditComponentsError("Duplicate name!");
      return false;
    }
    if (!AskYesNo("Are you sure you want to add the following property: " + fullName + " ?",
                           "New property"))
      return false;
  } else {
    CEditComponentsPropertiesGrid* page = GetComponentsPage();
    fullName = (page != nullptr ? page->GetRowName(pArray) : wxString()) + "." + name;
    // An array without an element template has no members yet, so no name can clash.
    if (pArray->GetElementTemplate() != nullptr && taken(pArray->GetElementTemplate()->GetProperties())) {
      EditComponentsError("Duplicate name!");
      return false;
    }
    if (!AskYesNo("Are you sure you want to add the following property to the array: " + fullName + " ?",
                           "New property"))
      return false;
  }
  CBaseProperty* property = CreateProperty(name, GetPropertyTypeName(typeId), "", "", "", "", "true");
  // Nothing has been attached or registered at this point, so a failed creation needs no undoing.
  if (property == nullptr) return false;
  if (pComponent != nullptr) {
    pComponent->AddProperty(property);
  } else {
    CPropertiesContainer* container = pArray->GetElementTemplate();
    // The template is made when the array gets its first member; later members join the same
    // container.
    if (container == nullptr) {
      const std::vector<wxString>& labels = pArray->GetLabels();
      // An unnamed container is known by its serial number. Every container
      // needs an entry of its own in the library's map: a taken name gets
      // "_" appended until it is free.
      wxString containerName;
      if (labels.empty() || labels.front().empty()) {
        container = new CPropertiesContainer();
        containerName = container->GetName();
        if (objects->FindElementDefinition(containerName) != nullptr) {
          delete container;
          container = nullptr;
        }
      } else {
        containerName = labels.front();
      }
      // Reached without a container when the array has a first label, or when the serial name was
      // taken. With the label "Wheel" already in the map, the container is named "Wheel_", and
      // "Wheel__" if that is taken too.
      if (container == nullptr)
        container = new CPropertiesContainer(objects->MakeUniqueElementDefinitionName(containerName));
      objects->RegisterElementDefinition(container);
      pArray->SetElementTemplate(container);
    }
    container->AddProperty(property);
  }
  // The new row exists only once the grid is built again.
  m_propertyGridManagerComponents->Rebuild();
  if (wxPGProperty* row = m_propertyGridManagerComponents->GetPropertyByName(fullName)) {
    ShowRow(row);
    if (pArray != nullptr) m_propertyGridManagerComponents->Expand(row);
  }
  SetModified();
  return true;
}

// Gives the list the row's property lives in, judged by the kind of the parent row; OnApply uses
// it to look for clashing names. The pointer refers to the owner's own list, so it must not be
// kept once that list or its owner changes. Null for a null row, a top-level row, or an array
// without element template.
const std::vector<CBaseProperty*>* CEditComponentsWindow::SiblingProperties(const wxPGProperty* pRow) const {
  const wxPGProperty* parent = pRow != nullptr ? pRow->GetParent() : nullptr;
  if (parent == nullptr) return nullptr;
  CGameObjectsManager* objects = EditComponentsLibrary();
  if (GetRowKind(parent) == CEditComponentsPropertiesGrid::kComponentRow) {
    CComponentTemplate* component = objects != nullptr ? objects->FindComponent(parent->GetName()) : nullptr;
    return component != nullptr ? &component->GetProperties() : nullptr;
  }
  if (GetRowKind(parent) == CEditComponentsPropertiesGrid::kArrayRow) {
    CEditComponentsPropertiesGrid* page = GetComponentsPage();
    CBaseProperty* array = page != nullptr ? page->GetPropertyByRowName(parent->GetName()) : nullptr;
    if (array != nullptr && array->GetElementTemplate() != nullptr) return &array->GetElementTemplate()->GetProperties();
  }
  return nullptr;
}

// Writes the form to the selected item: only the name for a component, and name, unit and
// description for a property. Every check comes before the first setter, so a rejected name leaves
// the unit and description unchanged as well.
void CEditComponentsWindow::OnApply(wxCommandEvent&) {
  wxPGProperty* row = m_propertyGridManagerComponents->GetSelection();
  if (row == nullptr) {
    EditComponentsError("Select a component or a property to apply changes on.");
    return;
  }
  CGameObjectsManager* objects = EditComponentsLibrary();
  const int kind = GetRowKind(row);
  if (kind == CEditComponentsPropertiesGrid::kComponentRow) {
    if (objects == nullptr || objects->FindComponent(row->GetName()) == nullptr) return;
    // Both names are copies, so they do not depend on the row or the field once the library is
    // renamed and the tree rebuilt.
    const wxString oldName = row->GetName();
    const wxString newName = m_textCtrlName->GetValue();
    // Filing the component under a taken name would drop the other one.
    if (newName.empty()) {
      EditComponentsError(kEditComponentsNameNeeded);
      return;
    }
    if (newName != oldName && objects->FindComponent(newName) != nullptr) {
      EditComponentsError("Duplicate name!");
      return;
    }
    objects->RenameComponent(oldName, newName);
    SetModified();
    m_propertyGridManagerComponents->Rebuild();
    return;
  }
  CBaseProperty* property = RowProperty(row);
  if (property == nullptr) return;
  const wxString newName = m_textCtrlName->GetValue();
  if (newName.empty()) {
    EditComponentsError(kEditComponentsNameNeeded);
    return;
  }
  if (newName != property->GetName()) {
    bool taken = false;
    // The property itself is skipped in the comparison. Without a sibling list, no clash can be
    // found and the name is accepted.
    if (const std::vector<CBaseProperty*>* siblings = SiblingProperties(row))
      for (const CBaseProperty* sibling : *siblings) taken = taken || (sibling != property && sibling->GetName() == newName);
    if (taken) {
      EditComponentsError("Duplicate name!");
      return;
    }
  }
  const wxString unit = m_textCtrlUnit->GetValue();
  const wxString description = m_textCtrlDescription->GetValue();
  // The differences are worked out first, so applying an untouched form does not set the modified
  // flag.
  const bool unitChanged = unit != property->GetUnit();
  const bool descriptionChanged = description != property->GetDescription();
  const bool nameChanged = newName != property->GetName();
  if (unitChanged) {
    property->SetUnit(unit);
    SetModified();
  }
  if (descriptionChanged) {
    property->SetDescription(description);
    SetModified();
  }
  if (nameChanged) {
    property->SetName(newName);
    SetModified();
  }
  // The property belongs to the library and not to the tree, so its pointer outlives the rebuild.
  // The form keeps showing it although the new tree has no selection.
  ShowProperty(property);
  m_propertyGridManagerComponents->Rebuild();
}

void CEditComponentsWindow::OnDelete(wxCommandEvent&) { DeleteSelected(); }

// Deletes the selected component or property after a question. A component is taken out of the
// library by name, while a property must first be traced to the list that owns it, through the
// kind of its parent row.
void CEditComponentsWindow::DeleteSelected() {
  wxPGProperty* row = m_propertyGridManagerComponents->GetSelection();
  if (row == nullptr) {
    EditComponentsError("Select a component or a property to delete.");
    return;
  }
  CGameObjectsManager* objects = EditComponentsLibrary();
  if (objects == nullptr) return;
  const int kind = GetRowKind(row);
  if (kind == CEditComponentsPropertiesGrid::kComponentRow) {
    const wxString name = row->GetName();
    if (objects->FindComponent(name) == nullptr) return;
    if (!AskYesNo("Are you sure you want to delete the following component: " + name + " ?",
                           "Delete component"))
      return;
    // The component was looked up above because the result is used without a null check. It stays
    // readable after being retired, which the walk over its properties relies on.
    CComponentTemplate* component = objects->RetireComponent(name);
    for (CBaseProperty* property : component->GetProperties()) UnregisterElementContainers(property);
    SetModified();
    m_propertyGridManagerComponents->Rebuild();
    return;
  }
  CBaseProperty* property = RowProperty(row);
  if (property == nullptr) return;
  const wxString rowName = row->GetName();
  // The parent row decides where the property is stored: under a component row it is in the
  // component's list, under an array row in the element template.
  wxPGProperty* parent = row->GetParent();
  CComponentTemplate* component = nullptr;
  CPropertiesContainer* container = nullptr;
  if (GetRowKind(parent) == CEditComponentsPropertiesGrid::kComponentRow) {
    component = objects->FindComponent(parent->GetName());
  } else if (GetRowKind(parent) == CEditComponentsPropertiesGrid::kArrayRow) {
    CBaseProperty* array = RowProperty(parent);
    container = array != nullptr ? array->GetElementTemplate() : nullptr;
  }
  // Without a known owner there is no list to remove the property from, so the question is not
  // even asked.
  if (component == nullptr && container == nullptr) return;
  // A question answered "No" changes nothing: the grid and the modified
  // flag stay as they are.
  if (!DeletePropertyFrom(component, container, property, rowName)) return;
  m_propertyGridManagerComponents->Rebuild();
}

// Asks, takes the property out of its owner, drops the map entries of its element containers, then
// retires it. A property its owner does not hold ends the work early, before its containers lose
// their entries. The component wins if both owners are given, and without either the result is
// false.
bool CEditComponentsWindow::DeletePropertyFrom(CComponentTemplate* pComponent, CPropertiesContainer* pContainer,
                                               CBaseProperty* pProperty, const wxString& rowName) {
  if (!AskYesNo("Are you sure you want to delete the following property: " + rowName + " ?",
                         "Delete property"))
    return false;
  const bool removed = pComponent != nullptr   ? pComponent->RemoveProperty(pProperty)
                       : pContainer != nullptr ? pContainer->RemoveProperty(pProperty)
                                               : false;
  if (!removed) return false;
  UnregisterElementContainers(pProperty);
  // Template copies link to the library's property: it lives as long as the
  // library.
  if (CGameObjectsManager* objects = EditComponentsLibrary()) objects->RetireProperty(pProperty);
  SetModified();
  return true;
}

// Works from the inside out through nested arrays: if the elements of Wheels contain an array
// Bolts, the entry of the Bolts container goes first and the Wheels one after it. Properties that
// are not arrays, and arrays without template, end the recursion. Only map entries are removed;
// the containers are not deleted here.
void CEditComponentsWindow::UnregisterElementContainers(CBaseProperty* pProperty) {
  CPropertiesContainer* container = pProperty->IsArrayProperty() ? pProperty->GetElementTemplate() : nullptr;
  if (container == nullptr) return;
  for (CBaseProperty* element : container->GetProperties()) UnregisterElementContainers(element);
  CGameObjectsManager* objects = EditComponentsLibrary();
  // Only this container's own entry goes.
  if (objects != nullptr && objects->FindElementDefinition(container->GetName()) == container)
    objects->UnregisterElementDefinition(container->GetName());
}

// ---- flags ----

CBaseProperty* CEditComponentsWindow::RowProperty(const wxPGProperty* pRow) const {
  // A null row has kind 0 and leaves at the test below, so pRow can be dereferenced afterwards.
  // Component rows leave there too, since their names stand for components.
  const int kind = GetRowKind(pRow);
  if (kind != CEditComponentsPropertiesGrid::kArrayRow && kind != CEditComponentsPropertiesGrid::kPropertyRow)
    return nullptr;
  CEditComponentsPropertiesGrid* page = GetComponentsPage();
  return page != nullptr ? page->GetPropertyByRowName(pRow->GetName()) : nullptr;
}

// Follows the selection of the tree, not that of the flags grid. It is null for a component row,
// and after a rebuild until a row is selected again.
CBaseProperty* CEditComponentsWindow::SelectedProperty() const {
  return RowProperty(m_propertyGridManagerComponents->GetSelection());
}

// Adds the chosen flag to whatever the tree has selected, a component or a property, and shows the
// item again so that the flag gets its row.
void CEditComponentsWindow::OnAddFlag(wxCommandEvent&) {
  const wxString name = m_choiceFlag->GetStringSelection();
  const int value = name.empty() ? 0 : GetPropertyFlagValue(name);
  wxPGProperty* row = m_propertyGridManagerComponents->GetSelection();
  // Zero means no choice was made and a negative value means the name is not in the table.
  if (value <= 0 || row == nullptr) return;
  if (GetRowKind(row) == CEditComponentsPropertiesGrid::kComponentRow) {
    CGameObjectsManager* objects = EditComponentsLibrary();
    CComponentTemplate* component = objects != nullptr ? objects->FindComponent(row->GetName()) : nullptr;
    // Nothing is done only if all bits of the value are already set. With flags 5, a value of 4 is
    // present (5 & 4 = 4), but a value of 6 is not (5 & 6 = 4), so its missing bit is added.
    if (component == nullptr || (component->GetFlags() & value) == value) return;
    component->SetFlags(component->GetFlags() | value);
    ShowComponent(component);
    SetModified();
    return;
  }
  CBaseProperty* property = SelectedProperty();
  if (property == nullptr || (property->GetPropertyFlags() & value) == value) return;
  property->SetPropertyFlags(value);
  ShowProperty(property);
  SetModified();
}

void CEditComponentsWindow::OnAddSynchFlag(wxCommandEvent&) {
  const wxString name = m_choiceSynchFlag->GetStringSelection();
  const int64_t value = name.empty() ? 0 : GetSyncFlagValue(name);
  CBaseProperty* property = SelectedProperty();
  // Only properties have sync flags, so a selected component ends here, as do an empty choice (0)
  // and an unknown name (-1).
  if (value == 0 || value == -1 || property == nullptr || property->HasSync(static_cast<uint64_t>(value))) return;
  // The setter takes the 64 bits as two halves, low half first: 0x0000000200000001 is passed as 1
  // and 2. Going unsigned before the shift keeps a set top bit from being spread.
  const auto bits = static_cast<uint64_t>(value);
  property->SetFlags(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
  ShowProperty(property);
  SetModified();
}

// Removes the flag behind the selected row of the flags grid. The row with the label strings is
// refused because it stands for data and not for a flag.
void CEditComponentsWindow::OnDeleteFlag(wxCommandEvent&) {
  wxPGProperty* flagsRow = m_propertyGridFlags->GetSelection();
  if (flagsRow == nullptr || flagsRow->GetName() == kEditComponentsLabelsRow) return;
  CBaseProperty* property = SelectedProperty();
  if (property == nullptr) return;
  // Copied because Update at the end refills the flags grid and the row is gone then.
  const wxString name = flagsRow->GetName();
  const int flag = GetPropertyFlagValue(name);
  // The name is tried as a property flag first. Only if that table gives -1 is it looked up as a
  // sync flag, and a name in neither table changes nothing.
  if (flag != -1) {
    property->ClearPropertyFlags(flag);
  } else {
    const int64_t sync = GetSyncFlagValue(name);
    if (sync == -1) return;
    const auto bits = static_cast<uint64_t>(sync);
    property->ClearSyncFlags(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
  }
  SetModified();
  Update();
}

void CEditComponentsWindow::OnFlagsGridSelected(wxPropertyGridEvent& event) {
  wxPGProperty* row = event.GetProperty();
  const wxString name = row != nullptr ? row->GetName() : wxString();
  // Only these two rows have a list that OnEditFlag accepts, so the button follows the same test
  // as that handler.
  m_buttonEditFlag->Enable(EditComponentsIsList(row) && (name == "LABELS" || name == "FUNCTIONS"));
  m_buttonDeleteFlag->Enable(name != kEditComponentsLabelsRow);
  event.Skip();
}

void CEditComponentsWindow::OnEditFlag(wxCommandEvent&) {
  wxPGProperty* row = m_propertyGridFlags->GetSelection();
  if (row == nullptr || !EditComponentsIsList(row) || (row->GetName() != "LABELS" && row->GetName() != "FUNCTIONS"))
    return;
  // The list goes in before Create, which fills the dialog from it.
  auto* dialog = new wxArrayStringEditorDialog();
  dialog->SetDialogValue(row->GetValue());
  dialog->Create(m_propertyGridFlags, wxString(), row->GetLabel(),
                 wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxOK | wxCANCEL | wxCENTRE);
  dialog->Move(m_propertyGridFlags->GetGoodEditorDialogPosition(row, dialog->GetSize()));
  bool accepted = false;
  // Closing with OK but without a change counts as no edit, so the modified flag is not set for
  // it.
  if (dialog->ShowModal() == wxID_OK && dialog->IsModified()) {
    const wxVariant value = dialog->GetDialogValue();
    if (value.GetType() == "arrstring") {
      // Setting a value from code sends no change event, so OnFlagsGridChanged does not run and
      // the property has to be updated explicitly below.
      m_propertyGridFlags->SetPropertyValue(row, value);
      m_propertyGridFlags->RefreshProperty(row);
      accepted = true;
    }
  }
  // The dialog was made with new, so it has to be destroyed here on every outcome. Its list is
  // already copied into the row.
  dialog->Destroy();
  // The accepted list reaches the property as an edit in the grid does.
  if (!accepted) return;
  if (CBaseProperty* property = SelectedProperty()) {
    // Update refills the flags grid, so the row must not be used after this call.
    if (ApplyFlagsRow(row, property)) Update();
  }
}

// Carries the value of a flags row over to the property. Returns true, with the modified flag set,
// if something was stored; the caller then refills the form. Rows of flags without data of their
// own store nothing and give false.
bool CEditComponentsWindow::ApplyFlagsRow(wxPGProperty* pFlagsRow, CBaseProperty* pProperty) {
  const wxString name = pFlagsRow->GetName();
  bool changed = false;
  bool labels = false;
  // Replaces all labels, keeping the order of the strings; an empty list leaves the property
  // without labels.
  const auto setLabels = [&](const wxArrayString& strings) {
    pProperty->ClearLabels();
    for (const wxString& text : strings) pProperty->AddLabel(text);
    changed = true;
  };
  if (name == kEditComponentsLabelsRow) {
    if (EditComponentsIsList(pFlagsRow)) {
      setLabels(pFlagsRow->GetValue().GetArrayString());
      labels = true;
    }
  } else {
    const int flag = GetPropertyFlagValue(name);
    // These flags all store their strings in the labels. A list row replaces them one for one,
    // while a text row gives a single label: the text "Front" leaves just "Front".
    if (flag == PROPERTY_LABELS || flag == PROPERTY_FUNCTIONS || flag == PROPERTY_OBJ_TYPE ||
        flag == PROPERTY_ARRAY_LABELS) {
      if (EditComponentsIsList(pFlagsRow)) {
        setLabels(pFlagsRow->GetValue().GetArrayString());
      } else {
        wxArrayString one;
        one.Add(pFlagsRow->GetValueAsString());
        setLabels(one);
      }
      labels = flag == PROPERTY_LABELS || flag == PROPERTY_FUNCTIONS;
    } else if (flag == PROPERTY_OBJECT_PROP || flag == PROPERTY_OBJECT_LIST) {
      pProperty->SetTypeParameter(pFlagsRow->GetValueAsString());
      changed = true;
    } else if (flag == PROPERTY_USE_ENUM) {
      // The text of the row is the name of the chosen enum. It is stored only if the library knows
      // that enum, so a row without a choice does not overwrite the name.
      const wxString chosen = pFlagsRow->GetValueAsString();
      CGameObjectsManager* objects = EditComponentsLibrary();
      if (objects != nullptr && objects->FindEnum(chosen) != nullptr) {
        pProperty->SetEnumName(chosen);
        changed = true;
      }
    }
  }
  if (!changed) return false;
  SetModified();
  // The child rows of a vector show the labels as captions. They are renamed in place because a
  // flag edit does not rebuild the tree.
  if (labels && EditComponentsIsVector(pProperty)) RelabelVectorRows(pProperty);
  return true;
}

void CEditComponentsWindow::RelabelVectorRows(CBaseProperty* pProperty) {
  CEditComponentsPropertiesGrid* page = GetComponentsPage();
  wxPGProperty* row = page != nullptr ? page->GetPropertyByName(page->GetRowName(pProperty)) : nullptr;
  if (row == nullptr) return;
  static const char* const letters[] = {"x", "y", "z", "w"};
  const std::vector<wxString>& labels = pProperty->GetLabels();
  // Labels are matched to the child rows by position, and missing ones fall back to the letter:
  // the labels R and G on a vector with three children give R, G and z. The limit of 4 keeps the
  // index inside the letters table.
  for (unsigned k = 0; k < row->GetChildCount() && k < 4; ++k) {
    const wxString label = k < labels.size() ? labels[k] : wxString(letters[k]);
    wxPGProperty* child = row->Item(k);
    child->SetLabel(label);
    // Through the page: the manager's own state is the default page it
    // created, which the first page it was given replaced and freed.
    page->SetPropertyName(child, label);
  }
  m_propertyGridManagerComponents->Refresh();
}

// The changed event comes after the grid has taken the new value, so the row can be read directly.
// Nothing is refilled when the edit stored nothing.
void CEditComponentsWindow::OnFlagsGridChanged(wxPropertyGridEvent& event) {
  wxPGProperty* row = event.GetProperty();
  CBaseProperty* property = SelectedProperty();
  if (row == nullptr || property == nullptr) return;
  if (ApplyFlagsRow(row, property)) Update();
}

// ---- enums and comments ----

void CEditComponentsWindow::OnEditEnums(wxCommandEvent&) {
  CGameObjectsManager* objects = EditComponentsLibrary();
  if (objects == nullptr) return;
  wxArrayString names;
  for (const auto& [name, definition] : objects->GetEnums())
    if ((definition->GetFlags() & kEditComponentsCannotEdit) == 0) names.Add(name);
  CEditEnumListDialog dialog(this);
  dialog.SetTitle("Edit Enum List");
  dialog.SetStrings(names);
  if (dialog.ShowModal() != wxID_OK) return;
  wxArrayString result;
  dialog.GetStrings(result);
  // The result is used only to add enums. A name taken off the list deletes nothing, and typing
  // the name of an enum that was not offered does not create a second one, because the look-up
  // covers all enums.
  for (const wxString& name : result)
    if (objects->FindEnum(name) == nullptr) objects->AddEnum(new CEnumDefinition(name));
}

void CEditComponentsWindow::OnEditComments(wxCommandEvent&) {
  CGameObjectsManager* objects = EditComponentsLibrary();
  if (objects == nullptr) return;
  CEditCommentsListDialog dialog(this);
  dialog.SetTitle("Edit Comments List");
  // The dialog starts from the current comments because its result replaces the whole list;
  // cancelling leaves the list untouched.
  dialog.SetStrings(objects->GetComments());
  if (dialog.ShowModal() != wxID_OK) return;
  wxArrayString result;
  dialog.GetStrings(result);
  objects->SetComments(result);
}
