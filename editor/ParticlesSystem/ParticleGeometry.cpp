// A particle's corners in its emitter's vertex buffer: their orientation
// (camera-facing, free, bound to an axis, turned by rotation, spin or the
// motion on the screen), the centre between birth frame and emitter, the
// texture coordinates with the sprite-sheet frame, and the node of a mesh
// particle.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ParticlesSystem/EmitterInstance.h"
#include "ParticlesSystem/Particle.h"
#include "orvane/core/orvaneMath.h"
#include "orvane/core/quaternion.h"

namespace cindel {

namespace {

using orvane::core::matrix4;
using orvane::core::vector3df;

constexpr float kDegreesToRadians = orvane::core::PI / 180.0f;
constexpr float kAxisTolerance = 0.00001f;

// Turns a vector about a unit axis by the angle (cosine c, sine s): the
// rotation the quaternion of that angle and axis stands for, without
// building its matrix for every particle.
vector3df Turned(const vector3df& v, const vector3df& axis, float c, float s) {
  return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0f - c));
}

// Turns both half axes about the axis by the angle in radians.
void TurnAbout(const vector3df& axis, float radians, vector3df& right, vector3df& up) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  right = Turned(right, axis, c, s);
  up = Turned(up, axis, c, s);
}

// The side vector of a quad bound to an axis, seen along f: across the axis
// and the view, or the given one when the view runs (nearly) along the axis.
vector3df SideOf(const vector3df& axis, const vector3df& f, bool degenerate, const vector3df& fallback) {
  if (degenerate) return fallback;
  vector3df side = axis.crossProduct(f);
  side.normalize();
  return side;
}

// The sprite-sheet frame of a particle of that age, as a texture offset.
// Tile counts below 1 act as 1 and lengths below 0 as 0; the frame index is
// worked out whole, so that sheets of more than 256 frames do not wrap.
void SpriteSheetOffset(const CEmitterInstance& owner, float age, const float* uv, float& du, float& dv) {
  const int64_t columns = std::max<int64_t>(owner.getTextureAnimationHorizontalTiles(), 1);
  const int64_t rows = std::max<int64_t>(owner.getTextureAnimationVerticalTiles(), 1);
  const int64_t frames = columns * rows;
  const int64_t period = static_cast<int64_t>(std::max(owner.getTextureAnimationLength(), 0)) + 1;
  const float ms = age * 1000.0f;
  // Ages that are not numbers or beyond any sheet's period stay in range.
  const int64_t whole = std::isfinite(ms) ? static_cast<int64_t>(std::clamp(ms, -1e15f, 1e15f)) : 0;
  const int64_t j = whole % period;
  const int64_t k = std::clamp<int64_t>(frames * j / period, 0, frames - 1);
  du = 0.0f;
  dv = 0.0f;
  if (k % columns != 0) du = static_cast<float>(k % columns) * (uv[2] - uv[0]);
  if (k >= columns) dv = static_cast<float>(k / columns) * (uv[1] - uv[3]);
}

void WriteVertex(SParticleVertex& vertex, const vector3df& position, orvane::video::SColor color, float u,
                 float v) {
  vertex.position = position;
  vertex.color = color;
  vertex.u = u;
  vertex.v = v;
}

}  // namespace

int SParticle::getVertexCount() const {
  if (type >= EPT_QUAD_FREE && type <= EPT_QUAD_AXIS_ALIGNED) return 4;
  if (type >= EPT_TRIANGLE_FREE && type <= EPT_TRIANGLE_AXIS_ALIGNED) return 3;
  return 0;
}

int SParticle::getIndexCount() const {
  if (type >= EPT_QUAD_FREE && type <= EPT_QUAD_AXIS_ALIGNED) return 6;
  if (type >= EPT_TRIANGLE_FREE && type <= EPT_TRIANGLE_AXIS_ALIGNED) return 3;
  return 0;
}

