// The scene manager's picker: screen rays and positions through a camera,
// node picking by box, triangle picking and the sliding ellipsoid collision.
#include <pthread.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/CScenePicker.h"
#include "orvane/scene/ITriangleProvider.h"
#include "support/recordingDriver.h"

namespace orvane::scene {
namespace {

using core::line3df;
using core::position2di;
using core::triangle3df;
using core::vector3df;

// Compares component by component with an absolute tolerance, and a NaN component fails. Callers
// testing a point on the far plane pass the far distance times 1e-4 instead of the default,
// because f32 rounding grows with the size of the coordinates.
void expectNearPick(const vector3df& expected, const vector3df& actual, f32 tolerance = 0.01f) {
  EXPECT_NEAR(expected.X, actual.X, tolerance);
  EXPECT_NEAR(expected.Y, actual.Y, tolerance);
  EXPECT_NEAR(expected.Z, actual.Z, tolerance);
}

// A scene over the recording driver with a camera at (0, 0, 0) looking
// down +z.
struct ScenePicker : ::testing::Test {
  ScenePicker() : driver(new test::CSceneRecordingDriver()), scene(new CSceneManager(nullptr, driver.get())) {
    // 800 by 600 matches the sizes the tests pass by hand, so pixel (400, 300) is the exact middle
    // of the view.
    driver->onResize(core::dimension2d<s32>(800, 600));
    camera = new CCameraSceneNode(-1, vector3df(0, 0, 0), vector3df(0, 0, 100));
    scene->getRootSceneNode()->addChild(camera.get());
    scene->setActiveCamera(camera);
    // No frame is drawn here, so the camera's derived state is brought up to date by hand. The
    // absolute transformation comes first and the view and frustum last, since the frustum depends
    // on both the placement and the projection. Tests that change the camera later must repeat the
    // steps their change affects.
    camera->refreshAbsoluteTransformation();
    camera->recalculateProjectionMatrix();
    camera->updateViewAndFrustum();
  }
  CScenePicker& picker() { return *scene->getSceneCollisionManager(); }
  // An empty node with a box of half size 1 around the given place.
  CEmptySceneNode* boxAt(ISceneNode* parent, const vector3df& place, s32 id = 0) {
    // The parent receives the node in the constructor and the caller gets a plain pointer, valid
    // while the parent keeps the node. Absolute transformations are not refreshed here, so a test
    // must refresh from the root after building its tree and before picking.
    auto* node = new CEmptySceneNode(id, parent);
    node->setBoundingBox(core::aabbox3df(-1, -1, -1, 1, 1, 1));
    node->setPosition(place);
    return node;
  }

