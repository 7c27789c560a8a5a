// The in-app debugger's view of the collada animators attached to scene
// roots: animators register when they attach and unregister when they
// detach or die. Absent unless the debugger installs one.
#pragma once

namespace orvane::collada {

class CRootSceneNode;
class IColladaSceneNodeAnimator;

class IAnimatorSceneService {
 public:
  virtual ~IAnimatorSceneService() = default;
  virtual void registerAnimator(IColladaSceneNodeAnimator* animator, CRootSceneNode* root) = 0;
  virtual void unregisterAnimator(IColladaSceneNodeAnimator* animator) = 0;
};

// Null while none is installed. The service is not owned.
IAnimatorSceneService* getAnimatorSceneService();
void setAnimatorSceneService(IAnimatorSceneService* service);

}  // namespace orvane::collada
