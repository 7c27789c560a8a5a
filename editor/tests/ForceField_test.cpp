// Force fields: their life window, their effect on particles, the draws of
// the rotation and spin fields, and their attribute and binary forms.
#include "ParticlesSystem/ForceField.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "ParticlesSystem/Particle.h"
#include "effectPartsSupport.h"

namespace force_field_test {

using cindel::CFFAttraction;
using cindel::CFFGravity;
using cindel::CFFRotation;
using cindel::CFFSpin;
using cindel::IForceFieldPtr;
using cindel::SParticle;
using effect_parts_test::CManagerScope;
using effect_parts_test::CSequenceCopy;
using effect_parts_test::CTestEmitterView;
using effect_parts_test::Floats;
using effect_parts_test::ReadBack;
using orvane::core::vector3df;
using AttributesPtr = boost::intrusive_ptr<orvane::io::CAttributes>;

const float kDegreesToRadians = 3.14159265358979f / 180.0f;

TEST(ForceField, WindowHoldsBothBoundsAndNothingWhenReversed) {
  struct SCase {
    float start, end, t;
    bool acts;
  };
  const SCase cases[] = {
      {0.2f, 0.6f, 0.2f, true}, {0.2f, 0.6f, 0.6f, true},  {0.2f, 0.6f, 0.4f, true},
      {0.2f, 0.6f, 0.7f, false}, {0.6f, 0.2f, 0.4f, false}, {0.6f, 0.2f, 0.6f, false},
  };
  for (const SCase& c : cases) {
    CFFGravity gravity(vector3df(0, 0, -1), c.start, c.end);
    SParticle particle;
    gravity.apply(1.0f, c.t, particle);
    EXPECT_EQ(particle.velocity.Z != 0.0f, c.acts) << c.start << " " << c.end << " " << c.t;
  }
  CFFGravity disabled(vector3df(0, 0, -1), 0, 1);
  disabled.setEnabled(false);
  SParticle particle;
  disabled.apply(1.0f, 0.5f, particle);
  EXPECT_EQ(particle.velocity, vector3df());
}

TEST(ForceField, AttractionMovesThePositionAlongItsAffectedAxes) {
  CTestEmitterView emitter;
  struct SCase {
    const char* name;
    bool attract, x, y, z;
    vector3df start;
    vector3df expected;
  };
  // The point (0, 0, 0), speed 2, one second: 2 units toward or away.
  const SCase cases[] = {
      {"all axes", true, true, true, true, vector3df(0, 3, 4), vector3df(0, 1.8f, 2.4f)},
      {"Y alone", true, false, true, false, vector3df(0, 3, 4), vector3df(0, 1.8f, 4)},
      {"Y alone, away", false, false, true, false, vector3df(0, 3, 4), vector3df(0, 4.2f, 4)},
      {"on the point", true, true, true, true, vector3df(0, 0, 0), vector3df(0, 0, 0)},
  };
  for (const SCase& c : cases) {
    CFFAttraction field(vector3df(0, 0, 0), 2.0f, c.attract, c.x, c.y, c.z);
    SParticle particle;
    particle.emitter = &emitter;
    particle.position = c.start;
    field.apply(1.0f, 0.5f, particle);
    EXPECT_NEAR(particle.position.X, c.expected.X, 1e-5f) << c.name;
    EXPECT_NEAR(particle.position.Y, c.expected.Y, 1e-5f) << c.name;
    EXPECT_NEAR(particle.position.Z, c.expected.Z, 1e-5f) << c.name;
    EXPECT_EQ(particle.velocity, vector3df()) << c.name;
  }
}

TEST(ForceField, AttractionSettersKeepStartBeforeEnd) {
  CFFAttraction field(vector3df(), 1, true, true, true, true);
  field.setStartTime(0.7f);
  EXPECT_EQ(field.getEndTime(), 1.0f);
  field.setEndTime(0.4f);
  EXPECT_EQ(field.getStartTime(), 0.4f);
  field.setStartTime(0.9f);
  EXPECT_EQ(field.getEndTime(), 0.9f);
  CFFGravity gravity(vector3df(), 0.8f, 0.2f);
  EXPECT_EQ(gravity.getStartTime(), 0.8f);
}

TEST(ForceField, GravityFromHalfLifeLeavesTheFirstHalfUnaccelerated) {
  CFFGravity gravity(vector3df(0, 0, -0.03f), 0.5f, 1.0f);
  SParticle particle;
  for (float t : {0.0f, 0.25f, 0.49f}) gravity.apply(0.1f, t, particle);
  EXPECT_EQ(particle.velocity, vector3df());
  gravity.apply(0.1f, 0.5f, particle);
  EXPECT_FLOAT_EQ(particle.velocity.Z, -0.003f);
}

// The whole-life gravity as the field's steps of 0.03 s describe it.
void GravityByTheSteps(SParticle& p, const vector3df& g, float start, float end) {
  p.position -= p.velocity * (p.lifeTime * 1000.0f);
  float a = 0.0f;
  while (a < p.lifeTime) {
    a += 0.03f;
    const float f = a / p.lifeTime;
    if (start <= f && f <= end) p.velocity += g * 0.03f;
    p.position += p.velocity * 30.0f;
  }
}

TEST(ForceField, GravityOverTheLifeTakesThirtyMillisecondSteps) {
  for (float life : {0.5f, 2.0f, 300.0f}) {
    SParticle particle;
    particle.lifeTime = life;
    particle.velocity = vector3df(0.01f, 0, 0);
    particle.position = vector3df(1, 2, 3);
    SParticle expected = particle;
    CFFGravity(vector3df(0, 0, -0.03f), 0.5f, 1.0f).applyLifetime(particle);
    GravityByTheSteps(expected, vector3df(0, 0, -0.03f), 0.5f, 1.0f);
    EXPECT_EQ(particle.velocity, expected.velocity) << life;
    EXPECT_EQ(particle.position, expected.position) << life;
  }
}

TEST(ForceField, GravityOverAVeryLongLifeEndsPromptly) {
  SParticle particle;
  particle.lifeTime = 4.2e6f;
  const auto begin = std::chrono::steady_clock::now();
  CFFGravity(vector3df(0, 0, -0.001f), 0.0f, 1.0f).applyLifetime(particle);
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
  // The whole life's gain: gravity x life.
  EXPECT_NEAR(particle.velocity.Z, -0.001f * 4.2e6f, 4.2e3f * 1e-3f);
  EXPECT_TRUE(std::isfinite(particle.position.Z));
}

TEST(ForceField, RotationSpeedsAreWholeOffsetsBelowTheSpan) {
  CFFRotation field(nullptr, vector3df(0, 0, 0), vector3df(10, 0, 0), vector3df(), 0, 1);
  bool seen[10] = {};
  for (int i = 0; i < 300; ++i) {
    CSequenceCopy sequence;
    SParticle particle;
    field.initParticle(particle);
    const int32_t r = sequence.next();
    EXPECT_EQ(particle.rotationSpeed, vector3df(static_cast<float>(r % 10), 0, 0));
    EXPECT_EQ(sequence.drawsSince(), 0);
    seen[r % 10] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);

  // A falling span subtracts; a span below 1 adds nothing, its draw taken.
  CFFRotation falling(nullptr, vector3df(5, 2, 0), vector3df(-5, 2.5f, 0), vector3df(), 0, 1);
  CSequenceCopy sequence;
  SParticle particle;
  falling.initParticle(particle);
  const int32_t r = sequence.next();
  sequence.next();
  EXPECT_EQ(particle.rotationSpeed, vector3df(5.0f - static_cast<float>(r % 10), 2, 0));
  EXPECT_EQ(sequence.drawsSince(), 0);
}

TEST(ForceField, RotationTurnsThePositionAboutThePivotAndShapeCentre) {
  CTestEmitterView emitter;
  emitter.shape = new cindel::CEmitter_Point(vector3df(1, 0, 0));
  CFFRotation field(&emitter, vector3df(), vector3df(), vector3df(0, 1, 0), 0, 1);
  SParticle particle;
  particle.position = vector3df(2, 1, 0);
  particle.rotationSpeed = vector3df(0, 0, 90000);
  field.apply(1.0f, 0.5f, particle);
  // A quarter turn in the XY plane about (1, 1, 0).
  EXPECT_NEAR(particle.position.X, 1.0f, 1e-5f);
  EXPECT_NEAR(particle.position.Y, 2.0f, 1e-5f);
  EXPECT_EQ(particle.velocity, vector3df());
}

TEST(ForceField, SpinDrawsWholeDegreesInRadians) {
  CFFSpin spin(0, 360, 0, 1);
  for (int i = 0; i < 100; ++i) {
    CSequenceCopy sequence;
    SParticle particle;
    particle.spinAngle = 5.0f;
    spin.initParticle(particle);
    const int32_t r = sequence.next();
    EXPECT_EQ(particle.spinSpeed, static_cast<float>(r % 360) * kDegreesToRadians);
    EXPECT_EQ(particle.spinAngle, 0.0f);
    spin.applyLifetime(particle);
    EXPECT_EQ(particle.spinAngle, particle.spinSpeed);
  }
  // Spans beyond 32 bits stay in range.
  CFFSpin wide(INT32_MAX, INT32_MIN, 0, 1);
  SParticle particle;
  wide.initParticle(particle);
  EXPECT_LE(particle.spinSpeed, static_cast<float>(INT32_MAX) * kDegreesToRadians);
  EXPECT_GE(particle.spinSpeed, static_cast<float>(INT32_MIN) * kDegreesToRadians);
}

TEST(ForceField, PercentagesAreTruncatedProducts) {
  struct SCase {
    float start;
    int32_t stored;
    float read;
  };
  for (const SCase& c : {SCase{0.299f, 29, 0.29f}, SCase{0.29f, 28, 0.28f}, SCase{0.1f, 10, 0.1f}}) {
    CFFGravity gravity(vector3df(), c.start, 1.0f);
    AttributesPtr attributes(new orvane::io::CAttributes());
    gravity.serializeAttributes(attributes);
    EXPECT_EQ(attributes->getAttributeAsInt("StartTime(%)"), c.stored) << c.start;
    CMemoryStream out(64);
    gravity.serialize(out);
    int32_t stored;
    std::memcpy(&stored, out.GetBuffer() + 12, 4);
    EXPECT_EQ(stored, c.stored) << c.start;
    CFFGravity read(vector3df(), 0, 0);
    EXPECT_TRUE(read.deserialize(*ReadBack(out)));
    EXPECT_EQ(read.getStartTime(), c.read) << c.start;
    EXPECT_EQ(read.deserializeAttributes(0, attributes), 3);
    EXPECT_EQ(read.getStartTime(), c.read) << c.start;
  }
}

TEST(ForceField, OldAttractionsHaveNoWindow) {
  CManagerScope manager;
  CFFAttraction field(vector3df(1, 2, 3), 4, false, true, false, true);
  field.setStartTime(0.3f);
  field.setEndTime(0.6f);
  AttributesPtr attributes(new orvane::io::CAttributes());
  field.serializeAttributes(attributes);
  CMemoryStream out(64);
  field.serialize(out);
  EXPECT_EQ(out.GetSize(), 28);
  struct SCase {
    int32_t version;
    int32_t attributesRead;
    int bytesRead;
    float start, end;
  };
  for (const SCase& c : {SCase{0x20010, 6, 20, 0.0f, 1.0f}, SCase{0x20011, 8, 28, 0.3f, 0.6f}}) {
    manager->SetVersion(c.version);
    CFFAttraction read(vector3df(), 0, true, false, true, false);
    EXPECT_EQ(read.deserializeAttributes(0, attributes), c.attributesRead);
    EXPECT_EQ(read.getStartTime(), c.start);
    EXPECT_EQ(read.getEndTime(), c.end);
    const auto body = ReadBack(out);
    CFFAttraction fromBody(vector3df(), 0, true, false, true, false);
    EXPECT_TRUE(fromBody.deserialize(*body));
    EXPECT_EQ(body->GetPosition(), c.bytesRead);
    EXPECT_EQ(fromBody.getPoint(), vector3df(1, 2, 3));
    EXPECT_FALSE(fromBody.getAttract());
    EXPECT_TRUE(fromBody.getAffectX() && !fromBody.getAffectY() && fromBody.getAffectZ());
    EXPECT_EQ(fromBody.getStartTime(), c.start);
  }
}

struct SFieldKind {
  const char* name;
  std::function<IForceFieldPtr()> make;
  int bytes;
};

std::vector<SFieldKind> FieldKinds() {
  return {
      {"attraction", [] { return IForceFieldPtr(new CFFAttraction(vector3df(1, -2, 3), 4, true, true, false, true)); },
       28},
      {"gravity", [] { return IForceFieldPtr(new CFFGravity(vector3df(0.5f, -0.25f, -1), 0.25f, 0.75f)); }, 20},
      {"rotation",
       [] { return IForceFieldPtr(new CFFRotation(nullptr, vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(1, -2, 3), 0.25f, 0.75f)); },
       44},
      {"spin", [] { return IForceFieldPtr(new CFFSpin(-30, 90, 0.5f, 1)); }, 16},
  };
}

TEST(ForceField, YUpBodiesComeBackUnchanged) {
  CManagerScope manager;
  manager->ZUp = false;
  manager->FileZUp = false;
  for (const SFieldKind& kind : FieldKinds()) {
    IForceFieldPtr field = kind.make();
    CMemoryStream out(64);
    field->serialize(out);
    EXPECT_EQ(out.GetSize(), kind.bytes) << kind.name;
    IForceFieldPtr read = kind.make();
    read->scale(0.0, 0x3);
    EXPECT_TRUE(read->deserialize(*ReadBack(out))) << kind.name;
    CMemoryStream again(64);
    read->serialize(again);
    EXPECT_EQ(std::vector<unsigned char>(again.GetBuffer(), again.GetBuffer() + again.GetSize()),
              std::vector<unsigned char>(out.GetBuffer(), out.GetBuffer() + out.GetSize()))
        << kind.name;
  }
  // Gravity as a position (x, z, -y); rotation speeds swapped, never negated.
  CMemoryStream gravity(64);
  CFFGravity(vector3df(0.5f, -0.25f, -1), 0, 1).serialize(gravity);
  const std::vector<float> gravityFloats = Floats(gravity);
  EXPECT_EQ(std::vector<float>(gravityFloats.begin(), gravityFloats.begin() + 3), (std::vector<float>{0.5f, -1, 0.25f}));
  CMemoryStream rotation(64);
  CFFRotation(nullptr, vector3df(1, 2, 3), vector3df(4, 5, 6), vector3df(), 0, 1).serialize(rotation);
  const std::vector<float> rotationFloats = Floats(rotation);
  EXPECT_EQ(std::vector<float>(rotationFloats.begin() + 3, rotationFloats.begin() + 9),
            (std::vector<float>{1, 3, 2, 4, 6, 5}));
  // The attraction's flags: Z before Y.
  CMemoryStream attraction(64);
  CFFAttraction(vector3df(), 1, false, false, true, false).serialize(attraction);
  EXPECT_EQ(attraction.GetBuffer()[16], 0);
  EXPECT_EQ(attraction.GetBuffer()[18], 0);
  EXPECT_EQ(attraction.GetBuffer()[19], 1);
}

TEST(ForceField, DamagedBodiesAreErrorsWithFiniteSettings) {
  CManagerScope manager;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const SFieldKind& kind : FieldKinds()) {
    CMemoryStream full(64);
    kind.make()->serialize(full);
    CMemoryStream shortBody(full.GetBuffer(), kind.bytes - 1, false);
    IForceFieldPtr field = kind.make();
    EXPECT_FALSE(field->deserialize(shortBody)) << kind.name;
    EXPECT_LE(shortBody.GetPosition(), kind.bytes - 1);
    if (kind.bytes == 16) continue;
    CMemoryStream nanBody(64);
    for (int i = 0; i < kind.bytes / 4; ++i) nanBody.WriteFloat(nan);
    nanBody.Seek(0);
    EXPECT_FALSE(field->deserialize(nanBody)) << kind.name;
    AttributesPtr attributes(new orvane::io::CAttributes());
    field->serializeAttributes(attributes);
    for (orvane::s32 i = 0; i < static_cast<orvane::s32>(attributes->getAttributeCount()); ++i) {
      const vector3df v = attributes->getAttributeAsVector3d(i);
      EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z)) << kind.name << " " << i;
      EXPECT_TRUE(std::isfinite(attributes->getAttributeAsFloat(i))) << kind.name << " " << i;
    }
  }
}

TEST(ForceField, ShortOrNonFiniteAttributeListsReadAsFiniteValues) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  AttributesPtr empty(new orvane::io::CAttributes());
  CFFAttraction attraction(vector3df(1, 1, 1), 5, true, true, true, true);
  EXPECT_EQ(attraction.deserializeAttributes(0, empty), 8);
  EXPECT_EQ(attraction.getPoint(), vector3df());
  EXPECT_EQ(attraction.getSpeed(), 0.0f);

  AttributesPtr damaged(new orvane::io::CAttributes());
  damaged->addVector3d("Gravity", vector3df(nan, inf, -inf));
  damaged->addInt("StartTime(%)", INT32_MIN);
  damaged->addInt("EndTime(%)", INT32_MAX);
  CFFGravity gravity(vector3df(), 0, 1);
  EXPECT_EQ(gravity.deserializeAttributes(0, damaged), 3);
  EXPECT_EQ(gravity.getGravity(), vector3df());
  EXPECT_TRUE(std::isfinite(gravity.getStartTime()) && std::isfinite(gravity.getEndTime()));
}

}  // namespace force_field_test
