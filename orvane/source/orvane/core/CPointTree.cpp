// The point tree's point sources, nearest-points collector and per-axis id
// orderings.
#include "orvane/core/CPointTree.h"

#include <algorithm>
#include <cmath>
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

namespace {

constexpr f32 kLargest = 3.4028235e38f;

// Coordinates in ascending order with NaN after every number: a strict weak
// order on any input, so sorting never runs past its range.
bool coordinateBefore(f32 a, f32 b) { return a < b || (std::isnan(b) && !std::isnan(a)); }

f32 axisOf(const vector3df& p, u32 axis) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; }
void setAxis(vector3df& p, u32 axis, f32 value) { (axis == 0 ? p.X : axis == 1 ? p.Y : p.Z) = value; }

// A node still to build: its id range in the three orderings, its box and
// its depth.
struct SPendingNode {
  u32 Node;
  u32 Begin;
  u32 End;
  u32 Depth;
  vector3df Min;
  vector3df Max;
};

// Queries up to this depth keep their path on the stack; deeper trees take a
// path buffer from the thread's process buffer.
constexpr u32 kStackDepth = 128;

}  // namespace

void sortPointIdsByAxis(u32* ids, u32 count, const IPointSource& points, u32 axis) {
  TBX_ASSERT(axis < 3);
  const auto coordinate = [&](u32 id) {
    const SPointRecord p = points.getPoint(id);
    return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z;
  };
  std::sort(ids, ids + count, [&](u32 a, u32 b) { return coordinateBefore(coordinate(a), coordinate(b)); });
}

void CPointTree::build(const IPointSource& source) {
  const u32 count = source.getCount();
  std::vector<SPoint> points(count);
  for (u32 i = 0; i < count; ++i) {
    const SPointRecord record = source.getPoint(i);
    points[i] = {record.Value, vector3df(record.X, record.Y, record.Z)};
  }
  buildFrom(points);
}

void CPointTree::build(const SIdentifiedPoint* records, u32 count) {
  std::vector<SPoint> points(count);
  for (u32 i = 0; i < count; ++i) points[i] = {records[i].Id, vector3df(records[i].X, records[i].Y, records[i].Z)};
  buildFrom(points);
}

void CPointTree::buildFrom(const std::vector<SPoint>& points) {
  mPositions.clear();
  mEnabled.clear();
  mNodes.clear();
  mNodeCount = 0;
  mDepth = 0;
  mBoundsMin = vector3df(kLargest, kLargest, kLargest);
  mBoundsMax = vector3df(-kLargest, -kLargest, -kLargest);
  if (points.empty()) return;

  u32 maxId = 0;
  for (const SPoint& point : points) {
    maxId = std::max(maxId, point.Id);
    for (u32 axis = 0; axis < 3; ++axis) {
      const f32 c = axisOf(point.Position, axis);
      if (c < axisOf(mBoundsMin, axis)) setAxis(mBoundsMin, axis, c);
      if (c > axisOf(mBoundsMax, axis)) setAxis(mBoundsMax, axis, c);
    }
  }
  TBX_ASSERT_MSG(maxId > 0, "maxPointId > 0");
  mPositions.assign(size_t(maxId) + 1, vector3df(0, 0, 0));
  mEnabled.assign((size_t(maxId) + 32) / 32, ~0u);

  // One position an id: a point given twice under one id is kept once, at
  // the position given last.
  std::vector<u8> side(size_t(maxId) + 1, 0);
  std::vector<u32> ids[3];
  for (const SPoint& point : points) mPositions[point.Id] = point.Position;
  for (auto it = points.rbegin(); it != points.rend(); ++it) {
    if (side[it->Id]) continue;
    side[it->Id] = 1;
    ids[0].push_back(it->Id);
  }
  std::reverse(ids[0].begin(), ids[0].end());
  const u32 count = static_cast<u32>(ids[0].size());
  ids[1] = ids[0];
  ids[2] = ids[0];
  for (u32 axis = 0; axis < 3; ++axis)
    std::sort(ids[axis].begin(), ids[axis].end(), [&](u32 a, u32 b) {
      return coordinateBefore(axisOf(mPositions[a], axis), axisOf(mPositions[b], axis));
    });

  mNodes.resize(size_t(2) * count - 1);
  mNodeCount = 1;
  std::vector<u32> scratch(count);
  std::vector<SPendingNode> pending;
  pending.push_back({0, 0, count, 0, mBoundsMin, mBoundsMax});
  while (!pending.empty()) {
    const SPendingNode range = pending.back();
    pending.pop_back();
    mDepth = std::max(mDepth, range.Depth);
    SNode& node = mNodes[range.Node];
    const u32 rangeCount = range.End - range.Begin;
    if (rangeCount < 2) {
      node = rangeCount == 0 ? SNode{EMPTY_LEAF, 0.f, -1} : SNode{POINT_LEAF, 0.f, static_cast<s32>(ids[0][range.Begin])};
      continue;
    }

    // The axis whose median moves least over equal coordinates, trying the
    // box's longest axis first.
    const vector3df extent = range.Max - range.Min;
    const u32 preferred = extent.X > extent.Y && extent.X > extent.Z ? 0 : extent.Y > extent.Z ? 1 : 2;
    const u32 median = range.Begin + rangeCount / 2;
    // The first axis tried always sets both: its cost is below ~0u.
    u32 splitAxis = preferred;
    u32 splitRank = median;
    u32 bestCost = ~0u;
    for (u32 tried = 0; tried < 3; ++tried) {
      const u32 axis = (preferred + tried) % 3;
      const std::vector<u32>& order = ids[axis];
      const f32 at = axisOf(mPositions[order[median]], axis);
      u32 rank = median;
      while (rank + 1 < range.End && axisOf(mPositions[order[rank + 1]], axis) == at) ++rank;
      const u32 cost = rank - median;
      if (cost < bestCost) {
        bestCost = cost;
        splitAxis = axis;
        splitRank = rank;
      }
      if (cost == 0) break;
    }
    const u32 axis = splitAxis;
    const u32 medianId = ids[axis][splitRank];
    const f32 split = axisOf(mPositions[medianId], axis);

    // The sides come from the split axis's own order, so every ordering
    // splits into the same sets whatever the coordinates hold: first the
    // median, then the ids ranked before it, then those after.
    const u32 atMost = splitRank - range.Begin;
    for (u32 i = range.Begin; i < range.End; ++i) side[ids[axis][i]] = i < splitRank ? 1 : 0;
    side[medianId] = 2;
    for (u32 a = 0; a < 3; ++a) {
      std::vector<u32>& order = ids[a];
      if (a == axis) {
        // Already in order: the median moves to the front.
        std::rotate(order.begin() + range.Begin, order.begin() + splitRank, order.begin() + splitRank + 1);
        continue;
      }
      u32 low = 1, high = 1 + atMost;
      scratch[0] = medianId;
      for (u32 i = range.Begin; i < range.End; ++i) {
        const u32 id = order[i];
        if (side[id] == 1)
          scratch[low++] = id;
        else if (side[id] == 0)
          scratch[high++] = id;
      }
      std::copy(scratch.begin(), scratch.begin() + rangeCount, order.begin() + range.Begin);
    }

    const u32 firstChild = mNodeCount;
    mNodeCount += 2;
    node = SNode{axis | ((firstChild - range.Node) << 2), split, static_cast<s32>(medianId)};
    vector3df firstMax = range.Max;
    setAxis(firstMax, axis, split);
    vector3df secondMin = range.Min;
    setAxis(secondMin, axis, split);
    const u32 middle = range.Begin + 1 + atMost;
    // The first child is built first, as a recursion would.
    pending.push_back({firstChild + 1, middle, range.End, range.Depth + 1, secondMin, range.Max});
    pending.push_back({firstChild, range.Begin + 1, middle, range.Depth + 1, range.Min, firstMax});
  }
}

