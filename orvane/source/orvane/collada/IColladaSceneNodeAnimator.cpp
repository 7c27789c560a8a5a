#include "orvane/collada/IColladaSceneNodeAnimator.h"

#include <cstdio>

#include "orvane/collada/CRootSceneNode.h"
#include "orvane/core/profilerCategories.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada {

IColladaSceneNodeAnimator::IColladaSceneNodeAnimator() {
  // "0x" and up to 16 hexadecimal digits of a 64-bit address, and the end.
  char name[2 + 16 + 1];
  std::snprintf(name, sizeof name, "0x%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
  Name = name;
}

void IColladaSceneNodeAnimator::animateNode(scene::ISceneNode* node, f32 time) {
  (void)node;
  tbx::debugger::ProfilerScope scope("[Orvane] IColladaSceneNodeAnimator : animateNode", nullptr,
                                     SceneAnimationCategory());
  TBX_ASSERT_MSG(Binding, "the animator %s animates without a binding", Name.c_str());
  if (!Binding) return;
  ++Binding->AnimateCount;
  updateAnimation(time, Binding);
}

void IColladaSceneNodeAnimator::advanceTimeline(f32 time) {
  TBX_ASSERT_MSG(Controller, "the animator %s has no timeline controller", Name.c_str());
  if (Controller) Controller->setTime(time);
}

void IColladaSceneNodeAnimator::onAttachedToNode(scene::ISceneNode* node) {
  if (auto* root = dynamic_cast<CRootSceneNode*>(node))
    setBinding(new CAnimationTarget(root, getAnimationSet()));
}

int IColladaSceneNodeAnimator::updateAnimation(f32 time, const CAnimationTargetPtr& binding) {
  applyAnimation(time, binding);
  return 0;
}

void IColladaSceneNodeAnimator::setEventsManager(const CEventsManagerPtr& manager) {
  EventsManager = manager;
  if (manager) {
    EventsCallback = manager->getEventsCallback();
    EventsUserData = manager->getEventsUserData();
  }
}

void IColladaSceneNodeAnimator::setEventsCallback(scene::EventCallback callback, void* userData) {
  EventsCallback = callback;
  EventsUserData = userData;
  if (EventsManager) EventsManager->setEventsCallback(callback, userData);
}

}  // namespace orvane::collada
