// Where a line from the viewer first hits the geometry of one scene node: the
// align tool places objects on surfaces with it.
#pragma once

#include <boost/intrusive_ptr.hpp>

#include "orvane/core/line3d.h"
#include "orvane/core/triangle3d.h"
#include "orvane/scene/IMesh.h"

namespace orvane::scene {

class ISceneNode;

struct SNodeMeshCollider {
  ISceneNode* Node = nullptr;
  IMeshPtr Mesh;
  // The line is given in the mesh's own space already.
  bool objectSpace = false;

  // True when the segment hits a triangle of the mesh; the out values then
  // hold the hit triangle nearest to the line's start and the hit point (in
  // world space unless objectSpace is set). Buffers whose positions are not
  // three floats or whose primitives are not a 16-bit indexed triangle list
  // are skipped, and so are triangles whose indices lie past the positions.
  // False without a node, without a mesh, or for a node whose transformation
  // cannot be inverted.
  bool getCollisionPoint(const core::line3df& line, core::triangle3df& outTriangle,
                         core::vector3df& outPoint) const;
};

// The node, the mesh it draws and the flag.
void fillNodeMeshCollider(SNodeMeshCollider& collider, ISceneNode* node, bool objectSpace);

// The collider the editor's ray picking uses for a node, chosen by the node's
// type: the mesh nodes ("mesh", "daem", "basn", "bgsn") and the skinned and
// variant COLLADA nodes ("daeM", "daes") give the mesh they draw, with lines
// in world space. Any other type is a programming error: it is reported and
// the collider keeps the node without a mesh.
SNodeMeshCollider makeNodeMeshPicker(ISceneNode* node);

}  // namespace orvane::scene
