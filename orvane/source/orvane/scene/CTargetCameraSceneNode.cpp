// The target camera's aiming at each registration.
#include "orvane/scene/CTargetCameraSceneNode.h"

#include "orvane/core/quaternion.h"

namespace orvane::scene {

CTargetCameraSceneNode::CTargetCameraSceneNode(const ISceneNodePtr& target, const core::vector3df& position,
                                               s32 id)
    : CCameraSceneNode(id, position, core::vector3df(0.0f, 0.0f, 100.0f)), mTarget(target) {}

CTargetCameraSceneNode::~CTargetCameraSceneNode() = default;

bool CTargetCameraSceneNode::onRegisterSceneNode(void* context) {
  aim();
  return CCameraSceneNode::onRegisterSceneNode(context);
}

void CTargetCameraSceneNode::aim() {
  if (!mTarget) {
    const core::matrix4& own = getAbsoluteTransformation();
    setTarget(own.getTranslation() - own.getRow(2) * 100.0f);
    return;
  }
  const core::vector3df target = mTarget->getAbsolutePosition();
  setTarget(target);
  updateAbsoluteTransformation();
  // The difference taken as Euler angles: kept as the engine always did. The
  // view is built from the look-at point, so nothing drawn depends on it.
  setRotation(core::quaternion(target - getAbsolutePosition()));
}

}  // namespace orvane::scene
