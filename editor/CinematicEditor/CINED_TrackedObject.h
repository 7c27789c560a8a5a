// One level object a cinematic animates: the transform it had when the
// cinematic took it, from which playback places it, and the per-frame update
// flag it gives up while the cinematic drives it.
#pragma once

#include "orvane/core/quaternion.h"
#include "orvane/core/vector3d.h"

class CLevelObject;

class CCINED_TrackedObject {
 public:
  // Remembers the object's transform and update flag, then clears the flag.
  explicit CCINED_TrackedObject(CLevelObject* object);
  CCINED_TrackedObject(const CCINED_TrackedObject&) = delete;
  CCINED_TrackedObject& operator=(const CCINED_TrackedObject&) = delete;

  // The object is kept by its id: it may leave the level (deleted, undone)
  // while the cinematic is open. Null once it has.
  int GetObjectId() const { return m_objectId; }
  CLevelObject* GetObject() const;

  // Puts the remembered transform back through the setters, without undo.
  void RestoreTransform();
  // RestoreTransform, then the update flag, the template's animation and the
  // player's normal speed.
  void Release();

  // Placement from the base transform: no undo record, no notification.
  void ApplyPositionOffset(const orvane::core::vector3df& offset);
  void ApplyRotationDelta(const orvane::core::quaternion& rotation);
  void ApplyScaleFactor(const orvane::core::vector3df& factors);

  orvane::core::vector3df GetPositionOffset() const;
  orvane::core::quaternion GetRotationDelta() const;
  // Per axis; an axis whose base is 0 reads 1 (no ratio can be formed).
  orvane::core::vector3df GetScaleFactor() const;

  const orvane::core::vector3df& GetBasePosition() const { return m_basePosition; }
  const orvane::core::quaternion& GetBaseRotation() const { return m_baseRotation; }
  const orvane::core::vector3df& GetBaseScale() const { return m_baseScale; }
  void SetBasePosition(const orvane::core::vector3df& position) { m_basePosition = position; }
  void SetBaseRotation(const orvane::core::quaternion& rotation) { m_baseRotation = rotation; }
  void SetBaseScale(const orvane::core::vector3df& scale) { m_baseScale = scale; }

  // The gizmo of a selected object follows it after a placement.
  static void RefreshSelectedGizmo(CLevelObject* object);

 private:
  int m_objectId;
  orvane::core::vector3df m_basePosition;
  orvane::core::quaternion m_baseRotation;
  orvane::core::vector3df m_baseScale;
  bool m_updateEnabled;
};
