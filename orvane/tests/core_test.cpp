// The engine's value types: matrix inverse and products, quaternion and
// matrix conversions, picking intersections, boxes, colours and strings.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "orvane/core/SColor.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneString.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/quaternion.h"
#include "orvane/core/rect.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

namespace {

using orvane::core::aabbox3df;
using orvane::core::line3df;
using orvane::core::matrix4;
using orvane::core::plane3df;
using orvane::core::quaternion;
using orvane::core::triangle3df;
using orvane::core::vector3df;
using orvane::video::SColor;

// Each component is checked on its own with a non-fatal check, so one failure still reports the
// other two. The tolerance is absolute: neighbouring floats near 100 already lie about 7.6e-6
// apart, so larger expected values need a wider tolerance than the default.
void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

void ExpectNear(const matrix4& actual, const matrix4& expected, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// Same rotation: q and -q are the same.
void ExpectSameRotation(const quaternion& actual, const quaternion& expected, float tolerance = 1e-5f) {
  // A negative dot product means the two quaternions lie in opposite halves of the sphere, so the
  // actual one is negated before comparing. For example (0, 0, 0, -1) against (0, 0, 0, 1) gives
  // -1, and the flipped W then matches.
  const float sign = actual.dotProduct(expected) < 0.0f ? -1.0f : 1.0f;
  EXPECT_NEAR(actual.X * sign, expected.X, tolerance);
  EXPECT_NEAR(actual.Y * sign, expected.Y, tolerance);
  EXPECT_NEAR(actual.Z * sign, expected.Z, tolerance);
  EXPECT_NEAR(actual.W * sign, expected.W, tolerance);
}

// The parameter is a reference to an array of exactly 16 floats, so a table of any other length
// does not compile.
matrix4 MakeMatrix(const float (&values)[16]) { return matrix4(values); }

TEST(Matrix4, IsSixteenFloatsWithTranslationInTwelveToFourteen) {
  // Sixteen floats of 4 bytes make 64, so an added data member or a virtual function would fail
  // here.
  EXPECT_EQ(sizeof(matrix4), 64u);
  matrix4 m;
  m.setTranslation(vector3df(1, 2, 3));
  EXPECT_EQ(m[12], 1.0f);
  EXPECT_EQ(m[13], 2.0f);
  EXPECT_EQ(m[14], 3.0f);
  vector3df p(10, 20, 30);
  m.transformVect(p);
  ExpectNear(p, vector3df(11, 22, 33));
}

TEST(Matrix4, ProductAppliesTheRightOperandFirst) {
  matrix4 translate;
  translate.setTranslation(vector3df(1, 0, 0));
  matrix4 scale;
  scale.setScale(vector3df(2, 2, 2));
  // With the scale first, x goes 1 * 2 = 2 and then 2 + 1 = 3. The swapped product below gives (1
  // + 1) * 2 = 4, so the two orders cannot be mistaken for each other.
  vector3df p(1, 0, 0);
  (translate * scale).transformVect(p);
  ExpectNear(p, vector3df(3, 0, 0));
  // transformVect overwrites its argument, so the point has to be reset before the second product.
  p.set(1, 0, 0);
  (scale * translate).transformVect(p);
  ExpectNear(p, vector3df(4, 0, 0));
  matrix4 inPlace(translate);
  inPlace *= scale;
  EXPECT_EQ(inPlace, translate * scale);
}

TEST(Matrix4, InverseTimesMatrixIsTheIdentity) {
  // The cases grow in generality: identity, scale with translation, rotation with translation,
  // then two full matrices. The last two have non-zero elements 3, 7 and 11, so a shortcut that
  // assumes a last column of (0, 0, 0, 1) would fail on them.
  const float cases[][16] = {
      {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
      {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, -6, 7, 1},
      {0.36f, 0.48f, -0.8f, 0, -0.8f, 0.6f, 0, 0, 0.48f, 0.64f, 0.6f, 0, 10, 20, 30, 1},
      {1, 2, 3, 4, 0, 1, 5, 6, 7, 0, 1, 8, 9, 10, 0, 1},
      {4, -2, 1, 0.5f, 3, 6, -4, 2, 2, 1, 8, -3, -1, 0.25f, 2, 5},
  };
  for (const auto& values : cases) {
    const matrix4 m = MakeMatrix(values);
    // Starting from all zeros means the products below can only reach the identity if getInverse
    // really wrote its result.
    matrix4 inverse(orvane::core::EM4CONST_ZERO);
    ASSERT_TRUE(m.getInverse(inverse));
    ExpectNear(m * inverse, matrix4(), 1e-4f);
    ExpectNear(inverse * m, matrix4(), 1e-4f);
    matrix4 inPlace(m);
    EXPECT_TRUE(inPlace.makeInverse());
    EXPECT_EQ(inPlace, inverse);
  }
}

TEST(Matrix4, SingularMatrixHasNoInverseAndLeavesTheTargetUntouched) {
  // The second row is twice the first, so the determinant is 0.
  const float singular[16] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const matrix4 m = MakeMatrix(singular);
  matrix4 target;
  // A recognisable translation makes any partial write to the target show up in the comparison
  // with the copy.
  target.setTranslation(vector3df(7, 8, 9));
  const matrix4 before(target);
  EXPECT_FALSE(m.getInverse(target));
  EXPECT_EQ(target, before);
  matrix4 inPlace(m);
  EXPECT_FALSE(inPlace.makeInverse());
  EXPECT_EQ(inPlace, m);
  // The inverse constructors give all zeros for a singular source.
  EXPECT_EQ(matrix4(m, orvane::core::EM4CONST_INVERSE), matrix4(orvane::core::EM4CONST_ZERO));
  EXPECT_EQ(matrix4(m, orvane::core::EM4CONST_INVERSE_TRANSPOSED), matrix4(orvane::core::EM4CONST_ZERO));
}

TEST(Matrix4, ConstructorModesFillAsAsked) {
  // A mode value of -1, which is not one of the modes used below, is expected to give the
  // identity.
  EXPECT_TRUE(matrix4(static_cast<orvane::core::eConstructor>(-1)).isIdentity());
  EXPECT_TRUE(matrix4(orvane::core::EM4CONST_IDENTITY).isIdentity());
  EXPECT_EQ(matrix4(orvane::core::EM4CONST_ZERO)[0], 0.0f);
  // All sixteen values differ, so a misplaced element is noticed: the transposed matrix has m[4] =
  // 5 at index 1 and m[1] = 2 at index 4.
  const float values[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const matrix4 m = MakeMatrix(values);
  EXPECT_EQ(matrix4(m, orvane::core::EM4CONST_COPY), m);
  const matrix4 t(m, orvane::core::EM4CONST_TRANSPOSED);
  EXPECT_EQ(t[1], 5.0f);
  EXPECT_EQ(t[4], 2.0f);
  EXPECT_EQ(t, m.getTransposed());
}

TEST(Matrix4, RotationDegreesRoundTrip) {
  // The matrices are compared rather than the angles, because several angle triples describe one
  // rotation. {350, 80, 200}, for instance, is the same rotation as {170, 100, 20}.
  const vector3df cases[] = {{0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {10, 20, 30}, {350, 80, 200}};
  for (const vector3df& angles : cases) {
    matrix4 m;
    m.setRotationDegrees(angles);
    matrix4 again;
    again.setRotationDegrees(m.getRotationDegrees());
    ExpectNear(again, m, 1e-4f);
  }
  matrix4 m;
  m.setRotationDegrees(vector3df(30, 0, 0));
  ExpectNear(m.getRotationDegrees(), vector3df(30, 0, 0), 1e-3f);
  // Negative angles come back in [0, 360).
  m.setRotationDegrees(vector3df(0, 0, -90));
  ExpectNear(m.getRotationDegrees(), vector3df(0, 0, 270), 1e-3f);
}

TEST(Matrix4, RotationAtGimbalLockPutsEverythingIntoX) {
  matrix4 m;
  // With Y at 90 degrees the X and Z turns act about the same axis, so only their combination is
  // determined. The extraction settles this by returning exactly 0 for Z, and the rebuilt matrix
  // shows that no rotation is lost.
  m.setRotationDegrees(vector3df(20, 90, 0));
  const vector3df angles = m.getRotationDegrees();
  EXPECT_EQ(angles.Z, 0.0f);
  matrix4 again;
  again.setRotationDegrees(angles);
  ExpectNear(again, m, 1e-4f);
}

TEST(Matrix4, TransformBoxExGivesTheExactBoundsOfTheRotatedBox) {
  matrix4 m;
  m.setRotationDegrees(vector3df(0, 0, 90));
  m.setTranslation(vector3df(10, 0, 0));
  // The old y range 2..5 becomes -5..-2 and, after the move, 5..8, while the old x range 1..4
  // becomes the new y range. The smallest new x comes from the largest old y, so transforming just
  // the two stored corners without sorting them again would give an inverted box.
  aabbox3df box(1, 2, 3, 4, 5, 6);
  m.transformBoxEx(box);
  // (x, y) turns into (-y, x), then moves by 10 in x.
  ExpectNear(box.MinCorner, vector3df(5, 1, 3));
  ExpectNear(box.MaxCorner, vector3df(8, 4, 6));
}

TEST(Matrix4, LookAtMapsTheEyeToTheOrigin) {
  // The third axis is the normalised direction from the target back to the eye, here (0, 0, 1), so
  // the view looks along negative z. The eye at z = 10 therefore needs a translation of -10 to
  // land on the origin.
  const matrix4 view =
      orvane::core::makeLookAtViewMatrix(vector3df(0, 0, 10), vector3df(0, 0, 0), vector3df(0, 1, 0));
  EXPECT_EQ(view.getColumn3(0), vector3df(1, 0, 0));
  EXPECT_EQ(view.getColumn3(1), vector3df(0, 1, 0));
  EXPECT_EQ(view.getColumn3(2), vector3df(0, 0, 1));
  EXPECT_EQ(view.getTranslation(), vector3df(0, 0, -10));
  vector3df eye(0, 0, 10);
  view.transformVect(eye);
  EXPECT_EQ(eye, vector3df(0, 0, 0));
  // An eye on its target gives a zero rotation part and translation.
  const matrix4 degenerate =
      orvane::core::makeLookAtViewMatrix(vector3df(1, 2, 3), vector3df(1, 2, 3), vector3df(0, 1, 0));
  // The loop stops before element 15, which stays 1 even in the degenerate matrix.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(degenerate[i], 0.0f) << i;
  EXPECT_EQ(degenerate[15], 1.0f);
}

TEST(Matrix4, LookAtWithTheUpAlongTheViewHasAZeroXAxis) {
  // Eye minus target is (0, 5, 0), parallel to the up vector, so their cross product is zero.
  // Normalising it must leave a zero axis and not NaN, and the x translation built from that axis
  // is then 0 as well.
  const matrix4 view =
      orvane::core::makeLookAtViewMatrix(vector3df(0, 5, 0), vector3df(0, 0, 0), vector3df(0, 3, 0));
  EXPECT_EQ(view.getColumn3(0), vector3df(0, 0, 0));
  EXPECT_EQ(view.getColumn3(2), vector3df(0, 1, 0));
  EXPECT_EQ(view[12], 0.0f);
}

TEST(Matrix4, SetColumn3WritesOneColumnAndLeavesTheRest) {
  for (unsigned column = 0; column < 3; ++column) {
    matrix4 m(orvane::core::EM4CONST_NOTHING);
    // Every element gets its own value before the call, so the matrix may start uninitialised, and
    // a stray write is told apart from a kept value.
    for (int i = 0; i < 16; ++i) m[i] = 100.0f + static_cast<float>(i);
    m.setColumn3(column, vector3df(-1, -2, -3));
    for (unsigned i = 0; i < 16; ++i) {
      // A column's elements lie four apart: column 1 occupies indices 1, 5 and 9. Index 13, the
      // translation part of that column, must keep its value.
      if (i == column) EXPECT_EQ(m[i], -1.0f);
      else if (i == 4 + column) EXPECT_EQ(m[i], -2.0f);
      else if (i == 8 + column) EXPECT_EQ(m[i], -3.0f);
      else EXPECT_EQ(m[i], 100.0f + static_cast<float>(i)) << column << " " << i;
    }
  }
}

TEST(Matrix4, OrthographicProjectionMapsTheVolumeToTheUnitCube) {
  // The last two arguments are distances in front of a viewer looking along negative z, so z = -1
  // maps to -1 and z = -5 to 1. In x the range -2..6 is 8 wide, and 6 becomes 2 * 8 / 8 - 1 = 1.
  const matrix4 projection = orvane::core::makeOrthographicProjection(-2, 6, -1, 3, 1, 5);
  vector3df corner(6, 3, -5);
  projection.transformVect(corner);
  ExpectNear(corner, vector3df(1, 1, 1));
  vector3df other(-2, -1, -1);
  projection.transformVect(other);
  ExpectNear(other, vector3df(-1, -1, -1));
}

TEST(Quaternion, MatrixRoundTripCoversEveryBranch) {
  struct Case {
    float angle;
    vector3df axis;
  };
  // Near a half turn W almost vanishes: at 3.1 radians it is cos(1.55), about 0.02, and dividing
  // by it would lose precision. The cases about X, Y and Z make each of the other components the
  // dominant one in turn, and the mixed axes check the products between them.
  const Case cases[] = {
      {0.0f, {0, 0, 1}},
      {0.5f, {0, 0, 1}},
      {1.2f, {1, 0, 0}},
      {-2.0f, {0, 1, 0}},
      {3.1f, {1, 0, 0}},
      {3.1f, {0, 1, 0}},
      {3.1f, {0, 0, 1}},
      {3.14159265f, {1, 0, 0}},
      {2.5f, {0.6f, 0.8f, 0}},
      {2.9f, {0, 0.6f, 0.8f}},
      {1.0f, {0.48f, 0.6f, 0.64f}},
  };
  for (const Case& c : cases) {
    quaternion q;
    q.fromAngleAxis(c.angle, c.axis);
    const matrix4 m = q.getMatrix();
    quaternion back;
    back = m;
    // A matrix is identical for q and -q, so the sign cannot be recovered and the comparison has
    // to ignore it.
    ExpectSameRotation(back, q);
    ExpectNear(back.getMatrix(), m);
  }
}

TEST(Quaternion, IdentityMatrixGivesTheIdentityQuaternion) {
  // Non-zero starting values show that the assignment overwrites all four components.
  quaternion q(1, 2, 3, 4);
  q = matrix4();
  EXPECT_EQ(q, quaternion(0, 0, 0, 1));
}

TEST(Quaternion, RotatesVectorsLikeItsMatrix) {
  quaternion q;
  // The axis has unit length (0.2304 + 0.36 + 0.4096 = 1), as the angle-axis form needs for a pure
  // rotation.
  q.fromAngleAxis(0.7f, vector3df(0.48f, 0.6f, 0.64f));
  const vector3df v(1, -2, 3);
  vector3df byMatrix(v);
  q.getMatrix().transformVect(byMatrix);
  ExpectNear(q * v, byMatrix);
  // A quarter turn about Z takes X to Y.
  quaternion quarter;
  quarter.fromAngleAxis(orvane::core::PI / 2, vector3df(0, 0, 1));
  ExpectNear(quarter.rotateVector(vector3df(1, 0, 0)), vector3df(0, 1, 0));
}

TEST(Quaternion, EulerConstructionMatchesTheMatrixRotation) {
  // Three different non-zero angles are used because a wrong order of the axis turns would go
  // unnoticed with only one of them set.
  const vector3df euler(0.3f, -0.5f, 1.1f);
  matrix4 m;
  m.setRotationRadians(euler);
  ExpectNear(quaternion(euler).getMatrix(), m);
}

TEST(Quaternion, ProductComposesRotations) {
  quaternion a;
  // The two axes differ on purpose: turns about a shared axis commute, and the test would then
  // pass for either product order.
  a.fromAngleAxis(0.4f, vector3df(1, 0, 0));
  quaternion b;
  b.fromAngleAxis(0.9f, vector3df(0, 0, 1));
  const vector3df v(0.2f, 1.5f, -0.7f);
  // Hamilton product: (a x b) applied to v is a applied to (b applied to v).
  ExpectNear((a * b) * v, a * (b * v));
}

TEST(Quaternion, RotationFromToOppositeDirectionsIsAHalfTurn) {
  // For opposite directions the cross product is zero and gives no axis, so some perpendicular one
  // must be chosen. Testing several directions catches a fixed fallback axis that is parallel to
  // one of them. (0, 0, -3) and (1, 1, 0) also show that the inputs need not have unit length.
  const vector3df cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -3}, {1, 1, 0}};
  for (const vector3df& v : cases) {
    quaternion q;
    q.rotationFromTo(v, -v);
    vector3df expected(v);
    expected.normalize();
    ExpectNear(q * expected, -expected);
    // W is the cosine of half the angle, and for a half turn that is cos(pi / 2) = 0.
    EXPECT_NEAR(q.W, 0.0f, 1e-6f);
  }
  quaternion q;
  q.rotationFromTo(vector3df(1, 0, 0), vector3df(0, 2, 0));
  ExpectNear(q * vector3df(1, 0, 0), vector3df(0, 1, 0));
}

TEST(Quaternion, SlerpRunsFromFirstToSecond) {
  quaternion a;
  a.fromAngleAxis(0.2f, vector3df(0, 0, 1));
  quaternion b;
  b.fromAngleAxis(1.4f, vector3df(0, 0, 1));
  ExpectSameRotation(quaternion::slerp(a, b, 0.0f), a);
  ExpectSameRotation(quaternion::slerp(a, b, 1.0f), b);
  quaternion middle;
  // Both ends turn about Z, so the halfway rotation has the mean angle, (0.2 + 1.4) / 2 = 0.8.
  middle.fromAngleAxis(0.8f, vector3df(0, 0, 1));
  ExpectSameRotation(quaternion::slerp(a, b, 0.5f), middle);
}

TEST(Quaternion, MakeWPositiveAndAngleAxis) {
  quaternion q(0, 0, 0, -1);
  EXPECT_EQ(q.makeWPositive(), quaternion(0, 0, 0, 1));
  quaternion r(0.6f, 0, 0, -0.8f);
  ExpectSameRotation(r.makeWPositive(), quaternion(-0.6f, 0, 0, 0.8f));
  // ExpectSameRotation accepts either sign, so this check is what shows that r itself was negated
  // in place.
  EXPECT_NEAR(r.X, -0.6f, 1e-5f);
  // The angle starts at 1 so that the expected 0 must have been written by the call.
  float angle = 1.0f;
  vector3df axis;
  // A W of 1.5 is outside the domain of acos, which would return NaN. The expected result is angle
  // 0 with the Y axis as a stand-by direction.
  quaternion(0, 0, 0, 1.5f).toAngleAxis(angle, axis);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_EQ(axis, vector3df(0, 1, 0));
}

TEST(Triangle3d, LineIntersectionHitsInsideAndMissesOutside) {
  // A right triangle in the plane z = 0 whose hypotenuse is x + y = 4. (2, 2) lies exactly on that
  // edge and counts as a hit, while (3, 3) sums to 6 and misses.
  const triangle3df triangle(vector3df(0, 0, 0), vector3df(4, 0, 0), vector3df(0, 4, 0));
  struct Case {
    vector3df point;
    vector3df direction;
    bool hit;
    vector3df expected;
  };
  const Case cases[] = {
      {{1, 1, 5}, {0, 0, -1}, true, {1, 1, 0}}, {{1, 1, -5}, {0, 0, 2}, true, {1, 1, 0}},  // from below
      {{1, 1, 5}, {0, 0, 1}, true, {1, 1, 0}},   // the line is infinite
      {{2, 2, 5}, {0, 0, -1}, true, {2, 2, 0}},  // on the edge
      {{3, 3, 5}, {0, 0, -1}, false, {}},        // beyond the hypotenuse
      {{-1, 1, 5}, {0, 0, -1}, false, {}},       // beside the triangle
      {{1, 1, 5}, {1, 0, 0}, false, {}},         // parallel
      {{0, 0, 2}, {1, 1, -1}, true, {2, 2, 0}},  // slanted
  };
  for (const Case& c : cases) {
    // The marker value shows that a miss leaves the output alone.
    vector3df out(-7, -7, -7);
    EXPECT_EQ(triangle.getIntersectionWithLine(c.point, c.direction, out), c.hit);
    if (c.hit) {
      ExpectNear(out, c.expected);
    } else {
      EXPECT_EQ(out, vector3df(-7, -7, -7));
    }
  }
}

TEST(Triangle3d, SegmentMustReachTheTriangle) {
  const triangle3df triangle(vector3df(0, 0, 0), vector3df(4, 0, 0), vector3df(0, 4, 0));
  vector3df out;
  EXPECT_TRUE(triangle.intersectSegment(line3df(1, 1, 1, 1, 1, -1), out));
  ExpectNear(out, vector3df(1, 1, 0));
  // The infinite line would hit at (1, 1, 0), but this segment ends at z = 1, above the triangle.
  EXPECT_FALSE(triangle.intersectSegment(line3df(1, 1, 3, 1, 1, 1), out));
  // The corners run counter-clockwise seen from positive z, so the normal points that way and a
  // view direction against it sees the front.
  EXPECT_TRUE(triangle.isFrontFacing(vector3df(0, 0, -1)));
  EXPECT_FALSE(triangle.isFrontFacing(vector3df(0, 0, 1)));
  EXPECT_FLOAT_EQ(triangle.getArea(), 8.0f);
}

TEST(Plane3d, ClassifiesAndIntersects) {
  const plane3df ground;
  EXPECT_EQ(ground.Normal, vector3df(0, 1, 0));
  // A height of 1e-7 falls within the rounding tolerance and counts as on the plane.
  EXPECT_EQ(ground.classifyPoint(vector3df(0, 1e-7f, 0)), orvane::core::ISREL3D_PLANAR);
  EXPECT_EQ(ground.classifyPoint(vector3df(0, 1, 0)), orvane::core::ISREL3D_FRONT);
  EXPECT_EQ(ground.classifyPoint(vector3df(0, -1, 0)), orvane::core::ISREL3D_BACK);
  const plane3df z(vector3df(0, 0, 2), vector3df(1, 0, 2), vector3df(0, 1, 2));
  EXPECT_FLOAT_EQ(z.distanceTo(vector3df(5, 5, 5)), 3.0f);
  vector3df out;
  EXPECT_TRUE(z.getIntersectionWithLine(vector3df(1, 1, 0), vector3df(0, 0, 1), out));
  ExpectNear(out, vector3df(1, 1, 2));
  // Three axis planes meet in one point; two parallel ones do not.
  const plane3df x(vector3df(3, 0, 0), vector3df(1, 0, 0));
  const plane3df y(vector3df(0, -1, 0), vector3df(0, 1, 0));
  EXPECT_TRUE(z.getIntersectionWithPlanes(x, y, out));
  ExpectNear(out, vector3df(3, -1, 2));
  vector3df untouched(9, 9, 9);
  // The planes z = 2 and z = 5 never meet, so the call fails and must not touch the output.
  EXPECT_FALSE(z.getIntersectionWithPlanes(plane3df(vector3df(0, 0, 5), vector3df(0, 0, 1)), x, untouched));
  EXPECT_EQ(untouched, vector3df(9, 9, 9));
}

TEST(Aabbox3d, EmptyBoxBecomesTheFirstPoint) {
  aabbox3df box;
  EXPECT_TRUE(box.isEmpty());
  // The empty box is inverted, with its minimum above its maximum. Any ordinary point is then
  // below one and above the other, so the first includePoint sets both corners without a special
  // case. The upper corner starts at -max() because min() for floats is the smallest positive
  // normal value.
  EXPECT_EQ(box.MinCorner.X, std::numeric_limits<float>::max());
  EXPECT_EQ(box.MaxCorner.X, -std::numeric_limits<float>::max());
  box.includePoint(1, 2, 3);
  EXPECT_EQ(box.MinCorner, vector3df(1, 2, 3));
  EXPECT_EQ(box.MaxCorner, vector3df(1, 2, 3));
}

TEST(Aabbox3d, CornersRunFromMinimumToMaximum) {
  const aabbox3df box(0, 0, 0, 1, 2, 3);
  vector3df corners[8];
  box.getCorners(corners);
  // Bit 0 of the index selects the maximum in y, bit 1 in z and bit 2 in x. Callers that index
  // corners directly depend on this order.
  EXPECT_EQ(corners[0], vector3df(0, 0, 0));
  EXPECT_EQ(corners[1], vector3df(0, 2, 0));
  EXPECT_EQ(corners[2], vector3df(0, 0, 3));
  EXPECT_EQ(corners[4], vector3df(1, 0, 0));
  EXPECT_EQ(corners[7], vector3df(1, 2, 3));
}

TEST(Aabbox3d, OverlapInsideAndSegmentTests) {
  const aabbox3df box(0, 0, 0, 1, 1, 1);
  EXPECT_TRUE(box.overlaps(aabbox3df(1, 0, 0, 2, 1, 1)));  // shared face
  EXPECT_FALSE(box.overlaps(aabbox3df(1.5f, 0, 0, 2, 1, 1)));
  // A box classified against itself gives 1, a partial overlap 2 and separate boxes 0.
  EXPECT_EQ(box.classify(box), 1);
  EXPECT_EQ(box.classify(aabbox3df(0.5f, 0.5f, 0.5f, 2, 2, 2)), 2);
  EXPECT_EQ(box.classify(aabbox3df(5, 5, 5, 6, 6, 6)), 0);
  struct Case {
    line3df line;
    bool hit;
  };
  // The fifth segment reaches x = 0 at y of about 1.29, above the box, although its own bounds
  // overlap it, so comparing bounds alone would report a hit. The last one meets the box only at x
  // = 0, y = 1, so touching an edge counts.
  const Case cases[] = {
      {line3df(-1, 0.5f, 0.5f, 2, 0.5f, 0.5f), true},       // through
      {line3df(2, 0.5f, 0.5f, -1, 0.5f, 0.5f), true},       // through, reversed
      {line3df(0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f), true},  // inside
      {line3df(-2, 0.5f, 0.5f, -1, 0.5f, 0.5f), false},     // stops short
      {line3df(-1, -1, 0.5f, 0.4f, 2.2f, 0.5f), false},     // passes the corner
      {line3df(-1, 0, 0.5f, 1, 2, 0.5f), true},             // diagonal through
  };
  for (const Case& c : cases) EXPECT_EQ(box.intersectsSegment(c.line), c.hit);
}

TEST(Vector3d, ZeroVectorAndNanBehaviour) {
  vector3df zero;
  EXPECT_EQ(zero.normalize(), vector3df(0, 0, 0));
  EXPECT_EQ(zero.setLength(5), vector3df(0, 0, 0));
  EXPECT_EQ(vector3df(1, 2, 3), vector3df(1, 2, 3));
  // NaN never equals itself, so equality must be false here, even for identical components.
  EXPECT_FALSE(vector3df(1, std::nanf(""), 3) == vector3df(1, std::nanf(""), 3));
  vector3df p(2, 0, 7);
  // The offset from the centre is (1, 0), a quarter turn makes it (0, 1), and adding the centre
  // back gives (1, 1). Z is not changed.
  p.rotateAboutZ(90, vector3df(1, 0, 0));
  ExpectNear(p, vector3df(1, 1, 7));
  // A line of zero length has no direction to project on, so its own point is returned instead of
  // a division by zero.
  EXPECT_EQ(line3df(2, 2, 2, 2, 2, 2).closestPointTo(vector3df(9, 9, 9)), vector3df(2, 2, 2));
  EXPECT_EQ(line3df(0, 0, 0, 4, 0, 0).closestPointTo(vector3df(1, 5, 0)), vector3df(1, 0, 0));
}

TEST(SColor, RedIsTheLowestByte) {
  // The constructor takes alpha first, then red, green and blue. In the packed value alpha is the
  // highest byte and blue the one below it.
  const SColor red(255, 255, 0, 0);
  EXPECT_EQ(red.color, 0xFF0000FFu);
  EXPECT_EQ(red.getAlpha(), 255u);
  EXPECT_EQ(red.getRed(), 255u);
  EXPECT_EQ(red.getGreen(), 0u);
  SColor c;
  EXPECT_EQ(c.color, 0u);
  c.setBlue(0x12);
  c.setAlpha(0x34);
  EXPECT_EQ(c.color, 0x34120000u);
  // The factor is the share of the colour that blend is called on: 0 * 0.25 + 255 * 0.75 = 191.25,
  // cut to 191.
  EXPECT_EQ(SColor(255, 0, 0, 0).blend(SColor(255, 255, 255, 255), 0.25f), SColor(255, 191, 191, 191));
  // SColorf takes alpha last, unlike SColor. The green value 0.5 * 255 = 127.5 is cut to 127, not
  // rounded up.
  EXPECT_EQ(orvane::video::SColorf(1, 0.5f, 0, 1).toSColor(), SColor(255, 255, 127, 0));
}

TEST(EngineStrings, CaseHelpersChangeOnlyAsciiLetters) {
  // The bytes C3 89 are one non-ASCII letter in UTF-8. Changing case byte by byte with a locale's
  // rules could alter them and break the encoding, so both must survive.
  orvane::core::stringc text = "Ab\xC3\x89z-QZ";
  orvane::core::makeLower(text);
  EXPECT_EQ(text, "ab\xC3\x89z-qz");
  orvane::core::makeUpper(text);
  EXPECT_EQ(text, "AB\xC3\x89Z-QZ");
  struct Case {
    orvane::core::stringc text, expected;
  };
  // Floats are printed with six decimals and no exponent, and the chosen values are exact in
  // binary, so no rounding digits appear. The smallest int is written as a subtraction because
  // 2147483648 does not fit an int. It is also the one value whose negation overflows.
  const Case numbers[] = {
      {orvane::core::toString(0.5f), "0.500000"},
      {orvane::core::toString(-1.25f), "-1.250000"},
      {orvane::core::toString(1.0e10f), "10000000000.000000"},
      {orvane::core::toString(-12), "-12"},
      {orvane::core::toString(-2147483647 - 1), "-2147483648"},
  };
  for (const Case& c : numbers) EXPECT_EQ(c.text, c.expected);
  EXPECT_EQ(orvane::core::toWString(7), L"7");
}

}  // namespace
