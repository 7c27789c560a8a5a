// Small point records: 16-bit window positions as input events carry them,
// and float positions in logical units.
#pragma once

#include <cstdint>

namespace tbx {

struct Point16 {
  Point16() = default;
  Point16(int16_t px, int16_t py) : x(px), y(py) {}
  int16_t x;
  int16_t y;
};

struct PointF {
  PointF() = default;
  PointF(float px, float py) : x(px), y(py) {}
  float x;
  float y;
};

}  // namespace tbx
