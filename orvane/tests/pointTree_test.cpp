// The point tree's point source, its k-nearest collector and the per-axis
// orderings of point ids.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "assertCapture.h"
#include "orvane/core/CPointTree.h"

namespace {

using orvane::f32;
using orvane::u32;
using orvane::core::CArrayPointSource;
using orvane::core::CPointTree;
using orvane::core::SNearestPointsCollector;
using orvane::core::SIdentifiedPoint;
using orvane::core::SPointRecord;
using orvane::core::vector3df;

// Points around the origin whose squared distances are exact small integers.
vector3df pointAtSquaredDistance(int d) {
  switch (d) {
    case 1:
      return {1, 0, 0};
    case 2:
      return {1, 1, 0};
    case 3:
      return {1, 1, 1};
    case 4:
      return {0, 2, 0};
    case 5:
      return {1, 2, 0};
    case 6:
      return {1, 1, 2};
    default:
      return {0, 0, f32(d)};  // d² for the larger ones
  }
}

// Only the first Count entries of Ids mean anything; the rest still hold what the caller put
// there.
std::vector<u32> keptPointIds(const SNearestPointsCollector& c) { return {c.Ids, c.Ids + c.Count}; }

constexpr f32 kNoLimit = std::numeric_limits<f32>::max();

TEST(NearestPointsCollector, KeepsTheThreeNearestInOrderAndThenOnlyNearerThanTheThird) {
  std::vector<u32> ids(3, 99);
  // The collector writes into the caller's array, which must have room for as many ids as the
  // second argument says.
  SNearestPointsCollector c(ids.data(), 3, {0, 0, 0}, 100.f);
  // ids 10..13 at squared distances 5, 1, 4, 2
  c.visit(10, pointAtSquaredDistance(5));
  c.visit(11, pointAtSquaredDistance(1));
  c.visit(12, pointAtSquaredDistance(4));
  c.visit(13, pointAtSquaredDistance(2));
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{11, 13, 12}));
  // Once the collector is full, its limit shrinks from the squared radius, here 10000, to the
  // distance of the farthest point kept. A search can then skip regions beyond it.
  EXPECT_EQ(c.MaxDistanceSq, 4.f);
  EXPECT_EQ(c.Distances[0], 1.f);
  EXPECT_EQ(c.Distances[1], 2.f);
  EXPECT_EQ(c.Distances[2], 4.f);

  c.visit(20, pointAtSquaredDistance(4));  // not nearer than the third
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{11, 13, 12}));
  // 3 is below the limit of 4, so id 12 is dropped from the end and the limit moves down to 3.
  c.visit(21, pointAtSquaredDistance(3));
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{11, 13, 21}));
  EXPECT_EQ(c.MaxDistanceSq, 3.f);
}

TEST(NearestPointsCollector, RejectsAPointExactlyAtTheRadius) {
  std::vector<u32> ids(4, 99);
  SNearestPointsCollector c(ids.data(), 4, {0, 0, 0}, 2.f);  // maxDistanceSq 4
  c.visit(1, pointAtSquaredDistance(4));
  EXPECT_EQ(c.Count, 0u);
  c.visit(2, pointAtSquaredDistance(3));
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{2}));
}

TEST(NearestPointsCollector, WithNoRoomKeepsNothingAndWritesNothing) {
  // With no room there is no last entry either: code that touched slot 0 or the entry before it on
  // replacement would be wrong here. The pattern shows a stray write.
  u32 guard[2] = {0xAAAAAAAA, 0xBBBBBBBB};
  SNearestPointsCollector c(guard, 0, {0, 0, 0}, 10.f);
  for (int d = 1; d <= 6; ++d) c.visit(u32(d), pointAtSquaredDistance(d));
  EXPECT_EQ(c.Count, 0u);
  EXPECT_EQ(guard[0], 0xAAAAAAAAu);
  EXPECT_EQ(guard[1], 0xBBBBBBBBu);
}

TEST(NearestPointsCollector, AFilterAnsweringFalseRejectsAndSeesTheDistanceAndUserValue) {
  struct SSeen {
    std::vector<std::pair<u32, f32>> calls;
  } seen;
  // Without captures the lambda converts to a plain function pointer, so the user pointer is its
  // only way to reach seen. The distance it receives is the squared one.
  const auto filter = [](u32 id, f32 d, void* user) {
    static_cast<SSeen*>(user)->calls.emplace_back(id, d);
    return id != 7;
  };
  std::vector<u32> ids(4, 99);
  SNearestPointsCollector c(ids.data(), 4, {0, 0, 0}, 10.f, filter, &seen);
  c.visit(7, pointAtSquaredDistance(1));
  c.visit(8, pointAtSquaredDistance(2));
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{8}));
  ASSERT_EQ(seen.calls.size(), 2u);
  EXPECT_EQ(seen.calls[0], std::make_pair(7u, 1.f));
  EXPECT_EQ(seen.calls[1], std::make_pair(8u, 2.f));
}

