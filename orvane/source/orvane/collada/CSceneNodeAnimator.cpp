// The COLLADA scene-node animator and its clip list.
#include "orvane/collada/CSceneNodeAnimator.h"

#include <cstring>

namespace orvane::collada {

s32 CAnimationClipList::addClip(const char* name, f32 start, f32 end) {
  Clips.push_back(SClip{name ? name : "", start, end});
  // The new clip goes last, so its index is the count after the insertion less one.
  return getClipCount() - 1;
}

// The pointer leads into the stored entry, so it is good no longer than that entry.
const char* CAnimationClipList::getClipName(s32 index) const {
  return valid(index) ? Clips[static_cast<size_t>(index)].name.c_str() : nullptr;
}

f32 CAnimationClipList::getClipStart(s32 index) const {
  return valid(index) ? Clips[static_cast<size_t>(index)].start : 0.0f;
}

f32 CAnimationClipList::getClipEnd(s32 index) const {
  return valid(index) ? Clips[static_cast<size_t>(index)].end : 0.0f;
}

f32 CAnimationClipList::getClipLength(s32 index) const {
  return valid(index) ? Clips[static_cast<size_t>(index)].end - Clips[static_cast<size_t>(index)].start : 0.0f;
}

// The comparison is exact and the first match wins, so of two clips with one name the earlier is
// found; a null name gives -1, as no match does.
s32 CAnimationClipList::getClipIndex(const char* name) const {
  if (!name) return -1;
  for (size_t i = 0; i < Clips.size(); ++i)
    if (Clips[i].name == name) return static_cast<s32>(i);
  return -1;
}

CSceneNodeAnimator::CSceneNodeAnimator(const CAnimationClipListPtr& clips) : Clips(clips) {}

// A null manager is still passed on to the clip list, but the callback and user data set before
// stay in place.
void CSceneNodeAnimator::setEventsManager(const scene::IEventsManagerPtr& manager) {
  EventsManager = manager;
  if (manager) {
    Callback = manager->getEventsCallback();
    UserData = manager->getEventsUserData();
  }
  if (Clips) Clips->setEventsManager(manager);
}

// A non-null manager set later replaces this pair with its own.
void CSceneNodeAnimator::setEventsCallback(scene::EventCallback callback, void* userData) {
  Callback = callback;
  UserData = userData;
  if (EventsManager) EventsManager->setEventsCallback(callback, userData);
}

void CSceneNodeAnimator::update(f32) { ++UpdateCount; }

void CSceneNodeAnimator::animateNode(scene::ISceneNode*, f32 time) { update(time); }

}  // namespace orvane::collada
