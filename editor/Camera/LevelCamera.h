// The camera of the four level windows: an editor camera that aims at the
// centre of the level's selection.
#pragma once

#include "Camera/EditorCamera.h"

class CLevelCamera : public CEditorCamera {
 public:
  // With the first modifier held and the second not, aims at the selection's
  // centre when something is selected.
  void AimAtSelection() override;
  // True while the selection is not empty.
  bool HasFocusTarget() const override;
};

using CLevelCameraPtr = boost::intrusive_ptr<CLevelCamera>;