// A new point goes behind those with the same distance and in front of the first farther one, so
// ids 1, 3 and 4, each at 2, stay in order of arrival.
TEST(NearestPointsCollector, EqualDistancesKeepTheEarlierPointFirst) {
  std::vector<u32> ids(4, 99);
  SNearestPointsCollector c(ids.data(), 4, {0, 0, 0}, 10.f);
  c.visit(1, pointAtSquaredDistance(2));
  c.visit(2, pointAtSquaredDistance(5));
  c.visit(3, {0, 1, 1});  // 2 again, inserted in front of 5
  c.visit(4, {1, 0, 1});  // and again
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{1, 3, 4, 2}));
}

// Many points against a stable sort of the same distances: the insertion by
// fours and the dropping of the last entry keep exactly the k nearest,
// earliest first on ties.
TEST(NearestPointsCollector, MatchesAStableSortOfTheDistances) {
  std::mt19937 random(5);
  // Small whole coordinates in a range of 13 values give many equal distances among 300 points,
  // which tests the tie rule. They also keep the sums exact, so the comparison needs no tolerance.
  std::uniform_int_distribution<int> coordinate(-6, 6);
  for (u32 k : {1u, 2u, 5u, 9u, 16u, 40u}) {
    std::vector<vector3df> points(300);
    for (auto& p : points)
      p = vector3df(f32(coordinate(random)), f32(coordinate(random)), f32(coordinate(random)));
    const vector3df query(0.5f, -1, 2);
    std::vector<u32> ids(k, 99);
    // No point can be farther than about 13 from the query, so the radius rejects none and k alone
    // decides.
    SNearestPointsCollector c(ids.data(), k, query, 1000.f);
    for (u32 i = 0; i < points.size(); ++i) c.visit(i, points[i]);

    std::vector<u32> order(points.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto distance = [&](u32 i) {
      const vector3df d = points[i] - query;
      return d.X * d.X + d.Y * d.Y + d.Z * d.Z;
    };
    std::stable_sort(order.begin(), order.end(), [&](u32 a, u32 b) { return distance(a) < distance(b); });
    order.resize(k);
    EXPECT_EQ(keptPointIds(c), order) << "k " << k;
  }
}

TEST(ArrayPointSource, CopiesWholeRecordsAndCountsWholeRecordsOfTheBytes) {
  // A record has 16 bytes: three floats and a 32-bit value. 47 bytes therefore hold two records,
  // and the incomplete third is not counted.
  const SPointRecord records[3] = {{1, 2, 3, 0xDEADBEEF}, {4, 5, 6, 7}, {8, 9, 10, 11}};
  const struct {
    size_t bytes;
    u32 count;
  } cases[] = {{48, 3}, {47, 2}, {32, 2}, {15, 0}, {0, 0}};
  for (const auto& row : cases)
    EXPECT_EQ(CArrayPointSource(records, row.bytes).getCount(), row.count) << row.bytes;

  const CArrayPointSource source(records, sizeof records);
  const SPointRecord first = source.getPoint(0);
  // Comparing the raw bytes shows that the fourth word arrives unchanged and does not pass through
  // a float conversion.
  EXPECT_EQ(std::memcmp(&first, &records[0], 16), 0);
  const SPointRecord last = source.getPoint(2);
  EXPECT_EQ(last.Z, 10.f);
  EXPECT_EQ(last.Value, 11u);
}

TEST(PointTree, SortingIdsByAnAxisOrdersThemByThatCoordinate) {
  const SPointRecord records[4] = {{3, 0, 2, 0}, {1, 4, 1, 0}, {2, 1, 4, 0}, {4, 3, 3, 0}};
  const CArrayPointSource source(records, sizeof records);
  // For axis 0 the x values of ids 0 to 3 are 3, 1, 2 and 4, so the sorted order is 1, 2, 0, 3.
  const struct {
    u32 axis;
    std::vector<u32> order;
  } cases[] = {{0, {1, 2, 0, 3}}, {1, {0, 2, 3, 1}}, {2, {1, 0, 3, 2}}};
  for (const auto& row : cases) {
    std::vector<u32> ids = {0, 1, 2, 3};
    orvane::core::sortPointIdsByAxis(ids.data(), 4, source, row.axis);
    EXPECT_EQ(ids, row.order) << row.axis;
  }
}

// A tree over (id, x, y, z) records.
CPointTree treeOf(const std::vector<SIdentifiedPoint>& points) {
  CPointTree tree;
  tree.build(points.data(), static_cast<u32>(points.size()));
  return tree;
}

std::vector<u32> nearest(const CPointTree& tree, u32 k, const vector3df& at, f32 maxDistance = kNoLimit,
                         CPointTree::Filter filter = nullptr, void* user = nullptr) {
  // One slot more than asked for, filled with a marker: findNearest() may write k ids, and the
  // check below catches one too many.
  std::vector<u32> ids(k + 1, 0xEEEEEEEEu);
  const u32 found = tree.findNearest(ids.data(), k, at, maxDistance, filter, user);
  EXPECT_EQ(ids[k], 0xEEEEEEEEu) << "written past k";
  ids.resize(found);
  return ids;
}

TEST(PointTree, EightNearestWithoutLimitOverFivePointsAreAllFiveNearestFirst) {
  const CPointTree tree = treeOf({{1, 4, 0, 0}, {2, 1, 0, 0}, {3, 0, 3, 0}, {4, 0, 0, 2}, {5, -5, 0, 0}});
  // The squared distances of ids 1 to 5 are 16, 1, 9, 4 and 25. Asking for eight returns just the
  // five that exist, so callers must use the returned count.
  EXPECT_EQ(nearest(tree, 8, {0, 0, 0}), (std::vector<u32>{2, 4, 3, 1, 5}));
  EXPECT_EQ(nearest(tree, 0, {0, 0, 0}), (std::vector<u32>{}));
  EXPECT_LE(tree.getNodeCount(), 2u * 5 - 1);
}

TEST(PointTree, AnEmptyTreeFindsNothing) {
  CPointTree tree;
  EXPECT_EQ(nearest(tree, 4, {0, 0, 0}), (std::vector<u32>{}));
  // Building from no points must leave the same state as never building.
  tree = treeOf({});
  EXPECT_TRUE(tree.isEmpty());
  EXPECT_EQ(nearest(tree, 4, {0, 0, 0}), (std::vector<u32>{}));
}

// Node records: an inner node keeps its split axis and the distance to its
// first child in its first word, the split and its median point; leaves are
// 7 with a point and 3 without.
TEST(PointTree, TwoPointsMakeARootSplittingAtTheSecondAndTwoLeaves) {
  const CPointTree tree = treeOf({{1, 0, 0, 0}, {2, 3, 1, 0}});
  ASSERT_EQ(tree.getNodeCount(), 3u);
  const std::vector<CPointTree::SNode>& nodes = tree.getNodes();
  // The low two bits are the kind, and above them is the distance from this node to its first
  // child; 1 means the child follows directly.
  EXPECT_EQ(nodes[0].KindAndChild, CPointTree::ENK_SPLIT_X | (1u << 2));
  // The median of two points is the second in sorted order, x = 3. That point is stored in the
  // root itself, so the second side has nothing left and becomes an empty leaf.
  EXPECT_EQ(nodes[0].Split, 3.f);
  EXPECT_EQ(nodes[0].Point, 2);
  EXPECT_EQ(nodes[1].KindAndChild, CPointTree::POINT_LEAF);
  EXPECT_EQ(nodes[1].Point, 1);
  EXPECT_EQ(nodes[2].KindAndChild, CPointTree::EMPTY_LEAF);
  EXPECT_EQ(nodes[2].Point, -1);
  EXPECT_EQ(tree.getBoundsMin(), vector3df(0, 0, 0));
  EXPECT_EQ(tree.getBoundsMax(), vector3df(3, 1, 0));
}

TEST(PointTree, AThousandPointsAtOnePositionAreAllFound) {
  std::vector<SIdentifiedPoint> points;
  for (u32 id = 1; id <= 1000; ++id) points.push_back({id, 2, 2, 2});
  const CPointTree tree = treeOf(points);
  // Equal points cannot be separated by a plane, so the tree grows deep instead of wide. A search
  // that reserved only 128 levels would lose points here.
  EXPECT_GT(tree.getDepth(), 128u);
  std::vector<u32> found = nearest(tree, 1000, {0, 0, 0});
  std::sort(found.begin(), found.end());
  std::vector<u32> all(1000);
  std::iota(all.begin(), all.end(), 1u);
  EXPECT_EQ(found, all);
}

// The root splits at x = 5 (the median of five points spread along x); a
// query on that plane goes down the first side and still finds the nearer
// point on the second.
TEST(PointTree, AQueryOnASplitPlaneFindsTheNearerPointAcrossIt) {
  const CPointTree tree = treeOf({{1, 0, 0, 0}, {2, 1, 0, 0}, {3, 5, 8, 0}, {4, 6, 0, 0}, {5, 100, 0, 0}});
  ASSERT_EQ(tree.getNodes()[0].getKind(), u32(CPointTree::ENK_SPLIT_X));
  ASSERT_EQ(tree.getNodes()[0].Split, 5.f);
  // The distance to the plane is 0, so the other side may not be skipped. Point 4 lies 1 away,
  // while the best on the first side, point 2, lies 4 away.
  EXPECT_EQ(nearest(tree, 1, {5, 0, 0}), (std::vector<u32>{4}));
  EXPECT_EQ(nearest(tree, 5, {5, 0, 0}), (std::vector<u32>{4, 2, 1, 3, 5}));
}

TEST(PointTree, APointAtExactlyTheLimitIsNotFound) {
  const CPointTree tree = treeOf({{1, 2, 0, 0}, {2, 0, 1.5f, 0}, {3, 0, 0, -3}});
  // The comparison is strict, 4 < 4 fails, just as in the collector. A slightly larger limit in
  // the next check lets point 1 in.
  EXPECT_EQ(nearest(tree, 8, {0, 0, 0}, 2.f), (std::vector<u32>{2}));
  EXPECT_EQ(nearest(tree, 8, {0, 0, 0}, 2.0001f), (std::vector<u32>{2, 1}));
}

// Two points at one distance come in the order the search meets them: the
// leaf the way down reaches first, then the median it splits at.
TEST(PointTree, EqualDistancesKeepTheOrderOfTheSearch) {
  const struct {
    const char* name;
    std::vector<SIdentifiedPoint> points;
    // In both cases the point at x = 1 is the split and the one at x = -1 the leaf on the first
    // side. The leaf comes out first whichever id it has.
    std::vector<u32> order;
  } cases[] = {
      {"lower id on the first side", {{1, -1, 0, 0}, {2, 1, 0, 0}}, {1, 2}},
      {"lower id at the split", {{1, 1, 0, 0}, {2, -1, 0, 0}}, {2, 1}},
  };
  for (const auto& row : cases) EXPECT_EQ(nearest(treeOf(row.points), 2, {0, 0, 0}), row.order) << row.name;
}

bool rejectOdd(u32 id, f32, void* seen) {
  // Counts the calls through the user pointer, so the test can tell that the filter was asked at
  // all.
  ++*static_cast<int*>(seen);
  return id % 2 == 0;
}

TEST(PointTree, DisabledIdsAndRejectedPointsAreSkipped) {
  CPointTree tree = treeOf({{1, 1, 0, 0}, {2, 2, 0, 0}, {3, 3, 0, 0}, {4, 4, 0, 0}, {6, 6, 0, 0}});
  // No point has the id 5, yet it lies below the largest id 6 and is answered as enabled.
  EXPECT_TRUE(tree.isEnabled(5)) << "a build enables every id up to the largest";
  tree.setEnabled(2, false);
  EXPECT_FALSE(tree.isEnabled(2));
  // The disabled id takes up no place among the three results; the next nearest point moves up.
  EXPECT_EQ(nearest(tree, 3, {0, 0, 0}), (std::vector<u32>{1, 3, 4}));
  int asked = 0;
  EXPECT_EQ(nearest(tree, 3, {0, 0, 0}, kNoLimit, rejectOdd, &asked), (std::vector<u32>{4, 6}));
  EXPECT_GT(asked, 0);
  tree.setEnabled(2, true);
  EXPECT_EQ(nearest(tree, 1, {0, 0, 0}, kNoLimit, rejectOdd, &asked), (std::vector<u32>{2}));
  tree.setEnabled(99, false);  // past the largest id: nothing to hide
  // Setting an id past the largest changes nothing, and such an id is answered as not enabled.
  EXPECT_FALSE(tree.isEnabled(99));
}

TEST(PointTree, ASinglePointWithIdZeroIsReportedAndStillFound) {
  orvane::test::AssertCapture asserts;
  const CPointTree tree = treeOf({{0, 1, 1, 1}});
  // The assertion reports the largest id being 0, but the build goes on and the tree can be used.
  EXPECT_EQ(asserts.count("maxPointId > 0"), 1);
  EXPECT_EQ(nearest(tree, 2, {0, 0, 0}), (std::vector<u32>{0}));
}

TEST(PointTree, PointSourcesGiveTheIdInTheFourthWord) {
  const SPointRecord records[3] = {{0, 0, 5, 10}, {0, 0, 1, 20}, {0, 0, 3, 30}};
  CPointTree tree;
  tree.build(CArrayPointSource(records, sizeof records));
  // Ids index the tree's storage directly, so the count is the largest id plus one, 30 + 1. Sparse
  // ids therefore cost space for the gaps.
  EXPECT_EQ(tree.getIdCount(), 31u);
  EXPECT_EQ(tree.getPosition(30), vector3df(0, 0, 3));
  // An id that no point has is answered with the zero vector, which cannot be told from a real
  // point at the origin.
  EXPECT_EQ(tree.getPosition(11), vector3df(0, 0, 0));
  EXPECT_EQ(nearest(tree, 3, {0, 0, 0}), (std::vector<u32>{20, 30, 10}));
  // A second build replaces the first.
  const SPointRecord other[2] = {{1, 0, 0, 1}, {2, 0, 0, 2}};
  tree.build(CArrayPointSource(other, sizeof other));
  EXPECT_EQ(nearest(tree, 3, {0, 0, 0}), (std::vector<u32>{1, 2}));
}

// Chunk data is not trusted: points at NaN never come out and leave the rest
// found; an id given twice is one point, at the position given last.
TEST(PointTree, NaNPointsAreNeverFoundAndAnIdGivenTwiceIsOnePoint) {
  const f32 nan = std::numeric_limits<f32>::quiet_NaN();
  std::vector<SIdentifiedPoint> points;
  // The z of each point is NaN, so each distance is NaN as well, and NaN compares false with the
  // limit.
  for (u32 id = 1; id <= 50; ++id) points.push_back({id, id % 3 ? f32(id) : nan, f32(id % 7), nan});
  CPointTree tree = treeOf(points);
  EXPECT_EQ(nearest(tree, 60, {0, 0, 0}), (std::vector<u32>{}));
  points = {{1, 1, 0, 0}, {2, nan, 0, 0}, {3, 3, 0, 0}, {1, 9, 0, 0}};
  tree = treeOf(points);
  // Id 1 is now at x = 9, behind id 3, and appears once. Had the first position been kept, it
  // would have come out in front.
  EXPECT_EQ(nearest(tree, 8, {0, 0, 0}), (std::vector<u32>{3, 1}));
  EXPECT_EQ(tree.getPosition(1), vector3df(9, 0, 0));
}

TEST(PointTree, FindsWhatABruteForceSearchFinds) {
  std::mt19937 random(195);
  std::uniform_real_distribution<f32> coordinate(-100.f, 100.f);
  std::vector<SIdentifiedPoint> points(10000);
  // z is rounded to whole numbers between -10 and 10, so thousands of points share a coordinate
  // and many lie exactly on a split plane. Ids start at 1.
  for (u32 i = 0; i < points.size(); ++i)
    points[i] = {i + 1, coordinate(random), coordinate(random), std::round(coordinate(random) / 10.f)};
  const CPointTree tree = treeOf(points);
  std::uniform_int_distribution<u32> kOf(1, 16);
  std::uniform_real_distribution<f32> limitOf(1.f, 60.f);
  std::vector<std::pair<f32, u32>> all;
  all.reserve(points.size());
  for (int query = 0; query < 1000; ++query) {
    const vector3df at(coordinate(random), coordinate(random), coordinate(random) / 10.f);
    const u32 k = kOf(random);
    const f32 limit = query % 4 == 0 ? kNoLimit : limitOf(random);
    // For the unlimited queries the square overflows to infinity, and each finite distance is
    // still below it.
    const f32 limitSq = limit * limit;
    all.clear();
    for (const SIdentifiedPoint& p : points) {
      const f32 d = vector3df(p.X, p.Y, p.Z).getDistanceFromSQ(at);
      if (d < limitSq) all.emplace_back(d, p.Id);
    }
    // std::partial_sort needs a middle that is not past the end, and a small limit can leave fewer
    // than k points.
    std::partial_sort(all.begin(), all.begin() + std::min<size_t>(all.size(), k), all.end());
    all.resize(std::min<size_t>(all.size(), k));
    const std::vector<u32> found = nearest(tree, k, at, limit);
    ASSERT_EQ(found.size(), all.size()) << query;
    for (size_t i = 0; i < found.size(); ++i) {
      const f32 d = tree.getPosition(found[i]).getDistanceFromSQ(at);
      // Compares distances and not ids: among equal distances the tree keeps its search order
      // while the pairs above sort by id. Both sides use the same distance function, so exact
      // equality is fair.
      EXPECT_EQ(d, all[i].first) << query << ", result " << i;
    }
  }
}

}  // namespace
