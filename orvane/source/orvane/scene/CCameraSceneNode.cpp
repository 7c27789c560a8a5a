// The camera: projections, the look-at view, the frustum, input forwarding
// and its attributes.
#include "orvane/scene/CCameraSceneNode.h"

#include <cmath>

#include "orvane/debugger/viewOptions.h"
#include "orvane/io/CAttributes.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/IRenderTarget.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

namespace {

// Catches the NaN and infinity that a division by a zero length, or bad attribute text, can leave
// in a vector.
bool isFinite(const core::vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

}  // namespace

// Takes the full vertical angle in radians and looks down -Z, mapping depth to -1..1. With near 1
// and far 3, m[10] is -2 and m[14] is -3: z = -1 gives -1 / 1 = -1, and z = -3 gives 3 / 3 = 1.
// The aspect must not be 0 and near and far must differ, since both are divided by.
core::matrix4 makePerspectiveProjection(f32 fovY, f32 aspect, f32 zNear, f32 zFar) {
  core::matrix4 m;
  m.makeZero();
  const f32 c = 1.0f / std::tan(fovY / 2.0f);
  m[0] = c / aspect;
  m[5] = c;
  m[10] = -(zNear + zFar) / (zFar - zNear);
  m[11] = -1.0f;
  m[14] = -2.0f * zNear * zFar / (zFar - zNear);
  return m;
}

// The limit of the matrix above as zFar grows without end: m[10] tends to -1 and m[14] to -2
// zNear. The near plane still maps to -1, and depth approaches 1 without reaching it.
core::matrix4 makeInfinitePerspectiveProjection(f32 fovY, f32 aspect, f32 zNear) {
  core::matrix4 m;
  m.makeZero();
  const f32 c = 1.0f / std::tan(fovY / 2.0f);
  m[0] = c / aspect;
  m[5] = c;
  m[10] = -1.0f;
  m[11] = -1.0f;
  m[14] = -2.0f * zNear;
  return m;
}

ICameraSceneNode::ICameraSceneNode(s32 id, const core::vector3df& position, const core::vector3df& rotation,
                                   const core::vector3df& scale)
    : ISceneNode(id, position, core::quaternion(rotation.X, rotation.Y, rotation.Z), scale) {}

// The node rotation starts at zero and is not what aims the camera: updateViewAndFrustum derives
// the view from the position, the target and the up vector.
CCameraSceneNode::CCameraSceneNode(s32 id, const core::vector3df& position, const core::vector3df& target,
                                   bool infiniteFar)
    : ICameraSceneNode(id, position, core::vector3df(0.0f, 0.0f, 0.0f), core::vector3df(1.0f, 1.0f, 1.0f)),
      m_target(target),
      m_upVector(0.0f, 1.0f, 0.0f),
      m_infiniteFar(infiniteFar) {}

void CCameraSceneNode::recalculateProjectionMatrix() {
  core::matrix4& projection = m_viewFrustum.m_matrices[SViewFrustum::ETS_PROJECTION];
  // Orthogonal wins over infinite far, which matters only to the perspective case.
  if (m_isOrthogonal) {
    projection.makeZero();
    const f32 h = m_orthoHalfHeight, a = m_aspect, n = m_zNear, f = m_zFar;
    // The visible height is twice the half height and the width is that times the aspect: half
    // height 5 and aspect 2 show 20 x 10 units, giving 0.1 here and 0.2 below.
    projection[0] = 2.0f / (a * 2.0f * h);
    projection[5] = 2.0f / (2.0f * h);
    projection[10] = 2.0f / (n - f);
    projection[14] = (n + f) / (n - f);
    projection[15] = 1.0f;
  } else if (m_infiniteFar) {
    projection = makeInfinitePerspectiveProjection(m_fovY, m_aspect, m_zNear);
  } else {
    projection = makePerspectiveProjection(m_fovY, m_aspect, m_zNear, m_zFar);
  }
  // The frustum stores products of its matrices, so they have to follow each change of the
  // projection.
  m_viewFrustum.updateTransformProducts(SViewFrustum::EC_PROJECTION);
  m_cameraFlags &= ~PROJECTION_DIRTY;
}

// Clearing the dirty flag is what keeps the given matrix. It lasts until a setter such as
// setNearValue or setFOV marks the projection again; then it is rebuilt from the stored
// parameters, which this call does not update.
void CCameraSceneNode::setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) {
  m_isOrthogonal = isOrthogonal;
  m_viewFrustum.m_matrices[SViewFrustum::ETS_PROJECTION] = projection;
  m_cameraFlags &= ~PROJECTION_DIRTY;
  m_viewFrustum.updateTransformProducts(SViewFrustum::EC_PROJECTION);
}

