// The camera's view volume: six clip planes taken from the view-projection
// matrix (normals pointing out of the volume), a box around it, the camera
// position and the transformation matrices the planes come from.
#pragma once

#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/plane3d.h"
#include "orvane/core/vector3d.h"

namespace orvane::scene {

struct SViewFrustum {
  enum E_PLANE { EVFP_FAR = 0, EVFP_NEAR, EVFP_LEFT, EVFP_RIGHT, EVFP_BOTTOM, EVFP_TOP, EVFP_COUNT };
  enum E_TRANSFORMATION {
    ETS_PROJECTION = 0,
    ETS_VIEW,
    ETS_WORLD,
    ETS_VIEW_PROJECTION,
    ETS_INVERSE_VIEW,
    ETS_WORLD_VIEW_PROJECTION,
    ETS_COUNT
  };
  // What updateTransformProducts is told changed.
  enum E_CHANGE { EC_PROJECTION = 0, EC_VIEW = 1, EC_WORLD = 2 };

  SViewFrustum();

  // Planes and box from a view-projection matrix.
  void setFrom(const core::matrix4& viewProjection, bool includeNearCorners);
  // The box around the camera position and the far corners (and the near
  // ones when asked: an orthographic volume needs them).
  void recalculateBoundingBox(bool includeNearCorners);
  // After the view changed: the view-projection and the inverse view (false
  // when the view cannot be inverted, the view itself then stands in);
  // after the projection changed: the view-projection; after the world
  // changed: the world-view-projection.
  bool updateTransformProducts(u32 kind);

  core::vector3df m_cameraPosition;
  core::plane3df m_planes[EVFP_COUNT];
  core::aabbox3df m_boundingBox;
  core::matrix4 m_matrices[ETS_COUNT];
};

}  // namespace orvane::scene
