// What the collision code reads of a scene node's own geometry: the triangle
// buffers of a mesh node and the triangles an editor shape node builds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "orvane/core/SColor.h"
#include "orvane/core/triangle3d.h"
#include "orvane/core/vector3d.h"

// One mesh buffer as collisions see it: an indexed triangle list with 16-bit
// indices, three indices a triangle, and the name of its material.
struct SCollisionMeshBuffer {
  std::string materialName;
  std::vector<orvane::core::vector3df> positions;
  std::vector<uint16_t> indices;
  // One colour a vertex when the vertices carry a colour; empty otherwise.
  std::vector<orvane::video::SColor> colors;
};

// Implemented by mesh nodes ("daem", "daes", "daeM") to hand out their mesh
// buffers in order, in the node's own space.
class ICollisionMeshNode {
 public:
  virtual ~ICollisionMeshNode() = default;
  virtual int GetCollisionBufferCount() const = 0;
  virtual const SCollisionMeshBuffer& GetCollisionBuffer(int index) const = 0;
};

// Implemented by the editor's shape nodes (box "nvbx", cylinder "nvcy",
// plane "nvpl"): appends one collision type and one sound type per triangle;
// the corners are in the node's own space unless world is set, then they are
// placed by the node's absolute transformation.
class ICollisionShapeNode {
 public:
  virtual ~ICollisionShapeNode() = default;
  virtual void GetCollisionTriangles(std::vector<orvane::core::triangle3df>& triangles,
                                     std::vector<uint8_t>& types, std::vector<uint8_t>& soundTypes,
                                     bool world) const = 0;
};
