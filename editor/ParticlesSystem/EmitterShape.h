// Emitter shapes: where a newly born particle starts. A point, a box, a
// spherical shell, a tiltable ring (disc) and a cylindrical shell, each
// written as attributes and as a binary body.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/vector3d.h"
#include "orvane/io/CAttributes.h"
#include "orvane/io/IAttributeExchangingObject.h"

class CMemoryStream;

namespace cindel {

// The shape codes of the emitter's "Emitter" attribute and binary record.
enum EEmitterShapeType { EST_POINT = 0, EST_BOX = 1, EST_SPHERE = 2, EST_DISC = 3, EST_CYLINDER = 4 };

using CAttributesPtr = boost::intrusive_ptr<orvane::io::CAttributes>;

class IEmitterShape : public orvane::io::IAttributeExchangingObject {
 public:
  using IAttributeExchangingObject::deserializeAttributes;
  using IAttributeExchangingObject::serializeAttributes;

  orvane::core::vector3df getCenter() const { return m_center; }
  void setCenter(const orvane::core::vector3df& center) { m_center = center; }

  // Draws from orvane::os::random, the engine's one shared sequence.
  virtual void generatePosition(orvane::core::vector3df& out) = 0;
  // Parts bit 0x1 scales positions, bit 0x2 sizes; the factor as a float.
  virtual void scale(double factor, unsigned parts) = 0;
  virtual void serializeAttributes(const CAttributesPtr& out) const { (void)out; }
  // Absent attributes read as 0; values that are not finite as well.
  virtual void deserializeAttributes(const CAttributesPtr& in) { (void)in; }
  virtual int getType() const = 0;
  virtual void serialize(CMemoryStream& out) const = 0;
  // False when the body was short or held values that are not finite (read as 0).
  virtual bool deserialize(CMemoryStream& in) = 0;

 protected:
  explicit IEmitterShape(const orvane::core::vector3df& center = orvane::core::vector3df()) : m_center(center) {}

  orvane::core::vector3df m_center;
};

using IEmitterShapePtr = boost::intrusive_ptr<IEmitterShape>;

class CEmitter_Point : public IEmitterShape {
 public:
  explicit CEmitter_Point(const orvane::core::vector3df& center) : IEmitterShape(center) {}
  void generatePosition(orvane::core::vector3df& out) override;
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  void deserializeAttributes(const CAttributesPtr& in) override;
  int getType() const override { return EST_POINT; }
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;
};

// Works from its box alone; the inherited centre is only the last one read.
class CEmitter_Box : public IEmitterShape {
 public:
  explicit CEmitter_Box(const orvane::core::aabbox3df& box) : m_box(box) {}
  void generatePosition(orvane::core::vector3df& out) override;
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  void deserializeAttributes(const CAttributesPtr& in) override;
  int getType() const override { return EST_BOX; }
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;
  virtual void setBox(const orvane::core::aabbox3df& box) { m_box = box; }
  virtual orvane::core::aabbox3df& getBox() { return m_box; }

 private:
  // MinEdge and MaxEdge from a centre and an extent; false (an empty box at
  // the origin) when the edges, centre or extent would leave the float range.
  bool setFromCenterExtent(const orvane::core::vector3df& center, const orvane::core::vector3df& extent);

  orvane::core::aabbox3df m_box;
};

// The radii shared by the sphere, disc and cylinder; unset until the
// creating code sets them.
class CEmitterRadii : public IEmitterShape {
 public:
  void getRadius(float& inner, float& outer) const {
    inner = m_inner;
    outer = m_outer;
  }
  void setRadiusInner(float radius) { m_inner = radius; }
  void setRadiusOuter(float radius) { m_outer = radius; }

 protected:
  using IEmitterShape::IEmitterShape;
  // inner + rem(r, outer - inner): a zero span gives the inner radius.
  float drawRadius() const;
  // A point of the cube (or its XY square) normalised: the direction of a draw.
  static orvane::core::vector3df drawDirection(bool withZ);

  float m_inner = 0.0f;
  float m_outer = 0.0f;
};

class CEmitter_Sphere : public CEmitterRadii {
 public:
  explicit CEmitter_Sphere(const orvane::core::vector3df& center) : CEmitterRadii(center) {}
  void generatePosition(orvane::core::vector3df& out) override;
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  void deserializeAttributes(const CAttributesPtr& in) override;
  int getType() const override { return EST_SPHERE; }
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;
};

class CEmitter_Disc : public CEmitterRadii {
 public:
  explicit CEmitter_Disc(const orvane::core::vector3df& center) : CEmitterRadii(center) {}
  void generatePosition(orvane::core::vector3df& out) override;
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  void deserializeAttributes(const CAttributesPtr& in) override;
  int getType() const override { return EST_DISC; }
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;
  orvane::core::vector3df getDegree() const { return m_degree; }
  void setDegreeX(float degrees) { m_degree.X = degrees; }
  void setDegreeY(float degrees) { m_degree.Y = degrees; }
  void setDegreeZ(float degrees) { m_degree.Z = degrees; }

 private:
  orvane::core::vector3df m_degree;
};

class CEmitter_Cylinder : public CEmitterRadii {
 public:
  explicit CEmitter_Cylinder(const orvane::core::vector3df& center) : CEmitterRadii(center) {}
  void generatePosition(orvane::core::vector3df& out) override;
  void scale(double factor, unsigned parts) override;
  void serializeAttributes(const CAttributesPtr& out) const override;
  void deserializeAttributes(const CAttributesPtr& in) override;
  int getType() const override { return EST_CYLINDER; }
  void serialize(CMemoryStream& out) const override;
  bool deserialize(CMemoryStream& in) override;
  float getHeight() const { return m_height; }
  void setHeight(float height) { m_height = height; }

 private:
  float m_height = 0.0f;
};

// Draws of the shared sequence as the shapes and fields use them.
// r / 2^31 in double precision: strictly between 0 and 1.
double RandomFraction(int r);
// fmod of r (as a float) by m: in [0, |m|); 0 for a zero divisor.
float RandomRemainder(int r, float m);

// A shape of the kind (EEmitterShapeType) centred on the origin, a box
// with both corners there; null for any other kind. It reads its own
// values afterwards.
IEmitterShapePtr CreateEmitterShape(int32_t kind);

}  // namespace cindel
