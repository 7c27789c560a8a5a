/*
 * Evaluates an inner animator once per frame of the bound target and serves the result to whoever
 * asks again in that frame. The values sit in a one-sample buffer made at the first attachment;
 * refresh fills it, and the compute and apply paths then copy from it. Frames are told apart by
 * the target's AnimateCount, so a second request in one frame costs a copy even if its time
 * differs.
 */
#include "orvane/collada/CSceneNodeAnimatorCache.h"

#include <cstring>

#include "orvane/os.h"

namespace orvane::collada {
namespace {

// Puts the target into the given state for a scope; the destructor restores the old one on early
// returns too.
class CCacheModeScope {
 public:
  CCacheModeScope(CAnimationTarget& target, s32 mode) : Target(target), Saved(target.State) {
    target.State = mode;
  }
  ~CCacheModeScope() { Target.State = Saved; }
  CCacheModeScope(const CCacheModeScope&) = delete;
  CCacheModeScope& operator=(const CCacheModeScope&) = delete;

 private:
  CAnimationTarget& Target;
  s32 Saved;
};

}  // namespace

CSceneNodeAnimatorCache::~CSceneNodeAnimatorCache() {
  // The buffer was built on the target, so it goes while BoundTarget still holds that target.
  Cache.reset();
  Animator = nullptr;
  BoundTarget = nullptr;
}

void CSceneNodeAnimatorCache::onAttach(CRootSceneNode* root, const CAnimationTargetPtr& target) {
  if (!target) {
    os::logf(ELL_ERROR, "the caching animator %s was attached without a target: nothing attached",
             Name.c_str());
    return;
  }
  CSceneNodeAnimatorSet::onAttach(root, target);
  BoundTarget = target;
  if (!Cache) {
    Cache = std::make_unique<CAnimationValuesBuffer>(target);
    Cache->resize(1);
  }
  if (Animator) Animator->onAttach(root, target);
}

void CSceneNodeAnimatorCache::onDetach(CRootSceneNode* root, const CAnimationTargetPtr& target) {
  CSceneNodeAnimatorSet::onDetach(root, target);
  BoundTarget = nullptr;
}

// The target must be the very object bound at attachment, because the cached values are laid out
// for it.
bool CSceneNodeAnimatorCache::usable(const CAnimationTargetPtr& target) const {
  if (!Cache || !target || target != BoundTarget) {
    os::logf(ELL_ERROR,
             "the caching animator %s serves its bound target only, after attachment: nothing written",
             Name.c_str());
    return false;
  }
  return true;
}

bool CSceneNodeAnimatorCache::refresh(f32 time, CAnimationTarget& target) {
  // Evaluating turns away a nested request made while the inner animator runs, which would
  // otherwise recurse. Filled covers the first frame, when LastFrame says nothing yet.
  if (!Animator || Evaluating || (Filled && target.AnimateCount == LastFrame)) return false;
  LastFrame = target.AnimateCount;
  Filled = true;
  Evaluating = true;
  // The inner animator fills every track, whoever restricts this frame.
  const CTrackMaskPtr saved = target.getMask();
  target.setMask(nullptr);
  const bool stopped = Animator->computeAnimationValues(time, &target, SAnimationSlot{Cache.get(), 0});
  target.setMask(saved);
  Evaluating = false;
  return stopped;
}

bool CSceneNodeAnimatorCache::computeAnimationValues(f32 time, const CAnimationTargetPtr& target,
                                                     const SAnimationSlot& slot) {
  if (!usable(target) || !slot.buffer) return true;
  if (refresh(time, *target)) return true;
  const CAnimationSet& set = *target->getAnimationSet();
  // Read after refresh, which has put the caller's mask back, so the copy covers just the tracks
  // the caller wants.
  const std::vector<u16>& list = target->getCurrentList();
  if (slot.buffer->getSampleCount() == 1 && Cache->getSampleCount() == 1) {
    // Both buffers lay the tracks end to end: each run of tracks adjacent
    // in the list and in storage is one copy, the runs found once a frame
    // for the consumers of one list.
    const u8* from = Cache->value(0, 0);
    u8* to = slot.buffer->value(0, 0);
    if (!from || !to) return false;
    // The runs hold for one list in one frame: a new frame, a refreshed target, or another list
    // address or length has them rebuilt.
    if (!RunsValid || RunsFrame != LastFrame || RunsRefresh != target->getRefreshCount() ||
        RunsList != list.data() || RunsLength != list.size()) {
      Runs.clear();
      size_t i = 0;
      while (i < list.size()) {
        const u16 first = list[i++];
        if (first >= set.TrackCount || !target->getTarget(first)) continue;
        const u32 begin = set.ValueOffsets[first];
        u32 end = begin + set.ValueSizes[first];
        // For tracks at bytes 8 to 20, 20 to 24 and 40 to 44, the first two merge into the run 8
        // to 24 and the third starts its own. A track without a target ends the run, so its bytes
        // in the output are not touched.
        while (i < list.size() && list[i] < set.TrackCount && set.ValueOffsets[list[i]] == end &&
               target->getTarget(list[i]))
          end += set.ValueSizes[list[i++]];
        Runs.emplace_back(begin, end);
      }
      RunsFrame = LastFrame;
      RunsRefresh = target->getRefreshCount();
      RunsList = list.data();
      RunsLength = list.size();
      RunsValid = true;
    }
    for (const auto& [begin, end] : Runs) std::memcpy(to + begin, from + begin, end - begin);
    return false;
  }
  // With more samples in a buffer the two layouts differ, so each track is copied to its place in
  // the requested sample.
  for (const u16 t : list) {
    if (t >= set.TrackCount || !target->getTarget(t)) continue;
    const u8* cached = Cache->value(0, t);
    u8* out = slot.buffer->value(slot.index, t);
    if (cached && out) std::memcpy(out, cached, set.ValueSizes[t]);
  }
  return false;
}

void CSceneNodeAnimatorCache::applyAnimationValues(f32 time, const CAnimationTargetPtr& target) {
  if (!usable(target)) return;
  CCacheModeScope mode(*target, CAnimationTarget::ES_PASS);
  if (refresh(time, *target)) return;
  const CAnimationSet& set = *target->getAnimationSet();
  for (const u16 t : target->getCurrentList()) {
    if (t >= set.TrackCount) continue;
    void* object = target->getTarget(t);
    const CTrackHandler* handler = set.getTrackHandler(t);
    const u8* cached = Cache->value(0, t);
    // The cached value goes onto the object through the track's own handler, with no key search.
    if (object && handler && cached) handler->applyValue(cached, object, &target->getTargetParam(t));
  }
}

}  // namespace orvane::collada
