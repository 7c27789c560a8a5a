// Axis-aligned bounding box. The empty box has its minimum at +max and its
// maximum at -max, so that the first point included becomes the box.
#pragma once

#include <limits>

#include "orvane/core/line3d.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/vector3d.h"

namespace orvane::core {

template <class T>
class aabbox3d {
 public:
  aabbox3d() { reset(); }
  constexpr aabbox3d(const vector3d<T>& minCorner, const vector3d<T>& maxCorner)
      : MinCorner(minCorner), MaxCorner(maxCorner) {}
  explicit constexpr aabbox3d(const vector3d<T>& point) : MinCorner(point), MaxCorner(point) {}
  // Inverted values are kept as given.
  constexpr aabbox3d(T minX, T minY, T minZ, T maxX, T maxY, T maxZ)
      : MinCorner(minX, minY, minZ), MaxCorner(maxX, maxY, maxZ) {}

  bool operator==(const aabbox3d& o) const { return MinCorner == o.MinCorner && MaxCorner == o.MaxCorner; }
  bool operator!=(const aabbox3d& o) const { return !(*this == o); }

  // The empty box.
  void reset() {
    MinCorner.set(std::numeric_limits<T>::max(), std::numeric_limits<T>::max(),
                  std::numeric_limits<T>::max());
    MaxCorner.set(std::numeric_limits<T>::lowest(), std::numeric_limits<T>::lowest(),
                  std::numeric_limits<T>::lowest());
  }
  void reset(T x, T y, T z) {
    MinCorner.set(x, y, z);
    MaxCorner.set(x, y, z);
  }
  void reset(const vector3d<T>& point) { reset(point.X, point.Y, point.Z); }
  void reset(const aabbox3d& box) { *this = box; }

  // True for the box reset() makes (minimum above maximum on an axis).
  bool isEmpty() const {
    return MinCorner.X > MaxCorner.X || MinCorner.Y > MaxCorner.Y || MinCorner.Z > MaxCorner.Z;
  }

  // Per axis the maximum is tested first, so an empty box becomes the point.
  void includePoint(T x, T y, T z) {
    if (x > MaxCorner.X) MaxCorner.X = x;
    if (x < MinCorner.X) MinCorner.X = x;
    if (y > MaxCorner.Y) MaxCorner.Y = y;
    if (y < MinCorner.Y) MinCorner.Y = y;
    if (z > MaxCorner.Z) MaxCorner.Z = z;
    if (z < MinCorner.Z) MinCorner.Z = z;
  }
  void includePoint(const vector3d<T>& p) { includePoint(p.X, p.Y, p.Z); }
  void addInternalPoint(T x, T y, T z) { includePoint(x, y, z); }
  void addInternalPoint(const vector3d<T>& p) { includePoint(p.X, p.Y, p.Z); }
  void includeBox(const aabbox3d& b) {
    includePoint(b.MaxCorner);
    includePoint(b.MinCorner);
  }
  void addInternalBox(const aabbox3d& b) { includeBox(b); }

  vector3d<T> getCenter() const { return (MinCorner + MaxCorner) / static_cast<T>(2); }
  vector3d<T> getExtent() const { return MaxCorner - MinCorner; }
  T getVolume() const {
    const vector3d<T> e = getExtent();
    return e.X * e.Y * e.Z;
  }

  // Corner 0 is MinCorner and corner 7 MaxCorner; bit 2 of the index picks
  // the maximum in X, bit 0 in Y and bit 1 in Z.
  void getCorners(vector3d<T>* corners) const {
    const vector3d<T> middle = getCenter();
    const vector3d<T> diag = middle - MaxCorner;
    corners[0].set(middle.X + diag.X, middle.Y + diag.Y, middle.Z + diag.Z);
    corners[1].set(middle.X + diag.X, middle.Y - diag.Y, middle.Z + diag.Z);
    corners[2].set(middle.X + diag.X, middle.Y + diag.Y, middle.Z - diag.Z);
    corners[3].set(middle.X + diag.X, middle.Y - diag.Y, middle.Z - diag.Z);
    corners[4].set(middle.X - diag.X, middle.Y + diag.Y, middle.Z + diag.Z);
    corners[5].set(middle.X - diag.X, middle.Y - diag.Y, middle.Z + diag.Z);
    corners[6].set(middle.X - diag.X, middle.Y + diag.Y, middle.Z - diag.Z);
    corners[7].set(middle.X - diag.X, middle.Y - diag.Y, middle.Z - diag.Z);
  }
  void getEdges(vector3d<T>* corners) const { getCorners(corners); }

