// Level-of-detail selectors: level choice by distance or by projected area,
// subsets and the byte forms.
#include "orvane/scene/ILodSelector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CTargetCameraSceneNode.h"
#include "tbx/core/assert.h"

namespace orvane::scene {

namespace {

constexpr f32 kLodFarthest = 3.4028235e38f;
constexpr u32 kMaxCount = 255;
constexpr u32 kMaxNameLength = 65535;

// Squared distance from `point` to its nearest point in `box`. Inlined: the
// call cost as much as the clamp.
[[gnu::always_inline]] inline f32 squaredDistanceToBox(const core::vector3df& point, const core::aabbox3df& box) {
  // min and max keep the clamp free of branches, which random boxes would
  // mispredict.
  auto axis = [](f32 value, f32 low, f32 high) {
    const f32 clamped = std::min(std::max(value, low), high);
    const f32 d = value - clamped;
    return d * d;
  };
  return axis(point.X, box.MinCorner.X, box.MaxCorner.X) + axis(point.Y, box.MinCorner.Y, box.MaxCorner.Y) +
         axis(point.Z, box.MinCorner.Z, box.MaxCorner.Z);
}

bool maskHas(u32 mask, u32 bit) { return bit < 32 && ((mask >> bit) & 1) != 0; }

// The set bits among the first `count` bits.
u32 countBits(u32 mask, u32 count) {
  if (count < 32) mask &= (1u << count) - 1;
  return static_cast<u32>(std::popcount(mask));
}

void writeBytes(const io::IWriteFilePtr& stream, const void* bytes, u32 size) {
  if (size != 0) stream->write(bytes, size);
}
void writeU32(const io::IWriteFilePtr& stream, u32 value) {
  const u8 bytes[4] = {static_cast<u8>(value), static_cast<u8>(value >> 8), static_cast<u8>(value >> 16),
                       static_cast<u8>(value >> 24)};
  writeBytes(stream, bytes, 4);
}
void writeFloats(const io::IWriteFilePtr& stream, const std::vector<f32>& values) {
  for (f32 value : values) writeU32(stream, std::bit_cast<u32>(value));
}

bool readBytes(const io::IReadFilePtr& stream, void* bytes, u32 size) {
  return size == 0 || stream->read(bytes, size) == static_cast<s32>(size);
}
bool readFloats(const io::IReadFilePtr& stream, u32 count, std::vector<f32>& values) {
  values.resize(count);
  for (f32& value : values) {
    u8 bytes[4];
    if (!readBytes(stream, bytes, 4)) return false;
    value = std::bit_cast<f32>(static_cast<u32>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24));
  }
  return true;
}

// Silhouette corners by eye region code (bit 1 x below, 2 x above, 4 y below,
// 8 y above, 16 z above, 32 z below): six corner numbers, then the count. A
// four-corner row repeats its last corner in the two places left, rows
// without a silhouette hold 255. Corner bit 0 is the x side, bit 1 y and bit 2 z of the usual
// numbering 0 (min min min), 1 (max min min), 2 (max max min), 3 (min max
// min), 4-7 the same at max z.
struct SSilhouette {
  u8 corners[6];
  u8 count;
};
constexpr u8 N = 255;
constexpr SSilhouette kSilhouettes[43] = {
    {{N, N, N, N, N, N}, 0}, {{0, 4, 7, 3, 3, 3}, 4}, {{1, 2, 6, 5, 5, 5}, 4}, {{N, N, N, N, N, N}, 0},
    {{0, 1, 5, 4, 4, 4}, 4}, {{0, 1, 5, 4, 7, 3}, 6}, {{0, 1, 2, 6, 5, 4}, 6}, {{N, N, N, N, N, N}, 0},
    {{2, 3, 7, 6, 6, 6}, 4}, {{0, 4, 7, 6, 2, 3}, 6}, {{1, 2, 3, 7, 6, 5}, 6}, {{N, N, N, N, N, N}, 0},
    {{N, N, N, N, N, N}, 0}, {{N, N, N, N, N, N}, 0}, {{N, N, N, N, N, N}, 0}, {{N, N, N, N, N, N}, 0},
    {{4, 5, 6, 7, 7, 7}, 4}, {{0, 4, 5, 6, 7, 3}, 6}, {{1, 2, 6, 7, 4, 5}, 6}, {{N, N, N, N, N, N}, 0},
    {{0, 1, 5, 6, 7, 4}, 6}, {{0, 1, 5, 6, 7, 3}, 6}, {{0, 1, 2, 6, 7, 4}, 6}, {{N, N, N, N, N, N}, 0},
    {{2, 3, 7, 4, 5, 6}, 6}, {{0, 4, 5, 6, 2, 3}, 6}, {{1, 2, 3, 7, 4, 5}, 6}, {{N, N, N, N, N, N}, 0},
    {{N, N, N, N, N, N}, 0}, {{N, N, N, N, N, N}, 0}, {{N, N, N, N, N, N}, 0}, {{N, N, N, N, N, N}, 0},
    {{0, 3, 2, 1, 1, 1}, 4}, {{0, 4, 7, 3, 2, 1}, 6}, {{0, 3, 2, 6, 5, 1}, 6}, {{N, N, N, N, N, N}, 0},
    {{0, 3, 2, 1, 5, 4}, 6}, {{1, 5, 4, 7, 3, 2}, 6}, {{0, 3, 2, 6, 5, 4}, 6}, {{N, N, N, N, N, N}, 0},
    {{0, 3, 7, 6, 2, 1}, 6}, {{0, 4, 7, 6, 2, 1}, 6}, {{0, 3, 7, 6, 5, 1}, 6},
};

}  // namespace

