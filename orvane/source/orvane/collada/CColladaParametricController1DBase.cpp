/*
 * Turns a parameter vector into a few weighted animation clips and sets them on a synchronized
 * blender. The factory reads the type from a descriptor, checks that the type's data block can be
 * reached and builds the matching controller. The two one-dimensional controllers project the
 * parameter to a scalar: one finds the neighbouring samples on a line by binary search, the other
 * finds a segment on a circle through a cell table. The base class then maps the resulting clip
 * numbers through the package and hands them over. Sample tables are read in place from the
 * document, so its bytes must stay valid while a controller is in use.
 */
#include <algorithm>
#include <cmath>

#include "orvane/collada/CColladaParametricController.h"
#include "orvane/collada/CSceneNodeAnimatorSynchronizedBlender.h"
#include "orvane/collada/SCollada.h"
#include "orvane/os.h"
#include "tbx/core/assert.h"

namespace orvane::collada {
namespace {

constexpr f32 kTwoPi = 6.2831853f;
constexpr f32 kInverseTwoPi = 0.15915494f;

// Reads 12 bytes without a check of its own, so the caller must have verified that range first.
core::vector3df readVector(const u8* at) {
  return {res::readF32(at), res::readF32(at + 4), res::readF32(at + 8)};
}

// `count` records of `size` bytes at the reference, or null.
const u8* referencedTable(const res::view& view, const u8* field, u32 count, u32 size) {
  // The product is taken in 64 bits because it could wrap in 32: 0x40000000 records of 8 bytes
  // would come out as 0 and pass the limit. An empty table also gives null, so callers test the
  // count to tell it from a bad reference.
  const u64 bytes = static_cast<u64>(count) * size;
  if (count == 0 || bytes > 0x7FFFFFFFu) return nullptr;
  return view.reference(field, static_cast<size_t>(bytes));
}

}  // namespace

CColladaParametricControllerBase::CColladaParametricControllerBase(s32 type, const CColladaDatabase& database,
                                                                   const u8* descriptor,
                                                                   const IAnimationPackagePtr& package)
    : Type(type), Package(package), Database(database), View(database.getView()), Descriptor(descriptor) {
  // A missing name becomes an empty string, so the log calls can use Name without a test.
  const char* name = View.text(descriptor + SParametricControllerDescriptor::kName);
  Name = name ? name : "";
}

// The blender needs this many children at most: two for the ends of a segment, then three and four
// for the higher types. The cases must stay in step with the types that createParametricController
// accepts.
u32 CColladaParametricControllerBase::getMaxClipCount() const {
  switch (Type) {
    case 0:
    case 1:
      return 2;
    case 2:
    case 3:
      return 3;
    case 4:
    case 5:
      return 4;
    default:
      return 0;
  }
}

// Returns false when no weights result or a clip is missing. By then the blender may already have
// gained children and outParameter may have been written, but no child animation or weight has
// changed.
bool CColladaParametricControllerBase::apply(CSceneNodeAnimatorSynchronizedBlender& blender,
                                             const core::vector3df& parameter,
                                             core::vector3df* outParameter) const {
  const u32 most = getMaxClipCount();
  // The child count is raised when too small and never lowered here, so a blender can arrive with
  // more children than this controller uses.
  if (blender.getAnimatorCount() < static_cast<s32>(most)) blender.setAnimatorCount(static_cast<s32>(most));
  SParametricWeight pairs[kMaxEntries];
  const u32 count = std::min(computeWeights(parameter, pairs, outParameter), kMaxEntries);
  if (count == 0) return false;
  // Clips are all resolved before the blender is touched, so that a missing one cannot leave it
  // with half of a new blend.
  SAnimationClipRef clips[kMaxEntries];
  for (u32 i = 0; i < count; ++i) {
    const SAnimationClipRef* clip = Package ? Package->getAnimation(pairs[i].clip) : nullptr;
    if (!clip) {
      os::logf(ELL_ERROR, "parametric controller \"%s\": clip %d is not in its package, nothing applied",
               Name.c_str(), pairs[i].clip);
      return false;
    }
    clips[i] = *clip;
  }
  for (u32 i = 0; i < count; ++i) {
    const s32 child = static_cast<s32>(i);
    blender.setChildAnimation(child, clips[i].libraryIndex, clips[i].clipIndex);
    blender.setWeight(child, pairs[i].weight);
  }
  // Children beyond the current entries may still carry weight from an earlier call. Without this
  // reset they would keep contributing to the pose.
  for (s32 i = static_cast<s32>(count); i < blender.getAnimatorCount(); ++i) blender.setWeight(i, 0.0f);
  return true;
}

// Leaves clip and position untouched on failure. Callers that ignore the result rely on having
// kept the index below SampleCount.
bool CColladaParametricController1DBase::sample(u32 index, s32& clip, f32& position) const {
  if (!Samples || index >= SampleCount) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": sample %u outside its %u samples", Name.c_str(), index,
             SampleCount);
    return false;
  }
  const u8* record = Samples + static_cast<size_t>(index) * SParametricSample::kSize;
  clip = res::readS32(record + SParametricSample::kClip);
  position = res::readF32(record + SParametricSample::kPosition);
  return true;
}

