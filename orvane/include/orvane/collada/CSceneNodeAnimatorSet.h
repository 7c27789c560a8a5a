// The animator that plays the clips of an animation set on the objects of a
// scene: the current clip with its range on the timeline controller, its
// events, the key cursors, the animation block of the time evaluated, and
// the passes that apply track values to their targets or compute them into
// values buffers, with the change of values handed to custom appliers.
#pragma once

#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CColladaAnimationStreamingManager.h"
#include "orvane/collada/CTimelineController.h"
#include "orvane/collada/IColladaSceneNodeAnimator.h"
#include "orvane/core/processBuffer.h"

namespace orvane::collada {

// Whether an event track's keys, event lists and texts lie in the view: the
// events manager reads them unchecked.
bool eventTrackFits(const res::view& view, const u8* track);

// The controller an animator falls back to: going to a time wraps it into
// the range [start, end), from the start; an empty range gives 0.
class CLoopingTimelineController : public CTimelineController {
 public:
  CLoopingTimelineController() { setLooping(true); }
  void setTime(f32 time) override;

 protected:
  ~CLoopingTimelineController() override = default;
};

// Samples of every track of a binding, track-major: the values of track t
// start at SampleCount * offset(t), sample s at that + s * size(t).
class CAnimationValuesBuffer {
 public:
  explicit CAnimationValuesBuffer(const CAnimationTargetPtr& binding) : Binding(binding) {}
  virtual ~CAnimationValuesBuffer() = default;
  CAnimationValuesBuffer(const CAnimationValuesBuffer&) = delete;
  CAnimationValuesBuffer& operator=(const CAnimationValuesBuffer&) = delete;

  // A new size takes a new block of the thread's process buffer, every
  // sample of every track at the track handler's neutral value.
  void resize(u32 samples);
  u32 getSampleCount() const { return SampleCount; }
  // Null without storage. Inline: blends and passes ask for it per track.
  u8* value(u32 sample, s32 track) const {
    if (!Storage.get()) return nullptr;
    const CAnimationSet& set = *Binding->getAnimationSet();
    const size_t t = static_cast<size_t>(track);
    return static_cast<u8*>(Storage.get()) + static_cast<size_t>(SampleCount) * set.ValueOffsets[t] +
           static_cast<size_t>(sample) * set.ValueSizes[t];
  }

 private:
  CAnimationTargetPtr Binding;
  core::SProcessBufferPtr Storage;
  u32 SampleCount = 0;
};

class CSceneNodeAnimatorSet : public IColladaSceneNodeAnimator {
 public:
  // A new set of the document's clip, compiled.
  explicit CSceneNodeAnimatorSet(const CColladaDatabase& database);
  explicit CSceneNodeAnimatorSet(const CAnimationSetPtr& set);
  ~CSceneNodeAnimatorSet() override;

  const CAnimationSetPtr& getAnimationSet() const override { return AnimationSet; }
  // A null controller installs a looping one; the current clip is selected
  // again so the controller takes its range.
  void setTimelineController(const ITimelineControllerPtr& controller) override;
  // Goes to the time on the controller and fires the events of the span
  // played.
  void advanceTimeline(f32 time) override;

  void applyAnimation(f32 time, const CAnimationTargetPtr& binding) override;
  void applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) override;
  bool computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                              const SAnimationSlot& slot) override;
  // The values at `time` without moving the timeline; tracks applied with
  // their change get the change since `previous`.
  // The current clip's values at the time into the slot, over the binding's
  // list as the caller's state selects it.
  bool computeAnimationValuesAt(f32 time, const CAnimationTargetPtr& binding,
                                const SAnimationSlot& slot) override;
  bool computeAnimationValuesBetween(f32 previous, f32 time, const CAnimationTargetPtr& binding,
                                     const SAnimationSlot& slot);
  void getTrackValue(s32 track, f32 time, void* out) override;

  // An index outside the clips is reported and refused: the clip stays.
  bool setCurrentClip(s32 index);
  s32 getCurrentClip() const { return CurrentClip; }
  s32 getBindingBase() const { return BindingBase; }
  // The key data table (its first entry) of the animation block that covers
  // the time in the current clip; null when there is none.
  const u8* getAnimationBlock(f32 time);
  // The block of the last time evaluated; null before the first.
  const CAnimationBlock* getCurrentBlock() const { return CurrentBlock.block; }
  const std::vector<s32>& getKeyCursors() const { return KeyCursors; }
  // 1: compute passes give each value combined with the value at the
  // reference time of the clip (its start).
  void setCombineMode(u32 mode) { CombineMode = mode; }
  u32 getCombineMode() const { return CombineMode; }

 private:
  enum class EPass { Apply, Compute };
  struct SKeys;

  void initialise();
  const u8* clipHeader() const { return AnimationSet->getClipHeader(CurrentClip); }
  bool sharesKeyTimes() const;
  // The current clip's segment records (none for a clip in one piece).
  res::array clipSegments() const;
  // One pass over the binding's current list at the time; `slot` for compute.
  void pass(EPass kind, f32 time, CAnimationTarget& binding, const SAnimationSlot* slot);
  // A compute pass, or the combining pass when combining is on.
  void computePass(f32 time, CAnimationTarget& binding, const SAnimationSlot& slot);
  enum class EDelta { Apply, Compute, Between };
  void deltaStep(EDelta variant, f32 previous, f32 time, CAnimationTarget& binding,
                 const SAnimationSlot* slot);
  bool setUpKeys(f32 time, SKeys& keys);

  CAnimationSetPtr AnimationSet;
  std::vector<s32> KeyCursors;
  s32 BindingBase = 0;
  s32 CurrentClip = 0;
  u32 CombineMode = 0;
  u32 ClipFlag = 0;
  // Whether the current clip was told to share key times it cannot read.
  bool SharedTimesUnreadableLogged = false;
  SAnimationBlockHolder CurrentBlock;
};

using CSceneNodeAnimatorSetPtr = boost::intrusive_ptr<CSceneNodeAnimatorSet>;

}  // namespace orvane::collada