// ---------------------------------------------------------------------------
// Both kinds

ILodSelector::ILodSelector(const f32* thresholds, const f32* hystereses, u32 count) {
  if (count != 0) {
    mThresholds.assign(thresholds, thresholds + count);
    mHystereses.assign(hystereses, hystereses + count);
  }
}

void ILodSelector::assign(std::vector<f32> thresholds, std::vector<f32> hystereses) {
  mThresholds = std::move(thresholds);
  mHystereses = std::move(hystereses);
}

void ILodSelector::writeData(const io::IWriteFilePtr& stream) const {
  writeFloats(stream, mThresholds);
  writeFloats(stream, mHystereses);
  writeU32(stream, static_cast<u32>(mName.size()) + 1);
  writeBytes(stream, mName.c_str(), static_cast<u32>(mName.size()) + 1);
}

bool ILodSelector::serialize(const io::IWriteFilePtr& stream) const {
  const bool fits =
      mThresholds.size() <= kMaxCount && mHystereses.size() <= kMaxCount && mName.size() <= kMaxNameLength;
  TBX_ASSERT_MSG(fits, "LOD selector \"%.64s\" has %zu thresholds, %zu hystereses and a name of %zu bytes: "
                 "the counts do not fit their fields", mName.c_str(), mThresholds.size(), mHystereses.size(),
                 mName.size());
  if (!fits) return false;
  writeU32(stream, getType());
  const u16 nameLength = static_cast<u16>(mName.size());
  const u8 lengthBytes[2] = {static_cast<u8>(nameLength), static_cast<u8>(nameLength >> 8)};
  writeBytes(stream, lengthBytes, 2);
  writeBytes(stream, mName.data(), nameLength);
  const u8 thresholdCount = static_cast<u8>(mThresholds.size());
  writeBytes(stream, &thresholdCount, 1);
  writeFloats(stream, mThresholds);
  const u8 hysteresisCount = static_cast<u8>(mHystereses.size());
  writeBytes(stream, &hysteresisCount, 1);
  writeFloats(stream, mHystereses);
  return true;
}

bool ILodSelector::deserialize(const io::IReadFilePtr& stream) {
  auto refuse = [this](const char* why) {
    TBX_ASSERT_MSG(false, "LOD selector \"%.64s\" left unchanged: %s", mName.c_str(), why);
    return false;
  };
  u8 head[6];
  if (!stream || !readBytes(stream, head, 6)) return refuse("the stream ends before the name length");
  const u32 tag = static_cast<u32>(head[0] | head[1] << 8 | head[2] << 16 | head[3] << 24);
  if (tag != getType()) return refuse("the stream holds another kind of selector");
  std::string name(static_cast<size_t>(head[4] | head[5] << 8), '\0');
  if (!readBytes(stream, name.data(), static_cast<u32>(name.size()))) return refuse("the stream ends in the name");
  u8 count = 0;
  std::vector<f32> thresholds, hystereses;
  if (!readBytes(stream, &count, 1) || !readFloats(stream, count, thresholds))
    return refuse("the stream ends in the thresholds");
  if (!readBytes(stream, &count, 1) || !readFloats(stream, count, hystereses))
    return refuse("the stream ends in the hystereses");
  if (thresholds.size() != hystereses.size()) return refuse("the threshold and hysteresis counts differ");
  if (!accepts(thresholds, hystereses)) return refuse("this kind of selector refuses the thresholds");
  mName = std::move(name);
  assign(std::move(thresholds), std::move(hystereses));
  return true;
}

