// The page of an animation-selector property window: rows built from one
// container or one property, templates and scripts as rows of their own,
// locked rows in red, and each edit applied to the library's preview object
// and reported to the library manager.
#include "Library_AnimationSelector/ASL_ArrayPropertyGrid.h"

#include <algorithm>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/TextProperties.h"
#include "LevelManager/LevelObject.h"
#include "Library_AnimationSelector/ASL_Config.h"
#include "Library_AnimationSelector/ASL_LibraryManager.h"
#include "Library_AnimationSelector/ASL_PropertiesGridManager.h"
#include "MainWindow/ScriptPropertyRow.h"

// Turns the properties of one container, or one single property, into grid rows and carries edits
// on to the preview object and the library manager. PopulateGrid makes the rows through
// CreateGridProperty, and RefreshValues later walks the same selection to update them. After an
// edit, OnPropertyChanged applies the value to the object, while OnPropertyEdited brings the
// timeline and the selection up to date. Container, property and owner are held as raw pointers,
// so they must stay alive while the page shows them.
const wxColour CASL_ArrayPropertyGrid::kLockedColour(255, 0, 0);

namespace {

// The bit set at run time on the properties of a component its template
// declares global: they are locked.
bool IsLockedProperty(const CBaseProperty* property) { return property->HasPropertyFlags(PROPERTY_IS_GLOBAL); }

}  // namespace

CASL_ArrayPropertyGrid::CASL_ArrayPropertyGrid(CPropertiesContainer* container, CLevelObject* owner,
                                               const std::vector<CBaseProperty*>& excluded)
    : CGridProperties(owner), m_pContainer(container), m_excluded(excluded) {}

CASL_ArrayPropertyGrid::CASL_ArrayPropertyGrid(CBaseProperty* property, CLevelObject* owner,
                                               const std::vector<CBaseProperty*>& excluded)
    : CGridProperties(owner), m_pProperty(property), m_excluded(excluded) {}

// Touches no rows: until PopulateGrid runs, the grid still shows the old target while
// FindBaseProperty already searches the new one.
void CASL_ArrayPropertyGrid::Retarget(CPropertiesContainer* container, CBaseProperty* property,
                                      const std::vector<CBaseProperty*>& excluded) {
  m_pContainer = container;
  m_pProperty = property;
  m_excluded = excluded;
}

bool CASL_ArrayPropertyGrid::IsExcluded(const CBaseProperty* pProperty) const {
  // Compares addresses, not names, so a property of the same name in another container is not
  // excluded.
  return std::find(m_excluded.begin(), m_excluded.end(), pProperty) != m_excluded.end();
}

void CASL_ArrayPropertyGrid::PopulateGrid() {
  // Rows are rebuilt from nothing, so repeated calls don't double them.
  Clear();
  // A single property takes precedence over a container and is shown without asking the exclusion
  // list.
  if (m_pProperty != nullptr) {
    CreateGridProperty(m_pProperty, wxString());
    return;
  }
  if (m_pContainer == nullptr) return;
  for (CBaseProperty* property : m_pContainer->GetProperties())
    if (!IsExcluded(property)) CreateGridProperty(property, wxString());
}

wxPGProperty* CASL_ArrayPropertyGrid::CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (pProperty == nullptr) return nullptr;
  wxPGProperty* row = CGridProperties::CreateGridProperty(pProperty, prefix);
  // The base class gets the first try; the template choice row is only the fallback for templates
  // it makes no row for.
  if (row == nullptr && pProperty->IsTemplate()) row = CreateTemplateChoiceRow(pProperty, prefix);
  // Kinds no row is made for are left out of the page.
  if (row == nullptr) return nullptr;
  if (auto* script = dynamic_cast<wxScriptProperty*>(row)) script->SetObject(m_pObject);
  if (pProperty->IsReadOnly()) EnableProperty(row, false);
  if (IsLockedProperty(pProperty)) SetPropertyTextColour(row, kLockedColour, wxPG_RECURSE);
  wxPGProperty* parent = row->GetParent();
  // Only a row made with a prefix folds its parent, and never the root, so the page's own
  // top-level rows stay visible.
  if (parent != nullptr && !parent->IsRoot() && !prefix.empty()) Collapse(parent);
  auto* manager = dynamic_cast<CASL_PropertiesGridManager*>(m_manager);
  // Comes last and recurses, so in a read-only manager the children of the row are closed to
  // editing too.
  if (manager != nullptr && manager->IsReadOnly()) SetPropertyReadOnly(row, true, wxPG_RECURSE);
  return row;
}

