/*
 * Plays the current clip of an animation set on a binding. A request moves the timeline, which
 * dispatches events, then loads the key block for the time reached and walks the binding's current
 * track list, writing each value onto its target or into a caller's buffer slot. Tracks that the
 * apply table marks with a mode get their change since the last position from a separate delta
 * step. Clip selection sets the binding row, the controller's range and the events manager that
 * the later steps rely on. Key cursors and the held block carry over between calls, so even a
 * query for one value changes the animator's state.
 */
#include "orvane/collada/CSceneNodeAnimatorSet.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "orvane/CLanFactory.h"
#include "orvane/collada/CTrackApplierTable.h"
#include "orvane/collada/CTrackHandler.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

// Track values are at most this many bytes: the scratch value of a pass.
constexpr u32 kScratchSize = 64;

// Sets the binding's state for a scope and restores it on every way out.
class CStateScope {
 public:
  CStateScope(CAnimationTarget& binding, s32 state) : Binding(binding), Saved(binding.State) {
    binding.State = state;
  }
  ~CStateScope() { Binding.State = Saved; }
  CStateScope(const CStateScope&) = delete;
  CStateScope& operator=(const CStateScope&) = delete;

 private:
  CAnimationTarget& Binding;
  s32 Saved;
};

// Callers skip the track on false, since a larger value would overrun the scratch buffer on their
// stack.
bool fitsScratch(u32 size) {
  TBX_ASSERT_MSG(size <= kScratchSize, "a track value of %u bytes", size);
  return size <= kScratchSize;
}

}  // namespace

// What the keys of a pass were found to be.
struct CSceneNodeAnimatorSet::SKeys {
  const u8* data = nullptr;  // the block's key data table
  STrackSampleCache cache{};
  bool shared = false;  // one key search for every track
  // With shared set, tracks read this key, or blend it with the next one by factor when
  // interpolate is set.
  s32 key = 0;
  f32 factor = 0.0f;
  bool interpolate = false;
};

// Whether the event track's keys, lists and texts lie in the document: the
// events manager reads them unchecked.
bool eventTrackFits(const res::view& view, const u8* track) {
  if (!view.holds(track, SEventTrack::kEventLists + 8)) return false;
  const u32 encoding = res::read32(track + SEventTrack::kEncoding);
  const u32 keySize = encoding == SEventTrack::ENCODING_FRAMES_8       ? 1
                      : encoding == SEventTrack::ENCODING_FRAMES_16    ? 2
                      : encoding == SEventTrack::ENCODING_MILLISECONDS ? 4
                                                                       : 0;
  // Other encodings have no keys the manager reads.
  if (keySize == 0) return true;
  const u32 keys = res::read32(track + SEventTrack::kKeys);
  // The count that arrayOf grants must equal the stored one; a difference means that the table
  // does not fit in the document.
  if (view.arrayOf(track + SEventTrack::kKeys, keySize).count != keys) return false;
  const res::array lists = view.arrayOf(track + SEventTrack::kEventLists, 8);
  if (lists.count != res::read32(track + SEventTrack::kEventLists)) return false;
  for (u32 k = 0; k < lists.count; ++k) {
    const u8* list = lists.at(k, 8);
    const res::array entries = view.arrayOf(list, SEventTrack::kEntrySize);
    if (entries.count != res::read32(list)) return false;
    for (u32 e = 0; e < entries.count; ++e)
      if (!view.text(entries.at(e, SEventTrack::kEntrySize))) return false;
  }
  return true;
}

// Wraps the time into the range, start included and end excluded. With a range of 10 to 14, time
// 21 leaves a rest of 3 and becomes 13; time 9 leaves -1, is raised to 3 and also becomes 13; time
// 14 becomes 10.
void CLoopingTimelineController::setTime(f32 time) {
  const f32 start = getStart();
  const f32 length = getEnd() - start;
  // Written as a negation so that a NaN length is caught along with an empty or reversed range;
  // fmod by zero would give NaN.
  if (!(length > 0.0f) || !std::isfinite(time)) {
    CTimelineController::setTime(0.0f);
    return;
  }
  f32 rest = std::fmod(time - start, length);
  if (rest < 0.0f) rest += length;
  // -tiny + length rounds to length.
  if (rest >= length) rest = 0.0f;
  CTimelineController::setTime(start + rest);
}