  // Inclusive on every side.
  bool isPointInside(const vector3d<T>& p) const {
    return p.X >= MinCorner.X && p.X <= MaxCorner.X && p.Y >= MinCorner.Y && p.Y <= MaxCorner.Y &&
           p.Z >= MinCorner.Z && p.Z <= MaxCorner.Z;
  }
  bool isPointTotalInside(const vector3d<T>& p) const {
    return p.X > MinCorner.X && p.X < MaxCorner.X && p.Y > MinCorner.Y && p.Y < MaxCorner.Y &&
           p.Z > MinCorner.Z && p.Z < MaxCorner.Z;
  }

  // Touching boxes overlap.
  bool overlaps(const aabbox3d& o) const { return MinCorner <= o.MaxCorner && MaxCorner >= o.MinCorner; }
  bool intersectsWithBox(const aabbox3d& o) const { return overlaps(o); }
  bool isInside(const aabbox3d& o) const { return MinCorner >= o.MinCorner && MaxCorner <= o.MaxCorner; }
  bool isFullInside(const aabbox3d& o) const { return isInside(o); }
  // 1 inside the other, 2 intersecting it, 0 apart.
  s32 classify(const aabbox3d& o) const {
    if (isInside(o)) return 1;
    if (overlaps(o)) return 2;
    return 0;
  }

  // Slab test of the segment, its parameter interval starting at [0, 1].
  bool intersectsSegment(const line3d<T>& line) const {
    T tMin = 0;
    T tMax = 1;
    for (u32 axis = 0; axis < 3; ++axis) {
      const T start = line.start[axis];
      const T end = line.end[axis];
      const T lo = MinCorner[axis];
      const T hi = MaxCorner[axis];
      const T d = end - start;
      T t0 = 0;
      T t1 = 1;
      if (end > start) {
        if (hi < start || end < lo) return false;
        if (start < lo) t0 = (lo - start) / d;
        if (end > hi) t1 = (hi - start) / d;
      } else {
        if (hi < end || start < lo) return false;
        if (start > hi) t0 = (hi - start) / d;
        if (end < lo) t1 = (lo - start) / d;
      }
      if (t0 > tMin) tMin = t0;
      if (t1 < tMax) tMax = t1;
      if (tMin > tMax) return false;
    }
    return true;
  }
  bool intersectsWithLine(const line3d<T>& line) const { return intersectsSegment(line); }

  // Which side of the plane the box lies on, or whether it spans it.
  EIntersectionRelation3D classifyPlaneRelation(const plane3d<T>& plane) const {
    vector3d<T> nearPoint(MaxCorner);
    vector3d<T> farPoint(MinCorner);
    if (plane.Normal.X > 0) {
      nearPoint.X = MinCorner.X;
      farPoint.X = MaxCorner.X;
    }
    if (plane.Normal.Y > 0) {
      nearPoint.Y = MinCorner.Y;
      farPoint.Y = MaxCorner.Y;
    }
    if (plane.Normal.Z > 0) {
      nearPoint.Z = MinCorner.Z;
      farPoint.Z = MaxCorner.Z;
    }
    if (plane.Normal.dotProduct(nearPoint) + plane.D > 0) return ISREL3D_FRONT;
    if (plane.Normal.dotProduct(farPoint) + plane.D > 0) return ISREL3D_CLIPPED;
    return ISREL3D_BACK;
  }

  vector3d<T> MinCorner;
  vector3d<T> MaxCorner;
};

using aabbox3df = aabbox3d<f32>;
using aabbox3di = aabbox3d<s32>;

}  // namespace orvane::core