CBaseProperty* CASL_ArrayPropertyGrid::FindBaseProperty(const wxString& name, const wxString& componentName) {
  // With a container set its answer is final, even when null; the single property and its array
  // elements are searched only without one.
  if (m_pContainer != nullptr) return m_pContainer->FindPropertyByName(name);
  if (m_pProperty == nullptr) return nullptr;
  if (componentName.empty() && name == m_pProperty->GetName()) return m_pProperty;
  if (!m_pProperty->IsArrayProperty()) return nullptr;
  const auto* array = static_cast<const CArrayProperty*>(m_pProperty);
  for (int i = 0; i < array->GetElementCount(); ++i)
    if (CPropertiesContainer* element = array->GetElement(i))
      if (CBaseProperty* found = element->FindPropertyByName(name)) return found;
  return nullptr;
}

void CASL_ArrayPropertyGrid::OnPropertyChanged(CBaseProperty* pProperty) {
  CASL_LibraryManager* library = CASL_LibraryManager::GetSingleton();
  if (pProperty == nullptr || m_pObject == nullptr) return;
  // Synchronised, singularity and array properties are applied recursively with the library object
  // passed along, or null without a manager. The object's name property needs only its editor name
  // updated, and only when none of the first three conditions holds.
  if (pProperty->GetSyncFlags() != 0 || pProperty->IsSingularity() || pProperty->IsArrayProperty()) {
    m_pObject->ApplyPropertyRecursive(pProperty, library != nullptr ? library->GetLibraryObject() : nullptr);
  } else if (pProperty == m_pObject->GetObjectNameProperty()) {
    m_pObject->UpdateEditorName(true, true);
  }
  // A configured prefix of "Tracks", for example, makes "Tracks_Effect" the name that counts as an
  // effect track.
  const bool effectTrack = pProperty->GetName() == asl::Config(wxT("TracksPrefix")) + wxT("_Effect");
  // Runs after the value has been applied above, so the preview is set from the new value.
  if (library != nullptr && (pProperty->HasSync(SYNC_ANIMATION) || effectTrack)) library->ApplyStateSetPreview(true);
}

void CASL_ArrayPropertyGrid::OnPropertyEdited(CBaseProperty* pProperty) {
  auto* manager = dynamic_cast<CASL_PropertiesGridManager*>(m_manager);
  if (manager == nullptr || pProperty == nullptr) return;
  CASL_LibraryManager* library = CASL_LibraryManager::GetSingleton();
  // Array edits and label edits can change which rows exist or how they are titled, so the
  // timeline and the whole grid are refreshed, not just one value.
  if (pProperty->IsArrayProperty() || pProperty->HasSync(SYNC_ARRAY_LABEL)) {
    if (library != nullptr) library->RefreshTimeline();
    // Marked before Refresh is called, so the manager already sees the pending state during that
    // call.
    manager->SetRefreshPending(true);
    manager->Refresh();
  }
  if (library == nullptr) return;
  library->RefreshSelection(false);
  library->RefreshSelectedEventOnTimeline();
}

CBaseProperty* CASL_ArrayPropertyGrid::GetPropertyForRow(wxPGProperty* pRow) {
  CBaseProperty* property = pRow != nullptr ? GetBaseProperty(pRow) : nullptr;
  return property != nullptr && property->IsTemplate() ? property : nullptr;
}

bool CASL_ArrayPropertyGrid::BelongsToPage(const CBaseProperty* pProperty) const {
  if (pProperty == m_pProperty) return true;
  return m_pContainer != nullptr && pProperty->GetOwner() == m_pContainer;
}

void CASL_ArrayPropertyGrid::RefreshGridProperty(CBaseProperty* pProperty) {
  if (pProperty == nullptr) return;
  // The prefix has to match the one the row was made with: PopulateGrid gives the page's own
  // properties an empty one, and properties of other components go by their component name.
  const wxString prefix = BelongsToPage(pProperty) ? wxString() : pProperty->GetComponentName();
  CGridProperties::RefreshGridProperty(pProperty, prefix);
}

void CASL_ArrayPropertyGrid::RefreshValues() {
  // Same order of choice as in PopulateGrid, so a refresh is asked only for properties that were
  // offered a row there.
  if (m_pProperty != nullptr) {
    RefreshGridProperty(m_pProperty);
    return;
  }
  if (m_pContainer == nullptr) return;
  for (CBaseProperty* property : m_pContainer->GetProperties())
    if (!IsExcluded(property)) RefreshGridProperty(property);
}
