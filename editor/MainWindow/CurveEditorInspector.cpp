// The curve editor's view of the selection.
#include "MainWindow/CurveEditorInspector.h"

#include <utility>
#include <vector>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"

namespace {

void CollectCurves(std::vector<CurveTrack*>& tracks, const std::vector<CBaseProperty*>& properties) {
  for (CBaseProperty* property : properties) {
    if (property == nullptr) continue;
    if (property->IsCurveProperty()) {
      tracks.push_back(property->AsCurveProperty()->GetTrack());
    } else if (property->IsArrayProperty()) {
      // Read through the const view: taking the elements to change them
      // counts as an edit of the properties.
      for (CPropertiesContainer* element : std::as_const(*property).GetElements())
        if (element) CollectCurves(tracks, element->GetProperties());
    }
  }
}

}  // namespace

void CCurveEditorInspector::OnSelectionChanged() {
  if (m_pEditor == nullptr) return;
  std::vector<CurveTrack*> tracks;
  if (CSelectionManager* selection = CSelectionManager::GetSingleton())
    for (const SSelectionEntry& entry : selection->GetSelection()) {
      CGameObjectTemplate* copy = entry.object ? entry.object->GetTemplate() : nullptr;
      if (copy) CollectCurves(tracks, copy->GetProperties());
    }
  // An editor without curves that gets none stays as it is: while a level
  // loads, every placed object's position, rotation and scale come here, and
  // clearing refills the key editor's texts each time.
  if (tracks.empty() && m_pEditor->GetCurves().empty()) return;
  m_pEditor->ClearCurves();
  for (CurveTrack* track : tracks) m_pEditor->AddCurve(track);
}

void CCurveEditorInspector::OnPropertyChanged(CLevelObject*, CBaseProperty* property, const void*) {
  if (m_pEditor == nullptr) return;
  if ((property && property->IsCurveProperty()) || m_pEditor->GetCurves().empty()) OnSelectionChanged();
}
