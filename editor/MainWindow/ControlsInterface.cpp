// Choosing, placing and routing the active gizmo of the selection.
#include "MainWindow/ControlsInterface.h"

#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlAlign.h"
#include "LevelWindow/Controls/ControlRotate.h"
#include "LevelWindow/Controls/ControlScale.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "MainWindow/EditorProperties.h"
#include "Memory/Memory.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/ISceneNode.h"

namespace {

// Falls back to 1, which has no case in GetActiveControl: without a settings object no gizmo is
// drawn, placed or given mouse events.
int TransformMode() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetTransformMode() : 1;
}

}  // namespace

// Fills only the slots that are null, so a repeated call keeps the existing gizmos and a call
// after DestroyControls makes new ones.
void CControlsInterface::CreateControls() {
  if (m_pTranslation == nullptr) m_pTranslation = EDITOR_NEW CControlTranslation();
  if (m_pUniformScale == nullptr) m_pUniformScale = EDITOR_NEW CControlScale(true);
  if (m_pNonUniformScale == nullptr) m_pNonUniformScale = EDITOR_NEW CControlScale(false);
  if (m_pRotate == nullptr) m_pRotate = EDITOR_NEW CControlRotate();
  if (m_pAlign == nullptr) m_pAlign = EDITOR_NEW CControlAlign();
}

// Each slot is nulled after its delete, so a second call does nothing and the null checks in the
// other methods skip the gizmos that are gone.
void CControlsInterface::DestroyControls() {
  delete m_pTranslation;
  m_pTranslation = nullptr;
  delete m_pUniformScale;
  m_pUniformScale = nullptr;
  delete m_pNonUniformScale;
  m_pNonUniformScale = nullptr;
  delete m_pRotate;
  m_pRotate = nullptr;
  delete m_pAlign;
  m_pAlign = nullptr;
}

// Reads the tool afresh on each call, so a new tool counts at once. The former tool's gizmo keeps
// its visible flag until HideAllControls runs, as UpdateActiveControl touches only the current
// one. The result is also null before CreateControls.
IControlTransformation* CControlsInterface::GetActiveControl() const {
  switch (TransformMode()) {
    case 2:
      return m_pTranslation;
    case 3:
      return m_pRotate;
    case 4:
      return m_pUniformScale;
    case 5:
      return m_pNonUniformScale;
    case 6:
      return m_pAlign;
    default:
      // The selection tool has no gizmo.
      return nullptr;
  }
}

// Converting to the shared base needs the gizmos' full definitions, which is why this file
// includes their headers while its own header only declares them.
std::array<IControlTransformation*, 5> CControlsInterface::Controls() const {
  return {m_pTranslation, m_pUniformScale, m_pNonUniformScale, m_pRotate, m_pAlign};
}

void CControlsInterface::DrawActiveControl() {
  IControlTransformation* control = GetActiveControl();
  if (control != nullptr && control->IsVisible()) control->Draw();
}

void CControlsInterface::ProcessMouse(const tbx::MouseEvent& event, bool& proceed,
                                      orvane::scene::ISceneNode* camera) {
  IControlTransformation* control = GetActiveControl();
  if (control == nullptr || !control->IsVisible()) return;
  // Without a camera node the gizmo gets a default-built vector as the eye position.
  const orvane::core::vector3df eye = camera ? camera->getAbsolutePosition() : orvane::core::vector3df();
  proceed = control->OnMouse(event, eye);
}

void CControlsInterface::HideAllControls() {
  for (IControlTransformation* control : Controls())
    if (control != nullptr) control->SetVisible(false);
  // Must follow the loop: with every gizmo hidden, this shows the current tool's one again if
  // something is selected. A gizmo may thus be visible on return, and a tool switch leaves only
  // the new one showing.
  UpdateActiveControl();
}

void CControlsInterface::UpdateActiveControl() {
  IControlTransformation* control = GetActiveControl();
  CSelectionManager* selection = CSelectionManager::GetSingleton();
  if (control == nullptr) return;
  if (selection == nullptr || selection->GetSelectionCount() < 1) {
    control->SetVisible(false);
    return;
  }
  control->SetVisible(true);
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  // Missing settings count as world coordinates.
  if (settings == nullptr || !settings->IsLocalCoordinates()) {
    control->ClearTransform();
  } else if (selection->GetSelectionCount() == 1) {
    // With several objects the axes stay the world's, but the gizmo works
    // in local space, so each object turns or scales about its own origin.
    const CLevelObject* object = selection->GetFirstSelected();
    // A null first object gives the default matrix, the same as for several objects.
    control->SetTransform(object ? object->GetRotation().getMatrix() : orvane::core::matrix4());
  } else {
    control->SetTransform(orvane::core::matrix4());
  }
  // Runs for both reference spaces: the branches above choose only the axes, while the place is
  // the selection's centre in each case.
  control->SetPosition(selection->GetSelectionCentre());
}

// Looks at all five slots, not just the active tool's; null slots count as hidden, so the answer
// is true before CreateControls.
bool CControlsInterface::AreControlsHidden() const {
  for (const IControlTransformation* control : Controls())
    if (control != nullptr && control->IsVisible()) return false;
  return true;
}