// ---------------------------------------------------------------------------
// Range selector

CRangeLodSelector::CRangeLodSelector(const f32* thresholds, const f32* hystereses, u32 count)
    : ILodSelector(thresholds, hystereses, count) {
  rebuildSquares();
}

CRangeLodSelector::CRangeLodSelector(const std::vector<f32>& thresholds, const std::vector<f32>& hystereses) {
  if (accepts(thresholds, hystereses)) {
    mThresholds = thresholds;
    mHystereses = hystereses;
  }
  rebuildSquares();
}

bool CRangeLodSelector::accepts(const std::vector<f32>& thresholds, const std::vector<f32>& hystereses) const {
  if (thresholds.size() != hystereses.size()) return false;
  for (size_t i = 0; i < thresholds.size(); ++i)
    if (!(thresholds[i] > 0.0f) || !(hystereses[i] < thresholds[i])) return false;
  return true;
}

void CRangeLodSelector::assign(std::vector<f32> thresholds, std::vector<f32> hystereses) {
  ILodSelector::assign(std::move(thresholds), std::move(hystereses));
  rebuildSquares();
}

void CRangeLodSelector::rebuildSquares() {
  mSquaredThresholds.clear();
  mSquaredHystereses.clear();
  for (f32 value : mThresholds) mSquaredThresholds.push_back(value * value);
  for (f32 value : mHystereses) mSquaredHystereses.push_back(value * value);
  mSquaredThresholds.push_back(kLodFarthest);
  mSquaredHystereses.push_back(0.0f);
  // d < t is d^2 < t^2 for t above 0 and never for others; d + h < t is
  // d < t - h. NaN limits compare false either way.
  auto squaredLimit = [](f32 limit) { return limit > 0.0f ? limit * limit : (limit <= 0.0f ? -1.0f : limit); };
  mSquaredLimits.clear();
  mSquaredHysteresisLimits.clear();
  for (size_t i = 0; i < mThresholds.size(); ++i) {
    mSquaredLimits.push_back(squaredLimit(mThresholds[i]));
    mSquaredHysteresisLimits.push_back(
        squaredLimit(mThresholds[i] - (i < mHystereses.size() ? mHystereses[i] : 0.0f)));
  }
}

u32 CRangeLodSelector::selectLod(const ISceneNodePtr& viewer, const core::aabbox3df& box, u32 currentLod,
                                 f32 maxDistance) const {
  const u32 count = static_cast<u32>(mThresholds.size());
  if (count == 0) return 0;
  if (!viewer) {
    // The distance is 3.4028235e38: only a threshold above it is passed.
    if (maxDistance >= 0.0f && kLodFarthest >= maxDistance) return count;
    for (u32 i = 0; i < count; ++i) {
      const f32 value = i <= currentLod ? kLodFarthest : kLodFarthest + mHystereses[i];
      if (mThresholds[i] > value) return i;
    }
    return count;
  }
  // Squared distances, without the root: a threshold t is passed when d < t,
  // that is d^2 < t^2, and with hysteresis h when d < t - h.
  const f32 squared = squaredDistanceToBox(viewer->getAbsolutePosition(), box);
  if (maxDistance >= 0.0f && squared >= maxDistance * maxDistance) return count;
  const f32* limits = mSquaredLimits.data();
  const f32* hysteresisLimits = mSquaredHysteresisLimits.data();
  for (u32 i = 0; i < count; ++i) {
    const f32 limit = i <= currentLod ? limits[i] : hysteresisLimits[i];
    if (limit > squared) return i;
  }
  return count;
}

