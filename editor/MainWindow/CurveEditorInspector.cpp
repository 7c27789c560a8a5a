// The curve editor's view of the selection.
#include "MainWindow/CurveEditorInspector.h"

#include <vector>

#include "Components/ArrayProperties.h"
#include "Components/BaseProperty.h"
#include "Components/PropertiesContainer.h"
#include "CurveEditor/CurveEditorFrame.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/LevelObject.h"

namespace {

void AddCurves(CurveEditorFrame* editor, const std::vector<CBaseProperty*>& properties) {
  for (CBaseProperty* property : properties) {
    if (property == nullptr) continue;
    if (property->IsCurveProperty()) {
      editor->AddCurve(property->AsCurveProperty()->GetTrack());
    } else if (property->IsArrayProperty()) {
      for (CPropertiesContainer* element : property->GetElements())
        if (element) AddCurves(editor, element->GetProperties());
    }
  }
}

}  // namespace

void CCurveEditorInspector::OnSelectionChanged() {
  if (m_pEditor == nullptr) return;
  m_pEditor->ClearCurves();
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection == nullptr) return;
  for (const SSelectionEntry& entry : selection->GetSelection()) {
    CGameObjectTemplate* copy = entry.object ? entry.object->GetTemplate() : nullptr;
    if (copy) AddCurves(m_pEditor, copy->GetProperties());
  }
}

void CCurveEditorInspector::OnPropertyChanged(CLevelObject*, CBaseProperty* property, const void*) {
  if (m_pEditor == nullptr) return;
  if ((property && property->IsCurveProperty()) || m_pEditor->GetCurves().empty()) OnSelectionChanged();
}
