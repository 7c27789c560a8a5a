// The billboard node: its billboard data, its symmetric box and its turn
// towards the active camera.
#include "orvane/collada/CColladaBillboardSceneNode.h"

#include <algorithm>
#include <cmath>

#include "orvane/collada/SCollada.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"

namespace orvane::collada {
namespace {

const u8* billboardRecord(const CColladaDatabase& database, const u8* description) {
  const res::view view = database.getView();
  return description && view.holds(description, SNode::kSize)
             ? view.reference(description + SNode::kBillboard, SBillboard::kSize)
             : nullptr;
}

// The unit vector, or null for one of length 0.
core::vector3df unitOrZero(core::vector3df v) {
  const f32 length = v.getLength();
  return length > 0.0f ? v * (1.0f / length) : core::vector3df(0.0f, 0.0f, 0.0f);
}

}  // namespace

bool CColladaBillboardSceneNode::hasBillboardData(const CColladaDatabase& database, const u8* description) {
  return billboardRecord(database, description) != nullptr;
}

CColladaBillboardSceneNode::CColladaBillboardSceneNode(const CColladaDatabase& database,
                                                       const u8* description)
    : CColladaSceneNode(database, description) {
  if (const u8* record = billboardRecord(database, description)) {
    mKind = res::readS32(record + SBillboard::kKind);
    mFacing = res::readS32(record + SBillboard::kFacing);
    mAxis.set(res::readF32(record + SBillboard::kAxis), res::readF32(record + SBillboard::kAxis + 4),
              res::readF32(record + SBillboard::kAxis + 8));
  }
  raiseFlags(scene::ESNF_BOX_DIRTY);
}

CColladaBillboardSceneNode::~CColladaBillboardSceneNode() = default;

const core::aabbox3df& CColladaBillboardSceneNode::getBoundingBox() const {
  const core::aabbox3df& base = CColladaSceneNode::getBoundingBox();
  const f32 r = std::max(base.MinCorner.getLength(), base.MaxCorner.getLength());
  mLocalBox = core::aabbox3df(-r, -r, -r, r, r, r);
  if (mKind == SBillboard::EConstrained) {
    if (mAxis == core::vector3df(1.0f, 0.0f, 0.0f)) {
      mLocalBox.MinCorner.X = base.MinCorner.X;
      mLocalBox.MaxCorner.X = base.MaxCorner.X;
    } else if (mAxis == core::vector3df(0.0f, 1.0f, 0.0f)) {
      mLocalBox.MinCorner.Y = base.MinCorner.Y;
      mLocalBox.MaxCorner.Y = base.MaxCorner.Y;
    } else if (mAxis == core::vector3df(0.0f, 0.0f, 1.0f)) {
      mLocalBox.MinCorner.Z = base.MinCorner.Z;
      mLocalBox.MaxCorner.Z = base.MaxCorner.Z;
    }
  }
  return mLocalBox;
}

const core::aabbox3df& CColladaBillboardSceneNode::getTransformedBoundingBox() {
  if ((getFlags() & scene::ESNF_BOX_DIRTY) != 0) {
    m_transformedBoundingBox = getBoundingBox();
    if (getParent()) getParent()->getAbsoluteTransformation().transformBoxEx(m_transformedBoundingBox);
    dropFlags(scene::ESNF_BOX_DIRTY);
  }
  return m_transformedBoundingBox;
}

bool CColladaBillboardSceneNode::updateAbsoluteTransformation() {
  scene::CSceneManager* manager = getSceneManager();
  const scene::CCameraSceneNodePtr camera = manager ? manager->getActiveCamera() : nullptr;
  if (!camera) return CColladaSceneNode::updateAbsoluteTransformation();

  static const core::matrix4 identity;
  const core::matrix4& parent = getParent() ? getParent()->getAbsoluteTransformation() : identity;
  core::vector3df position = getPosition();
  parent.transformVect(position);
  const core::vector3df eye = camera->getAbsolutePosition();
  const core::matrix4& view = camera->getViewMatrix();
  // The camera's side, up and backward axes in world space (the rows of the
  // view matrix's rotation): the view looks along -Z, so its third axis
  // points from what it sees back towards the camera.
  const core::vector3df cameraSide(view[0], view[4], view[8]);
  const core::vector3df cameraUp(view[1], view[5], view[9]);
  const core::vector3df cameraBack(view[2], view[6], view[10]);

  core::vector3df side, up, forward;
  if (mKind == SBillboard::EConstrained) {
    // A turn about the axis by the angle between the node's own facing
    // (+Z) and the direction to the camera, both across the axis.
    const core::vector3df axis = unitOrZero(mAxis);
    const core::vector3df toEye = eye - position;
    const core::vector3df facing(0.0f, 0.0f, 1.0f);
    const core::vector3df a = unitOrZero(facing - axis * facing.dotProduct(axis));
    const core::vector3df b = unitOrZero(toEye - axis * toEye.dotProduct(axis));
    f32 angle = std::acos(std::clamp(a.dotProduct(b), -1.0f, 1.0f));
    if (a.crossProduct(b).dotProduct(axis) < 0.0f) angle = -angle;
    const f32 c = std::cos(angle), s = std::sin(angle), t = 1.0f - c;
    forward = core::vector3df(t * axis.X * axis.Z + s * axis.Y, t * axis.Y * axis.Z - s * axis.X,
                              t * axis.Z * axis.Z + c);
    side = core::vector3df(t * axis.X * axis.X + c, t * axis.X * axis.Y + s * axis.Z,
                           t * axis.X * axis.Z - s * axis.Y);
    up = unitOrZero(forward.crossProduct(side));
  } else if (mFacing == SBillboard::ECameraAxes) {
    // Facing the camera as its own frame does: a right-handed frame whose
    // third axis points back at the camera's plane.
    forward = unitOrZero(cameraBack);
    side = unitOrZero(cameraSide);
    up = unitOrZero(cameraUp);
  } else {
    forward = unitOrZero(eye - position);
    side = unitOrZero(cameraUp.crossProduct(forward));
    up = unitOrZero(forward.crossProduct(side));
  }
  const core::vector3df& scale = getScale();
  core::matrix4& a = m_absoluteTransformation;
  a.makeIdentity();
  const core::vector3df axes[3] = {side * scale.X, up * scale.Y, forward * scale.Z};
  for (u32 c = 0; c < 3; ++c) {
    a[4 * c] = axes[c].X;
    a[4 * c + 1] = axes[c].Y;
    a[4 * c + 2] = axes[c].Z;
  }
  a.setTranslation(position);
  dropFlags(scene::ESNF_ABSOLUTE_DIRTY | scene::ESNF_ABSOLUTE_IDENTITY);
  raiseFlags(scene::ESNF_BOX_DIRTY);
  return true;
}

}  // namespace orvane::collada
