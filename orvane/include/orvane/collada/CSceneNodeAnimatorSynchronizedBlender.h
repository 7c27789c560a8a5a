// The animator that plays its children in lock-step on one master timeline.
// The master's length is the weighted sum of the children's clip lengths;
// every frame it advances by the frame's step, its phase (time over end) is
// mapped onto each child's clip range, every active child is sampled there
// and the samples are blended with the normalised weights. Children with
// clips of different lengths thus stay in phase (a walk and a run reach
// their foot plants together).
//
// With a motion state on the target, the motion tracks receive each child's
// motion over the frame (from the samples at the phase reached and the
// phase left, and across the loop boundary when the master wraps), the
// other tracks the values at the phase reached; child 0's events manager is
// then told of the span its clip played.
//
// The time argument of the evaluation operations is the frame's step.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaDatabase.h"
#include "orvane/collada/CSceneNodeAnimatorBlenderBase.h"
#include "orvane/collada/CTrackMask.h"

namespace orvane::collada {

class CSceneNodeAnimatorSynchronizedBlender : public CSceneNodeAnimatorBlenderBase {
 public:
  // No children; new children play the shared set when one is given, else a
  // set of the database's clips, made once when the first child is.
  explicit CSceneNodeAnimatorSynchronizedBlender(const CColladaDatabase& database,
                                                 const CAnimationSetPtr& shared = nullptr);

  f32 getTotalDuration() const { return TotalDuration; }
  f32 getDuration() const override { return TotalDuration; }
  const CColladaDatabase& getDatabase() const { return Database; }
  // The children's set (the first child's when it has one of its own).
  const CAnimationSetPtr& getAnimationSet() const override;
  // Built for the target at onAttach; null before.
  const CTrackMaskPtr& getTrackMask() const { return TrackMask; }

  void onAttach(CRootSceneNode* root, const CAnimationTargetPtr& target) override;
  void onDetach(CRootSceneNode* root, const CAnimationTargetPtr& target) override;

  // Blends into the target; with every weight null: reported, nothing moves.
  void applyAnimationValues(f32 delta, const CAnimationTargetPtr& binding) override;
  // Blends into the slot; true only when nothing was blended because every
  // weight is null.
  bool computeAnimationValues(f32 delta, const CAnimationTargetPtr& binding,
                              const SAnimationSlot& slot) override;
  // Not supported: asserts and does nothing.
  void getTrackValue(s32 track, f32 time, void* out) override;

  // Also keeps the total duration, and the master's phase.
  bool setWeight(s32 index, f32 weight) override;
  bool addAnimator(const IColladaSceneNodeAnimatorPtr& animator) override;
  // Child `index` plays clip `animation` of the children's set and, on its
  // timeline, clip `clip`. An index outside the children, the set's clips or
  // the timeline's clips is refused with an error line; the child keeps its
  // clip.
  bool setChildAnimation(s32 index, s32 animation, s32 clip);
  // Dropped children lose their weights first; new ones are animator sets
  // at weight 0.
  bool setAnimatorCount(s32 count);

 protected:
  ~CSceneNodeAnimatorSynchronizedBlender() override;

 private:
  // The sum of weight x clip length over the children, never below 0
  // (weights that are no finite number count as 0); then the master's range
  // follows it, keeping its phase.
  void updateTotalDuration();
  // Every frame's common part; true when nothing was blended.
  bool run(f32 delta, const CAnimationTargetPtr& binding, const SAnimationSlot* slot);
  void evaluate(f32 delta, CAnimationTarget& binding, CAnimationValuesBuffer& buffer);
  void sampleChildren(f32 time, CAnimationTarget& binding, CAnimationValuesBuffer& buffer);
  u32 sampleChildrenInterval(f32 delta, CAnimationTarget& binding, CAnimationValuesBuffer& buffer);
  void accumulateRelativeMotion(f32 delta, CAnimationTarget& binding, CAnimationValuesBuffer& buffer);
  // Child i's sample at the phase of its clip range into sample `sample`.
  void sampleChild(size_t child, f32 phase, CAnimationTarget& binding, CAnimationValuesBuffer& buffer,
                   u32 sample);
  void sampleChildAt(size_t child, f32 time, CAnimationTarget& binding, CAnimationValuesBuffer& buffer,
                     u32 sample);
  f32 masterPhase() const;
  const CAnimationSetPtr& childSet();

  CColladaDatabase Database;
  CAnimationSetPtr Set;
  f32 TotalDuration = 0.0f;
  CTrackMaskPtr TrackMask;
};

using CSceneNodeAnimatorSynchronizedBlenderPtr = boost::intrusive_ptr<CSceneNodeAnimatorSynchronizedBlender>;

}  // namespace orvane::collada
