// One page of the "Object Properties" pane: its rows, the reference rows the
// shared page leaves out, and what an edit or a pasted value does to the
// object.
#include "MainWindow/ObjectPropertiesGrid.h"

#include <string>

#include <wx/propgrid/props.h>

#include "Components/BaseProperty.h"
#include "Components/TextProperties.h"
#include "GameObjects/ComponentTemplate.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "IO/MemoryStream.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LogManager/LogManager.h"
#include "MainWindow/EditorProperties.h"
#include "tbx/core/assert.h"

namespace {

// This entry carries the value -1 in both kinds of reference row and stands for an empty
// reference.
const wxString kNoEntry = "[none]";
const wxString kAnyLabel = "*";

// How many entries list a name: one for each label that is "*" or the name.
int ObjectPropertiesGridListings(const std::vector<wxString>& labels, const wxString& name, bool hasName) {
  // Labels "*" and "Door" list the name "Door" twice and "Lamp" once. Without a name only "*" can
  // match, so an object that has no template appears just in lists open to everything.
  int count = 0;
  for (const wxString& label : labels)
    if (label == kAnyLabel || (hasName && label == name)) ++count;
  return count;
}

// Text is stored as a UTF-8 block. The blocks carry no tags, so they must be read back in the
// order they were written.
void ObjectPropertiesGridWriteText(CMemoryStream& stream, const wxString& text) {
  stream.WriteBlock(std::string(text.utf8_str()));
}

wxString ObjectPropertiesGridReadText(CMemoryStream& stream) {
  std::string text;
  stream.ReadBlock(text);
  return wxString::FromUTF8(text);
}

}  // namespace

CObjectPropertiesGrid::CObjectPropertiesGrid(CLevelObject* pObject)
    : CGridProperties(pObject), m_broadcast(true) {}

CObjectPropertiesGrid::~CObjectPropertiesGrid() {
  // A page remembered for the object's next page keeps its records.
  ForgetUndoObject();
}

// The built-in fields are created with an empty prefix and so stand at the top level, ahead of the
// components. An object without a template shows nothing more than these.
void CObjectPropertiesGrid::Init() {
  if (!m_pObject) return;
  // The template's name is for reading only here; its row is disabled.
  if (wxPGProperty* row = CreateGridProperty(m_pObject->GetTemplateNameProperty(), wxString()))
    EnableProperty(row, false);
  CreateGridProperty(m_pObject->GetObjectNameProperty(), wxString());
  if (CBaseProperty* user = m_pObject->GetUserProperty()) CreateGridProperty(user, wxString());
  if (CBaseProperty* exportTo = m_pObject->GetExportToProperty()) CreateGridProperty(exportTo, wxString());

  CGameObjectTemplate* tmpl = m_pObject->GetTemplate();
  if (!tmpl) return;
  AppendComponentRuns(tmpl->GetProperties());
}

// The shared page gets the first try. A null from it means the row is left to this class, which
// builds template and object references; for another kind the result is null and no row appears.
wxPGProperty* CObjectPropertiesGrid::CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (!pProperty) return nullptr;
  wxPGProperty* row = CGridProperties::CreateGridProperty(pProperty, prefix);
  const bool ours = !row;
  if (ours) {
    if (pProperty->IsTemplate())
      row = CreateTemplateRow(pProperty);
    else if (pProperty->IsObject())
      row = CreateObjectRow(pProperty);
    if (!row) return nullptr;
    // The prefix is the name of the parent row, the component, which must already be in the grid
    // for AppendIn to find it.
    row = prefix.empty() ? Append(row) : AppendIn(prefix, row);
    if (!row) return nullptr;
  }

  // One read-only or global property folds its whole component, not just its own row.
  if (pProperty->IsReadOnly() || pProperty->IsGlobal()) {
    EnableProperty(row, false);
    if (!prefix.empty()) Collapse(prefix);
  }
  if (!prefix.empty() && prefix == ComponentRowName(pProperty)) {
    // Any run of a component's properties: the row expands as the component
    // asks.
    CGameObjectTemplate* tmpl = m_pObject ? m_pObject->GetTemplate() : nullptr;
    const CComponentTemplate* component = tmpl ? tmpl->FindComponent(pProperty->GetComponentName()) : nullptr;
    // Comes after the collapse above, so a component that must be expanded ends up open even when
    // it holds read-only properties.
    if (component && component->MustExpand()) Expand(prefix);
  }
  if (ours) {
    // The shared page hides the rows it builds itself.
    const CEditorProperties* settings = CEditorProperties::GetSingleton();
    const bool viewHidden = settings && settings->IsViewHiddenProperties();
    if (!pProperty->IsVisible() && !viewHidden) HideProperty(row, true, wxPG_RECURSE);
  }
  return row;
}

