// The event page of the cinematic editor: built from the event's own
// container, with the animation names of the track's object offered for its
// animation, templates and scripts as rows of their own, and every edit
// applied to the object the track animates.
#include "CinematicEditor/CINED_ArrayPropertyGrid.h"

#include <algorithm>

#include <wx/propgrid/advprops.h>

#include "CinematicEditor/CINED_Manager.h"
#include "CinematicEditor/CINED_PropertiesGridManager.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "Components/ScalarProperties.h"
#include "Components/TextProperties.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelObject.h"
#include "MainWindow/ScriptPropertyRow.h"

const wxColour CCINED_ArrayPropertyGrid::kLockedColour(255, 0, 0);

namespace {

// The bit set at run time on the properties of a component its template
// declares global: they are locked.
bool IsLockedProperty(const CBaseProperty* property) { return property->HasPropertyFlags(PROPERTY_IS_GLOBAL); }

// The configured name of the role; empty when none (nothing is logged: a
// page is built on every event selection).
const wxString& RoleName(const wxString& key) { return CCINED_Manager::GetConfig(key); }

// The integer "ReferenceId" of the track element; -1 when it has none.
int TrackReference(const CPropertiesContainer* track) {
  const wxString& name = RoleName(wxT("ReferenceId"));
  CBaseProperty* reference = track && !name.empty() ? track->FindPropertyByName(name) : nullptr;
  return reference && reference->IsInt() ? reference->AsInt()->GetValue() : -1;
}

// The container holding the array the container is an element of.
const CPropertiesContainer* ElementParent(const CPropertiesContainer* element) {
  const CBaseProperty* array = element ? element->GetOwner() : nullptr;
  return array ? array->GetOwner() : nullptr;
}

}  // namespace

CCINED_ArrayPropertyGrid::CCINED_ArrayPropertyGrid(CPropertiesContainer* event, CLevelObject* owner,
                                                   const std::vector<CBaseProperty*>& hidden)
    : CGridProperties(owner), m_event(event), m_hidden(hidden) {}

bool CCINED_ArrayPropertyGrid::IsHidden(const CBaseProperty* pProperty) const {
  return std::find(m_hidden.begin(), m_hidden.end(), pProperty) != m_hidden.end();
}

CLevelObject* CCINED_ArrayPropertyGrid::GetTrackObject() {
  CCINED_Manager* manager = CCINED_Manager::GetSingleton();
  if (!m_trackObjectLooked) {
    // The event's track, else (a sub-track's event) the track that owns the
    // sub-track.
    const CPropertiesContainer* track = ElementParent(m_event);
    int id = TrackReference(track);
    if (id < 0) id = TrackReference(ElementParent(track));
    m_trackObjectId = id;
    m_trackObjectLooked = true;
  }
  // Looked up each time: the object may have left the level.
  return manager && m_trackObjectId >= 0 ? manager->FindObjectById(m_trackObjectId) : nullptr;
}

void CCINED_ArrayPropertyGrid::PopulateGrid() {
  Clear();
  if (!m_event) return;
  for (CBaseProperty* property : m_event->GetProperties()) {
    if (IsHidden(property)) continue;
    PrepareAnimationName(property);
    CreateGridProperty(property, wxString());
  }
}

void CCINED_ArrayPropertyGrid::PrepareAnimationName(CBaseProperty* pProperty) {
  CLevelObject* object = GetTrackObject();
  const wxString& animationName = RoleName(wxT("AnimationName"));
  if (!object || animationName.empty() || pProperty->GetName() != animationName || !pProperty->IsString()) return;
  pProperty->ClearLabels();
  IAnimatedObject* player = object->GetAnimatedObject();
  if (player) {
    pProperty->AddLabel(wxT("-- NONE --"));
    for (int i = 0; i < player->GetAnimationCount(); ++i) {
      wxString clip;
      player->GetAnimationName(i, clip);
      pProperty->AddLabel(clip);
    }
    if (player->GetAnimationCount() > 0 && pProperty->AsString()->GetValue().empty()) {
      wxString current;
      player->GetAnimationName(player->GetCurrentClip(), current);
      pProperty->AsString()->SetValue(current);
    }
  }
  object->ApplyProperty(pProperty);
}

