/*
 * Mixes the values of several animation inputs by weight, then applies them to a target's objects
 * or stores them in a buffer. Weights are packed down to the active ones and, unless the blender
 * is additive, scaled to sum to one. When just one input is active, the single-input methods pass
 * the call straight to it and no blending is needed; when none is, they log an error. The other
 * methods work track by track through the animation set's handlers, and a custom applier from the
 * target's table takes precedence over the handler's own apply step. The code relies on
 * activeCount agreeing with rawWeights.
 */
#include "orvane/collada/CAnimationBlender.h"

#include <algorithm>
#include <cmath>

#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// The stack value the hook path blends into.
constexpr u32 kBlendScratchSize = 64;

const char* const kAllWeightsNull = "[ORVANE] - Animation Blender - All blending weigths are null";

// The custom applier of track t, or null; a table made for other tracks has
// none.
TrackApplier hookOf(const CAnimationTarget& target, s32 track) {
  const CTrackApplierTable* table = target.getApplyTable().get();
  if (!table || table->getTrackCount() != target.getTrackCount()) return nullptr;
  return table->getApplier(track);
}

// The handler of track t when the track can be handed values (inside the
// target and its set, with an object), else null.
const CTrackHandler* blendableHandler(const CAnimationTarget& target, s32 track) {
  const CAnimationSet* set = target.getAnimationSet().get();
  // The index is checked against both track counts before it is used to look anything up, because
  // the two can differ: with 12 tracks in the target and 10 in the set, track 11 yields null.
  if (!set || track < 0 || track >= target.getTrackCount() || track >= set->TrackCount ||
      !target.getTarget(track))
    return nullptr;
  return set->getTrackHandler(track);
}

// The weighted blend, or the additive one with the blender's flag set.
// Inline, so that the per-track loops make one call a track: the handler's.
[[gnu::always_inline]] inline void blendWith(u32 additive, const CTrackHandler& handler, const void* values,
                                             const f32* weights, int count, void* out) {
  if (additive == 0) {
    handler.blend(values, weights, count, out);
    return;
  }
  TBX_ASSERT_MSG(additive == 1, "a blender's additive flag is %u", additive);
  handler.blendAdditive(values, weights, count, out);
}

}  // namespace

// NaN and infinity count as inactive, so one such weight cannot spread through the sum in
// normalizeWeights. A weight exactly equal to kActiveWeight is inactive too.
bool CAnimationBlender::isActiveWeight(f32 weight) { return std::isfinite(weight) && weight > kActiveWeight; }

s32 CAnimationBlender::countActiveWeights() const {
  s32 count = 0;
  for (const f32 w : rawWeights) count += isActiveWeight(w) ? 1 : 0;
  return count;
}

// Returns the first active input in list order as a borrowed pointer. A weight beyond the end of
// inputs is not considered, and the result can be null, so callers test it.
IColladaSceneNodeAnimator* CAnimationBlender::singleActiveInput() const {
  for (size_t i = 0; i < rawWeights.size() && i < inputs.size(); ++i) {
    if (!isActiveWeight(rawWeights[i])) continue;
    TBX_ASSERT_MSG(inputs[i], "input %zu of a blender is not set", i);
    return inputs[i].get();
  }
  TBX_ASSERT_MSG(false, "a blender counts %d active inputs and has none", activeCount);
  return nullptr;
}

// True means the caller still has to blend; false means the matter is settled here. stopped is
// written only in the false cases: set to true when no input is active, otherwise taken from the
// single input's answer.
bool CAnimationBlender::computeSingleInput(f32 time, const CAnimationTargetPtr& target,
                                           const SAnimationSlot& layer, bool& stopped) {
  if (activeCount == 0) {
    os::logf(ELL_ERROR, "%s", kAllWeightsNull);
    stopped = true;
    return false;
  }
  if (activeCount != 1) return true;
  IColladaSceneNodeAnimator* input = singleActiveInput();
  // Without a usable input, the call falls back to the ordinary blending path instead of
  // dereferencing null.
  if (!input) return true;
  stopped = input->computeAnimationValues(time, target, layer);
  return false;
}

// Follows the same return convention as computeSingleInput: true leaves the work to the caller,
// false means it was delegated or there was nothing to apply.
bool CAnimationBlender::applySingleInput(f32 time, const CAnimationTargetPtr& target) {
  if (activeCount == 0) {
    os::logf(ELL_ERROR, "%s", kAllWeightsNull);
    return false;
  }
  if (activeCount != 1) return true;
  IColladaSceneNodeAnimator* input = singleActiveInput();
  if (!input) return true;
  input->applyAnimationValues(time, target);
  return false;
}

// Returns 0 when the track cannot be handed values, otherwise whatever the custom applier or the
// handler returns.
int CAnimationBlender::applyTrackValue(s32 track, const void* value, const CAnimationTarget& target) const {
  const CTrackHandler* handler = blendableHandler(target, track);
  if (!handler) return 0;
  void* object = target.getTarget(track);
  const STrackTargetBinding* binding = &target.getTargetParam(track);
  if (const TrackApplier hook = hookOf(target, track)) {
    const CTrackApplierTable& table = *target.getApplyTable();
    return hook(handler, object, binding, table.getMode(track), value, table.Extra);
  }
  return handler->applyValue(value, object, binding);
}

