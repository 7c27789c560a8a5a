/*
 * Keeps the children of a blender with their weights and runs the active ones into a buffer of
 * layers. The children are expected to play one animation set, so the first child answers for the
 * set and the duration of the whole blender. Inputs, raw weights and active weights are parallel
 * lists that addAnimator extends together, and an index into one is an index into the others.
 */
#include "orvane/collada/CSceneNodeAnimatorBlenderBase.h"

#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

const CAnimationSetPtr& CSceneNodeAnimatorBlenderBase::getAnimationSet() const {
  // The method returns a reference, so the empty answer needs an object that outlives the call.
  static const CAnimationSetPtr noBlenderSet;
  if (Blender.inputs.empty() || !Blender.inputs.front()) return noBlenderSet;
  return Blender.inputs.front()->getAnimationSet();
}

f32 CSceneNodeAnimatorBlenderBase::getDuration() const {
  if (Blender.inputs.empty() || !Blender.inputs.front()) return 0.0f;
  return Blender.inputs.front()->getDuration();
}

void CSceneNodeAnimatorBlenderBase::setBinding(const CAnimationTargetPtr& binding) {
  Binding = binding;
  for (const IColladaSceneNodeAnimatorPtr& child : Blender.inputs)
    if (child) child->setBinding(binding);
}

void CSceneNodeAnimatorBlenderBase::applyAnimation(f32 time, const CAnimationTargetPtr& binding) {
  TBX_ASSERT_MSG(binding, "the blender %s applies without a binding", Name.c_str());
  if (!binding) return;
  binding->reset();
  applyAnimationValues(time, binding);
}

// A blender answers no single-track query: the output is left untouched.
void CSceneNodeAnimatorBlenderBase::getTrackValue(s32, f32, void*) {}

bool CSceneNodeAnimatorBlenderBase::addAnimator(const IColladaSceneNodeAnimatorPtr& animator) {
  if (!animator) {
    os::logf(ELL_ERROR, "the blender %s was given no animator: not added", Name.c_str());
    return false;
  }
  // The first child fixes the set; each later one must play the same set object, since blending
  // pairs values by track number.
  if (!Blender.inputs.empty() && animator->getAnimationSet() != getAnimationSet()) {
    os::logf(ELL_ERROR, "the blender %s mixes animators of one animation set: %s plays another, not added",
             Name.c_str(), animator->getName().c_str());
    return false;
  }
  Blender.inputs.push_back(animator);
  Blender.rawWeights.push_back(0.0f);
  Blender.activeWeights.push_back(0.0f);
  // A child added after the blender was bound gets the binding now, as setBinding has already run.
  if (Binding) animator->setBinding(Binding);
  return true;
}

IColladaSceneNodeAnimator* CSceneNodeAnimatorBlenderBase::getAnimator(s32 index) const {
  if (index < 0 || index >= getAnimatorCount()) return nullptr;
  return Blender.inputs[static_cast<size_t>(index)].get();
}

bool CSceneNodeAnimatorBlenderBase::setWeight(s32 index, f32 weight) {
  if (index < 0 || index >= getAnimatorCount()) {
    os::logf(ELL_ERROR, "the blender %s has no child %d to weight", Name.c_str(), index);
    return false;
  }
  Blender.rawWeights[static_cast<size_t>(index)] = weight;
  // The count follows the raw weights at once, ahead of the next blend.
  Blender.activeCount = Blender.countActiveWeights();
  return true;
}

f32 CSceneNodeAnimatorBlenderBase::getWeight(s32 index) const {
  if (index < 0 || index >= getAnimatorCount()) return 0.0f;
  return Blender.rawWeights[static_cast<size_t>(index)];
}

// Active children are packed into consecutive samples: with three children and the middle one
// inactive, children 0 and 2 write samples 0 and 1. Returns true as soon as a child stops, without
// running those after it.
bool CSceneNodeAnimatorBlenderBase::computeChildren(f32 time, const CAnimationTargetPtr& binding,
                                                    CAnimationValuesBuffer& layers) {
  // The buffer was sized when the blend was prepared: a weight changed
  // since (by a child, say) never takes a child past its samples.
  const u32 samples = layers.getSampleCount();
  u32 slot = 0;
  for (size_t i = 0; i < Blender.inputs.size() && slot < samples; ++i) {
    if (!CAnimationBlender::isActiveWeight(Blender.rawWeights[i]) || !Blender.inputs[i]) continue;
    if (Blender.inputs[i]->computeAnimationValues(time, binding, SAnimationSlot{&layers, slot})) return true;
    ++slot;
  }
  TBX_ASSERT_MSG(slot == samples, "the blender %s ran %u children into %u samples", Name.c_str(), slot,
                 samples);
  return false;
}

}  // namespace orvane::collada