void CAnimationValuesBuffer::resize(u32 samples) {
  // An unchanged count keeps the storage and its values as they are, without a return to neutral.
  if (samples == SampleCount) return;
  Storage.reset();
  SampleCount = samples;
  // The product is taken in 64 bits so that it cannot wrap before the test against the 32-bit
  // limit. A size of zero or one over the limit leaves the buffer without storage, though
  // SampleCount already holds the request.
  const u64 bytes = static_cast<u64>(Binding->SampleSize) * samples;
  if (bytes == 0 || bytes > 0xFFFFFFFFu) return;
  Storage.reset(static_cast<u32>(bytes));
  if (!Storage.get()) return;
  // Samples a pass leaves unwritten (absent or disabled tracks) hold the
  // neutral value, never what the block held before.
  const CAnimationSet& set = *Binding->getAnimationSet();
  for (s32 t = 0; t < set.TrackCount; ++t)
    for (u32 s = 0; s < samples; ++s) set.getTrackHandler(t)->getNeutralValue(value(s, t));
}

CSceneNodeAnimatorSet::CSceneNodeAnimatorSet(const CColladaDatabase& database)
    : AnimationSet(new CAnimationSet) {
  AnimationSet->addAnimationLibrary(database);
  AnimationSet->compile();
  // Comes after compile, because the key cursors are sized from the set's track count.
  initialise();
}

CSceneNodeAnimatorSet::CSceneNodeAnimatorSet(const CAnimationSetPtr& set) : AnimationSet(set) {
  initialise();
}

CSceneNodeAnimatorSet::~CSceneNodeAnimatorSet() {
  if (CurrentBlock.block)
    if (CColladaAnimationStreamingManager* manager = CColladaAnimationStreamingManager::getInst())
      manager->releaseHolder(CurrentBlock);
}

void CSceneNodeAnimatorSet::initialise() {
  // Entry 0 also serves clips whose tracks share key times.
  KeyCursors.assign(static_cast<size_t>(std::max(1, AnimationSet->TrackCount)), 0);
  // Also selects the current clip when the set has any, so the animator is ready to play once
  // constructed.
  setTimelineController(CLanFactory::getInstance()->createTimelineController());
}

// An empty result covers a clip without a header, without segments, or with a table that does not
// fit; callers treat the three alike.
res::array CSceneNodeAnimatorSet::clipSegments() const {
  const u8* header = clipHeader();
  if (!header) return {};
  const CColladaDatabase& database = AnimationSet->Libraries[static_cast<size_t>(CurrentClip)];
  const res::array segments = database.getView().arrayOf(header + SAnimationClipHeader::kSegments, STimelineClip::kSize);
  // A table that does not lie in the document is no table.
  return segments.count == res::read32(header + SAnimationClipHeader::kSegments) ? segments : res::array{};
}

bool CSceneNodeAnimatorSet::sharesKeyTimes() const {
  const u8* header = clipHeader();
  return header && res::read32(header + SAnimationClipHeader::kSharedKeyTimes) != 0;
}

void CSceneNodeAnimatorSet::setTimelineController(const ITimelineControllerPtr& controller) {
  Controller = controller ? controller : ITimelineControllerPtr(new CLoopingTimelineController);
  // The clip is selected again because range, segment table and duration live in, or come from,
  // the controller just replaced.
  if (AnimationSet->getClipCount() > 0) setCurrentClip(CurrentClip);
}

