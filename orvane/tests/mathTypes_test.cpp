// The engine's value types over their edge cases, one table per type: 2D
// vectors, the integer position, size and rectangle, segments, planes,
// triangles, boxes, matrices, quaternions, colours, the capsule shapes and
// the numeric helpers. Expected values are worked out by hand.
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "orvane/core/SCapsule.h"
#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneMath.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/rect.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector2d.h"
#include "orvane/core/vector3d.h"
#include "orvane/core/vector4d.h"

namespace orvane::core {
namespace {

using video::SColor;

// This is the sine and cosine of 45 degrees. A quaternion stores the half angle, so a quarter turn
// about an axis has this value in that axis component and again in W.
constexpr f32 HALF_SQRT2 = 0.70710678f;

// Compares component by component with an absolute tolerance, so a failure shows which of X, Y and
// Z is off. A NaN is never within the tolerance and fails too.
void ExpectNear(const vector3df& actual, const vector3df& expected, f32 tolerance = 1e-5f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

// The sign counts here: q and -q describe the same rotation, yet they differ in this comparison.
// The table rows below therefore fix the sign of a result as well as its rotation.
void ExpectNear(const quaternion& actual, const quaternion& expected, f32 tolerance = 1e-5f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
  EXPECT_NEAR(actual.W, expected.W, tolerance);
}

TEST(MathTypes, Vector2d) {
  struct Case {
    const char* name;
    // The lambdas return a vector by value, so a row may chain set or normalize on a temporary and
    // the result is copied out before that temporary ends.
    std::function<vector2df()> make;
    vector2df expected;
  };
  // The vector (3, 4) has length 5, which gives 0.6 and 0.8. The zero vector has no length to
  // divide by, and a NaN from such a division would fail the comparison. The last row writes
  // through the index operator, so the operator has to hand out the component itself and not a
  // copy.
  const Case cases[] = {
      {"default is the origin", [] { return vector2df(); }, {0, 0}},
      {"one value writes both", [] { return vector2df(7, 8).set(5); }, {5, 5}},
      {"set both", [] { return vector2df().set(-1, 2); }, {-1, 2}},
      {"setX and setY", [] { vector2df v; v.setX(3); v.setY(4); return v; }, {3, 4}},
      {"zero stays zero when normalised", [] { return vector2df(0, 0).normalize(); }, {0, 0}},
      {"normalised to unit length", [] { return vector2df(3, 4).normalize(); }, {0.6f, 0.8f}},
      {"times a scalar in place", [] { vector2df v(1, -2); v *= 2.0f; return v; }, {2, -4}},
      {"component 0 and 1", [] { vector2df v(1, 2); v[0] = 9; v[1] += 1; return v; }, {9, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const vector2df v = c.make();
    EXPECT_NEAR(v.X, c.expected.X, 1e-6f);
    EXPECT_NEAR(v.Y, c.expected.Y, 1e-6f);
  }
  // 1 * 3 + 2 * 4 = 11 and 3 * 3 + 4 * 4 = 25. Small whole numbers are exact in f32, so no
  // tolerance is needed.
  EXPECT_EQ(vector2df(1, 2).dotProduct(vector2df(3, 4)), 11.0f);
  EXPECT_EQ(vector2df(3, 4).getLengthSQ(), 25.0f);
}

TEST(MathTypes, IntegerPositionSizeAndRectangle) {
  position2di position(1, 2);
  // Adding a size moves the position by width and height: (1 + 10, 2 + 20).
  position += dimension2di(10, 20);
  EXPECT_EQ(position, position2di(11, 22));
  EXPECT_EQ(vector2di(-3, 4).X, -3);
  EXPECT_TRUE(dimension2di(3, 4) == dimension2di(3, 4));
  // These two lines differ in one component at a time, so an inequality that needed both
  // components to differ would fail.
  EXPECT_TRUE(dimension2di(3, 4) != dimension2di(3, 5));
  EXPECT_TRUE(dimension2di(3, 4) != dimension2di(4, 4));

  struct Case {
    const char* name;
    recti r;
    position2di upperLeft, lowerRight;
    // Width and height are signed because a rectangle with inverted corners has negative ones.
    s32 width, height;
  };
  // The size is the plain difference of the corners, with no extra one: position (10, 20) and size
  // (3, 4) put the lower right corner at (13, 24). The constructor does not sort inverted corners,
  // so (5, 5) to (1, 2) gives a width of 1 - 5 = -4 and a height of 2 - 5 = -3.
  const Case cases[] = {
      {"from corners", recti(1, 2, 5, 7), {1, 2}, {5, 7}, 4, 5},
      {"from position and size", recti(position2di(10, 20), dimension2di(3, 4)), {10, 20}, {13, 24}, 3, 4},
      {"inverted corners kept", recti(5, 5, 1, 2), {5, 5}, {1, 2}, -4, -3},
      {"copied", recti(recti(0, 0, 640, 480)), {0, 0}, {640, 480}, 640, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.UpperLeftCorner, c.upperLeft);
    EXPECT_EQ(c.r.LowerRightCorner, c.lowerRight);
    EXPECT_EQ(c.r.getWidth(), c.width);
    EXPECT_EQ(c.r.getHeight(), c.height);
  }
}

TEST(MathTypes, Line3d) {
  // A default line is not empty: it runs from the origin to (1, 1, 1).
  const line3df unit;
  EXPECT_EQ(unit.start, vector3df(0, 0, 0));
  EXPECT_EQ(unit.end, vector3df(1, 1, 1));
  const line3df line(vector3df(1, 2, 3), vector3df(4, 6, 3));
  // The vector is end minus start, (4 - 1, 6 - 2, 3 - 3), whose length is the root of 9 + 16. The
  // middle is half the sum of the two ends.
  EXPECT_EQ(line.getVector(), vector3df(3, 4, 0));
  EXPECT_FLOAT_EQ(line.getLength(), 5.0f);
  EXPECT_EQ(line.getMiddle(), vector3df(2.5f, 4, 3));

  struct Case {
    const char* name;
    line3df segment;
    vector3df point;
    vector3df closest;
  };
  // The point is projected onto the line and the result is held between the ends. On the segment
  // from X 0 to 4, X -3 gives the start, X 9 gives the end and X 1 stays at 1. A segment of zero
  // length has no direction to project on, so it has to answer with its one point instead of a
  // division by zero.
  const Case cases[] = {
      {"before the start", line3df(0, 0, 0, 4, 0, 0), {-3, 1, 0}, {0, 0, 0}},
      {"past the end", line3df(0, 0, 0, 4, 0, 0), {9, 1, 0}, {4, 0, 0}},
      {"beside the middle", line3df(0, 0, 0, 4, 0, 0), {1, 5, 0}, {1, 0, 0}},
      {"on the segment", line3df(0, 0, 0, 4, 0, 0), {3, 0, 0}, {3, 0, 0}},
      {"zero length gives the end", line3df(2, 2, 2, 2, 2, 2), {9, 9, 9}, {2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.segment.closestPointTo(c.point), c.closest);
  }
}

TEST(MathTypes, Plane3d) {
  // Point and normal: the normal is kept as given, D = -(normal . point).
  plane3df raw;
  // With the normal (0, 0, 2) kept at length 2, D is -(2 * 2) = -4. The distance of (0, 0, 3) then
  // comes out as 2 * 3 - 4 = 2, although the point is only 1 away: distanceTo gives true units
  // only for a unit normal.
  raw.setPlane(vector3df(0, 0, 2), vector3df(0, 0, 2));
  EXPECT_EQ(raw.Normal, vector3df(0, 0, 2));
  EXPECT_EQ(raw.D, -4.0f);
  EXPECT_EQ(raw.distanceTo(vector3df(0, 0, 3)), 2.0f);
  const plane3df copy(raw);
  EXPECT_EQ(copy, raw);
  // Three points: the normalised cross product, then the distance.
  const plane3df z2(vector3df(0, 0, 2), vector3df(1, 0, 2), vector3df(0, 1, 2));
  // The edges from the first point are (1, 0, 0) and (0, 1, 0), and their cross product points
  // along +Z. The order of the points decides the side, so swapping the last two would turn the
  // normal round.
  EXPECT_EQ(z2.Normal, vector3df(0, 0, 1));
  EXPECT_EQ(z2.D, -2.0f);

  struct Classify {
    f32 y;
    EIntersectionRelation3D expected;
  };
  // The default plane passes through the origin with its normal along +Y, so only y decides the
  // answer; the 5 and -5 have no effect. The band that counts as planar reaches at least 1e-7 and
  // ends before 2e-6 on both sides.
  const Classify points[] = {
      {1e-7f, ISREL3D_PLANAR}, {-1e-7f, ISREL3D_PLANAR}, {2e-6f, ISREL3D_FRONT}, {-2e-6f, ISREL3D_BACK}};
  for (const Classify& c : points)
    EXPECT_EQ(plane3df().classifyPoint(vector3df(5, c.y, -5)), c.expected) << "y " << c.y;

  struct Case {
    const char* name;
    vector3df start, end;
    bool lineHit, segmentHit;
    // Compared only where a hit is expected, so the parallel row can leave it at its default.
    vector3df point;
  };
  // The plane is z = 2 and the start lies 3 above it. As a fraction of the way from start to end,
  // the hit is at 3 / 6 = 0.5 when crossing, 3 / 2 = 1.5 when short and -1.5 when pointing away.
  // The infinite line accepts those three, the segment only 0 to 1, and the last row shows that
  // exactly 1 is still a hit.
  const Case cases[] = {
      {"crossing", {1, 1, 5}, {1, 1, -1}, true, true, {1, 1, 2}},
      {"short of the plane", {1, 1, 5}, {1, 1, 3}, true, false, {1, 1, 2}},
      {"pointing away", {1, 1, 5}, {1, 1, 7}, true, false, {1, 1, 2}},
      {"parallel", {1, 1, 5}, {4, 1, 5}, false, false, {}},
      {"ending on the plane", {1, 1, 5}, {1, 1, 2}, true, true, {1, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vector3df out(-9, -9, -9);
    // The second argument is a direction and not an end point, hence the subtraction.
    // intersectSegment below takes the end point itself.
    EXPECT_EQ(z2.getIntersectionWithLine(c.start, c.end - c.start, out), c.lineHit);
    if (c.lineHit) ExpectNear(out, c.point);
    // Clears the result of the line test, so the segment test cannot pass on a point left over
    // from it.
    out.set(-9, -9, -9);
    EXPECT_EQ(z2.intersectSegment(c.start, c.end, out), c.segmentHit);
    if (c.segmentHit) ExpectNear(out, c.point);
  }
}

TEST(MathTypes, Triangle3d) {
  const triangle3df t(vector3df(0, 0, 0), vector3df(4, 0, 0), vector3df(0, 4, 0));
  EXPECT_EQ(triangle3df().pointA, vector3df(0, 0, 0));
  // (4, 0, 0) x (0, 4, 0) = (0, 0, 16), so the length of the normal is twice the area of 8.
  // Callers that need a unit normal have to normalise it themselves.
  EXPECT_EQ(t.getNormal(), vector3df(0, 0, 16)) << "not normalised";
  // The argument is the direction of view, not the viewer's position. The triangle faces the
  // viewer while the dot product with the normal is not positive: -16 here, 16 in the next check
  // and 0 for the edge-on one.
  EXPECT_TRUE(t.facesViewer(vector3df(0, 0, -1)));
  EXPECT_FALSE(t.facesViewer(vector3df(0, 0, 1)));
  EXPECT_TRUE(t.facesViewer(vector3df(1, 0, 0))) << "edge-on counts as facing";

  struct Inside {
    vector3df p;
    bool inside;
  };
  // Corners and edges count as inside: (2, 2, 0) lies on the slanted edge where x + y = 4, while
  // (3, 3, 0) is beyond it. The points all lie in the triangle's own plane.
  const Inside points[] = {{{1, 1, 0}, true},   {{0, 0, 0}, true},   {{2, 2, 0}, true},
                           {{2, 0, 0}, true},   {{3, 3, 0}, false},  {{-1, 1, 0}, false},
                           {{1, -0.5f, 0}, false}};
  for (const Inside& c : points)
    EXPECT_EQ(t.isPointInside(c.p), c.inside) << c.p.X << ", " << c.p.Y;

  vector3df out;
  EXPECT_FALSE(t.intersectPlaneWithLine(vector3df(1, 1, 5), vector3df(1, 0, 0), out)) << "parallel";
  // Without a cutoff for tiny slopes the line would meet the plane about 5 / 1e-7 = 5e7 units
  // away.
  EXPECT_FALSE(t.intersectPlaneWithLine(vector3df(1, 1, 5), vector3df(1, 0, 1e-7f), out)) << "nearly parallel";
  // This test looks at the plane alone. The point (9, 9, 0) is outside the triangle and lies 5
  // behind the line's starting point, and it still counts.
  EXPECT_TRUE(t.intersectPlaneWithLine(vector3df(9, 9, 5), vector3df(0, 0, 1), out)) << "outside, behind";
  ExpectNear(out, vector3df(9, 9, 0));

  // The gizmos' fast test: a segment, its length, its unit direction and
  // its box.
  struct Case {
    const char* name;
    vector3df start, end;
    bool hit;
  };
  // The segment's box runs from z 1 to 5 in the second row, so the corners at z 0 are below it and
  // there is no hit. In the third row the segment starts on the triangle at (1, 1, 0) and gets no
  // hit, unlike the plane's segment test, which accepts an end on the plane.
  const Case cases[] = {
      {"through the middle", {1, 1, 5}, {1, 1, -5}, true},
      {"all corners below the segment's box", {1, 1, 5}, {1, 1, 1}, false},
      {"hit exactly at an end", {1, 1, 0}, {1, 1, 4}, false},
      {"beside the triangle", {5, 5, 5}, {5, 5, -5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const line3df line(c.start, c.end);
    // The length, direction and box passed to intersectSegment must describe the same segment, and
    // the direction must have unit length so that distances along it can be held against the
    // length. The first row has length 10, direction (0, 0, -1) and its hit at distance 5.
    vector3df direction = line.getVector();
    direction.normalize();
    // Starting from one point and including the other sorts the corners. The constructor with six
    // values would keep them inverted for a segment that runs downwards.
    aabbox3df box(c.start);
    box.includePoint(c.end);
    vector3df hit(-9, -9, -9);
    EXPECT_EQ(t.intersectSegment(line, line.getLength(), direction, box, hit), c.hit);
    if (c.hit) ExpectNear(hit, vector3df(1, 1, 0));
  }
}

TEST(MathTypes, Aabbox3d) {
  // This is the largest finite f32. An empty box is inverted, with its minimum at +big and its
  // maximum at -big, so the first point included replaces both corners and needs no special case.
  const f32 big = 3.4028235e38f;
  struct Case {
    const char* name;
    aabbox3df box;
    vector3df min, max;
  };
  aabbox3df grown;
  grown.includePoint(vector3df(1, 2, 3));
  aabbox3df twice;
  // The corners grow per axis: after (1, 2, 3) and (-1, 5, 0) the minimum is (-1, 2, 0) and the
  // maximum (1, 5, 3), neither of which is one of the points.
  twice.includePoint(1, 2, 3);
  twice.includePoint(-1, 5, 0);
  // Both reset cases begin with a filled box, so old corners that survived the reset would show.
  aabbox3df reset(0, 0, 0, 9, 9, 9);
  reset.reset(vector3df(4, 5, 6));
  aabbox3df emptied(0, 0, 0, 9, 9, 9);
  emptied.reset();
  const Case cases[] = {
      {"default is empty", aabbox3df(), {big, big, big}, {-big, -big, -big}},
      {"reset is empty", emptied, {big, big, big}, {-big, -big, -big}},
      {"empty plus a point is the point", grown, {1, 2, 3}, {1, 2, 3}},
      {"two points", twice, {-1, 2, 0}, {1, 5, 3}},
      {"reset to a point", reset, {4, 5, 6}, {4, 5, 6}},
      {"inverted values kept", aabbox3df(5, 5, 5, 1, 1, 1), {5, 5, 5}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.box.MinCorner, c.min);
    EXPECT_EQ(c.box.MaxCorner, c.max);
  }

  const aabbox3df box(-25, -25, 0, 25, 25, 50);
  // The centre is the mean of the corners, while the extent is the full size, 25 - (-25) = 50, and
  // not half of it.
  EXPECT_EQ(box.getCenter(), vector3df(0, 0, 25));
  EXPECT_EQ(box.getExtent(), vector3df(50, 50, 50));
  EXPECT_TRUE(box.isPointInside(vector3df(25, -25, 50))) << "inclusive";
  EXPECT_FALSE(box.isPointInside(vector3df(25.01f, 0, 0)));
  // The box the method is called on is the one that has to lie within the argument. The small box
  // shares the face z = 0 with the large one, and that still counts as inside.
  EXPECT_TRUE(aabbox3df(0, 0, 0, 1, 1, 1).isInside(box));
  EXPECT_FALSE(box.isInside(aabbox3df(0, 0, 0, 1, 1, 1)));
  EXPECT_TRUE(box.overlaps(aabbox3df(25, 25, 50, 30, 30, 60))) << "touching at a corner";
  // The answers are 1 when this box lies in the other, 2 when the other lies in this one and 0
  // when they are apart, as with X from 30 against a maximum of 25.
  EXPECT_EQ(aabbox3df(0, 0, 0, 1, 1, 1).classify(box), 1);
  EXPECT_EQ(box.classify(aabbox3df(0, 0, 0, 1, 1, 1)), 2) << "the other lies inside this one";
  EXPECT_EQ(box.classify(aabbox3df(30, 0, 0, 31, 1, 1)), 0);
}

TEST(MathTypes, Matrix4) {
  // The product element by element: (A x B)[4c + r] = sum A[4k + r] B[4c + k].
  f32 a[16];
  f32 b[16];
  // The values are small whole numbers, so the sums are exact and can be compared with EXPECT_EQ.
  // The order of the factors shows: element 0 is -2 - 5 + 0 + 13 = 6, while B x A would give 5
  // there.
  for (int i = 0; i < 16; ++i) {
    a[i] = f32(i + 1);
    b[i] = f32(i % 5) - 2.0f;
  }
  const matrix4 product = matrix4(a) * matrix4(b);
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      f32 sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
      EXPECT_EQ(product[4 * c + r], sum) << "column " << c << " row " << r;
    }
  }

  matrix4 m;
  m.setTranslation(vector3df(10, 20, 30));
  // setScale writes the diagonal and leaves the translation set before it. A point is scaled first
  // and then moved: (1, 1, 1) becomes (2 + 10, 3 + 20, 4 + 30).
  m.setScale(vector3df(2, 3, 4));
  EXPECT_EQ(m.getTranslation(), vector3df(10, 20, 30));
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[5], 3.0f);
  EXPECT_EQ(m[10], 4.0f);
  EXPECT_EQ(m[15], 1.0f) << "setScale keeps the other elements";
  EXPECT_FALSE(m.getDefinitelyIdentityMatrix());
  EXPECT_FALSE(matrix4().getDefinitelyIdentityMatrix()) << "never a shortcut, even for the identity";

  struct Point {
    vector3df in, out;
  };
  const Point points[] = {{{0, 0, 0}, {10, 20, 30}}, {{1, 1, 1}, {12, 23, 34}}, {{-5, 0, 0.5f}, {0, 20, 32}}};
  for (const Point& p : points) {
    vector3df out;
    m.transformVect(out, p.in);
    EXPECT_EQ(out, p.out);
  }
  // A row of four: the translation is weighted by w, without division.
  vector4df row(1, 1, 1, 0);
  // With w = 0 the row is a direction, so the translation drops out and only the scale is left.
  m.transformVect(row);
  EXPECT_EQ(row, vector4df(2, 3, 4, 0));
  row.set(1, 1, 1, 2);
  // With w = 2 the translation counts twice: 2 + 2 * 10 = 22, 3 + 40 = 43 and 4 + 60 = 64, and w
  // itself stays 2.
  m.transformVect(row);
  EXPECT_EQ(row, vector4df(22, 43, 64, 2));

  // Constructor modes, the int values included.
  struct Mode {
    s32 mode;
    bool identity;
  };
  // Of these values only 6 leaves a matrix that is not the identity. Numbers such as -1 and 7 have
  // to fall back to the identity too.
  const Mode modes[] = {{-1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {7, true}, {6, false}};
  for (const Mode& c : modes)
    EXPECT_EQ(matrix4(static_cast<eConstructor>(c.mode)).isIdentity(), c.identity) << "mode " << c.mode;

  matrix4 scaled;
  scaled.setScale(vector3df(2, 4, 8));
  scaled.setTranslation(vector3df(1, 1, 1));
  // For these two modes the source matrix is ignored.
  EXPECT_EQ(matrix4(scaled, EM4CONST_IDENTITY), matrix4());
  EXPECT_EQ(matrix4(scaled, EM4CONST_ZERO), matrix4(EM4CONST_ZERO));
  // Undoing x * 2 + 1 is x * 0.5 - 0.5, so the inverse has the reciprocal scale and the
  // translation -1 / scale. The scales are powers of two, which keeps the results exact.
  const matrix4 inverse(scaled, EM4CONST_INVERSE);
  EXPECT_EQ(inverse[0], 0.5f);
  EXPECT_EQ(inverse[5], 0.25f);
  EXPECT_EQ(inverse[10], 0.125f);
  EXPECT_EQ(inverse.getTranslation(), vector3df(-0.5f, -0.25f, -0.125f));
  const matrix4 inverseTransposed(scaled, EM4CONST_INVERSE_TRANSPOSED);
  // Transposing moves the inverse translation from elements 12 to 14 to elements 3, 7 and 11, so
  // -0.5 appears at 3 and 12 becomes 0.
  EXPECT_EQ(inverseTransposed[3], -0.5f);
  EXPECT_EQ(inverseTransposed[12], 0.0f);
}

TEST(MathTypes, Quaternion) {
  const f32 pi = PI;
  struct Case {
    const char* name;
    std::function<quaternion()> make;
    quaternion expected;
  };
  // The Euler angles are in radians and are halved. fromAngleAxis multiplies the axis as given by
  // the sine of the half angle, so an axis of length 2 yields Z = 2 and no unit quaternion.
  // rotationFromTo does normalise its input, as the vectors of length 5 and 3 show. Opposite
  // vectors have no cross product to use as an axis, so the last two rows fix which axis is taken.
  const Case cases[] = {
      {"components", [] { return quaternion(1, 2, 3, 4); }, {1, 2, 3, 4}},
      {"identity", [] { return quaternion(1, 2, 3, 4).makeIdentity(); }, {0, 0, 0, 1}},
      {"Euler about Z", [pi] { return quaternion(vector3df(0, 0, pi / 2)); }, {0, 0, HALF_SQRT2, HALF_SQRT2}},
      {"Euler about X", [pi] { return quaternion().set(pi / 2, 0, 0); }, {HALF_SQRT2, 0, 0, HALF_SQRT2}},
      // sx = cx = sy = cy = sqrt(1/2), sz = 0, cz = 1.
      {"Euler about X and Y", [pi] { return quaternion(vector3df(pi / 2, pi / 2, 0)); }, {0.5f, 0.5f, -0.5f, 0.5f}},
      {"i times j is k", [] { return quaternion(1, 0, 0, 0) * quaternion(0, 1, 0, 0); }, {0, 0, 1, 0}},
      {"j times i is minus k", [] { return quaternion(0, 1, 0, 0) * quaternion(1, 0, 0, 0); }, {0, 0, -1, 0}},
      {"product in place", [] { quaternion q(0, 0, 1, 0); q *= quaternion(1, 0, 0, 0); return q; }, {0, 1, 0, 0}},
      {"angle and axis, axis unscaled", [pi] { return quaternion().fromAngleAxis(pi, vector3df(0, 0, 2)); },
       {0, 0, 2, 0}},
      {"from X to Y", [] { return quaternion().rotationFromTo(vector3df(1, 0, 0), vector3df(0, 5, 0)); },
       {0, 0, HALF_SQRT2, HALF_SQRT2}},
      {"same direction", [] { return quaternion(1, 2, 3, 4).rotationFromTo(vector3df(0, 0, 3), vector3df(0, 0, 1)); },
       {0, 0, 0, 1}},
      // (1, 0, 0) x from is zero, so the axis is (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
      {"from X to minus X", [] { return quaternion().rotationFromTo(vector3df(1, 0, 0), vector3df(-1, 0, 0)); },
       {0, 0, -1, 0}},
      // (1, 0, 0) x (0, 0, 1) = (0, -1, 0).
      {"from Z to minus Z", [] { return quaternion().rotationFromTo(vector3df(0, 0, 1), vector3df(0, 0, -1)); },
       {0, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(c.make(), c.expected);
  }

  // 90 degrees about Z: the matrix and the vector product both turn X into Y.
  const quaternion quarter(0, 0, HALF_SQRT2, HALF_SQRT2);
  const matrix4 m = quarter.getMatrix();
  // Columns are stored one after the other: the first, (0, 1, 0), is where X goes, and the second,
  // (-1, 0, 0), is where Y goes.
  const f32 expected[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[i], 1e-6f) << "element " << i;
  // Starting from zeros shows that getMatrix writes the ones too, such as element 15, which an
  // identity matrix would already hold.
  matrix4 out(EM4CONST_ZERO);
  quarter.getMatrix(out);
  EXPECT_EQ(out, m);
  vector3df p(1, 0, 0);
  m.transformVect(p);
  ExpectNear(p, vector3df(0, 1, 0));
  ExpectNear(quarter * vector3df(1, 0, 0), vector3df(0, 1, 0));
  // A quarter turn about Z maps (x, y, z) to (-y, x, z).
  ExpectNear(quarter * vector3df(2, 3, 4), vector3df(-3, 2, 4));
}

TEST(MathTypes, SColor) {
  struct Case {
    const char* name;
    SColor color;
    u32 word;
  };
  SColor cut;
  // The arguments are alpha, red, green and blue, and only the low byte of each is kept: FF, 00,
  // AB and 03. The word holds alpha in its top byte, then blue, green and red, which gives
  // 0xFF03AB00.
  cut.set(0x1FF, 0x100, 0x2AB, 3);
  SColor single;
  single.setRed(1);
  single.setGreen(2);
  single.setBlue(3);
  single.setAlpha(4);
  // Scaling includes alpha, the first argument: 200 * 2 = 400 is held at 255, while 100 and 10
  // become 200 and 20.
  const Case cases[] = {
      {"default is transparent black", SColor(), 0},
      {"channels cut to a byte", cut, 0xFF03AB00},
      {"one byte each", single, 0x04030201},
      {"scaled and clamped", SColor(200, 100, 10, 0).getScaled(2.0f), SColor(255, 200, 20, 0).color},
      {"scaled down", SColor(200, 100, 10, 0).getScaled(0.5f), SColor(100, 50, 5, 0).color},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.color.color, c.word);
  }
  EXPECT_TRUE(SColor(255, 1, 2, 3) != SColor(255, 1, 2, 4));
  EXPECT_FALSE(SColor(255, 1, 2, 3) != SColor(255, 1, 2, 3));
}

TEST(MathTypes, Capsules) {
  const SCapsule capsule(vector3df(0, 0, 0), vector3df(0, 0, 40), 2.5f);
  EXPECT_EQ(capsule.start, vector3df(0, 0, 0));
  EXPECT_EQ(capsule.end, vector3df(0, 0, 40));
  EXPECT_EQ(capsule.radius, 2.5f);
  // The two points and the two radii all differ, so a constructor that swapped its arguments would
  // be noticed.
  const STaperedCapsule cone(vector3df(1, 2, 3), vector3df(4, 5, 6), 3.0f, 0.5f);
  EXPECT_EQ(cone.start, vector3df(1, 2, 3));
  EXPECT_EQ(cone.end, vector3df(4, 5, 6));
  EXPECT_EQ(cone.startRadius, 3.0f);
  EXPECT_EQ(cone.endRadius, 0.5f);
}

TEST(MathTypes, Helpers) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  struct Clamp {
    f32 value, low, high, expected;
  };
  // Only one limit is applied, and high is tested first. For 2 with low 5 and high 1 the answer is
  // 1; testing that result against low as well would turn it into 5.
  const Clamp clamps[] = {
      {5, 0, 3, 3}, {-1, 0, 3, 0}, {2, 0, 3, 2}, {3, 0, 3, 3},
      {2, 5, 1, 1},  // low above high: above high gives high
      {0, 5, 1, 5},  // then below low gives low
  };
  for (const Clamp& c : clamps)
    EXPECT_EQ(clamp(c.value, c.low, c.high), c.expected) << c.value << " in [" << c.low << ", " << c.high << "]";
  // Comparisons with NaN are false, so neither limit applies and the NaN comes back unchanged.
  EXPECT_TRUE(std::isnan(clamp(nan, 0.0f, 1.0f)));

  // Two variables with equal values, so that the address tells which of them min_ refers to.
  const u32 first = 4;
  const u32 second = 4;
  EXPECT_EQ(&min_(first, second), &second) << "a tie answers the second";
  EXPECT_EQ(min_(3u, 9u), 3u);

  // The type of the literal selects the tolerance: for f64 it lies between 1e-8 and 2e-8, for f32
  // between 1e-6 and 2e-6. A value equal to the tolerance still counts as zero, as the call with
  // 0.5 twice shows.
  EXPECT_TRUE(iszero(1e-8));
  EXPECT_FALSE(iszero(2e-8));
  EXPECT_TRUE(iszero(-1e-6f));
  EXPECT_FALSE(iszero(2e-6f));
  EXPECT_TRUE(iszero(0.5, 0.5));

  // The sine is flat around a quarter turn, so the rounding of pi / 2 does not move the result
  // away from 1.
  EXPECT_EQ(sinf(PI64 / 2), 1.0f);
  EXPECT_EQ(cosf(0.0), 1.0f);
  EXPECT_EQ(DEGTORAD64, 3.141592653589793 / 180.0);
  EXPECT_EQ(DEGTORAD, 3.1415927f / 180.0f);
  EXPECT_EQ(RADTODEG, 180.0f / 3.1415927f);
}

}  // namespace
}  // namespace orvane::core
