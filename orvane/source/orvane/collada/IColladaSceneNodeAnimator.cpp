/*
 * Ties an animator to a collada root node and drives its animation from there. Attaching builds a
 * binding between the root and the animation set, installs a callback on the root and registers
 * the animator with a global service; detaching runs the detach hook and unregisters it.
 * animateNode then passes the time and the binding through updateAnimation to applyAnimation. The
 * event callback is held both here and in the events manager, and the two setters keep them in
 * step.
 */
#include "orvane/collada/IColladaSceneNodeAnimator.h"

#include <cstdio>

#include "orvane/collada/CRootSceneNode.h"
#include "orvane/collada/IAnimatorSceneService.h"
#include "orvane/core/profilerCategories.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"
#include "tbx/debugger/profiler.h"

namespace orvane::collada {

IColladaSceneNodeAnimator::IColladaSceneNodeAnimator() {
  // "0x" and up to 16 hexadecimal digits of a 64-bit address, and the end.
  char name[2 + 16 + 1];
  std::snprintf(name, sizeof name, "0x%08lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
  Name = name;
}

// The node argument is ignored: what gets animated is decided by the binding made in attachToRoot.
void IColladaSceneNodeAnimator::animateNode(scene::ISceneNode* node, f32 time) {
  (void)node;
  tbx::debugger::ProfilerScope scope("[Orvane] IColladaSceneNodeAnimator : animateNode", nullptr,
                                     SceneAnimationCategory());
  TBX_ASSERT_MSG(Binding, "the animator %s animates without a binding", Name.c_str());
  if (!Binding) return;
  ++Binding->AnimateCount;
  updateAnimation(time, Binding);
}

IColladaSceneNodeAnimator::~IColladaSceneNodeAnimator() {
  // The service was given a raw pointer to this animator, so it has to drop it before the object
  // is gone.
  if (IAnimatorSceneService* service = getAnimatorSceneService()) service->unregisterAnimator(this);
  Binding = nullptr;
}

void IColladaSceneNodeAnimator::advanceTimeline(f32 delta) {
  if (!Controller) {
    os::logf(ELL_ERROR, "the animator %s has no timeline controller: its timeline stays", Name.c_str());
    return;
  }
  Controller->update(delta);
}

void IColladaSceneNodeAnimator::onAttachedToNode(scene::ISceneNode* node) {
  // Nodes of other types are passed over silently here, while attachToRoot itself logs an error
  // for them.
  if (dynamic_cast<CRootSceneNode*>(node)) attachToRoot(node);
}

void IColladaSceneNodeAnimator::onDetachedFromNode(scene::ISceneNode* node) {
  if (dynamic_cast<CRootSceneNode*>(node)) detachFromRoot(node);
}

void IColladaSceneNodeAnimator::attachToRoot(scene::ISceneNode* node) {
  auto* root = dynamic_cast<CRootSceneNode*>(node);
  if (!root) {
    os::logf(ELL_ERROR, "the animator %s attaches to collada roots only: not attached", Name.c_str());
    return;
  }
  if (!getAnimationSet()) {
    os::logf(ELL_ERROR, "the animator %s has no animation set to bind: not attached", Name.c_str());
    return;
  }
  // Both checks come first, so a refused attach leaves the binding and the root's callback
  // untouched. The binding must exist before onAttach, which receives it.
  setBinding(new CAnimationTarget(root, getAnimationSet(), this));
  onAttach(root, Binding);
  root->setAnimationCallback(new CRootAnimationCallback(root, this));
  if (IAnimatorSceneService* service = getAnimatorSceneService()) service->registerAnimator(this, root);
}

void IColladaSceneNodeAnimator::detachFromRoot(scene::ISceneNode* node) {
  auto* root = dynamic_cast<CRootSceneNode*>(node);
  if (!root) {
    os::logf(ELL_ERROR, "the animator %s detaches from collada roots only", Name.c_str());
    return;
  }
  // The hook runs while the animator is still registered and the binding is still set.
  onDetach(root, Binding);
  if (IAnimatorSceneService* service = getAnimatorSceneService()) service->unregisterAnimator(this);
}

void IColladaSceneNodeAnimator::onAttach(CRootSceneNode*, const CAnimationTargetPtr& target) {
  TBX_ASSERT_MSG(target, "the animator %s attached without a target", Name.c_str());
}

void IColladaSceneNodeAnimator::onDetach(CRootSceneNode*, const CAnimationTargetPtr& target) {
  TBX_ASSERT_MSG(target, "the animator %s detached without a target", Name.c_str());
}

namespace {
// Not owned, and null until a service is set, so callers test the result before using it.
IAnimatorSceneService* gAnimatorSceneService = nullptr;
}  // namespace

IAnimatorSceneService* getAnimatorSceneService() { return gAnimatorSceneService; }
void setAnimatorSceneService(IAnimatorSceneService* service) { gAnimatorSceneService = service; }

int IColladaSceneNodeAnimator::updateAnimation(f32 time, const CAnimationTargetPtr& binding) {
  applyAnimation(time, binding);
  return 0;
}

void IColladaSceneNodeAnimator::setEventsManager(const CEventsManagerPtr& manager) {
  EventsManager = manager;
  // A manager's callback replaces one set earlier on the animator; a null manager leaves the
  // current callback in place.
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
