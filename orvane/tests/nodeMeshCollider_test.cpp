// Line-versus-mesh picking: the nearest triangle the segment crosses, in the
// node's space or in world space, with unusable buffers skipped.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/scene/CEmptySceneNode.h"
#include "orvane/scene/CMeshSceneNode.h"
#include "orvane/scene/CSimpleMesh.h"
#include "orvane/scene/SNodeMeshCollider.h"
#include "colladaTestSupport.h"
#include "videoDriverTestSupport.h"

namespace orvane::scene {
namespace {

using core::triangle3df;
using core::vector3df;
using video::IBufferPtr;

// Fixture that builds small meshes in memory for the collider to search. makeBuffer wraps raw
// bytes, makeMeshBuffer turns triangles into one mesh buffer, and makeNode puts such buffers under
// a scene node. GoogleTest constructs a new fixture for each test, so no buffer or driver state
// passes from one test to the next.
class NodeMeshCollider : public ::testing::Test {
 protected:
  IBufferPtr makeBuffer(u16 kind, const void* bytes, u32 size) {
    video::SBufferDescription description;
    description.Kind = kind;
    description.Size = size;
    // The buffer gets its own heap copy with TakeOwnership set, so the caller's vectors may go out
    // of scope once the call returns. One byte is allocated even for size 0, where the memcpy then
    // copies nothing.
    u8* data = new u8[size ? size : 1]();
    std::memcpy(data, bytes, size);
    description.ClientData = data;
    description.TakeOwnership = 1;
    IBufferPtr buffer;
    Driver->createBuffer(buffer, description);
    return buffer;
  }
  // One buffer of the triangles, positions as three floats, 16-bit indices.
  CMeshBufferPtr makeMeshBuffer(const std::vector<triangle3df>& triangles, u16 valueType = video::EVAVT_FLOAT,
                                video::E_INDEX_TYPE indexType = video::EIT_16BIT, u16 indexShift = 0) {
    std::vector<f32> positions;
    std::vector<u16> indices;
    for (const triangle3df& t : triangles) {
      for (const vector3df& p : {t.pointA, t.pointB, t.pointC}) {
        // The index is taken before the corner's floats are appended, so it names the corner about
        // to be stored: with 9 floats present and no shift it is 3. A shift of 7 gives a lone
        // triangle the indices 7, 8 and 9 while its vertices are 0 to 2.
        indices.push_back(static_cast<u16>(positions.size() / 3 + indexShift));
        positions.insert(positions.end(), {p.X, p.Y, p.Z});
      }
    }
    const IBufferPtr vertices =
        makeBuffer(video::EBK_VERTEX_DATA, positions.data(), static_cast<u32>(positions.size() * 4));
    const IBufferPtr indexBuffer =
        makeBuffer(video::EBK_INDEX_DATA, indices.data(), static_cast<u32>(indices.size() * 2));
    video::CVertexStreamsPtr streams = video::CVertexStreams::createFromMask(1u << video::EVA_POSITION);
    // The data is three floats per corner, 12 bytes apart, whatever valueType says. Another value
    // type or index type changes just the declaration and not the bytes, which is how a test makes
    // a buffer unusable.
    streams->setStream(0, video::SVertexStream{vertices, 0, valueType, 3, 0, 12});
    streams->setVertexCount(static_cast<u32>(positions.size() / 3));
    return new CMeshBuffer(streams,
                           video::CPrimitiveStream(indexBuffer, 0, static_cast<u32>(indices.size()), 0,
                                                   static_cast<u32>(positions.size() / 3), indexType,
                                                   video::EPT_TRIANGLES));
  }
  boost::intrusive_ptr<CMeshSceneNode> makeNode(const std::vector<CMeshBufferPtr>& buffers) {
    boost::intrusive_ptr<CSimpleMesh> mesh(new CSimpleMesh);
    for (const CMeshBufferPtr& buffer : buffers) mesh->addMeshBuffer(buffer);
    return new CMeshSceneNode(mesh);
  }

  boost::intrusive_ptr<video::test::CRecordingDriver> Driver{new video::test::CRecordingDriver()};
};

// A small triangle in the plane z = depth around the z axis.
triangle3df facing(f32 depth, f32 size = 1.0f) {
  // With size 1 the triangle spans x from -0.5 to 0.5 at y = 0, so a segment along the z axis
  // passes through its inside and meets it at (0, 0, depth).
  return triangle3df(vector3df(-size, -size, depth), vector3df(size, -size, depth), vector3df(0.0f, size, depth));
}

TEST_F(NodeMeshCollider, ASegmentEndingShortOfTheSurfaceMisses) {
  const auto node = makeNode({makeMeshBuffer({facing(5.0f)})});
  SNodeMeshCollider collider;
  // The last argument selects the node's own space; with false, lines and answers are in world
  // space.
  fillNodeMeshCollider(collider, node.get(), true);
  triangle3df triangle;
  vector3df point;
  EXPECT_FALSE(collider.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 4.9f), triangle, point));
  EXPECT_TRUE(collider.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 5.1f), triangle, point));
  EXPECT_EQ(point, vector3df(0.0f, 0.0f, 5.0f));
}

