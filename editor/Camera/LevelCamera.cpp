// The level windows' camera: the selection is its focus.
#include "Camera/LevelCamera.h"

#include "LevelManager/SelectionManager.h"

void CLevelCamera::AimAtSelection() {
  // The modifier test comes before any look-up, so the wrong keys cost nothing; with no selection
  // manager or nothing selected, the target set earlier stays as it was.
  if (!IsKeyStateSet(GetFirstModifier()) || IsKeyStateSet(GetSecondModifier())) return;
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (selection == nullptr || selection->GetSelectionCount() <= 0) return;
  setTarget(selection->GetSelectionCentre());
}

bool CLevelCamera::HasFocusTarget() const {
  const CSelectionManager* selection = CSelectionManager::GetSingleton();
  return selection != nullptr && selection->GetSelectionCount() > 0;
}
