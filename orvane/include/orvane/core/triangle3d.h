// A triangle of three corners, with the picking tests of the level view.
#pragma once

#include <cmath>

#include "orvane/core/aabbox3d.h"
#include "orvane/core/line3d.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/vector3d.h"

namespace orvane::core {

template <class T>
class triangle3d {
 public:
  constexpr triangle3d() = default;
  constexpr triangle3d(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c)
      : pointA(a), pointB(b), pointC(c) {}

  void set(const vector3d<T>& a, const vector3d<T>& b, const vector3d<T>& c) {
    pointA = a;
    pointB = b;
    pointC = c;
  }

  bool operator==(const triangle3d& o) const {
    return pointA == o.pointA && pointB == o.pointB && pointC == o.pointC;
  }
  bool operator!=(const triangle3d& o) const { return !(*this == o); }

  // (B - A) x (C - A), not normalised.
  vector3d<T> getNormal() const { return (pointB - pointA).crossProduct(pointC - pointA); }

  plane3d<T> getPlane() const { return plane3d<T>(pointA, pointB, pointC); }

  T getArea() const {
    return (pointB - pointA).crossProduct(pointC - pointA).getLength() * static_cast<T>(0.5);
  }

  // True when the normal points away from the direction.
  bool isFrontFacing(const vector3d<T>& lookDirection) const {
    return getNormal().dotProduct(lookDirection) <= 0;
  }
  bool facesViewer(const vector3d<T>& lookDirection) const { return isFrontFacing(lookDirection); }

  bool isTotalInsideBox(const aabbox3d<T>& box) const {
    return box.isPointInside(pointA) && box.isPointInside(pointB) && box.isPointInside(pointC);
  }

  // For each edge the point lies on the same side as the opposite corner
  // (points on an edge count as inside).
  bool isPointInside(const vector3d<T>& p) const {
    return isOnSameSide(p, pointA, pointB, pointC) && isOnSameSide(p, pointB, pointA, pointC) &&
           isOnSameSide(p, pointC, pointA, pointB);
  }

  // Where the infinite line meets the triangle's plane; false when the line
  // is (nearly) parallel to it.
  bool intersectPlaneWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                              vector3d<T>& outIntersection) const {
    vector3d<T> normal = getNormal();
    normal.normalize();
    const T t2 = normal.dotProduct(lineVect);
    if (std::fabs(t2) <= static_cast<T>(ROUNDING_ERROR_f32)) return false;
    const T d = pointA.dotProduct(normal);
    const T t = -(normal.dotProduct(linePoint) - d) / t2;
    outIntersection = linePoint + (lineVect * t);
    return true;
  }
  bool getIntersectionOfPlaneWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                                      vector3d<T>& outIntersection) const {
    return intersectPlaneWithLine(linePoint, lineVect, outIntersection);
  }

  // The infinite line's hit inside the triangle; out is written only on a hit.
  bool getIntersectionWithLine(const vector3d<T>& linePoint, const vector3d<T>& lineVect,
                               vector3d<T>& outIntersection) const {
    vector3d<T> point;
    if (!intersectPlaneWithLine(linePoint, lineVect, point) || !isPointInside(point)) return false;
    outIntersection = point;
    return true;
  }

  // The hit must also lie between the segment's ends.
  bool intersectSegment(const line3d<T>& line, vector3d<T>& outIntersection) const {
    vector3d<T> point;
    if (!getIntersectionWithLine(line.start, line.getVector(), point)) return false;
    if (!point.liesBetween(line.start, line.end)) return false;
    outIntersection = point;
    return true;
  }
  bool getIntersectionWithLimitedLine(const line3d<T>& line, vector3d<T>& outIntersection) const {
    return intersectSegment(line, outIntersection);
  }

  // Fast segment test: rejects at once when all corners lie beyond the
  // segment's box on one axis; the hit must lie strictly closer than the
  // segment's length to both ends.
  bool intersectSegment(const line3d<T>& line, T length, const vector3d<T>& unitDirection,
                        const aabbox3d<T>& lineBox, vector3d<T>& outIntersection) const {
    for (u32 axis = 0; axis < 3; ++axis) {
      const T lo = lineBox.MinCorner[axis];
      const T hi = lineBox.MaxCorner[axis];
      if (pointA[axis] < lo && pointB[axis] < lo && pointC[axis] < lo) return false;
      if (pointA[axis] > hi && pointB[axis] > hi && pointC[axis] > hi) return false;
    }
    vector3d<T> point;
    if (!getIntersectionWithLine(line.start, unitDirection, point)) return false;
    const T lengthSQ = length * length;
    if (point.getDistanceFromSQ(line.start) >= lengthSQ || point.getDistanceFromSQ(line.end) >= lengthSQ)
      return false;
    outIntersection = point;
    return true;
  }

  vector3d<T> pointA;
  vector3d<T> pointB;
  vector3d<T> pointC;

 private:
  // ((b - a) x (p - a)) . ((b - a) x (c - a)) >= 0: p and c on the same side of edge ab.
  static bool isOnSameSide(const vector3d<T>& p, const vector3d<T>& c, const vector3d<T>& a,
                           const vector3d<T>& b) {
    const vector3d<T> edge = b - a;
    const vector3d<T> cp1 = edge.crossProduct(p - a);
    const vector3d<T> cp2 = edge.crossProduct(c - a);
    return cp1.dotProduct(cp2) >= 0;
  }
};

using triangle3df = triangle3d<f32>;
using triangle3di = triangle3d<s32>;

}  // namespace orvane::core
