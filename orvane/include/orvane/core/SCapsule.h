// The gizmos' picking shapes: a capsule (a segment with a radius) and a
// tapered capsule whose radius runs from one value at the start to another
// at the end. Plain values; the editor's picking code tests segments
// against them.
#pragma once

#include "orvane/core/vector3d.h"

namespace orvane::core {

struct SCapsule {
  SCapsule(const vector3df& start, const vector3df& end, f32 radius) : start(start), end(end), radius(radius) {}

  vector3df start;
  vector3df end;
  f32 radius;
};

struct STaperedCapsule {
  STaperedCapsule(const vector3df& start, const vector3df& end, f32 startRadius, f32 endRadius)
      : start(start), end(end), startRadius(startRadius), endRadius(endRadius) {}

  vector3df start;
  vector3df end;
  f32 startRadius;
  f32 endRadius;
};

}  // namespace orvane::core
