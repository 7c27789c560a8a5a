// A rectangle given by its upper-left and lower-right corners; inverted
// corners are kept as given.
#pragma once

#include "orvane/core/dimension2d.h"
#include "orvane/core/position2d.h"

namespace orvane::core {

// Stores an area as two corner points and works out size, centre, overlap and clipping from them
// on demand, so no separate width or height has to be kept in step. Moving by a position shifts
// both corners and keeps the size, while clipAgainst and addInternalPoint move single edges. The
// point and overlap tests expect the lower-right corner not to lie before the upper-left one, so
// call repair first when the corner order is unknown.
template <class T>
class rect {
 public:
  constexpr rect() : UpperLeftCorner(0, 0), LowerRightCorner(0, 0) {}
  constexpr rect(T x0, T y0, T x1, T y1) : UpperLeftCorner(x0, y0), LowerRightCorner(x1, y1) {}
  constexpr rect(const position2d<T>& upperLeft, const position2d<T>& lowerRight)
      : UpperLeftCorner(upperLeft), LowerRightCorner(lowerRight) {}
  // The size is added to the position: (10, 20) with 30 x 40 puts the lower-right corner at (40,
  // 60). A negative size gives inverted corners.
  constexpr rect(const position2d<T>& position, const dimension2d<T>& size)
      : UpperLeftCorner(position), LowerRightCorner(position.X + size.Width, position.Y + size.Height) {}

  bool operator==(const rect& o) const {
    return UpperLeftCorner == o.UpperLeftCorner && LowerRightCorner == o.LowerRightCorner;
  }
  bool operator!=(const rect& o) const { return !(*this == o); }

  rect operator+(const position2d<T>& pos) const {
    return rect(UpperLeftCorner + pos, LowerRightCorner + pos);
  }
  rect& operator+=(const position2d<T>& pos) {
    UpperLeftCorner += pos;
    LowerRightCorner += pos;
    return *this;
  }
  rect operator-(const position2d<T>& pos) const {
    return rect(UpperLeftCorner - pos, LowerRightCorner - pos);
  }
  rect& operator-=(const position2d<T>& pos) {
    UpperLeftCorner -= pos;
    LowerRightCorner -= pos;
    return *this;
  }

  T getWidth() const { return LowerRightCorner.X - UpperLeftCorner.X; }
  T getHeight() const { return LowerRightCorner.Y - UpperLeftCorner.Y; }
  dimension2d<T> getSize() const { return dimension2d<T>(getWidth(), getHeight()); }
  // Inversion on both axes cancels out: -10 times -5 gives 50, so test with isValid, not by the
  // sign.
  T getArea() const { return getWidth() * getHeight(); }
  // Computed in T: for s32, edges 0 and 5 give 2. The sum is formed before halving and must itself
  // fit in T.
  position2d<T> getCenter() const {
    return position2d<T>((UpperLeftCorner.X + LowerRightCorner.X) / 2,
                         (UpperLeftCorner.Y + LowerRightCorner.Y) / 2);
  }

  // Both edges included.
  bool isPointInside(const position2d<T>& pos) const {
    return UpperLeftCorner.X <= pos.X && UpperLeftCorner.Y <= pos.Y && LowerRightCorner.X >= pos.X &&
           LowerRightCorner.Y >= pos.Y;
  }
  // Strict comparisons, so touching edges do not collide: 0..10 and 10..20 on X give false,
  // although isPointInside accepts x = 10 for both.
  bool isRectCollided(const rect& o) const {
    return LowerRightCorner.Y > o.UpperLeftCorner.Y && UpperLeftCorner.Y < o.LowerRightCorner.Y &&
           LowerRightCorner.X > o.UpperLeftCorner.X && UpperLeftCorner.X < o.LowerRightCorner.X;
  }
  bool isValid() const {
    return LowerRightCorner.X >= UpperLeftCorner.X && LowerRightCorner.Y >= UpperLeftCorner.Y;
  }

  // Swaps inverted corners.
  void repair() {
    if (LowerRightCorner.X < UpperLeftCorner.X) {
      const T t = LowerRightCorner.X;
      LowerRightCorner.X = UpperLeftCorner.X;
      UpperLeftCorner.X = t;
    }
    if (LowerRightCorner.Y < UpperLeftCorner.Y) {
      const T t = LowerRightCorner.Y;
      LowerRightCorner.Y = UpperLeftCorner.Y;
      UpperLeftCorner.Y = t;
    }
  }

  // Cuts this rectangle to the other one.
  void clipAgainst(const rect& other) {
    if (other.LowerRightCorner.X < LowerRightCorner.X) LowerRightCorner.X = other.LowerRightCorner.X;
    if (other.LowerRightCorner.Y < LowerRightCorner.Y) LowerRightCorner.Y = other.LowerRightCorner.Y;
    if (other.UpperLeftCorner.X > UpperLeftCorner.X) UpperLeftCorner.X = other.UpperLeftCorner.X;
    if (other.UpperLeftCorner.Y > UpperLeftCorner.Y) UpperLeftCorner.Y = other.UpperLeftCorner.Y;
    // An empty result collapses onto its upper-left corner.
    if (UpperLeftCorner.Y > LowerRightCorner.Y) UpperLeftCorner.Y = LowerRightCorner.Y;
    // Without overlap the cuts above leave the edges crossed, so this step must come last: 0..10
    // cut by 20..30 becomes 20..10, then 10..10 with width 0.
    if (UpperLeftCorner.X > LowerRightCorner.X) UpperLeftCorner.X = LowerRightCorner.X;
  }

  // Moves the edges out to take in the point. A default rectangle already holds (0, 0), so to
  // bound a set of points start with both corners at the first one.
  void addInternalPoint(T x, T y) {
    if (x > LowerRightCorner.X) LowerRightCorner.X = x;
    if (y > LowerRightCorner.Y) LowerRightCorner.Y = y;
    if (x < UpperLeftCorner.X) UpperLeftCorner.X = x;
    if (y < UpperLeftCorner.Y) UpperLeftCorner.Y = y;
  }

  position2d<T> UpperLeftCorner;
  position2d<T> LowerRightCorner;
};

using rectf = rect<f32>;
using recti = rect<s32>;

}  // namespace orvane::core
