// The COLLADA animator of a scene node with its clip list: the clips of the
// animator's document (name, start, end, length), the current clip and time,
// and the events manager that fires the clips' events.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/scene/IEventsManager.h"
#include "orvane/scene/ISceneNodeAnimator.h"

namespace orvane::scene {
class ISceneNode;
}

namespace orvane::collada {

// Times are in the clips' own unit (milliseconds for the documents this
// engine writes).
class CAnimationClipList : public IReferenceCounted {
 public:
  // Appends a clip; returns its index.
  s32 addClip(const char* name, f32 start, f32 end);

  s32 getClipCount() const { return static_cast<s32>(Clips.size()); }
  // Null for an index outside the list.
  const char* getClipName(s32 index) const;
  f32 getClipStart(s32 index) const;
  f32 getClipEnd(s32 index) const;
  f32 getClipLength(s32 index) const;
  // The first clip of that name, -1 when absent.
  s32 getClipIndex(const char* name) const;

  void setCurrentClip(s32 index) { CurrentClip = index; }
  s32 getCurrentClip() const { return CurrentClip; }
  void setCurrentTime(f32 time) { CurrentTime = time; }
  f32 getCurrentTime() const { return CurrentTime; }

  void setEventsManager(const scene::IEventsManagerPtr& manager) { EventsManager = manager; }
  const scene::IEventsManagerPtr& getEventsManager() const { return EventsManager; }

 private:
  struct SClip {
    std::string name;
    f32 start;
    f32 end;
  };
  bool valid(s32 index) const { return index >= 0 && index < getClipCount(); }

  std::vector<SClip> Clips;
  s32 CurrentClip = -1;
  f32 CurrentTime = 0.0f;
  scene::IEventsManagerPtr EventsManager;
};

using CAnimationClipListPtr = boost::intrusive_ptr<CAnimationClipList>;

class CSceneNodeAnimator : public scene::ISceneNodeAnimator {
 public:
  explicit CSceneNodeAnimator(const CAnimationClipListPtr& clips);

  // The node whose subtree the clips animate; null unbinds.
  void bind(scene::ISceneNode* node) { BoundNode = node; }
  scene::ISceneNode* getBoundNode() const { return BoundNode; }
  const CAnimationClipListPtr& getClipList() const { return Clips; }

  const scene::IEventsManagerPtr& getEventsManager() const { return EventsManager; }
  // Also copies the manager's callback and user data into the animator and
  // hands the manager on to the clip list.
  void setEventsManager(const scene::IEventsManagerPtr& manager);
  void setEventsCallback(scene::EventCallback callback, void* userData);

  // Evaluates the clip list's current clip at its current time; `time` is
  // added to it. Evaluating the tracks themselves needs the track-handler
  // family, which this engine build does not have: only the update count moves.
  void update(f32 time);
  u32 getUpdateCount() const { return UpdateCount; }

  void animateNode(scene::ISceneNode* node, f32 time) override;

 private:
  CAnimationClipListPtr Clips;
  scene::IEventsManagerPtr EventsManager;
  scene::EventCallback Callback = nullptr;
  void* UserData = nullptr;
  scene::ISceneNode* BoundNode = nullptr;
  u32 UpdateCount = 0;
};

using CSceneNodeAnimatorPtr = boost::intrusive_ptr<CSceneNodeAnimator>;

}  // namespace orvane::collada
