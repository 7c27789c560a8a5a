// Emitter shapes: spawn positions, scaling, attribute and binary forms.
#include "ParticlesSystem/EmitterShape.h"

#include <cmath>

#include "IO/MemoryStream.h"
#include "ParticlesSystem/EffectAxes.h"
#include "orvane/core/matrix4.h"
#include "orvane/os.h"

namespace cindel {

using orvane::core::vector3df;

// Dividing in double keeps every bit of r, which a float could not hold. For example, r =
// 1073741824 gives exactly 0.5.
double RandomFraction(int r) { return r / 2147483648.0; }

// Brings a random integer into the span m and is used for radii, heights and direction components.
// With r = 1234 and m = 1000 the quotient is 1 and the result 234.
float RandomRemainder(int r, float m) {
  // A remainder by zero has no value: a zero span adds nothing.
  if (m == 0.0f) return 0.0f;
  // fmod of the float value, exactly, without the library's slow loop: the
  // quotient may be one off, the fused product is exact and the correction
  // lands on the remainder, which a float can hold.
  const double x = static_cast<float>(r);
  // The sign of m is dropped here, so a negative span still gives an offset that is not negative:
  // r = 7 with m = -2.5 gives 2.
  const double divisor = std::fabs(static_cast<double>(m));
  const double quotient = std::floor(x / divisor);
  double remainder = std::fma(-quotient, divisor, x);
  // The division rounds, so for a large x the floor can land one above or one below the true
  // quotient. One too high leaves a negative remainder and one too low leaves a full divisor or
  // more; a single step either way repairs it.
  if (remainder < 0.0) {
    remainder += divisor;
  } else if (remainder >= divisor) {
    remainder -= divisor;
  }
  return static_cast<float>(remainder);
}

namespace {

// The ring of a disc or cylinder around the centre, without rotation.
vector3df RingPoint(const vector3df& center, const vector3df& direction, float radius) {
  return center + direction * radius;
}

}  // namespace

// ---- Point ----

void CEmitter_Point::generatePosition(vector3df& out) { out = m_center; }

// A point has no size, so bit 0x2 changes nothing here.
void CEmitter_Point::scale(double factor, unsigned parts) {
  if (parts & 0x1) m_center *= static_cast<float>(factor);
}

void CEmitter_Point::serializeAttributes(const CAttributesPtr& out) const { out->addVector3d("Point", m_center); }

void CEmitter_Point::deserializeAttributes(const CAttributesPtr& in) {
  // A value that is not finite would otherwise pass into each position this shape hands out.
  m_center = FiniteOrZero(in->getAttributeAsVector3d("Point"));
}

void CEmitter_Point::serialize(CMemoryStream& out) const {
  WriteEffectVector(out, SEffectWriteAxes::Current().position(m_center));
}

// The centre is replaced before the result is known, so the shape has changed even when this
// returns false.
bool CEmitter_Point::deserialize(CMemoryStream& in) {
  CEffectBodyReader reader(in);
  m_center = SEffectReadAxes::Current().position(reader.ReadVector());
  return reader.Ok();
}

// ---- Box ----

bool CEmitter_Box::setFromCenterExtent(const vector3df& center, const vector3df& extent) {
  // Half the extent goes to each side: on one axis, centre 3 and extent 2 give the edges 2 and 4.
  m_box.MinCorner = center - extent / 2.0f;
  m_box.MaxCorner = center + extent / 2.0f;
  // Edges, centre or extent beyond the float range: an empty box at the origin.
  const vector3df values[4] = {m_box.MinCorner, m_box.MaxCorner, m_box.getCenter(), m_box.getExtent()};
  // Finite inputs are not enough. A centre of 3e38 with an extent of 1e38 puts the upper edge at
  // 3.5e38, above the largest float, so the derived values are tested instead of the arguments.
  bool finite = true;
  for (const vector3df& v : values) finite = finite && std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
  if (!finite) m_box = orvane::core::aabbox3df(vector3df());
  return finite;
}

// Treats the axes independently through pointer tables, each with its own draw. Edges 2 and 6 with
// a fraction of 0.5 give 4.
void CEmitter_Box::generatePosition(vector3df& out) {
  const float* minEdge[3] = {&m_box.MinCorner.X, &m_box.MinCorner.Y, &m_box.MinCorner.Z};
  const float* maxEdge[3] = {&m_box.MaxCorner.X, &m_box.MaxCorner.Y, &m_box.MaxCorner.Z};
  float* result[3] = {&out.X, &out.Y, &out.Z};
  for (int axis = 0; axis < 3; ++axis) {
    const float e = *maxEdge[axis] - *minEdge[axis];
    // A flat axis takes its minimum edge and uses up no random number. The number of draws
    // therefore depends on the box, and adding one here would shift what later users of the shared
    // sequence receive.
    if (std::fabs(e) <= 0.000001f) {
      *result[axis] = *minEdge[axis];
    } else {
      *result[axis] = static_cast<float>(*minEdge[axis] + e * RandomFraction(orvane::os::random()));
    }
  }
}

// Only corners are stored, so centre and extent are both taken out first, scaled separately and
// turned back into corners. With edges 2 and 4 and factor 2, bit 0x1 alone gives 5 and 7, both
// bits give 4 and 8. A result outside the float range collapses the box.
void CEmitter_Box::scale(double factor, unsigned parts) {
  const float f = static_cast<float>(factor);
  vector3df center = m_box.getCenter();
  vector3df extent = m_box.getExtent();
  if (parts & 0x1) center *= f;
  if (parts & 0x2) extent *= f;
  setFromCenterExtent(center, extent);
}

void CEmitter_Box::serializeAttributes(const CAttributesPtr& out) const {
  out->addVector3d("Box_Center", m_box.getCenter());
  out->addVector3d("Box_Extent", m_box.getExtent());
}

void CEmitter_Box::deserializeAttributes(const CAttributesPtr& in) {
  m_center = FiniteOrZero(in->getAttributeAsVector3d("Box_Center"));
  setFromCenterExtent(m_center, FiniteOrZero(in->getAttributeAsVector3d("Box_Extent")));
}

// Stores centre and extent instead of corners because positions and sizes go through different
// axis conversions. The body has no field names, so deserialize must take the values in this same
// order.
void CEmitter_Box::serialize(CMemoryStream& out) const {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  WriteEffectVector(out, axes.position(m_box.getCenter()));
  WriteEffectVector(out, axes.size(m_box.getExtent()));
}

bool CEmitter_Box::deserialize(CMemoryStream& in) {
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);
  float stored[6];
  reader.ReadFloats(stored, 6);
  m_center = axes.position(vector3df(stored[0], stored[1], stored[2]));
  const vector3df extent = axes.size(vector3df(stored[3], stored[4], stored[5]));
  // The box is rebuilt even after a short read. Both tests count towards the result, since six
  // finite floats can still describe edges that overflow.
  const bool inRange = setFromCenterExtent(m_center, extent);
  return reader.Ok() && inRange;
}