u32 CRangeLodSelector::selectLodFromPoint(const ISceneNodePtr& viewer, const core::vector3df& viewerPosition,
                                          const core::aabbox3df& box, u32 currentLod,
                                          f32 maxDistanceSquared) const {
  (void)viewer;
  const u32 count = static_cast<u32>(mThresholds.size());
  const f32 squared = squaredDistanceToBox(viewerPosition, box);
  if (squared >= maxDistanceSquared) return count;
  // Up to the level in use without hysteresis, beyond it with; both loops
  // stop at the last threshold, whatever the distance or the level in use.
  const u32 plainEnd = currentLod < count ? currentLod + 1 : count;
  u32 i = 0;
  for (; i < plainEnd; ++i)
    if (mSquaredThresholds[i] > squared) return i;
  for (; i < count; ++i)
    if (mSquaredThresholds[i] > mSquaredHystereses[i] + squared) return i;
  return count;
}

ILodSelectorPtr CRangeLodSelector::createSubset(u32 levelMask, bool truncate) const {
  const u32 count = static_cast<u32>(mThresholds.size());
  std::vector<f32> thresholds, hystereses;
  if (truncate) {
    const u32 kept = countBits(levelMask, count + 1);
    if (kept > 1) {
      thresholds.assign(mThresholds.begin(), mThresholds.begin() + (kept - 1));
      hystereses.assign(mHystereses.begin(), mHystereses.begin() + (kept - 1));
    }
  } else {
    // A removed level takes the threshold that ends it, or the one that
    // starts it when that one is already gone; marks past the last
    // threshold have nothing to remove.
    std::vector<bool> marked(count + 2, false);
    for (u32 level = 0; level <= count; ++level) {
      if (maskHas(levelMask, level)) continue;
      if (level == 0 || marked[level - 1])
        marked[level] = true;
      else
        marked[level - 1] = true;
    }
    for (u32 i = 0; i < count; ++i) {
      if (marked[i]) continue;
      thresholds.push_back(mThresholds[i]);
      hystereses.push_back(i < mHystereses.size() ? mHystereses[i] : 0.0f);
    }
  }
  return new CRangeLodSelector(thresholds, hystereses);
}

// ---------------------------------------------------------------------------
// Projected-area selector

CProjectedAreaLodSelector::CProjectedAreaLodSelector(const std::vector<f32>& areas,
                                                     const std::vector<f32>& hystereses) {
  if (accepts(areas, hystereses)) {
    mThresholds = areas;
    mHystereses = hystereses;
  }
}

bool CProjectedAreaLodSelector::accepts(const std::vector<f32>& areas, const std::vector<f32>& hystereses) const {
  if (areas.size() != hystereses.size()) return false;
  for (f32 area : areas)
    if (!(area < 4294967296.0f)) return false;
  return true;
}

