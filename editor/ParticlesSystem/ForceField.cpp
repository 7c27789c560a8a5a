// The four force fields: their effect on particles and their stored forms.
#include "ParticlesSystem/ForceField.h"

#include <cmath>

#include "IO/MemoryStream.h"
#include "ParticlesSystem/EffectAxes.h"
#include "ParticlesSystem/EmitterShape.h"
#include "ParticlesSystem/EmitterView.h"
#include "ParticlesSystem/Particle.h"
#include "orvane/core/matrix4.h"
#include "orvane/os.h"

namespace cindel {

using orvane::core::vector3df;

namespace {

// The last version whose attraction has no start and end.
constexpr int32_t kVersionWithoutAttractionWindow = 0x20011;
// Gravity's whole-life integration: one step per 30 ms of life up to this
// many steps (a life of 300 s); longer lives take this many longer steps.
constexpr int kMaxLifetimeSteps = 10000;
constexpr float kLifetimeStep = 0.03f;

// The turn of one coordinate plane about a centre: (a, b) are the plane's
// two coordinates of the point and of the centre.
void TurnInPlane(float& a, float& b, float centerA, float centerB, float degrees) {
  const double radians = degrees * (3.14159265358979323846 / 180.0);
  const float c = static_cast<float>(std::cos(radians));
  const float s = static_cast<float>(std::sin(radians));
  // Both offsets are taken before either coordinate is written, because the second result also
  // needs the first's old value. A positive angle turns the first axis toward the second: (1, 0)
  // about the origin by 90 degrees becomes (0, 1).
  const float da = a - centerA;
  const float db = b - centerB;
  a = centerA + da * c - db * s;
  b = centerB + da * s + db * c;
}

const orvane::core::matrix4& EmitterTransformation(IEmitterView* emitter) {
  // Static, so that the reference returned for a missing emitter or node outlives the call.
  static const orvane::core::matrix4 identity;
  orvane::scene::ISceneNode* node = emitter ? emitter->getEmitterNode() : nullptr;
  return node ? node->getAbsoluteTransformation() : identity;
}

// A rotation speed of the field's file form: never scaled; Y up swaps Y
// and Z without a sign change.
vector3df WriteSpeed(const vector3df& v, const SEffectWriteAxes& axes) {
  return axes.zUp ? v : vector3df(v.X, v.Z, v.Y);
}
// The swap is its own inverse, so a speed written and read under the same axis setting comes back
// unchanged.
vector3df ReadSpeed(const vector3df& v, const SEffectReadAxes& axes) {
  return axes.zUp ? v : vector3df(v.X, v.Z, v.Y);
}

// Nothing is clamped: 50 gives 0.5, and 150 gives 1.5, a bound past the end of the life.
float FromPercent(int32_t percent) { return percent / 100.0f; }

}  // namespace

int32_t LifePercent(float fraction) {
  // In double precision: the float just below 0.29 gives 28, not 29.
  const double percent = fraction * 100.0;
  // Values an int cannot hold saturate instead of overflowing.
  if (!(percent > -2147483649.0)) return std::isnan(percent) ? 0 : INT32_MIN;
  // Both limits lie one past the int range because the cast truncates toward zero: 2147483647.5
  // still fits. A NaN has already returned 0 through the negated test above.
  if (!(percent < 2147483648.0)) return INT32_MAX;
  return static_cast<int32_t>(percent);
}

// ---- Attraction ----

CFFAttraction::CFFAttraction(const vector3df& point, float speed, bool attract, bool affectX, bool affectY,
                             bool affectZ)
    : m_point(point), m_speed(speed), m_attract(attract), m_affectX(affectX), m_affectY(affectY), m_affectZ(affectZ) {}

void CFFAttraction::setStartTime(float start) {
  // A window of 0 to 0.5 given the start 0.8 becomes 0.8 to 0.8, which holds just that one
  // instant.
  m_start = start;
  if (m_end < start) m_end = start;
}

void CFFAttraction::setEndTime(float end) {
  m_end = end;
  if (m_start > end) m_start = end;
}

void CFFAttraction::apply(float dt, float t, SParticle& particle) {
  if (!m_enabled || !inWindow(t, m_start, m_end)) return;
  // The point follows the emitter whether or not its particles live in world space.
  vector3df point = m_point;
  // Transforms the local copy in place; m_point itself stays relative to the emitter.
  EmitterTransformation(particle.emitter).transformVect(point);
  vector3df d = point - particle.position;
  // Normalizing drops the distance, so the pull is equally strong near and far: a speed of 100
  // over 0.02 s moves the particle 2 units. The position is changed directly and the velocity is
  // left alone, so the pull does not build up from step to step.
  d.normalize();
  d *= m_speed * dt;
  if (!m_attract) d = -d;
  // An axis that is switched off loses its share and the others are not lengthened to make up for
  // it: a step of (1.2, 1.6, 0) without Y moves the particle 1.2 along X.
  if (m_affectX) particle.position.X += d.X;
  if (m_affectY) particle.position.Y += d.Y;
  if (m_affectZ) particle.position.Z += d.Z;
}

void CFFAttraction::scale(double factor, unsigned parts) {
  const float f = static_cast<float>(factor);
  // Bit 0 of parts selects the point and bit 1 the speed, so 3 scales both; the window is a
  // fraction of the life and has no size to scale.
  if (parts & 0x1) m_point *= f;
  if (parts & 0x2) m_speed *= f;
}

void CFFAttraction::serializeAttributes(const CAttributesPtr& out) const {
  // The order of these calls is part of the format, since deserializeAttributes reads by position
  // and not by name. The enabled flag is stored in neither the attributes nor the binary body, so
  // loading leaves it as it was.
  out->addVector3d("Point", m_point);
  out->addFloat("Speed", m_speed);
  out->addBool("Attract", m_attract);
  out->addBool("AffectX", m_affectX);
  out->addBool("AffectY", m_affectY);
  out->addBool("AffectZ", m_affectZ);
  out->addFloat("Start", m_start);
  out->addFloat("End", m_end);
}

int32_t CFFAttraction::deserializeAttributes(int32_t index, const CAttributesPtr& in) {
  int32_t at = index;
  m_point = FiniteOrZero(in->getAttributeAsVector3d(at++));
  m_speed = FiniteOrZero(in->getAttributeAsFloat(at++));
  m_attract = in->getAttributeAsBool(at++);
  m_affectX = in->getAttributeAsBool(at++);
  m_affectY = in->getAttributeAsBool(at++);
  m_affectZ = in->getAttributeAsBool(at++);
  // Data this old holds six attributes for the field. Returning here keeps the caller's index on
  // the next one: a read begun at 10 answers 16, not 18.
  if (EffectDataVersion() < kVersionWithoutAttractionWindow) {
    m_start = 0.0f;
    m_end = 1.0f;
    return at;
  }
  // Set directly and not through the setters, so a stored start beyond the end stays as it is and
  // the window then holds nothing.
  m_start = FiniteOrZero(in->getAttributeAsFloat(at++));
  m_end = FiniteOrZero(in->getAttributeAsFloat(at++));
  return at;
}

void CFFAttraction::serialize(CMemoryStream& out) const {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  WriteEffectVector(out, axes.position(m_point));
  out.WriteFloat(axes.length(m_speed));
  out.WriteBool(m_attract);
  out.WriteBool(m_affectX);
  // The second and third flags follow the file's axes: with Y up, a field that affects Y alone is
  // written as false, false, true.
  out.WriteBool(axes.zUp ? m_affectY : m_affectZ);
  out.WriteBool(axes.zUp ? m_affectZ : m_affectY);
  out.WriteFloat(m_start);
  out.WriteFloat(m_end);
}

bool CFFAttraction::deserialize(CMemoryStream& in) {
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);
  m_point = axes.position(reader.ReadVector());
  m_speed = axes.length(reader.ReadFloat());
  m_attract = reader.ReadFlag();
  m_affectX = reader.ReadFlag();
  // Both flags are read into locals first, so the stream is consumed in the same order for either
  // axis setting; the choice below then undoes the swap made in serialize.
  const bool second = reader.ReadFlag();
  const bool third = reader.ReadFlag();
  m_affectY = axes.zUp ? second : third;
  m_affectZ = axes.zUp ? third : second;
  // The body carries no version of its own, so EffectDataVersion() must already answer for this
  // data. Reading the two floats from an older body would run into whatever follows it.
  if (EffectDataVersion() < kVersionWithoutAttractionWindow) {
    m_start = 0.0f;
    m_end = 1.0f;
  } else {
    m_start = reader.ReadFloat();
    m_end = reader.ReadFloat();
  }
  // By now the members have been assigned, so a false answer leaves the field changed, not
  // restored.
  return reader.Ok();
}

