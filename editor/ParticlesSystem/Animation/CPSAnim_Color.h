// The colour animation of an emitter's particles: red, green, blue and alpha
// (0..255 floats) over the particle's life.
#pragma once

#include "ParticlesSystem/Animation/PSAnimTrack.h"
#include "orvane/core/SColor.h"

namespace cindel {

class CPSAnim_Color : public CPSAnimTrack {
 public:
  CPSAnim_Color() : CPSAnimTrack(4, false) {}

  // Keys past the count are ignored (the outputs stay as they are).
  void getKeyFrame(int32_t key, float& time, float& red, float& green, float& blue, float& alpha) const;
  void setKeyFrame(int32_t key, float time, float red, float green, float blue, float alpha);
  void copyFrom(const CPSAnim_Color& other) { copyKeys(other); }
  void evaluate(float t, orvane::video::SColorf& out, const orvane::video::SColorf& start) const {
    evaluateInSegment(segmentAt(t), t, out, start);
  }
  // The same with t's segment found beforehand (segmentAt).
  void evaluateInSegment(int32_t segment, float t, orvane::video::SColorf& out,
                         const orvane::video::SColorf& start) const {
    const float from[4] = {start.r, start.g, start.b, start.a};
    float result[4];
    evaluateComponents<4>(segment, t, nullptr, result, from);
    out = orvane::video::SColorf(result[0], result[1], result[2], result[3]);
  }
  // The same on lanes red, green, blue, alpha, with the reciprocals of the
  // segments' lengths (fillInverseSteps) unless null.
  [[gnu::always_inline]] SLanes4 evaluateInSegment(int32_t segment, float t, const float* inverseSteps,
                                                   SLanes4 start) const {
    return evaluateLanes4(segment, t, inverseSteps, start);
  }
  // The same at a point found beforehand (pointIn), of this track or of one
  // of the same key times.
  [[gnu::always_inline]] SLanes4 evaluateAt(const SSegmentPoint& point, SLanes4 start) const {
    return evaluateLanes4(point, start);
  }

 private:
  void addValueAttribute(orvane::io::CAttributes& out, const float* value) const override;
  void readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const override;
};

}  // namespace cindel
