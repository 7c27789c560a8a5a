/*
 * Blends two animation inputs with a weight per track, and either applies the result to the target
 * or writes it into a slot of a values buffer. Both public entry points go through evaluate(),
 * where each input first computes its values into a local two-slot buffer under a mask of its own.
 * Tracks that one input plays alone are passed on unblended, and the tracks both play are blended
 * last. The target's mask is swapped for each of these steps and put back on exit. The three work
 * masks are members, remade when the track count changes.
 */
#include "orvane/collada/CSceneNodeAnimatorTrackBlender.h"

#include <cmath>
#include <cstring>

#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

const char* const kTrackBlenderRefused =
    "A CSceneNodeAnimatorTrackBlender can't be evaluated. See "
    "CSceneNodeAnimatorTrackBlender::applyAnimationValues(...)";

// The target walks the lists of the mask it was last given: a mask changed
// in place is given again so the lists follow it.
void giveTrackMask(CAnimationTarget& target, const CTrackMaskPtr& mask) {
  target.setMask(nullptr);
  target.setMask(mask);
}

// Puts the target's own mask back on every way out of an evaluation.
class CTrackMaskRestore {
 public:
  explicit CTrackMaskRestore(CAnimationTarget& target) : Target(target), Saved(target.getMask()) {}
  ~CTrackMaskRestore() { giveTrackMask(Target, Saved); }
  CTrackMaskRestore(const CTrackMaskRestore&) = delete;
  CTrackMaskRestore& operator=(const CTrackMaskRestore&) = delete;
  const CTrackMaskPtr& saved() const { return Saved; }

 private:
  CAnimationTarget& Target;
  // Null when the target had no mask, which evaluate() takes as no restriction.
  CTrackMaskPtr Saved;
};

// Every track that `other` leaves out.
void complementOf(CTrackMask& out, const CTrackMask& other) {
  // Inverts a copy, so `other` stays as it was. With four tracks and `other` holding 0 and 2,
  // `out` ends with 1 and 3.
  CTrackMask inverted(other);
  inverted.invert();
  out.setAll();
  out.intersect(inverted);
}

// The range tests come first because the target and the set may differ in track count. A true
// result also covers the later read of ValueSizes[t].
bool trackIsPlayed(const CAnimationTarget& target, const CAnimationSet& set, s32 track) {
  return track < target.getTrackCount() && track < set.TrackCount && target.getTarget(track) &&
         target.isTrackEnabled(track);
}

f32 finiteOrZero(f32 value) { return std::isfinite(value) ? value : 0.0f; }

}  // namespace

void CSceneNodeAnimatorTrackBlender::setBinding(const CAnimationTargetPtr& binding) {
  CSceneNodeAnimatorBlenderBase::setBinding(binding);
  if (binding)
    makeMasks(static_cast<u32>(binding->getTrackCount()));
  else
    Working = InputMasks[0] = InputMasks[1] = nullptr;
}

void CSceneNodeAnimatorTrackBlender::makeMasks(u32 trackCount) {
  // Testing Working is enough: the three masks are made together here and dropped together in
  // setBinding().
  if (Working && Working->getTrackCount() == trackCount) return;
  Working = new CTrackMask(trackCount);
  InputMasks[0] = new CTrackMask(trackCount);
  InputMasks[1] = new CTrackMask(trackCount);
}

void CSceneNodeAnimatorTrackBlender::applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) {
  evaluate(EMode::Apply, time, binding, nullptr);
}

bool CSceneNodeAnimatorTrackBlender::computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                                                            const SAnimationSlot& slot) {
  return evaluate(EMode::Compute, time, binding, &slot);
}

bool CSceneNodeAnimatorTrackBlender::canEvaluate(const CAnimationTarget* binding) const {
  return binding && binding->getAnimationSet() && Blender.activeCount != 0 && Blender.inputs.size() == 2 &&
         Blender.inputs[0] && Blender.inputs[1];
}

void CSceneNodeAnimatorTrackBlender::trackWeights(s32 track, f32& w0, f32& w1) const {
  // Needs TrackWeights to reach past `track`, which evaluate() checks beforehand. With an active
  // weight of 0.5 and a table weight of 0.5, w1 is 0.25 and w0 is 0.75. In additive mode w0 is
  // input 0's active weight, whatever the table says.
  w1 = Blender.activeWeights[1] * finiteOrZero(TrackWeights->Weights[static_cast<size_t>(track)]);
  w0 = Blender.additive ? Blender.activeWeights[0] : 1.0f - w1;
}

