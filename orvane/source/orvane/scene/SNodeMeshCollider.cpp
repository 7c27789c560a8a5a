// Line-versus-mesh picking for one node.
#include "orvane/scene/SNodeMeshCollider.h"

#include <algorithm>
#include <limits>

#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/SIndexedTriangleList.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

// The picked segment in the space the triangles are tested in. The derived values are worked out
// once per query: Min and Max for the cheap box rejection, LengthSQ for the end tests, and
// Direction, which has unit length unless the segment has none.
struct SSegment {
  core::vector3df Start;
  core::vector3df End;
  core::vector3df Direction;
  f32 LengthSQ;
  core::vector3df Min;
  core::vector3df Max;
};

// Both comparisons are strict, so a flat triangle lying exactly in a face of the segment's box
// still goes on to the full test.
bool allAbove(f32 a, f32 b, f32 c, f32 limit) { return a > limit && b > limit && c > limit; }
bool allBelow(f32 a, f32 b, f32 c, f32 limit) { return a < limit && b < limit && c < limit; }

// The triangle test; nearest holds the squared distance of the best hit so far.
bool testTriangle(const core::triangle3df& t, const SSegment& s, f32& nearest, core::vector3df& hit) {
  const core::vector3df& a = t.pointA;
  const core::vector3df& b = t.pointB;
  const core::vector3df& c = t.pointC;
  if (allAbove(a.X, b.X, c.X, s.Max.X) || allBelow(a.X, b.X, c.X, s.Min.X) || allAbove(a.Y, b.Y, c.Y, s.Max.Y) ||
      allBelow(a.Y, b.Y, c.Y, s.Min.Y) || allAbove(a.Z, b.Z, c.Z, s.Max.Z) || allBelow(a.Z, b.Z, c.Z, s.Min.Z))
    return false;
  if (s.Start.getDistanceFromSQ(a) >= nearest && s.Start.getDistanceFromSQ(b) >= nearest &&
      s.Start.getDistanceFromSQ(c) >= nearest)
    return false;
  core::vector3df point;
  if (!t.getIntersectionWithLine(s.Start, s.Direction, point)) return false;
  const f32 fromStart = s.Start.getDistanceFromSQ(point);
  // The intersection is with an endless line, so the point must be nearer to both ends than the
  // segment is long. With length 10, a point 3 before the start is 13 from the end, and 169 >= 100
  // rejects it. The end points themselves do not count as hits.
  if (fromStart >= s.LengthSQ || s.End.getDistanceFromSQ(point) >= s.LengthSQ || fromStart >= nearest) return false;
  nearest = fromStart;
  hit = point;
  return true;
}

}  // namespace

// Moves the line into the mesh's space instead of moving each triangle out of it, then keeps the
// nearest hit over all mesh buffers. The outputs are written only on a hit and stay untouched when
// the result is false.
bool SNodeMeshCollider::getCollisionPoint(const core::line3df& line, core::triangle3df& outTriangle,
                                          core::vector3df& outPoint) const {
  if (Node == nullptr || !Mesh) return false;
  SSegment s;
  s.Start = line.start;
  s.End = line.end;
  if (!objectSpace) {
    core::matrix4 inverse;
    // A transform that flattens an axis, such as a scale of 0, has no inverse, and the query
    // reports no hit.
    if (!Node->getAbsoluteTransformation().getInverse(inverse)) return false;
    inverse.transformVect(s.Start);
    inverse.transformVect(s.End);
  }
  s.Min.set(std::min(s.Start.X, s.End.X), std::min(s.Start.Y, s.End.Y), std::min(s.Start.Z, s.End.Z));
  s.Max.set(std::max(s.Start.X, s.End.X), std::max(s.Start.Y, s.End.Y), std::max(s.Start.Z, s.End.Z));
  s.Direction = s.End - s.Start;
  s.LengthSQ = s.Direction.getLengthSQ();
  if (s.LengthSQ != 0.0f) s.Direction.normalize();

  // Measured in the mesh's space. An affine transform keeps the order of points along a line, so
  // the nearest hit here is the nearest in world space too.
  f32 nearest = std::numeric_limits<f32>::max();
  bool found = false;
  for (u32 i = 0; i < Mesh->getMeshBufferCount(); ++i) {
    const SIndexedTriangleList list(Mesh->getMeshBuffer(i));
    for (u32 t = 0; t < list.getTriangleCount(); ++t) {
      core::triangle3df triangle;
      if (!list.getTriangle(t, triangle.pointA, triangle.pointB, triangle.pointC)) continue;
      core::vector3df hit;
      if (!testTriangle(triangle, s, nearest, hit)) continue;
      found = true;
      outTriangle = triangle;
      outPoint = hit;
      // Only the outputs are converted; the segment and nearest stay in the mesh's space for the
      // triangles still to come.
      if (!objectSpace) {
        const core::matrix4& world = Node->getAbsoluteTransformation();
        world.transformVect(outPoint);
        world.transformVect(outTriangle.pointA);
        world.transformVect(outTriangle.pointB);
        world.transformVect(outTriangle.pointC);
      }
    }
  }
  return found;
}

// Makes no check of the node's type, unlike makeNodeMeshPicker(). If no mesh comes back,
// getCollisionPoint() returns false.
void fillNodeMeshCollider(SNodeMeshCollider& collider, ISceneNode* node, bool objectSpace) {
  collider.Node = node;
  collider.Mesh = IMeshPtr(getNodeMesh(node));
  collider.objectSpace = objectSpace;
}

// A null node or an unlisted type gives a picker without a mesh, which hits nothing; the unlisted
// type also raises the assertion.
SNodeMeshCollider makeNodeMeshPicker(ISceneNode* node) {
  SNodeMeshCollider picker;
  picker.Node = node;
  if (node == nullptr) return picker;
  const u32 type = node->getType();
  const bool meshNode = type == MakeNodeType('m', 'e', 's', 'h') || type == ESNT_COLLADA_MESH ||
                        type == MakeNodeType('b', 'a', 's', 'n') || type == MakeNodeType('b', 'g', 's', 'n');
  // The skinned and variant kinds take their flag from bit 0 of the flag
  // byte of the node's first own object and of its mesh; neither kind keeps
  // such a byte yet, so both bits read clear: the flag stays clear and the
  // mesh is the node's, as for the plain mesh nodes.
  const bool colladaKind = type == ESNT_COLLADA_MESH_VARIANT || type == ESNT_COLLADA_SKIN_MESH;
  if (meshNode || colladaKind) {
    picker.Mesh = IMeshPtr(getNodeMesh(node));
    return picker;
  }
  TBX_ASSERT_MSG(false, "no mesh picker for scene node type 0x%08X", type);
  return picker;
}

}  // namespace orvane::scene
