// Closest points of segments and the capsule tests built on them.
#include "TerrainBuilder/TerrainPicking.h"

#include <algorithm>

using orvane::core::vector3df;

namespace {

// Shorter segments count as points.
constexpr float kPointLengthSQ = 0.001f;

}  // namespace

float ClosestPointsBetweenSegments(const vector3df& p0, const vector3df& p1, const vector3df& q0,
                                   const vector3df& q1, float& s, float& t, vector3df& c1, vector3df& c2) {
  const vector3df d1 = p1 - p0;
  const vector3df d2 = q1 - q0;
  const vector3df r = p0 - q0;
  const float a = d1.dotProduct(d1);
  const float e = d2.dotProduct(d2);
  const float f = d2.dotProduct(r);
  if (a <= kPointLengthSQ && e <= kPointLengthSQ) {
    s = t = 0.0f;
  } else if (a <= kPointLengthSQ) {
    s = 0.0f;
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.dotProduct(r);
    if (e <= kPointLengthSQ) {
      t = 0.0f;
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.dotProduct(d2);
      const float denominator = a * e - b * b;
      // Parallel segments: any s serves, the start is taken.
      s = denominator != 0.0f ? std::clamp((b * f - c * e) / denominator, 0.0f, 1.0f) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  c1 = p0 + d1 * s;
  c2 = q0 + d2 * t;
  return (c1 - c2).dotProduct(c1 - c2);
}

bool CapsuleIntersectsLine(const orvane::core::SCapsule& capsule, const vector3df& lineStart,
                           const vector3df& lineEnd) {
  vector3df point;
  return GetCapsuleIntersectionWithLine(capsule, lineStart, lineEnd, point);
}

bool GetCapsuleIntersectionWithLine(const orvane::core::SCapsule& capsule, const vector3df& lineStart,
                                    const vector3df& lineEnd, vector3df& outPoint) {
  float s = 0.0f;
  float t = 0.0f;
  vector3df onLine;
  vector3df onAxis;
  const float distanceSQ = ClosestPointsBetweenSegments(lineStart, lineEnd, capsule.start, capsule.end, s, t, onLine,
                                                        onAxis);
  if (distanceSQ > capsule.radius * capsule.radius) return false;
  outPoint = onAxis;
  return true;
}

bool GetTaperedCapsuleIntersectionWithLine(const orvane::core::STaperedCapsule& capsule, const vector3df& lineStart,
                                           const vector3df& lineEnd, vector3df& outPoint) {
  float s = 0.0f;
  float t = 0.0f;
  vector3df onLine;
  const float distanceSQ =
      ClosestPointsBetweenSegments(lineStart, lineEnd, capsule.start, capsule.end, s, t, onLine, outPoint);
  const float radius = capsule.startRadius + (capsule.endRadius - capsule.startRadius) * t;
  return distanceSQ <= radius * radius;
}
