// The description of an inverse-kinematics chain as a document gives it: the
// chain type, and per joint three rotation axes, each with an active flag, a
// per-axis option and the angle range the joint may turn through. Only the
// description is kept; nothing here turns a goal into joint rotations.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {

class CIKSolver : public IReferenceCounted {
 public:
  struct axisInfo {
    core::vector3df Axis;
    bool IsActive = false;
    bool Flag = false;
    // The axis range and the effective limits inside it, in radians.
    f32 MinAngle = 0.0f;
    f32 MaxAngle = 0.0f;
    f32 minAngleLimit = 0.0f;
    f32 maxAngleLimit = 0.0f;
  };
  struct jointInfo {
    axisInfo Axes[3];
  };

  // Type 1 (the only chain type defined) has three default joints; another
  // type has none and is reported.
  CIKSolver(const std::string& name, s32 type);

  // 3 for type 1, 0 for any other type.
  s32 getBoneCount() const { return mType == 1 ? 3 : 0; }
  s32 getType() const { return mType; }
  const std::string& getName() const { return mName; }
  u32 getJointCount() const { return static_cast<u32>(Joints.size()); }
  // Null for a joint or axis out of range.
  const axisInfo* getAxisInfo(u32 joint, u32 axis) const {
    return joint < Joints.size() && axis < 3 ? &Joints[joint].Axes[axis] : nullptr;
  }

  // Sets the axis direction (normalised unless zero), the option and the
  // limits, each limit kept inside the axis range; limits outside [-pi, pi]
  // are reported. An inactive axis is reported and left as it was. Joint and
  // axis come from documents: out of range they are refused with an error
  // line (false) and nothing changes.
  bool setAxisAngleLimits(u32 joint, u32 axis, const core::vector3df& direction, bool flag, f32 minAngleLimit,
                          f32 maxAngleLimit);

  std::vector<jointInfo> Joints;

 protected:
  ~CIKSolver() override = default;

 private:
  std::string mName;
  // Released with the solver; nothing in the engine sets it.
  boost::intrusive_ptr<IReferenceCounted> mReference;
  s32 mType;
};

using CIKSolverPtr = boost::intrusive_ptr<CIKSolver>;

}  // namespace orvane::scene