// Returns false, with nothing changed, for an index outside the set or when there is no
// controller. A clip without usable events is still selected and gives true.
bool CSceneNodeAnimatorSet::setCurrentClip(s32 index) {
  const CAnimationSet& set = *AnimationSet;
  const bool inside = index >= 0 && index < set.getClipCount();
  TBX_ASSERT_MSG(inside, "clip %d outside the %d clips of the animation set", index, set.getClipCount());
  TBX_ASSERT_MSG(Controller, "the animator %s has no timeline controller", Name.c_str());
  if (!inside || !Controller) return false;
  // Bindings holds one row of TrackCount entries per clip: with 20 tracks, clip 2 starts at entry
  // 40 and its track 5 is entry 45.
  BindingBase = set.TrackCount * index;
  CurrentClip = index;
  // Lets the warning about unreadable shared times appear once for each selection instead of on
  // each pass.
  SharedTimesUnreadableLogged = false;
  const u8* header = clipHeader();
  ClipFlag = header ? res::read32(header + SAnimationClipHeader::kFlags) & 1u : 0u;
  const size_t clip = static_cast<size_t>(index);
  const CColladaDatabase& database = set.Libraries[clip];
  // A streamed clip's controller plays its segments; any other gets the
  // clip's range.
  auto* timeline = dynamic_cast<CTimelineController*>(Controller.get());
  const res::array segments = clipSegments();
  if (!timeline || segments.count == 0 ||
      !timeline->setClipTable(header + SAnimationClipHeader::kSegments, database.getView(), true)) {
    // A segment table left by the clip before must be dropped, or the controller would go on
    // playing it instead of the range set next.
    if (timeline && timeline->hasSegmentTable()) timeline->setClipTable(nullptr, res::view());
    Controller->setRange(clip < set.StartTimes.size() ? set.StartTimes[clip] : 0.0f,
                         clip < set.EndTimes.size() ? set.EndTimes[clip] : 0.0f, true);
  }
  // Read back from the controller, since the range may have come from its segments.
  Duration = Controller->getEnd() - Controller->getStart();
  const u8* events = header ? database.getView().reference(header + SAnimationClipHeader::kEvents,
                                                           SEventTrack::kEventLists + 8)
                            : nullptr;
  // The manager reads the track unchecked, so one that fails the check gets no manager and the
  // clip plays without events.
  if (!events || !eventTrackFits(database.getView(), events)) {
    EventsManager = nullptr;
    return true;
  }
  // Selecting the clip whose track is already loaded restarts its events without building a new
  // manager.
  if (EventsManager && EventsManager->getTrack() == events)
    EventsManager->reset();
  else
    // The file holds the track: the manager keeps it loaded.
    EventsManager = new CEventsManager(events, database.getResFile().get());
  // A new manager does not know the callback kept here, so it is handed over after each selection.
  if (EventsCallback) EventsManager->setEventsCallback(EventsCallback, EventsUserData);
  return true;
}

// Returns the key data for a time, or null when there is no manager, clip, block or complete first
// table entry. The pointer leads into the block held by CurrentBlock, so a later call that changes
// the block can end its life.
const u8* CSceneNodeAnimatorSet::getAnimationBlock(f32 time) {
  CColladaAnimationStreamingManager* manager = CColladaAnimationStreamingManager::getInst();
  TBX_ASSERT_MSG(manager, "no animation streaming manager");
  if (!manager || AnimationSet->getClipCount() == 0) return nullptr;
  const CColladaDatabase& database = AnimationSet->Libraries[static_cast<size_t>(CurrentClip)];
  f32 at = std::isfinite(time) ? time : 0.0f;
  // The bounds are the largest f32 magnitudes below 2^31, so the cast to s32 further down stays in
  // range.
  at = std::clamp(at, -2147483520.0f, 2147483520.0f);
  // A clip without segments is its own one segment; a time inside the
  // controller's current segment keeps it without a search.
  const u8* segment = clipHeader();
  const res::array segments = clipSegments();
  if (segments.count != 0) {
    const s32 current = Controller ? Controller->getClip() : 0;
    // A controller index outside the table falls back to segment 0, which the time test below then
    // corrects if needed.
    segment = segments.at(current >= 0 && static_cast<u32>(current) < segments.count ? static_cast<u32>(current) : 0,
                          STimelineClip::kSize);
    if (at < static_cast<f32>(res::readS32(segment + STimelineClip::kStart)) ||
        at > static_cast<f32>(res::readS32(segment + STimelineClip::kEnd)))
      segment = segments.at(findSegment(segments.first, segments.count, std::trunc(at)), STimelineClip::kSize);
  }
  if (segment) {
    const f32 start = static_cast<f32>(res::readS32(segment + STimelineClip::kStart));
    const f32 end = static_cast<f32>(res::readS32(segment + STimelineClip::kEnd));
    // std::clamp needs its lower bound first, hence the min and max for a segment stored with
    // start after end. In a segment from 0 to 100, time 130 asks for 100.
    at = std::clamp(at, std::min(start, end), std::max(start, end));
  }
  manager->updateHolder({&database, segment, static_cast<s32>(at)}, CurrentBlock);
  if (!CurrentBlock.block) return nullptr;
  // The key data begins with its table; channels read its first entry.
  const res::span data = CurrentBlock.block->getData();
  if (data.begin == data.end) return nullptr;
  // The view is confined to the block's own bytes, so a block too short for one key source gives
  // null.
  const res::view within(&data, 1);
  return within.arrayOf(data.begin, SKeySource::kSize).first;
}

