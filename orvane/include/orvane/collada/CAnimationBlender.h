// The arithmetic side of a blender's evaluation: its inputs with their raw
// weights, the working weights of the active inputs, the forwarding of a lone
// active input, and the track-by-track blend of the samples the inputs wrote
// into a values buffer, handed to the animated objects or into a caller's
// sample.
#pragma once

#include <vector>

#include "orvane/collada/CAnimationTarget.h"
#include "orvane/collada/IColladaSceneNodeAnimator.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::collada {

class CAnimationValuesBuffer;

class CAnimationBlender {
 public:
  // A raw weight at or below this (the single-precision epsilon) leaves its
  // input out of the blend.
  static constexpr f32 kActiveWeight = 1.1920929e-7f;
  // Above the epsilon and finite: a NaN or an infinite weight counts as zero,
  // so one bad parameter never spreads into every track.
  static bool isActiveWeight(f32 weight);

  // The number of active raw weights.
  s32 countActiveWeights() const;

  // Forwards a lone active input (stopped := its answer) and answers false;
  // no active input: reported, stopped := true, false; two or more: true
  // (the inputs must be blended), stopped untouched.
  bool computeSingleInput(f32 time, const CAnimationTargetPtr& target, const SAnimationSlot& layer,
                          bool& stopped);
  // The same for the application: a lone active input applies at full
  // weight, whatever its raw weight.
  bool applySingleInput(f32 time, const CAnimationTargetPtr& target);

  // Hands a stored value of track t to its object, through the target's
  // custom applier of t when it has one.
  int applyTrackValue(s32 track, const void* value, const CAnimationTarget& target) const;
  // Blends `count` values of track t laid end to end and hands the result to
  // its object.
  int blendAndApplyTrack(s32 track, const void* values, const f32* weights, int count,
                         const CAnimationTarget& target) const;
  // Blends into `out` (weighted, or additive with `additive` set).
  void blendTrackValues(s32 track, const void* values, const f32* weights, int count, void* out,
                        const CAnimationTarget& target) const;
  // For every track of the target's current list that has an object and is
  // enabled: the samples of all layers blended with the weights.
  void blendLayersAndApply(const CAnimationValuesBuffer& layers, const f32* weights,
                           CAnimationTarget& target) const;
  void blendLayersInto(const CAnimationValuesBuffer& layers, const f32* weights, const SAnimationSlot& out,
                       CAnimationTarget& target) const;

  // The active raw weights packed in input order, normalised unless
  // `additive` is set.
  void computeActiveWeights();
  // The first `activeCount` working weights divided by their sum (summed in
  // double precision); a zero sum makes the first one 1.
  void normalizeWeights();

  std::vector<f32> rawWeights;
  std::vector<f32> activeWeights;
  std::vector<IColladaSceneNodeAnimatorPtr> inputs;
  s32 activeCount = 0;
  // 1: additive blending and no normalisation; 0: weighted blending.
  u32 additive = 0;

 private:
  // The first active input; null (reported) when none is.
  IColladaSceneNodeAnimator* singleActiveInput() const;
  // blendAndApplyTrack with the track's handler already found.
  int blendAndApplyWith(const CTrackHandler& handler, s32 track, const void* values, const f32* weights,
                        int count, const CAnimationTarget& target) const;
};

}  // namespace orvane::collada
