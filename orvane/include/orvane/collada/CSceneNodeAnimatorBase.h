// The base of the engine's scene-node animators: the timeline controller
// that keeps the animator's time, the clip operations forwarded to it, and
// the attachment to a scene's root (nothing here).
#pragma once

#include "orvane/collada/ITimelineController.h"
#include "orvane/scene/ISceneNodeAnimator.h"

namespace orvane::collada {

class CSceneNodeAnimatorBase : public scene::ISceneNodeAnimator {
 public:
  // Takes a reference on the controller and lets the previous one go; null
  // leaves the animator without a controller.
  virtual void setTimelineController(const ITimelineControllerPtr& controller) { Controller = controller; }
  const ITimelineControllerPtr& getTimelineController() const { return Controller; }

  // Forwarded to the controller; without one: reported, -1.
  s32 setClipByName(const char* name);
  s32 setClip(s32 index);
  s32 findClip(const char* name) const;

  virtual void attachToRoot(scene::ISceneNode* node) { (void)node; }
  virtual void detachFromRoot(scene::ISceneNode* node) { (void)node; }

 protected:
  ~CSceneNodeAnimatorBase() override = default;

  ITimelineControllerPtr Controller;
};

}  // namespace orvane::collada