// ---- Radii ----

float CEmitterRadii::drawRadius() const { return m_inner + RandomRemainder(orvane::os::random(), m_outer - m_inner); }

// Each component is a draw from 0 up to 1000 moved down by 500, so r = 1750 gives 250. Separate
// statements fix the order x, y, z, which constructor arguments would leave open; without z only
// two numbers are drawn.
vector3df CEmitterRadii::drawDirection(bool withZ) {
  const float x = RandomRemainder(orvane::os::random(), 1000.0f) - 500.0f;
  const float y = RandomRemainder(orvane::os::random(), 1000.0f) - 500.0f;
  const float z = withZ ? RandomRemainder(orvane::os::random(), 1000.0f) - 500.0f : 0.0f;
  vector3df d(x, y, z);
  return d.normalize();
}

// ---- Sphere ----

void CEmitter_Sphere::generatePosition(vector3df& out) {
  // Drawing the direction into a local first fixes its place before the radius draw. In one
  // expression the compiler could choose either order, and the same sequence could then give other
  // positions.
  const vector3df direction = drawDirection(true);
  out = m_center + direction * drawRadius();
}

void CEmitter_Sphere::scale(double factor, unsigned parts) {
  const float f = static_cast<float>(factor);
  if (parts & 0x1) m_center *= f;
  // Both radii take the same factor, so the shell keeps its proportions: 2 and 4 scaled by 1.5
  // become 3 and 6.
  if (parts & 0x2) {
    m_inner *= f;
    m_outer *= f;
  }
}

