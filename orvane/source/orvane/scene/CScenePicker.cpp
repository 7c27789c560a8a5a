// Screen rays, screen positions, node and triangle picking of the scene
// manager's picker, and the sliding ellipsoid collision.
#include "orvane/scene/CScenePicker.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CSceneManager.h"
#include "orvane/scene/ITriangleProvider.h"
#include "orvane/scene/sceneTreeWalk.h"
#include "orvane/video/IVideoDriver.h"

namespace orvane::scene {

namespace {

// Turns pixels into world-space rays and world points into pixels, finds the node or triangle a
// ray meets, and moves an ellipsoid that slides along what it hits. A screen pick builds a ray
// from the far corners of the camera's frustum and hands it to a tree walk, whose visitor keeps
// the best node so far. Triangle picking and ellipsoid collision both fill the picker's one
// triangle buffer from a provider, and the last frustum's corners are cached too, so calls on one
// picker must not overlap. Failure shows as a zero-length ray, a null node, false, an off-screen
// point or the unchanged position.
constexpr f32 kFarthest = 3.4028235e38f;

// A screen coordinate from a projected one, clamped to the int range so a
// point almost on the camera plane (w near 0) or a NaN cannot overflow.
s32 toScreen(f64 value) {
  if (std::isnan(value)) return std::numeric_limits<s32>::min();
  // Both s32 limits are exact in f64, so after these two comparisons the cast below is defined for
  // any value left.
  if (value <= static_cast<f64>(std::numeric_limits<s32>::min())) return std::numeric_limits<s32>::min();
  if (value >= static_cast<f64>(std::numeric_limits<s32>::max())) return std::numeric_limits<s32>::max();
  return static_cast<s32>(value);
}

// The lowest root of a x² + b x + c in (0, bound); false without one. A zero
// a (no motion, a degenerate edge) has no root.
bool lowestRoot(f32 a, f32 b, f32 c, f32 bound, f32& root) {
  if (a == 0.0f) return false;
  const f32 determinant = b * b - 4.0f * a * c;
  // Written as a negated comparison so that a NaN determinant is rejected along with a negative
  // one.
  if (!(determinant >= 0.0f)) return false;
  const f32 sqrtD = std::sqrt(determinant);
  f32 r1 = (-b - sqrtD) / (2.0f * a);
  f32 r2 = (-b + sqrtD) / (2.0f * a);
  // A negative a reverses the order of the two roots, and testTriangle's edge equations do have
  // one. With a = 1, b = -3, c = 2 the roots are 1 and 2: a bound of 1.5 gives 1, a bound of 1
  // gives none, as the bound itself is excluded.
  if (r1 > r2) std::swap(r1, r2);
  if (r1 > 0.0f && r1 < bound) {
    root = r1;
    return true;
  }
  if (r2 > 0.0f && r2 < bound) {
    root = r2;
    return true;
  }
  return false;
}

// The inverse of an absolute transformation; an affine one (the usual case)
// by its 3x3 part and translation, which costs a fraction of the general
// inverse. False when the matrix has no inverse.
bool invertTransform(const core::matrix4& m, core::matrix4& out) {
  // The short path needs the fourth column to be 0, 0, 0, 1, with the translation in elements 12
  // to 14. The two arguments must be different matrices, because out is written while m is still
  // being read.
  if (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f) return m.getInverse(out);
  // These three cofactors serve twice: for the determinant and, divided by it, as the first column
  // of the result.
  const f32 c0 = m[5] * m[10] - m[6] * m[9];
  const f32 c1 = m[6] * m[8] - m[4] * m[10];
  const f32 c2 = m[4] * m[9] - m[5] * m[8];
  const f32 determinant = m[0] * c0 + m[1] * c1 + m[2] * c2;
  // The determinant is compared with a tolerance, so a nearly flat transformation counts as having
  // no inverse. On this return out is left unwritten.
  if (core::iszero(static_cast<f64>(determinant), core::ROUNDING_ERROR_f64) || !std::isfinite(determinant)) return false;
  const f32 r = 1.0f / determinant;
  out[0] = c0 * r;
  out[1] = (m[2] * m[9] - m[1] * m[10]) * r;
  out[2] = (m[1] * m[6] - m[2] * m[5]) * r;
  out[3] = 0.0f;
  out[4] = c1 * r;
  out[5] = (m[0] * m[10] - m[2] * m[8]) * r;
  out[6] = (m[2] * m[4] - m[0] * m[6]) * r;
  out[7] = 0.0f;
  out[8] = c2 * r;
  out[9] = (m[1] * m[8] - m[0] * m[9]) * r;
  out[10] = (m[0] * m[5] - m[1] * m[4]) * r;
  out[11] = 0.0f;
  // The new translation is the old one negated and passed through the inverted 3x3 part, so
  // elements 0 to 10 must be ready first. A scale of 2 with an X translation of 6 has determinant
  // 8, gives out[0] = 4 / 8 = 0.5 and out[12] = -(6 * 0.5) = -3.
  out[12] = -(m[12] * out[0] + m[13] * out[4] + m[14] * out[8]);
  out[13] = -(m[12] * out[1] + m[13] * out[5] + m[14] * out[9]);
  out[14] = -(m[12] * out[2] + m[13] * out[6] + m[14] * out[10]);
  out[15] = 1.0f;
  return true;
}

// A zero vector comes back as it is, which lets callers treat "no motion" as a zero direction
// without a division by zero.
core::vector3df normalizedOrSame(core::vector3df v) {
  if (v.getLengthSQ() != 0.0f) v.normalize();
  return v;
}

// The search of pickNodeFromRay: every truly visible node below the root,
// skipping the subtree of a hidden node or of a candidate whose absolute
// transformation cannot be inverted.
struct SRayPickVisitor : SSceneTreeVisitor {
  const ISceneNode* root;
  core::line3df ray;
  s32 idMask;
  bool skipDebugObjects;
  f32 best = kFarthest;
  ISceneNode* result = nullptr;

