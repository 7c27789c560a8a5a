// A stand-in for the align tool behind the interface the align gizmo reads:
// plain fields, and an Apply that puts the first source on the plane with
// an undo record, as aligning does.
#pragma once

#include <vector>

#include "LevelManager/LevelObject.h"
#include "LevelWindow/Controls/AlignTool.h"

namespace lanthorn::test {

// Keeps the align settings in public fields that a test writes directly, and answers the
// interface's queries from them. The setters write to the same fields, so a test can also read
// back what its caller changed. GetTargetOrigin picks the reference point that both
// SetDistanceFromPoint and Apply start from, so target has to be set before either one needs it.
// The object pointers are borrowed and never deleted here.
class CAlignToolDouble final : public IAlignTool {
 public:
  CLevelObject* GetTargetObject() const override { return target; }
  int GetSourceCount() const override { return static_cast<int>(sources.size()); }
  // The index is not checked: it must lie in 0 to GetSourceCount() - 1.
  CLevelObject* GetSourceObject(int index) const override { return sources[index]; }
  int GetSourceMode() const override { return sourceMode; }
  int GetTargetMode() const override { return targetMode; }
  float GetDistance() const override { return distance; }
  void SetDistance(float value) override { distance = value; }
  void SetDistanceFromPoint(const orvane::core::vector3df& point) override {
    orvane::core::vector3df normal = target->GetRotation() * targetNormal;
    normal.normalize();
    // Only the part of the offset along the unit normal counts. For an unrotated target at the
    // origin with normal (0, 0, 1), the point (5, 2, 7) gives 7; a point behind the plane gives a
    // negative distance.
    distance = (point - GetTargetOrigin(target)).dotProduct(normal);
  }
  float GetRotation() const override { return rotation; }
  void SetRotation(float degrees) override { rotation = degrees; }
  orvane::core::vector3df GetSourceAxis() const override { return sourceAxis; }
  orvane::core::vector3df GetTargetNormal() const override { return targetNormal; }
  float GetSourceOffset(const CLevelObject*) const override { return 0.0f; }
  float GetTargetOffset(const CLevelObject*) const override { return 0.0f; }
  orvane::core::vector3df GetTargetOrigin(const CLevelObject* object) const override {
    // Mode 2 without a face falls back to the object's position.
    return targetMode == 2 && faceSet ? face.pointA : object->GetPosition();
  }
  void SetFace(const orvane::core::triangle3df& value) override {
    face = value;
    faceSet = true;
  }
  // Drops only the flag; GetFace still returns the last triangle.
  void ClearFace() override { faceSet = false; }
  bool HasFace() const override { return faceSet; }
  const orvane::core::triangle3df& GetFace() const override { return face; }
  bool IsApplyContinuously() const override { return continuously; }
  bool IsSelectFace() const override { return selectFace; }
  bool Apply() override {
    // Counted before the check for sources, so an Apply that returns false counts too.
    ++applies;
    if (sources.empty()) return false;
    sources[0]->SetPosition(GetTargetOrigin(target) + targetNormal * distance, false, true);
    return true;
  }

  CLevelObject* target = nullptr;
  std::vector<CLevelObject*> sources;
  int sourceMode = 1;
  int targetMode = 1;
  float distance = 0.0f;
  float rotation = 0.0f;
  orvane::core::vector3df sourceAxis{0, 0, 1};
  orvane::core::vector3df targetNormal{0, 0, 1};
  orvane::core::triangle3df face;
  bool faceSet = false;
  bool continuously = false;
  bool selectFace = false;
  int applies = 0;
};

}  // namespace lanthorn::test
