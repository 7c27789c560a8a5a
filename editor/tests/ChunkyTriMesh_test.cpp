// The chunky triangle mesh: leaves of at most 256 triangles under a flat tree
// with escape offsets, and rectangle queries over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "NavMeshTileBuilder/ChunkyTriMesh.h"

namespace {

// `count` unit triangles in a row along X (triangle k spans x k..k+1, z 0..1),
// or along Z when `alongZ`.
struct SRow {
  // Three floats per vertex. Triangles share no corners, so `triangles` simply counts 0, 1, 2 and
  // so on in ascending order.
  std::vector<float> vertices;
  std::vector<int> triangles;
  SRow(int count, bool alongZ = false) {
    for (int k = 0; k < count; ++k) {
      const float a = static_cast<float>(k);
      const float corners[3][2] = {{a, 0}, {a + 1, 0}, {a, 1}};
      for (const auto& c : corners) {
        // Swapping the two coordinates turns the row onto Z and also reverses the winding; the
        // height stays 0 either way.
        vertices.insert(vertices.end(), {alongZ ? c[1] : c[0], 0.0f, alongZ ? c[0] : c[1]});
        // The index is that of the vertex just appended, so the insert has to come first.
        triangles.push_back(static_cast<int>(vertices.size() / 3) - 1);
      }
    }
  }
  int Count() const { return static_cast<int>(triangles.size() / 3); }
};

TEST(ChunkyTriMesh, TwoHundredFiftySixTrianglesMakeOneLeaf) {
  SRow row(256);
  ChunkyTriMesh mesh;
  ASSERT_TRUE(mesh.Build(row.vertices.data(), row.triangles.data(), row.Count()));
  ASSERT_EQ(mesh.GetNodeCount(), 1);
  EXPECT_EQ(mesh.GetNodes()[0].i, 0);
  EXPECT_EQ(mesh.GetNodes()[0].n, 256);
  EXPECT_EQ(mesh.GetMaxTrianglesPerChunk(), 256);
  EXPECT_EQ(mesh.GetNodes()[0].bmin[0], 0.0f);
  // The last triangle, k = 255, reaches x = 256.
  EXPECT_EQ(mesh.GetNodes()[0].bmax[0], 256.0f);
}

TEST(ChunkyTriMesh, TwoHundredFiftySevenTrianglesSplitUnderARoot) {
  SRow row(257);
  ChunkyTriMesh mesh;
  ASSERT_TRUE(mesh.Build(row.vertices.data(), row.triangles.data(), row.Count()));
  ASSERT_EQ(mesh.GetNodeCount(), 3);
  const auto& nodes = mesh.GetNodes();
  // A negative `i` marks an inner node, and its size is the step past the subtree: 3 skips the
  // root and both leaves. In a leaf, `i` is the first triangle instead.
  EXPECT_EQ(nodes[0].i, -3);
  EXPECT_EQ(nodes[1].i, 0);
  EXPECT_EQ(nodes[1].n, 128);
  EXPECT_EQ(nodes[2].i, 128);
  // 257 / 2 rounds down to 128, so the upper half gets the odd triangle.
  EXPECT_EQ(nodes[2].n, 129);
  EXPECT_EQ(mesh.GetMaxTrianglesPerChunk(), 129);
  // The lower half along X goes first, and every triangle is kept once.
  EXPECT_EQ(nodes[1].bmax[0], 128.0f);
  EXPECT_EQ(nodes[2].bmin[0], 128.0f);
  // Building reorders the triangles. Sorting the 771 indices makes them comparable with the row's
  // ascending list, though it checks the indices and not how they group into triangles.
  std::vector<int> kept(mesh.GetTriangles(), mesh.GetTriangles() + 3 * mesh.GetTriangleCount());
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, row.triangles);
}