  bool visit(ISceneNode& node) {
    // The root is only the place to start from: its own flags, ID and box are not tested, and it
    // cannot be the result.
    if (&node == root) return true;
    constexpr u32 visibleBits = ESNF_VISIBLE | ESNF_ANCESTORS_VISIBLE;
    if ((node.getFlags() & visibleBits) != visibleBits) return false;
    // A mask of 0 accepts every ID; otherwise one common bit is enough. Mask 6 accepts ID 4 but
    // not ID 1.
    const bool candidate = !(skipDebugObjects && node.isDebugObject()) && (idMask == 0 || (idMask & node.getID()) != 0);
    // A node that is filtered out still has its children searched, unlike a hidden one.
    if (!candidate) return true;
    core::matrix4 inverse;
    if (!invertTransform(node.getAbsoluteTransformation(), inverse)) return false;
    core::line3df local;
    // The ray is brought into the node's space rather than the box into the world, so the test
    // runs against the exact box even when the node is rotated.
    inverse.transformVect(local.start, ray.start);
    inverse.transformVect(local.end, ray.end);
    const core::aabbox3df& box = node.getBoundingBox();
    if (!box.intersectsSegment(local)) return true;
    core::vector3df corners[8];
    box.getCorners(corners);
    // Nodes are ranked by the squared distance to the farthest box corner, not by the point of
    // entry, so a small box inside a large one can win. From (0, 0, -5) a box from -1 to 1 scores
    // 1 + 1 + 36 = 38, and one from -3 to 3 scores 9 + 9 + 64 = 82.
    f32 farthest = 0.0f;
    for (const core::vector3df& corner : corners) farthest = std::max(farthest, corner.getDistanceFromSQ(local.start));
    // The comparison is strict, so of two equal scores the node visited first stays.
    if (best > farthest) {
      best = farthest;
      result = &node;
    }
    return true;
  }
};

// The working state of one collideEllipsoid call; positions and velocities
// of a step are in ellipsoid space, where the ellipsoid is the unit sphere.
struct SEllipsoidSweep {
  // The radii and the two pass vectors are in world units and serve the box query; the step
  // vectors are those divided by the radii.
  core::vector3df radii;
  core::vector3df passVelocity;
  core::vector3df passPosition;
  core::vector3df stepVelocity;
  core::vector3df stepDirection;
  core::vector3df stepStart;
  bool hasHit = false;
  f32 nearestHitDistance = kFarthest;
  core::vector3df hitPoint;
  // Kept in ellipsoid space; collideEllipsoid scales it back before handing it out. It outlives
  // later steps that hit nothing.
  core::triangle3df hitTriangle;
  // Counts how often a nearest hit was recorded over a whole pass, not the triangles touched.
  // Steps do not reset it, and collideEllipsoid only asks whether it is zero.
  u32 hitCount = 0;
  f32 closeDistance = 0.0f;
  const ITriangleProvider* provider = nullptr;
  // Borrowed from the picker, so its capacity is reused between calls. Like the provider, it must
  // be set before slideStep runs.
  std::vector<core::triangle3df>* buffer = nullptr;

