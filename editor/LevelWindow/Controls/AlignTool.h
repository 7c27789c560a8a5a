// What the align gizmo reads and writes of the align tool: the target
// object and the plane defined on it (origin, normal, distance, rotation,
// picked face), the source objects and how they are previewed, and the
// tool's "Apply continuously" and "Select face" choices.
#pragma once

#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

class CLevelObject;

class IAlignTool {
 public:
  IAlignTool() = default;
  IAlignTool(const IAlignTool&) = delete;
  IAlignTool& operator=(const IAlignTool&) = delete;

  // Null without a target.
  virtual CLevelObject* GetTargetObject() const = 0;
  virtual int GetSourceCount() const = 0;
  virtual CLevelObject* GetSourceObject(int index) const = 0;
  // The source choice (0 based) and the target choice plus one; target
  // mode 2 is the face mode.
  virtual int GetSourceMode() const = 0;
  virtual int GetTargetMode() const = 0;
  // The distance to the plane.
  virtual float GetDistance() const = 0;
  virtual void SetDistance(float distance) = 0;
  // The distance becomes the point's offset from the target origin along
  // the plane's normal.
  virtual void SetDistanceFromPoint(const orvane::core::vector3df& point) = 0;
  // The rotation about the plane's normal, in degrees.
  virtual float GetRotation() const = 0;
  virtual void SetRotation(float degrees) = 0;
  virtual orvane::core::vector3df GetSourceAxis() const = 0;
  virtual orvane::core::vector3df GetTargetNormal() const = 0;
  // Offsets along the axis from the object's bounding box, or 0.
  virtual float GetSourceOffset(const CLevelObject* object) const = 0;
  virtual float GetTargetOffset(const CLevelObject* object) const = 0;
  // The object's position, or the first corner of the picked face in face
  // mode.
  virtual orvane::core::vector3df GetTargetOrigin(const CLevelObject* object) const = 0;
  // The picked face, in world coordinates.
  virtual void SetFace(const orvane::core::triangle3df& face) = 0;
  virtual void ClearFace() = 0;
  virtual bool HasFace() const = 0;
  virtual const orvane::core::triangle3df& GetFace() const = 0;
  virtual bool IsApplyContinuously() const = 0;
  virtual bool IsSelectFace() const = 0;
  // Aligns the source objects on the target plane; false when it could
  // not (no source, no target, no plane).
  virtual bool Apply() = 0;

 protected:
  ~IAlignTool() = default;
};