void SParticle::buildVertices(SParticleVertex* vertices, int first, const CEmitterInstance& owner) {
  const matrix4& view = owner.getCameraView();
  const matrix4& absolute = owner.getAbsoluteTransformation();
  const vector3df& forward = owner.getCameraForward();
  const float hw = width * 0.5f;
  const float hh = height * 0.5f;
  vector3df right = vector3df(view[0], view[4], view[8]) * hw;
  vector3df up = vector3df(view[1], view[5], view[9]) * hh;
  bool turn = !orvane::core::iszero(rotation, 1e-6f);

  switch (type) {
    case EPT_QUAD_FREE:
    case EPT_TRIANGLE_FREE: {
      vector3df x(1.0f, 0.0f, 0.0f);
      vector3df y(0.0f, 1.0f, 0.0f);
      matrix4 spin;
      spin.setRotationDegrees(vector3df(0.0f, 0.0f, owner.getInitialRotationZ() + rotation));
      spin.rotateVect(x);
      spin.rotateVect(y);
      spin.setRotationDegrees(vector3df(owner.getInitialRotationX(), owner.getInitialRotationY(), 0.0f));
      spin.rotateVect(x);
      spin.rotateVect(y);
      absolute.rotateVect(x);
      absolute.rotateVect(y);
      right = x * hw;
      up = y * hh;
      turn = false;
      break;
    }
    case EPT_QUAD_AXIS_ALIGNED:
    case EPT_TRIANGLE_AXIS_ALIGNED: {
      vector3df f = forward;
      f.normalize();
      switch (owner.getAxisAlignment()) {
        case 0: {
          vector3df axis(1.0f, 0.0f, 0.0f);
          const bool along = orvane::core::equals(std::fabs(f.X), 1.0f, kAxisTolerance);
          vector3df side = SideOf(axis, f, along, vector3df(0.0f, f.X > 0.0f ? -1.0f : 1.0f, 0.0f));
          absolute.rotateVect(axis);
          absolute.rotateVect(side);
          right = side * hw;
          up = axis * hh;
          break;
        }
        case 1: {
          vector3df axis = absolute.getRow(1);
          axis.normalize();
          const bool across = orvane::core::equals(std::fabs(axis.dotProduct(f)), 0.0f, kAxisTolerance);
          right = SideOf(axis, f, across, vector3df(f.Y > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f)) * hw;
          up = axis * hh;
          break;
        }
        case 2: {
          vector3df axis(0.0f, 0.0f, 1.0f);
          const bool along = orvane::core::equals(std::fabs(f.Z), 1.0f, kAxisTolerance);
          vector3df side = SideOf(axis, f, along, vector3df(f.Z > 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f));
          absolute.rotateVect(side);
          absolute.rotateVect(axis);
          right = side * hw;
          up = axis * hh;
          break;
        }
        default:
          break;
      }
      turn = false;
      break;
    }
    case EPT_MESH:
      if (meshNode) {
        orvane::core::quaternion turned;
        turned.fromAngleAxis(rotation * kDegreesToRadians, owner.getDirection());
        meshNode->setRotation(turned);
      }
      turn = false;
      break;
    default:
      break;
  }

  if (type == EPT_MESH && meshNode) {
    meshNode->setVisible(true);
    if (owner.getDirectionalRotation()) {
      orvane::core::quaternion along;
      along.makeIdentity();
      along.rotationFromTo(vector3df(0.0f, 1.0f, 0.0f), velocity);
      meshNode->setRotation(along);
    }
    meshNode->setScale(vector3df(width));
  }
  if (type < EPT_QUAD_FREE || type > EPT_TRIANGLE_AXIS_ALIGNED) return;

  if (turn) TurnAbout(forward, rotation * kDegreesToRadians, right, up);
  if (owner.isSpinFieldPresent()) {
    TurnAbout(forward, spinAngle, right, up);
  } else if (owner.getDirectionalRotation() &&
             (type == EPT_QUAD_BILLBOARD || type == EPT_TRIANGLE_BILLBOARD)) {
    vector3df now = position;
    vector3df before = lastPosition;
    if (!owner.getGlobalParticles()) {
      absolute.transformVect(now);
      absolute.transformVect(before);
    }
    orvane::core::vector2df screenNow;
    orvane::core::vector2df screenBefore;
    // A point at or behind the eye has no place on the screen to turn by.
    if (owner.projectToScreen(now, screenNow) && owner.projectToScreen(before, screenBefore)) {
      const orvane::core::vector2df delta =
          g_ReverseTime ? screenNow - screenBefore : screenBefore - screenNow;
      TurnAbout(forward, std::atan2(delta.X, delta.Y), right, up);
    }
  }

  vector3df centre = position;
  if (!owner.getGlobalParticles()) {
    vector3df born;
    spawnRotation.transformVect(born, position);
    born += spawnPosition;
    vector3df following;
    absolute.transformVect(following, position);
    const vector3df between = born + (following - born) * localWeight;
    centre = between * (1.0f - localWeight) + following * localWeight;
  }

  const float* uv = owner.getUVSetValues(uvSet);
  SParticleVertex* out = vertices + first;
  if (type >= EPT_TRIANGLE_FREE) {
    WriteVertex(out[0], centre, color, uv[0], uv[1]);
    WriteVertex(out[1], centre + up + right, color, uv[2], uv[3]);
    WriteVertex(out[2], centre + up - right, color, uv[4], uv[5]);
    return;
  }
  float du = 0.0f;
  float dv = 0.0f;
  if (owner.getHasTextureAnimation()) SpriteSheetOffset(owner, age, uv, du, dv);
  const float leftU = uv[0] + du;
  const float rightU = uv[2] + du;
  const float bottomV = uv[1] + dv;
  const float topV = uv[3] + dv;
  if (owner.getAnchorBottomMiddle()) {
    const vector3df top = up * 2.0f;
    WriteVertex(out[0], centre - right, color, rightU, bottomV);
    WriteVertex(out[1], centre - right + top, color, rightU, topV);
    WriteVertex(out[2], centre + right + top, color, leftU, topV);
    WriteVertex(out[3], centre + right, color, leftU, bottomV);
  } else {
    WriteVertex(out[0], centre - right - up, color, rightU, bottomV);
    WriteVertex(out[1], centre - right + up, color, rightU, topV);
    WriteVertex(out[2], centre + right + up, color, leftU, topV);
    WriteVertex(out[3], centre + right - up, color, leftU, bottomV);
  }
}

}  // namespace cindel
