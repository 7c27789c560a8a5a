// The animators the collada factory builds (animator sets, blenders): named
// by their address, bound to the animation target of the objects they
// animate, stamped and updated once per frame through animateNode, with the
// evaluation entry points that blenders call on their inputs, and the events
// of the clip being played.
#pragma once

#include <string>

#include <boost/intrusive_ptr.hpp>

#include "orvane/collada/CAnimationSet.h"
#include "orvane/collada/CAnimationTarget.h"
#include "orvane/collada/CEventsManager.h"
#include "orvane/collada/CSceneNodeAnimatorBase.h"
#include "orvane/scene/IEventsManager.h"

namespace orvane::collada {

class CAnimationValuesBuffer;

// Where a computed sample goes: sample `index` of a values buffer.
struct SAnimationSlot {
  CAnimationValuesBuffer* buffer = nullptr;
  u32 index = 0;
};

class IColladaSceneNodeAnimator : public CSceneNodeAnimatorBase {
 public:
  // Interpolation modes.
  enum EInterpolation : s32 { EI_LINEAR = 0, EI_NONE = 1, EI_SNAP = 3 };

  IColladaSceneNodeAnimator();

  // Adds 1 to the binding's update stamp and updates the animation at the
  // time. Without a binding: reported, and nothing else happens.
  void animateNode(scene::ISceneNode* node, f32 time) override;
  // Goes to the time on the timeline controller.
  void advanceTimeline(f32 time) override;
  // On a collada root: binds the animator to the objects of the root's
  // scene (a new animation target).
  void onAttachedToNode(scene::ISceneNode* node) override;
  // The concrete animator's update: applies the animation at the time.
  virtual int updateAnimation(f32 time, const CAnimationTargetPtr& binding);

  virtual const CAnimationSetPtr& getAnimationSet() const = 0;
  virtual void setBinding(const CAnimationTargetPtr& binding) { Binding = binding; }
  const CAnimationTargetPtr& getBinding() const { return Binding; }
  virtual void applyAnimation(f32 time, const CAnimationTargetPtr& binding) = 0;
  virtual bool computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                                      const SAnimationSlot& slot) = 0;
  virtual void applyAnimationValues(f32 time, const CAnimationTargetPtr& binding) = 0;
  // Writes the track's value at the time into `out` (nothing for a track
  // the current clip lacks).
  virtual void getTrackValue(s32 track, f32 time, void* out) = 0;

  const std::string& getName() const { return Name; }
  void setInterpolationMode(s32 mode) { InterpolationMode = mode; }
  s32 getInterpolationMode() const { return InterpolationMode; }
  virtual f32 getDuration() const { return Duration; }

  const CEventsManagerPtr& getEventsManager() const { return EventsManager; }
  // Also copies the manager's callback and user data into the animator.
  void setEventsManager(const CEventsManagerPtr& manager);
  // Given to the events manager, now and whenever the clip changes.
  void setEventsCallback(scene::EventCallback callback, void* userData);

 protected:
  ~IColladaSceneNodeAnimator() override = default;

  std::string Name;
  CAnimationTargetPtr Binding;
  s32 InterpolationMode = EI_LINEAR;
  f32 Duration = 0.0f;
  CEventsManagerPtr EventsManager;
  scene::EventCallback EventsCallback = nullptr;
  void* EventsUserData = nullptr;
};

using IColladaSceneNodeAnimatorPtr = boost::intrusive_ptr<IColladaSceneNodeAnimator>;

}  // namespace orvane::collada