void CEmitter_Sphere::serializeAttributes(const CAttributesPtr& out) const {
  out->addVector3d("Sphere_Center", m_center);
  out->addFloat("Sphere_Radius_Inner", m_inner);
  out->addFloat("Sphere_Radius_Outer", m_outer);
}

void CEmitter_Sphere::deserializeAttributes(const CAttributesPtr& in) {
  m_center = FiniteOrZero(in->getAttributeAsVector3d("Sphere_Center"));
  m_inner = FiniteOrZero(in->getAttributeAsFloat("Sphere_Radius_Inner"));
  m_outer = FiniteOrZero(in->getAttributeAsFloat("Sphere_Radius_Outer"));
}

void CEmitter_Sphere::serialize(CMemoryStream& out) const {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  WriteEffectVector(out, axes.position(m_center));
  out.WriteFloat(axes.length(m_inner));
  out.WriteFloat(axes.length(m_outer));
}

bool CEmitter_Sphere::deserialize(CMemoryStream& in) {
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);
  m_center = axes.position(reader.ReadVector());
  m_inner = axes.length(reader.ReadFloat());
  m_outer = axes.length(reader.ReadFloat());
  return reader.Ok();
}

// ---- Disc ----

void CEmitter_Disc::generatePosition(vector3df& out) {
  const vector3df direction = drawDirection(false);
  out = RingPoint(m_center, direction, drawRadius());
  // Turns about the emitter's origin: the centre turns with the ring.
  orvane::core::matrix4 rotation;
  // With the centre at (10, 0, 0), a turn of 90 degrees about Z carries the whole ring over to the
  // Y axis instead of spinning it in place.
  rotation.setRotationDegrees(m_degree);
  rotation.rotateVect(out);
}

void CEmitter_Disc::scale(double factor, unsigned parts) {
  const float f = static_cast<float>(factor);
  if (parts & 0x1) m_center *= f;
  // The angles stay as they are for either bit, since a larger disc keeps its tilt.
  if (parts & 0x2) {
    m_inner *= f;
    m_outer *= f;
  }
}

void CEmitter_Disc::serializeAttributes(const CAttributesPtr& out) const {
  out->addVector3d("Disc_Center", m_center);
  out->addFloat("Disc_Radius_Inner", m_inner);
  out->addFloat("Disc_Radius_Outer", m_outer);
  out->addVector3d("Disc_Degree", m_degree);
}

void CEmitter_Disc::deserializeAttributes(const CAttributesPtr& in) {
  m_center = FiniteOrZero(in->getAttributeAsVector3d("Disc_Center"));
  m_inner = FiniteOrZero(in->getAttributeAsFloat("Disc_Radius_Inner"));
  m_outer = FiniteOrZero(in->getAttributeAsFloat("Disc_Radius_Outer"));
  m_degree = FiniteOrZero(in->getAttributeAsVector3d("Disc_Degree"));
}

void CEmitter_Disc::serialize(CMemoryStream& out) const {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  WriteEffectVector(out, axes.position(m_center));
  out.WriteFloat(axes.length(m_inner));
  out.WriteFloat(axes.length(m_outer));
  // The angles take the units factor like lengths but are never swapped.
  WriteEffectVector(out, m_degree * axes.k);
}