CColladaParametricControllerLinear::CColladaParametricControllerLinear(const CColladaDatabase& database,
                                                                       const u8* descriptor, const u8* data,
                                                                       const IAnimationPackagePtr& package)
    : CColladaParametricController1DBase(0, database, descriptor, package, data) {
  // The axis keeps its earlier value when the 12 bytes cannot be reached.
  if (const u8* axis = at(data + SParametricLinearData::kAxis, 12)) Axis = readVector(axis);
  const u32 count = res::read32(data + SParametricLinearData::kSampleCount);
  Samples = referencedTable(View, data + SParametricLinearData::kSamples, count, SParametricSample::kSize);
  // The count is kept only together with a table, so a nonzero SampleCount implies that Samples
  // can be read.
  SampleCount = Samples ? count : 0;
  if (!Samples && count != 0)
    os::logf(ELL_ERROR, "parametric controller \"%s\": its %u samples lie outside the document", Name.c_str(),
             count);
}

// Relies on samples sorted by ascending position. With positions 1, 2 and 4, t = 3 stops at index
// 2 and blends the samples at 2 and 4 by half each, while t = 5 yields the last sample alone.
u32 CColladaParametricControllerLinear::computeWeights(const core::vector3df& parameter,
                                                       SParametricWeight* entries,
                                                       core::vector3df* outParameter) const {
  // This must come before the clamping below, where SampleCount - 1 would wrap for an empty table.
  if (SampleCount == 0) return 0;
  const f32 t = toScalar(parameter);
  if (!std::isfinite(t)) return 0;
  // The first sample whose position is not below t.
  u32 low = 0;
  u32 high = SampleCount;
  while (low < high) {
    const u32 middle = low + (high - low) / 2;
    s32 clip = 0;
    f32 position = 0;
    sample(middle, clip, position);
    if (position < t)
      low = middle + 1;
    else
      high = middle;
  }
  s32 clip = 0;
  f32 position = 0;
  // At or before the first sample, or past the last, there is no pair to blend. The end sample
  // gets full weight and outParameter reports its position instead of the requested one.
  if (low == SampleCount || low == 0) {
    sample(low == 0 ? 0 : SampleCount - 1, clip, position);
    entries[0] = {clip, 1.0f};
    if (outParameter) *outParameter = fromScalar(position);
    return 1;
  }
  s32 lowClip = 0;
  f32 lowPosition = 0;
  sample(low - 1, lowClip, lowPosition);
  sample(low, clip, position);
  if (outParameter) *outParameter = parameter;
  // The search guarantees lowPosition < t <= position, so the divisor is above zero even when
  // several samples share a position.
  const f32 w = (t - lowPosition) / (position - lowPosition);
  u32 n = 0;
  // A negligible weight is dropped, so a hit right on a sample returns one entry: t = 2 between 1
  // and 2 gives w = 1 and just the upper clip.
  if (1.0f - w > kWeightEpsilon) entries[n++] = {lowClip, 1.0f - w};
  if (w > kWeightEpsilon) entries[n++] = {clip, w};
  return n;
}