bool CSceneNodeAnimatorTrackBlender::evaluate(EMode mode, f32 time, const CAnimationTargetPtr& binding,
                                              const SAnimationSlot* slot) {
  TBX_ASSERT_MSG(binding, "the track blender %s evaluates without a binding", Name.c_str());
  // True means that no complete result was produced, false that the evaluation ran through.
  if (mode == EMode::Compute && !slot->buffer) return true;
  onPrepare();
  Blender.activeCount = Blender.countActiveWeights();
  if (!canEvaluate(binding.get())) {
    os::logf(ELL_ERROR, "%s", kTrackBlenderRefused);
    return true;
  }
  // Input 1 plays no part: input 0 runs alone.
  if (Blender.activeCount == 1 && Blender.rawWeights[1] == 0.0f) {
    // The target's mask has not been touched yet, so it needs no restoring. The opposite case,
    // input 1 alone, takes the full path: a table weight of 0.25 still leaves input 0 a share of
    // 0.75 when not additive.
    if (mode == EMode::Compute) return Blender.inputs[0]->computeAnimationValues(time, binding, *slot);
    Blender.inputs[0]->applyAnimationValues(time, binding);
    return false;
  }
  CAnimationTarget& target = *binding;
  // The weights are read for every track of the list: a table that misses
  // some would be read past its end.
  if (!TrackWeights || TrackWeights->Weights.size() < static_cast<size_t>(target.getTrackCount())) {
    os::logf(ELL_ERROR, "%s", kTrackBlenderRefused);
    return true;
  }
  const CAnimationSet& set = *target.getAnimationSet();
  makeMasks(static_cast<u32>(target.getTrackCount()));
  CTrackMaskRestore restore(target);
  const CTrackMaskPtr& saved = restore.saved();

  Working->setAll();
  if (saved) Working->intersect(*saved);
  giveTrackMask(target, Working);

  Blender.activeWeights.resize(2);
  Blender.activeWeights[0] = finiteOrZero(Blender.rawWeights[0]);
  Blender.activeWeights[1] = finiteOrZero(Blender.rawWeights[1]);
  if (!Blender.additive) Blender.normalizeWeights();

  // Neither input evaluates a track it has no weight in.
  InputMasks[0]->assign(*Working);
  InputMasks[1]->assign(*Working);
  // This walks the list that follows Working, while only the input masks are cleared, so the list
  // does not change during the loop.
  for (const u16 t : target.getCurrentList()) {
    if (!trackIsPlayed(target, set, t)) continue;
    f32 w0 = 0.0f, w1 = 0.0f;
    trackWeights(t, w0, w1);
    if (w0 == 0.0f) InputMasks[0]->clear(t);
    if (w1 == 0.0f) InputMasks[1]->clear(t);
  }

  CAnimationValuesBuffer layers(binding);
  layers.resize(2);
  for (u32 i = 0; i < 2; ++i) {
    giveTrackMask(target, InputMasks[i]);
    // An input that fails ends the whole evaluation. In apply mode the tracks that input 0 plays
    // alone may have been applied by then.
    if (Blender.inputs[i]->computeAnimationValues(time, binding, SAnimationSlot{&layers, i})) return true;
    // The tracks only this input plays.
    complementOf(*Working, *InputMasks[1 - i]);
    // Compute mode skips this step, so tracks in which neither input has weight stay in the mask
    // and receive what the layer holds. That happens only in additive mode, since otherwise a w1
    // of 0 makes w0 equal to 1.
    if (mode == EMode::Apply) Working->intersect(*InputMasks[i]);
    if (saved) Working->intersect(*saved);
    giveTrackMask(target, Working);
    for (const u16 t : target.getCurrentList()) {
      if (!trackIsPlayed(target, set, t)) continue;
      const u8* value = layers.value(i, t);
      if (!value) continue;
      if (mode == EMode::Apply) {
        Blender.applyTrackValue(t, value, target);
      } else if (u8* out = slot->buffer->value(slot->index, t)) {
        std::memcpy(out, value, set.ValueSizes[t]);
      }
    }
  }

  // The tracks both inputs play.
  Working->assign(*InputMasks[0]);
  Working->intersect(*InputMasks[1]);
  giveTrackMask(target, Working);
  for (const u16 t : target.getCurrentList()) {
    if (!trackIsPlayed(target, set, t)) continue;
    // This one pointer serves both inputs: the blend receives it together with two weights and a
    // count of 2.
    const u8* values = layers.value(0, t);
    if (!values) continue;
    f32 weights[2];
    trackWeights(t, weights[0], weights[1]);
    if (mode == EMode::Apply)
      Blender.blendAndApplyTrack(t, values, weights, 2, target);
    else
      Blender.blendTrackValues(t, values, weights, 2, slot->buffer->value(slot->index, t), target);
  }
  return false;
}

}  // namespace orvane::collada
