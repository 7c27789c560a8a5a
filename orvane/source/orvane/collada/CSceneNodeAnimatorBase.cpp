/*
 * Passes clip selection and lookup on to the timeline controller, which owns the numbering of the
 * clips. Each request first checks that there is a controller; without one it logs the operation's
 * name and answers -1.
 */
#include "orvane/collada/CSceneNodeAnimatorBase.h"

#include "orvane/os.h"

namespace orvane::collada {
namespace {

bool hasControllerToAsk(const ITimelineControllerPtr& controller, const char* operation) {
  if (!controller) os::logf(ELL_ERROR, "%s: the animator has no timeline controller", operation);
  return controller != nullptr;
}

}  // namespace

s32 CSceneNodeAnimatorBase::setClipByName(const char* name) {
  return hasControllerToAsk(Controller, "setClipByName") ? Controller->setClipByName(name) : -1;
}

s32 CSceneNodeAnimatorBase::setClip(s32 index) {
  return hasControllerToAsk(Controller, "setClip") ? Controller->setClip(index) : -1;
}

s32 CSceneNodeAnimatorBase::findClip(const char* name) const {
  return hasControllerToAsk(Controller, "findClip") ? Controller->getClipIndex(name) : -1;
}

}  // namespace orvane::collada
