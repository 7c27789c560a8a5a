// Choosing, placing and routing the active gizmo of the selection.
#include "MainWindow/ControlsInterface.h"

#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "LevelWindow/Controls/ControlTranslation.h"
#include "MainWindow/EditorProperties.h"
#include "Memory/Memory.h"
#include "orvane/core/quaternion.h"
#include "orvane/scene/ISceneNode.h"

namespace {

constexpr int kTranslationTool = 2;

int TransformMode() {
  const CEditorProperties* settings = CEditorProperties::GetSingleton();
  return settings ? settings->GetTransformMode() : 1;
}

}  // namespace

void CControlsInterface::CreateControls() {
  if (m_pTranslation == nullptr) m_pTranslation = EDITOR_NEW CControlTranslation();
}

void CControlsInterface::DestroyControls() {
  delete m_pTranslation;
  m_pTranslation = nullptr;
}

IControlTransformation* CControlsInterface::GetActiveControl() const {
  // Tools 3 to 6 (rotation, the two scales, align) have no gizmo in this
  // build and act like the selection tool.
  return TransformMode() == kTranslationTool ? m_pTranslation : nullptr;
}

void CControlsInterface::DrawActiveControl() {
  IControlTransformation* control = GetActiveControl();
  if (control != nullptr && control->IsVisible()) control->Draw();
}

void CControlsInterface::ProcessMouse(const tbx::MouseEvent& event, bool& proceed,
                                      orvane::scene::ISceneNode* camera) {
  IControlTransformation* control = GetActiveControl();
  if (control == nullptr || !control->IsVisible()) return;
  const orvane::core::vector3df eye = camera ? camera->getAbsolutePosition() : orvane::core::vector3df();
  proceed = control->OnMouse(event, eye);
}

void CControlsInterface::HideAllControls() {
  if (m_pTranslation != nullptr) m_pTranslation->SetVisible(false);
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
  if (settings == nullptr || !settings->IsLocalCoordinates()) {
    control->ClearTransform();
  } else if (selection->GetSelectionCount() == 1) {
    // With several objects the axes stay the world's, but the gizmo works
    // in local space, so each object turns or scales about its own origin.
    const CLevelObject* object = selection->GetFirstSelected();
    control->SetTransform(object ? object->GetRotation().getMatrix() : orvane::core::matrix4());
  } else {
    control->SetTransform(orvane::core::matrix4());
  }
  control->SetPosition(selection->GetSelectionCentre());
}

bool CControlsInterface::AreControlsHidden() const {
  return m_pTranslation == nullptr || !m_pTranslation->IsVisible();
}