// Prepares the key data for one pass and, when the clip's tracks share key times, does the key
// search once for them all. A false result goes with a null keys.data, which pass tests for
// itself: animated tracks are then skipped while constant ones are still written.
bool CSceneNodeAnimatorSet::setUpKeys(f32 time, SKeys& keys) {
  keys.data = getAnimationBlock(time);
  const bool shares = sharesKeyTimes();
  keys.cache.enabled = shares;
  // Without shared times there is nothing to search here; each track finds its own keys during the
  // pass.
  if (!keys.data || !shares) return keys.data != nullptr;
  keys.shared = true;
  const res::array channels =
      CAnimationSet::getChannels(AnimationSet->Libraries[static_cast<size_t>(CurrentClip)]);
  if (channels.count == 0) return true;
  // The block checked the key sources of the channels with a handler only:
  // the times of a first channel without one may lie anywhere.
  const u8* reference = channels.at(0, SAnimationChannel::kSize);
  if (!runtimeSlot<CTrackHandler>(reference + SAnimationChannel::kHandler)) {
    if (!SharedTimesUnreadableLogged) {
      const char* file = AnimationSet->Libraries[static_cast<size_t>(CurrentClip)].getFileName();
      os::logf(
          ELL_WARNING,
          "Animation clip %d of \"%s\" plays no keys: its tracks share the key times of a channel that is "
          "not animated",
          CurrentClip, file ? file : "");
      SharedTimesUnreadableLogged = true;
    }
    keys.data = nullptr;
    keys.shared = false;
    return false;
  }
  STrack first;
  first.channel = reference;
  first.keySources = keys.data;
  first.cache = &keys.cache;
  // The first channel's times stand for those of the whole clip, and cursor 0 carries the key
  // found from pass to pass.
  const bool between = findKeyCached(first, time, &keys.key, &keys.factor, KeyCursors[0]);
  keys.interpolate = between && InterpolationMode != EI_NONE;
  // Snapping takes the nearer key when the time is close to it: a factor of 0.1 uses the key
  // itself, 0.9 the next key, and 0.5 still blends the two.
  if (keys.interpolate && InterpolationMode == EI_SNAP) {
    if (keys.factor < 0.25f) {
      keys.factor = 0.0f;
      keys.interpolate = false;
    } else if (keys.factor > 0.75f) {
      ++keys.key;
      keys.factor = 0.0f;
      keys.interpolate = false;
    }
  }
  KeyCursors[0] = keys.key;
  return true;
}

