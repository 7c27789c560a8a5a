// The base of the engine's scene-node animators: the timeline controller
// that keeps the animator's time, and the clip operations forwarded to it.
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

  // Forwarded to the controller, which must be set.
  s32 setClipByName(const char* name) { return Controller->setClipByName(name); }
  s32 setClip(s32 index) { return Controller->setClip(index); }
  s32 findClip(const char* name) const { return Controller->getClipIndex(name); }

 protected:
  ~CSceneNodeAnimatorBase() override = default;

  ITimelineControllerPtr Controller;
};

}  // namespace orvane::collada