// The rebuild is put off until someone asks, so even this const getter may write the cached
// matrix. The returned reference shows later changes, too.
const core::matrix4& CCameraSceneNode::getProjectionMatrix() const {
  if ((m_cameraFlags & PROJECTION_DIRTY) != 0) const_cast<CCameraSceneNode*>(this)->recalculateProjectionMatrix();
  return m_viewFrustum.m_matrices[SViewFrustum::ETS_PROJECTION];
}

// Like the setters below, this only stores and marks, so changing several parameters costs a
// single rebuild.
void CCameraSceneNode::setNearValue(f32 value) {
  m_zNear = value;
  m_cameraFlags |= PROJECTION_DIRTY;
}

// Stored but without effect on a perspective projection while infinite far is on.
void CCameraSceneNode::setFarValue(f32 value) {
  m_zFar = value;
  m_cameraFlags |= PROJECTION_DIRTY;
}

// The ratio given here is replaced by that of the render target when the scene manager changes and
// when attributes are read.
void CCameraSceneNode::setAspectRatio(f32 aspect) {
  m_aspect = aspect;
  m_cameraFlags |= PROJECTION_DIRTY;
}

void CCameraSceneNode::setFOV(f32 fovY) {
  m_fovY = fovY;
  m_cameraFlags |= PROJECTION_DIRTY;
}

void CCameraSceneNode::setInfiniteFar(bool infinite) {
  m_infiniteFar = infinite;
  m_cameraFlags |= PROJECTION_DIRTY;
}

void CCameraSceneNode::setOrthogonal(bool orthogonal) {
  // Marks only a real change, so repeating the current mode does not throw away a matrix given to
  // setProjectionMatrix.
  if (orthogonal != m_isOrthogonal) m_cameraFlags |= PROJECTION_DIRTY;
  m_isOrthogonal = orthogonal;
}

void CCameraSceneNode::setOrthoHalfHeight(f32 halfHeight) {
  m_orthoHalfHeight = halfHeight;
  m_cameraFlags |= PROJECTION_DIRTY;
}

void CCameraSceneNode::updateViewAndFrustum() {
  // Has to come first: the frustum below is cut from the view-projection product, which needs the
  // current projection.
  if ((m_cameraFlags & PROJECTION_DIRTY) != 0) recalculateProjectionMatrix();
  const core::vector3df position = getAbsolutePosition();
  core::vector3df up = m_upVector;
  up.normalize();
  core::vector3df direction = m_target - position;
  direction.normalize();
  // Looking along the up vector leaves no sideways axis, so up is tilted: straight down with up
  // (0, 1, 0), the dot product is -1 and up becomes (0.5, 1, 0).
  if (std::fabs(std::fabs(up.dotProduct(direction)) - 1.0f) <= 0.000001f) up.X += 0.5f;

  // Built apart from the stored view, so that a degenerate result can be dropped without having
  // overwritten the last good one.
  const core::matrix4 candidate = core::makeLookAtViewMatrix(position, m_target, up);
  const core::vector3df x = candidate.getColumn3(0);
  const core::vector3df y = candidate.getColumn3(1);
  const core::vector3df z = candidate.getColumn3(2);
  // A zero up vector or a target at the position leaves no direction: the
  // last valid view stays.
  if (z.getLengthSQ() != 0.0f && x.getLengthSQ() != 0.0f && isFinite(x) && isFinite(y) && isFinite(position))
    m_viewFrustum.m_matrices[SViewFrustum::ETS_VIEW] = candidate;
  m_viewFrustum.updateTransformProducts(SViewFrustum::EC_VIEW);

  m_viewFrustum.m_cameraPosition = getAbsolutePosition();
  // Reads the product that updateTransformProducts has just refreshed, so it cannot move above
  // that call.
  m_viewFrustum.setFrom(m_viewFrustum.m_matrices[SViewFrustum::ETS_VIEW_PROJECTION], m_isOrthogonal);
  m_frustumValid = true;
}

