// The texture matrix of a "matrixTexture" value: a translation, an angle in
// degrees and a scale about the texture's centre. Material defaults and
// texture-transform animation build their matrices with it.
#pragma once

#include "orvane/core/matrix4.h"
#include "orvane/core/orvaneTypes.h"

namespace orvane::video {

// value: translation u, translation v, rotation in degrees, scale u, scale v.
// The degrees are turned into radians with 3.1415960788726807, not with the
// exact pi, and the rotation is about (0.5, 0.5).
core::matrix4 buildTextureMatrix(const f32 value[5]);

}  // namespace orvane::video
