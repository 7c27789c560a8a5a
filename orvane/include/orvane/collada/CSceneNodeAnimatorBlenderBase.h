// The common part of the animators that mix other animators (children) over
// one animation set: the children with one weight each, the queries
// answered by the first child, the binding handed to every child, and the
// run of the active children into the samples of a values buffer.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CAnimationBlender.h"
#include "orvane/collada/IColladaSceneNodeAnimator.h"

namespace orvane::collada {

class CSceneNodeAnimatorBlenderBase : public IColladaSceneNodeAnimator {
 public:
  // The kinds of the collada factory's animators.
  enum EKind : s32 { EK_BLENDER = 2, EK_SYNCHRONIZED = 3, EK_TRACK_BLENDER = 4 };

  s32 getKind() const { return Kind; }

  // The first child's; none (and 0) without children.
  const CAnimationSetPtr& getAnimationSet() const override;
  f32 getDuration() const override;
  // Kept, and handed to every child (also to children added later).
  void setBinding(const CAnimationTargetPtr& binding) override;
  // Resets the binding's lists, then applies.
  void applyAnimation(f32 time, const CAnimationTargetPtr& binding) override;
  void getTrackValue(s32 track, f32 time, void* out) override;

  // Called before the blend is prepared; nothing here.
  virtual void onPrepare() {}
  // Appends a child at weight 0. A null child, or one over another animation
  // set than the first child's, is reported and not added (mixing would read
  // one layout with another's offsets).
  virtual bool addAnimator(const IColladaSceneNodeAnimatorPtr& animator);

  s32 getAnimatorCount() const { return static_cast<s32>(Blender.inputs.size()); }
  // Null outside the children.
  IColladaSceneNodeAnimator* getAnimator(s32 index) const;
  // An index outside the children is reported and refused.
  virtual bool setWeight(s32 index, f32 weight);
  f32 getWeight(s32 index) const;
  // Additive: the children's samples are added with their raw weights,
  // which are not normalised.
  void setAdditive(bool additive) { Blender.additive = additive ? 1u : 0u; }
  bool isAdditive() const { return Blender.additive != 0; }
  s32 getActiveCount() const { return Blender.activeCount; }
  const CAnimationBlender& getBlender() const { return Blender; }
  CAnimationBlender& getBlender() { return Blender; }

 protected:
  explicit CSceneNodeAnimatorBlenderBase(s32 kind) : Kind(kind) {}
  ~CSceneNodeAnimatorBlenderBase() override = default;

  // Runs every active child, in order, into the next sample of `layers`,
  // never past its samples; true when a child stopped the evaluation.
  bool computeChildren(f32 time, const CAnimationTargetPtr& binding, CAnimationValuesBuffer& layers);

  CAnimationBlender Blender;

 private:
  s32 Kind;
};

using CSceneNodeAnimatorBlenderBasePtr = boost::intrusive_ptr<CSceneNodeAnimatorBlenderBase>;

}  // namespace orvane::collada
