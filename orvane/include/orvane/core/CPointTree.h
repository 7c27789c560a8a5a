// The point tree's pieces: where its points come from, the collector that
// keeps the k nearest points a query finds, and the per-axis orderings of
// point ids the tree is built on.
#pragma once

#include <cstddef>
#include <vector>

#include "orvane/core/orvaneTypes.h"
#include "orvane/core/vector3d.h"

namespace orvane::core {

// One point: its position and a word the tree's user gives it.
struct SPointRecord {
  f32 X;
  f32 Y;
  f32 Z;
  u32 Value;
};
static_assert(sizeof(SPointRecord) == 16, "point records are 16 bytes");

class IPointSource {
 public:
  virtual ~IPointSource() = default;
  virtual SPointRecord getPoint(u32 index) const = 0;
  virtual u32 getCount() const = 0;
};

// Points read straight from an array of 16-byte records, which the caller
// keeps alive; a trailing part shorter than a record is not a point.
class CArrayPointSource : public IPointSource {
 public:
  CArrayPointSource(const void* records, size_t byteLength) : mRecords(records), mByteLength(byteLength) {}
  SPointRecord getPoint(u32 index) const override;
  u32 getCount() const override { return static_cast<u32>(mByteLength / sizeof(SPointRecord)); }

 private:
  const void* mRecords;
  size_t mByteLength;
};

// Keeps the k points nearest to a query position, nearest first, among those
// strictly within the radius. Once k are kept, only points nearer than the
// k-th are taken. The distances live in the calling thread's process buffer,
// so a collector stays on the thread that made it.
struct SNearestPointsCollector {
  // Answers false to reject a point (id, squared distance, user value).
  using Filter = bool (*)(u32 pointId, f32 distanceSq, void* userValue);

  // ids must hold k entries.
  SNearestPointsCollector(u32* ids, u32 k, const vector3df& query, f32 radius, Filter filter = nullptr,
                          void* userValue = nullptr);
  ~SNearestPointsCollector();
  SNearestPointsCollector(const SNearestPointsCollector&) = delete;
  SNearestPointsCollector& operator=(const SNearestPointsCollector&) = delete;

  void visit(u32 pointId, const vector3df& position);

  u32* Ids;
  f32* Distances;
  u32 Capacity;
  u32 Count = 0;
  vector3df Query;
  f32 MaxDistanceSq;
  Filter PointFilter;
  void* UserValue;
};

// Sorts ids ascending by one coordinate (0 = x, 1 = y, 2 = z) of their points;
// equal coordinates leave no defined order. An id is an index of the source.
void sortPointIdsByAxis(u32* ids, u32 count, const IPointSource& points, u32 axis);

// A point with its id, as plain arrays of (id, x, y, z) records hold it.
struct SIdentifiedPoint {
  u32 Id;
  f32 X;
  f32 Y;
  f32 Z;
};
static_assert(sizeof(SIdentifiedPoint) == 16, "identified points are 16 bytes");

// A static k-d tree over identified points. A point's id is the fourth word
// of its record. Every inner node splits its points at the median point on
// one axis and holds that point itself; a leaf holds one point or none. A
// query finds the k nearest enabled points strictly within a distance,
// nearest first; equal distances keep the order the search met them in.
//
// Points that share a coordinate make the tree deeper than the usual log n
// (a thousand points at one position make it a thousand deep): the build and
// the search keep stacks as deep as the tree they made, so no point is lost.
class CPointTree {
 public:
  using Filter = SNearestPointsCollector::Filter;

  // Node kinds, in the low two bits of a node's first word; the upper bits of
  // an inner node hold the distance in nodes to its first child, the second
  // child following it.
  enum E_NODE_KIND : u32 { ENK_SPLIT_X = 0, ENK_SPLIT_Y = 1, ENK_SPLIT_Z = 2, ENK_LEAF = 3 };
  static constexpr u32 EMPTY_LEAF = 3;
  static constexpr u32 POINT_LEAF = 7;

  struct SNode {
    u32 KindAndChild;
    f32 Split;
    // The median point of an inner node, a leaf's point, -1 for an empty leaf.
    s32 Point;

    u32 getKind() const { return KindAndChild & 3u; }
    u32 getChildOffset() const { return KindAndChild >> 2; }
  };
  static_assert(sizeof(SNode) == 12, "nodes are three words");

  // Replaces the tree with one over the source's points; no points leave it
  // empty. The largest id must be above 0 (reported otherwise, and the tree
  // is built anyway).
  void build(const IPointSource& points);
  void build(const SIdentifiedPoint* points, u32 count);

  // Writes up to k ids into `ids`: the nearest enabled points whose distance
  // is below maxDistance and that the filter, when given, accepts.
  u32 findNearest(u32* ids, u32 k, const vector3df& position, f32 maxDistance, Filter filter = nullptr,
                  void* userValue = nullptr) const;
  // The same search, offering the points to the caller's collector.
  void findNearest(SNearestPointsCollector& collector) const;

  // A disabled id is hidden from queries; a build enables every id.
  void setEnabled(u32 id, bool enabled);
  bool isEnabled(u32 id) const;

  bool isEmpty() const { return mNodeCount == 0; }
  // Ids 0 to the largest id have a position; unused ids hold (0, 0, 0).
  u32 getIdCount() const { return static_cast<u32>(mPositions.size()); }
  const vector3df& getPosition(u32 id) const { return mPositions[id]; }
  const std::vector<SNode>& getNodes() const { return mNodes; }
  u32 getNodeCount() const { return mNodeCount; }
  // Inner nodes on the longest path from the root to a leaf.
  u32 getDepth() const { return mDepth; }
  const vector3df& getBoundsMin() const { return mBoundsMin; }
  const vector3df& getBoundsMax() const { return mBoundsMax; }

 private:
  struct SPoint {
    u32 Id;
    vector3df Position;
  };
  void buildFrom(const std::vector<SPoint>& points);
  bool offers(u32 id) const;

  std::vector<vector3df> mPositions;
  std::vector<u32> mEnabled;
  std::vector<SNode> mNodes;
  u32 mNodeCount = 0;
  u32 mDepth = 0;
  vector3df mBoundsMin;
  vector3df mBoundsMax;
};

}  // namespace orvane::core