// A sloped triangle reaches down into the segment's box, so only the hit's
// own distance tells that its plane is crossed at (0, 0, 3), past the
// segment's end or behind its start.
TEST_F(NodeMeshCollider, AHitOutsideTheSegmentOnASlopedTriangleMisses) {
  // The plane rises from z = 0 at y = -1 to z = 12 at y = 3, that is z = 3(y + 1), so the z axis
  // meets it at z = 3. The triangle's box spans z from 0 to 12 and overlaps both missing segments,
  // 0 to 2 and 3.5 to 11.
  const triangle3df sloped(vector3df(-1, -1, 0), vector3df(1, -1, 0), vector3df(0, 3, 12));
  const auto node = makeNode({makeMeshBuffer({sloped})});
  SNodeMeshCollider collider;
  fillNodeMeshCollider(collider, node.get(), true);
  struct Case {
    const char* what;
    core::line3df segment;
    bool hit;
  };
  const Case cases[] = {
      {"ending short of the hit", core::line3df(0, 0, 0, 0, 0, 2), false},
      {"starting past the hit", core::line3df(0, 0, 3.5f, 0, 0, 11), false},
      {"across the hit", core::line3df(0, 0, 0, 0, 0, 4), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    triangle3df triangle;
    // The start value lies far from the expected hit, so a query that returned true without
    // writing the point would fail the z check.
    vector3df point(-9, -9, -9);
    EXPECT_EQ(collider.getCollisionPoint(c.segment, triangle, point), c.hit);
    if (c.hit) {
      EXPECT_NEAR(point.Z, 3.0f, 1e-5f);
    }
  }
}

TEST_F(NodeMeshCollider, TheNearerOfTwoParallelTrianglesWinsInEitherOrder) {
  // With the far triangle first, the hit at 6 has to be replaced by the one at 3. With the near
  // one first, the later hit at 6 has to be ignored.
  for (bool nearFirst : {true, false}) {
    SCOPED_TRACE(nearFirst ? "near first" : "far first");
    const std::vector<triangle3df> triangles =
        nearFirst ? std::vector<triangle3df>{facing(3.0f), facing(6.0f)} : std::vector<triangle3df>{facing(6.0f), facing(3.0f)};
    const auto node = makeNode({makeMeshBuffer(triangles)});
    SNodeMeshCollider collider;
    fillNodeMeshCollider(collider, node.get(), true);
    triangle3df triangle;
    vector3df point;
    ASSERT_TRUE(collider.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 10), triangle, point));
    EXPECT_EQ(triangle, facing(3.0f));
    EXPECT_EQ(point, vector3df(0.0f, 0.0f, 3.0f));
  }
}

TEST_F(NodeMeshCollider, AFarLargeTriangleAfterAHitIsNotConsidered) {
  // Its corners lie farther from the start than the first hit, although the
  // segment crosses it nearer.
  const triangle3df large(vector3df(-100, -100, 1), vector3df(100, -100, 1), vector3df(0, 100, 1));
  // The large triangle's corners lie at least 100 from the segment's start, against 3 for the
  // first hit, while its plane is crossed at z = 1. The small triangle is listed first so that its
  // hit exists when the large one is looked at.
  const auto node = makeNode({makeMeshBuffer({facing(3.0f), large})});
  SNodeMeshCollider collider;
  fillNodeMeshCollider(collider, node.get(), true);
  triangle3df triangle;
  vector3df point;
  ASSERT_TRUE(collider.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 10), triangle, point));
  EXPECT_EQ(triangle, facing(3.0f));
}

TEST_F(NodeMeshCollider, AnswersInWorldSpaceForATranslatedNode) {
  const auto node = makeNode({makeMeshBuffer({facing(5.0f)})});
  node->setPosition(vector3df(10.0f, 0.0f, 0.0f));
  // The world-space answers rest on the absolute transformation, so it is refreshed after the move
  // and before the collider is filled.
  node->refreshAbsoluteTransformation();
  SNodeMeshCollider collider;
  fillNodeMeshCollider(collider, node.get(), false);
  triangle3df triangle;
  vector3df point;
  // The world line at x = 10 runs along x = 0 in the node's space and hits (0, 0, 5) there, which
  // comes back as (10, 0, 5). The returned triangle is moved as well: its corner at x = -1 is
  // reported at x = 9.
  ASSERT_TRUE(collider.getCollisionPoint(core::line3df(10, 0, 0, 10, 0, 10), triangle, point));
  EXPECT_EQ(point, vector3df(10.0f, 0.0f, 5.0f));
  EXPECT_EQ(triangle.pointA, vector3df(9.0f, -1.0f, 5.0f));
  // The same line in the node's space misses: it runs beside the mesh there.
  collider.objectSpace = true;
  EXPECT_FALSE(collider.getCollisionPoint(core::line3df(10, 0, 0, 10, 0, 10), triangle, point));
}

