// The animator that mixes its children with one weight each: the active
// children run into the samples of a values buffer and their samples are
// blended track by track; a lone active child runs directly.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CSceneNodeAnimatorBlenderBase.h"

namespace orvane::collada {

class CSceneNodeAnimatorBlender : public CSceneNodeAnimatorBlenderBase {
 public:
  CSceneNodeAnimatorBlender() : CSceneNodeAnimatorBlenderBase(EK_BLENDER) {}

  void applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) override;
  // True when a child stopped the evaluation, or when no child is active.
  bool computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                              const SAnimationSlot& slot) override;

 protected:
  ~CSceneNodeAnimatorBlender() override = default;
};

using CSceneNodeAnimatorBlenderPtr = boost::intrusive_ptr<CSceneNodeAnimatorBlender>;

}  // namespace orvane::collada
