// The view frustum's planes, box and transformation products.
#include "orvane/scene/SViewFrustum.h"

#include <cmath>

namespace orvane::scene {

namespace {

// The 4x4 product: the left matrix first, then the right one.
core::matrix4 product(const core::matrix4& left, const core::matrix4& right) {
  // The loops assign all 16 elements, so no initial contents are needed.
  core::matrix4 out(core::EM4CONST_NOTHING);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      f32 sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += left[4 * r + k] * right[4 * k + c];
      out[4 * r + c] = sum;
    }
  return out;
}

}  // namespace

SViewFrustum::SViewFrustum() : m_cameraPosition(0.0f, 0.0f, 0.0f) {
  for (core::plane3df& plane : m_planes) plane = core::plane3df(0.0f, 1.0f, 0.0f, -0.0f);
}

// Takes the planes from a combined matrix for row vectors: a point's clip x comes from elements 0,
// 4, 8, 12 and its w from 3, 7, 11, 15, so w + x >= 0 is the inner side of the left plane. Near
// uses w + z, which means a depth range of -w to w. The camera position must be set beforehand,
// since the box starts from it.
void SViewFrustum::setFrom(const core::matrix4& m, bool includeNearCorners) {
  m_planes[EVFP_FAR] = core::plane3df(m[3] - m[2], m[7] - m[6], m[11] - m[10], m[15] - m[14]);
  m_planes[EVFP_NEAR] = core::plane3df(m[3] + m[2], m[7] + m[6], m[11] + m[10], m[15] + m[14]);
  m_planes[EVFP_LEFT] = core::plane3df(m[3] + m[0], m[7] + m[4], m[11] + m[8], m[15] + m[12]);
  m_planes[EVFP_RIGHT] = core::plane3df(m[3] - m[0], m[7] - m[4], m[11] - m[8], m[15] - m[12]);
  m_planes[EVFP_BOTTOM] = core::plane3df(m[3] + m[1], m[7] + m[5], m[11] + m[9], m[15] + m[13]);
  m_planes[EVFP_TOP] = core::plane3df(m[3] - m[1], m[7] - m[5], m[11] - m[9], m[15] - m[13]);
  for (core::plane3df& plane : m_planes) {
    const f32 lengthSQ = plane.Normal.getLengthSQ();
    // A zero normal is left as it is, avoiding a division by zero. Otherwise normal (0, 0, 2) with
    // D 6 gets the factor -0.5 and becomes (0, 0, -1) with D -3.
    if (lengthSQ > 0.0f) {
      // Normalised and turned outward.
      const f32 factor = -1.0f / std::sqrt(lengthSQ);
      plane.Normal *= factor;
      plane.D *= factor;
    }
  }
  recalculateBoundingBox(includeNearCorners);
}

// The box spans the camera position and the four far corners. In a perspective view the near
// corners lie between these; in a parallel one they need not, and the flag adds them.
void SViewFrustum::recalculateBoundingBox(bool includeNearCorners) {
  m_boundingBox.reset(m_cameraPosition);
  const E_PLANE ends[2] = {EVFP_FAR, EVFP_NEAR};
  for (int e = 0; e < (includeNearCorners ? 2 : 1); ++e) {
    const core::plane3df& end = m_planes[ends[e]];
    for (E_PLANE vertical : {EVFP_TOP, EVFP_BOTTOM}) {
      for (E_PLANE side : {EVFP_LEFT, EVFP_RIGHT}) {
        // A failed intersection adds the origin.
        core::vector3df corner(0.0f, 0.0f, 0.0f);
        end.getIntersectionWithPlanes(m_planes[vertical], m_planes[side], corner);
        m_boundingBox.addInternalPoint(corner);
      }
    }
  }
}

// The argument names the matrix that has just changed. The world case reads the stored
// view-projection, so it has to follow view and projection updates. Only a view without an inverse
// gives false.
bool SViewFrustum::updateTransformProducts(u32 kind) {
  switch (kind) {
    case EC_PROJECTION:
      // Whoever reads the view-projection before the next view change sees
      // the new projection in it.
      m_matrices[ETS_VIEW_PROJECTION] = product(m_matrices[ETS_VIEW], m_matrices[ETS_PROJECTION]);
      return true;
    case EC_VIEW: {
      const core::matrix4& view = m_matrices[ETS_VIEW];
      m_matrices[ETS_VIEW_PROJECTION] = product(view, m_matrices[ETS_PROJECTION]);
      // Stored first so that a failed inversion leaves the view itself here, not the inverse of an
      // earlier view.
      m_matrices[ETS_INVERSE_VIEW] = view;
      core::matrix4 inverse;
      if (!view.getInverse(inverse)) return false;
      m_matrices[ETS_INVERSE_VIEW] = inverse;
      return true;
    }
    case EC_WORLD:
      m_matrices[ETS_WORLD_VIEW_PROJECTION] = product(m_matrices[ETS_WORLD], m_matrices[ETS_VIEW_PROJECTION]);
      return true;
    default:
      return true;
  }
}

}  // namespace orvane::scene