// Evaluates each enabled track of the current list that has a target. Compute writes into the
// slot, which must then be given; Apply writes onto the targets and takes a null slot.
void CSceneNodeAnimatorSet::pass(EPass kind, f32 time, CAnimationTarget& binding,
                                 const SAnimationSlot* slot) {
  const CAnimationSet& set = *AnimationSet;
  SKeys keys;
  setUpKeys(time, keys);
  const bool shares = sharesKeyTimes();
  const bool interpolate = InterpolationMode != EI_NONE;
  // The table counts in the ES_PASS state alone. The delta step switches to ES_DELTA so that its
  // sampling passes do not skip the very tracks it is after.
  const CTrackApplierTable* table =
      binding.State == CAnimationTarget::ES_PASS ? binding.getApplyTable().get() : nullptr;
  // A table made for other tracks has nothing to say about these.
  if (table && table->getTrackCount() != binding.getTrackCount()) table = nullptr;
  alignas(16) u8 scratch[kScratchSize];
  for (const u16 t : binding.getCurrentList()) {
    if (t >= set.TrackCount || t >= binding.getTrackCount()) continue;
    void* target = binding.getTarget(t);
    if (!target || !binding.isTrackEnabled(t)) continue;
    // BindingBase picks the row of the current clip and t the entry within it.
    const SAnimationBinding& bound = set.Bindings[static_cast<size_t>(BindingBase) + t];
    if (bound.Kind == SAnimationBinding::EK_NONE || !bound.Handler) continue;
    const TrackApplier applier = table ? table->getApplier(t) : nullptr;
    // Tracks applied with their change get it from the delta step.
    if (applier && table->getMode(t) != 0) continue;
    if (!fitsScratch(set.ValueSizes[t])) continue;
    const STrackTargetBinding* param = &binding.getTargetParam(t);
    u8* out = nullptr;
    if (kind == EPass::Compute) {
      out = slot->buffer->value(slot->index, t);
      if (!out) continue;
    } else if (applier) {
      // A custom applier needs the finished value, so it is built in scratch first and handed over
      // at the end of the loop. With neither slot nor applier, out stays null and the handler
      // writes to the target itself.
      out = scratch;
    }
    const CTrackHandler& handler = *bound.Handler;
    // A constant track carries its value in the binding and needs no key block.
    if (bound.Kind == SAnimationBinding::EK_CONSTANT) {
      if (out)
        std::memcpy(out, bound.Data, set.ValueSizes[t]);
      else
        handler.applyValue(bound.Data, target, param);
    } else {
      // Without key data the track keeps its value.
      if (!keys.data) continue;
      STrack track;
      track.channel = static_cast<const u8*>(bound.Data);
      track.keySources = keys.data;
      track.cache = &keys.cache;
      if (keys.shared) {
        if (out && keys.interpolate)
          handler.interpolateKeys(track, keys.key, keys.key + 1, keys.factor, out);
        else if (out)
          handler.getKeyValue(track, keys.key, out);
        else if (keys.interpolate)
          handler.applyInterpolatedKeys(track, keys.key, keys.key + 1, keys.factor, target, param);
        else
          handler.applyKeyValue(track, keys.key, target, param);
      } else {
        // The cursor is passed by address, so the position the handler leaves there serves as the
        // hint for the next pass.
        int* hint = &KeyCursors[shares ? 0 : t];
        if (out)
          handler.sampleWithHint(track, time, out, hint, interpolate);
        else
          handler.sampleAndApplyWithHint(track, time, target, param, hint, interpolate);
      }
    }
    if (applier && kind == EPass::Apply)
      applier(set.getTrackHandler(t), target, param, 0, scratch, table->Extra);
  }
}

// Normally one pass at the given time. With CombineMode 1 and a clear clip flag, the slot gets the
// difference between the value at the clip's start and the one at the time instead.
void CSceneNodeAnimatorSet::computePass(f32 time, CAnimationTarget& binding, const SAnimationSlot& slot) {
  if (CombineMode != 1 || ClipFlag != 0) {
    pass(EPass::Compute, time, binding, &slot);
    return;
  }
  CombineMode = 0;
  CAnimationValuesBuffer pair(&binding);
  pair.resize(2);
  const SAnimationSlot reference{&pair, 0};
  const SAnimationSlot requested{&pair, 1};
  pass(EPass::Compute, Controller->getStart(), binding, &reference);
  pass(EPass::Compute, time, binding, &requested);
  CombineMode = 1;
  const CAnimationSet& set = *AnimationSet;
  for (const u16 t : binding.getCurrentList()) {
    if (t >= set.TrackCount || !binding.getTarget(t) || !binding.isTrackEnabled(t)) continue;
    if (set.Bindings[static_cast<size_t>(BindingBase) + t].Kind == SAnimationBinding::EK_NONE) continue;
    // The two samples of a track lie next to each other, so one pointer gives getDelta both: the
    // start first, then the requested time.
    u8* samples = pair.value(0, t);
    u8* out = slot.buffer->value(slot.index, t);
    if (samples && out) set.getTrackHandler(t)->getDelta(samples, out);
  }
}

