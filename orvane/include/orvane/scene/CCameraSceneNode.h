// The engine's camera: a scene node with a projection, a view built from its
// absolute position, a target and an up vector, and the view frustum of the
// two. It forwards input events to its animators and exchanges its look-at
// values as attributes.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/matrix4.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/scene/SViewFrustum.h"
#include "tbx/core/event.h"

namespace orvane::scene {

class ICameraSceneNode : public ISceneNode, public tbx::EventReceiver {
 public:
  // The rotation is given as Euler angles in radians.
  ICameraSceneNode(s32 id, const core::vector3df& position, const core::vector3df& rotation,
                   const core::vector3df& scale);

  // A camera hands itself to the culler's consumer and is never culled.
  void sendCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, 0); }
  u32 getAutomaticCulling(void* context = nullptr) const override {
    (void)context;
    return 0;
  }
  using ISceneNode::setAutomaticCulling;

  virtual void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) = 0;
  virtual const core::matrix4& getProjectionMatrix() const = 0;
  virtual const core::matrix4& getViewMatrix() const = 0;
  virtual void setTarget(const core::vector3df& target) = 0;
  virtual const core::vector3df& getTarget() const = 0;
  virtual ISceneNodePtr getTargetNode() const = 0;
  virtual void setUpVector(const core::vector3df& up) = 0;
  virtual const core::vector3df& getUpVector() const = 0;
  virtual f32 getNearValue() const = 0;
  virtual f32 getFarValue() const = 0;
  virtual f32 getAspectRatio() const = 0;
  virtual f32 getFOV() const = 0;
  virtual bool isInfiniteFar() const = 0;
  virtual void setNearValue(f32 value) = 0;
  virtual void setFarValue(f32 value) = 0;
  virtual void setAspectRatio(f32 aspect) = 0;
  virtual void setFOV(f32 fovY) = 0;
  virtual void setInfiniteFar(bool infinite) = 0;
  virtual const SViewFrustum& getViewFrustum() const = 0;
  virtual void setInputReceiverEnabled(bool enabled) = 0;
  virtual bool isInputReceiverEnabled() const = 0;
  virtual bool isOrthogonal() const { return m_isOrthogonal; }
  virtual void setOrthogonal(bool orthogonal) { m_isOrthogonal = orthogonal; }

 protected:
  bool m_isOrthogonal = false;
};

class CCameraSceneNode : public ICameraSceneNode {
 public:
  CCameraSceneNode(s32 id = -1, const core::vector3df& position = core::vector3df(0.0f, 0.0f, 0.0f),
                   const core::vector3df& target = core::vector3df(0.0f, 0.0f, -1.0f), bool infiniteFar = false);

  void render(void* context) override;
  bool onRegisterSceneNode(void* context) override;
  // The frustum's box.
  const core::aabbox3df& getBoundingBox() const override { return m_viewFrustum.m_boundingBox; }
  // Clears the scene manager's active camera first when it is this one.
  void remove() override;
  u32 getType() const override { return ESNT_CAMERA; }
  // Cameras are not copied.
  ISceneNodePtr clone() override { return nullptr; }
  // The aspect ratio follows the render target of the scene manager's driver.
  void onSceneManagerChanged() override;

  void setProjectionMatrix(const core::matrix4& projection, bool isOrthogonal) override;
  const core::matrix4& getProjectionMatrix() const override;
  const core::matrix4& getViewMatrix() const override {
    return m_viewFrustum.m_matrices[SViewFrustum::ETS_VIEW];
  }
  void setTarget(const core::vector3df& target) override { m_target = target; }
  const core::vector3df& getTarget() const override { return m_target; }
  ISceneNodePtr getTargetNode() const override { return nullptr; }
  void setUpVector(const core::vector3df& up) override { m_upVector = up; }
  const core::vector3df& getUpVector() const override { return m_upVector; }
  f32 getNearValue() const override { return m_zNear; }
  f32 getFarValue() const override { return m_zFar; }
  f32 getAspectRatio() const override { return m_aspect; }
  f32 getFOV() const override { return m_fovY; }
  bool isInfiniteFar() const override { return m_infiniteFar; }
  void setNearValue(f32 value) override;
  void setFarValue(f32 value) override;
  void setAspectRatio(f32 aspect) override;
  void setFOV(f32 fovY) override;
  void setInfiniteFar(bool infinite) override;
  const SViewFrustum& getViewFrustum() const override { return m_viewFrustum; }
  void setInputReceiverEnabled(bool enabled) override { m_inputReceiverEnabled = enabled; }
  bool isInputReceiverEnabled() const override { return m_inputReceiverEnabled; }
  // Marks the projection only when the value changes.
  void setOrthogonal(bool orthogonal) override;
  virtual f32 getOrthoHalfHeight() const { return m_orthoHalfHeight; }
  virtual void setOrthoHalfHeight(f32 halfHeight);
  virtual void recalculateProjectionMatrix();

  // Rebuilds the view from the absolute position, the target and the up
  // vector, then the frustum. A zero up vector or a target at the position
  // keeps the last valid view.
  void updateViewAndFrustum();
  // The first enabled animator that takes the event handles it.
  bool OnEvent(const tbx::CoreEvent& event) override;

  void serializeAttributes(io::CAttributes* out,
                           const io::SAttributeExchangeOptions* options = nullptr) const override;
  void deserializeAttributes(io::CAttributes* in, const io::SAttributeExchangeOptions* options = nullptr) override;

  bool isFrustumValid() const { return m_frustumValid; }
  bool isProjectionDirty() const { return (m_cameraFlags & PROJECTION_DIRTY) != 0; }

  static constexpr f32 DEFAULT_ASPECT = 1.3333334f;

 private:
  static constexpr u16 PROJECTION_DIRTY = 0x2;

  f32 aspectOfRenderTarget() const;

  core::vector3df m_target;
  core::vector3df m_upVector;
  f32 m_orthoHalfHeight = 1.0f;
  f32 m_fovY = 1.2566371f;
  f32 m_aspect = DEFAULT_ASPECT;
  f32 m_zNear = 1.0f;
  f32 m_zFar = 3000.0f;
  bool m_infiniteFar;
  bool m_inputReceiverEnabled = true;
  SViewFrustum m_viewFrustum;
  u16 m_cameraFlags = PROJECTION_DIRTY;
  bool m_frustumValid = false;
};

using CCameraSceneNodePtr = boost::intrusive_ptr<CCameraSceneNode>;

// A right-handed perspective projection into the clip range -1 to 1.
core::matrix4 makePerspectiveProjection(f32 fovY, f32 aspect, f32 zNear, f32 zFar);
core::matrix4 makeInfinitePerspectiveProjection(f32 fovY, f32 aspect, f32 zNear);

}  // namespace orvane::scene