bool CCameraSceneNode::onRegisterSceneNode(void* context) {
  // Done for every registered camera, so the frustum of an inactive one is up to date as well.
  // Only the active camera is registered for ESNRP_VIEW.
  updateViewAndFrustum();
  if (m_sceneManager != nullptr && m_sceneManager->getActiveCamera().get() == this) {
    video::CMaterialPtr material;
    m_sceneManager->drawNodeBuffer(this, context, material, 0, ESNRP_VIEW, nullptr, NO_LAYER_OVERRIDE);
  }
  return true;
}

void CCameraSceneNode::render(void*) {
  video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  if (driver == nullptr) return;
  // Fetched through the getter, so a parameter changed after registration is still taken into
  // account.
  const core::matrix4& projection = getProjectionMatrix();
  driver->setTransform(0, projection);
  // The debugger's client may look at the scene from a view of its own.
  const core::matrix4 view = debugger::applyCameraOverride(getViewMatrix());
  driver->setTransform(0, projection);
  driver->setTransform(1, view);
}

void CCameraSceneNode::remove() {
  // Deactivated before the base class removes the node, so the scene manager does not go on using
  // a camera that has left the scene.
  if (m_sceneManager != nullptr && m_sceneManager->getActiveCamera().get() == this)
    m_sceneManager->setActiveCamera(nullptr);
  ISceneNode::remove();
}

f32 CCameraSceneNode::aspectOfRenderTarget() const {
  video::IVideoDriver* driver = m_sceneManager != nullptr ? m_sceneManager->getVideoDriver() : nullptr;
  const video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
  // A target without height keeps the default ratio.
  if (target == nullptr || target->getSize().Height == 0) return DEFAULT_ASPECT;
  // Both sides are converted before dividing, as an integer division would cut 1280 / 720 to 1
  // instead of about 1.78.
  return static_cast<f32>(target->getSize().Width) / static_cast<f32>(target->getSize().Height);
}

void CCameraSceneNode::onSceneManagerChanged() {
  m_aspect = aspectOfRenderTarget();
  m_cameraFlags |= PROJECTION_DIRTY;
}

bool CCameraSceneNode::OnEvent(const tbx::CoreEvent& event) {
  if (!m_inputReceiverEnabled) return false;
  // Works on a copy, because a receiver may add or remove animators while it handles the event,
  // which would upset a loop over the member itself.
  const AnimatorList animators = m_animators;
  for (const ISceneNodeAnimatorPtr& animator : animators) {
    if (!animator->isEventReceiverEnabled()) continue;
    tbx::EventReceiver* receiver = animator->getEventReceiver();
    // The first receiver that handles the event ends the search; the animators after it do not see
    // it.
    if (receiver != nullptr && receiver->OnEvent(event)) return true;
  }
  return false;
}

// The orthogonal and infinite-far modes are not written here, so a camera that reads these
// attributes keeps the modes it already has.
void CCameraSceneNode::serializeAttributes(io::CAttributes* out, const io::SAttributeExchangeOptions* options) const {
  ISceneNode::serializeAttributes(out, options);
  if (out == nullptr) return;
  out->addVector3d("Target", m_target);
  out->addVector3d("UpVector", m_upVector);
  out->addFloat("Fovy", m_fovY);
  out->addFloat("Aspect", m_aspect);
  out->addFloat("ZNear", m_zNear);
  out->addFloat("ZFar", m_zFar);
}

void CCameraSceneNode::deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options) {
  ISceneNode::deserializeAttributes(in, options);
  if (in == nullptr) return;
  // Both readers leave the current value alone when the attribute is missing or not finite, so
  // partial text changes only what it names.
  auto readVector = [in](const char* name, core::vector3df& target) {
    if (!in->existsAttribute(name)) return;
    const core::vector3df value = in->getAttributeAsVector3d(name);
    if (isFinite(value)) target = value;
  };
  auto readFloat = [in](const char* name, f32& target) {
    if (!in->existsAttribute(name)) return;
    const f32 value = in->getAttributeAsFloat(name);
    if (std::isfinite(value)) target = value;
  };
  readVector("Target", m_target);
  readVector("UpVector", m_upVector);
  readFloat("Fovy", m_fovY);
  // The stored "Aspect" is not read back: the ratio has to suit the target drawn to now, not the
  // one in use when the text was written.
  m_aspect = aspectOfRenderTarget();
  readFloat("ZNear", m_zNear);
  readFloat("ZFar", m_zFar);
  // The fields were written directly, past the setters, so the projection has to be marked here.
  m_cameraFlags |= PROJECTION_DIRTY;
}

}  // namespace orvane::scene
