// Emitter shapes: spawn positions and the draws they take from the shared
// sequence, scaling, and the attribute and binary forms.
#include "ParticlesSystem/EmitterShape.h"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "effectPartsSupport.h"
#include "orvane/core/matrix4.h"

namespace emitter_shape_test {

using cindel::CEmitter_Box;
using cindel::CEmitter_Cylinder;
using cindel::CEmitter_Disc;
using cindel::CEmitter_Point;
using cindel::CEmitter_Sphere;
using cindel::IEmitterShapePtr;
using effect_parts_test::CManagerScope;
using effect_parts_test::CSequenceCopy;
using effect_parts_test::Floats;
using effect_parts_test::ReadBack;
using orvane::core::aabbox3df;
using orvane::core::vector3df;

// Takes over a shape fresh from new and sets its radii before wrapping it. The pointer keeps the
// concrete type T rather than the interface, because callers go on to use setters and getters of
// their own kind, such as setHeight or getDegree.
template <class T>
boost::intrusive_ptr<T> WithRadii(T* shape, float inner, float outer) {
  shape->setRadiusInner(inner);
  shape->setRadiusOuter(outer);
  return boost::intrusive_ptr<T>(shape);
}

IEmitterShapePtr Cylinder(const vector3df& center, float inner, float outer, float height) {
  auto cylinder = WithRadii(new CEmitter_Cylinder(center), inner, outer);
  cylinder->setHeight(height);
  return cylinder;
}

IEmitterShapePtr Disc(const vector3df& center, float inner, float outer, const vector3df& degrees) {
  auto disc = WithRadii(new CEmitter_Disc(center), inner, outer);
  disc->setDegreeX(degrees.X);
  disc->setDegreeY(degrees.Y);
  disc->setDegreeZ(degrees.Z);
  return disc;
}

// The draw is rounded to float before the remainder is taken, which shows once it passes 2^24. For
// r = 16777217 and m = 3 the float is 16777216, whose remainder is 1, while integer arithmetic
// would give 2. The divisors 3e9 and 1e30 exceed every int32_t, so the rounded draw comes back
// whole. With negative divisors std::fmod keeps the sign of the draw, so the result is not
// negative.
TEST(EmitterShape, RemainderIsTheFloatRemainderOfTheDrawAsAFloat) {
  const float divisors[] = {1000.0f, 3.0f, 0.7f, -5.5f, 1e-3f, 123456.78f, 3e9f, 1e30f, -0.3f};
  CSequenceCopy sequence;
  for (int i = 0; i < 2000; ++i) {
    const int32_t r = i < 4 ? (i == 0 ? 1 : i == 1 ? 2147483398 : i == 2 ? 16777217 : 999) : sequence.next();
    for (float m : divisors) {
      EXPECT_EQ(cindel::RandomRemainder(r, m), std::fmod(static_cast<float>(r), m)) << r << " " << m;
    }
  }
  // Zero stands apart from the table because std::fmod(x, 0) is NaN, which equals nothing. The
  // function returns 0 there, and shapes with a zero span or height rely on it.
  EXPECT_EQ(cindel::RandomRemainder(12345, 0.0f), 0.0f);
}

TEST(EmitterShape, BoxDrawsOnlyForAxesWithExtent) {
  struct SCase {
    const char* name;
    aabbox3df box;
    int draws;
  };
  const SCase cases[] = {
      {"full", aabbox3df(vector3df(0, 0, 0), vector3df(2, 3, 4)), 3},
      {"flat in Y", aabbox3df(vector3df(0, 5, 0), vector3df(2, 5, 4)), 2},
      {"flat within 1e-6", aabbox3df(vector3df(0, 5, 0), vector3df(2, 5.0000005f, 4)), 2},
      {"zero", aabbox3df(vector3df(1, 2, 3), vector3df(1, 2, 3)), 0},
  };
  for (const SCase& c : cases) {
    CEmitter_Box box(c.box);
    for (int i = 0; i < 20; ++i) {
      // The copy has to be taken before generatePosition, since drawsSince counts how far the
      // shared sequence has moved on from the copy's own place.
      CSequenceCopy sequence;
      vector3df p;
      box.generatePosition(p);
      EXPECT_EQ(sequence.drawsSince(), c.draws) << c.name;
      // The margin of 1e-6 is for axes without extent: in the "zero" case p.X equals MaxCorner.X,
      // and a bare less-than would fail.
      EXPECT_TRUE(p.X >= c.box.MinCorner.X && p.X < c.box.MaxCorner.X + 1e-6f) << c.name;
      // The cases with fewer than three draws are those flat in Y. A skipped axis must give
      // exactly the lower edge, even where the upper one lies a hair above it, as with 5.0000005.
      if (c.draws < 3) {
        EXPECT_EQ(p.Y, c.box.MinCorner.Y) << c.name;
      }
    }
  }
}

// Only X has extent here, so one draw decides the position, and the copy replays that draw through
// next(). The fraction is r / 2^31, worked out in double and rounded to float once at the end. A
// draw of 2^30 gives -1 + 4 * 0.5 = 1.
TEST(EmitterShape, BoxCoordinateIsMinEdgePlusExtentTimesFraction) {
  CEmitter_Box box(aabbox3df(vector3df(-1, 0, 0), vector3df(3, 0, 0)));
  CSequenceCopy sequence;
  vector3df p;
  box.generatePosition(p);
  const int32_t r = sequence.next();
  EXPECT_EQ(p.X, static_cast<float>(-1.0f + 4.0f * (r / 2147483648.0)));
  EXPECT_EQ(p.Y, 0.0f);
}

// Replays the four draws in the order the sphere takes them: x, y, z, then the radius. A draw of
// 1250 gives the coordinate 250 - 500 = -250, and a radius draw of 7 with a span of 5 - 2 = 3
// gives 2 + 1 = 3. Taking the draws in another order would change the positions produced from the
// same sequence.
TEST(EmitterShape, SphereIsCentrePlusNormalisedCubePointTimesRadius) {
  auto sphere = WithRadii(new CEmitter_Sphere(vector3df(1, 2, 3)), 2.0f, 5.0f);
  CSequenceCopy sequence;
  vector3df p;
  sphere->generatePosition(p);
  const float x = std::fmod(static_cast<float>(sequence.next()), 1000.0f) - 500.0f;
  const float y = std::fmod(static_cast<float>(sequence.next()), 1000.0f) - 500.0f;
  const float z = std::fmod(static_cast<float>(sequence.next()), 1000.0f) - 500.0f;
  const float rho = 2.0f + std::fmod(static_cast<float>(sequence.next()), 3.0f);
  vector3df d(x, y, z);
  d.normalize();
  EXPECT_EQ(p, vector3df(1, 2, 3) + d * rho);
  // Zero means that the four next() calls brought the copy level with the shared sequence, so the
  // sphere took exactly four draws.
  EXPECT_EQ(sequence.drawsSince(), 0);
}

// With inner 2 and outer 1 the span is -1. The remainder of a positive draw by -1 is at least 0
// and below 1, so radii fall in [2, 3) and not between the two given values.
TEST(EmitterShape, OuterBelowInnerGivesRadiiFromInnerUpward) {
  struct SCase {
    const char* name;
    IEmitterShapePtr shape;
    int draws;
  };
  const SCase cases[] = {
      {"sphere", WithRadii(new CEmitter_Sphere(vector3df()), 2.0f, 1.0f), 4},
      {"disc", Disc(vector3df(), 2.0f, 1.0f, vector3df()), 3},
      {"cylinder", Cylinder(vector3df(), 2.0f, 1.0f, 0.5f), 4},
  };
  for (const SCase& c : cases) {
    for (int i = 0; i < 200; ++i) {
      CSequenceCopy sequence;
      vector3df p;
      c.shape->generatePosition(p);
      EXPECT_EQ(sequence.drawsSince(), c.draws) << c.name;
      // For the sphere the radius is the full distance from the centre. The disc and cylinder are
      // measured in the XY plane, which leaves the cylinder's height out of it.
      const float radius = c.name[0] == 's' ? p.getLength() : vector3df(p.X, p.Y, 0).getLength();
      EXPECT_GE(radius, 2.0f - 1e-5f) << c.name;
      EXPECT_LT(radius, 3.0f + 1e-5f) << c.name;
    }
  }
}

// Unlike a flat box axis, a zero span or height still uses up its draw, so the number of draws
// does not depend on these values and later shapes see the same sequence. The remainder by 0 is 0,
// so the radius stays 1.5 and the cylinder's Z stays at its centre, 7.
TEST(EmitterShape, ZeroSpanAndZeroHeightTakeTheirDrawsAndStayFinite) {
  struct SCase {
    const char* name;
    IEmitterShapePtr shape;
    int draws;
  };
  const SCase cases[] = {
      {"sphere", WithRadii(new CEmitter_Sphere(vector3df()), 1.5f, 1.5f), 4},
      {"disc", Disc(vector3df(), 1.5f, 1.5f, vector3df()), 3},
      {"cylinder", Cylinder(vector3df(0, 0, 7), 1.5f, 1.5f, 0.0f), 4},
  };
  for (const SCase& c : cases) {
    CSequenceCopy sequence;
    vector3df p;
    c.shape->generatePosition(p);
    EXPECT_EQ(sequence.drawsSince(), c.draws) << c.name;
    const float radius = c.name[0] == 's' ? p.getLength() : vector3df(p.X, p.Y, 0).getLength();
    EXPECT_NEAR(radius, 1.5f, 1e-5f) << c.name;
    if (c.name[0] == 'c') {
      EXPECT_EQ(p.Z, 7.0f);
    }
  }
}

// The remainder by -3 is again not negative, so Z runs from the centre's 1 up to below 4 and never
// beneath the centre.
TEST(EmitterShape, NegativeCylinderHeightSpreadsUpward) {
  IEmitterShapePtr cylinder = Cylinder(vector3df(0, 0, 1), 1.0f, 2.0f, -3.0f);
  float highest = 0.0f;
  for (int i = 0; i < 200; ++i) {
    vector3df p;
    cylinder->generatePosition(p);
    EXPECT_GE(p.Z, 1.0f);
    EXPECT_LT(p.Z, 4.0f);
    highest = std::max(highest, p.Z);
  }
  // Without this check a cylinder that left each point at Z = 1 would pass the two bounds above.
  EXPECT_GT(highest, 2.5f);
}

// The turn is applied to the finished point, centre included. Turning 90 degrees about Z takes the
// centre (1, 0, 0) to (0, 1, 0), so the ring is measured from there. A disc turned about its own
// centre would still lie around (1, 0, 0).
TEST(EmitterShape, DiscTurnsAboutTheOriginWithItsCentre) {
  IEmitterShapePtr disc = Disc(vector3df(1, 0, 0), 1.0f, 2.0f, vector3df(0, 0, 90));
  for (int i = 0; i < 100; ++i) {
    vector3df p;
    disc->generatePosition(p);
    const float ring = (p - vector3df(0, 1, 0)).getLength();
    EXPECT_GE(ring, 1.0f - 1e-5f);
    EXPECT_LT(ring, 2.0f + 1e-5f);
    EXPECT_NEAR(p.Z, 0.0f, 1e-5f);
  }
}

TEST(EmitterShape, SizeScalingLeavesPointsAndDiscAnglesAlone) {
  CEmitter_Point point(vector3df(1, 2, 3));
  // The second argument is a set of flags: 0x2 scales the size and 0x1 the position. A point has
  // no size, so 0x2 alone leaves it as it was.
  point.scale(2.0, 0x2);
  EXPECT_EQ(point.getCenter(), vector3df(1, 2, 3));
  point.scale(2.0, 0x1);
  EXPECT_EQ(point.getCenter(), vector3df(2, 4, 6));

  auto disc = WithRadii(new CEmitter_Disc(vector3df(1, 0, 0)), 1.0f, 2.0f);
  disc->setDegreeX(30);
  disc->scale(3.0, 0x2);
  float inner, outer;
  disc->getRadius(inner, outer);
  EXPECT_EQ(inner, 3.0f);
  EXPECT_EQ(outer, 6.0f);
  EXPECT_EQ(disc->getDegree(), vector3df(30, 0, 0));
  EXPECT_EQ(disc->getCenter(), vector3df(1, 0, 0));

  CEmitter_Box box(aabbox3df(vector3df(0, 0, 0), vector3df(2, 2, 2)));
  // A box grows about its own centre. Around (1, 1, 1) the half extent goes from 1 to 2, which
  // puts the edges at -1 and 3.
  box.scale(2.0, 0x2);
  EXPECT_EQ(box.getBox().MinCorner, vector3df(-1, -1, -1));
  EXPECT_EQ(box.getBox().MaxCorner, vector3df(3, 3, 3));
}

// One row for each kind of shape, used by the binary tests. The makers are functions so that each
// use gets a fresh shape. The byte count is four for each float: a disc has 3 for the centre, 2
// radii and 3 angles, so 8 * 4 = 32.
struct SKind {
  const char* name;
  std::function<IEmitterShapePtr()> make;
  int bytes;
  // The same kind holding nothing but zeros.
  std::function<IEmitterShapePtr()> blank;
};

// The values differ from one another in size and sign within a shape, so a swapped axis, a lost
// sign or two exchanged fields would show in the comparison.
std::vector<SKind> Kinds() {
  return {
      {"point", [] { return IEmitterShapePtr(new CEmitter_Point(vector3df(1, -2, 3))); }, 12,
       [] { return IEmitterShapePtr(new CEmitter_Point(vector3df())); }},
      {"box", [] { return IEmitterShapePtr(new CEmitter_Box(aabbox3df(vector3df(-1, -3, 0), vector3df(2, 1, 5)))); },
       24, [] { return IEmitterShapePtr(new CEmitter_Box(aabbox3df(vector3df()))); }},
      {"sphere", [] { return IEmitterShapePtr(WithRadii(new CEmitter_Sphere(vector3df(1, -2, 3)), 0.5f, 4.0f)); }, 20,
       [] { return IEmitterShapePtr(WithRadii(new CEmitter_Sphere(vector3df()), 0, 0)); }},
      {"disc", [] { return Disc(vector3df(1, -2, 3), 0.5f, 4.0f, vector3df(10, 20, 30)); }, 32,
       [] { return Disc(vector3df(), 0, 0, vector3df()); }},
      {"cylinder", [] { return Cylinder(vector3df(1, -2, 3), 0.5f, 4.0f, 6.0f); }, 24,
       [] { return Cylinder(vector3df(), 0, 0, 0); }},
  };
}

// Everything a shape holds, as its attribute form lists it.
std::vector<float> Settings(const IEmitterShapePtr& shape) {
  boost::intrusive_ptr<orvane::io::CAttributes> attributes(new orvane::io::CAttributes());
  shape->serializeAttributes(attributes);
  std::vector<float> values;
  for (orvane::u32 i = 0; i < attributes->getAttributeCount(); ++i) {
    // Each attribute is read both as a vector and as a float, which spares a test of its type. The
    // list is meant for comparing shapes of one kind and for checking that values are finite.
    const vector3df v = attributes->getAttributeAsVector3d(static_cast<orvane::s32>(i));
    const float f = attributes->getAttributeAsFloat(static_cast<orvane::s32>(i));
    values.insert(values.end(), {v.X, v.Y, v.Z, f});
  }
  return values;
}

TEST(EmitterShape, BodiesHaveTheirSizesAndComeBackFromYUpFiles) {
  CManagerScope manager;
  manager->ZUp = false;
  manager->FileZUp = false;
  for (const SKind& kind : Kinds()) {
    IEmitterShapePtr shape = kind.make();
    CMemoryStream out(64);
    shape->serialize(out);
    EXPECT_EQ(out.GetSize(), kind.bytes) << kind.name;
    IEmitterShapePtr read = kind.blank();
    // The blank shape must differ beforehand, or equality after reading would prove nothing.
    EXPECT_NE(Settings(read), Settings(shape)) << kind.name;
    EXPECT_TRUE(read->deserialize(*ReadBack(out))) << kind.name;
    EXPECT_EQ(Settings(read), Settings(shape)) << kind.name;
  }
  CEmitter_Box box(aabbox3df(vector3df(0, 0, 0), vector3df(1, 2, 3)));
  CMemoryStream out(64);
  box.serialize(out);
  // The body holds the centre first and the extent in floats 3 to 5. Changing the up axis may flip
  // the sign of a coordinate, but an extent is a size and has to stay positive.
  for (int i = 3; i < 6; ++i) EXPECT_GT(Floats(out)[i], 0.0f);
}

TEST(EmitterShape, DiscAnglesTakeTheUnitsFactorWithoutSwapping) {
  CManagerScope manager;
  manager->ExportCm = true;
  manager->ZUp = false;
  IEmitterShapePtr disc = Disc(vector3df(), 1.0f, 2.0f, vector3df(10, 20, 30));
  CMemoryStream out(64);
  disc->serialize(out);
  const std::vector<float> floats = Floats(out);
  // Floats 0 to 4 are the centre and radii, so the angles start at 5. They are multiplied by 100
  // like lengths, yet keep their X, Y, Z order although the up axis differs.
  EXPECT_EQ(std::vector<float>(floats.begin() + 5, floats.end()), (std::vector<float>{1000, 2000, 3000}));
  manager->FileInCm = true;
  manager->FileZUp = false;
  auto read = WithRadii(new CEmitter_Disc(vector3df()), 0, 0);
  EXPECT_TRUE(read->deserialize(*ReadBack(out)));
  // The expected values are written as products because 0.01f is not exactly a hundredth, and the
  // comparison has to meet the same rounding.
  EXPECT_EQ(read->getDegree(), vector3df(1000 * 0.01f, 2000 * 0.01f, 3000 * 0.01f));
}

TEST(EmitterShape, MissingAttributesReadAsZero) {
  boost::intrusive_ptr<orvane::io::CAttributes> attributes(new orvane::io::CAttributes());
  attributes->addVector3d("Sphere_Center", vector3df(1, 2, 3));
  attributes->addFloat("Sphere_Radius_Inner", 1.5f);
  // The starting radii 7 and 9 are not zero, so the test can tell an outer radius set to 0 from
  // one left untouched.
  auto sphere = WithRadii(new CEmitter_Sphere(vector3df()), 7.0f, 9.0f);
  sphere->deserializeAttributes(attributes);
  float inner, outer;
  sphere->getRadius(inner, outer);
  EXPECT_EQ(sphere->getCenter(), vector3df(1, 2, 3));
  EXPECT_EQ(inner, 1.5f);
  EXPECT_EQ(outer, 0.0f);
}

TEST(EmitterShape, BoxWhoseEdgesLeaveTheFloatRangeIsRefused) {
  CManagerScope manager;
  struct SCase {
    float center;
    float extent;
    bool accepted;
  };
  // The edges are centre -/+ extent / 2 and the box's centre their mean:
  // each must stay a finite float.
  for (const SCase& c : {SCase{-3e38f, 3e38f, false}, SCase{-3e38f, 0, false}, SCase{-1e38f, 1e38f, true}}) {
    CMemoryStream body(64);
    // Three floats of centre, then three of extent. In the first case X has its lower edge at
    // -3e38 - 1.5e38, beyond the float range of about 3.4e38. In the second both edges fit, but
    // their sum for the mean, -6e38, does not. In the third the edges are -1.5e38 and -0.5e38, and
    // the sum fits too.
    for (float v : {c.center, c.center, 0.0f, c.extent, 0.0f, 0.0f}) body.WriteFloat(v);
    body.Seek(0);
    CEmitter_Box box{aabbox3df(vector3df(1, 1, 1), vector3df(2, 2, 2))};
    EXPECT_EQ(box.deserialize(body), c.accepted) << c.center << " " << c.extent;
    const vector3df edges[] = {box.getBox().MinCorner, box.getBox().MaxCorner, box.getBox().getCenter(),
                               box.getBox().getExtent()};
    // Holds for refused bodies as well: a failed read must still leave a box with finite edges.
    for (const vector3df& v : edges) EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z));
  }
}