  void testTriangle(const core::triangle3df& triangle);
  core::vector3df slideStep(u32 depth, const core::vector3df& position, const core::vector3df& velocity);
};

// Records the triangle if the unit sphere, moving from stepStart by stepVelocity, touches it
// sooner than the nearest hit so far. The face is tried first; only when it gives no contact are
// the corners and then the edges solved as quadratics in the time t, where 1 is the full step. The
// triangle must already be scaled to ellipsoid space.
void SEllipsoidSweep::testTriangle(const core::triangle3df& triangle) {
  const core::vector3df& a = triangle.pointA;
  const core::vector3df& b = triangle.pointB;
  const core::vector3df& c = triangle.pointC;
  core::vector3df normal = (b - a).crossProduct(c - a);
  // A triangle without area has no plane to slide on.
  if (!(normal.getLengthSQ() > 0.0f)) return;
  normal.normalize();
  // Triangles are one-sided: one whose normal points along the motion is ignored, so the winding
  // matters. A zero velocity passes here but finds no root further down, so a sphere at rest hits
  // nothing.
  if (normal.dotProduct(stepDirection) > 0.0f) return;
  const f32 d = -normal.dotProduct(a);
  const f32 s = normal.dotProduct(stepStart) + d;
  const f32 nv = normal.dotProduct(stepVelocity);
  bool embedded = false;
  f32 t0 = 0.0f;
  // Moving parallel to the plane, the sphere keeps its distance s. At 1 or more it cannot touch;
  // below that it cuts the plane for the whole step, and only a corner or an edge can stop it.
  if (std::fabs(nv) <= 0.000001f) {
    if (std::fabs(s) >= 1.0f) return;
    embedded = true;
  } else {
    // Solves s + nv * t = -1 and +1, the times when the sphere starts and stops touching the
    // plane. With s = 3 and nv = -4 they are 1 and 0.5, swapped so that the first contact is t0 =
    // 0.5.
    t0 = (-1.0f - s) / nv;
    f32 t1 = (1.0f - s) / nv;
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > 1.0f || t1 < 0.0f) return;
    // A sphere that already cuts the plane at the start gets a negative t0, which becomes contact
    // at time 0.
    t0 = std::clamp(t0, 0.0f, 1.0f);
  }

