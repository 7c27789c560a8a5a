// The states model of the animation-selector library manager: states and
// state sets, their names, the selection of a state, and the state sets'
// templates in the game-objects library.
#include <algorithm>

#include "Components/ArrayProperties.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "GOLWindow/GOLTree.h"
#include "GameObjects/GameObjectsManager.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "GameObjects/TemplatesLibrary.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_Config.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_UniqueName.h"
#include "LogManager/LogManager.h"
#include "Memory/Memory.h"
#include "ObjectExplorer/GameObjectsTree.h"

// ---- Sequence access ----

CArrayProperty* CASL_LibraryManager::StateSet(int set) const {
  // Out-of-range sets give null, and the lookups built on this rely on it: FindStateSet can return
  // -1, which may be stored as the current set.
  if (set < 0 || set >= static_cast<int>(m_stateSets.size())) return nullptr;
  return m_stateSets[static_cast<size_t>(set)];
}

CPropertiesContainer* CASL_LibraryManager::State(int set, int index) const {
  const CArrayProperty* states = StateSet(set);
  return states != nullptr ? states->GetElement(index) : nullptr;
}

// The listed sets come first in m_stateSets, each with its own object at the same position in
// m_stateSetObjects. The library object's own set, if it has one, follows them without an entry
// there. With 2 listed sets, set 2 therefore resolves to the library object, as does a negative
// index.
CLevelObject* CASL_LibraryManager::GetStateSetObject(int set) {
  if (set >= 0 && set < static_cast<int>(m_stateSetObjects.size()))
    return m_stateSetObjects[static_cast<size_t>(set)];
  return m_pLibraryObject;
}

wxString CASL_LibraryManager::ListedSetName(int set) const {
  // The library object's own set lies past the listed objects and so has an empty name.
  if (set < 0 || set >= static_cast<int>(m_stateSetObjects.size())) return wxString();
  const CGameObjectTemplate* tmpl = m_stateSetObjects[static_cast<size_t>(set)]->GetTemplate();
  return tmpl != nullptr ? tmpl->GetName() : wxString();
}

void CASL_LibraryManager::GetStateSetName(int set, wxString& out) { out = ListedSetName(set); }

// An empty or unmatched name falls back to LastIndex(), so a result of 0 or more does not prove
// that the name was found. Use HasStateSet to test whether a name is listed.
int CASL_LibraryManager::FindStateSet(const wxString& name) {
  if (m_stateSets.empty()) return -1;
  if (!name.empty())
    for (int i = 0; i < static_cast<int>(m_stateSetObjects.size()); ++i)
      if (ListedSetName(i) == name) return i;
  return LastIndex();
}

int CASL_LibraryManager::GetStateCount(int set) {
  const CArrayProperty* states = StateSet(set);
  return states != nullptr ? states->GetElementCount() : 0;
}

int CASL_LibraryManager::GetStateCount() { return GetStateCount(m_currentStateSet); }

void CASL_LibraryManager::GetStateName(int set, int index, wxString& out) {
  out.clear();
  const CPropertiesContainer* state = State(set, index);
  // The property's key comes from the configuration. An empty key skips the lookup and leaves the
  // name empty, as a missing state does.
  const wxString& key = asl::Config("StateName");
  CBaseProperty* name = state != nullptr && !key.empty() ? state->FindProperty(key) : nullptr;
  if (name != nullptr && name->IsString()) out = name->AsString()->GetValue();
}

void CASL_LibraryManager::GetStateName(int index, wxString& out) {
  GetStateName(m_currentStateSet, index, out);
}

const wxString& CASL_LibraryManager::GetStateTemplateName(int index) {
  // The function returns a reference, so the empty result needs an object that outlives the call.
  static const wxString empty;
  const CPropertiesContainer* state = State(m_currentStateSet, index);
  const wxString& key = asl::Config("StateTemplateName");
  CBaseProperty* property = state != nullptr && !key.empty() ? state->FindProperty(key) : nullptr;
  if (m_pStateTemplates == nullptr || property == nullptr || !property->IsEnum()) return empty;
  // The state stores the template as an index into m_pStateTemplates, not as text.
  return m_pStateTemplates->GetValue(property->AsEnum()->GetValueIndex());
}