CColladaParametricControllerCyclic::CColladaParametricControllerCyclic(const CColladaDatabase& database,
                                                                       const u8* descriptor, const u8* data,
                                                                       const IAnimationPackagePtr& package)
    : CColladaParametricController1DBase(1, database, descriptor, package, data) {
  if (const u8* axes = at(data + SParametricCyclicData::kAxes, 24)) {
    FirstAxis = readVector(axes);
    // FirstAxis has to be set first, since the cross product uses it. The result is perpendicular
    // to it and gives the direction of a quarter turn.
    SecondAxis = readVector(axes + 12).crossProduct(FirstAxis);
  }
  const u32 count = res::read32(data + SParametricCyclicData::kSampleCount);
  Samples = referencedTable(View, data + SParametricCyclicData::kSamples, count, SParametricSample::kSize);
  SampleCount = Samples ? count : 0;
  if (!Samples && count != 0)
    os::logf(ELL_ERROR, "parametric controller \"%s\": its %u samples lie outside the document", Name.c_str(),
             count);
}

// Maps the direction to a fraction of a turn from 0 to 1. An angle of -pi/2 becomes 3pi/2 and so
// 0.75. Rounding can produce 1 itself, which the cell lookup has to tolerate.
f32 CColladaParametricControllerCyclic::toScalar(const core::vector3df& parameter) const {
  f32 angle = std::atan2(parameter.dotProduct(SecondAxis), parameter.dotProduct(FirstAxis));
  if (angle < 0.0f) angle += kTwoPi;
  return angle * kInverseTwoPi;
}

core::vector3df CColladaParametricControllerCyclic::fromScalar(f32 value) const {
  const f32 a = kTwoPi * value;
  return FirstAxis * std::cos(a) + SecondAxis * std::sin(a);
}

// Fills both entries if t lies on the segment, otherwise returns false and leaves them alone. The
// weights depend on the stored inverse length matching the distance between the two samples.
bool CColladaParametricControllerCyclic::segmentWeights(u16 segment, f32 t,
                                                        SParametricWeight* entries) const {
  const u8* record = View.reference(Data + SParametricCyclicData::kSegments, SParametricSegment::kSize);
  record = record ? record + static_cast<size_t>(segment) * SParametricSegment::kSize : nullptr;
  // The reference above covers just the first record, so the indexed one is checked separately.
  if (!record || !View.holds(record, SParametricSegment::kSize)) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": segment %u lies outside the document", Name.c_str(),
             segment);
    return false;
  }
  s32 clipA = 0, clipB = 0;
  f32 m = 0, o = 0;
  if (!sample(res::read16(record + SParametricSegment::kFirst), clipA, m) ||
      !sample(res::read16(record + SParametricSegment::kSecond), clipB, o))
    return false;
  const f32 inverse = res::readF32(record + SParametricSegment::kInverseLength);
  f32 w0 = 0, w1 = 0;
  // With m = 0.9, o = 0.1 and inverse 5, t = 0.95 gives w1 = 0.25 and t = 0.05 gives w0 = 0.25.
  // Each side measures from the end it can reach without crossing 1.
  if (m > o) {
    // The segment wraps through 1.
    if (t >= m) {
      w1 = (t - m) * inverse;
      w0 = 1.0f - w1;
    } else if (t <= o) {
      w0 = (o - t) * inverse;
      w1 = 1.0f - w0;
    } else {
      return false;
    }
  } else if (m <= t && t <= o) {
    w1 = (t - m) * inverse;
    w0 = 1.0f - w1;
  } else {
    return false;
  }
  TBX_ASSERT_MSG(w0 >= 0.0f && w0 <= 1.0f, "w0 >= 0.0f && w0 <= 1.0f");
  TBX_ASSERT_MSG(w1 >= 0.0f && w1 <= 1.0f, "w1 >= 0.0f && w1 <= 1.0f");
  entries[0] = {clipA, w0};
  entries[1] = {clipB, w1};
  return true;
}

