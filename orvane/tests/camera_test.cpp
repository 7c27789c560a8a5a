// The camera's projections, look-at view and attributes, and the view
// frustum's planes, box and transformation products.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "orvane/io/CAttributes.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "tbx/core/event.h"

namespace orvane::scene {
namespace {

using core::matrix4;
using core::plane3df;
using core::vector3df;

TEST(ViewFrustum, IdentityPlanesPointOutward) {
  SViewFrustum frustum;
  frustum.setFrom(matrix4(), false);
  const plane3df& far = frustum.m_planes[SViewFrustum::EVFP_FAR];
  const plane3df& near = frustum.m_planes[SViewFrustum::EVFP_NEAR];
  const plane3df& left = frustum.m_planes[SViewFrustum::EVFP_LEFT];
  // With outward normals a point inside gives a negative value of Normal · p + D. For the far
  // plane, the origin gives 0 - 1 = -1 and (0, 0, 2) gives 2 - 1 = 1, which is outside.
  EXPECT_EQ(far.Normal, vector3df(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(far.D, -1.0f);
  EXPECT_EQ(near.Normal, vector3df(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(near.D, -1.0f);
  EXPECT_EQ(left.Normal, vector3df(-1.0f, 0.0f, 0.0f));
  EXPECT_EQ(left.D, -1.0f);
}

TEST(ViewFrustum, APerspectiveBoxContainsTheCamera) {
  SViewFrustum frustum;
  // The position is set before setFrom because the box is built during that call and has to take
  // it in.
  frustum.m_cameraPosition.set(0.0f, 0.0f, 0.0f);
  // Near plane at 50: far from the apex.
  frustum.setFrom(makePerspectiveProjection(1.0f, 1.0f, 50.0f, 100.0f), false);
  // The frustum's own corners start at z = -50, so a box made from them alone would miss the
  // origin. It contains the origin because the camera position is added to it.
  EXPECT_TRUE(frustum.m_boundingBox.isPointInside(vector3df(0.0f, 0.0f, 0.0f)));
  // The camera looks along -z, so the far plane at distance 100 puts the smallest z near -100.
  EXPECT_LT(frustum.m_boundingBox.MinCorner.Z, -99.0f);
}

TEST(ViewFrustum, ParallelPlanesLeaveTheOutputUntouched) {
  // Plane a is z = 1 and plane b is z = -2.5. They never meet, so the three planes have no common
  // point, whatever c is.
  const plane3df a(0.0f, 0.0f, 1.0f, -1.0f);
  const plane3df b(0.0f, 0.0f, 2.0f, 5.0f);
  const plane3df c(1.0f, 0.0f, 0.0f, 0.0f);
  vector3df out(7.0f, 8.0f, 9.0f);
  EXPECT_FALSE(a.getIntersectionWithPlanes(b, c, out));
  EXPECT_EQ(out, vector3df(7.0f, 8.0f, 9.0f));
}

TEST(ViewFrustum, ASingularViewKeepsTheViewAsItsInverse) {
  SViewFrustum frustum;
  matrix4 view;
  // This zeroes the whole first row of the identity, which makes the determinant 0 and the matrix
  // impossible to invert.
  view[0] = 0.0f;
  view[12] = 3.0f;
  frustum.m_matrices[SViewFrustum::ETS_VIEW] = view;
  // The return value reports the failed inversion, and the inverse slot receives a copy of the
  // view instead of undefined numbers.
  EXPECT_FALSE(frustum.updateTransformProducts(SViewFrustum::EC_VIEW));
  EXPECT_EQ(frustum.m_matrices[SViewFrustum::ETS_INVERSE_VIEW], view);

  // A valid view on the same frustum shows that the earlier failure leaves no trace. The inverse
  // of a pure translation is its negation.
  matrix4 moved;
  moved.setTranslation(vector3df(1.0f, 2.0f, 3.0f));
  frustum.m_matrices[SViewFrustum::ETS_VIEW] = moved;
  EXPECT_TRUE(frustum.updateTransformProducts(SViewFrustum::EC_VIEW));
  EXPECT_EQ(frustum.m_matrices[SViewFrustum::ETS_INVERSE_VIEW].getTranslation(), vector3df(-1.0f, -2.0f, -3.0f));
}

TEST(Camera, DefaultPerspectiveProjection) {
  CCameraSceneNodePtr camera(new CCameraSceneNode());
  const matrix4& projection = camera->getProjectionMatrix();
  // Element 5 is the cotangent of half the vertical field of view: 1.3763819 is cot(36°), so the
  // default angle is 72° or about 1.2566 radians.
  EXPECT_NEAR(projection[5], 1.3763819f, 1e-6f);
  // This is 2 * near * far / (near - far), which gives -6000 / 2999 for near 1 and far 3000.
  EXPECT_FLOAT_EQ(projection[14], -6000.0f / 2999.0f);
  // The horizontal scale is the vertical one divided by the aspect ratio, here 4:3.
  EXPECT_FLOAT_EQ(projection[0], 1.3763819f / 1.3333334f);
  // The -1 copies -z into w, which makes the perspective division work for a camera looking along
  // -z.
  EXPECT_EQ(projection[11], -1.0f);
  EXPECT_EQ(camera->getType(), 0x5F6D6163u);
  EXPECT_EQ(camera->getAutomaticCulling(), 0u);
}

TEST(Camera, OrthographicProjection) {
  CCameraSceneNodePtr camera(new CCameraSceneNode());
  EXPECT_EQ(camera->getOrthoHalfHeight(), 1.0f);
  camera->setOrthoHalfHeight(10.0f);
  camera->setAspectRatio(2.0f);
  camera->setNearValue(1.0f);
  camera->setFarValue(101.0f);
  // The result is dropped on purpose: reading the matrix recalculates it and clears the dirty
  // mark. Otherwise the check after setOrthogonal could pass because of the setters above.
  camera->getProjectionMatrix();
  camera->setOrthogonal(true);
  EXPECT_TRUE(camera->isProjectionDirty());
  const matrix4& projection = camera->getProjectionMatrix();
  // The half height 10 and aspect 2 give a half width of 20, so the scales are 1 / 20 = 0.05 and 1
  // / 10 = 0.1. In depth, -2 / (101 - 1) = -0.02 and -(101 + 1) / (101 - 1) = -1.02.
  EXPECT_FLOAT_EQ(projection[0], 0.05f);
  EXPECT_FLOAT_EQ(projection[5], 0.1f);
  EXPECT_FLOAT_EQ(projection[10], -0.02f);
  EXPECT_FLOAT_EQ(projection[14], -1.02f);
  EXPECT_EQ(projection[15], 1.0f);
  // Setting the same value again marks nothing.
  camera->setOrthogonal(true);
  EXPECT_FALSE(camera->isProjectionDirty());
}

TEST(Camera, LookAtViewAndTheUpVectorFix) {
  CCameraSceneNodePtr camera(new CCameraSceneNode(-1, vector3df(0.0f, 0.0f, 10.0f), vector3df(0.0f, 0.0f, 0.0f)));
  // The view is built from the absolute position, so the transformation is refreshed before the
  // update.
  camera->refreshAbsoluteTransformation();
  camera->updateViewAndFrustum();
  EXPECT_TRUE(camera->isFrustumValid());
  vector3df point(0.0f, 0.0f, 0.0f);
  camera->getViewMatrix().transformVect(point);
  // The target lies ten units in front of the camera, and in view space the front is -z.
  EXPECT_EQ(point, vector3df(0.0f, 0.0f, -10.0f));
  EXPECT_EQ(camera->getViewFrustum().m_cameraPosition, vector3df(0.0f, 0.0f, 10.0f));

  // A target straight above: the up vector becomes (0.5, 1, 0), so the view's
  // x axis is -z.
  camera->setTarget(vector3df(0.0f, 20.0f, 10.0f));
  camera->updateViewAndFrustum();
  const matrix4& view = camera->getViewMatrix();
  // Elements 0, 4 and 8 hold the view's x axis. The z axis is position minus target, normalized to
  // (0, -1, 0), and (0.5, 1, 0) x (0, -1, 0) = (0, 0, -0.5), which normalizes to (0, 0, -1). The
  // unchanged up vector would give a zero cross product.
  EXPECT_NEAR(view[0], 0.0f, 1e-6f);
  EXPECT_NEAR(view[4], 0.0f, 1e-6f);
  EXPECT_NEAR(view[8], -1.0f, 1e-6f);

  // A target at the position and a zero up vector keep the last valid view.
  const matrix4 before = camera->getViewMatrix();
  camera->setTarget(vector3df(0.0f, 0.0f, 10.0f));
  camera->updateViewAndFrustum();
  EXPECT_EQ(camera->getViewMatrix(), before);
  // The target is valid again, so the zero up vector is now the sole reason to keep the old view.
  // That view still looks straight up, so a recalculated one would differ.
  camera->setTarget(vector3df(0.0f, 0.0f, 0.0f));
  camera->setUpVector(vector3df(0.0f, 0.0f, 0.0f));
  camera->updateViewAndFrustum();
  EXPECT_EQ(camera->getViewMatrix(), before);
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(camera->getViewMatrix()[i]));
}

TEST(Camera, TheViewIsTheLookAtMatrixOfPositionTargetAndUp) {
  struct Case {
    vector3df position, target, up;
  };
  // In none of these cases is the up vector parallel to the line of sight, so the up vector
  // correction plays no part and the plain look-at matrix must come out.
  const Case cases[] = {
      {vector3df(3.0f, 4.0f, 5.0f), vector3df(-1.0f, 2.0f, 0.0f), vector3df(0.0f, 1.0f, 0.0f)},
      {vector3df(-20.0f, 7.5f, 0.25f), vector3df(10.0f, -3.0f, 8.0f), vector3df(0.0f, 0.0f, 1.0f)},
      {vector3df(0.0f, 0.0f, 0.0f), vector3df(0.0f, 0.0f, -1.0f), vector3df(1.0f, 0.0f, 0.0f)},
  };
  for (const Case& c : cases) {
    CCameraSceneNodePtr camera(new CCameraSceneNode(-1, c.position, c.target));
    camera->setUpVector(c.up);
    camera->refreshAbsoluteTransformation();
    camera->updateViewAndFrustum();
    EXPECT_EQ(camera->getViewMatrix(), orvane::core::makeLookAtViewMatrix(c.position, c.target, c.up))
        << c.position.X << " " << c.position.Y << " " << c.position.Z;
  }
}

// VP[4r+c] = sum over k of V[4r+k] * P[4k+c].
matrix4 viewTimesProjection(const matrix4& view, const matrix4& projection) {
  matrix4 product;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      f32 sum = 0.0f;
      // Points are row vectors here, so the view stands on the left and is applied first. The
      // product is worked out by hand to be independent of the engine's own.
      for (int k = 0; k < 4; ++k) sum += view[4 * r + k] * projection[4 * k + c];
      product[4 * r + c] = sum;
    }
  return product;
}

void expectMatrixNear(const matrix4& actual, const matrix4& expected) {
  // The tolerance grows with the value: 1e-5 for an expected 0 and about 1e-3 for an expected 100.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f * (1.0f + std::fabs(expected[i]))) << i;
}

// The view-projection product follows a new projection at once, whether the
// projection is given whole or recalculated from a changed setting; the view
// stays as it was.
TEST(Camera, TheViewProjectionFollowsAProjectionOnlyChange) {
  const char* ways[] = {"setProjectionMatrix", "setFOV", "setAspectRatio", "setOrthogonal"};
  for (const char* way : ways) {
    SCOPED_TRACE(way);
    CCameraSceneNodePtr camera(new CCameraSceneNode(-1, vector3df(3.0f, 4.0f, 5.0f), vector3df(0.0f, 0.0f, 0.0f)));
    camera->refreshAbsoluteTransformation();
    // This is the last explicit update in the test. After the projection changes below, nothing
    // but the getters runs before the product is compared.
    camera->updateViewAndFrustum();
    // A copy is needed, since a reference would follow the camera's matrix and the later
    // comparison would prove nothing.
    const matrix4 view = camera->getViewMatrix();
    const std::string name = way;
    if (name == "setProjectionMatrix") {
      camera->setProjectionMatrix(makePerspectiveProjection(0.5f, 2.0f, 2.0f, 50.0f), false);
    } else if (name == "setFOV") {
      camera->setFOV(0.4f);
    } else if (name == "setAspectRatio") {
      camera->setAspectRatio(3.0f);
    } else {
      camera->setOrthogonal(true);
    }
    // After a changed setting, this read recalculates the projection, so it comes before the
    // frustum is examined.
    const matrix4 projection = camera->getProjectionMatrix();
    const SViewFrustum& frustum = camera->getViewFrustum();
    EXPECT_EQ(frustum.m_matrices[SViewFrustum::ETS_VIEW], view);
    expectMatrixNear(frustum.m_matrices[SViewFrustum::ETS_VIEW_PROJECTION], viewTimesProjection(view, projection));
  }
}

TEST(Camera, AttributesNeverTakeTheStoredAspect) {
  CCameraSceneNodePtr camera(new CCameraSceneNode());
  camera->setAspectRatio(3.0f);
  camera->setFOV(0.5f);
  io::CAttributes attributes;
  camera->serializeAttributes(&attributes);
  EXPECT_EQ(attributes.getAttributeAsFloat("Aspect"), 3.0f);
  EXPECT_EQ(attributes.getAttributeAsFloat("Fovy"), 0.5f);
  CCameraSceneNodePtr copy(new CCameraSceneNode());
  copy->deserializeAttributes(&attributes);
  // The stored aspect of 3 is written but ignored on reading, so the copy keeps its default of 4:3
  // while the field of view is taken over.
  EXPECT_EQ(copy->getAspectRatio(), 1.3333334f);
  EXPECT_EQ(copy->getFOV(), 0.5f);
  EXPECT_TRUE(copy->isProjectionDirty());
}

TEST(Camera, RemovingTheActiveCameraLeavesTheManagerWithoutOne) {
  CSceneManagerPtr sceneManager(new CSceneManager());
  CCameraSceneNodePtr camera(new CCameraSceneNode());
  sceneManager->getRootSceneNode()->addChild(camera.get());
  sceneManager->setActiveCamera(camera);
  // The local pointer keeps the camera alive after it leaves the scene, so its parent can still be
  // checked.
  camera->remove();
  EXPECT_EQ(sceneManager->getActiveCamera(), nullptr);
  EXPECT_EQ(camera->getParent(), nullptr);
}

// An animator that takes events when it is told to.
class CInputAnimator : public ISceneNodeAnimator, public tbx::EventReceiver {
 public:
  CInputAnimator(bool enabled, bool takes) : Enabled(enabled), Takes(takes) {}
  void animateNode(ISceneNode*, f32) override {}
  bool isEventReceiverEnabled() const override { return Enabled; }
  tbx::EventReceiver* getEventReceiver() override { return this; }
  bool OnEvent(const tbx::CoreEvent&) override {
    // The event is counted before the answer is given, so an animator that declines still shows
    // that it was asked.
    ++Events;
    return Takes;
  }
  bool Enabled;
  bool Takes;
  int Events = 0;
};

TEST(Camera, InputReachesTheFirstEnabledAnimatorThatTakesIt) {
  CCameraSceneNodePtr camera(new CCameraSceneNode());
  boost::intrusive_ptr<CInputAnimator> disabled(new CInputAnimator(false, true));
  boost::intrusive_ptr<CInputAnimator> declines(new CInputAnimator(true, false));
  boost::intrusive_ptr<CInputAnimator> takes(new CInputAnimator(true, true));
  boost::intrusive_ptr<CInputAnimator> after(new CInputAnimator(true, true));
  // The order of adding is the order of asking, which is why "after" must come behind "takes".
  for (const auto& animator : {disabled, declines, takes, after}) camera->addAnimator(animator);
  const tbx::CoreEvent event(0);
  EXPECT_TRUE(camera->OnEvent(event));
  EXPECT_EQ(disabled->Events, 0);
  EXPECT_EQ(declines->Events, 1);
  EXPECT_EQ(takes->Events, 1);
  // The search stops at the first animator that takes the event, so this one is not asked although
  // it is enabled.
  EXPECT_EQ(after->Events, 0);
  camera->setInputReceiverEnabled(false);
  // With the camera's input switched off the event is refused, even though two enabled animators
  // would take it.
  EXPECT_FALSE(camera->OnEvent(event));
}

}  // namespace
}  // namespace orvane::scene