TEST(EmitterShape, NonFiniteAttributesReadAsZero) {
  boost::intrusive_ptr<orvane::io::CAttributes> attributes(new orvane::io::CAttributes());
  const float inf = std::numeric_limits<float>::infinity();
  attributes->addVector3d("Cylinder_Center", vector3df(inf, 1, std::numeric_limits<float>::quiet_NaN()));
  attributes->addFloat("Cylinder_Radius_Inner", -inf);
  attributes->addFloat("Cylinder_Radius_Outer", 2.0f);
  attributes->addFloat("Cylinder_Height", inf);
  CEmitter_Cylinder cylinder(vector3df(5, 5, 5));
  cylinder.deserializeAttributes(attributes);
  float inner, outer;
  cylinder.getRadius(inner, outer);
  // Components are judged one by one: X and Z become 0 while the finite 1 in Y is kept. The old
  // centre of 5 does not survive in the replaced places.
  EXPECT_EQ(cylinder.getCenter(), vector3df(0, 1, 0));
  EXPECT_EQ(inner, 0.0f);
  EXPECT_EQ(outer, 2.0f);
  EXPECT_EQ(cylinder.getHeight(), 0.0f);
}

TEST(EmitterShape, AttributeFormHoldsTheBoxCentreAndExtent) {
  boost::intrusive_ptr<orvane::io::CAttributes> attributes(new orvane::io::CAttributes());
  CEmitter_Box box(aabbox3df(vector3df(0, 0, 0), vector3df(2, 4, 6)));
  box.serializeAttributes(attributes);
  EXPECT_EQ(attributes->getAttributeAsVector3d("Box_Center"), vector3df(1, 2, 3));
  EXPECT_EQ(attributes->getAttributeAsVector3d("Box_Extent"), vector3df(2, 4, 6));
  // The braces matter: with round brackets this line would declare a function instead of a box.
  CEmitter_Box read{aabbox3df(vector3df())};
  read.deserializeAttributes(attributes);
  EXPECT_EQ(read.getBox().MinCorner, vector3df(0, 0, 0));
  EXPECT_EQ(read.getBox().MaxCorner, vector3df(2, 4, 6));
  EXPECT_EQ(read.getCenter(), vector3df(1, 2, 3));
}