// Works out how far the tracks of the delta mask moved, then applies that change or writes it to
// the slot. Apply and Compute move the timeline themselves and ignore previous; Between uses the
// two times given and leaves the timeline alone. The binding must have an apply table, which the
// callers check.
void CSceneNodeAnimatorSet::deltaStep(EDelta variant, f32 previous, f32 time, CAnimationTarget& binding,
                                      const SAnimationSlot* slot) {
  const CTrackApplierTable& table = *binding.getApplyTable();
  CStateScope state(binding, CAnimationTarget::ES_DELTA);
  const CTrackMaskPtr saved = binding.getMask();
  // A delta mask for other tracks than the binding's is reported and
  // skipped, as is an empty one; the timeline still moves.
  const bool fits = table.getDeltaMask()->getTrackCount() == static_cast<u32>(binding.getTrackCount());
  TBX_ASSERT_MSG(fits, "a delta mask of %u tracks for a binding of %d", table.getDeltaMask()->getTrackCount(),
                 binding.getTrackCount());
  CTrackMaskPtr mask = fits ? new CTrackMask(*table.getDeltaMask()) : nullptr;
  // Intersecting with the binding's own mask keeps a restricted binding restricted during the
  // delta.
  if (mask && saved && !mask->intersect(*saved)) mask = nullptr;
  if (!mask || mask->isEmpty() || !binding.setMask(mask)) {
    if (variant != EDelta::Between) advanceTimeline(time);
    return;
  }
  // Samples in pairs: the position reached, then the position left.
  CAnimationValuesBuffer samples(&binding);
  std::vector<f32> times;
  if (variant == EDelta::Between) {
    times = {time, previous};
  } else {
    // Must be read before the timeline moves, or the position left would be lost.
    const f32 before = Controller->getCurrentTime();
    const bool forward = Controller->getSpeed() > 0.0f;
    advanceTimeline(time);
    const f32 now = Controller->getCurrentTime();
    const f32 start = Controller->getStart();
    const f32 end = Controller->getEnd();
    // A looping timeline that ends up behind its direction of play has wrapped, and the move is
    // split in two. In a range of 0 to 100 played forward from 90 to 5, the times are 100, 90, 5,
    // 0: the pairs cover 10 and 5, not a jump back by 85.
    if (Controller->isLooping() && (forward ? now < before : now > before))
      times = {forward ? end : start, before, now, forward ? start : end};
    else
      times = {now, before};
  }
  // One sample per time: two for a plain move, four for a wrapped one.
  samples.resize(static_cast<u32>(times.size()));
  for (u32 s = 0; s < times.size(); ++s) {
    const SAnimationSlot sample{&samples, s};
    pass(EPass::Compute, times[s], binding, &sample);
  }
  const CAnimationSet& set = *AnimationSet;
  alignas(16) u8 scratch[kScratchSize];
  for (const u16 t : binding.getCurrentList()) {
    if (t >= set.TrackCount || t >= binding.getTrackCount()) continue;
    void* target = binding.getTarget(t);
    if (!target || !binding.isTrackEnabled(t)) continue;
    if (set.Bindings[static_cast<size_t>(BindingBase) + t].Kind == SAnimationBinding::EK_NONE) continue;
    if (!fitsScratch(set.ValueSizes[t])) continue;
    const CTrackHandler* handler = set.getTrackHandler(t);
    const u8 mode = table.getMode(t);
    // Points at the track's first sample; the others follow it directly, which is how
    // subtractMasked reads all the pairs.
    const u8* values = samples.value(0, t);
    if (!values) continue;
    if (variant == EDelta::Apply) {
      const TrackApplier applier = table.getApplier(t);
      if (!applier) continue;
      handler->subtractMasked(values, static_cast<int>(times.size()), mode, scratch);
      // The applier receives a change here, not a value, and the nonzero modes are the ones that
      // pass leaves to this step.
      applier(handler, target, &binding.getTargetParam(t), mode, scratch, table.Extra);
    } else if (u8* out = slot->buffer->value(slot->index, t)) {
      handler->subtractMasked(values, static_cast<int>(times.size()), mode, out);
    }
  }
  // Whoever else took the mask meanwhile keeps it; the binding gets its own
  // back.
  binding.setMask(saved);
}

// Moves the controller and sends the events between the old and the new position. The new position
// is read back because the controller may have wrapped the time, and start and end let the
// dispatch follow such a wrap.
void CSceneNodeAnimatorSet::advanceTimeline(f32 time) {
  TBX_ASSERT_MSG(Controller, "the animator %s has no timeline controller", Name.c_str());
  if (!Controller) return;
  const f32 before = Controller->getCurrentTime();
  Controller->setTime(time);
  if (EventsManager)
    EventsManager->dispatchLooped(before, Controller->getCurrentTime(), Controller->getStart(),
                                  Controller->getEnd());
}

void CSceneNodeAnimatorSet::applyAnimation(f32 time, const CAnimationTargetPtr& binding) {
  TBX_ASSERT_MSG(binding, "the animator %s applies without a binding", Name.c_str());
  if (!binding) return;
  // This is the entry for a whole frame; applyAnimationValues skips the reset, so a caller that
  // has done it goes there directly.
  binding->reset();
  applyAnimationValues(time, binding);
}

