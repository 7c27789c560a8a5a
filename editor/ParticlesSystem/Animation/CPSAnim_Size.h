// The size animation of an emitter's particles: width and height over the
// particle's life.
#pragma once

#include "ParticlesSystem/Animation/PSAnimTrack.h"
#include "orvane/core/vector2d.h"

namespace cindel {

class CPSAnim_Size : public CPSAnimTrack {
 public:
  CPSAnim_Size() : CPSAnimTrack(2, true) {}

  // Keys past the count are ignored.
  void getKeyFrame(int32_t key, float& time, float& width, float& height) const;
  void setKeyFrame(int32_t key, float time, float width, float height);
  void copyFrom(const CPSAnim_Size& other) { copyKeys(other); }
  void evaluate(float t, orvane::core::vector2df& out, const orvane::core::vector2df& start) const {
    evaluateInSegment(segmentAt(t), t, nullptr, out, start);
  }
  // The same with t's segment found beforehand (segmentAt) and, unless
  // null, the reciprocals of the segments' lengths (fillInverseSteps).
  [[gnu::always_inline]] void evaluateInSegment(int32_t segment, float t, const float* inverseSteps,
                                                orvane::core::vector2df& out,
                                                const orvane::core::vector2df& start) const {
    const float from[2] = {start.X, start.Y};
    float result[2];
    evaluateComponents<2>(segment, t, inverseSteps, result, from);
    out = orvane::core::vector2df(result[0], result[1]);
  }
  // The same at a point found beforehand (pointIn), of this track or of one
  // of the same key times.
  [[gnu::always_inline]] void evaluateAt(const SSegmentPoint& point, orvane::core::vector2df& out,
                                         const orvane::core::vector2df& start) const {
    const float from[2] = {start.X, start.Y};
    float result[2];
    evaluateComponents<2>(point, result, from);
    out = orvane::core::vector2df(result[0], result[1]);
  }

 private:
  void addValueAttribute(orvane::io::CAttributes& out, const float* value) const override;
  void readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const override;
};

}  // namespace cindel
