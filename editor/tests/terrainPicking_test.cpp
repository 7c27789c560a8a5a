// Closest points of two segments and the capsule tests of the gizmo handles.
#include <gtest/gtest.h>

#include "TerrainBuilder/TerrainPicking.h"

namespace {

using orvane::core::vector3df;

TEST(TerrainPicking, ClosestPointsOfTwoSegments) {
  const struct {
    const char* name;
    vector3df p0, p1, q0, q1;
    float s, t, distanceSQ;  // s and t below 0: any closest pair serves
  } cases[] = {
      {"crossing above each other", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 0.5f, 0.5f, 4.0f},
      {"clamped to the ends", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, 1.0f, 0.5f, 4.0f},
      {"a point and a segment", {2, 3, 0}, {2, 3, 0}, {0, 0, 0}, {4, 0, 0}, 0.0f, 0.5f, 9.0f},
      {"two points", {0, 0, 0}, {0, 0, 0.01f}, {3, 4, 0}, {3, 4, 0}, 0.0f, 0.0f, 25.0f},
      {"parallel", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, -1.0f, -1.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float s = -1.0f;
    float t = -1.0f;
    vector3df c1;
    vector3df c2;
    EXPECT_NEAR(ClosestPointsBetweenSegments(c.p0, c.p1, c.q0, c.q1, s, t, c1, c2), c.distanceSQ, 1e-5f);
    if (c.s >= 0.0f) {
      EXPECT_NEAR(s, c.s, 1e-5f);
      EXPECT_NEAR(t, c.t, 1e-5f);
    }
    EXPECT_TRUE(c1.equals(c.p0 + (c.p1 - c.p0) * s));
    EXPECT_TRUE(c2.equals(c.q0 + (c.q1 - c.q0) * t));
  }
}

TEST(TerrainPicking, CapsulesHitWithinTheirRadius) {
  const orvane::core::SCapsule shaft(vector3df(0, 0, 0), vector3df(10, 0, 0), 1.0f);
  vector3df onAxis;
  EXPECT_TRUE(GetCapsuleIntersectionWithLine(shaft, vector3df(4, -5, 0.9f), vector3df(4, 5, 0.9f), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(4, 0, 0)));
  EXPECT_FALSE(CapsuleIntersectsLine(shaft, vector3df(4, -5, 1.1f), vector3df(4, 5, 1.1f)));

  // Radius 2 at the start narrowing to 0: 1 halfway.
  const orvane::core::STaperedCapsule tip(vector3df(0, 0, 0), vector3df(10, 0, 0), 2.0f, 0.0f);
  EXPECT_TRUE(GetTaperedCapsuleIntersectionWithLine(tip, vector3df(5, -5, 0.9f), vector3df(5, 5, 0.9f), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(5, 0, 0)));
  EXPECT_FALSE(GetTaperedCapsuleIntersectionWithLine(tip, vector3df(5, -5, 1.1f), vector3df(5, 5, 1.1f), onAxis));
  EXPECT_TRUE(GetTaperedCapsuleIntersectionWithLine(tip, vector3df(1, -5, 1.7f), vector3df(1, 5, 1.7f), onAxis));
}

}  // namespace