// ---- Gravity ----

void CFFGravity::applyLifetime(SParticle& particle) {
  const float life = particle.lifeTime;
  // Takes back the distance the particle would cover unaccelerated, which the steps below add
  // again with gravity at work. Velocity is per millisecond and life is in seconds, hence the
  // 1000.
  particle.position -= particle.velocity * (life * 1000.0f);
  // Also catches a NaN life, which would fail the next comparison too and run through all the long
  // steps.
  if (!(life > 0.0f)) return;
  // The limit also guarantees that the loop ends: from 524288 up, neighbouring floats are 0.0625
  // apart, so adding 0.03 would round away and a would stop growing.
  if (life <= kLifetimeStep * kMaxLifetimeSteps) {
    float a = 0.0f;
    while (a < life) {
      a += kLifetimeStep;
      const float f = a / life;
      // Velocity changes before position, so a step already moves with the gravity it has just
      // gained. A life of 0.1 s takes four steps; the last lies at the fraction 1.2, outside a
      // window ending at 1, and moves the particle without adding gravity.
      if (inWindow(f, m_start, m_end)) particle.velocity += m_gravity * kLifetimeStep;
      // 30 is kLifetimeStep in milliseconds; the two must change together.
      particle.position += particle.velocity * 30.0f;
    }
    return;
  }
  // A longer life in as many longer steps, the last one ending at the life.
  const float step = life / kMaxLifetimeSteps;
  // Counting in whole numbers fixes the number of steps and makes the last fraction exactly 1. A
  // life of 600 s gives steps of 0.06 s.
  for (int i = 1; i <= kMaxLifetimeSteps; ++i) {
    const float f = static_cast<float>(i) / kMaxLifetimeSteps;
    if (inWindow(f, m_start, m_end)) particle.velocity += m_gravity * step;
    particle.position += particle.velocity * (step * 1000.0f);
  }
}

