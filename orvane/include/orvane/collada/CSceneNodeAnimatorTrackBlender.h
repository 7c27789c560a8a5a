// The animator that blends exactly two inputs track by track: every track of
// the bound animation set has a weight of its own for input 1, so one input
// can drive part of a character and the other the rest, with a soft seam.
// Tracks only one input contributes to are handed over unblended, and an
// input never evaluates a track whose weight for it is 0.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/collada/CSceneNodeAnimatorBlenderBase.h"
#include "orvane/collada/CTrackMask.h"

namespace orvane::collada {

// One weight of input 1 per track of the bound animation set.
class CTrackWeights : public IReferenceCounted {
 public:
  explicit CTrackWeights(u32 trackCount, f32 weight = 0.0f) : Weights(trackCount, weight) {}
  std::vector<f32> Weights;
};

using CTrackWeightsPtr = boost::intrusive_ptr<CTrackWeights>;

class CSceneNodeAnimatorTrackBlender : public CSceneNodeAnimatorBlenderBase {
 public:
  CSceneNodeAnimatorTrackBlender() : CSceneNodeAnimatorBlenderBase(EK_TRACK_BLENDER) {}

  // Also makes the blender's masks over the binding's tracks.
  void setBinding(const CAnimationTargetPtr& binding) override;

  // Evaluation needs two inputs, one of them active, and a weights table
  // that covers every track of the binding: otherwise reported and nothing
  // is evaluated. The binding's mask is back to what it was on every path.
  void applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) override;
  // True when an input stopped the evaluation or it could not run.
  bool computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                              const SAnimationSlot& slot) override;

  // Whoever sets up the blender provides the table; none after construction.
  void setTrackWeights(const CTrackWeightsPtr& weights) { TrackWeights = weights; }
  const CTrackWeightsPtr& getTrackWeights() const { return TrackWeights; }

 protected:
  ~CSceneNodeAnimatorTrackBlender() override = default;

 private:
  enum class EMode { Apply, Compute };
  bool evaluate(EMode mode, f32 time, const CAnimationTargetPtr& binding, const SAnimationSlot* slot);
  bool canEvaluate(const CAnimationTarget* binding) const;
  void makeMasks(u32 trackCount);
  // Input 1's weight of track t and input 0's.
  void trackWeights(s32 track, f32& w0, f32& w1) const;

  CTrackWeightsPtr TrackWeights;
  CTrackMaskPtr Working;
  CTrackMaskPtr InputMasks[2];
};

using CSceneNodeAnimatorTrackBlenderPtr = boost::intrusive_ptr<CSceneNodeAnimatorTrackBlender>;

}  // namespace orvane::collada