int CASL_LibraryManager::FindState(const wxString& name) { return FindState(m_currentStateSet, name); }

// Returns the first match, so of several states with one name the later ones cannot be reached by
// name.
int CASL_LibraryManager::FindState(int set, const wxString& name) {
  wxString each;
  for (int i = 0; i < GetStateCount(set); ++i) {
    GetStateName(set, i, each);
    if (each == name) return i;
  }
  return -1;
}

// ---- Names ----

void CASL_LibraryManager::MakeUniqueStateName(wxString& name) {
  // Names are compared within the current set; another set may hold the same one.
  asl::MakeUniqueName(name, GetStateCount(), [this](int i, wxString& out) { GetStateName(i, out); });
}

// With apply the new name is also passed on through the object that owns the set, and its arrays
// are applied again. Without it just the property changes. Either way the views are refreshed and
// the edit is committed.
void CASL_LibraryManager::SetStateName(int set, int index, const wxString& name, bool apply) {
  CPropertiesContainer* state = State(set, index);
  const wxString& key = asl::Config("StateName");
  CBaseProperty* property = state != nullptr && !key.empty() ? state->FindProperty(key) : nullptr;
  if (property == nullptr || !property->IsString()) return;
  property->AsString()->SetValue(name);
  if (apply) {
    CLevelObject* object = GetStateSetObject(set);
    if (object != nullptr) {
      object->ApplyPropertyRecursive(property, m_pLibraryObject);
      object->ApplyArrayProperties();
    }
  }
  RefreshSelectedState(true);
  // The object has to be noted before the commit, which takes noted objects to the library.
  NoteEdited(GetStateSetObject(set));
  CommitEdits();
}

void CASL_LibraryManager::SetStateName(int index, const wxString& name, bool apply) {
  SetStateName(m_currentStateSet, index, name, apply);
}

void CASL_LibraryManager::SetStateTemplate(int index, int templateIndex) {
  CPropertiesContainer* state = State(m_currentStateSet, index);
  const wxString& key = asl::Config("StateTemplateName");
  CBaseProperty* property = state != nullptr && !key.empty() ? state->FindProperty(key) : nullptr;
  if (property == nullptr || !property->IsEnum()) return;
  property->AsEnum()->SetValueIndex(templateIndex);
  CommitEdits();
}

// ---- Adding, cloning, deleting ----

namespace {

// The default name of a new state: the template's name, else the array's
// label at the position, its first label or its own name.
wxString AslDefaultStateName(const CEnumDefinition* templates, int templateIndex,
                             const CArrayProperty& states, int labelPosition) {
  // With labels {"Idle", "Run"} and no template, position 1 gives "Run", while -1 or 5 gives
  // "Idle". The array's own name is the last resort when it has no labels.
  if (templates != nullptr && templateIndex >= 0) return templates->GetValue(templateIndex);
  const std::vector<wxString>& labels = states.GetLabels();
  if (labelPosition >= 0 && labelPosition < static_cast<int>(labels.size()))
    return labels[static_cast<size_t>(labelPosition)];
  if (!labels.empty()) return labels.front();
  return states.GetName();
}

}  // namespace

void CASL_LibraryManager::AddState(int templateIndex, wxString& name) {
  CArrayProperty* states = CurrentStates();
  if (states == nullptr) return;
  // No label position is passed, so without a template the first label is used. The name is made
  // unique before the element exists, so the new state's initial name cannot count as a clash.
  name = AslDefaultStateName(m_pStateTemplates, templateIndex, *states, -1);
  MakeUniqueStateName(name);
  const int before = states->GetElementCount();
  states->AddElement();
  // An unchanged count means the array took no element. name has been written by then, so it does
  // not tell the caller whether a state was added.
  if (states->GetElementCount() == before) return;
  const int index = states->GetElementCount() - 1;
  // The template goes in first because SetStateName, called with apply, then applies the arrays
  // when the element holds both values.
  if (m_pStateTemplates != nullptr && templateIndex >= 0) SetStateTemplate(index, templateIndex);
  SetStateName(m_currentStateSet, index, name, true);
}