wxPGProperty* CCINED_ArrayPropertyGrid::CreateGridProperty(CBaseProperty* pProperty, const wxString& prefix) {
  if (!pProperty) return nullptr;
  wxPGProperty* row = nullptr;
  const wxString& animationName = RoleName(wxT("AnimationName"));
  if (pProperty->IsString() && !pProperty->IsList() && !animationName.empty() &&
      pProperty->GetName() == animationName && !pProperty->GetLabels().empty()) {
    // The animation names offered, the text still the value.
    wxArrayString labels;
    for (const wxString& label : pProperty->GetLabels()) labels.Add(label);
    auto* choice = new wxEditEnumProperty(pProperty->GetName(), wxPG_LABEL, labels, wxArrayInt(),
                                          pProperty->AsString()->GetValue());
    row = prefix.empty() ? Append(choice) : AppendIn(prefix, choice);
  } else {
    row = CGridProperties::CreateGridProperty(pProperty, prefix);
  }
  if (!row && pProperty->IsTemplate()) row = CreateTemplateChoiceRow(pProperty, prefix);
  if (!row) return nullptr;
  if (auto* script = dynamic_cast<wxScriptProperty*>(row)) script->SetObject(m_pObject);
  if (pProperty->IsReadOnly()) EnableProperty(row, false);
  if (IsLockedProperty(pProperty)) SetPropertyTextColour(row, kLockedColour, wxPG_RECURSE);
  wxPGProperty* parent = row->GetParent();
  if (parent && !parent->IsRoot() && !prefix.empty()) RefreshProperty(parent);
  return row;
}

CBaseProperty* CCINED_ArrayPropertyGrid::FindBaseProperty(const wxString& name, const wxString&) {
  return m_event ? m_event->FindPropertyByName(name) : nullptr;
}

void CCINED_ArrayPropertyGrid::OnPropertyChanged(CBaseProperty* pProperty) {
  if (!pProperty) return;
  if (pProperty->GetSyncFlags() == 0 && !pProperty->IsSingularity() && !pProperty->IsArrayProperty()) return;
  if (CLevelObject* object = GetTrackObject())
    object->ApplyPropertyRecursive(pProperty, m_pObject);
  else if (m_pObject)
    m_pObject->ApplyPropertyRecursive(pProperty, nullptr);
}

void CCINED_ArrayPropertyGrid::OnPropertyEdited(CBaseProperty* pProperty) {
  auto* manager = dynamic_cast<CCINED_PropertiesGridManager*>(m_manager);
  if (!manager || !pProperty) return;
  const bool animation = (pProperty->GetSyncFlags() & SYNC_ANIMATION) != 0;
  if (pProperty->IsArrayProperty() || pProperty->IsObjectList() || animation) {
    manager->SetRefreshPending(true);
    manager->Refresh();
  }
  if (CCINED_Manager* cinematic = CCINED_Manager::GetSingleton()) cinematic->OnEventPropertyEdited();
  if ((animation || CLevelObject::IsEffectTrackProperty(pProperty)) && m_pObject) m_pObject->RefreshEffects(true);
}

void CCINED_ArrayPropertyGrid::RefreshRow(CBaseProperty* pProperty) {
  if (!pProperty) return;
  const wxString prefix = pProperty->GetOwner() != m_event ? pProperty->GetComponentName() : wxString();
  m_refreshEnabled = false;
  RefreshGridProperty(pProperty, prefix);
  m_refreshEnabled = true;
}

void CCINED_ArrayPropertyGrid::RefreshAll() {
  if (!m_event) return;
  for (CBaseProperty* property : m_event->GetProperties())
    if (!IsHidden(property)) RefreshRow(property);
}
