// A 2D position: the same type as vector2d, kept under its own name for the
// interfaces that speak of positions (rectangle corners, cursor positions).
#pragma once

#include "orvane/core/vector2d.h"

namespace orvane::core {

template <class T>
using position2d = vector2d<T>;

using position2df = position2d<f32>;
using position2di = position2d<s32>;

}  // namespace orvane::core