int CAnimationBlender::blendAndApplyTrack(s32 track, const void* values, const f32* weights, int count,
                                          const CAnimationTarget& target) const {
  const CTrackHandler* handler = blendableHandler(target, track);
  if (!handler) return 0;
  return blendAndApplyWith(*handler, track, values, weights, count, target);
}

// The handler must come from blendableHandler for this same track and target, since nothing is
// checked again here. Taking it as a parameter spares the layer loop a second lookup.
int CAnimationBlender::blendAndApplyWith(const CTrackHandler& trackHandler, s32 track, const void* values,
                                         const f32* weights, int count,
                                         const CAnimationTarget& target) const {
  const CTrackHandler* handler = &trackHandler;
  void* object = target.getTarget(track);
  const STrackTargetBinding* binding = &target.getTargetParam(track);
  if (const TrackApplier hook = hookOf(target, track)) {
    // A custom applier takes one finished value, so the blend needs a place to land first. The
    // handler's own path below blends and applies in a single call and needs no scratch space.
    const int size = handler->getValueSize();
    TBX_ASSERT_MSG(size >= 0 && static_cast<u32>(size) <= kBlendScratchSize, "a track value of %d bytes",
                   size);
    // Repeats the asserted condition so that the stack buffer is protected even where the
    // assertion does not stop the program: a 64-byte value fits, an 80-byte one returns 0.
    if (size < 0 || static_cast<u32>(size) > kBlendScratchSize) return 0;
    alignas(16) u8 blended[kBlendScratchSize];
    if (additive)
      handler->blendAdditive(values, weights, count, blended);
    else
      handler->blend(values, weights, count, blended);
    const CTrackApplierTable& table = *target.getApplyTable();
    return hook(handler, object, binding, table.getMode(track), blended, table.Extra);
  }
  return additive ? handler->blendAdditiveAndApply(values, weights, count, object, binding)
                  : handler->blendAndApply(values, weights, count, object, binding);
}

// Needs no target object for the track, unlike the applying methods, because the result goes only
// to out. That storage must have room for one value of the track.
void CAnimationBlender::blendTrackValues(s32 track, const void* values, const f32* weights, int count,
                                         void* out, const CAnimationTarget& target) const {
  const CAnimationSet* set = target.getAnimationSet().get();
  if (!set || track < 0 || track >= set->TrackCount || !out) return;
  const CTrackHandler* handler = set->getTrackHandler(track);
  if (!handler) return;
  blendWith(additive, *handler, values, weights, count, out);
}

void CAnimationBlender::blendLayersAndApply(const CAnimationValuesBuffer& layers, const f32* weights,
                                            CAnimationTarget& target) const {
  // Every sample of the buffer takes part, so weights must supply one entry per sample, in the
  // same order.
  const int count = static_cast<int>(layers.getSampleCount());
  for (const u16 t : target.getCurrentList()) {
    const CTrackHandler* handler = blendableHandler(target, t);
    if (!handler || !target.isTrackEnabled(t)) continue;
    const u8* values = layers.value(0, t);
    if (values) blendAndApplyWith(*handler, t, values, weights, count, target);
  }
}

void CAnimationBlender::blendLayersInto(const CAnimationValuesBuffer& layers, const f32* weights,
                                        const SAnimationSlot& out, CAnimationTarget& target) const {
  if (!out.buffer) return;
  const int count = static_cast<int>(layers.getSampleCount());
  for (const u16 t : target.getCurrentList()) {
    // A blendable track is inside the set and has a handler: what
    // blendTrackValues checks besides.
    const CTrackHandler* handler = blendableHandler(target, t);
    if (!handler || !target.isTrackEnabled(t)) continue;
    const u8* values = layers.value(0, t);
    // The output slot has its own sample index, so a blended result can become one layer of a
    // further blend. A track lacking storage on either side is skipped.
    u8* storage = out.buffer->value(out.index, t);
    if (values && storage) blendWith(additive, *handler, values, weights, count, storage);
  }
}

// Moves the active weights to the front in their original order. With the zeros inactive and
// activeCount at 2, raw weights 0, 0.5, 0, 1.5 pack to 0.5, 1.5 and normalize to 0.25, 0.75. Slots
// after the packed ones are not cleared, so readers must stop at the active count. Additive
// weights keep their given strength.
void CAnimationBlender::computeActiveWeights() {
  activeWeights.resize(rawWeights.size());
  size_t packed = 0;
  for (const f32 w : rawWeights)
    if (isActiveWeight(w)) activeWeights[packed++] = w;
  if (additive == 0) normalizeWeights();
}

void CAnimationBlender::normalizeWeights() {
  // Limits the count to the slots that exist and reads a negative activeCount as zero.
  const size_t n = std::min(activeWeights.size(), static_cast<size_t>(std::max(activeCount, 0)));
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) sum += activeWeights[i];
  if (n > 0 && sum != 0.0) {
    for (size_t i = 0; i < n; ++i) activeWeights[i] = static_cast<f32>(activeWeights[i] / sum);
    return;
  }
  // Reached when there is nothing to sum or the sum is zero. Giving the first slot full weight
  // avoids a division by zero.
  if (!rawWeights.empty() && !activeWeights.empty()) activeWeights[0] = 1.0f;
}

}  // namespace orvane::collada
