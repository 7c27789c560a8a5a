// The animator that evaluates an inner animator at most once per frame of
// its target, into a cache it owns, and hands copies of the cached values to
// every consumer in that frame (several blenders sharing one base pose, say).
// A frame is the target's animation count: a new count evaluates again.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CSceneNodeAnimatorSet.h"

namespace orvane::collada {

class CSceneNodeAnimatorCache : public CSceneNodeAnimatorSet {
 public:
  explicit CSceneNodeAnimatorCache(const CColladaDatabase& database) : CSceneNodeAnimatorSet(database) {}
  explicit CSceneNodeAnimatorCache(const CAnimationSetPtr& set) : CSceneNodeAnimatorSet(set) {}

  // Binds the target (a null one is refused), makes the cache of one sample
  // when there is none and attaches the inner animator.
  void onAttach(CRootSceneNode* root, const CAnimationTargetPtr& target) override;
  void onDetach(CRootSceneNode* root, const CAnimationTargetPtr& target) override;

  // Copies the cached values of the target's current list into the slot,
  // refreshing the cache first on a new frame. True when the inner animator
  // stopped the evaluation; a target other than the bound one, or no cache,
  // is refused with an error line (true, nothing written).
  bool computeAnimationValues(f32 time, const CAnimationTargetPtr& target,
                              const SAnimationSlot& slot) override;
  // Hands the cached values of the target's remaining-tracks list to their
  // objects through the track handlers.
  void applyAnimationValues(f32 time, const CAnimationTargetPtr& target) override;

  void setAnimator(const IColladaSceneNodeAnimatorPtr& animator) { Animator = animator; }
  const IColladaSceneNodeAnimatorPtr& getAnimator() const { return Animator; }
  const CAnimationTargetPtr& getBoundTarget() const { return BoundTarget; }
  // Null before the first attachment.
  CAnimationValuesBuffer* getCache() const { return Cache.get(); }

 protected:
  ~CSceneNodeAnimatorCache() override;

 private:
  bool usable(const CAnimationTargetPtr& target) const;
  // Evaluates the inner animator into the cache on a new frame; true when
  // it stopped the evaluation.
  bool refresh(f32 time, CAnimationTarget& target);

  std::unique_ptr<CAnimationValuesBuffer> Cache;
  CAnimationTargetPtr BoundTarget;
  IColladaSceneNodeAnimatorPtr Animator;
  bool Evaluating = false;
  bool Filled = false;
  u32 LastFrame = 0;
  // The byte ranges of the current list's tracks, adjacent ones joined, as
  // worked out for the frame, the list and the lists' refresh they were
  // found in, and kept for every consumer of that frame.
  std::vector<std::pair<u32, u32>> Runs;
  u32 RunsFrame = 0;
  u32 RunsRefresh = 0;
  const u16* RunsList = nullptr;
  size_t RunsLength = 0;
  bool RunsValid = false;
};

using CSceneNodeAnimatorCachePtr = boost::intrusive_ptr<CSceneNodeAnimatorCache>;

}  // namespace orvane::collada