TEST(EmitterShape, ShortOrNonFiniteBodiesAreErrorsWithFiniteValues) {
  CManagerScope manager;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const SKind& kind : Kinds()) {
    // The lengths are an empty body, one that breaks off inside the second float, and one that
    // lacks just its last float.
    for (int length : {0, 5, kind.bytes - 4}) {
      CMemoryStream body(64);
      for (int i = 0; i < kind.bytes / 4; ++i) body.WriteFloat(1.0f);
      // Reads the first bytes of body's own buffer, so body has to outlive it. The floats are
      // plain 1.0, which leaves the length as the only cause of failure.
      CMemoryStream shortBody(body.GetBuffer(), length, false);
      IEmitterShapePtr shape = kind.make();
      EXPECT_FALSE(shape->deserialize(shortBody)) << kind.name << " " << length;
      EXPECT_LE(shortBody.GetPosition(), length);
      for (float v : Settings(shape)) EXPECT_TRUE(std::isfinite(v)) << kind.name;
    }
    CMemoryStream body(64);
    for (int i = 0; i < kind.bytes / 4; ++i) body.WriteFloat(i % 2 ? nan : inf);
    body.Seek(0);
    IEmitterShapePtr shape = kind.make();
    EXPECT_FALSE(shape->deserialize(body)) << kind.name;
    for (float v : Settings(shape)) EXPECT_TRUE(std::isfinite(v)) << kind.name;
    vector3df p;
    // A shape whose read failed can still be asked for a position, and that must be finite too.
    shape->generatePosition(p);
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z)) << kind.name;
  }
}

}  // namespace emitter_shape_test