void CASL_LibraryManager::InsertState(int templateIndex, int after, wxString& name) {
  CArrayProperty* states = CurrentStates();
  if (states == nullptr) return;
  // after serves twice: it is the position to insert behind and the position of the label used as
  // the default name.
  name = AslDefaultStateName(m_pStateTemplates, templateIndex, *states, after);
  MakeUniqueStateName(name);
  const int index = states->InsertElement(after);
  // InsertElement returns after itself when nothing was inserted.
  if (index == after) return;
  if (m_pStateTemplates != nullptr && templateIndex >= 0) SetStateTemplate(index, templateIndex);
  SetStateName(m_currentStateSet, index, name, true);
}

void CASL_LibraryManager::CloneState(int index, wxString& name) {
  CArrayProperty* states = CurrentStates();
  if (states == nullptr) return;
  const int copy = states->CloneElement(index);
  // Getting the source index back means no copy was made; name is then left as the caller passed
  // it.
  if (copy == index) return;
  GetStateName(copy, name);
  if (CLevelObject* object = GetStateSetObject()) object->ApplyArrayProperties();
  CommitEdits();
}

void CASL_LibraryManager::ForgetSelectionOf(const CPropertiesContainer* state) {
  // Compares the element rather than an index, so it works for a state of any set, not just the
  // current one. The null test keeps a missing state from matching an empty selection.
  if (state != nullptr && state == m_pSelectedState) SelectState(-1);
}

void CASL_LibraryManager::DeleteState(int index) {
  CArrayProperty* states = CurrentStates();
  if (states == nullptr || states->GetElement(index) == nullptr) return;
  // The selection would go on reading the element taken out.
  ForgetSelectionOf(states->GetElement(index));
  states->RemoveElement(index);
  // The next commit takes it to the library.
  NoteEdited(GetStateSetObject());
}

// ---- Selection ----

void CASL_LibraryManager::SelectStateByName(const wxString& set, const wxString& state) {
  // The order matters: FindState searches the current set, so that must be switched first, and the
  // preview changes to the new set before the state is selected in it. A state name that is not
  // found gives -1, which clears the selection.
  m_currentStateSet = FindStateSet(set);
  const int index = FindState(state);
  ApplyStateSetPreview(false);
  SelectState(index);
}

// The selection is kept both as an index and as a pointer into the array. Code that removes or
// moves the selected element must therefore clear the selection first, as ForgetSelectionOf does.
void CASL_LibraryManager::SelectState(int index) {
  CPropertiesContainer* state = State(m_currentStateSet, index);
  // An index that names no state selects none.
  if (state == nullptr) index = -1;
  m_selectedState = index;
  m_pSelectedState = state;
  m_pSelectionObject = state != nullptr ? GetStateSetObject() : nullptr;
  if (m_pLibraryObject == nullptr) return;
  // The state's arrays are switched before the animation and trigger selections are reset, since
  // SelectTrigger and SelectAnimation read them. The views are filled last, when nothing refers to
  // the former state any more.
  m_pAnimations = index < 0 ? nullptr : GetElementArray("Animations", CurrentStates(), index);
  m_pTriggers = index < 0 ? nullptr : GetElementArray("Triggers", CurrentStates(), index);
  SelectAnimation(-1);
  SelectTrigger(-1);
  if (index < 0) {
    ClearAnimationsView();
    ClearTriggersView();
  } else {
    RefillAnimationsView();
    RefillTriggersView();
  }
  RepaintViews();
  ShowStateProperties(state);
}

void CASL_LibraryManager::SetSelectedStateName(const wxString& name, bool refreshGrid) {
  if (m_selectedState < 0) return;
  // The name is written without apply, so it is not passed on through the owning object as it is
  // for a new state.
  SetStateName(m_currentStateSet, m_selectedState, name, false);
  if (refreshGrid) RefreshStatePropertiesGrid();
  CommitEdits();
}