u32 CColladaParametricControllerCyclic::computeWeights(const core::vector3df& parameter,
                                                       SParametricWeight* entries,
                                                       core::vector3df* outParameter) const {
  const f32 t = toScalar(parameter);
  if (!std::isfinite(t)) return 0;
  const u32 cells = res::read32(Data + SParametricCyclicData::kCellCount);
  const u8* cellTable =
      referencedTable(View, Data + SParametricCyclicData::kCells, cells, SParametricCell::kSize);
  if (cellTable) {
    // Nine cells and t = 0.5 select cell 4. A table exists only for a nonzero count, so cells - 1
    // cannot wrap, and the minimum keeps the index inside the table.
    const u32 cell = std::min(static_cast<u32>(static_cast<f32>(cells - 1) * t), cells - 1);
    const u8* record = cellTable + static_cast<size_t>(cell) * SParametricCell::kSize;
    const u32 first = res::read16(record + SParametricCell::kFirst);
    const u32 count = res::read16(record + SParametricCell::kCount);
    // The list is referenced from its start, so the range must cover the entries before this
    // cell's own as well. Both values are 16-bit, so their sum cannot overflow.
    const u8* list = referencedTable(View, Data + SParametricCyclicData::kSegmentIndices, first + count, 2);
    if (!list && count != 0)
      os::logf(ELL_ERROR, "parametric controller \"%s\": cell %u lists segments outside the document",
               Name.c_str(), cell);
    for (u32 i = 0; list && i < count; ++i) {
      // A cell may list segments that do not contain t; the first one that does wins. Both entries
      // are returned, even when one weight is zero.
      if (!segmentWeights(res::read16(list + 2 * static_cast<size_t>(first + i)), t, entries)) continue;
      if (outParameter) *outParameter = parameter;
      return 2;
    }
  }
  // The nearest sample around the circle; the first of equally near ones.
  s32 bestClip = 0;
  f32 bestPosition = 0;
  // Starts above any distance between two fractions of a turn, so a value still over 1 after the
  // loop means that no sample was taken.
  f32 best = 2.0f;
  for (u32 i = 0; i < SampleCount; ++i) {
    s32 clip = 0;
    f32 position = 0;
    if (!sample(i, clip, position)) return 0;
    f32 d = std::fabs(t - position);
    // The shorter way round counts: t = 0.95 and position 0.05 differ by 0.9, which becomes 0.1.
    if (d > 0.5f) d = 1.0f - d;
    if (d < best) {
      best = d;
      bestClip = clip;
      bestPosition = position;
    }
  }
  if (best > 1.0f) return 0;
  entries[0] = {bestClip, 1.0f};
  if (outParameter) *outParameter = fromScalar(bestPosition);
  return 1;
}

// Returns null for an unreadable descriptor, an unknown type or unreachable data.
CColladaParametricControllerPtr createParametricController(const CColladaDatabase& database,
                                                           const u8* descriptor,
                                                           const IAnimationPackagePtr& package) {
  const res::view view = database.getView();
  // Name, type and data: a package's controller entries end there.
  if (!view.holds(descriptor, SParametricControllerDescriptor::kData + 4)) return nullptr;
  const s32 type = res::readS32(descriptor + SParametricControllerDescriptor::kType);
  const char* name = view.text(descriptor + SParametricControllerDescriptor::kName);
  u32 size = 0;
  // The size has to be known before the data reference is followed, so that the constructors can
  // read their fixed fields without further checks.
  switch (type) {
    case 0:
      size = SParametricLinearData::kSize;
      break;
    case 1:
      size = SParametricCyclicData::kSize;
      break;
    case 2:
    case 3:
      size = SParametricTriangulatedData::kSize;
      break;
    case 4:
    case 5:
      size = SParametricVolumeData::kSize;
      break;
    default:
      os::logf(ELL_ERROR, "parametric controller \"%s\" of type %d: no such type, not created", name ? name : "",
               type);
      return nullptr;
  }
  const u8* data = view.reference(descriptor + SParametricControllerDescriptor::kData, size);
  if (!data) {
    os::logf(ELL_ERROR, "parametric controller \"%s\": its data lie outside the document, not created",
             name ? name : "");
    return nullptr;
  }
  switch (type) {
    case 0:
      return new CColladaParametricControllerLinear(database, descriptor, data, package);
    case 1:
      return new CColladaParametricControllerCyclic(database, descriptor, data, package);
    case 2:
      return new CColladaParametricControllerPlanar(database, descriptor, data, package);
    case 3:
      return new CColladaParametricControllerSpherical(database, descriptor, data, package);
    case 4:
      return new CColladaParametricControllerVolume(database, descriptor, data, package);
    // Only type 5 gets here, because the first switch has already turned away unknown types.
    default:
      return new CColladaParametricControllerCylindrical(database, descriptor, data, package);
  }
}

}  // namespace orvane::collada