  // Members are built in this order and destroyed in reverse: the scene is constructed from
  // driver.get(), so the driver must come before it and outlive it.
  test::CSceneRecordingDriverPtr driver;
  CSceneManagerPtr scene;
  CCameraSceneNodePtr camera;
};

TEST_F(ScenePicker, TheScreenCentreOfAPerspectiveCameraRunsFromTheCameraToTheFarPlaneCentre) {
  // The middle pixel has no sideways offset, so x and y stay 0 along the whole ray and its length
  // is the far distance.
  const line3df ray = picker().getRayFromScreenSized(position2di(400, 300), core::dimension2di(800, 600));
  expectNearPick(vector3df(0, 0, 0), ray.start);
  expectNearPick(vector3df(0, 0, camera->getFarValue()), ray.end, camera->getFarValue() * 1e-4f);
}

TEST_F(ScenePicker, AnOrthographicRayStartsOnTheCameraPlaneMovedByTheScreenOffset) {
  // Switching the projection type changes neither the matrix nor the frustum by itself in this
  // test, so both are recomputed, projection first, before any ray is asked for.
  camera->setOrthogonal(true);
  camera->recalculateProjectionMatrix();
  camera->updateViewAndFrustum();
  const core::dimension2di size(800, 600);
  const line3df centre = picker().getRayFromScreenSized(position2di(400, 300), size);
  const line3df corner = picker().getRayFromScreenSized(position2di(0, 0), size);
  expectNearPick(vector3df(0, 0, 0), centre.start);
  // The offset on the camera plane is the far plane's offset of the corner.
  expectNearPick(corner.end - centre.end, corner.start - centre.start, 0.05f);
  // Orthographic rays are parallel: the start is shifted sideways as much as the end but stays at
  // the camera's depth.
  EXPECT_NEAR(0.0f, corner.start.Z, 0.01f);
  // Guards the offset comparison above, which would also hold if both offsets were zero.
  EXPECT_GT((corner.start - centre.start).getLength(), 1.0f);
}

// Each ray comes through the frustum the camera has now, after it moved or
// turned, or another camera took over, and again after going back.
TEST_F(ScenePicker, TheCentreRayFollowsTheCameraThatMovesTurnsOrChanges) {
  const core::dimension2di size(800, 600);
  const f32 far = camera->getFarValue();
  // Looks the opposite way from another height, so a ray left over from the first camera would
  // differ in both y and the sign of z.
  CCameraSceneNodePtr other = new CCameraSceneNode(-1, vector3df(0, 5, 0), vector3df(0, 5, -100));
  scene->getRootSceneNode()->addChild(other.get());
  other->refreshAbsoluteTransformation();
  other->recalculateProjectionMatrix();
  other->updateViewAndFrustum();
  struct SCase {
    const char* what;
    CCameraSceneNode* active;
    vector3df position;
    vector3df target;
    vector3df end;
  };
  // The cases run in order on the same two cameras. The expected end is the position plus the far
  // distance along the view direction; how far away the target lies does not matter. Turned from
  // (10, 0, 0) to (110, 0, 0), the camera looks along +x and the ray ends at x = 10 + far. The
  // last case repeats that placement, so what changes there is the active camera.
  const SCase cases[] = {
      {"first", camera.get(), {0, 0, 0}, {0, 0, 100}, {0, 0, far}},
      {"moved", camera.get(), {10, 0, 0}, {10, 0, 100}, {10, 0, far}},
      {"turned", camera.get(), {10, 0, 0}, {110, 0, 0}, {10 + far, 0, 0}},
      {"other camera", other.get(), {0, 5, 0}, {0, 5, -100}, {0, 5, -far}},
      {"back to the first", camera.get(), {10, 0, 0}, {110, 0, 0}, {10 + far, 0, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.active->setPosition(c.position);
    c.active->setTarget(c.target);
    // The frustum is updated after the transformation, or it would still describe the previous
    // placement. Moving and turning leave the projection as it was, so that is not recalculated.
    c.active->refreshAbsoluteTransformation();
    c.active->updateViewAndFrustum();
    scene->setActiveCamera(c.active);
    const line3df ray = picker().getRayFromScreenSized(position2di(400, 300), size);
    expectNearPick(c.position, ray.start);
    expectNearPick(c.end, ray.end, far * 1e-4f);
  }
}

TEST_F(ScenePicker, RaysFromTheScreenTakeTheViewportSize) {
  const core::rect<s32> viewport = driver->getViewPort();
  // With an empty viewport both calls would give the zero ray and the comparison would prove
  // nothing.
  ASSERT_GT(viewport.getWidth(), 0);
  const position2di pixel(10, 20);
  const line3df sized = picker().getRayFromScreenSized(
      pixel, core::dimension2di(viewport.getWidth(), viewport.getHeight()));
  const line3df ray = picker().getRayFromScreen(pixel);
  // Equality is exact, without a tolerance: both calls must arrive at the same ray from the same
  // pixel and size.
  EXPECT_EQ(sized.start, ray.start);
  EXPECT_EQ(sized.end, ray.end);
}

TEST_F(ScenePicker, AnEmptyScreenOrNoCameraGivesAZeroRay) {
  const line3df zero(0, 0, 0, 0, 0, 0);
  // Each dimension is zero in turn, so a check of the width alone or the height alone would not
  // pass.
  for (const core::dimension2di size : {core::dimension2di(0, 600), core::dimension2di(800, 0)}) {
    const line3df ray = picker().getRayFromScreenSized(position2di(1, 1), size);
    EXPECT_EQ(zero.start, ray.start);
    EXPECT_EQ(zero.end, ray.end);
  }
  scene->setActiveCamera(nullptr);
  const line3df ray = picker().getRayFromScreenSized(position2di(1, 1), core::dimension2di(800, 600));
  EXPECT_EQ(zero.start, ray.start);
  EXPECT_EQ(zero.end, ray.end);
  // Without a camera, picking from the screen reports no node.
  EXPECT_EQ(nullptr, picker().pickNodeFromScreen(position2di(1, 1)));
}

TEST_F(ScenePicker, ScreenPositions) {
  const core::rect<s32> viewport = driver->getViewPort();
  const position2di centre(viewport.getWidth() / 2, viewport.getHeight() / 2);
  EXPECT_EQ(centre, picker().getScreenPosition(vector3df(0, 0, 50)));
  // A point behind the camera has no place on the screen and gives the marker (-10000, -10000). A
  // NaN coordinate gives the same marker.
  EXPECT_EQ(position2di(-10000, -10000), picker().getScreenPosition(vector3df(0, 0, -50)));
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  EXPECT_EQ(position2di(-10000, -10000), picker().getScreenPosition(vector3df(nan, 0, 50)));
  // On the camera plane far to the side: clamped, not an overflow.
  const position2di side = picker().getScreenPosition(vector3df(3e38f, 0, 0));
  // Converting a float outside the s32 range to an integer is undefined in C++, so the coordinate
  // has to sit exactly on a limit. Either limit passes, because the test does not fix the sign.
  EXPECT_TRUE(side.X == std::numeric_limits<s32>::max() || side.X == std::numeric_limits<s32>::min()) << side.X;
  scene->setActiveCamera(nullptr);
  // A missing camera has its own marker, -1000 rather than -10000, so callers can tell it from a
  // point that cannot be projected.
  EXPECT_EQ(position2di(-1000, -1000), picker().getScreenPosition(vector3df(0, 0, 50)));
}

TEST_F(ScenePicker, NodePickingCases) {
  // Runs along the z axis through the origin, so a box of half size 1 centred on the axis is hit
  // and depth alone ranks the candidates.
  const line3df ray(0, 0, -100, 0, 0, 100);
  struct SCase {
    const char* what;
    // Builds the scene below the root and answers the node expected.
    std::function<ISceneNode*(ISceneNode* root)> build;
    // A node passes when its id shares a bit with the mask, and a mask of 0 filters nothing. With
    // mask 2 the parent with id 1 is dropped (1 & 2 = 0) and the child with id 2 stays.
    s32 mask;
    bool skipDebug;
  };
  const std::vector<SCase> cases = {
      {"a singular parent hides its subtree",
       [&](ISceneNode* root) {
         // A scale of 0 on every axis gives a matrix without an inverse. The child inherits it, so
         // neither node can be picked although both sit on the ray.
         CEmptySceneNode* parent = boxAt(root, vector3df(0, 0, 0));
         parent->setScale(vector3df(0, 0, 0));
         boxAt(parent, vector3df(0, 0, 0));
         return static_cast<ISceneNode*>(nullptr);
       },
       0, false},
      {"a parent filtered by the mask still lets its children be picked",
       [&](ISceneNode* root) {
         CEmptySceneNode* parent = boxAt(root, vector3df(0, 0, 0), 1);
         return static_cast<ISceneNode*>(boxAt(parent, vector3df(0, 0, 0), 2));
       },
       2, false},
      {"a debug parent skipped still lets its children be picked",
       [&](ISceneNode* root) {
         // Skipping applies to the debug node alone, not to what hangs below it, as with the mask.
         CEmptySceneNode* parent = boxAt(root, vector3df(0, 0, 0));
         parent->setIsDebugObject(true);
         return static_cast<ISceneNode*>(boxAt(parent, vector3df(0, 0, 0)));
       },
       0, true},
      {"an invisible parent hides its visible children",
       [&](ISceneNode* root) {
         // Invisibility is inherited, unlike the mask and debug filters, which drop a single node.
         CEmptySceneNode* parent = boxAt(root, vector3df(0, 0, 0));
         boxAt(parent, vector3df(0, 0, 0));
         parent->setVisible(false);
         return static_cast<ISceneNode*>(nullptr);
       },
       0, false},
      {"equal distances: the first in child order",
       [&](ISceneNode* root) {
         // Both boxes coincide, so a later candidate at an equal distance must not replace the
         // earlier one.
         ISceneNode* first = boxAt(root, vector3df(0, 0, 5));
         boxAt(root, vector3df(0, 0, 5));
         return first;
       },
       0, false},
      {"the nearest far corner wins",
       [&](ISceneNode* root) {
         // The farther box is added first, so child order cannot produce the right answer. From z
         // = -100 the farthest corner of this box is about 151 away, that of the box at z = -50
         // about 51.
         boxAt(root, vector3df(0, 0, 50));
         return static_cast<ISceneNode*>(boxAt(root, vector3df(0, 0, -50)));
       },
       0, false},
      {"a box off the ray is missed",
       [&](ISceneNode* root) {
         // The box spans x from 9 to 11 while the ray stays at x = 0.
         boxAt(root, vector3df(10, 0, 0));
         return static_cast<ISceneNode*>(nullptr);
       },
       0, false},
  };
  for (const SCase& c : cases) {
    // Each case gets its own root outside the scene's tree, and passing it to the picker confines
    // the search to that case's nodes.
    CEmptySceneNodePtr root(new CEmptySceneNode());
    ISceneNode* expected = c.build(root.get());
    root->refreshAbsoluteTransformation(true, true);
    EXPECT_EQ(expected, picker().pickNodeFromRay(ray, c.mask, c.skipDebug, root.get())) << c.what;
  }
}

TEST_F(ScenePicker, TheRootIsNeverACandidate) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  // The root is where the search starts, not something it can return, even with a ray through its
  // origin.
  EXPECT_EQ(nullptr, picker().pickNodeFromRay(line3df(0, 0, -100, 0, 0, 100), 0, false, root.get()));
}

TEST_F(ScenePicker, PickingFromTheCameraFollowsItsTarget) {
  ISceneNode* ahead = boxAt(scene->getRootSceneNode(), vector3df(0, 0, 50));
  // Lies to the side of the view axis, so picking it would mean the camera's target was ignored.
  boxAt(scene->getRootSceneNode(), vector3df(50, 0, 0));
  scene->getRootSceneNode()->refreshAbsoluteTransformation(true, true);
  EXPECT_EQ(ahead, picker().pickNodeFromCamera(camera.get()));
  EXPECT_EQ(nullptr, picker().pickNodeFromCamera(nullptr));
}

TEST_F(ScenePicker, AChainOfAHundredThousandNodesIsSearchedWithoutRecursion) {
  CEmptySceneNodePtr root(new CEmptySceneNode());
  ISceneNode* last = root.get();
  // Each node becomes the parent of the next. All keep the default position, 20 units beside the
  // ray, and the box to be found hangs below the last one.
  for (int i = 0; i < 100000; ++i) last = new CEmptySceneNode(i, last);
  ISceneNode* bottom = boxAt(last, vector3df(20, 0, 5));
  // Done on the test's own thread, so the small stack further down constrains the picking alone.
  root->refreshAbsoluteTransformation(true, true);
  // Carries the arguments in and the result out, since pthread_create takes a plain function with
  // one pointer and the lambda can therefore capture nothing.
  struct SWork {
    CScenePicker* Picker;
    ISceneNode* Root;
    ISceneNode* Found;
  } work{&picker(), root.get(), nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  // A 64 KiB stack: any recursion over the chain would overflow it.
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(
                   &thread, &attributes,
                   [](void* argument) -> void* {
                     auto* w = static_cast<SWork*>(argument);
                     w->Found = w->Picker->pickNodeFromRay(line3df(20, 0, -100, 20, 0, 100), 0, false, w->Root);
                     return nullptr;
                   },
                   &work));
  // The thread writes into a local of this function, so it must end before Found is read and
  // before that local goes out of scope.
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  EXPECT_EQ(bottom, work.Found);
}

// The z axis passes through the inside of this triangle. Its corner order makes it face +z, away
// from a ray coming from the origin, so the tests using it also require picking to accept back
// faces, unlike the ellipsoid collision.
triangle3df wallAt(f32 z) {
  return triangle3df(vector3df(-10, -10, z), vector3df(10, -10, z), vector3df(0, 10, z));
}

TEST_F(ScenePicker, TheNearerOfTwoParallelTrianglesWinsInEitherOrder) {
  // With both orders tried, neither keeping the first hit nor keeping the last one passes.
  for (const bool nearFirst : {true, false}) {
    CArrayTriangleProvider provider(nearFirst ? std::vector<triangle3df>{wallAt(10), wallAt(20)}
                                              : std::vector<triangle3df>{wallAt(20), wallAt(10)});
    vector3df point;
    triangle3df hit;
    ASSERT_TRUE(picker().pickTriangle(line3df(0, 0, 0, 0, 0, 100), &provider, point, hit));
    expectNearPick(vector3df(0, 0, 10), point);
    EXPECT_EQ(wallAt(10), hit);
  }
}

TEST_F(ScenePicker, TrianglePickingMissesAndNeutralCases) {
  CArrayTriangleProvider provider({wallAt(10)});
  // A recognisable value: the check at the end shows that none of the failed picks wrote to the
  // point.
  vector3df point(7, 7, 7);
  triangle3df hit;
  EXPECT_FALSE(picker().pickTriangle(line3df(0, 0, 0, 0, 0, 5), &provider, point, hit)) << "short segment";
  // The segment lies on the wall itself, yet without a length it has no direction and counts as a
  // miss.
  EXPECT_FALSE(picker().pickTriangle(line3df(0, 0, 10, 0, 0, 10), &provider, point, hit)) << "zero length";
  EXPECT_FALSE(picker().pickTriangle(line3df(0, 0, 0, 0, 0, 100), nullptr, point, hit)) << "no provider";
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  EXPECT_FALSE(picker().pickTriangle(line3df(nan, 0, 0, 0, 0, 100), &provider, point, hit)) << "NaN";
  // Two equal corners leave no area and no normal. The ray goes exactly through that doubled
  // corner and must still miss.
  CArrayTriangleProvider degenerate(
      {triangle3df(vector3df(0, 0, 10), vector3df(0, 0, 10), vector3df(1, 1, 10))});
  EXPECT_FALSE(picker().pickTriangle(line3df(0, 0, 0, 0, 0, 100), &degenerate, point, hit)) << "degenerate";
  EXPECT_EQ(vector3df(7, 7, 7), point);
}

// Claims more triangles than it has and reports writing more than asked.
struct COverclaimingProvider : ITriangleProvider {
  // Two are promised but one is filled in, so the second slot keeps whatever the caller's buffer
  // held.
  u32 getTriangleCount() const override { return 2; }
  void getTriangles(triangle3df* out, u32 capacity, u32& written, const core::aabbox3df*,
                    const core::matrix4*) const override {
    if (capacity > 0) out[0] = wallAt(10);
    // For a capacity of 2 this reports 1002, so the reader has to limit the number to its own
    // buffer size before looping.
    written = capacity + 1000;
  }
};

TEST_F(ScenePicker, AProviderWritingFewerThanItReportsIsReadOnlyWithinTheBuffer) {
  COverclaimingProvider provider;
  vector3df point;
  triangle3df hit;
  EXPECT_TRUE(picker().pickTriangle(line3df(0, 0, 0, 0, 0, 100), &provider, point, hit));
  bool falling = true;
  // The outcome is left unchecked. The point is that the collision path, too, gets through the
  // inflated count without reading past its buffer.
  picker().collideEllipsoid(&provider, vector3df(0, 0, 0), vector3df(1, 1, 1), vector3df(0, 0, 30), hit, falling,
                            0.01f, vector3df(0, 0, 0));
}

TEST_F(ScenePicker, TheTriangleBufferGrowsOnceAndIsReleasedOnRequest) {
  CArrayTriangleProvider provider({wallAt(10), wallAt(20), wallAt(30)});
  vector3df point;
  triangle3df hit;
  picker().pickTriangle(line3df(0, 0, 0, 0, 0, 100), &provider, point, hit);
  const size_t capacity = picker().getTriangleBufferCapacity();
  // A lower bound, because a buffer may reserve more than the three triangles need. The second
  // pick must then leave the capacity as it is.
  EXPECT_GE(capacity, 3u);
  picker().pickTriangle(line3df(0, 0, 0, 0, 0, 100), &provider, point, hit);
  EXPECT_EQ(capacity, picker().getTriangleBufferCapacity());
  picker().releaseTriangleBuffer();
  EXPECT_EQ(0u, picker().getTriangleBufferCapacity());
}

// Ellipsoid collision over small triangle sets.
triangle3df floorAt(f32 y) {
  // Facing up (+y).
  return triangle3df(vector3df(-100, y, -100), vector3df(0, y, 100), vector3df(100, y, -100));
}
// The corners run the other way round from wallAt, which turns the normal towards a mover coming
// from the origin.
triangle3df wallFacingMinusZ(f32 z) {
  return triangle3df(vector3df(-100, -100, z), vector3df(0, 100, z), vector3df(100, -100, z));
}

TEST_F(ScenePicker, EllipsoidCollisionCases) {
  const vector3df unit(1, 1, 1);
  // A marker no provider here supplies, so any triangle written by the call shows up as a
  // difference.
  const triangle3df untouched(vector3df(9, 9, 9), vector3df(9, 9, 9), vector3df(9, 9, 9));
  // The collision stops at front faces only, so a wrong corner order would let the ellipsoid
  // through and make the cases meaningless.
  ASSERT_GT(floorAt(0).getNormal().Y, 0.0f);
  ASSERT_LT(wallFacingMinusZ(3).getNormal().Z, 0.0f);
  struct SCase {
    const char* what;
    std::vector<triangle3df> triangles;
    bool withProvider;
    vector3df radius, position, velocity, gravity;
    vector3df expectedPosition;
    bool expectedFalling;
    // Tells whether the output triangle was written. With gravity it reflects the second pass: in
    // the wall case the move stops at z = 2, one radius before the wall at 3, then gravity takes y
    // from 5 to 4 without a hit, and the wall is not reported.
    bool triangleTouched;
  };
  const vector3df noGravity(0, 0, 0);
  // One unit per call: over empty space y goes from 5 to 4. Over the floor at 0 a unit sphere at y
  // = 1.001 has a gap of 0.001, inside the close distance of 0.005, so it stays put.
  const vector3df down(0, -1, 0);
  const std::vector<SCase> cases = {
      {"no provider", {floorAt(0)}, false, unit, vector3df(1, 2, 3), vector3df(0, 0, 5), down,
       vector3df(1, 2, 3), true, false},
      {"a zero radius", {floorAt(0)}, true, vector3df(1, 0, 1), vector3df(1, 2, 3), vector3df(0, 0, 5), down,
       vector3df(1, 2, 3), true, false},
      {"no velocity and no gravity", {floorAt(0)}, true, unit, vector3df(0, 5, 0), noGravity, noGravity,
       vector3df(0, 5, 0), false, false},
      {"no gravity skips the second pass in empty space", {}, true, unit, vector3df(0, 5, 0), vector3df(1, 0, 0),
       noGravity, vector3df(1, 5, 0), false, false},
      {"resting on a floor is not falling", {floorAt(0)}, true, unit, vector3df(0, 1.001f, 0), noGravity, down,
       vector3df(0, 1.001f, 0), false, true},
      {"nothing below is falling", {}, true, unit, vector3df(0, 5, 0), noGravity, down, vector3df(0, 4, 0), true,
       false},
      {"after a wall hit with nothing below the triangle stays untouched", {wallFacingMinusZ(3)}, true, unit,
       vector3df(0, 5, 0), vector3df(0, 0, 5), down, vector3df(0, 4, 2), true, false},
      {"a back-facing wall never stops", {wallFacingMinusZ(3)}, true, unit, vector3df(0, 0, 6),
       vector3df(0, 0, -5), noGravity, vector3df(0, 0, 1), false, false},
  };
  for (const SCase& c : cases) {
    CArrayTriangleProvider provider(c.triangles);
    triangle3df triangle = untouched;
    // Starts opposite to the expected value, so the call has to write the flag to pass.
    bool falling = !c.expectedFalling;
    // With no provider or a zero radius the call returns the position unchanged, and the flag
    // starts at its expected value: the test asks that it is not cleared. Comparing the pointers
    // works because c refers to the element inside cases.
    if (c.what == cases[0].what || c.what == cases[1].what) falling = true;
    const vector3df result = picker().collideEllipsoid(c.withProvider ? &provider : nullptr, c.position, c.radius,
                                                       c.velocity, triangle, falling, 0.005f, c.gravity);
    // The tolerance exceeds the close distance of 0.005, by which the ellipsoid may stop short of
    // a surface.
    expectNearPick(c.expectedPosition, result, 0.02f);
    EXPECT_EQ(c.expectedFalling, falling) << c.what;
    EXPECT_EQ(c.triangleTouched, triangle != untouched) << c.what;
  }
}

TEST_F(ScenePicker, MovesIntoAWallStopAtItAndSlideAlongIt) {
  const struct {
    const char* what;
    vector3df velocity, expected;
  } cases[] = {
      // At 45 degrees the z motion stops at the wall and x goes on.
      {"sliding keeps the tangential motion", vector3df(5, 0, 5), vector3df(5, 0, 2)},
      // Straight into the wall nothing is left to slide: the moved-up start.
      {"a slide shorter than the close distance", vector3df(0, 0, 5), vector3df(0, 0, 2 - 0.005f)},
  };
  for (const auto& c : cases) {
    CArrayTriangleProvider provider({wallFacingMinusZ(3)});
    triangle3df triangle;
    bool falling = true;
    // For the diagonal case the sphere touches at z = 2 after moving 2 along x, and the remaining
    // 3 along x are spent sliding, which gives (5, 0, 2).
    const vector3df result = picker().collideEllipsoid(&provider, vector3df(0, 0, 0), vector3df(1, 1, 1),
                                                       c.velocity, triangle, falling, 0.005f, vector3df(0, 0, 0));
    SCOPED_TRACE(c.what);
    expectNearPick(c.expected, result, 0.02f);
    // Without gravity no second pass follows, so the wall that stopped the move stays in the
    // output.
    EXPECT_EQ(wallFacingMinusZ(3), triangle);
  }
}

// An octagonal room of walls facing inwards, tilted 22.5 degrees off the
// axes so that every wall meets the pass's query box. Started at the origin
// along d(0), the ellipsoid reaches wall k after moving 1 + closeDistance along
// d(k): it stops 1 short and slides on along d(k + 1), 45 degrees further
// round. d(k) is the direction at 22.5 + 45 k degrees in the x-z plane.
vector3df roomDirection(int k) {
  // For k = 0 the direction is about (-0.383, 0, 0.924), for k = 1 about (-0.924, 0, 0.383):
  // growing k turns from +z towards -x. The length is 1, so adding a direction is a move of one
  // unit.
  const f32 radians = (22.5f + 45.0f * static_cast<f32>(k)) * core::DEGTORAD;
  return vector3df(-std::sin(radians), 0, std::cos(radians));
}
std::vector<triangle3df> octagonalRoomWalls(int count, f32 closeDistance) {
  std::vector<triangle3df> walls;
  // Where the ellipsoid's centre stands when step k begins.
  vector3df start(0, 0, 0);
  const vector3df up(0, 1, 0);
  for (int k = 0; k < count; ++k) {
    // The wall's normal turns 135 degrees from the motion it stops; the
    // sphere touches it at the centre of the triangle.
    const vector3df normal = roomDirection(k + 3);
    // The first part is the centre at contact; one radius against the normal from there lies the
    // point on the wall.
    const vector3df touch = start + roomDirection(k) * (1.0f + closeDistance) - normal;
    const vector3df across = normal.crossProduct(up);
    // The offsets along up, -10, -10 and +20, and along across, +17, -17 and 0, each sum to zero,
    // which puts the triangle's centre on the touch point. This corner order makes it face along
    // normal, into the room.
    walls.emplace_back(touch - up * 10 + across * 17, touch - up * 10 - across * 17, touch + up * 20);
    start += roomDirection(k);
  }
  return walls;
}

TEST_F(ScenePicker, TheSixthNestedSlideEndsTheMoveWhereItStandsThoughVelocityRemains) {
  const f32 closeDistance = 0.005f;
  // One wall more than the slides allowed, so a step that went on would find something to hit.
  const std::vector<triangle3df> walls = octagonalRoomWalls(7, closeDistance);
  // Every wall must face its motion. At 135 degrees the product is about -0.707, just under the
  // limit; a reversed triangle would give +0.707 and never stop the ellipsoid.
  for (int k = 0; k < 7; ++k) ASSERT_LT(walls[k].getNormal().normalize().dotProduct(roomDirection(k)), -0.7f) << k;
  CArrayTriangleProvider provider(walls);
  // Each slide keeps 1/sqrt(2) of what was left of the motion: of 64, about
  // 6 remain after six slides, enough for a seventh.
  triangle3df triangle;
  bool falling = true;
  // After each unit step the rest shrinks by the factor 0.707: 63 becomes 44.5, then 30.8, 21.1,
  // 14.2, 9.3 and 5.9. The move therefore ends because of the depth limit and not for lack of
  // velocity.
  const vector3df result = picker().collideEllipsoid(&provider, vector3df(0, 0, 0), vector3df(1, 1, 1),
                                                     roomDirection(0) * 64, triangle, falling, closeDistance,
                                                     vector3df(0, 0, 0));
  // Steps at depths 0 to 5 move 1 each, along d(0) to d(5); the step at depth 6
  // returns its start.
  vector3df expected(0, 0, 0);
  // One step more or less would shift the result by a whole unit, far beyond the tolerance.
  for (int k = 0; k < 6; ++k) expected += roomDirection(k);
  expectNearPick(expected, result, 0.02f);
  EXPECT_EQ(walls[5], triangle) << "the last wall hit is the sixth";
  // The flag went in as true; with no gravity there is no fall to report, so it must come back
  // false.
  EXPECT_FALSE(falling);
}

}  // namespace
}  // namespace orvane::scene
