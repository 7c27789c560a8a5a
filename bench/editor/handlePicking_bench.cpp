// The rotation handles' ring pick and the translation handles' capsule test,
// 1,000,000 segments each, beside bare loops doing the same arithmetic: the
// ring's two candidate points and squared distances in plain floats (the pick
// should cost at most 1.5 times that), and the clamped closest points of two
// segments in double precision.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "TerrainBuilder/TerrainPicking.h"

namespace {

using orvane::core::vector3df;

// Four benchmarks read one shared table of 1,024 segments, in two pairs: the ring pick with its
// bare loop, and the capsule test with its double-precision loop. Each makes a million tests per
// benchmark iteration and folds the results into one sum or hit count, which goes to DoNotOptimize
// so the work can't be dropped. The two sides of a pair spell out the same shape separately, so a
// change to the ring or the capsule on one side has to be made on the other for the times to stay
// comparable.
constexpr int kHandlePickCount = 1000000;

struct SHandlePickSegment {
  vector3df a, b;
};

// Mouse rays around a ring of radius 2 at the origin: fixed pseudo-random
// segments, most of them across the ring's plane.
const std::vector<SHandlePickSegment>& HandlePickSegments() {
  static const std::vector<SHandlePickSegment> segments = [] {
    std::vector<SHandlePickSegment> out;
    uint32_t state = 12345u;
    // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on each run. The shift
    // keeps the top 24 bits, which a float holds exactly; dividing by 16777216 (2 to the 24th)
    // gives 0 up to but not including 1, and the scaling makes that -4 up to but not including 4.
    const auto next = [&] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / 16777216.0f * 8.0f - 4.0f;
    };
    // The count has to agree with the "& 1023" mask in the benchmarks: with fewer segments the
    // mask would index past the end, and with more the rest would go unread.
    for (int i = 0; i < 1024; ++i) {
      const float x = next();
      const float y = next();
      const float z = next();
      // The start's z lies between 16 and 24 and the end's is -20, so no segment is shorter than
      // 36 and the length is never zero.
      out.push_back({vector3df(x, y, z + 20.0f), vector3df(next(), next(), -20.0f)});
    }
    return out;
  }();
  return segments;
}

// Projects p onto the line through a and b and clamps the fraction t to the segment. For a = (0,
// 0, 0), b = (10, 0, 0) and p = (13, 4, 0), t is 130 / 100 = 1.3, clamped to 1, which gives b.
// When a equals b, t is 0 and the result is a, with no division by zero.
vector3df BareClosestOnSegment(const vector3df& a, const vector3df& b, const vector3df& p) {
  const vector3df d = b - a;
  const float lengthSQ = d.dotProduct(d);
  const float t = lengthSQ > 0.0f ? std::clamp(d.dotProduct(p - a) / lengthSQ, 0.0f, 1.0f) : 0.0f;
  return a + d * t;
}

void BM_RingPick(benchmark::State& state) {
  const SRing ring{{0, 0, 0}, {0, 0, 1}, 2.0f};
  const std::vector<SHandlePickSegment>& segments = HandlePickSegments();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kHandlePickCount; ++i) {
      const SHandlePickSegment& segment = segments[i & 1023];
      vector3df point;
      sum += ring.GetDistanceToLine(segment.a, segment.b, point);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RingPick)->Unit(benchmark::kMillisecond);

void BM_RingPickBareLoop(benchmark::State& state) {
  const vector3df centre(0, 0, 0);
  const vector3df normal(0, 0, 1);
  const float radius = 2.0f;
  const std::vector<SHandlePickSegment>& segments = HandlePickSegments();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < kHandlePickCount; ++i) {
      const SHandlePickSegment& segment = segments[i & 1023];
      // The first cross product is the normal of the plane through the centre and the segment;
      // crossing it with the ring's normal gives the direction where the two planes meet, so the
      // candidates are the centre plus and minus that direction times the radius. A segment from
      // (0, 3, 20) to (0, 1, -20) gives k = (0, -2, 0); it passes through (0, 2, 0), so minus is
      // at distance 0.
      vector3df plane = (segment.a - centre).crossProduct(segment.b - centre);
      plane.normalize();
      vector3df k = normal.crossProduct(plane);
      k.normalize();
      k *= radius;
      const vector3df plus = centre + k;
      const vector3df minus = centre - k;
      const float plusSQ = BareClosestOnSegment(segment.a, segment.b, plus).getDistanceFromSQ(plus);
      const float minusSQ = BareClosestOnSegment(segment.a, segment.b, minus).getDistanceFromSQ(minus);
      // The squares are compared first, so one root is taken per segment instead of two.
      sum += std::sqrt(std::min(plusSQ, minusSQ));
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RingPickBareLoop)->Unit(benchmark::kMillisecond);

