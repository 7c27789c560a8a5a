// A 2D segment between two points.
#pragma once

#include "orvane/core/vector2d.h"

namespace orvane::core {

// Stores two endpoints in order and derives vector, length and middle from them on each call, so
// start and end can be written directly without anything going stale.
template <class T>
class line2d {
 public:
  constexpr line2d() : start(0, 0), end(1, 1) {}
  constexpr line2d(T xa, T ya, T xb, T yb) : start(xa, ya), end(xb, yb) {}
  constexpr line2d(const vector2d<T>& s, const vector2d<T>& e) : start(s), end(e) {}

  void setLine(T xa, T ya, T xb, T yb) {
    start.set(xa, ya);
    end.set(xb, yb);
  }
  void setLine(const vector2d<T>& s, const vector2d<T>& e) {
    start = s;
    end = e;
  }

  // Direction counts: (0, 0) to (1, 1) is not equal to (1, 1) to (0, 0).
  bool operator==(const line2d& o) const { return start == o.start && end == o.end; }
  bool operator!=(const line2d& o) const { return !(*this == o); }

  vector2d<T> getVector() const { return end - start; }
  T getLength() const { return start.getDistanceFrom(end); }
  T getLengthSQ() const { return start.getDistanceFromSQ(end); }
  // The endpoints are added before halving, so with s32 each coordinate sum must itself fit.
  vector2d<T> getMiddle() const { return (start + end) / static_cast<T>(2); }

  vector2d<T> start;
  vector2d<T> end;
};

using line2df = line2d<f32>;
using line2di = line2d<s32>;

}  // namespace orvane::core