  f32 t = 1.0f;
  bool found = false;
  core::vector3df point;
  if (!embedded) {
    // At the first contact the touching point is the centre moved to time t0, less one normal, as
    // the radius is 1.
    const core::vector3df q = stepStart - normal + stepVelocity * t0;
    if (triangle.isPointInside(q)) {
      found = true;
      t = t0;
      point = q;
    }
  }
  if (!found) {
    const f32 velocitySq = stepVelocity.getLengthSQ();
    for (const core::vector3df* corner : {&a, &b, &c}) {
      // B and C come from setting the distance between the moving centre and the corner to 1 and
      // squaring it.
      const f32 B = 2.0f * stepVelocity.dotProduct(stepStart - *corner);
      const f32 C = corner->getDistanceFromSQ(stepStart) - 1.0f;
      f32 root;
      if (lowestRoot(velocitySq, B, C, 1.0f, root)) {
        t = root;
        found = true;
        point = *corner;
        break;
      }
    }
    const core::vector3df* starts[3] = {&a, &b, &c};
    const core::vector3df* ends[3] = {&b, &c, &a};
    for (u32 i = 0; i < 3; ++i) {
      const core::vector3df edge = *ends[i] - *starts[i];
      const core::vector3df w = *starts[i] - stepStart;
      const f32 E = edge.getLengthSQ();
      if (!(E > 0.0f)) continue;
      const f32 ev = edge.dotProduct(stepVelocity);
      const f32 eb = edge.dotProduct(w);
      // The same condition for the distance to the endless line through the edge, multiplied by E
      // so that no division is needed.
      const f32 A = E * -velocitySq + ev * ev;
      const f32 B = E * 2.0f * stepVelocity.dotProduct(w) - 2.0f * ev * eb;
      const f32 C = E * (1.0f - w.getLengthSQ()) + eb * eb;
      f32 root;
      // The bound is the best time so far, so an edge replaces a contact already found only when
      // it is reached earlier.
      if (!lowestRoot(A, B, C, t, root)) continue;
      // f is the place of the contact along the edge, 0 at its start and 1 at its end. With E = 4,
      // ev = 2, eb = -1 and root = 0.5 it is (1 + 1) / 4 = 0.5, the middle. Outside that range the
      // line is touched beyond the edge.
      const f32 f = (ev * root - eb) / E;
      if (f < 0.0f || f > 1.0f) continue;
      t = root;
      found = true;
      point = *starts[i] + edge * f;
    }
  }
  if (!found) return;
  const f32 distance = t * stepVelocity.getLength();
  if (!hasHit || nearestHitDistance > distance) {
    nearestHitDistance = distance;
    hitPoint = point;
    hasHit = true;
    hitTriangle = triangle;
    ++hitCount;
  }
}

// Moves the sphere until the first contact, then calls itself with the rest of the motion laid
// along the contact plane. Takes and returns positions in ellipsoid space; the pass fields, radii,
// provider and buffer must be set before the first call.
core::vector3df SEllipsoidSweep::slideStep(u32 depth, const core::vector3df& position,
                                           const core::vector3df& velocity) {
  // Ends the recursion after six steps and drops the motion left over, so a tight corner cannot
  // keep it sliding for ever.
  if (depth >= 6) return position;
  stepVelocity = velocity;
  stepDirection = normalizedOrSame(velocity);
  stepStart = position;
  hasHit = false;
  nearestHitDistance = kFarthest;

  // The box spans the motion of the whole pass in world units, widened by the radii, and is
  // therefore the same at every depth.
  core::aabbox3df box(passPosition);
  box.addInternalPoint(passPosition + passVelocity);
  box.MinCorner -= radii;
  box.MaxCorner += radii;
  core::matrix4 scale;
  // Passed to the provider so that the triangles arrive divided by the radii, matching the unit
  // sphere, while the box stays unscaled.
  scale.setScale(core::vector3df(1.0f / radii.X, 1.0f / radii.Y, 1.0f / radii.Z));
  buffer->resize(provider->getTriangleCount());
  u32 written = 0;
  provider->getTriangles(buffer->data(), static_cast<u32>(buffer->size()), written, &box, &scale);
  // Keeps the loop inside the buffer even if the provider reports more triangles than it was given
  // room for.
  written = std::min(written, static_cast<u32>(buffer->size()));
  for (u32 i = 0; i < written; ++i) testTriangle((*buffer)[i]);

  if (!hasHit) return position + velocity;
  const core::vector3df destination = position + velocity;
  core::vector3df newBase = position;
  // Stops closeDistance short of the contact and draws the hit point back by as much, so that
  // later steps do not start in contact. A hit nearer than that leaves the sphere where it is.
  if (nearestHitDistance >= closeDistance) {
    const core::vector3df move = normalizedOrSame(velocity) * (nearestHitDistance - closeDistance);
    newBase = stepStart + move;
    hitPoint -= normalizedOrSame(move) * closeDistance;
  }
  // The plane's normal runs from the hit point to the sphere's centre, not along the triangle's
  // normal, so the sphere can also slide round edges and corners.
  const core::vector3df slideNormal = normalizedOrSame(newBase - hitPoint);
  const core::plane3df slidingPlane(hitPoint, slideNormal);
  // Drops the destination onto the plane. With closeDistance 0, a centre at (0, 2, 0) moving (2,
  // -4, 0) meets a floor at y = 0 at t = 0.25: newBase is (0.5, 1, 0), the hit point (0.5, 0, 0),
  // the destination (2, -2, 0) becomes (2, 0, 0), and (1.5, 0, 0) is left to slide.
  const core::vector3df newDestination = destination - slideNormal * slidingPlane.getDistanceTo(destination);
  const core::vector3df newVelocity = newDestination - hitPoint;
  if (newVelocity.getLength() < closeDistance) return newBase;
  return slideStep(depth + 1, newBase, newVelocity);
}

}  // namespace