// Builds a drop-down of the templates the labels allow. The value stays -1, showing the empty
// entry, when nothing is set or the current template is not among those listed.
wxPGProperty* CObjectPropertiesGrid::CreateTemplateRow(CBaseProperty* pProperty) {
  wxPGChoices choices;
  choices.Add(kNoEntry, -1);
  const std::vector<wxString>& labels = pProperty->GetLabels();
  const wxString current = pProperty->AsTemplate()->GetTemplateName();
  long value = -1;
  if (const CGameObjectsManager* manager = CGameObjectsManager::GetSingleton()) {
    // Each entry's value is the template's place among all templates, so
    // that the chosen entry leads back to its own template by its label.
    int k = 0;
    for (const auto& [name, tmpl] : manager->GetTemplates()) {
      const int listings = ObjectPropertiesGridListings(labels, name, true);
      for (int i = 0; i < listings; ++i) choices.Add(name, k);
      if (listings > 0 && !current.empty() && name == current) value = k;
      // Counts unlisted templates too: with templates A, B and C and the single label "C", the
      // entry for C has the value 2, not 0.
      ++k;
    }
  }
  // With wxPG_LABEL the row's name equals its label, which lets the row be found by property name
  // later. The grid takes ownership of the row when it is appended.
  return new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices, static_cast<int>(value));
}

wxPGChoices& CObjectPropertiesGrid::ObjectChoices(const std::vector<wxString>& labels) {
  wxString key;
  // The newline after each label keeps different sets apart: "ab" gives "ab\n", while "a" and "b"
  // give "a\nb\n".
  for (const wxString& label : labels) key << label << '\n';
  auto found = m_objectChoices.find(key);
  if (found != m_objectChoices.end()) return found->second;

  // References into a std::map stay valid when other keys are added, so a returned list is not
  // disturbed by later label sets.
  wxPGChoices& choices = m_objectChoices[key];
  choices.Add(kNoEntry, -1);
  std::vector<CLevelObject*> objects;
  if (const CLevelManager* level = CLevelManager::GetSingleton()) level->GetAllObjects(objects, nullptr);
  for (CLevelObject* object : objects) {
    const CGameObjectTemplate* tmpl = object->GetTemplate();
    const int listings =
        ObjectPropertiesGridListings(labels, tmpl ? tmpl->GetName() : wxString(), tmpl != nullptr);
    // The value is the object's id, so it can be compared directly with what the property holds;
    // template rows use a position instead.
    for (int i = 0; i < listings; ++i) choices.Add(object->GetName(), object->GetId());
  }
  return choices;
}

wxPGProperty* CObjectPropertiesGrid::CreateObjectRow(CBaseProperty* pProperty) {
  // The rows share the page's list: a level's objects can be many.
  wxPGChoices& choices = ObjectChoices(pProperty->GetLabels());
  // Copies of a wxPGChoices share one counted block of entries, so many rows cost the memory of
  // one list.
  return new wxEnumProperty(pProperty->GetName(), wxPG_LABEL, choices, pProperty->AsObject()->GetValue());
}

// Brings the object in line with a property that has already changed, then tells the other
// windows. A renamed object needs its editor name renewed; that branch is reached only if the name
// property is not synced, singular or an array.
void CObjectPropertiesGrid::OnPropertyChanged(CBaseProperty* pProperty) {
  if (!pProperty || !m_pObject) return;
  if (pProperty->GetSyncFlags() != 0 || pProperty->IsSingularity() || pProperty->IsArrayProperty())
    m_pObject->ApplyPropertyRecursive(pProperty, nullptr);
  else if (pProperty == m_pObject->GetObjectNameProperty())
    m_pObject->UpdateEditorName(true, false);
  // Off while RefreshProperty re-reads a row, so a refresh caused by another window is not
  // reported back as a new change. The sender is null, so the pane does not take this page for the
  // source and re-reads its row as well.
  if (m_broadcast)
    if (CSelectionManager* selection = CSelectionManager::GetSingleton())
      selection->NotifyPropertyChanged(m_pObject, pProperty, nullptr);
}