void CFFGravity::scale(double factor, unsigned parts) {
  (void)parts;
  // Gravity has a single quantity to scale, so it is scaled whatever parts selects.
  m_gravity *= static_cast<float>(factor);
}

void CFFGravity::serializeAttributes(const CAttributesPtr& out) const {
  out->addVector3d("Gravity", m_gravity);
  // Whole percentages are coarser than the floats attraction stores: a start of 0.255 is written
  // as 25 and read back as 0.25.
  out->addInt("StartTime(%)", LifePercent(m_start));
  out->addInt("EndTime(%)", LifePercent(m_end));
}

int32_t CFFGravity::deserializeAttributes(int32_t index, const CAttributesPtr& in) {
  int32_t at = index;
  m_gravity = FiniteOrZero(in->getAttributeAsVector3d(at++));
  m_start = FromPercent(in->getAttributeAsInt(at++));
  m_end = FromPercent(in->getAttributeAsInt(at++));
  return at;
}

void CFFGravity::serialize(CMemoryStream& out) const {
  WriteEffectVector(out, SEffectWriteAxes::Current().position(m_gravity));
  out.WriteInt(LifePercent(m_start));
  out.WriteInt(LifePercent(m_end));
}

bool CFFGravity::deserialize(CMemoryStream& in) {
  CEffectBodyReader reader(in);
  m_gravity = SEffectReadAxes::Current().position(reader.ReadVector());
  m_start = FromPercent(reader.ReadInt());
  m_end = FromPercent(reader.ReadInt());
  return reader.Ok();
}