// Either pointer may be null: the queries that need it check and give their empty result.
CScenePicker::CScenePicker(CSceneManager* sceneManager, video::IVideoDriver* driver)
    : mSceneManager(sceneManager), mDriver(driver) {}

CScenePicker::~CScenePicker() = default;

// Falls back to the active camera, which can be null as well, so callers test the result.
const ICameraSceneNode* CScenePicker::cameraOr(const ICameraSceneNode* camera) const {
  if (camera == nullptr && mSceneManager != nullptr) camera = mSceneManager->getActiveCamera().get();
  return camera;
}

// Without a driver the size stays 0 by 0, which makes the sized version return its zero-length
// ray.
core::line3df CScenePicker::getRayFromScreen(const core::position2di& position, const ICameraSceneNode* camera) {
  core::dimension2di size(0, 0);
  if (mDriver) {
    const core::rect<s32> viewport = mDriver->getViewPort();
    size = core::dimension2di(viewport.getWidth(), viewport.getHeight());
  }
  return getRayFromScreenSized(position, size, camera);
}

core::line3df CScenePicker::getRayFromScreenSized(const core::position2di& position, const core::dimension2di& size,
                                                  const ICameraSceneNode* camera) {
  const core::line3df none(0, 0, 0, 0, 0, 0);
  if (mSceneManager == nullptr) return none;
  camera = cameraOr(camera);
  if (camera == nullptr || size.Width == 0 || size.Height == 0) return none;
  const SViewFrustum& frustum = camera->getViewFrustum();
  // Refers to the cached entry, which the next call with other planes overwrites.
  const SFarCorners& corners = farCornersOf(frustum.m_planes);
  const core::vector3df& farLeftUp = corners.leftUp;
  const core::vector3df& farRightUp = corners.rightUp;
  const core::vector3df& farLeftDown = corners.leftDown;
  const core::vector3df leftToRight = farRightUp - farLeftUp;
  const core::vector3df upToDown = farLeftDown - farLeftUp;
  // The pixel as a fraction of the size, not clamped, so a point outside the screen gives a ray
  // outside the frustum.
  const f32 dx = static_cast<f32>(position.X) / static_cast<f32>(size.Width);
  const f32 dy = static_cast<f32>(position.Y) / static_cast<f32>(size.Height);
  core::line3df ray;
  // Orthographic rays are parallel, so the start moves sideways as far as the end does. At X = 400
  // of 800, dx - 0.5 is 0 and the start has no sideways shift.
  ray.start = camera->isOrthogonal()
                  ? frustum.m_cameraPosition + leftToRight * (dx - 0.5f) + upToDown * (dy - 0.5f)
                  : frustum.m_cameraPosition;
  ray.end = farLeftUp + leftToRight * dx + upToDown * dy;
  return ray;
}

// Keeps the corners of one frustum only, which saves the plane intersections when many rays are
// asked of an unmoved camera.
const CScenePicker::SFarCorners& CScenePicker::farCornersOf(const core::plane3df (&planes)[6]) {
  static_assert(SViewFrustum::EVFP_COUNT == 6);
  static_assert(sizeof(mFarCorners.planes) == 6 * 4 * sizeof(f32), "planes compared as bytes");
  // Compared bit for bit: equal planes give the same corners (NaN included).
  if (mFarCorners.known && std::memcmp(mFarCorners.planes, planes, sizeof(mFarCorners.planes)) == 0)
    return mFarCorners;
  std::memcpy(mFarCorners.planes, planes, sizeof(mFarCorners.planes));
  // A corner that two parallel planes leave undefined stays at the origin.
  mFarCorners.leftUp = mFarCorners.rightUp = mFarCorners.leftDown = core::vector3df();
  planes[SViewFrustum::EVFP_FAR].getIntersectionWithPlanes(planes[SViewFrustum::EVFP_TOP],
                                                           planes[SViewFrustum::EVFP_LEFT], mFarCorners.leftUp);
  planes[SViewFrustum::EVFP_FAR].getIntersectionWithPlanes(planes[SViewFrustum::EVFP_TOP],
                                                           planes[SViewFrustum::EVFP_RIGHT], mFarCorners.rightUp);
  planes[SViewFrustum::EVFP_FAR].getIntersectionWithPlanes(planes[SViewFrustum::EVFP_BOTTOM],
                                                           planes[SViewFrustum::EVFP_LEFT], mFarCorners.leftDown);
  mFarCorners.known = true;
  return mFarCorners;
}

