// The collision manager: the single instance, registration and the segment
// queries over the registered collision objects.
#include "LevelManager/Collisions/CollisionManager.h"

#include <algorithm>
#include <limits>

#include "LevelManager/Collisions/CollisionObject.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "tbx/core/assert.h"

using orvane::core::aabbox3df;
using orvane::core::matrix4;
using orvane::core::triangle3df;
using orvane::core::vector3df;

namespace {

CCollisionManager* sCollisionManager = nullptr;

// Starting from one point and adding the other sorts the corners on each axis, so the segment may
// run in either direction.
aabbox3df BoxOf(const vector3df& a, const vector3df& b) {
  aabbox3df box(a);
  box.addInternalPoint(b);
  return box;
}

// True when all three corners lie below the box's minimum, or all three above
// its maximum, on some axis.
bool IsOutsideBox(const triangle3df& triangle, const aabbox3df& box) {
  // Rejects only certain misses: a triangle that spans a corner of the box passes without touching
  // it and is left to the exact test. The comparisons are strict, so a flat box, as a segment
  // along one axis gives, still keeps a triangle lying in its plane.
  for (unsigned axis = 0; axis < 3; ++axis) {
    const float low = box.MinCorner[axis];
    const float high = box.MaxCorner[axis];
    if (triangle.pointA[axis] < low && triangle.pointB[axis] < low && triangle.pointC[axis] < low)
      return true;
    if (triangle.pointA[axis] > high && triangle.pointB[axis] > high && triangle.pointC[axis] > high)
      return true;
  }
  return false;
}

triangle3df Transformed(const triangle3df& triangle, const matrix4& transform) {
  triangle3df out;
  transform.transformVect(out.pointA, triangle.pointA);
  transform.transformVect(out.pointB, triangle.pointB);
  transform.transformVect(out.pointC, triangle.pointC);
  return out;
}

// Calls visit(world triangle) for the triangles of every placed part of the
// object, each transformed by its node's absolute transformation.
template <typename Visit>
void ForEachWorldTriangle(const ICollisionObject& object, Visit visit) {
  for (int partIndex = 0; partIndex < object.GetCollisionCount(); ++partIndex) {
    const SCollisionPart& part = object.GetCollision(partIndex);
    // A part with no linked node has no place in the world, so its triangles cannot be met.
    if (!part.linkedNode) continue;
    const matrix4& transform = part.linkedNode->getAbsoluteTransformation();
    for (const triangle3df& local : part.triangles) visit(Transformed(local, transform));
  }
}

}  // namespace

CCollisionManager::CCollisionManager() {
  TBX_ASSERT_MSG(sCollisionManager == nullptr, "0 == Singleton");
  sCollisionManager = this;
}

CCollisionManager::~CCollisionManager() {
  TBX_ASSERT_MSG(sCollisionManager != nullptr, "Singleton");
  // Compares first, so that destroying an instance that is no longer the current one leaves the
  // current one reachable.
  if (sCollisionManager == this) sCollisionManager = nullptr;
}

CCollisionManager* CCollisionManager::GetSingleton() { return sCollisionManager; }

CCollisionManager* GetCollisionManager() { return sCollisionManager; }

void CCollisionManager::RegisterObject(ICollisionObject* object) {
  if (object == nullptr || m_index.count(object) != 0) return;
  // The map keeps the list position of each object. List iterators stay valid while other elements
  // come and go, so leaving needs no search through the list.
  m_index.emplace(object, m_objects.insert(m_objects.end(), object));
}

void CCollisionManager::UnregisterObject(ICollisionObject* object) {
  const auto found = m_index.find(object);
  if (found == m_index.end()) return;
  // The list entry goes first, because the iterator to it is stored in the map entry erased next.
  m_objects.erase(found->second);
  m_index.erase(found);
}

bool CCollisionManager::IsRegistered(const ICollisionObject* object) const {
  return m_index.count(object) != 0;
}

