// A level object driven by the cinematic, placed from its base transform.
#include "CinematicEditor/CINED_TrackedObject.h"

#include "Components/TextProperties.h"
#include "GameObjects/Templates/GameObjectTemplate.h"
#include "LevelManager/Animation/IAnimatedObject.h"
#include "LevelManager/LevelManager.h"
#include "LevelManager/LevelObject.h"
#include "LevelManager/SelectionManager.h"
#include "MainWindow/MainWindowServices.h"
#include "UndoRedo/UndoManager.h"

// Takes over one level object while the cinematic drives it: its transform and update flag are
// remembered and its own updating is switched off. Placements are computed from that base, not
// from the current transform, so repeated ones do not add up, and the getters invert them to turn
// the current transform into key values. The object is looked up by id on each use; once it is
// gone, placements do nothing and getters return a neutral value. Release has to be called to hand
// the object back, as the class declares no destructor that would.
CCINED_TrackedObject::CCINED_TrackedObject(CLevelObject* object)
    : m_objectId(object ? object->GetId() : -1),
      m_basePosition(object ? object->GetPosition() : orvane::core::vector3df()),
      m_baseRotation(object ? object->GetRotation() : orvane::core::quaternion()),
      m_baseScale(object ? object->GetScale() : orvane::core::vector3df(1.0f, 1.0f, 1.0f)),
      m_updateEnabled(object ? object->IsUpdateEnabled() : false) {
  if (object) object->SetUpdateEnabled(false);
}

// An id of -1, kept when the constructor was given null, skips the lookup and yields null.
CLevelObject* CCINED_TrackedObject::GetObject() const {
  const CLevelManager* level = CLevelManager::GetSingleton();
  return level && m_objectId >= 0 ? level->GetObjectById(m_objectId) : nullptr;
}

void CCINED_TrackedObject::RestoreTransform() {
  CLevelObject* object = GetObject();
  if (!object) return;
  CUndoManager* undo = CUndoManager::GetSingleton();
  // Recording stays off for the three setters only; the value SetRecording returned is put back
  // afterwards, so a caller that had it off keeps it off.
  const bool recording = undo ? undo->SetRecording(false) : false;
  object->SetPosition(m_basePosition, true, true);
  object->SetRotation(m_baseRotation, true, true);
  object->SetScale(m_baseScale, true, true);
  if (undo) undo->SetRecording(recording);
}

void CCINED_TrackedObject::Release() {
  RestoreTransform();
  CLevelObject* object = GetObject();
  if (!object) return;
  // An object that was not updating when it was taken stays off.
  object->SetUpdateEnabled(m_updateEnabled);
  if (IAnimatedObject* player = object->GetAnimatedObject()) {
    CGameObjectTemplate* objectTemplate = object->GetTemplate();
    // An object without a template, or a template without this property, keeps the animation it
    // has.
    if (CStringProperty* animation = objectTemplate ? objectTemplate->GetSyncAnimationProperty() : nullptr)
      object->ApplyProperty(animation);
    player->GetPlaybackState().speed = 1.0f;
  }
  RefreshSelectedGizmo(object);
}

void CCINED_TrackedObject::RefreshSelectedGizmo(CLevelObject* object) {
  if (!object || !object->IsSelected()) return;
  const CMainWindowServices* main = CMainWindowServices::GetInstance();
  if (!main || !main->GetActiveControl()) return;
  // Absolute transforms are refreshed first, so that the selection centre is updated after the
  // object's new place is known.
  object->RefreshAbsoluteTransforms();
  if (CSelectionManager* selection = CSelectionManager::GetSingleton()) {
    selection->UpdateSelectionCentre();
    selection->NotifySelectionChanged();
  }
}

// With a base X of 10, an offset of 2 gives 12 however often it is applied.
void CCINED_TrackedObject::ApplyPositionOffset(const orvane::core::vector3df& offset) {
  if (CLevelObject* object = GetObject()) object->SetPosition(m_basePosition + offset, false, false);
}

void CCINED_TrackedObject::ApplyRotationDelta(const orvane::core::quaternion& rotation) {
  if (CLevelObject* object = GetObject()) object->SetRotation(rotation * m_baseRotation, false, false);
}

// Multiplies per axis: a base of 2 and a factor of 1.5 give 3, which GetScaleFactor reads back as
// 1.5.
void CCINED_TrackedObject::ApplyScaleFactor(const orvane::core::vector3df& factors) {
  if (CLevelObject* object = GetObject())
    object->SetScale(orvane::core::vector3df(m_baseScale.X * factors.X, m_baseScale.Y * factors.Y,
                                             m_baseScale.Z * factors.Z),
                     false, false);
}

orvane::core::vector3df CCINED_TrackedObject::GetPositionOffset() const {
  const CLevelObject* object = GetObject();
  return object ? object->GetPosition() - m_basePosition : orvane::core::vector3df();
}

orvane::core::quaternion CCINED_TrackedObject::GetRotationDelta() const {
  const CLevelObject* object = GetObject();
  if (!object) return orvane::core::quaternion();
  // The delta that ApplyRotationDelta turns back into the current rotation
  // (delta x base), so that a recorded key plays back where it was taken.
  return object->GetRotation() * m_baseRotation.getConjugate();
}

orvane::core::vector3df CCINED_TrackedObject::GetScaleFactor() const {
  const CLevelObject* object = GetObject();
  if (!object) return orvane::core::vector3df(1.0f, 1.0f, 1.0f);
  const orvane::core::vector3df& scale = object->GetScale();
  // A zero base has no ratio: dividing by it would write infinity into the
  // level's keys.
  auto ratio = [](float current, float base) { return base != 0.0f ? current / base : 1.0f; };
  return orvane::core::vector3df(ratio(scale.X, m_baseScale.X), ratio(scale.Y, m_baseScale.Y),
                                 ratio(scale.Z, m_baseScale.Z));
}