void CASL_LibraryManager::RefreshSelectedState(bool refreshGrid) {
  if (m_selectedState < 0) return;
  wxString name;
  GetStateName(m_selectedState, name);
  SetStatesViewSelectedText(name);
  RefreshTriggersGrid();
  if (refreshGrid) RefreshStatePropertiesGrid();
}

// ---- Moving ----

void CASL_LibraryManager::MoveState(const wxString& fromSet, const wxString& fromState, const wxString& toSet,
                                    const wxString& toState) {
  // Both names go through FindStateSet, so an empty or unknown set name means the last set, not a
  // failure.
  const int from = FindStateSet(fromSet);
  const int to = FindStateSet(toSet);
  CArrayProperty* source = StateSet(from);
  CArrayProperty* target = StateSet(to);
  if (source == nullptr || target == nullptr) return;
  const int moved = FindState(from, fromState);
  int after = FindState(to, toState);
  // An unknown target state is treated as index 0, so the move still takes place.
  if (after < 0) after = 0;
  if (moved < 0) return;
  // In both cases below the element leaves its place, and after a move to another set the selected
  // pointer would refer to the removed original.
  ForgetSelectionOf(source->GetElement(moved));
  // Within one array the element is moved; between arrays it is copied and the original removed.
  // The insert position is limited to the target's last element: an empty target has count 0, so
  // min(0, -1) gives -1 instead of naming an element that is not there.
  if (from == to) {
    source->MoveElement(moved, after);
  } else {
    // A copy before the original goes: the original still lives as the
    // array's removed element, but no state reads it afterwards.
    target->InsertElementCopy(std::min(after, target->GetElementCount() - 1), *source->GetElement(moved));
    source->RemoveElement(moved);
  }
  // The source array is applied once. The target follows just when it is a different one, so a
  // move within a set does not apply the same array twice.
  if (CLevelObject* object = GetStateSetObject(from)) object->ApplyArrayProperty(source, m_pLibraryObject);
  if (from != to)
    if (CLevelObject* object = GetStateSetObject(to)) object->ApplyArrayProperty(target, m_pLibraryObject);
  // Both owners are noted here, and the change is left for the next commit, as in DeleteState.
  NoteEdited(GetStateSetObject(from));
  NoteEdited(GetStateSetObject(to));
}

// ---- State sets in the game-objects library ----

void CASL_LibraryManager::CreateStateSet(wxString& name) {
  // name is purely a result: it stays empty on each failure, which is how the caller learns that
  // nothing was created.
  name.clear();
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  const wxString& componentName = asl::Config("StateSet");
  if (objects == nullptr || componentName.empty()) return;
  CComponentTemplate* component = objects->FindComponent(componentName);
  if (component == nullptr) {
    EditorLogError("Animation selector: the components library has no component \"" + componentName +
                   "\" for a new state set");
    return;
  }
  if (!IsStateSetGroupKnown()) FindStateSetGroup();
  // Tries the component's name, then the name with 1, 2 and so on: "Foo", "Foo1", "Foo2". A
  // candidate must be free both in the state-set group and among all templates, as either could
  // hold it without the other.
  for (unsigned counter = 0;; ++counter) {
    const wxString candidate = counter == 0 ? componentName : componentName + wxString::Format("%u", counter);
    if (!StateSetGroupHolds(candidate) && objects->FindTemplate(candidate) == nullptr) {
      name = candidate;
      break;
    }
  }
  // Owned here until AddTemplate accepts it. If that refuses, the template is deleted below; after
  // success it must not be.
  auto* tmpl = EDITOR_NEW CGameObjectTemplate(name, "");
  tmpl->SetId(objects->GetMaxTemplateId() + 1);
  tmpl->AddComponent(component);
  tmpl->SetComponentGlobal(component, true);
  const wxString group = StateSetGroupText();
  tmpl->SetGroup(group);
  GameObjectsTree* tree = objects->GetGameObjTree();
  // The group lives either in the main tree or in the layout, and at most one of inTree and a real
  // layoutParent applies. If the group is not known, neither does, and the template is added
  // without a parent.
  const bool inTree = IsStateSetGroupKnown() && m_groupInMainTree && tree != nullptr;
  const int layoutParent =
      IsStateSetGroupKnown() && !m_groupInMainTree ? m_groupLayoutItem : CTemplatesLayout::kNone;
  if (!objects->AddTemplate(layoutParent, tmpl)) {
    delete tmpl;
    name.clear();
    return;
  }
  // The tree item is made after AddTemplate has succeeded, so a refused template leaves no item
  // behind.
  if (inTree) tmpl->SetTreeItem(tree->AddTemplateItem(m_groupTreeItem, *tmpl));
  if (GOLTree* own = GameObjectsWindowTree())
    if (const wxTreeItemId item = own->FindItem(own->GetRootItem(), group); item.IsOk())
      own->AppendTemplateItem(item, name);
}