// ---- Rotation ----

void CFFRotation::initParticle(SParticle& particle) {
  particle.rotationSpeed = m_minSpeed;
  const float minimum[3] = {m_minSpeed.X, m_minSpeed.Y, m_minSpeed.Z};
  const float maximum[3] = {m_maxSpeed.X, m_maxSpeed.Y, m_maxSpeed.Z};
  float* speed[3] = {&particle.rotationSpeed.X, &particle.rotationSpeed.Y, &particle.rotationSpeed.Z};
  for (int axis = 0; axis < 3; ++axis) {
    const float span = maximum[axis] - minimum[axis];
    // Written as a negation so that a NaN span is skipped as well, leaving the axis at its
    // minimum.
    if (!(std::fabs(span) > 1e-6f)) continue;
    // Drawn before the span is known to reach 1, so a span of 0.5 uses up a random number although
    // it adds nothing, while equal bounds use none.
    const int64_t r = orvane::os::random();
    // The span truncated toward zero; a span below 1 adds nothing, one
    // beyond every draw leaves the draw whole.
    const double whole = std::trunc(std::fabs(static_cast<double>(span)));
    // Keeps the remainder below from dividing by zero.
    if (whole < 1.0) continue;
    // Speeds of 10 to 15 have a span of 5, so a draw of 7 adds 2 and gives 12; with the bounds
    // reversed it gives 13. The maximum itself is not reached. The size test comes before the cast
    // because a huge or infinite span does not fit an int64_t.
    const int64_t offset = whole > 4294967296.0 ? r : r % static_cast<int64_t>(whole);
    if (span > 0.0f) {
      *speed[axis] += static_cast<float>(offset);
    } else {
      *speed[axis] -= static_cast<float>(offset);
    }
  }
}

void CFFRotation::apply(float dt, float t, SParticle& particle) {
  if (!m_enabled || !inWindow(t, m_start, m_end)) return;
  vector3df center = m_pivot;
  if (m_emitter) {
    if (IEmitterShape* shape = m_emitter->getShape()) {
      // The pivot is an offset from the shape's centre. The sum is moved to world space just for
      // global particles, so that it lies in the same space as the positions it turns.
      center += shape->getCenter();
      if (m_emitter->isGlobalParticles()) EmitterTransformation(m_emitter).transformVect(center);
    }
  }
  const vector3df degrees = particle.rotationSpeed * dt / 1000.0f;
  vector3df& p = particle.position;
  // The turns run in the order X, Y, Z, each on the result of the one before, so reordering them
  // changes where the particle ends up. A positive Y turn carries +X toward +Z.
  if (std::fabs(degrees.X) > 1e-6f) TurnInPlane(p.Y, p.Z, center.Y, center.Z, degrees.X);
  if (std::fabs(degrees.Y) > 1e-6f) TurnInPlane(p.X, p.Z, center.X, center.Z, degrees.Y);
  if (std::fabs(degrees.Z) > 1e-6f) TurnInPlane(p.X, p.Y, center.X, center.Y, degrees.Z);
}

void CFFRotation::serializeAttributes(const CAttributesPtr& out) const {
  out->addVector3d("PivotPoint", m_pivot);
  out->addVector3d("MinSpeed", m_minSpeed);
  out->addVector3d("MaxSpeed", m_maxSpeed);
  out->addInt("StartTime(%)", LifePercent(m_start));
  out->addInt("EndTime(%)", LifePercent(m_end));
}

int32_t CFFRotation::deserializeAttributes(int32_t index, const CAttributesPtr& in) {
  int32_t at = index;
  m_pivot = FiniteOrZero(in->getAttributeAsVector3d(at++));
  m_minSpeed = FiniteOrZero(in->getAttributeAsVector3d(at++));
  m_maxSpeed = FiniteOrZero(in->getAttributeAsVector3d(at++));
  m_start = FromPercent(in->getAttributeAsInt(at++));
  m_end = FromPercent(in->getAttributeAsInt(at++));
  return at;
}

