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
// equal coordinates leave no defined order.
void sortPointIdsByAxis(u32* ids, u32 count, const IPointSource& points, u32 axis);

// The tree over a point set. It keeps the points and, per axis, their ids in
// that axis's order; the query offers every point to the collector (the tree's
// descent over the splits is not built yet).
class CPointTree {
 public:
  void build(const IPointSource& points);
  void findNearest(SNearestPointsCollector& collector) const;

  u32 getPointCount() const { return static_cast<u32>(mPoints.size()); }
  const SPointRecord& getPoint(u32 id) const { return mPoints[id]; }
  const std::vector<u32>& getSortedIds(u32 axis) const { return mSorted[axis]; }

 private:
  std::vector<SPointRecord> mPoints;
  std::vector<u32> mSorted[3];
};

}  // namespace orvane::core