int CASL_LibraryManager::AddStateSet(const wxString& templateName) {
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  CGameObjectTemplate* tmpl = objects != nullptr ? objects->FindTemplate(templateName) : nullptr;
  if (library == nullptr) return -1;
  if (tmpl == nullptr) {
    EditorLogWarning("Animation selector: no template \"" + templateName + "\" to add as a state set");
    return -1;
  }
  // The two lists run in parallel: the name at an index belongs to the template at the same index.
  // Both are references, so the appends below change the library's template itself.
  wxArrayString& names = library->GetChildNames();
  CGameObjectTemplate::TemplateList& templates = library->GetChildTemplates();
  // Lists of different lengths hold names that name no template: a name
  // appended after them would be paired with another set's template.
  if (names.size() != templates.size()) {
    EditorLogError("Animation selector: the state-set lists of \"" + library->GetName() +
                   "\" differ in length; no state set is added");
    return -1;
  }
  names.Add(templateName);
  templates.push_back(tmpl);
  CLevelObject* object = MakeStateSetObject(tmpl);
  if (IsStateSetGroupKnown()) objects->AppendCachedTemplate(StateSetGroupText(), tmpl);
  CArrayProperty* states = object ? StatesArrayOf(object->GetTemplate()) : nullptr;
  NoteEdited(m_pLibraryObject);
  // No states array means there is nothing to show as a set. The object goes, but the name and
  // template stay listed, which is why a set's position and its index in the lists can differ.
  if (states == nullptr) {
    delete object;
    if (CLevelObject* current = GetStateSetObject()) current->ApplyArrayProperties();
    return -1;
  }
  // The new set goes behind the listed ones and before the library object's own set. With 2 listed
  // sets plus the own one, the new set takes position 2 and the own set moves to 3.
  const int position = static_cast<int>(m_stateSetObjects.size());
  m_stateSets.insert(m_stateSets.begin() + position, states);
  m_stateSetObjects.push_back(object);
  // Records where the set stands in the library's lists. If the second of three names yielded no
  // states array, the two sets at positions 0 and 1 hold 0 and 2.
  m_listedIndices.push_back(static_cast<int>(names.size()) - 1);
  // If the own set was current it has just moved up by one, and the current index follows it.
  // Without an own set the index stays, so the first set added to an empty manager becomes current
  // at 0.
  if (m_currentStateSet >= position && m_hasOwnStateSet) ++m_currentStateSet;
  NoteEdited(m_pLibraryObject);
  return position;
}

bool CASL_LibraryManager::HasStateSet(const wxString& name) {
  const CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  // Asks the library's list of names, so a listed template that yielded no states array counts as
  // present too.
  return library != nullptr && library->GetChildNames().Index(name) != wxNOT_FOUND;
}