void BM_CapsuleTest(benchmark::State& state) {
  const orvane::core::SCapsule shaft(vector3df(-3, 0, 0), vector3df(3, 0, 0), 0.5f);
  const std::vector<SHandlePickSegment>& segments = HandlePickSegments();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kHandlePickCount; ++i) {
      const SHandlePickSegment& segment = segments[i & 1023];
      vector3df onAxis;
      // The call needs somewhere to put onAxis, but only its yes or no is counted.
      hits += GetCapsuleIntersectionWithLine(shaft, segment.a, segment.b, onAxis) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_CapsuleTest)->Unit(benchmark::kMillisecond);

struct SHandlePickVector {
  double x, y, z;
};
double HandlePickDot(const SHandlePickVector& u, const SHandlePickVector& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }

// The clamped closest points of two segments in double precision; the
// squared distance.
double PlainClosestDistanceSQ(const SHandlePickVector& p1, const SHandlePickVector& q1, const SHandlePickVector& p2,
                              const SHandlePickVector& q2) {
  // The closest points are p1 + d1 * s and p2 + d2 * t, with s and t from 0 to 1. Both segments
  // must have a length above zero, because a and e are divisors; here the capsule's axis is 6 long
  // and the table's segments at least 36.
  const SHandlePickVector d1{q1.x - p1.x, q1.y - p1.y, q1.z - p1.z};
  const SHandlePickVector d2{q2.x - p2.x, q2.y - p2.y, q2.z - p2.z};
  const SHandlePickVector r{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
  const double a = HandlePickDot(d1, d1);
  const double e = HandlePickDot(d2, d2);
  const double f = HandlePickDot(d2, r);
  const double c = HandlePickDot(d1, r);
  const double b = HandlePickDot(d1, d2);
  const double denominator = a * e - b * b;
  // The denominator is 0 for parallel segments, where no single s is best; s = 0 is taken and t is
  // then found for it.
  double s = denominator != 0.0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
  double t = (b * s + f) / e;
  // A t outside the segment is moved to the nearer end, and s has to be worked out again for that
  // end. For the axis from -3 to 3 on x and a segment from (1, 5, 0) to (1, 2, 0), t comes to 15 /
  // 9 and is cut to 1, s is 24 / 36, and the squared distance is 4.
  if (t < 0.0) {
    t = 0.0;
    s = std::clamp(-c / a, 0.0, 1.0);
  } else if (t > 1.0) {
    t = 1.0;
    s = std::clamp((b - c) / a, 0.0, 1.0);
  }
  const SHandlePickVector between{r.x + d1.x * s - d2.x * t, r.y + d1.y * s - d2.y * t, r.z + d1.z * s - d2.z * t};
  return HandlePickDot(between, between);
}

void BM_CapsuleTestPlainDouble(benchmark::State& state) {
  const SHandlePickVector start{-3, 0, 0};
  const SHandlePickVector end{3, 0, 0};
  const std::vector<SHandlePickSegment>& segments = HandlePickSegments();
  for (auto _ : state) {
    int hits = 0;
    for (int i = 0; i < kHandlePickCount; ++i) {
      const SHandlePickSegment& segment = segments[i & 1023];
      const SHandlePickVector a{segment.a.X, segment.a.Y, segment.a.Z};
      const SHandlePickVector b{segment.b.X, segment.b.Y, segment.b.Z};
      // The limit is the square of the capsule's radius, 0.5, as the function returns a squared
      // distance; exactly touching counts as a hit.
      hits += PlainClosestDistanceSQ(start, end, a, b) <= 0.25 ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_CapsuleTestPlainDouble)->Unit(benchmark::kMillisecond);

}  // namespace
