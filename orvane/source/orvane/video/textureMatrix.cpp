#include "orvane/video/textureMatrix.h"

#include <cmath>

namespace orvane::video {

core::matrix4 buildTextureMatrix(const f32 value[5]) {
  // The angle is converted with this constant, not with the exact pi.
  const f32 a = value[2] / 180.0f * 3.1415960788726807f;
  const f32 tx = value[0], ty = value[1], sx = value[3], sy = value[4];
  const f32 cx = 0.5f, cy = 0.5f;
  const f32 c = std::cos(a), s = std::sin(a);
  f32 m[16] = {};
  m[0] = sx * c;
  m[1] = sy * s;
  m[4] = -sx * s;
  m[5] = sy * c;
  m[8] = sx * ((tx - cx) * c - (ty - cy) * s) + cx;
  m[9] = sy * ((tx - cx) * s + (ty - cy) * c) + cy;
  m[10] = 1.0f;
  m[15] = 1.0f;
  return core::matrix4(m);
}

}  // namespace orvane::video
