// The direction animation of an emitter's particles: the velocity (units
// per millisecond) over the particle's life.
#pragma once

#include "ParticlesSystem/Animation/PSAnimTrack.h"
#include "orvane/core/vector3d.h"

namespace cindel {

class CPSAnim_Dir : public CPSAnimTrack {
 public:
  CPSAnim_Dir() : CPSAnimTrack(3, true) {}

  // Keys past the count are ignored.
  void getKeyFrame(int32_t key, float& time, float& x, float& y, float& z) const;
  void setKeyFrame(int32_t key, float time, float x, float y, float z);
  void copyFrom(const CPSAnim_Dir& other) { copyKeys(other); }
  void evaluate(float t, orvane::core::vector3df& out, const orvane::core::vector3df& start) const {
    evaluateInSegment(segmentAt(t), t, nullptr, out, start);
  }
  // The same with t's segment found beforehand (segmentAt) and, unless
  // null, the reciprocals of the segments' lengths (fillInverseSteps).
  [[gnu::always_inline]] void evaluateInSegment(int32_t segment, float t, const float* inverseSteps,
                                                orvane::core::vector3df& out,
                                                const orvane::core::vector3df& start) const {
    const float from[3] = {start.X, start.Y, start.Z};
    float result[3];
    evaluateComponents<3>(segment, t, inverseSteps, result, from);
    out = orvane::core::vector3df(result[0], result[1], result[2]);
  }
  // The same at a point found beforehand (pointIn), of this track or of one
  // of the same key times.
  [[gnu::always_inline]] void evaluateAt(const SSegmentPoint& point, orvane::core::vector3df& out,
                                         const orvane::core::vector3df& start) const {
    const float from[3] = {start.X, start.Y, start.Z};
    float result[3];
    evaluateComponents<3>(point, result, from);
    out = orvane::core::vector3df(result[0], result[1], result[2]);
  }

  // The displacement over a life of `steps` steps of 30 ms. More than 10,000
  // steps are taken as 10,000 longer ones covering the same life.
  void integrate(orvane::core::vector3df& out, int32_t steps, const orvane::core::vector3df& start) const;

 private:
  void addValueAttribute(orvane::io::CAttributes& out, const float* value) const override;
  void readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const override;
};

}  // namespace cindel