bool CEmitter_Disc::deserialize(CMemoryStream& in) {
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);
  m_center = axes.position(reader.ReadVector());
  m_inner = axes.length(reader.ReadFloat());
  m_outer = axes.length(reader.ReadFloat());
  // The factor is applied directly, not through position(), so that the angles keep their
  // component order as they do when written.
  m_degree = reader.ReadVector() * axes.s;
  return reader.Ok();
}

// ---- Cylinder ----

void CEmitter_Cylinder::generatePosition(vector3df& out) {
  const vector3df direction = drawDirection(false);
  out = RingPoint(m_center, direction, drawRadius());
  // From the centre's height upward, also for a negative height.
  out.Z += RandomRemainder(orvane::os::random(), m_height);
}

void CEmitter_Cylinder::scale(double factor, unsigned parts) {
  const float f = static_cast<float>(factor);
  if (parts & 0x1) m_center *= f;
  if (parts & 0x2) {
    m_inner *= f;
    m_outer *= f;
    // The height counts as a size. Left out of this branch, it would make a scaled cylinder change
    // its proportions.
    m_height *= f;
  }
}

void CEmitter_Cylinder::serializeAttributes(const CAttributesPtr& out) const {
  out->addVector3d("Cylinder_Center", m_center);
  out->addFloat("Cylinder_Radius_Inner", m_inner);
  out->addFloat("Cylinder_Radius_Outer", m_outer);
  out->addFloat("Cylinder_Height", m_height);
}

void CEmitter_Cylinder::deserializeAttributes(const CAttributesPtr& in) {
  m_center = FiniteOrZero(in->getAttributeAsVector3d("Cylinder_Center"));
  m_inner = FiniteOrZero(in->getAttributeAsFloat("Cylinder_Radius_Inner"));
  m_outer = FiniteOrZero(in->getAttributeAsFloat("Cylinder_Radius_Outer"));
  m_height = FiniteOrZero(in->getAttributeAsFloat("Cylinder_Height"));
}

void CEmitter_Cylinder::serialize(CMemoryStream& out) const {
  const SEffectWriteAxes axes = SEffectWriteAxes::Current();
  WriteEffectVector(out, axes.position(m_center));
  out.WriteFloat(axes.length(m_inner));
  out.WriteFloat(axes.length(m_outer));
  // The height closes the body after the centre and both radii, and the reader depends on that
  // place.
  out.WriteFloat(axes.length(m_height));
}

bool CEmitter_Cylinder::deserialize(CMemoryStream& in) {
  const SEffectReadAxes axes = SEffectReadAxes::Current();
  CEffectBodyReader reader(in);
  m_center = axes.position(reader.ReadVector());
  m_inner = axes.length(reader.ReadFloat());
  m_outer = axes.length(reader.ReadFloat());
  m_height = axes.length(reader.ReadFloat());
  return reader.Ok();
}

// The radii and height start at 0, so a new sphere, disc or cylinder puts every particle at the
// origin until its values are set or read.
IEmitterShapePtr CreateEmitterShape(int32_t kind) {
  const orvane::core::vector3df centre(0.0f, 0.0f, 0.0f);
  switch (kind) {
    case EST_POINT:
      return IEmitterShapePtr(new CEmitter_Point(centre));
    case EST_BOX:
      return IEmitterShapePtr(new CEmitter_Box(orvane::core::aabbox3df(centre, centre)));
    case EST_SPHERE:
      return IEmitterShapePtr(new CEmitter_Sphere(centre));
    case EST_DISC:
      return IEmitterShapePtr(new CEmitter_Disc(centre));
    case EST_CYLINDER:
      return IEmitterShapePtr(new CEmitter_Cylinder(centre));
    default:
      // A kind such as 5, perhaps from stored data, ends here, so callers have to test the pointer
      // before using it.
      return nullptr;
  }
}

}  // namespace cindel