TEST_F(NodeMeshCollider, UnusableBuffersAndOutOfRangeIndicesAreSkipped) {
  // The three unusable buffers lie nearer, at 2, 3 and 4, and come before the good one at 8. A hit
  // at 8 therefore shows both that they gave no hit and that the search went on after them.
  const auto node = makeNode({makeMeshBuffer({facing(2.0f)}, video::EVAVT_SHORT),
                              makeMeshBuffer({facing(3.0f)}, video::EVAVT_FLOAT, video::EIT_32BIT),
                              makeMeshBuffer({facing(4.0f)}, video::EVAVT_FLOAT, video::EIT_16BIT, 7),
                              makeMeshBuffer({facing(8.0f)})});
  SNodeMeshCollider collider;
  fillNodeMeshCollider(collider, node.get(), true);
  triangle3df triangle;
  vector3df point;
  ASSERT_TRUE(collider.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 10), triangle, point));
  EXPECT_EQ(point, vector3df(0.0f, 0.0f, 8.0f));
}

TEST_F(NodeMeshCollider, WithoutNodeMeshOrInverseItAnswersFalse) {
  triangle3df triangle;
  vector3df point;
  // A collider that was not filled has nothing to search, and filling it from a node without a
  // mesh leaves it that way; both have to answer false without touching a mesh.
  SNodeMeshCollider empty;
  EXPECT_FALSE(empty.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 10), triangle, point));
  CEmptySceneNodePtr plain(new CEmptySceneNode());
  fillNodeMeshCollider(empty, plain.get(), false);
  EXPECT_FALSE(empty.Mesh);
  EXPECT_FALSE(empty.getCollisionPoint(core::line3df(0, 0, 0, 0, 0, 10), triangle, point));

  const auto flat = makeNode({makeMeshBuffer({facing(5.0f)})});
  // A scale of 0 in z cannot be inverted, so a world line has no counterpart in the node's space.
  // The triangle at z = 5 collapses to z = 0, which the segment from -1 to 10 would cross, so the
  // miss does not come from the segment's range.
  flat->setScale(vector3df(1.0f, 1.0f, 0.0f));
  flat->refreshAbsoluteTransformation();
  SNodeMeshCollider collider;
  fillNodeMeshCollider(collider, flat.get(), false);
  EXPECT_FALSE(collider.getCollisionPoint(core::line3df(0, 0, -1, 0, 0, 10), triangle, point));
}

// The picker the editor's ray picking builds: every mesh-node kind gives the
// mesh it draws, with lines in world space.
TEST_F(NodeMeshCollider, ThePickerOfEveryMeshNodeKindPicksItsMeshInWorldSpace) {
  for (const char* code : {"mesh", "daem", "basn", "bgsn", "daeM", "daes"}) {
    SCOPED_TRACE(code);
    boost::intrusive_ptr<CSimpleMesh> mesh(new CSimpleMesh);
    // The mesh is the same for each type code, so the picker has to find it whatever type the node
    // was created with.
    mesh->addMeshBuffer(makeMeshBuffer({facing(5.0f)}));
    boost::intrusive_ptr<CMeshSceneNode> node(
        new CMeshSceneNode(mesh, nullptr, -1, MakeNodeType(code[0], code[1], code[2], code[3])));
    node->setPosition(vector3df(10.0f, 0.0f, 0.0f));
    node->refreshAbsoluteTransformation();

    const SNodeMeshCollider picker = makeNodeMeshPicker(node.get());
    EXPECT_EQ(picker.Node, node.get());
    EXPECT_EQ(picker.Mesh.get(), mesh.get());
    EXPECT_FALSE(picker.objectSpace);
    triangle3df triangle;
    vector3df point;
    ASSERT_TRUE(picker.getCollisionPoint(core::line3df(10, 0, 0, 10, 0, 10), triangle, point));
    EXPECT_EQ(point, vector3df(10.0f, 0.0f, 5.0f));
  }
}

TEST_F(NodeMeshCollider, APickerForANodeThatDrawsNoMeshIsReportedAndHasNoMesh) {
  // The recorder has to exist before the picker is made, since it counts the report raised during
  // that call. The picker still names the node, but its empty mesh leaves it nothing to hit.
  test::AssertRecorder asserts;
  CEmptySceneNodePtr plain(new CEmptySceneNode());
  const SNodeMeshCollider picker = makeNodeMeshPicker(plain.get());
  EXPECT_EQ(asserts.count("no mesh picker for scene node type"), 1);
  EXPECT_EQ(picker.Node, plain.get());
  EXPECT_FALSE(picker.Mesh);
}

}  // namespace
}  // namespace orvane::scene
