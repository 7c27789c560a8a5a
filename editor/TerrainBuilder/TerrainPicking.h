// Geometric picking helpers of the terrain tools that the level view's gizmos
// share: the closest points of two segments, the segment tests against the
// capsule shapes of the handles and the ring the rotation handles draw and
// pick.
#pragma once

#include "orvane/core/SCapsule.h"
#include "orvane/core/vector3d.h"

namespace orvane::video {
class IVideoDriver;
}

// The closest points c1 = p0 + (p1 - p0) s and c2 = q0 + (q1 - q0) t of two
// segments, s and t clamped to [0, 1]; a segment of squared length at most
// 0.001 counts as a point (both: s = t = 0). Returns |c1 - c2|^2.
float ClosestPointsBetweenSegments(const orvane::core::vector3df& p0, const orvane::core::vector3df& p1,
                                   const orvane::core::vector3df& q0, const orvane::core::vector3df& q1, float& s,
                                   float& t, orvane::core::vector3df& c1, orvane::core::vector3df& c2);

// The segment passes within the capsule's radius of its axis segment.
bool CapsuleIntersectsLine(const orvane::core::SCapsule& capsule, const orvane::core::vector3df& lineStart,
                           const orvane::core::vector3df& lineEnd);
// The same test; on a hit, the closest point on the capsule's axis segment.
bool GetCapsuleIntersectionWithLine(const orvane::core::SCapsule& capsule, const orvane::core::vector3df& lineStart,
                                    const orvane::core::vector3df& lineEnd, orvane::core::vector3df& outPoint);
// A hit when the squared distance is at most the radius at the closest point
// of the axis (start radius + (end radius - start radius) t)^2; the closest
// point on the axis is written out whether or not it hits.
bool GetTaperedCapsuleIntersectionWithLine(const orvane::core::STaperedCapsule& capsule,
                                           const orvane::core::vector3df& lineStart,
                                           const orvane::core::vector3df& lineEnd, orvane::core::vector3df& outPoint);

// A segment as the rings around one centre see it, worked out once for all
// of them (the rotation handles' rings share their centre).
struct SRingPickSegment {
  SRingPickSegment(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                   const orvane::core::vector3df& centre);

  orvane::core::vector3df start;
  orvane::core::vector3df end;
  orvane::core::vector3df centre;
  // end - start and its squared length.
  orvane::core::vector3df along;
  float lengthSQ;
  // The unit normal of the plane through the centre and the segment.
  orvane::core::vector3df plane;
};

// A circle in the plane through the centre perpendicular to the (unit) normal.
struct SRing {
  orvane::core::vector3df m_Center;
  orvane::core::vector3df m_Normal;
  float m_Radius = 0.0f;

  // Draws the arc from angle back to 0 as white lines, at most 9 degrees
  // each; angles run from the reference's direction within the ring's plane
  // towards reference x normal. A negative or non-finite angle (or a ring or
  // reference that is not finite) draws nothing; angles above a full turn
  // draw the full ring.
  void DrawArc(orvane::video::IVideoDriver& driver, const orvane::core::vector3df& reference, float angle) const;
  // The distance between the segment and the ring, and the ring point
  // nearest to the segment. A segment lying almost in the ring's plane and
  // crossing the circle is at distance 0 (the point is the crossing on
  // start's side). Non-finite input gives an infinite distance and the
  // centre.
  float GetDistanceToLine(const orvane::core::vector3df& start, const orvane::core::vector3df& end,
                          orvane::core::vector3df& outPoint) const;
  // The same for a segment made for this ring's centre (another centre's
  // segment is made again for this one).
  float GetDistanceToLine(const SRingPickSegment& segment, orvane::core::vector3df& outPoint) const;

 private:
  float PickRing(const SRingPickSegment& segment, orvane::core::vector3df& outPoint) const;
};
