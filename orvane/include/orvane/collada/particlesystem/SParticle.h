// One particle: a plain record from the particle system manager's pool,
// given these initial values on every allocation.
#pragma once

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::collada::ps {

struct SParticle {
  core::vector3df position{0, 0, 0};
  core::vector3df velocity{0, 0, 0};
  core::vector3df direction{0, 0, 0};  // unit emission direction
  f32 speedScale = 1.0f;
  u8 color[4] = {255, 255, 255, 255};  // R, G, B, A
  f32 uvTransform[6] = {1, 0, 0, 0, 1, 0};
  f32 uvRect[4] = {0, 0, 1, 1};
  f32 customVxAttribute[4] = {0, 0, 0, 0};
  // 0 at birth, 1 at the end of life; 1 or more is dead.
  f32 age = 0.0f;
  // Seconds; -1 marks a particle born dead.
  f32 lifetime = 0.0f;
  core::vector3df size{0, 0, 0};
  core::vector3df baseSize{0, 0, 0};
  f32 spinRate = 0.0f;  // degrees per second
  f32 angle = 0.0f;     // radians
  core::vector3df rotationAxis{0, 0, 0};
  f32 baseAngle = 0.0f;
  f32 spinSpeed = 0.0f;
  core::vector3df pivotOffset{0, 0, 0};
  f32 motionRandomSpeed = 0.0f;
  core::vector3df motionRandomDirection{0, 0, 0};
  f32 cameraDistanceSq = 0.0f;
};

}  // namespace orvane::collada::ps