core::position2di CScenePicker::getScreenPosition(const core::vector3df& position, const ICameraSceneNode* camera) {
  const core::position2di none(-1000, -1000);
  if (mSceneManager == nullptr || !mDriver) return none;
  camera = cameraOr(camera);
  if (camera == nullptr) return none;
  const core::rect<s32> viewport = mDriver->getViewPort();
  const s32 halfWidth = viewport.getWidth() / 2;
  const s32 halfHeight = viewport.getHeight() / 2;
  const core::matrix4 transform = camera->getProjectionMatrix() * camera->getViewMatrix();
  f32 projected[4];
  transform.transformVect(projected, position);
  const f32 tw = projected[3];
  // Behind the camera, or a point no projection places (NaN).
  if (tw < 0.0f || std::isnan(tw) || std::isnan(projected[0]) || std::isnan(projected[1]))
    return core::position2di(-10000, -10000);
  // A w of exactly 0 is divided by 1 instead, which avoids an infinite result.
  const f64 zDiv = tw == 0.0f ? 1.0 : 1.0 / static_cast<f64>(tw);
  // Maps -1 to 1 onto the viewport, with Y turned to run downwards. With half sizes 400 and 300,
  // projected x = y = 1 and w = 2, x is 400 + 200 = 600 and y is 300 - 150 = 150. The viewport's
  // own offset is not added.
  const f64 x = halfWidth + std::trunc(static_cast<f64>(halfWidth) * projected[0] * zDiv + 0.5);
  const f64 y = halfHeight - std::trunc(static_cast<f64>(halfHeight) * projected[1] * zDiv + 0.5);
  return core::position2di(toScreen(x), toScreen(y));
}

ISceneNode* CScenePicker::pickNodeFromScreen(const core::position2di& position, s32 idMask, bool skipDebugObjects) {
  const core::line3df ray = getRayFromScreen(position, nullptr);
  // Equal ends are how getRayFromScreen reports that there is no camera, driver or size.
  if (ray.start == ray.end) return nullptr;
  return pickNodeFromRay(ray, idMask, skipDebugObjects, nullptr);
}

ISceneNode* CScenePicker::pickNodeFromRay(const core::line3df& ray, s32 idMask, bool skipDebugObjects,
                                          ISceneNode* root) {
  if (root == nullptr && mSceneManager != nullptr) root = mSceneManager->getRootSceneNode();
  if (root == nullptr) return nullptr;
  SRayPickVisitor visitor;
  visitor.root = root;
  visitor.ray = ray;
  visitor.idMask = idMask;
  visitor.skipDebugObjects = skipDebugObjects;
  walkSceneTree(*root, visitor);
  return visitor.result;
}

// The ray runs from the camera towards its target and on to the far distance, so the hit may lie
// beyond the target.
ISceneNode* CScenePicker::pickNodeFromCamera(const ICameraSceneNode* camera, s32 idMask, bool skipDebugObjects) {
  if (camera == nullptr) return nullptr;
  const core::vector3df start = camera->getAbsolutePosition();
  const core::vector3df direction = normalizedOrSame(camera->getTarget() - start);
  return pickNodeFromRay(core::line3df(start, start + direction * camera->getFarValue()), idMask, skipDebugObjects,
                         nullptr);
}

