// Closest points of segments, the capsule tests built on them and the ring of
// the rotation handles.
#include "TerrainBuilder/TerrainPicking.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "orvane/video/IVideoDriver.h"

using orvane::core::vector3df;

namespace {

// Shorter segments count as points.
constexpr float kPointLengthSQ = 0.001f;
// An arc is drawn in steps of at most pi / 20 (9 degrees).
constexpr float kArcStep = 0.15707964f;
constexpr float kFullTurn = 2.0f * std::numbers::pi_v<float>;
// Past this |normal . segment plane normal| the segment lies in the ring's plane.
constexpr float kInPlaneCosine = 0.99f;

bool IsFinitePick(const vector3df& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

vector3df NormalizedPick(vector3df v) { return v.normalize(); }

// The point of the segment nearest to the point (the start for a segment of
// length 0).
vector3df ClosestOnSegment(const SRingPickSegment& segment, const vector3df& point) {
  if (!(segment.lengthSQ > 0.0f)) return segment.start;
  return segment.start +
         segment.along * std::clamp(segment.along.dotProduct(point - segment.start) / segment.lengthSQ, 0.0f, 1.0f);
}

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
      // t's numerator is compared with e before the division, so that a t
      // rounded to just inside [0, 1] still recomputes s from the end.
      const float tn = b * s + f;
      if (tn < 0.0f) {
        t = 0.0f;
        s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (tn > e) {
        t = 1.0f;
        s = std::clamp((b - c) / a, 0.0f, 1.0f);
      } else {
        t = tn / e;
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
  vector3df onAxis;
  vector3df onLine;
  // The axis first: where many points of the axis are equally near (a
  // parallel segment), the one nearest the capsule's start is given.
  const float distanceSQ = ClosestPointsBetweenSegments(capsule.start, capsule.end, lineStart, lineEnd, s, t, onAxis,
                                                        onLine);
  if (!(distanceSQ <= capsule.radius * capsule.radius)) return false;
  outPoint = onAxis;
  return true;
}

bool GetTaperedCapsuleIntersectionWithLine(const orvane::core::STaperedCapsule& capsule, const vector3df& lineStart,
                                           const vector3df& lineEnd, vector3df& outPoint) {
  float s = 0.0f;
  float t = 0.0f;
  vector3df onLine;
  const float distanceSQ =
      ClosestPointsBetweenSegments(capsule.start, capsule.end, lineStart, lineEnd, s, t, outPoint, onLine);
  const float radius = capsule.startRadius + (capsule.endRadius - capsule.startRadius) * s;
  return distanceSQ <= radius * radius;
}

void SRing::DrawArc(orvane::video::IVideoDriver& driver, const vector3df& reference, float angle) const {
  if (!(angle >= 0.0f) || !std::isfinite(angle)) return;
  if (!IsFinitePick(m_Center) || !IsFinitePick(m_Normal) || !IsFinitePick(reference) || !std::isfinite(m_Radius)) return;
  // Larger angles would only retrace the ring (and their step count would
  // overflow).
  angle = std::min(angle, kFullTurn);
  const vector3df u = NormalizedPick(reference.crossProduct(m_Normal));
  const vector3df w = NormalizedPick(m_Normal.crossProduct(u));
  const int steps = static_cast<int>(angle / kArcStep) + 1;
  const auto at = [&](float phi) { return m_Center + u * (std::sin(phi) * m_Radius) + w * (std::cos(phi) * m_Radius); };
  const orvane::video::SColor white(255, 255, 255, 255);
  vector3df previous = at(angle);
  for (int k = steps - 1; k >= 0; --k) {
    const vector3df current = at(angle * static_cast<float>(k) / static_cast<float>(steps));
    driver.draw3DLine(previous, current, white);
    previous = current;
  }
}

SRingPickSegment::SRingPickSegment(const vector3df& start, const vector3df& end, const vector3df& centre)
    : start(start),
      end(end),
      centre(centre),
      along(end - start),
      lengthSQ(along.dotProduct(along)),
      plane(NormalizedPick((start - centre).crossProduct(end - centre))) {}

float SRing::GetDistanceToLine(const vector3df& start, const vector3df& end, vector3df& outPoint) const {
  return GetDistanceToLine(SRingPickSegment(start, end, m_Center), outPoint);
}

float SRing::GetDistanceToLine(const SRingPickSegment& segment, vector3df& outPoint) const {
  // Compared bit for bit, so that a segment made for this centre is used
  // as it is (a NaN centre makes it again, with the same outcome).
  const bool ownCentre = std::memcmp(&segment.centre, &m_Center, sizeof(m_Center)) == 0;
  const float distance = ownCentre ? PickRing(segment, outPoint)
                                   : PickRing(SRingPickSegment(segment.start, segment.end, m_Center), outPoint);
  // Non-finite input gives a NaN or infinite distance: no hit, and a point
  // that is the ring's own.
  if (!std::isfinite(distance) || !IsFinitePick(outPoint)) {
    outPoint = m_Center;
    return std::numeric_limits<float>::infinity();
  }
  return distance;
}

float SRing::PickRing(const SRingPickSegment& segment, vector3df& outPoint) const {
  const vector3df& segmentPlane = segment.plane;
  if (std::fabs(m_Normal.dotProduct(segmentPlane)) > kInPlaneCosine) {
    const vector3df nearest = ClosestOnSegment(segment, m_Center);
    const float hSQ = nearest.getDistanceFromSQ(m_Center);
    const float h = std::sqrt(hSQ);
    if (m_Radius > h) {
      outPoint = nearest + NormalizedPick(segment.start - segment.end) * std::sqrt(m_Radius * m_Radius - hSQ);
      return 0.0f;
    }
    outPoint = m_Center + NormalizedPick(nearest - m_Center) * m_Radius;
    return h - m_Radius;
  }
  // The two ring points in the segment's plane through the centre.
  const vector3df k = NormalizedPick(m_Normal.crossProduct(segmentPlane)) * m_Radius;
  const vector3df plus = m_Center + k;
  const vector3df minus = m_Center - k;
  const float plusSQ = ClosestOnSegment(segment, plus).getDistanceFromSQ(plus);
  const float minusSQ = ClosestOnSegment(segment, minus).getDistanceFromSQ(minus);
  if (minusSQ <= plusSQ) {
    outPoint = minus;
    return std::sqrt(minusSQ);
  }
  outPoint = plus;
  return std::sqrt(plusSQ);
}
