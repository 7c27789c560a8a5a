// A plane: the points p with Normal . p + D = 0.
#pragma once

#include "orvane/core/vector3d.h"

namespace orvane::core {

// Where a point or a box lies relative to a plane or another box.
enum EIntersectionRelation3D {
  ISREL3D_FRONT = 0,
  ISREL3D_BACK,
  ISREL3D_PLANAR,
  ISREL3D_SPANNING,
  ISREL3D_CLIPPED,
};

template <class T>
class plane3d {
 public:
  // The plane Y = 0.
  constexpr plane3d() : Normal(0, 1, 0), D(0) {}
  plane3d(const vector3d<T>& memberPoint, const vector3d<T>& normal) : Normal(normal) {
    updateDistance(memberPoint);
  }
  constexpr plane3d(T nx, T ny, T nz, T d) : Normal(nx, ny, nz), D(d) {}
  plane3d(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& p3) { setPlane(p1, p2, p3); }
  constexpr plane3d(const vector3d<T>& normal, T d) : Normal(normal), D(d) {}

  bool operator==(const plane3d& o) const { return D == o.D && Normal == o.Normal; }
  bool operator!=(const plane3d& o) const { return !(*this == o); }

  void setPlane(const vector3d<T>& point, const vector3d<T>& normal) {
    Normal = normal;
    updateDistance(point);
  }
  void setPlane(const vector3d<T>& normal, T d) {
    Normal = normal;
    D = d;
  }
  void setPlane(const vector3d<T>& p1, const vector3d<T>& p2, const vector3d<T>& p3) {
    Normal = (p2 - p1).crossProduct(p3 - p1);
    Normal.normalize();
    updateDistance(p1);
  }

  void updateDistance(const vector3d<T>& memberPoint) { D = -memberPoint.dotProduct(Normal); }

  vector3d<T> getMemberPoint() const { return Normal * -D; }

  // Signed: positive on the side the normal points to.
  T getDistanceTo(const vector3d<T>& point) const { return point.dotProduct(Normal) + D; }
  T distanceTo(const vector3d<T>& point) const { return getDistanceTo(point); }

  EIntersectionRelation3D classifyPointRelation(const vector3d<T>& point) const {
    const T d = Normal.dotProduct(point) + D;
    if (d < -static_cast<T>(ROUNDING_ERROR_f32)) return ISREL3D_BACK;
    if (d > static_cast<T>(ROUNDING_ERROR_f32)) return ISREL3D_FRONT;
    return ISREL3D_PLANAR;
  }
  EIntersectionRelation3D classifyPoint(const vector3d<T>& point) const {
    return classifyPointRelation(point);
  }

  bool isFrontFacing(const vector3d<T>& lookDirection) const { return Normal.dotProduct(lookDirection) <= 0; }

  // The infinite line's intersection (it may lie behind linePoint); false
  // when the line is parallel to the plane.
  bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                               vector3d<T>& outIntersection) const {
    const T t2 = Normal.dotProduct(lineVect);
    if (t2 == 0) return false;
    const T t = -(Normal.dotProduct(linePoint) + D) / t2;
    outIntersection = linePoint + (lineVect * t);
    return true;
  }

  // The intersection only when it lies between start and end.
  bool intersectSegment(const vector3d<T>& start, const vector3d<T>& end,
                        vector3d<T>& outIntersection) const {
    vector3d<T> point;
    if (!getIntersectionWithLine(start, end - start, point)) return false;
    if (!point.liesBetween(start, end)) return false;
    outIntersection = point;
    return true;
  }

  // The line where this plane meets another; false when they are parallel.
  bool getIntersectionWithPlane(const plane3d& other, vector3d<T>& outLinePoint,
                                vector3d<T>& outLineVect) const {
    const T fn00 = Normal.getLength();
    const T fn01 = Normal.dotProduct(other.Normal);
    const T fn11 = other.Normal.getLength();
    const f64 det = static_cast<f64>(fn00) * fn11 - static_cast<f64>(fn01) * fn01;
    if (std::fabs(det) < ROUNDING_ERROR_f64) return false;
    const f64 invdet = 1.0 / det;
    const f64 fc0 = (fn11 * -D + fn01 * other.D) * invdet;
    const f64 fc1 = (fn00 * -other.D + fn01 * D) * invdet;
    outLineVect = Normal.crossProduct(other.Normal);
    outLinePoint = Normal * static_cast<T>(fc0) + other.Normal * static_cast<T>(fc1);
    return true;
  }

  // The point shared by three planes; false (out untouched) when two are parallel.
  bool getIntersectionWithPlanes(const plane3d& o1, const plane3d& o2, vector3d<T>& outPoint) const {
    vector3d<T> linePoint, lineVect;
    if (getIntersectionWithPlane(o1, linePoint, lineVect))
      return o2.getIntersectionWithLine(linePoint, lineVect, outPoint);
    return false;
  }

  vector3d<T> Normal;
  T D;
};

using plane3df = plane3d<f32>;
using plane3di = plane3d<s32>;

}  // namespace orvane::core