// Finds the hit nearest to the ray's start. The two outputs are written only when a hit is found.
bool CScenePicker::pickTriangle(const core::line3df& ray, const ITriangleProvider* provider,
                                core::vector3df& outPoint, core::triangle3df& outTriangle) {
  if (provider == nullptr) return false;
  const u32 count = provider->getTriangleCount();
  // The buffer only grows here and may hold triangles of an earlier query, so nothing past written
  // may be read.
  if (mTriangleBuffer.size() < count) mTriangleBuffer.resize(count);
  core::aabbox3df box(ray.start);
  box.addInternalPoint(ray.end);
  u32 written = 0;
  provider->getTriangles(mTriangleBuffer.data(), static_cast<u32>(mTriangleBuffer.size()), written, &box, nullptr);
  written = std::min(written, static_cast<u32>(mTriangleBuffer.size()));

  const core::vector3df direction = normalizedOrSame(ray.end - ray.start);
  const f32 segmentLengthSq = ray.start.getDistanceFromSQ(ray.end);
  f32 nearest = kFarthest;
  bool found = false;
  for (u32 i = 0; i < written; ++i) {
    const core::triangle3df& triangle = mTriangleBuffer[i];
    // A cheap rejection before the intersection: a triangle with all corners beyond the same side
    // of the segment's box cannot meet the segment.
    bool outside = false;
    for (u32 axis = 0; axis < 3 && !outside; ++axis) {
      const f32 lo = box.MinCorner[axis];
      const f32 hi = box.MaxCorner[axis];
      outside = (triangle.pointA[axis] < lo && triangle.pointB[axis] < lo && triangle.pointC[axis] < lo) ||
                (triangle.pointA[axis] > hi && triangle.pointB[axis] > hi && triangle.pointC[axis] > hi);
    }
    if (outside) continue;
    if (triangle.pointA.getDistanceFromSQ(ray.start) >= nearest &&
        triangle.pointB.getDistanceFromSQ(ray.start) >= nearest &&
        triangle.pointC.getDistanceFromSQ(ray.start) >= nearest)
      continue;
    core::vector3df point;
    if (!triangle.getIntersectionWithLine(ray.start, direction, point)) continue;
    const f32 d1 = point.getDistanceFromSQ(ray.start);
    const f32 d2 = point.getDistanceFromSQ(ray.end);
    // The intersection is with the endless line, so the point must be nearer to both ends than the
    // ends are to each other. On a segment of length 10, a point 3 behind the start has d1 = 9 but
    // d2 = 169 and fails. A hit exactly on an end is refused too, and a zero-length ray hits
    // nothing.
    if (segmentLengthSq > d1 && segmentLengthSq > d2 && nearest > d1) {
      outTriangle = triangle;
      outPoint = point;
      nearest = d1;
      found = true;
    }
  }
  return found;
}

// Runs one sliding pass for the velocity and, if there is gravity, a second from where the first
// ended. Both work in ellipsoid space, and the result is scaled back to world units.
core::vector3df CScenePicker::collideEllipsoid(const ITriangleProvider* provider, const core::vector3df& position,
                                               const core::vector3df& radius, const core::vector3df& velocity,
                                               core::triangle3df& outTriangle, bool& outFalling, f32 closeDistance,
                                               const core::vector3df& gravity) {
  // A zero radius would be divided by below. On this return outTriangle and outFalling keep the
  // caller's values.
  if (provider == nullptr || radius.X == 0.0f || radius.Y == 0.0f || radius.Z == 0.0f) return position;
  SEllipsoidSweep sweep;
  sweep.radii = radius;
  sweep.passPosition = position;
  sweep.passVelocity = velocity;
  sweep.closeDistance = closeDistance;
  sweep.provider = provider;
  sweep.buffer = &mTriangleBuffer;
  // With radius (2, 4, 2) a position of (10, 8, 0) becomes (5, 2, 0), and the ellipsoid becomes
  // the unit sphere.
  core::vector3df p = sweep.slideStep(0, position / radius, velocity / radius);
  outFalling = false;
  if (gravity != core::vector3df(0, 0, 0)) {
    sweep.passPosition = p * radius;
    sweep.passVelocity = gravity;
    // Reset so that falling means the gravity pass met nothing. With gravity, outTriangle is
    // therefore set by a hit of that pass alone.
    sweep.hitCount = 0;
    p = sweep.slideStep(0, p, gravity / radius);
    outFalling = sweep.hitCount == 0;
  }
  if (sweep.hitCount != 0) {
    outTriangle.set(sweep.hitTriangle.pointA * radius, sweep.hitTriangle.pointB * radius,
                    sweep.hitTriangle.pointC * radius);
  }
  return p * radius;
}

// Swapping with an empty vector gives the memory back, which clear() would not do. The next query
// allocates it again.
void CScenePicker::releaseTriangleBuffer() { std::vector<core::triangle3df>().swap(mTriangleBuffer); }

}  // namespace orvane::scene
