// The in-app debugger's view of the collada animators attached to scene
// roots: animators register when they attach and unregister when they
// detach or die. Absent unless the debugger installs one.
#pragma once

namespace orvane::scene {
class ISceneNode;
}

namespace orvane::collada {

class CRootSceneNode;
class IColladaSceneNodeAnimator;

class IAnimatorSceneService {
 public:
  virtual ~IAnimatorSceneService() = default;
  virtual void registerAnimator(IColladaSceneNodeAnimator* animator, CRootSceneNode* root) = 0;
  virtual void unregisterAnimator(IColladaSceneNodeAnimator* animator) = 0;
  // A collada root goes away: every animator still registered for it leaves.
  virtual void unregisterNode(scene::ISceneNode* node) { (void)node; }
};

// Null while none is installed. The service is not owned.
IAnimatorSceneService* getAnimatorSceneService();
void setAnimatorSceneService(IAnimatorSceneService* service);

}  // namespace orvane::collada
