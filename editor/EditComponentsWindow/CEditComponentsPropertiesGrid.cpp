// The components editor's grid page.
#include "EditComponentsWindow/CEditComponentsPropertiesGrid.h"

#include <wx/propgrid/props.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "MainWindow/EditorProperties.h"

namespace {

// Rows point at these as their client data.
const int kEditComponentsGridKinds[] = {CEditComponentsPropertiesGrid::kComponentRow,
                                        CEditComponentsPropertiesGrid::kArrayRow,
                                        CEditComponentsPropertiesGrid::kPropertyRow};

}  // namespace

CEditComponentsPropertiesGrid::CEditComponentsPropertiesGrid() : CGridProperties(nullptr) {}

// The kind must lie between 1 and 3 and match the order of the array, because kind - 1 selects the
// element: kind 2 stores the address of element 1. The const_cast only satisfies the untyped
// client data pointer; nothing here writes through it.
void CEditComponentsPropertiesGrid::SetRowKind(wxPGProperty* pRow, int kind) {
  pRow->SetClientData(const_cast<int*>(&kEditComponentsGridKinds[kind - 1]));
}

// Compares addresses and never reads through the client data, so a row carrying some other pointer
// gives 0, as a null row does.
int CEditComponentsPropertiesGrid::GetRowKind(const wxPGProperty* pRow) {
  if (pRow == nullptr) return 0;
  const void* data = pRow->GetClientData();
  for (const int& kind : kEditComponentsGridKinds)
    if (data == &kind) return kind;
  return 0;
}

void CEditComponentsPropertiesGrid::Init() {
  m_rows.clear();
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (objects == nullptr) return;
  for (const auto& [name, component] : objects->GetComponents()) {
    if (component->IsBuiltin()) continue;
    // The component's row has to exist before its properties, which are appended under it by using
    // its name as their prefix. It is not entered in m_rows, so looking up a component row there
    // finds no property.
    wxPGProperty* row = AppendComposedRow(name, name);
    if (row == nullptr) continue;  // a name the page already has
    SetRowKind(row, kComponentRow);
    for (CBaseProperty* property : component->GetProperties()) CreateGridProperty(property, name);
  }
}

// Lets the base class build the row first and handles template properties only when it returns
// none. The flags of the property are then applied to the finished row, whichever way it was made.
wxPGProperty* CEditComponentsPropertiesGrid::CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (pProperty == nullptr) return nullptr;
  wxPGProperty* row = CGridProperties::CreateGridProperty(pProperty, prefix);
  if (row == nullptr && pProperty->IsTemplate()) row = CreateTemplateRow(pProperty, prefix);
  if (row == nullptr) return nullptr;
  if (pProperty->IsReadOnly()) EnableProperty(row, false);
  if (pProperty->IsGlobal()) SetPropertyTextColour(row, wxColour(255, 0, 0), wxPG_RECURSE);
  // Keeps a component closed while it is being filled; top-level rows are left alone.
  if (row->GetParent() != nullptr && !row->GetParent()->IsRoot() && !prefix.empty()) Collapse(row->GetParent());
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  const bool viewHidden = settings != nullptr && settings->IsViewHiddenProperties();
  // Without settings a property that is not visible stays hidden. Its row is still made and
  // registered below, so lookups by name find it.
  if (!pProperty->IsVisible() && !viewHidden) HideProperty(row, true, wxPG_RECURSE);
  // GetName() of wxWidgets puts the names of non-category parents before the row's own, joined by
  // dots, so lookups need that full name and not the bare property name.
  m_rows[row->GetName()] = pProperty;
  SetRowKind(row, pProperty->IsArrayProperty() ? kArrayRow : kPropertyRow);
  return row;
}

// Builds a choice of the templates whose name equals one of the property's labels; the label "*"
// admits any template. A chosen name that is not among them shows as "[none]".
wxPGProperty* CEditComponentsPropertiesGrid::CreateTemplateRow(CBaseProperty* pProperty, const wxString& prefix) {
  CTemplateProperty* property = pProperty->AsTemplate();
  wxPGChoices choices;
  choices.Add("[none]", -1);
  const wxString chosen = property->GetTemplateName();
  int value = -1;
  if (CGameObjectsManager* objects = CGameObjectsManager::GetSingleton()) {
    int number = 0;
    for (const auto& [name, tmpl] : objects->GetTemplates()) {
      for (const wxString& label : pProperty->GetLabels()) {
        if (label != "*" && label != name) continue;
        choices.Add(name, number);
        if (value == -1 && name == chosen) value = number;
      }
      // Counts skipped templates too, so a choice's value is the position in the whole template
      // list. With templates A, B and C and the single label C, the choices are "[none]" = -1 and
      // C = 2.
      ++number;
    }
  }
  auto* row = new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices, value);
  row->SetHelpString(HelpText(pProperty));
  return prefix.empty() ? Append(row) : AppendIn(prefix, row);
}

// Searches the component templates and not the rows, so it also finds a property that has no row
// on this page. The name is the bare property name, compared with case.
CBaseProperty* CEditComponentsPropertiesGrid::FindBaseProperty(const wxString& name, const wxString& componentName) {
  if (name.empty() || componentName.empty()) return nullptr;
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (objects == nullptr) return nullptr;
  CComponentTemplate* component = objects->FindComponent(componentName);
  if (component == nullptr) return nullptr;
  for (CBaseProperty* property : component->GetProperties())
    if (property->GetName() == name) return property;
  return nullptr;
}

// The page's own rows take precedence; the base class is asked only for names that m_rows does not
// hold.
CBaseProperty* CEditComponentsPropertiesGrid::GetBasePropertyByName(const wxString& fullName) {
  if (CBaseProperty* property = GetPropertyByRowName(fullName)) return property;
  return CGridProperties::GetBasePropertyByName(fullName);
}

CBaseProperty* CEditComponentsPropertiesGrid::GetPropertyByRowName(const wxString& fullName) const {
  auto found = m_rows.find(fullName);
  return found == m_rows.end() ? nullptr : found->second;
}

// Walks the whole map, as it is keyed by name; a property without a row gives an empty string.
wxString CEditComponentsPropertiesGrid::GetRowName(const CBaseProperty* pProperty) const {
  for (const auto& [name, property] : m_rows)
    if (property == pProperty) return name;
  return wxString();
}
