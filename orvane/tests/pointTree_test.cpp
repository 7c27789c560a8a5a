// The point tree's point source, its k-nearest collector and the per-axis
// orderings of point ids.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "orvane/core/CPointTree.h"

namespace {

using orvane::f32;
using orvane::u32;
using orvane::core::CArrayPointSource;
using orvane::core::CPointTree;
using orvane::core::SNearestPointsCollector;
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

std::vector<u32> keptPointIds(const SNearestPointsCollector& c) { return {c.Ids, c.Ids + c.Count}; }

TEST(NearestPointsCollector, KeepsTheThreeNearestInOrderAndThenOnlyNearerThanTheThird) {
  std::vector<u32> ids(3, 99);
  SNearestPointsCollector c(ids.data(), 3, {0, 0, 0}, 100.f);
  // ids 10..13 at squared distances 5, 1, 4, 2
  c.visit(10, pointAtSquaredDistance(5));
  c.visit(11, pointAtSquaredDistance(1));
  c.visit(12, pointAtSquaredDistance(4));
  c.visit(13, pointAtSquaredDistance(2));
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{11, 13, 12}));
  EXPECT_EQ(c.MaxDistanceSq, 4.f);
  EXPECT_EQ(c.Distances[0], 1.f);
  EXPECT_EQ(c.Distances[1], 2.f);
  EXPECT_EQ(c.Distances[2], 4.f);

  c.visit(20, pointAtSquaredDistance(4));  // not nearer than the third
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{11, 13, 12}));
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
  std::uniform_int_distribution<int> coordinate(-6, 6);
  for (u32 k : {1u, 2u, 5u, 9u, 16u, 40u}) {
    std::vector<vector3df> points(300);
    for (auto& p : points)
      p = vector3df(f32(coordinate(random)), f32(coordinate(random)), f32(coordinate(random)));
    const vector3df query(0.5f, -1, 2);
    std::vector<u32> ids(k, 99);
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
  const SPointRecord records[3] = {{1, 2, 3, 0xDEADBEEF}, {4, 5, 6, 7}, {8, 9, 10, 11}};
  const struct {
    size_t bytes;
    u32 count;
  } cases[] = {{48, 3}, {47, 2}, {32, 2}, {15, 0}, {0, 0}};
  for (const auto& row : cases)
    EXPECT_EQ(CArrayPointSource(records, row.bytes).getCount(), row.count) << row.bytes;

  const CArrayPointSource source(records, sizeof records);
  const SPointRecord first = source.getPoint(0);
  EXPECT_EQ(std::memcmp(&first, &records[0], 16), 0);
  const SPointRecord last = source.getPoint(2);
  EXPECT_EQ(last.Z, 10.f);
  EXPECT_EQ(last.Value, 11u);
}

TEST(PointTree, SortsIdsByEachAxisAndFindsTheNearest) {
  const SPointRecord records[4] = {{3, 0, 2, 0}, {1, 4, 1, 0}, {2, 1, 4, 0}, {4, 3, 3, 0}};
  const CArrayPointSource source(records, sizeof records);

  std::vector<u32> byY = {0, 1, 2, 3};
  orvane::core::sortPointIdsByAxis(byY.data(), 4, source, 1);
  EXPECT_EQ(byY, (std::vector<u32>{0, 2, 3, 1}));

  CPointTree tree;
  tree.build(source);
  EXPECT_EQ(tree.getPointCount(), 4u);
  EXPECT_EQ(tree.getSortedIds(0), (std::vector<u32>{1, 2, 0, 3}));
  EXPECT_EQ(tree.getSortedIds(1), (std::vector<u32>{0, 2, 3, 1}));
  EXPECT_EQ(tree.getSortedIds(2), (std::vector<u32>{1, 0, 3, 2}));

  std::vector<u32> ids(2);
  SNearestPointsCollector c(ids.data(), 2, {4, 3, 2}, 10.f);
  tree.findNearest(c);
  // squared distances 10, 11, 12, 1
  EXPECT_EQ(keptPointIds(c), (std::vector<u32>{3, 0}));
}

}  // namespace