CBaseProperty* CObjectPropertiesGrid::FindBaseProperty(const wxString& name, const wxString& componentName) {
  TBX_ASSERT(m_pObject);
  if (!m_pObject) return nullptr;
  CBaseProperty* builtins[] = {m_pObject->GetObjectNameProperty(), m_pObject->GetUserProperty(),
                               m_pObject->GetExportToProperty()};
  // The built-in fields belong to no component and are matched by name alone, before the
  // template's properties are searched.
  for (CBaseProperty* builtin : builtins)
    if (builtin && builtin->GetName() == name) return builtin;
  return FindComponentProperty(m_pObject->GetTemplate(), name, componentName);
}

void CObjectPropertiesGrid::RefreshProperty(CBaseProperty* pProperty) {
  if (!pProperty) return;
  m_broadcast = false;
  RefreshGridProperty(pProperty, ComponentRowName(pProperty));
  m_broadcast = true;
}

void CObjectPropertiesGrid::RefreshTemplateProperties() {
  CGameObjectTemplate* tmpl = m_pObject ? m_pObject->GetTemplate() : nullptr;
  if (!tmpl) return;
  for (CBaseProperty* property : tmpl->GetProperties()) RefreshProperty(property);
}

// Changes the property and its row without telling the object or other windows; PasteValue and
// ApplyUndoRedo follow it with OnPropertyChanged for that. The property must not be null.
void CObjectPropertiesGrid::SetValueFromText(CBaseProperty* pProperty, const wxString& text) {
  pProperty->SetValueString(text);
  RefreshProperty(pProperty);
}

// The row is looked up before anything is changed, so a false result leaves the property as it
// was.
bool CObjectPropertiesGrid::PasteValue(CBaseProperty* pProperty, const wxString& text) {
  if (!pProperty) return false;
  const wxString name = FullName(pProperty, ComponentRowName(pProperty));
  wxPGProperty* row = GetPropertyByName(name);
  if (!row) return false;
  wxString before;
  pProperty->GetValueString(before);
  SetValueFromText(pProperty, text);
  // Read back instead of reusing the given text, because the property may store it in another form
  // or refuse it; redo must restore what was really set.
  wxString after;
  pProperty->GetValueString(after);

  // The whole value as text, then the row's name, which a replay checks.
  CMemoryStream undo(static_cast<int>(before.length() + name.length()) * 4 + 16);
  CMemoryStream redo(static_cast<int>(after.length() + name.length()) * 4 + 16);
  ObjectPropertiesGridWriteText(undo, before);
  ObjectPropertiesGridWriteText(undo, name);
  ObjectPropertiesGridWriteText(redo, after);
  ObjectPropertiesGridWriteText(redo, name);
  // A negative key means the row has none; the value is still pasted, but no undo step is
  // recorded. Row key 5 becomes 0x40000005, which tells ApplyUndoRedo that the data is text and a
  // name.
  const int key = GetRowUndoKey(row);
  if (key >= 0) AddUndoStreams(key | kPasteKeyBit, undo, redo);
  EndUndoGroup();

  // What the object does in answer belongs to the step just recorded, so it must not add steps of
  // its own. The former state is restored, not simply switched on, since recording may have been
  // off already.
  const bool wasRecording = SetUndoRecording(false);
  OnPropertyChanged(pProperty);
  SetUndoRecording(wasRecording);
  return true;
}

// Splits the steps by key: those without the paste bit are edits in the shared page's own format
// and go to the base class.
void CObjectPropertiesGrid::ApplyUndoRedo(int key, const void* data, int size) {
  if ((key & kPasteKeyBit) == 0) {
    CGridProperties::ApplyUndoRedo(key, data, size);
    return;
  }
  wxPGProperty* row = GetRowByUndoKey(key & ~kPasteKeyBit);
  if (!row || !data || size <= 0) return;
  CMemoryStream in(const_cast<void*>(data), size, false);
  // The value comes first and the name second, as PasteValue wrote them.
  const wxString text = ObjectPropertiesGridReadText(in);
  const wxString name = ObjectPropertiesGridReadText(in);
  if (in.HasError()) return;
  // A key leads to a row, but after elements are inserted, moved or deleted it can be the row of
  // another property. The stored name catches this before a value lands in the wrong place.
  if (name != row->GetName()) {
    EditorLogWarning("The row of " + name + " has moved; the step was not applied.");
    return;
  }
  CBaseProperty* property = GetBaseProperty(row);
  if (!property) return;
  // The same two calls as in PasteValue, so undo and redo update the row, the object and the other
  // windows just as the paste did.
  SetValueFromText(property, text);
  OnPropertyChanged(property);
}