TEST(ChunkyTriMesh, SplitsAlongTheLongerSide) {
  SRow column(300, true);
  ChunkyTriMesh mesh;
  ASSERT_TRUE(mesh.Build(column.vertices.data(), column.triangles.data(), column.Count()));
  ASSERT_EQ(mesh.GetNodeCount(), 3);
  // Bounds are two-dimensional: index 1 is Z. The column is 300 long in Z and 1 wide in X, so the
  // cut falls at z = 150.
  EXPECT_EQ(mesh.GetNodes()[1].bmax[1], 150.0f);
  EXPECT_EQ(mesh.GetNodes()[2].bmin[1], 150.0f);
}

TEST(ChunkyTriMesh, RectanglesFindTheLeavesTheyMeet) {
  SRow row(10);  // one leaf, x 0..10, z 0..1
  ChunkyTriMesh mesh;
  ASSERT_TRUE(mesh.Build(row.vertices.data(), row.triangles.data(), row.Count()));
  struct SCase {
    const char* what;
    float bmin[2], bmax[2];
    int found;
  };
  const SCase cases[] = {
      {"inside", {2, 0.2f}, {3, 0.4f}, 1},
      {"touching the right edge", {10, 0.5f}, {20, 2}, 1},
      {"touching the lower edge", {4, -5}, {5, 0}, 1},
      {"touching a corner", {-3, -3}, {0, 0}, 1},
      {"just right of it", {10.001f, 0}, {20, 1}, 0},
      {"just above it", {0, 1.001f}, {10, 2}, 0},
  };
  for (const SCase& c : cases) {
    // The -1 fill tells a written id 0 from an untouched slot.
    int ids[4] = {-1, -1, -1, -1};
    EXPECT_EQ(mesh.FindChunksInRect(c.bmin, c.bmax, ids), c.found) << c.what;
    if (c.found == 1) {
      EXPECT_EQ(ids[0], 0) << c.what;
    }
  }
}

TEST(ChunkyTriMesh, EmptySoupAnswersNothing) {
  ChunkyTriMesh mesh;
  ASSERT_TRUE(mesh.Build(nullptr, nullptr, 0));
  EXPECT_EQ(mesh.GetNodeCount(), 0);
  EXPECT_EQ(mesh.GetMaxTrianglesPerChunk(), 0);
  const float bmin[2] = {-1e9f, -1e9f}, bmax[2] = {1e9f, 1e9f};
  int ids[1];
  EXPECT_EQ(mesh.FindChunksInRect(bmin, bmax, ids), 0);
}

TEST(ChunkyTriMesh, QueryStopsAtItsLimitInTreeOrder) {
  // 153600 triangles at no more than 256 a leaf need at least 600 leaves, which is above the
  // default limit of 512.
  SRow row(600 * 256);
  ChunkyTriMesh mesh;
  ASSERT_TRUE(mesh.Build(row.vertices.data(), row.triangles.data(), row.Count()));
  ASSERT_GT(mesh.GetLeafCount(), 512);
  const float bmin[2] = {-1, -1}, bmax[2] = {1e9f, 2};
  std::vector<int> all(static_cast<size_t>(mesh.GetLeafCount()));
  const int total = mesh.FindChunksInRect(bmin, bmax, all.data(), mesh.GetLeafCount());
  EXPECT_EQ(total, mesh.GetLeafCount());
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  std::vector<int> capped(512);
  // Without a fourth argument the query stops at 512 and returns the number written, not the
  // number that meet the rectangle.
  ASSERT_EQ(mesh.FindChunksInRect(bmin, bmax, capped.data()), 512);
  EXPECT_TRUE(std::equal(capped.begin(), capped.end(), all.begin()));
  int leafTriangles = 0;
  // The ids index the node array, inner nodes included. The sum would differ if a leaf were missed
  // or reported twice, which the sorted check alone would let through.
  for (int id : all) leafTriangles += mesh.GetNodes()[id].n;
  EXPECT_EQ(leafTriangles, row.Count());
}

}  // namespace