bool CPointTree::isEnabled(u32 id) const {
  return id < mPositions.size() && ((mEnabled[id >> 5] >> (id & 31)) & 1u) != 0;
}

void CPointTree::setEnabled(u32 id, bool enabled) {
  if (id >= mPositions.size()) return;
  if (enabled)
    mEnabled[id >> 5] |= 1u << (id & 31);
  else
    mEnabled[id >> 5] &= ~(1u << (id & 31));
}

u32 CPointTree::findNearest(u32* ids, u32 k, const vector3df& position, f32 maxDistance, Filter filter,
                            void* userValue) const {
  SNearestPointsCollector collector(ids, k, position, maxDistance, filter, userValue);
  findNearest(collector);
  return collector.Count;
}

void CPointTree::findNearest(SNearestPointsCollector& collector) const {
  if (mNodeCount == 0 || collector.Capacity == 0) return;
  u32 local[kStackDepth];
  u32* path = local;
  if (mDepth >= kStackDepth) path = static_cast<u32*>(allocProcessBuffer((size_t(mDepth) + 1) * sizeof(u32)));
  u32 top = 0;
  const vector3df& query = collector.Query;
  const auto offer = [&](s32 id) {
    if (id >= 0 && isEnabled(static_cast<u32>(id))) collector.visit(static_cast<u32>(id), mPositions[id]);
  };
  const auto descend = [&](u32 node) {
    while (mNodes[node].getKind() != ENK_LEAF) {
      path[top++] = node;
      const SNode& inner = mNodes[node];
      node += inner.getChildOffset() + (axisOf(query, inner.getKind()) <= inner.Split ? 0 : 1);
    }
    offer(mNodes[node].Point);
  };

  descend(0);
  while (top > 0) {
    const u32 node = path[--top];
    const SNode& inner = mNodes[node];
    const f32 q = axisOf(query, inner.getKind());
    const f32 gap = inner.Split - q;
    if (gap * gap > collector.MaxDistanceSq) continue;
    offer(inner.Point);
    // The child the way down did not take.
    descend(node + inner.getChildOffset() + (q <= inner.Split ? 1 : 0));
  }
  if (path != local) releaseProcessBuffer(path);
}

}  // namespace orvane::core