void CSceneNodeAnimatorSet::applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) {
  TBX_ASSERT_MSG(binding, "the animator %s applies without a binding", Name.c_str());
  if (!binding || !Controller) return;
  // A set without tracks still moves its timeline for its events.
  if (AnimationSet->TrackCount == 0 && !EventsManager) return;
  CStateScope state(*binding, CAnimationTarget::ES_PASS);
  // One branch or the other moves the timeline, so it advances once per call; a second move would
  // dispatch events over again.
  if (binding->getApplyTable())
    deltaStep(EDelta::Apply, 0.0f, time, *binding, nullptr);
  else
    advanceTimeline(time);
  // Uses the controller's time and not the argument, which may lie outside the clip before
  // wrapping.
  pass(EPass::Apply, Controller->getCurrentTime(), *binding, nullptr);
}

// Moves the timeline like the apply path but writes to the slot. The false result tells a blender
// to go on with its other children, and it is also given when nothing could be computed.
bool CSceneNodeAnimatorSet::computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                                                   const SAnimationSlot& slot) {
  TBX_ASSERT_MSG(binding && slot.buffer, "the animator %s computes without a binding or a buffer",
                 Name.c_str());
  if (!binding || !slot.buffer || !Controller) return false;
  if (AnimationSet->TrackCount == 0 && !EventsManager) return false;
  CStateScope state(*binding, CAnimationTarget::ES_PASS);
  if (binding->getApplyTable())
    deltaStep(EDelta::Compute, 0.0f, time, *binding, &slot);
  else
    advanceTimeline(time);
  // Runs after the delta step, when the state is ES_PASS again, so that pass leaves the tracks
  // with a mode to the delta.
  computePass(Controller->getCurrentTime(), *binding, slot);
  return false;
}

// Samples at the time exactly as given: the timeline stays where it is, no events are sent and no
// delta is taken. The binding keeps whatever state the caller set.
bool CSceneNodeAnimatorSet::computeAnimationValuesAt(f32 time, const CAnimationTargetPtr& binding,
                                                     const SAnimationSlot& slot) {
  TBX_ASSERT_MSG(binding && slot.buffer, "the animator %s computes without a binding or a buffer",
                 Name.c_str());
  if (!binding || !slot.buffer || !Controller) return false;
  computePass(time, *binding, slot);
  return false;
}

// Gives the change from previous to time for the tracks the apply table marks, and the value at
// time for the rest, without moving the timeline or sending events.
bool CSceneNodeAnimatorSet::computeAnimationValuesBetween(f32 previous, f32 time,
                                                          const CAnimationTargetPtr& binding,
                                                          const SAnimationSlot& slot) {
  TBX_ASSERT_MSG(binding && slot.buffer, "the animator %s computes without a binding or a buffer",
                 Name.c_str());
  if (!binding || !slot.buffer) return false;
  CStateScope state(*binding, CAnimationTarget::ES_PASS);
  if (binding->getApplyTable()) deltaStep(EDelta::Between, previous, time, *binding, &slot);
  computePass(time, *binding, slot);
  return false;
}

// Reads one track outside any pass; out must have room for that track's value size. The time is
// not wrapped into the clip, and a track without a binding leaves out unwritten.
void CSceneNodeAnimatorSet::getTrackValue(s32 track, f32 time, void* out) {
  const CAnimationSet& set = *AnimationSet;
  if (track < 0 || track >= set.TrackCount || !out) return;
  const SAnimationBinding& bound =
      set.Bindings[static_cast<size_t>(BindingBase) + static_cast<size_t>(track)];
  if (bound.Kind == SAnimationBinding::EK_CONSTANT) {
    std::memcpy(out, bound.Data, set.ValueSizes[static_cast<size_t>(track)]);
    return;
  }
  if (bound.Kind != SAnimationBinding::EK_ANIMATED || !bound.Handler) return;
  // Missing or refused key data: nothing is written.
  const u8* data = getAnimationBlock(time);
  if (!data) return;
  STrackSampleCache cache;
  // A single track has no others to share a key search with, so the sample cache stays off.
  cache.enabled = false;
  STrack channel;
  channel.channel = static_cast<const u8*>(bound.Data);
  channel.keySources = data;
  channel.cache = &cache;
  // Uses the same cursors as playback, so the query also moves the hint for the next pass.
  int* hint = &KeyCursors[sharesKeyTimes() ? 0 : static_cast<size_t>(track)];
  bound.Handler->sampleWithHint(channel, time, out, hint, InterpolationMode != EI_NONE);
}

}  // namespace orvane::collada
