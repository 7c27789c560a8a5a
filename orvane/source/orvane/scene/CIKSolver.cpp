// The IK chain description: the default joints of chain type 1 and the axis
// limits a document sets on them.
#include "orvane/scene/CIKSolver.h"

#include <algorithm>

#include "orvane/core/orvaneMath.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::scene {
namespace {

// Both pairs of angles start equal: MinAngle and MaxAngle keep the joint's own range, while
// minAngleLimit and maxAngleLimit are the pair that setAxisAngleLimits later narrows.
CIKSolver::axisInfo Axis(f32 x, f32 y, f32 z, bool active, f32 minAngle, f32 maxAngle) {
  CIKSolver::axisInfo info;
  info.Axis = core::vector3df(x, y, z);
  info.IsActive = active;
  info.MinAngle = info.minAngleLimit = minAngle;
  info.MaxAngle = info.maxAngleLimit = maxAngle;
  return info;
}

}  // namespace

CIKSolver::CIKSolver(const std::string& name, s32 type) : mName(name), mType(type) {
  TBX_ASSERT(getBoneCount() > 0);
  if (type == 1) {
    constexpr f32 pi = core::PI;
    const jointInfo free = {
        {Axis(1, 0, 0, true, -pi, pi), Axis(0, 1, 0, true, -pi, pi), Axis(0, 0, 1, true, -pi, pi)}};
    // The middle joint bends one way about Y only, like an elbow or a knee.
    const jointInfo hinge = {
        {Axis(0, 1, 0, true, 0.0f, pi), Axis(0, 1, 0, false, -pi, pi), Axis(0, 0, 1, false, -pi, pi)}};
    // The order matters, since setAxisAngleLimits indexes this list: joint 1 is the hinge, and its
    // axes 1 and 2 are inactive, so limits for them are refused.
    Joints = {free, hinge, free};
  }
  TBX_ASSERT((int)Joints.size() == getBoneCount());
}

// Returns false with the joint unchanged when an index is out of range or the axis is inactive.
bool CIKSolver::setAxisAngleLimits(u32 joint, u32 axis, const core::vector3df& direction, bool flag,
                                   f32 minAngleLimit, f32 maxAngleLimit) {
  if (joint >= Joints.size() || axis >= 3) {
    os::logf(ELL_ERROR, "CIKSolver %s: joint %u axis %u is out of range, no limits set", mName.c_str(), joint,
             axis);
    return false;
  }
  axisInfo& info = Joints[joint].Axes[axis];
  TBX_ASSERT_MSG(info.IsActive, "axisInfo.IsActive");
  if (!info.IsActive) return false;
  info.Axis = direction;
  // A zero direction is stored as it is, without being normalized.
  if (direction.getLengthSQ() != 0.0f) info.Axis.normalize();
  info.Flag = flag;
  TBX_ASSERT_MSG(minAngleLimit >= -core::PI && minAngleLimit <= core::PI,
                 "minAngleLimit >= -tbx::PI && minAngleLimit <= tbx::PI");
  // Clamping against MinAngle, not the previous limit, lets a later call widen the range again. On
  // the hinge's axis 0, a request of -1 to 2 becomes 0 to 2.
  info.minAngleLimit = std::max(minAngleLimit, info.MinAngle);
  TBX_ASSERT_MSG(maxAngleLimit >= -core::PI && maxAngleLimit <= core::PI,
                 "maxAngleLimit >= -tbx::PI && maxAngleLimit <= tbx::PI");
  info.maxAngleLimit = std::min(maxAngleLimit, info.MaxAngle);
  return true;
}

}  // namespace orvane::scene