void CFFRotation::serialize(CMemoryStream& out) const {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  WriteEffectVector(out, axes.position(m_pivot));
  // Speeds take the plain swap and not the position conversion used for the pivot: with Y up, (1,
  // 2, 3) is written as (1, 3, 2).
  WriteEffectVector(out, WriteSpeed(m_minSpeed, axes));
  WriteEffectVector(out, WriteSpeed(m_maxSpeed, axes));
  out.WriteInt(LifePercent(m_start));
  out.WriteInt(LifePercent(m_end));
}

bool CFFRotation::deserialize(CMemoryStream& in) {
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);
  m_pivot = axes.position(reader.ReadVector());
  m_minSpeed = ReadSpeed(reader.ReadVector(), axes);
  m_maxSpeed = ReadSpeed(reader.ReadVector(), axes);
  m_start = FromPercent(reader.ReadInt());
  m_end = FromPercent(reader.ReadInt());
  return reader.Ok();
}

// ---- Spin ----

float CFFSpin::drawSpinSpeed() const {
  int64_t degrees = m_minSpin;
  if (m_maxSpin != m_minSpin) {
    // In 64 bits: the span of two 32-bit spins does not fit in 32.
    const int64_t span = static_cast<int64_t>(m_maxSpin) - m_minSpin;
    const int64_t r = orvane::os::random();
    // The span cannot be 0 here, as equal spins skip the draw. Spins of 90 to 180 with a draw of
    // 100 leave 10, giving 100 degrees, about 1.745 radians per second; with the spins reversed
    // the result is 170 degrees. The maximum itself is not drawn.
    const int64_t remainder = r % (span > 0 ? span : -span);
    degrees += span > 0 ? remainder : -remainder;
  }
  return static_cast<float>(degrees) * (3.14159265358979f / 180.0f);
}

void CFFSpin::initParticle(SParticle& particle) {
  // The speed is drawn once per particle and kept in its record, where later steps read it, so
  // changing the spin limits does not affect particles already emitted.
  particle.spinSpeed = drawSpinSpeed();
  particle.spinAngle = 0.0f;
}

void CFFSpin::applyLifetime(SParticle& particle) {
  // Makes a fresh draw that replaces any speed set by initParticle.
  particle.spinSpeed = drawSpinSpeed();
  particle.spinAngle = particle.spinSpeed;
}

void CFFSpin::serializeAttributes(const CAttributesPtr& out) const {
  out->addInt("MinSpin", m_minSpin);
  out->addInt("MaxSpin", m_maxSpin);
  out->addInt("StartTime(%)", LifePercent(m_start));
  out->addInt("EndTime(%)", LifePercent(m_end));
}

int32_t CFFSpin::deserializeAttributes(int32_t index, const CAttributesPtr& in) {
  int32_t at = index;
  m_minSpin = in->getAttributeAsInt(at++);
  m_maxSpin = in->getAttributeAsInt(at++);
  m_start = FromPercent(in->getAttributeAsInt(at++));
  m_end = FromPercent(in->getAttributeAsInt(at++));
  return at;
}

void CFFSpin::serialize(CMemoryStream& out) const {
  // A spin is a single angle without components, so unlike the other fields it needs no axis
  // conversion.
  out.WriteInt(m_minSpin);
  out.WriteInt(m_maxSpin);
  out.WriteInt(LifePercent(m_start));
  out.WriteInt(LifePercent(m_end));
}

bool CFFSpin::deserialize(CMemoryStream& in) {
  CEffectBodyReader reader(in);
  m_minSpin = reader.ReadInt();
  m_maxSpin = reader.ReadInt();
  m_start = FromPercent(reader.ReadInt());
  m_end = FromPercent(reader.ReadInt());
  return reader.Ok();
}

}  // namespace cindel
