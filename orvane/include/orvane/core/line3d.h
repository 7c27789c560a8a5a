// A 3D segment between two points; operations on the infinite line through
// it say so.
#pragma once

#include "orvane/core/vector3d.h"

namespace orvane::core {

template <class T>
class line3d {
 public:
  constexpr line3d() : start(0, 0, 0), end(1, 1, 1) {}
  constexpr line3d(T xa, T ya, T za, T xb, T yb, T zb) : start(xa, ya, za), end(xb, yb, zb) {}
  constexpr line3d(const vector3d<T>& s, const vector3d<T>& e) : start(s), end(e) {}

  void setLine(T xa, T ya, T za, T xb, T yb, T zb) {
    start.set(xa, ya, za);
    end.set(xb, yb, zb);
  }
  void setLine(const vector3d<T>& s, const vector3d<T>& e) {
    start = s;
    end = e;
  }

  bool operator==(const line3d& o) const { return start == o.start && end == o.end; }
  bool operator!=(const line3d& o) const { return !(*this == o); }

  vector3d<T> getVector() const { return end - start; }
  T getLength() const { return start.getDistanceFrom(end); }
  T getLengthSQ() const { return start.getDistanceFromSQ(end); }
  // The sum first, then the product with one half.
  vector3d<T> getMiddle() const { return (start + end) * static_cast<T>(0.5); }

  bool isPointBetweenStartAndEnd(const vector3d<T>& point) const { return point.liesBetween(start, end); }

  // The point of the segment nearest to the given point; a zero-length
  // segment answers its end.
  vector3d<T> closestPointTo(const vector3d<T>& point) const {
    vector3d<T> v = end - start;
    const T d = v.getLength();
    if (d == 0) return end;
    v /= d;
    const T t = v.dotProduct(point - start);
    if (t < 0) return start;
    if (t > d) return end;
    return start + v * t;
  }

  vector3d<T> start;
  vector3d<T> end;
};

using line3df = line3d<f32>;
using line3di = line3d<s32>;

}  // namespace orvane::core
