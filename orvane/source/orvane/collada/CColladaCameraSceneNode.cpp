// The collada camera: its settings read from the document's camera record.
#include "orvane/collada/CColladaCameraSceneNode.h"

#include <cmath>

#include "orvane/collada/SCollada.h"
#include "orvane/os.h"

namespace orvane::collada {
namespace {

// A camera value the record gives, or the reason it is refused.
const char* refusal(f32 value, bool positive) {
  // This test comes first because a NaN compares false with 0 and would slip through the range
  // test below.
  if (!std::isfinite(value)) return "not finite";
  if (positive && value <= 0.0f) return "not above 0";
  return nullptr;
}

core::vector3df readCameraDirection(const u8* at) {
  return core::vector3df(res::readF32(at), res::readF32(at + 4), res::readF32(at + 8));
}

// Only an exact zero vector is refused for its length; a very short one passes, and nothing is
// normalized here.
bool isUsableDirection(const core::vector3df& v) {
  return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z) &&
         (v.X != 0.0f || v.Y != 0.0f || v.Z != 0.0f);
}

}  // namespace

// Rebuilds the up vector and target from the record at each registration, turned by the node's
// absolute transformation, so the camera follows an animated or moved node. A target node takes
// precedence over the record's directions.
bool CColladaCameraSceneNode::onRegisterSceneNode(void* context) {
  // The constructor stores the record pointer even when its check fails, so the bounds are tested
  // again before any read.
  if (getTargetNode() || !mRecord || !mDatabase.getView().holds(mRecord, SCamera::kSize))
    return CTargetCameraSceneNode::onRegisterSceneNode(context);
  const core::matrix4& absolute = getAbsoluteTransformation();
  core::vector3df up = readCameraDirection(mRecord + SCamera::kUpDirection);
  if (isUsableDirection(up)) {
    absolute.rotateVect(up);
    setUpVector(up);
  }
  core::vector3df view = readCameraDirection(mRecord + SCamera::kViewDirection);
  if (!isUsableDirection(view)) return CTargetCameraSceneNode::onRegisterSceneNode(context);
  absolute.rotateVect(view);
  const core::vector3df position = getAbsolutePosition();
  // The target's distance grows with the largest coordinate, since a short offset would be lost to
  // float rounding far from the origin. Position (3, -250, 40) gives t = 250; (0.2, 0, 0) gives 1.
  f32 t = std::fmax(std::fabs(position.X), std::fmax(std::fabs(position.Y), std::fabs(position.Z)));
  // Negated so that a NaN also becomes 1.
  if (!(t >= 1.0f)) t = 1.0f;
  setTarget(absolute.getTranslation() + view * t);
  // Calls CCameraSceneNode directly, passing over CTargetCameraSceneNode's version, as the target
  // is already set.
  return CCameraSceneNode::onRegisterSceneNode(context);
}

CColladaCameraSceneNode::CColladaCameraSceneNode(const CColladaDatabase& database, const u8* camera)
    : CTargetCameraSceneNode(nullptr, core::vector3df(0.0f, 0.0f, 0.0f), 0),
      mDatabase(database),
      mRecord(camera) {
  const res::view view = mDatabase.getView();
  if (!camera || !view.holds(camera, SCamera::kSize)) {
    os::log("CColladaCameraSceneNode: no camera record, default settings kept", ELL_ERROR);
    return;
  }
  mUID = view.text(camera + SCamera::kId);
  // A starting up vector; a usable up direction in the record replaces it at registration.
  switch (mDatabase.getUpAxis()) {
    case 0:
      setUpVector(core::vector3df(1.0f, 0.0f, 0.0f));
      break;
    case 1:
      setUpVector(core::vector3df(0.0f, 1.0f, 0.0f));
      break;
    case 2:
      setUpVector(core::vector3df(0.0f, 0.0f, 1.0f));
      break;
    default:
      break;
  }

  // A document's values never reach the projection unchecked: a NaN there
  // would poison every matrix made from it.
  const char* id = getUID();
  auto refuse = [id](const char* what, f32 value, const char* why) {
    os::logf(ELL_ERROR, "CColladaCameraSceneNode %s: %s %g is %s, the default is kept", id, what, value, why);
  };
  const f32 fovOrSize = res::readF32(camera + SCamera::kFovOrSize);
  // Any projection value other than 0 is orthographic, and that mode stays even if the size is
  // refused.
  const bool perspective = res::read32(camera + SCamera::kProjection) == 0;
  if (!perspective) setOrthogonal(true);
  if (const char* why = refusal(fovOrSize, false))
    refuse(perspective ? "field of view" : "orthographic size", fovOrSize, why);
  else if (perspective)
    setFOV(fovOrSize);
  else
    setOrthoHalfHeight(fovOrSize);
  const f32 aspect = res::readF32(camera + SCamera::kAspect);
  if (const char* why = refusal(aspect, true)) {
    refuse("aspect ratio", aspect, why);
  } else {
    mRecordAspect = aspect;
    setAspectRatio(aspect);
  }
  const f32 zNear = res::readF32(camera + SCamera::kNear);
  if (const char* why = refusal(zNear, true))
    refuse("near plane", zNear, why);
  else
    setNearValue(zNear);
  const f32 zFar = res::readF32(camera + SCamera::kFar);
  if (const char* why = refusal(zFar, false))
    refuse("far plane", zFar, why);
  else if (zFar <= getNearValue())
    refuse("far plane", zFar, "not beyond the near plane");
  else
    setFarValue(zFar);
}

CColladaCameraSceneNode::~CColladaCameraSceneNode() = default;

void CColladaCameraSceneNode::onSceneManagerChanged() {
  CTargetCameraSceneNode::onSceneManagerChanged();
  // Applied after the base call so that the record's ratio has the last word; a refused ratio is
  // never stored in mRecordAspect.
  if (mRecordAspect > 0.0f) setAspectRatio(mRecordAspect);
}

}  // namespace orvane::collada
