/*
 * Blends the values of the weighted child animators, either straight onto the binding's targets or
 * into a slot of a caller's buffer. Both paths prepare, count the active weights, try the
 * single-input shortcut, and then give each active child one sample of a temporary buffer before
 * blending.
 */
#include "orvane/collada/CSceneNodeAnimatorBlender.h"

#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

void CSceneNodeAnimatorBlender::applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) {
  TBX_ASSERT_MSG(binding, "the blender %s applies without a binding", Name.c_str());
  if (!binding) return;
  onPrepare();
  Blender.activeCount = Blender.countActiveWeights();
  if (!Blender.applySingleInput(time, binding)) return;
  // The weights must be computed before the blend reads them, and activeCount must be set before
  // it sizes the buffer.
  Blender.computeActiveWeights();
  CAnimationValuesBuffer layers(binding);
  layers.resize(static_cast<u32>(Blender.activeCount));
  if (!computeChildren(time, binding, layers))
    Blender.blendLayersAndApply(layers, Blender.activeWeights.data(), *binding);
}

bool CSceneNodeAnimatorBlender::computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                                                       const SAnimationSlot& slot) {
  TBX_ASSERT_MSG(binding && slot.buffer, "the blender %s computes without a binding or a buffer",
                 Name.c_str());
  if (!binding || !slot.buffer) return true;
  onPrepare();
  Blender.activeCount = Blender.countActiveWeights();
  bool stopped = false;
  if (!Blender.computeSingleInput(time, binding, slot, stopped)) return stopped;
  Blender.computeActiveWeights();
  CAnimationValuesBuffer layers(binding);
  layers.resize(static_cast<u32>(Blender.activeCount));
  // A child that stops the pass leaves the slot unblended, and true hands the stop to the caller.
  if (computeChildren(time, binding, layers)) return true;
  Blender.blendLayersInto(layers, Blender.activeWeights.data(), slot, *binding);
  return false;
}

}  // namespace orvane::collada
