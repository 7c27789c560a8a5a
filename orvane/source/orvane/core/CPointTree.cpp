// The point tree's point sources, nearest-points collector and per-axis id
// orderings.
#include "orvane/core/CPointTree.h"

#include <algorithm>
#include <cstring>

#include "orvane/core/processBuffer.h"
#include "tbx/core/assert.h"

namespace orvane::core {

SPointRecord CArrayPointSource::getPoint(u32 index) const {
  TBX_ASSERT(index < getCount());
  SPointRecord record;
  std::memcpy(&record, static_cast<const u8*>(mRecords) + size_t(index) * sizeof(SPointRecord),
              sizeof record);
  return record;
}

SNearestPointsCollector::SNearestPointsCollector(u32* ids, u32 k, const vector3df& query, f32 radius,
                                                 Filter filter, void* userValue)
    : Ids(ids),
      Distances(k ? static_cast<f32*>(allocProcessBuffer(k * sizeof(f32))) : nullptr),
      Capacity(Distances ? k : 0),
      Query(query),
      MaxDistanceSq(radius * radius),
      PointFilter(filter),
      UserValue(userValue) {}

SNearestPointsCollector::~SNearestPointsCollector() { releaseProcessBuffer(Distances); }

void SNearestPointsCollector::visit(u32 pointId, const vector3df& position) {
  // Nothing can be kept: an empty collector has no place, not even the first.
  if (Capacity == 0) return;
  const f32 dx = position.X - Query.X;
  const f32 dy = position.Y - Query.Y;
  const f32 dz = position.Z - Query.Z;
  const f32 d = dx * dx + dy * dy + dz * dz;
  if (!(d < MaxDistanceSq)) return;
  if (PointFilter && !PointFilter(pointId, d, UserValue)) return;

  if (Count > 0 && d < Distances[Count - 1]) {
    // The place is after every kept entry not above d, so equal distances keep
    // the earlier point first. The entries are sorted: four at a time while
    // the one four places before is still above d, then one by one.
    u32 place = Count - 1;
    while (place >= 4 && Distances[place - 4] > d) place -= 4;
    while (place > 0 && Distances[place - 1] > d) --place;
    const u32 end = Count < Capacity ? Count : Capacity - 1;
    std::memmove(Distances + place + 1, Distances + place, (end - place) * sizeof(f32));
    std::memmove(Ids + place + 1, Ids + place, (end - place) * sizeof(u32));
    Distances[place] = d;
    Ids[place] = pointId;
    if (Count < Capacity) ++Count;
  } else if (Count < Capacity) {
    Distances[Count] = d;
    Ids[Count] = pointId;
    ++Count;
  }
  if (Count == Capacity) MaxDistanceSq = Distances[Capacity - 1];
}

void sortPointIdsByAxis(u32* ids, u32 count, const IPointSource& points, u32 axis) {
  TBX_ASSERT(axis < 3);
  const auto coordinate = [&](u32 id) {
    const SPointRecord p = points.getPoint(id);
    return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
  };
  std::sort(ids, ids + count, [&](u32 a, u32 b) { return coordinate(a) < coordinate(b); });
}

namespace {
// The tree's own copy of the points, read without the source's calls.
class CVectorPointSource : public IPointSource {
 public:
  explicit CVectorPointSource(const std::vector<SPointRecord>& points) : mPoints(points) {}
  SPointRecord getPoint(u32 index) const override { return mPoints[index]; }
  u32 getCount() const override { return static_cast<u32>(mPoints.size()); }

 private:
  const std::vector<SPointRecord>& mPoints;
};
}  // namespace

void CPointTree::build(const IPointSource& points) {
  const u32 count = points.getCount();
  mPoints.resize(count);
  for (u32 i = 0; i < count; ++i) mPoints[i] = points.getPoint(i);
  const CVectorPointSource own(mPoints);
  for (u32 axis = 0; axis < 3; ++axis) {
    std::vector<u32>& ids = mSorted[axis];
    ids.resize(count);
    for (u32 i = 0; i < count; ++i) ids[i] = i;
    sortPointIdsByAxis(ids.data(), count, own, axis);
  }
}

void CPointTree::findNearest(SNearestPointsCollector& collector) const {
  for (u32 id = 0; id < getPointCount(); ++id) {
    const SPointRecord& p = mPoints[id];
    collector.visit(id, vector3df(p.X, p.Y, p.Z));
  }
}

}  // namespace orvane::core