// Narrows the segment as it goes: each accepted hit becomes the new far end, and the search box
// shrinks to it. On a segment from x = 0 to 10, a hit at 6 sets best to 36 and the box to 0..6, so
// a triangle at 8 is dropped by the box test.
bool CCollisionManager::GetCollisionPoint(const vector3df& start, const vector3df& end, vector3df& hit,
                                          triangle3df& triangle) const {
  aabbox3df searchBox = BoxOf(start, end);
  vector3df direction = end - start;
  direction.normalize();
  const float lengthSQ = start.getDistanceFromSQ(end);

  float best = std::numeric_limits<float>::max();
  bool found = false;
  // Must be set before the loop, since tree queries take hit as the end of their search.
  hit = end;

  for (ICollisionObject* object : m_objects) {
    if (!object->IsCollidable() || !object->IsCollisionEnabled()) continue;

    if (object->HasTreeQuery()) {
      // The object's own query searches only up to the best point so far.
      vector3df treeHit;
      triangle3df treeTriangle;
      // The results go to separate variables, so a query that fails cannot disturb the best hit. A
      // reported hit is taken without comparing it with best, which relies on the query respecting
      // the end it was given.
      if (object->GetTreeQuery()(start, hit, treeHit, treeTriangle)) {
        hit = treeHit;
        triangle = treeTriangle;
        best = hit.getDistanceFromSQ(start);
        found = true;
        searchBox = BoxOf(start, hit);
      }
      continue;
    }

    ForEachWorldTriangle(*object, [&](const triangle3df& world) {
      if (IsOutsideBox(world, searchBox) || !world.isFrontFacing(direction)) return;
      vector3df point;
      if (!world.getIntersectionWithLine(start, direction, point)) return;
      // The crossing must lie strictly between start and end. Measuring the
      // second distance from the current hit instead of from the end would
      // let crossings behind the start through once a hit has been found.
      const float fromStart = point.getDistanceFromSQ(start);
      // With start at 0 and end at 10, lengthSQ is 100. A crossing at 4 gives 16 and 36 and
      // passes; one at -2 gives 4 and 144 and fails on the second test. At equal distance the
      // triangle met earlier stays, and with start equal to end no triangle can pass.
      if (fromStart < lengthSQ && point.getDistanceFromSQ(end) < lengthSQ && fromStart < best) {
        best = fromStart;
        found = true;
        hit = point;
        triangle = world;
        searchBox = BoxOf(start, hit);
      }
    });
  }
  return found;
}

bool CCollisionManager::GetCollisionPoint(const vector3df& start, const vector3df& end,
                                          vector3df& hit) const {
  triangle3df triangle;
  return GetCollisionPoint(start, end, hit, triangle);
}

int CCollisionManager::GetAllCollisionPoints(const vector3df& start, const vector3df& end,
                                             std::vector<vector3df>& points) const {
  vector3df direction = end - start;
  direction.normalize();
  // A normalized direction has a squared length near 1. Negating the comparison also catches a
  // length that is not a number, which would fail every ordinary comparison.
  if (!(direction.getLengthSQ() > 0.9f)) {
    TBX_ASSERT_MSG(false, "The segment of a collision query has no length");
    return 0;
  }

  const size_t before = points.size();
  for (ICollisionObject* object : m_objects) {
    if (!object->IsCollidable() || !object->IsCollisionEnabled()) continue;

    if (object->HasTreeQuery()) {
      vector3df point;
      triangle3df triangle;
      // Such an object adds at most one point, because its query reports a single hit.
      if (object->GetTreeQuery()(start, end, point, triangle)) points.push_back(point);
      continue;
    }

    ForEachWorldTriangle(*object, [&](const triangle3df& world) {
      vector3df point;
      // There is no box or distance test here, so crossings before start and beyond end count too,
      // and the points are not sorted by distance.
      if (world.isFrontFacing(direction) && world.getIntersectionWithLine(start, direction, point))
        points.push_back(point);
    });
  }
  // Points the caller already had in the vector stay and are not counted.
  return static_cast<int>(points.size() - before);
}
