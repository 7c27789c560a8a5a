// Closest points of two segments, the capsule tests of the gizmo handles and
// the ring the rotation handles draw and pick.
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "TerrainBuilder/TerrainPicking.h"
#include "videoDriverTestSupport.h"

namespace {

using orvane::core::vector3df;

TEST(TerrainPicking, ClosestPointsOfTwoSegments) {
  // In the parallel rows s starts at 0. With t clamped to 0, x = 0 gives t = -0.5, which becomes 0
  // at x = 1, and s follows as 1 / 2. With t clamped to 1, x = 0 gives 6 / 4 = 1.5, which becomes
  // 1 at x = 2, and s is 2 / 4.
  const struct {
    const char* name;
    vector3df p0, p1, q0, q1;
    float s, t, distanceSQ;  // s and t below 0: any closest pair serves
  } cases[] = {
      {"crossing above each other", {-1, 0, 0}, {1, 0, 0}, {0, -1, 2}, {0, 1, 2}, 0.5f, 0.5f, 4.0f},
      {"clamped to the ends", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, 1.0f, 0.5f, 4.0f},
      {"a point and a segment", {2, 3, 0}, {2, 3, 0}, {0, 0, 0}, {4, 0, 0}, 0.0f, 0.5f, 9.0f},
      {"two points", {0, 0, 0}, {0, 0, 0.01f}, {3, 4, 0}, {3, 4, 0}, 0.0f, 0.0f, 25.0f},
      {"perpendicular, meeting at the first's start", {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 1, -1}, 0.0f, 0.5f, 1.0f},
      // Parallel: s starts at 0; when t has to be clamped, s comes from that end.
      {"parallel, t inside", {0, 0, 0}, {4, 0, 0}, {-1, 1, 0}, {5, 1, 0}, 0.0f, 1.0f / 6.0f, 1.0f},
      {"parallel, t clamped to 0", {0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, 0.5f, 0.0f, 1.0f},
      {"parallel, t clamped to 1", {0, 0, 0}, {4, 0, 0}, {6, 1, 0}, {2, 1, 0}, 0.5f, 1.0f, 1.0f},
      {"both no longer than the point length", {1, 2, 3}, {1, 2, 3.01f}, {4, 6, 3}, {4, 6, 3.02f}, 0.0f, 0.0f,
       25.0f},
      {"first a point, t clamped", {7, 1, 0}, {7, 1, 0}, {0, 0, 0}, {4, 0, 0}, 0.0f, 1.0f, 10.0f},
      {"second a point", {0, 0, 0}, {4, 0, 0}, {1, 2, 0}, {1, 2, 0}, 0.25f, 0.0f, 4.0f},
      {"second a point, s clamped", {0, 0, 0}, {4, 0, 0}, {-3, 1, 0}, {-3, 1, 0}, 0.0f, 0.0f, 10.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    float s = -1.0f;
    float t = -1.0f;
    vector3df c1;
    vector3df c2;
    // The function returns the squared distance: two lines crossing 2 apart give 4, and a point 3
    // past the end and 1 to the side gives 9 + 1 = 10.
    EXPECT_NEAR(ClosestPointsBetweenSegments(c.p0, c.p1, c.q0, c.q1, s, t, c1, c2), c.distanceSQ, 1e-5f);
    if (c.s >= 0.0f) {
      EXPECT_NEAR(s, c.s, 1e-5f);
      EXPECT_NEAR(t, c.t, 1e-5f);
    }
    // The points must match the parameters given back, also where a segment is so short that it
    // counts as a point and its parameter is 0.
    EXPECT_TRUE(c1.equals(c.p0 + (c.p1 - c.p0) * s));
    EXPECT_TRUE(c2.equals(c.q0 + (c.q1 - c.q0) * t));
  }
}

TEST(TerrainPicking, CapsulesHitWithinTheirRadius) {
  const orvane::core::SCapsule shaft(vector3df(0, 0, 0), vector3df(10, 0, 0), 1.0f);
  vector3df onAxis;
  // The line passes 0.9 from the axis, inside the radius of 1, and 1.1 misses. The point given
  // back lies on the axis and not on the capsule's surface.
  EXPECT_TRUE(GetCapsuleIntersectionWithLine(shaft, vector3df(4, -5, 0.9f), vector3df(4, 5, 0.9f), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(4, 0, 0)));
  EXPECT_FALSE(CapsuleIntersectsLine(shaft, vector3df(4, -5, 1.1f), vector3df(4, 5, 1.1f)));

  // Radius 2 at the start narrowing to 0: 1 halfway.
  const orvane::core::STaperedCapsule tip(vector3df(0, 0, 0), vector3df(10, 0, 0), 2.0f, 0.0f);
  EXPECT_TRUE(GetTaperedCapsuleIntersectionWithLine(tip, vector3df(5, -5, 0.9f), vector3df(5, 5, 0.9f), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(5, 0, 0)));
  EXPECT_FALSE(GetTaperedCapsuleIntersectionWithLine(tip, vector3df(5, -5, 1.1f), vector3df(5, 5, 1.1f), onAxis));
  // At x = 1 the radius is still 2 - 0.2 = 1.8, so 1.7 hits here although 1.1 already misses
  // halfway along.
  EXPECT_TRUE(GetTaperedCapsuleIntersectionWithLine(tip, vector3df(1, -5, 1.7f), vector3df(1, 5, 1.7f), onAxis));
}

TEST(TerrainPicking, DragsAlongAnAxisLine) {
  // The handles' axis line runs 100000 units to either side of the gizmo; the
  // dragged position is (2t - 1) x 100000.
  const vector3df origin(10, 20, 30);
  const vector3df axis(0, 1, 0);
  // The drags cover both directions, no movement and distances near the ends of the line. For 250,
  // t is 100250 / 200000 = 0.50125, which turns back into 250.
  for (const float along : {-40000.0f, -1.5f, 0.0f, 250.0f, 77777.0f}) {
    SCOPED_TRACE(along);
    const vector3df crossing = origin + axis * along;
    float s = 0.0f;
    float t = 0.0f;
    vector3df onRay;
    vector3df onAxis;
    // The ray is built to cross the axis at the dragged point and at right angles to it, so the
    // closest pair is that crossing.
    ClosestPointsBetweenSegments(crossing + vector3df(-5, 0, -8), crossing + vector3df(5, 0, 8), origin - axis * 100000.0f,
                                 origin + axis * 100000.0f, s, t, onRay, onAxis);
    EXPECT_NEAR((t * 2.0f - 1.0f) * 100000.0f, along, 0.05f);
  }
}

TEST(TerrainPicking, CapsuleHitsAreInclusiveAndGiveTheAxisPoint) {
  const orvane::core::SCapsule shaft(vector3df(0, 0, 0), vector3df(10, 0, 0), 1.0f);
  vector3df onAxis;
  // Squared distance exactly 1, radius 1: a hit.
  EXPECT_TRUE(CapsuleIntersectsLine(shaft, vector3df(5, -5, 1), vector3df(5, 5, 1)));
  EXPECT_TRUE(GetCapsuleIntersectionWithLine(shaft, vector3df(5, -5, 1), vector3df(5, 5, 1), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(5, 0, 0)));
  // A parallel segment: the axis point is measured from the capsule's own
  // start, so the segment's direction does not move it.
  EXPECT_TRUE(GetCapsuleIntersectionWithLine(shaft, vector3df(7, 0.5f, 0), vector3df(3, 0.5f, 0), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(3, 0, 0)));
  // Seen from the capsule's start the nearest end is x = 3 either way: t is clamped to 1 for the
  // segment from 7 to 3 and to 0 for 3 to 7, and s comes out as 0.3 both times.
  EXPECT_TRUE(GetCapsuleIntersectionWithLine(shaft, vector3df(3, 0.5f, 0), vector3df(7, 0.5f, 0), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(3, 0, 0)));
  // The tapered capsule's radius follows the axis parameter: 0 at the start,
  // 2 at the end, so 1.5 at three quarters.
  const orvane::core::STaperedCapsule cone(vector3df(0, 0, 0), vector3df(10, 0, 0), 0.0f, 2.0f);
  EXPECT_TRUE(GetTaperedCapsuleIntersectionWithLine(cone, vector3df(7.5f, -5, 1.49f), vector3df(7.5f, 5, 1.49f), onAxis));
  EXPECT_TRUE(onAxis.equals(vector3df(7.5f, 0, 0)));
  EXPECT_FALSE(GetTaperedCapsuleIntersectionWithLine(cone, vector3df(7.5f, -5, 1.51f), vector3df(7.5f, 5, 1.51f), onAxis));
}

// Ordered comparisons with NaN are false, so a check that rejects only distances greater than the
// radius would let these inputs through as hits.
TEST(TerrainPicking, BadShapesAndSegmentsNeverHit) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const vector3df nanPoint(nan, 0, 0);
  vector3df onAxis;
  EXPECT_FALSE(GetCapsuleIntersectionWithLine(orvane::core::SCapsule({0, 0, 0}, {10, 0, 0}, 1.0f), nanPoint,
                                              vector3df(5, 5, 0), onAxis));
  EXPECT_FALSE(CapsuleIntersectsLine(orvane::core::SCapsule({0, 0, 0}, {10, 0, 0}, nan), {5, -5, 0}, {5, 5, 0}));
  // An infinite end turns into NaN as soon as infinity is divided by infinity or multiplied by 0,
  // so it needs the same care as a NaN.
  EXPECT_FALSE(CapsuleIntersectsLine(orvane::core::SCapsule({0, 0, 0}, {inf, 0, 0}, 1.0f), {5, -5, 0}, {5, 5, 0}));
  EXPECT_FALSE(GetTaperedCapsuleIntersectionWithLine(orvane::core::STaperedCapsule({0, 0, 0}, {10, 0, 0}, nan, 1.0f),
                                                     {5, -5, 0}, {5, 5, 0}, onAxis));
  // Zero-length segment and capsule: a point against a point.
  EXPECT_TRUE(CapsuleIntersectsLine(orvane::core::SCapsule({1, 1, 1}, {1, 1, 1}, 1.0f), {1, 1, 1.5f}, {1, 1, 1.5f}));
  // The two points are 0.5 apart in the first check and 1.5 in this one, on either side of the
  // radius of 1.
  EXPECT_FALSE(CapsuleIntersectsLine(orvane::core::SCapsule({1, 1, 1}, {1, 1, 1}, 1.0f), {1, 1, 2.5f}, {1, 1, 2.5f}));
}

// A driver that keeps the lines drawn.
class CRingLineRecorder : public orvane::video::test::CRecordingDriver {
 public:
  struct SLine {
    vector3df from, to;
    orvane::video::SColor startColour, endColour;
  };
  void draw3DLine(const vector3df& start, const vector3df& end, orvane::video::SColor startColor,
                  orvane::video::SColor endColor) override {
    // Lines are kept in the order drawn, so the first holds the arc's start, the last its end, and
    // neighbours can be checked for gaps.
    Lines.push_back({start, end, startColor, endColor});
  }
  std::vector<SLine> Lines;
};

// Rejects infinities as well as NaN, in any of the three coordinates.
bool RingPickingIsFinite(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

TEST(TerrainPicking, RingArcsDrawNineDegreeStepsBackToZero) {
  // The count is the number of whole nine-degree steps plus one: 360 / 9 + 1 = 41, 90 / 9 + 1 =
  // 11, and 0.1 radians, about 5.7 degrees, gives 0 + 1. Angles beyond a full turn are cut to one,
  // which bounds the number of lines; negative and non-finite angles draw nothing.
  const struct {
    const char* name;
    float angle;
    size_t lines;
  } cases[] = {
      {"full turn", 2.0f * std::numbers::pi_v<float>, 41},
      {"half turn", std::numbers::pi_v<float>, 21},
      {"quarter turn", std::numbers::pi_v<float> / 2.0f, 11},
      {"0.1", 0.1f, 1},
      {"negative", -0.5f, 0},
      {"a billion, as a full turn", 1e9f, 41},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
      {"infinite", std::numeric_limits<float>::infinity(), 0},
  };
  const SRing ring{{1, 2, 3}, {0, 0, 1}, 2.0f};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRingLineRecorder driver;
    ring.DrawArc(driver, vector3df(1, 0, 0), c.angle);
    // Asserted because front() and back() or an index into a list of another length would make the
    // later checks meaningless.
    ASSERT_EQ(driver.Lines.size(), c.lines);
    for (size_t i = 0; i < driver.Lines.size(); ++i) {
      const CRingLineRecorder::SLine& line = driver.Lines[i];
      EXPECT_EQ(line.startColour, orvane::video::SColor(255, 255, 255, 255));
      EXPECT_EQ(line.endColour, orvane::video::SColor(255, 255, 255, 255));
      // The normal is Z, so the arc stays in the plane z = 3 of the centre, 2 units from it.
      for (const vector3df& v : {line.from, line.to}) {
        EXPECT_NEAR(v.getDistanceFrom(ring.m_Center), 2.0f, 1e-5f);
        EXPECT_NEAR(v.Z, 3.0f, 1e-5f);
      }
      // Each line has to begin where the one before ended, or the arc would show gaps.
      if (i > 0) {
        EXPECT_TRUE(line.from.equals(driver.Lines[i - 1].to));
      }
    }
  }

  // Reference x: u = x X z = -y, w = z X u = x; the arc starts at
  // P(a) = C + 2 (sin a u + cos a w) and ends at P(0) = C + 2 x.
  CRingLineRecorder driver;
  ring.DrawArc(driver, vector3df(1, 0, 0), std::numbers::pi_v<float> / 2.0f);
  ASSERT_EQ(driver.Lines.size(), 11u);
  // At a quarter turn the sine is 1 and the cosine 0, so the start is C + 2u = (1, 2 - 2, 3).
  EXPECT_TRUE(driver.Lines.front().from.equals(vector3df(1, 0, 3), 1e-5f));
  // The angle is shared evenly among the 11 lines, so the first one ends with 10 / 11 of it left,
  // about 81.8 degrees.
  const float step = std::numbers::pi_v<float> / 2.0f * 10.0f / 11.0f;
  EXPECT_TRUE(driver.Lines.front().to.equals(vector3df(1 + 2 * std::cos(step), 2 - 2 * std::sin(step), 3), 1e-5f));
  EXPECT_TRUE(driver.Lines.back().to.equals(vector3df(3, 2, 3), 1e-5f));
}

TEST(TerrainPicking, BadRingsAndReferencesDrawNoNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A zero normal, or a reference along the normal, gives a zero cross product, from which no
  // direction in the ring's plane can be had; normalising it by plain division would yield NaN.
  const struct {
    const char* name;
    SRing ring;
    vector3df reference;
  } cases[] = {
      {"NaN centre", {{nan, 0, 0}, {0, 0, 1}, 1.0f}, {1, 0, 0}},
      {"NaN radius", {{0, 0, 0}, {0, 0, 1}, nan}, {1, 0, 0}},
      {"infinite radius", {{0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity()}, {1, 0, 0}},
      {"zero normal", {{0, 0, 0}, {0, 0, 0}, 1.0f}, {1, 0, 0}},
      {"NaN reference", {{0, 0, 0}, {0, 0, 1}, 1.0f}, {0, nan, 0}},
      {"reference along the normal", {{0, 0, 0}, {0, 0, 1}, 1.0f}, {0, 0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CRingLineRecorder driver;
    c.ring.DrawArc(driver, c.reference, 1.0f);
    // Drawing nothing is an accepted answer too: the loop then has no lines to check. What is
    // ruled out is a line with a coordinate that is not finite.
    for (const CRingLineRecorder::SLine& line : driver.Lines) {
      EXPECT_TRUE(RingPickingIsFinite(line.from));
      EXPECT_TRUE(RingPickingIsFinite(line.to));
    }
  }
}

TEST(TerrainPicking, RingPickGivesDistanceAndNearestRingPoint) {
  // A line at y = 1 meets the circle of radius 2 at x = -root3 and root3, as 4 - 1 = 3. Of the two
  // crossings the one nearer to the segment's first end is given, so swapping the ends changes the
  // point.
  const float root3 = std::sqrt(3.0f);
  const struct {
    const char* name;
    vector3df a, b;
    float distance;
    vector3df point;
  } cases[] = {
      // In the ring's plane: crossing the circle, on A's side.
      {"in the plane, crossing", {-5, 1, 0}, {5, 1, 0}, 0.0f, {-root3, 1, 0}},
      {"in the plane, crossing, reversed", {5, 1, 0}, {-5, 1, 0}, 0.0f, {root3, 1, 0}},
      {"in the plane, outside", {-5, 3, 0}, {5, 3, 0}, 1.0f, {0, 2, 0}},
      // Across the plane: the nearer of C + k and C - k.
      {"across, C - k nearer", {3, 0, 1}, {3, 0, -1}, 1.0f, {2, 0, 0}},
      {"across, C + k nearer", {3, 0, -1}, {3, 0, 1}, 1.0f, {2, 0, 0}},
      {"across, a tie keeps C - k", {-1, 0, 1}, {1, 0, 1}, std::sqrt(2.0f), {2, 0, 0}},
      {"across, a tie keeps C - k, reversed", {1, 0, 1}, {-1, 0, 1}, std::sqrt(2.0f), {-2, 0, 0}},
  };
  const SRing ring{{0, 0, 0}, {0, 0, 1}, 2.0f};
  // In the tie rows the segment runs at height 1 from x = -1 to 1, and both (2, 0, 0) and (-2, 0,
  // 0) are 1 across and 1 down from its nearer end, so root 2 away. Here k turns round with the
  // segment's direction, so the reversed segment gives the opposite point.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The segment given as its ends, prepared for the ring's centre, and
    // prepared for another centre: the same answer each way.
    const SRingPickSegment own(c.a, c.b, ring.m_Center);
    // What was prepared for this centre does not fit the ring at the origin, so the ring must not
    // take it over unchecked.
    const SRingPickSegment other(c.a, c.b, vector3df(7, -3, 4));
    for (int way = 0; way < 3; ++way) {
      SCOPED_TRACE(way);
      vector3df point;
      const float distance = way == 0   ? ring.GetDistanceToLine(c.a, c.b, point)
                             : way == 1 ? ring.GetDistanceToLine(own, point)
                                        : ring.GetDistanceToLine(other, point);
      EXPECT_NEAR(distance, c.distance, 1e-5f);
      EXPECT_TRUE(point.equals(c.point, 1e-5f)) << point.X << " " << point.Y << " " << point.Z;
    }
  }
}

TEST(TerrainPicking, RingPickOfBadInputGivesNoNaN) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* name;
    SRing ring;
    vector3df a, b;
    // False means that no distance can be had, and the answer must then be infinite.
    bool reachable;
  } cases[] = {
      {"through the centre, in the plane", {{0, 0, 0}, {0, 0, 1}, 2.0f}, {-5, 0, 0}, {5, 0, 0}, true},
      {"through the centre, across", {{0, 0, 0}, {0, 0, 1}, 2.0f}, {0, 0, -5}, {0, 0, 5}, true},
      {"zero-length segment", {{0, 0, 0}, {0, 0, 1}, 2.0f}, {3, 0, 0}, {3, 0, 0}, true},
      {"zero normal", {{0, 0, 0}, {0, 0, 0}, 2.0f}, {3, 0, -1}, {3, 0, 1}, true},
      {"NaN segment", {{0, 0, 0}, {0, 0, 1}, 2.0f}, {nan, 0, 0}, {3, 0, 1}, false},
      {"infinite segment", {{0, 0, 0}, {0, 0, 1}, 2.0f}, {inf, 0, 0}, {3, 0, 1}, false},
      {"NaN radius", {{0, 0, 0}, {0, 0, 1}, nan}, {3, 0, -1}, {3, 0, 1}, false},
      {"NaN centre", {{0, nan, 0}, {0, 0, 1}, 2.0f}, {3, 0, -1}, {3, 0, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vector3df point;
    const float distance = c.ring.GetDistanceToLine(c.a, c.b, point);
    // NaN would make comparisons between distances false and upset a search for the nearest ring,
    // whereas positive infinity simply compares as farther than a finite distance.
    EXPECT_FALSE(std::isnan(distance));
    EXPECT_EQ(std::isfinite(distance), c.reachable);
    // The point is checked only with a finite distance; with an infinite one it has no promised
    // value.
    if (c.reachable) {
      EXPECT_TRUE(RingPickingIsFinite(point));
    }
  }
}

}  // namespace
