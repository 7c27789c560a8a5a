// A COLLADA mesh node whose buffers a test gives: what the collision code and
// the navigation-mesh generation read of a loaded model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LevelManager/Collisions/CollisionGeometry.h"
#include "orvane/core/triangle3d.h"
#include "orvane/scene/CEmptySceneNode.h"

namespace lanthorn::test {

class MeshNode : public orvane::scene::CEmptySceneNode, public ICollisionMeshNode {
 public:
  explicit MeshNode(const std::string& name, uint32_t type = orvane::scene::ESNT_COLLADA_MESH)
      : mType(type) {
    setName(name);
  }
  uint32_t getType() const override { return mType; }
  // One buffer, three positions a triangle.
  void AddTriangles(const std::vector<orvane::core::triangle3df>& triangles, const std::string& material = "") {
    SCollisionMeshBuffer buffer;
    buffer.materialName = material;
    for (const orvane::core::triangle3df& t : triangles) {
      for (const orvane::core::vector3df& corner : {t.pointA, t.pointB, t.pointC}) {
        buffer.indices.push_back(static_cast<uint16_t>(buffer.positions.size()));
        buffer.positions.push_back(corner);
      }
    }
    buffers.push_back(buffer);
  }
  int GetCollisionBufferCount() const override { return static_cast<int>(buffers.size()); }
  const SCollisionMeshBuffer& GetCollisionBuffer(int index) const override { return buffers[index]; }

  std::vector<SCollisionMeshBuffer> buffers;

 private:
  uint32_t mType;
};

}  // namespace lanthorn::test