void CASL_LibraryManager::RemoveStateSet(int set) {
  CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  // The limit is the number of listed objects, so the library object's own set cannot be removed
  // here.
  if (library == nullptr || set < 0 || set >= static_cast<int>(m_stateSetObjects.size())) return;
  // The selection must not outlive the object that holds it.
  if (m_currentStateSet == set ||
      (m_pSelectedState != nullptr && m_pSelectedState->GetOwner() == StateSet(set)))
    SelectState(-1);
  const auto at = static_cast<size_t>(set);
  // Copied out because the entry is erased before the remaining indices are adjusted against it.
  const int listed = m_listedIndices[at];
  wxArrayString& names = library->GetChildNames();
  CGameObjectTemplate::TemplateList& templates = library->GetChildTemplates();
  // Each list is checked on its own, since their lengths may differ.
  if (listed < static_cast<int>(names.size())) names.RemoveAt(static_cast<size_t>(listed));
  if (listed < static_cast<int>(templates.size())) templates.erase(templates.begin() + listed);
  // The object must leave the edited ones before it is deleted, or a later commit would reach a
  // dangling pointer.
  ForgetEdited(m_stateSetObjects[at]);
  delete m_stateSetObjects[at];
  NoteEdited(m_pLibraryObject);
  // The three containers are indexed by the same position, so the entry goes from all of them
  // together.
  m_stateSetObjects.erase(m_stateSetObjects.begin() + set);
  m_stateSets.erase(m_stateSets.begin() + set);
  m_listedIndices.erase(m_listedIndices.begin() + set);
  // Entries behind the removed one have moved down in the library's lists. Removing 1 from {0, 1,
  // 3} leaves {0, 2}.
  for (int& index : m_listedIndices)
    if (index > listed) --index;
  // Keeps the same set current when one before it goes. If the last of 3 sets was current and is
  // removed, index 2 is out of range and becomes 1; with no sets left it becomes 0.
  if (m_currentStateSet > set) --m_currentStateSet;
  if (m_currentStateSet >= GetStateSetCount()) m_currentStateSet = std::max(0, GetStateSetCount() - 1);
  // The cached templates of the group are dropped, as AddStateSet may have appended this one to
  // them.
  if (IsStateSetGroupKnown())
    if (CGameObjectsManager* objects = CGameObjectsManager::GetSingleton())
      objects->ForgetCachedTemplates(StateSetGroupText());
}

void CASL_LibraryManager::RenameStateSet(const wxString& oldName, const wxString& newName) {
  CGameObjectTemplate* library = m_pLibraryObject ? m_pLibraryObject->GetTemplate() : nullptr;
  CGameObjectsManager* objects = CGameObjectsManager::GetSingleton();
  if (library == nullptr || objects == nullptr || oldName == newName) return;
  wxArrayString& names = library->GetChildNames();
  if (names.size() != library->GetChildTemplates().size()) {
    EditorLogError("Animation selector: the state-set lists of \"" + library->GetName() +
                   "\" differ in length; the state set \"" + oldName + "\" is not renamed");
    return;
  }
  // The library would refuse the template's rename after the lists took it.
  if (objects->FindTemplate(newName) != nullptr) {
    EditorLogError("Animation selector: a template \"" + newName + "\" exists; the state set \"" + oldName +
                   "\" is not renamed");
    return;
  }
  // The loop goes on after a match, because AddStateSet does not refuse a name that is already
  // listed.
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] != oldName) continue;
    names[i] = newName;
    // i is an index into the library's lists, not a set's position, so the matching object is
    // found through m_listedIndices. Its template is renamed directly, since ListedSetName and
    // FindStateSet read the name from there.
    for (size_t entry = 0; entry < m_listedIndices.size(); ++entry)
      if (m_listedIndices[entry] == static_cast<int>(i))
        if (CGameObjectTemplate* own = m_stateSetObjects[entry]->GetTemplate()) {
          own->SetName(newName);
          NoteEdited(m_stateSetObjects[entry]);
        }
  }
  objects->RenameTemplate(oldName, newName);
  NoteEdited(m_pLibraryObject);
  // The tree still shows the old name at this point, so the item is looked up by it and given the
  // new text.
  if (GOLTree* own = GameObjectsWindowTree())
    if (const wxTreeItemId item = own->FindItem(own->GetRootItem(), oldName); item.IsOk())
      own->SetItemText(item, newName);
  if (CLevelObject* current = GetStateSetObject()) current->ApplyArrayProperties();
}
