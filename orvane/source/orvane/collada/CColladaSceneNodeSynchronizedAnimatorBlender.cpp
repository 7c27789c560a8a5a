/*
 * Blends several child animations that are kept in step by one master timeline, whose length is
 * the weighted sum of the children's clip lengths. Each frame run counts the active weights,
 * evaluate advances the master once, and the master's phase, a fraction of its range, is mapped
 * into each child's own range for sampling. The samples go into a buffer with one slot per active
 * child, which is then blended into a caller's slot or applied to the target. When the target has
 * a motion state, the movement over the frame is gathered as well, with a loop wrap split into two
 * parts. Changes to weights, children or clips must end in updateTotalDuration, or the master
 * keeps an old length.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "orvane/CLanFactory.h"
#include "orvane/collada/CSceneNodeAnimatorSet.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/collada/CTimelineControllerRef.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

const char* const kSyncAllWeightsNull = "[ORVANE] - Animation Blender - All blending weigths are null";

// The largest track value a motion sample is reordered through.
constexpr u32 kSyncScratchSize = 64;

// Gives the target its mode back on every exit.
class CSyncModeScope {
 public:
  // Saved is read before the body sets the new mode, so scopes can nest and unwind in order.
  CSyncModeScope(CAnimationTarget& target, s32 mode) : Target(target), Saved(target.State) {
    target.State = mode;
  }
  ~CSyncModeScope() { Target.State = Saved; }
  CSyncModeScope(const CSyncModeScope&) = delete;
  CSyncModeScope& operator=(const CSyncModeScope&) = delete;

 private:
  CAnimationTarget& Target;
  s32 Saved;
};

// A missing child, or one without a timeline, counts as length 0 and so adds nothing to the
// master's duration.
f32 clipLength(const IColladaSceneNodeAnimator* child) {
  if (!child || !child->getTimelineController()) return 0.0f;
  const ITimelineController& timeline = *child->getTimelineController();
  return timeline.getEnd() - timeline.getStart();
}

}  // namespace

CSceneNodeAnimatorSynchronizedBlender::CSceneNodeAnimatorSynchronizedBlender(const CColladaDatabase& database,
                                                                             const CAnimationSetPtr& shared)
    : CSceneNodeAnimatorBlenderBase(EK_SYNCHRONIZED), Database(database), Set(shared) {
  setTimelineController(CLanFactory::getInstance()->createTimelineController());
}

CSceneNodeAnimatorSynchronizedBlender::~CSceneNodeAnimatorSynchronizedBlender() { TrackMask = nullptr; }

// The set found by the base class wins; Set is only the fallback, given at construction or built
// by childSet.
const CAnimationSetPtr& CSceneNodeAnimatorSynchronizedBlender::getAnimationSet() const {
  const CAnimationSetPtr& first = CSceneNodeAnimatorBlenderBase::getAnimationSet();
  return first ? first : Set;
}

// Builds a set from the database the first time one is needed and keeps it for later children. The
// result is still null when there is neither a set nor a loaded document, so callers must test it.
const CAnimationSetPtr& CSceneNodeAnimatorSynchronizedBlender::childSet() {
  if (const CAnimationSetPtr& set = getAnimationSet()) return set;
  if (Database.getResFile()) {
    Set = new CAnimationSet;
    Set->addAnimationLibrary(Database);
    Set->compile();
  }
  return Set;
}

void CSceneNodeAnimatorSynchronizedBlender::onAttach(CRootSceneNode* root,
                                                     const CAnimationTargetPtr& target) {
  if (!target) {
    os::logf(ELL_ERROR, "the synchronized blender %s was attached without a target: nothing attached",
             Name.c_str());
    return;
  }
  IColladaSceneNodeAnimator::onAttach(root, target);
  TrackMask = new CTrackMask(static_cast<u32>(target->getTrackCount()));
  // Kept for children that setAnimatorCount creates later, which missed this attach and get their
  // binding from here.
  Binding = target;
  for (const IColladaSceneNodeAnimatorPtr& child : Blender.inputs)
    if (child) child->onAttach(root, target);
}

void CSceneNodeAnimatorSynchronizedBlender::onDetach(CRootSceneNode* root,
                                                     const CAnimationTargetPtr& target) {
  for (const IColladaSceneNodeAnimatorPtr& child : Blender.inputs)
    if (child) child->onDetach(root, target);
}

void CSceneNodeAnimatorSynchronizedBlender::updateTotalDuration() {
  // Summed afresh rather than adjusted by each change: controllers change
  // weights every frame, and adjustments would let rounding drift the total
  // (below 0 with every weight 0, a master range running backwards).
  double total = 0.0;
  // Bounded by both arrays, so a child without a weight, or a weight without a child, is left out
  // of the sum.
  for (size_t i = 0; i < Blender.inputs.size() && i < Blender.rawWeights.size(); ++i) {
    const f32 weight = Blender.rawWeights[i];
    if (!std::isfinite(weight)) continue;
    // Weights 0.25 and 0.75 on clips of length 2 and 4 give 0.5 + 3 = 3.5 for the master.
    total += static_cast<double>(weight) * clipLength(Blender.inputs[i].get());
  }
  // A sum that is not finite, zero or negative becomes 0, and the phase calculations test for an
  // end of 0 before dividing.
  TotalDuration = std::isfinite(total) && total > 0.0 ? static_cast<f32>(total) : 0.0f;
  if (Controller) CTimelineDurationRef(Controller.get()).setDuration(TotalDuration);
}

bool CSceneNodeAnimatorSynchronizedBlender::setWeight(s32 index, f32 weight) {
  if (!CSceneNodeAnimatorBlenderBase::setWeight(index, weight)) return false;
  updateTotalDuration();
  return true;
}

bool CSceneNodeAnimatorSynchronizedBlender::addAnimator(const IColladaSceneNodeAnimatorPtr& animator) {
  if (!CSceneNodeAnimatorBlenderBase::addAnimator(animator)) return false;
  updateTotalDuration();
  return true;
}

// Picks an animation for one child and then a clip within it. A refused call leaves the child on
// the animation it had, and a successful one updates the master's length, since the new clip may
// be longer or shorter.
bool CSceneNodeAnimatorSynchronizedBlender::setChildAnimation(s32 index, s32 animation, s32 clip) {
  if (index < 0 || index >= getAnimatorCount()) {
    os::logf(ELL_ERROR, "the synchronized blender %s has no child %d to give an animation", Name.c_str(),
             index);
    return false;
  }
  auto* child = dynamic_cast<CSceneNodeAnimatorSet*>(Blender.inputs[static_cast<size_t>(index)].get());
  if (!child || !child->getTimelineController()) {
    os::logf(ELL_ERROR, "the synchronized blender %s: child %d plays no clips of its own", Name.c_str(),
             index);
    return false;
  }
  const s32 animations = child->getAnimationSet()->getClipCount();
  if (animation < 0 || animation >= animations) {
    os::logf(ELL_ERROR, "the synchronized blender %s: animation %d outside the %d animations of child %d",
             Name.c_str(), animation, animations, index);
    return false;
  }
  const s32 previous = child->getCurrentClip();
  // The switch has to come before the clip is checked, because the clip count is read from the
  // timeline as it stands for the new animation. The earlier animation is put back if the clip
  // turns out to be out of range.
  if (animation != previous) child->setCurrentClip(animation);
  ITimelineController& timeline = *child->getTimelineController();
  // A timeline without a clip table plays its one range: clip 0.
  const s32 clips = std::max(1, timeline.getClipCount());
  if (clip < 0 || clip >= clips) {
    os::logf(ELL_ERROR,
             "the synchronized blender %s: clip %d outside the %d clips of child %d's animation %d",
             Name.c_str(), clip, clips, index, animation);
    if (animation != previous) child->setCurrentClip(previous);
    return false;
  }
  timeline.setClip(clip);
  updateTotalDuration();
  return true;
}

// Grows or shrinks the list of children. New children start with weight 0 and so do not add to the
// master's length until setWeight raises them.
bool CSceneNodeAnimatorSynchronizedBlender::setAnimatorCount(s32 count) {
  if (count < 0) {
    os::logf(ELL_ERROR, "the synchronized blender %s cannot have %d children", Name.c_str(), count);
    return false;
  }
  const s32 current = getAnimatorCount();
  if (count == current) return true;
  // Runs only when shrinking: the children about to go lose their weight, last one first, while
  // their indices are still valid.
  for (s32 i = current - 1; i >= count; --i) setWeight(i, 0.0f);
  const size_t n = static_cast<size_t>(count);
  Blender.inputs.resize(n);
  Blender.rawWeights.resize(n, 0.0f);
  Blender.activeWeights.resize(n, 0.0f);
  for (s32 i = current; i < count; ++i) {
    const CAnimationSetPtr& set = childSet();
    if (!set) {
      os::logf(ELL_ERROR, "the synchronized blender %s has no animations for child %d", Name.c_str(), i);
      // The slot stays null and the count is still reached. The loops over the children test for
      // null, so an empty slot is passed over.
      continue;
    }
    IColladaSceneNodeAnimatorPtr child = new CSceneNodeAnimatorSet(set);
    if (Binding) child->setBinding(Binding);
    Blender.inputs[static_cast<size_t>(i)] = child;
  }
  // Counted again because the list has changed; sampleChildrenInterval sizes its buffer from this
  // number.
  Blender.activeCount = Blender.countActiveWeights();
  updateTotalDuration();
  return true;
}

// The master's time as a fraction of its end: time 1.5 with end 6 gives 0.25. An end of 0 gives 0
// instead of dividing. The controller must exist, which run checks beforehand.
f32 CSceneNodeAnimatorSynchronizedBlender::masterPhase() const {
  const f32 end = Controller->getEnd();
  return end != 0.0f ? Controller->getCurrentTime() / end : 0.0f;
}

void CSceneNodeAnimatorSynchronizedBlender::sampleChildAt(size_t child, f32 time, CAnimationTarget& binding,
                                                          CAnimationValuesBuffer& buffer, u32 sample) {
  IColladaSceneNodeAnimator* animator = Blender.inputs[child].get();
  // A sample index past the buffer is ignored, so nothing is written outside it.
  if (!animator || sample >= buffer.getSampleCount()) return;
  animator->computeAnimationValuesAt(time, &binding, SAnimationSlot{&buffer, sample});
}

void CSceneNodeAnimatorSynchronizedBlender::sampleChild(size_t child, f32 phase, CAnimationTarget& binding,
                                                        CAnimationValuesBuffer& buffer, u32 sample) {
  const IColladaSceneNodeAnimator* animator = Blender.inputs[child].get();
  if (!animator || !animator->getTimelineController()) return;
  const ITimelineController& timeline = *animator->getTimelineController();
  const f32 start = timeline.getStart();
  // A phase of 0.25 on a clip running from 2 to 6 gives 2 + 4 * 0.25 = 3. Each child thus reaches
  // the end of its clip together with the master, whatever the clip's length.
  sampleChildAt(child, start + (timeline.getEnd() - start) * phase, binding, buffer, sample);
}

// Fills one sample per active child for the given master time. It does not move the timeline, so
// the caller advances it first.
void CSceneNodeAnimatorSynchronizedBlender::sampleChildren(f32 time, CAnimationTarget& binding,
                                                           CAnimationValuesBuffer& buffer) {
  CSyncModeScope mode(binding, CAnimationTarget::ES_PASS);
  const f32 end = Controller->getEnd();
  const f32 phase = end != 0.0f ? time / end : 0.0f;
  u32 k = 0;
  for (size_t i = 0; i < Blender.inputs.size(); ++i) {
    if (!CAnimationBlender::isActiveWeight(Blender.rawWeights[i])) continue;
    // k moves on for active children only. With the second of three children inactive, the third
    // one fills sample 1. An active child that cannot be sampled still uses up its place.
    sampleChild(i, phase, binding, buffer, k++);
  }
}

// Samples the active children at both ends of the frame, moves the master on by delta, and returns
// the samples used per child: 2 normally, 4 when the frame crosses the loop boundary. The old
// phase and the wrap test must be taken before the timeline moves.
u32 CSceneNodeAnimatorSynchronizedBlender::sampleChildrenInterval(f32 delta, CAnimationTarget& binding,
                                                                  CAnimationValuesBuffer& buffer) {
  f32 phaseOld = masterPhase();
  const bool wraps = Controller->isLooping() && Controller->wouldLeaveRange(delta);
  const u32 stride = wraps ? 4 : 2;
  const bool forward = Controller->getSpeed() >= 0.0f;
  buffer.resize(static_cast<u32>(Blender.activeCount) * stride);
  u32 k = 0;
  if (wraps) {
    // The part of the frame before the wrap: from the phase left to the
    // boundary crossed.
    for (size_t i = 0; i < Blender.inputs.size(); ++i) {
      if (!CAnimationBlender::isActiveWeight(Blender.rawWeights[i])) continue;
      // With end 4, time 3.5 and a forward step of 1, the part before the wrap runs from phase
      // 0.875 to 1, stored in places 3 and 2. The part after it runs from 0 to 0.125, stored in
      // places 1 and 0.
      sampleChild(i, forward ? 1.0f : 0.0f, binding, buffer, 4 * k + 2);
      sampleChild(i, phaseOld, binding, buffer, 4 * k + 3);
      ++k;
    }
  }
  advanceTimeline(delta);
  // After a wrap the second part starts where the loop is entered: at 0 when playing forward, at 1
  // when playing backward.
  if (wraps) phaseOld = forward ? 0.0f : 1.0f;
  const f32 phaseNew = masterPhase();
  // Events come from the first child alone, whatever its weight, with the master's phases
  // converted to times of that child's clip.
  const IColladaSceneNodeAnimator* first = Blender.inputs.empty() ? nullptr : Blender.inputs.front().get();
  if (first && first->getEventsManager() && first->getTimelineController()) {
    const ITimelineController& timeline = *first->getTimelineController();
    const f32 start = timeline.getStart();
    const f32 end = timeline.getEnd();
    const f32 length = end - start;
    first->getEventsManager()->dispatchLooped(length * phaseOld + start, length * phaseNew + start, start,
                                              end);
  }
  k = 0;
  for (size_t i = 0; i < Blender.inputs.size(); ++i) {
    if (!CAnimationBlender::isActiveWeight(Blender.rawWeights[i])) continue;
    sampleChild(i, phaseNew, binding, buffer, k * stride);
    sampleChild(i, phaseOld, binding, buffer, k * stride + 1);
    ++k;
  }
  return stride;
}

// Writes each active child's movement over the frame into the buffer, for the tracks of the motion
// mask only. The target's mask is narrowed for the sampling and put back at the end. The timeline
// advances exactly once on either path.
void CSceneNodeAnimatorSynchronizedBlender::accumulateRelativeMotion(f32 delta, CAnimationTarget& binding,
                                                                     CAnimationValuesBuffer& buffer) {
  CSyncModeScope mode(binding, CAnimationTarget::ES_DELTA);
  const CTrackMaskPtr saved = binding.getMask();
  const CAnimationMotionState& motion = *binding.getMotionState();
  // A copy, so that narrowing it does not change the motion state's own mask.
  CTrackMaskPtr mask = new CTrackMask(*motion.getMask());
  if (saved && saved->getTrackCount() != 0 && !mask->intersect(*saved)) mask = nullptr;
  if (!mask || mask->isEmpty() || !binding.setMask(mask)) {
    // With no motion track to sample, sampleChildrenInterval is not called, so the master has to
    // be advanced here or the animation would stand still.
    advanceTimeline(delta);
    return;
  }
  CAnimationValuesBuffer samples(&binding);
  const u32 stride = sampleChildrenInterval(delta, binding, samples);
  const CAnimationSet& set = *binding.getAnimationSet();
  // Room for four values of 64 bytes, 256 in all; tracks with larger values are skipped below.
  alignas(16) u8 ordered[4 * kSyncScratchSize];
  for (const u16 t : binding.getCurrentList()) {
    if (t >= set.TrackCount || t >= binding.getTrackCount()) continue;
    if (!binding.getTarget(t) || !binding.isTrackEnabled(t)) continue;
    const CTrackHandler* handler = set.getTrackHandler(t);
    const u32 size = set.ValueSizes[t];
    if (!handler || size > kSyncScratchSize) continue;
    const u8 flag = motion.getFlag(t);
    for (s32 k = 0; k < Blender.activeCount; ++k) {
      const u8* values = samples.value(static_cast<u32>(k) * stride, t);
      u8* out = buffer.value(static_cast<u32>(k), t);
      if (!values || !out) continue;
      if (stride == 2) {
        handler->subtractMasked(values, 2, flag, out);
        continue;
      }
      // The samples are (reached, loop entry, boundary, left); the handler
      // reads the part before the wrap first: (boundary, left, reached,
      // loop entry).
      std::memcpy(ordered, values + 2 * size, 2 * size);
      // With 12-byte values, bytes 24 to 47 of the samples go to the front and bytes 0 to 23
      // follow from byte 24. This relies on one track's samples lying next to each other in the
      // buffer.
      std::memcpy(ordered + 2 * size, values, 2 * size);
      handler->subtractMasked(ordered, 4, flag, out);
    }
  }
  binding.setMask(saved);
}

// Moves the master first, by one of the two branches, because the children are then sampled at its
// new current time.
void CSceneNodeAnimatorSynchronizedBlender::evaluate(f32 delta, CAnimationTarget& binding,
                                                     CAnimationValuesBuffer& buffer) {
  if (binding.getMotionState())
    accumulateRelativeMotion(delta, binding, buffer);
  else
    advanceTimeline(delta);
  sampleChildren(Controller->getCurrentTime(), binding, buffer);
}

// Does one frame for both public entry points. It returns true when nothing was blended and false
// when a result was written. With a slot the result goes into that slot's buffer, without one it
// is applied to the target.
bool CSceneNodeAnimatorSynchronizedBlender::run(f32 delta, const CAnimationTargetPtr& binding,
                                                const SAnimationSlot* slot) {
  if (!binding || !binding->getAnimationSet() || !Controller) {
    os::logf(ELL_ERROR,
             "the synchronized blender %s evaluates without a target or a timeline: nothing blended",
             Name.c_str());
    return true;
  }
  onPrepare();
  // Counted after onPrepare, so weights changed there take effect in this frame. The count has to
  // match the active children the sampling loops visit, since it sizes the buffers.
  Blender.activeCount = Blender.countActiveWeights();
  if (Blender.activeCount == 0) {
    os::logf(ELL_ERROR, "%s", kSyncAllWeightsNull);
    // This return comes before evaluate, so the master timeline does not advance while no weight
    // is active.
    return true;
  }
  Blender.computeActiveWeights();
  CAnimationValuesBuffer buffer(binding);
  buffer.resize(static_cast<u32>(Blender.activeCount));
  evaluate(delta, *binding, buffer);
  if (slot)
    Blender.blendLayersInto(buffer, Blender.activeWeights.data(), *slot, *binding);
  else
    Blender.blendLayersAndApply(buffer, Blender.activeWeights.data(), *binding);
  return false;
}

void CSceneNodeAnimatorSynchronizedBlender::applyAnimationValues(f32 delta,
                                                                 const CAnimationTargetPtr& binding) {
  run(delta, binding, nullptr);
}

bool CSceneNodeAnimatorSynchronizedBlender::computeAnimationValues(f32 delta,
                                                                   const CAnimationTargetPtr& binding,
                                                                   const SAnimationSlot& slot) {
  // Rejected before run, because run tests only the slot pointer and not the buffer inside it.
  if (!slot.buffer) {
    os::logf(ELL_ERROR, "the synchronized blender %s computes without a buffer: nothing blended",
             Name.c_str());
    return true;
  }
  return run(delta, binding, &slot);
}

void CSceneNodeAnimatorSynchronizedBlender::getTrackValue(s32, f32, void*) {
  TBX_ASSERT_MSG(false, "Not implemented");
}

}  // namespace orvane::collada
