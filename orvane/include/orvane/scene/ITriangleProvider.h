// A source of world triangles for picking and collision: a mesh, a terrain or
// a plain array.
#pragma once

#include <vector>

#include "orvane/IReferenceCounted.h"
#include "orvane/core/aabbox3d.h"
#include "orvane/core/matrix4.h"
#include "orvane/core/triangle3d.h"

namespace orvane::scene {

class ITriangleProvider : public IReferenceCounted {
 public:
  virtual u32 getTriangleCount() const = 0;
  // Writes at most capacity triangles meeting the box (all when null),
  // transformed by the matrix when one is given; written tells how many.
  virtual void getTriangles(core::triangle3df* out, u32 capacity, u32& written, const core::aabbox3df* box,
                            const core::matrix4* transform) const = 0;
};

// Triangles held in an array, handed out in order.
class CArrayTriangleProvider : public ITriangleProvider {
 public:
  CArrayTriangleProvider() = default;
  explicit CArrayTriangleProvider(std::vector<core::triangle3df> triangles) : mTriangles(std::move(triangles)) {}

  std::vector<core::triangle3df>& triangles() { return mTriangles; }

  u32 getTriangleCount() const override { return static_cast<u32>(mTriangles.size()); }
  void getTriangles(core::triangle3df* out, u32 capacity, u32& written, const core::aabbox3df* box,
                    const core::matrix4* transform) const override {
    written = 0;
    for (const core::triangle3df& source : mTriangles) {
      if (written >= capacity) break;
      if (box != nullptr) {
        core::aabbox3df bounds(source.pointA);
        bounds.addInternalPoint(source.pointB);
        bounds.addInternalPoint(source.pointC);
        if (!bounds.overlaps(*box)) continue;
      }
      core::triangle3df triangle = source;
      if (transform != nullptr) {
        transform->transformVect(triangle.pointA);
        transform->transformVect(triangle.pointB);
        transform->transformVect(triangle.pointC);
      }
      out[written++] = triangle;
    }
  }

 private:
  std::vector<core::triangle3df> mTriangles;
};

}  // namespace orvane::scene
