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
class CRootSceneNode;
class IColladaSceneNodeAnimator;

// What a root holds for the animator attached to it; it holds neither (the
// root holds it, and the root's animators hold the root's objects).
class CRootAnimationCallback : public IReferenceCounted {
 public:
  CRootAnimationCallback(CRootSceneNode* root, IColladaSceneNodeAnimator* animator)
      : Root(root), Animator(animator) {}
  CRootSceneNode* getRoot() const { return Root; }
  IColladaSceneNodeAnimator* getAnimator() const { return Animator; }

 private:
  CRootSceneNode* Root;
  IColladaSceneNodeAnimator* Animator;
};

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
  // Moves the timeline controller on by the delta (its update); without a
  // controller: reported, nothing moves.
  void advanceTimeline(f32 delta) override;
  // On a collada root: attachToRoot; other nodes are left alone.
  void onAttachedToNode(scene::ISceneNode* node) override;
  void onDetachedFromNode(scene::ISceneNode* node) override;
  // Binds the animator to the objects of the root's scene (a new animation
  // target, replacing the last), calls onAttach, installs the root's
  // animation callback and registers with the debugger's scene service.
  // A node that is not a collada root, or an animator without animation
  // set, is reported and nothing is attached.
  void attachToRoot(scene::ISceneNode* node) override;
  // onDetach, and the animator leaves the debugger's scene service.
  void detachFromRoot(scene::ISceneNode* node) override;
  // Hooks of the attachment; the target is set.
  virtual void onAttach(CRootSceneNode* root, const CAnimationTargetPtr& target);
  virtual void onDetach(CRootSceneNode* root, const CAnimationTargetPtr& target);
  // The concrete animator's update: applies the animation at the time.
  virtual int updateAnimation(f32 time, const CAnimationTargetPtr& binding);

  virtual const CAnimationSetPtr& getAnimationSet() const = 0;
  virtual void setBinding(const CAnimationTargetPtr& binding) { Binding = binding; }
  const CAnimationTargetPtr& getBinding() const { return Binding; }
  virtual void applyAnimation(f32 time, const CAnimationTargetPtr& binding) = 0;
  virtual bool computeAnimationValues(f32 time, const CAnimationTargetPtr& binding,
                                      const SAnimationSlot& slot) = 0;
  // The values at the time in the binding's current list, for a caller that
  // keeps the time itself: an animator set neither moves its timeline nor
  // fires events for it. Others compute as computeAnimationValues does.
  virtual bool computeAnimationValuesAt(f32 time, const CAnimationTargetPtr& binding,
                                        const SAnimationSlot& slot) {
    return computeAnimationValues(time, binding, slot);
  }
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
  // Leaves the debugger's scene service, then lets the target and the
  // controller go.
  ~IColladaSceneNodeAnimator() override;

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