f32 CProjectedAreaLodSelector::getProjectedArea(const ISceneNode& viewer, const core::aabbox3df& box) {
  // The engine's own cameras are told by their type, which is cheaper than a
  // cast through the event receiver base; other camera classes are cast.
  const u32 type = viewer.getType();
  const auto* camera = type == ESNT_CAMERA || type == ESNT_TARGET_CAMERA
                           ? static_cast<const ICameraSceneNode*>(&viewer)
                           : dynamic_cast<const ICameraSceneNode*>(&viewer);
  if (!camera) return 0.0f;
  const core::vector3df eye = viewer.getAbsolutePosition();
  const core::vector3df& lo = box.MinCorner;
  const core::vector3df& hi = box.MaxCorner;
  const u32 code = (eye.X < lo.X ? 1u : 0u) | (eye.X > hi.X ? 2u : 0u) | (eye.Y < lo.Y ? 4u : 0u) |
                   (eye.Y > hi.Y ? 8u : 0u) | (eye.Z > hi.Z ? 16u : 0u) | (eye.Z < lo.Z ? 32u : 0u);
  // An empty box sets both bits of an axis: past the table.
  if (code >= std::size(kSilhouettes)) return -1.0f;
  const SSilhouette& silhouette = kSilhouettes[code];
  if (silhouette.count == 0) return -1.0f;

  // The rows of projection x view that give x, y and w: one matrix product
  // per box instead of two per corner (column-major, m[row + 4 column]).
  const f32* v = camera->getViewMatrix().pointer();
  const f32* p = camera->getProjectionMatrix().pointer();
  f32 mx[4], my[4], mw[4];
  for (u32 c = 0; c < 4; ++c) {
    const f32* column = v + 4 * c;
    mx[c] = p[0] * column[0] + p[4] * column[1] + p[8] * column[2] + p[12] * column[3];
    my[c] = p[1] * column[0] + p[5] * column[1] + p[9] * column[2] + p[13] * column[3];
    mw[c] = p[3] * column[0] + p[7] * column[1] + p[11] * column[2] + p[15] * column[3];
  }
  // Every corner is projected, in one fixed-length loop over the corners'
  // coordinates that the compiler turns into vector code; the silhouette
  // then picks its corners. Corners 1, 2, 5, 6 lie at max x, 2, 3, 6, 7 at
  // max y, 4-7 at max z.
  const f32 cx[8] = {lo.X, hi.X, hi.X, lo.X, lo.X, hi.X, hi.X, lo.X};
  const f32 cy[8] = {lo.Y, lo.Y, hi.Y, hi.Y, lo.Y, lo.Y, hi.Y, hi.Y};
  const f32 cz[8] = {lo.Z, lo.Z, lo.Z, lo.Z, hi.Z, hi.Z, hi.Z, hi.Z};
  f32 x[8], y[8];
  for (u32 k = 0; k < 8; ++k) {
    const f32 inverseW = 1.0f / (mw[0] * cx[k] + mw[1] * cy[k] + mw[2] * cz[k] + mw[3]);
    x[k] = (mx[0] * cx[k] + mx[1] * cy[k] + mx[2] * cz[k] + mx[3]) * inverseW;
    y[k] = (my[0] * cx[k] + my[1] * cy[k] + my[2] * cz[k] + my[3]) * inverseW;
  }
  // Six terms whatever the count: a four-corner row repeats its last corner,
  // whose extra terms are 0.
  const u8* corners = silhouette.corners;
  f32 sum = (x[corners[5]] - x[corners[0]]) * (y[corners[5]] + y[corners[0]]);
  for (u32 k = 0; k < 5; ++k)
    sum += (x[corners[k]] - x[corners[k + 1]]) * (y[corners[k]] + y[corners[k + 1]]);
  return 0.5f * sum;
}

u32 CProjectedAreaLodSelector::selectLod(const ISceneNodePtr& viewer, const core::aabbox3df& box, u32 currentLod,
                                         f32 maxDistance) const {
  (void)maxDistance;
  const f32 area = viewer ? getProjectedArea(*viewer, box) : 0.0f;
  const u32 count = static_cast<u32>(mThresholds.size());
  u32 i = 0;
  while (i < count && !(area > mThresholds[i])) ++i;
  // Going finer than the level in use needs the area to pass the threshold
  // by its hysteresis; past the last threshold there is none to pass.
  if (currentLod > i && i < count) return mThresholds[i] > area - mHystereses[i] ? i + 1 : i;
  return i;
}

u32 CProjectedAreaLodSelector::selectLodFromPoint(const ISceneNodePtr& viewer, const core::vector3df& viewerPosition,
                                                  const core::aabbox3df& box, u32 currentLod,
                                                  f32 maxDistanceSquared) const {
  (void)viewerPosition;
  return selectLod(viewer, box, currentLod, maxDistanceSquared);
}

ILodSelectorPtr CProjectedAreaLodSelector::createSubset(u32 levelMask, bool truncate) const {
  const u32 count = static_cast<u32>(mThresholds.size());
  std::vector<f32> areas, hystereses;
  if (truncate) {
    const u32 kept = countBits(levelMask, count);
    areas.assign(mThresholds.begin(), mThresholds.begin() + kept);
    hystereses.assign(mHystereses.begin(), mHystereses.begin() + kept);
  } else {
    for (u32 i = 0; i < count; ++i) {
      if (!maskHas(levelMask, i)) continue;
      areas.push_back(mThresholds[i]);
      hystereses.push_back(mHystereses[i]);
    }
  }
  return new CProjectedAreaLodSelector(areas, hystereses);
}

}  // namespace orvane::scene
