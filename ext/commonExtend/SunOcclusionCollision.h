// The data behind one collision shape of the sun-occlusion world: Bullet's
// triangle array and the vertex and index blocks it points into, which live
// as long as the shape. Only the extension library and its tests see Bullet.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "orvane/core/orvaneTypes.h"

namespace comext {

struct SCollisionMeshData {
  std::unique_ptr<btTriangleIndexVertexArray> array{new btTriangleIndexVertexArray()};
  std::vector<std::unique_ptr<std::vector<orvane::f32>>> vertexBlocks;
  std::vector<std::unique_ptr<std::vector<uint16_t>>> indexBlocks;
};

}  // namespace comext
