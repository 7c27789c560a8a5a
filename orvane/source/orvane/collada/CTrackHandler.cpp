// The track-handler family: the channel records keys are read through, the
// key-time search, one handler per kind of channel with its key kernels, the
// selection of a channel's handler and the load-time check of a channel.
#include "orvane/collada/CTrackHandler.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <type_traits>
#include <utility>

#include "orvane/collada/CColladaMorphingMesh.h"
#include "orvane/collada/SCollada.h"
#include "orvane/core/quaternion.h"
#include "orvane/os.h"
#include "orvane/scene/CCameraSceneNode.h"
#include "orvane/scene/CNodeBindingsManager.h"
#include "orvane/scene/ISceneNode.h"
#include "orvane/video/CMaterial.h"
#include "orvane/video/textureMatrix.h"
#include "tbx/core/assert.h"

namespace orvane::collada {

namespace {

f32 readF(const u8* p) { return res::readF32(p); }

// A call the handler does not support: a programming error.
void unsupported() { TBX_ASSERT_MSG(false, "track handler operation not supported"); }

}  // namespace

// ---------------------------------------------------------------------------
// Channel records.

const u8* CChannelKeyReader::accessor(u32 sampler) const {
  // The sampler field is a count word followed by an offset word, and the offset counts from the
  // offset word itself. With the field at byte 100, an offset of 16 is read at 104 and leads to
  // 120. The index is not checked against the count here, so callers keep it below that.
  const u8* field = channel + SAnimationChannel::kSamplers;
  const u8* first = field + 4 + res::readS32(field + 4);
  return first + sampler * SChannelAccessor::kSize;
}

// Needs a key table, unlike the accessor and record methods. Readers built with a null table, as
// the selection and the layout checks do, must not reach this, sourceSize or getKey. The data
// offset again counts from its own field.
const u8* CChannelKeyReader::sourceData(u32 source) const {
  const u8* entry = keySources + source * SKeySource::kSize;
  return entry + SKeySource::kData + res::readS32(entry + SKeySource::kData);
}

// A size in bytes, not in keys. searchSampler and checkKeySources divide it by the width of the
// time type, and the two must go on agreeing on that division.
u32 CChannelKeyReader::sourceSize(u32 source) const {
  return res::read32(keySources + source * SKeySource::kSize + SKeySource::kByteSize);
}

const u8* CChannelKeyReader::encodingRecord() const { return follow(channel + SAnimationChannel::kEncoding); }
const u8* CChannelKeyReader::defaultRecord() const { return follow(channel + SAnimationChannel::kDefaultValue); }

// A channel without an encoding record holds plain floats, so the bare EKE_FLOAT stands in for the
// whole word. The word carries the encoding in its low four bits and flags such as EF_NO_W beside
// it, so callers mask it before comparing.
u32 CChannelKeyReader::getEncoding() const {
  const u8* encoding = encodingRecord();
  return encoding ? res::read32(encoding + SChannelEncoding::kWord) : EKE_FLOAT;
}

// Keys are records of kStride bytes with the value kByteOffset bytes into each. With a stride of
// 12 and an offset of 4, key 3 starts at byte 40 of the value source. Nothing is range-checked:
// the key must come from a search, whose key count checkKeySources has measured against the value
// data.
const u8* CChannelKeyReader::getKey(s32 key, u32 sampler) const {
  const u8* a = accessor(sampler);
  return sourceData(res::read32(a + SChannelAccessor::kValueSource)) +
         static_cast<ptrdiff_t>(key) * res::read16(a + SChannelAccessor::kStride) +
         res::read16(a + SChannelAccessor::kByteOffset);
}

// The second key is found by adding one stride to the first, which saves a second walk through the
// records. It is a real key only when `key` is not the last one, which the search grants by never
// answering "between" for the last key.
void CChannelKeyReader::getKeyPair(s32 key, u32 sampler, const u8** first, const u8** second) const {
  *first = getKey(key, sampler);
  *second = *first + res::read16(accessor(sampler) + SChannelAccessor::kStride);
}

// For channels whose layout names default components. checkChannelKeys refuses such a channel when
// the record is missing, so the assertion guards against a call from a kernel whose layout does
// not announce its use of defaults.
const u8* CChannelKeyReader::getDefaultValue() const {
  const u8* record = defaultRecord();
  TBX_ASSERT_MSG(record != nullptr, "channel without a default value");
  return follow(record + SChannelDefault::kData);
}

// ---------------------------------------------------------------------------
// Key search.

namespace {

// Copies the bytes instead of casting the pointer, because file data need not be aligned for T.
// The index is the caller's duty: the searches keep k between 0 and count - 1.
template <typename T>
T keyAt(const u8* times, s32 k) {
  T value;
  std::memcpy(&value, times + static_cast<size_t>(k) * sizeof(T), sizeof(T));
  return value;
}

// Frame keys compare in frames and convert to whole milliseconds through the
// frame length; millisecond keys compare and round as floats.
template <typename T>
constexpr bool kFrames = sizeof(T) < 4;

// The searched time is converted once, rather than each key it is compared with, so a search costs
// one division however many keys it visits. The result keeps its fraction: a time between two
// frames stays between them.
template <typename T>
f32 toKeyUnits(f32 time) {
  if constexpr (kFrames<T>) return time / kFrameMilliseconds;
  return time;
}

// Key times in whole milliseconds, rounded by adding a half and cutting. notExact and
// computeKeyFactor both use it, so "on the key" and "fraction past the key" are measured on the
// same scale.
template <typename T>
s32 keyMilliseconds(T value) {
  if constexpr (kFrames<T>)
    return static_cast<s32>(static_cast<f32>(static_cast<f64>(value) * static_cast<f64>(kFrameMilliseconds)) + 0.5f);
  // The detour through f32 keeps whole values exact up to 16777216. Beyond that, neighbouring
  // milliseconds can turn into the same number, one of the ways two keys come out equal in
  // computeKeyFactor.
  return static_cast<s32>(static_cast<f32>(value) + 0.5f);
}

template <typename T>
bool greater(T key, f32 x) {
  // A NaN time makes this false for whatever key is asked, so the searches walk to the right and
  // end on the last key with nothing to interpolate.
  return static_cast<f32>(key) > x;
}

// Whether the value at `time` lies after key k rather than on it.
template <typename T>
bool notExact(const u8* times, s32 last, s32 k, f32 time) {
  // The last key has no successor to blend with, so it is held for times after it as well. Callers
  // rely on this: whenever the answer is true, key k + 1 exists.
  if (k == last) return false;
  // A time outside the range of whole milliseconds (a clip's range from a
  // file can put it there) is no key's time.
  if (!(time > -2147483648.0f && time < 2147483648.0f)) return true;
  // The time is cut to whole milliseconds first, so a time within the millisecond that starts at a
  // key counts as on it. With a key at 40, a time of 40.9 is exact and 41.0 is not.
  return keyMilliseconds(keyAt<T>(times, k)) != static_cast<s32>(time);
}

// Finds the last key that is not after the time. Keys must be in ascending order; among equal keys
// the last one wins. For keys 0, 10, 20, 30 and time 15, the middle 2 (20) moves hi to 1, the
// middle 1 (10) moves lo to 2, and the loop ends with hi at 1.
template <typename T>
bool binarySearch(const u8* times, s32 count, f32 time, s32* key) {
  const s32 last = count - 1;
  // Without this, a count of 0 would give a last index of -1 and notExact would read a key that
  // does not exist.
  if (count < 2) {
    *key = 0;
    return false;
  }
  const f32 x = toKeyUnits<T>(time);
  // The range starts at 1, so key 0 is never compared and hi cannot fall below 0. A time before
  // the first key therefore answers key 0, and computeKeyFactor's clamp turns that into holding
  // the first key.
  s32 lo = 1;
  s32 hi = last;
  while (hi >= lo) {
    const s32 mid = (hi + lo) / 2;
    if (greater(keyAt<T>(times, mid), x))
      hi = mid - 1;
    else
      lo = mid + 1;
  }
  *key = hi;
  return notExact<T>(times, last, hi, time);
}

}  // namespace

// The same answer as binarySearch, reached in a few comparisons when playback moves on a little
// from `hint`. A true result means the time is not on the returned key. That includes a time
// before key 0, so it does not by itself prove that the time has passed the key.
template <typename T>
bool findKey(const u8* times, s32 count, f32 time, s32* key, s32 hint) {
  // No keys or one key: key 0, never between (nothing read without keys).
  if (count < 2) {
    *key = 0;
    return false;
  }
  const s32 last = count - 1;
  const f32 x = toKeyUnits<T>(time);
  // The hint is only a starting guess. It may be negative or come from a longer track, and
  // clamping makes the first read valid; a bad guess costs a binary search, not a wrong key.
  s32 c = std::clamp(hint, 0, last);
  // The time lies before the guessed key: step back once and let the test below decide whether
  // that was enough. At key 0 there is nowhere to go, and that test passes the case to the binary
  // search, which answers 0.
  if (greater(keyAt<T>(times, c), x) && c > 0) {
    --c;
  } else if (c < last && !greater(keyAt<T>(times, c + 1), x)) {
    // When the next key is the last and the time has reached it, the answer is known. Leaving here
    // also keeps the line below from reading key c + 2 past the end.
    if (c + 1 >= last) {
      *key = c + 1;
      return notExact<T>(times, last, c + 1, time);
    }
    // One or two steps forward. For keys 0, 10, 20, 30 and hint 0, time 15 steps to key 1; time 25
    // steps to key 2; time 35 also steps to key 2, fails the test below and is searched anew.
    c += (!greater(keyAt<T>(times, c + 2), x)) ? 2 : 1;
  }
  // The steps above look at most two keys ahead: unless the time lies in
  // [key c, key c + 1), with the next key after it, the answer is elsewhere
  // (at an exact key time the next key may be the one).
  if (c < last && (greater(keyAt<T>(times, c), x) || !greater(keyAt<T>(times, c + 1), x)))
    return binarySearch<T>(times, count, time, key);
  *key = c;
  return notExact<T>(times, last, c, time);
}

// Turns a time into what a sampler needs: a key, and a fraction toward the next one. True means
// that both keys must be read and blended; false means that `*key` alone is the value. On the
// early returns `*fraction` is not written, so callers start it at a value of their own.
template <typename T>
bool computeKeyFactor(const u8* times, s32 count, bool interpolated, f32 time, s32* key, f32* fraction, s32 hint) {
  const bool between = findKey<T>(times, count, time, key, hint);
  // Stepped channels leave here with the key at or before the time, which holds the value until
  // the next key is reached.
  if (!between || !interpolated) return false;
  // Both ends are taken in milliseconds because `time` is in milliseconds even when the keys are
  // frames. Key + 1 can be read, since findKey is never true on the last key.
  const s32 k0 = keyMilliseconds(keyAt<T>(times, *key));
  const s32 k1 = keyMilliseconds(keyAt<T>(times, *key + 1));
  // Distinct stored times can still round to the same millisecond, and the division below would
  // then be by zero. The found key is held instead.
  if (k0 == k1) return false;
  // With keys at 40 and 80 and time 50, the fraction is 10 / 40 = 0.25.
  f32 f = (time - static_cast<f32>(k0)) / static_cast<f32>(k1 - k0);
  // Below 0 happens for a time before the first key. Above 1 can happen because frame keys are
  // searched unrounded while the ends here are rounded. Clamping keeps blends from running past
  // either key.
  f = std::clamp(f, 0.0f, 1.0f);
  *fraction = f;
  // A fraction of 1 is the next key itself. Moving the key on lets the caller read one key and get
  // its exact value instead of a blend that may miss it by a rounding.
  if (f == 1.0f) {
    ++*key;
    return false;
  }
  // A fraction of 0 needs no second key either, so times before the first key end here with key 0
  // alone.
  return f != 0.0f;
}

// The templates are defined in this source file, so other sources can link only against the types
// listed here. The type also picks the unit of the key: u8 and u16 are frames, s32 is
// milliseconds.
template bool findKey<u8>(const u8*, s32, f32, s32*, s32);
template bool findKey<u16>(const u8*, s32, f32, s32*, s32);
template bool findKey<s32>(const u8*, s32, f32, s32*, s32);
template bool computeKeyFactor<u8>(const u8*, s32, bool, f32, s32*, f32*, s32);
template bool computeKeyFactor<u16>(const u8*, s32, bool, f32, s32*, f32*, s32);
template bool computeKeyFactor<s32>(const u8*, s32, bool, f32, s32*, f32*, s32);

namespace {

// The search of sampler `sampler` of the track by its time type; false and
// nothing written for a time type the load-time check refuses.
bool searchSampler(const STrack& track, u32 sampler, f32 time, s32* key, f32* fraction, s32 hint) {
  // The key count is not stored; it follows from the size of the time source and the width of its
  // type, and leftover bytes are dropped. Seven bytes of u16 times are three keys.
  const u8* a = track.accessor(sampler);
  const u32 source = res::read32(a + SChannelAccessor::kTimeSource);
  const u8* times = track.sourceData(source);
  const u32 bytes = track.sourceSize(source);
  // Zero marks a stepped sampler: the search still finds the key, but never reports "between".
  const bool interpolated = res::read32(a + SChannelAccessor::kInterpolation) != 0;
  switch (res::read32(a + SChannelAccessor::kTimeType)) {
    case 1:
      return computeKeyFactor<u8>(times, static_cast<s32>(bytes), interpolated, time, key, fraction, hint);
    case 3:
      return computeKeyFactor<u16>(times, static_cast<s32>(bytes / 2), interpolated, time, key, fraction, hint);
    case 4:
      return computeKeyFactor<s32>(times, static_cast<s32>(bytes / 4), interpolated, time, key, fraction, hint);
    default:
      // Key and fraction keep what the caller put in them, which is why each caller sets both to 0
      // before searching.
      TBX_ASSERT_MSG(false, "key times of an unknown type");
      return false;
  }
}

// For the handlers whose components all come from one sampler. The texture transform calls
// searchSampler itself, once for each of its samplers.
bool searchTrack(const STrack& track, f32 time, s32* key, f32* fraction, s32 hint) {
  return searchSampler(track, 0, time, key, fraction, hint);
}

}  // namespace

// One search per track and time, however many calls ask for the same moment. The cache remembers
// only the time, so it must belong to a single track: shared between two, it would answer the
// second with the first one's key.
bool findKeyCached(const STrack& track, f32 time, s32* key, f32* fraction, s32 hint) {
  STrackSampleCache* cache = track.cache;
  if (!cache || !cache->enabled) return searchTrack(track, time, key, fraction, hint);
  // An exact float comparison is meant here, as repeated calls within a frame pass the identical
  // time. A cache whose lastTime already equals the first time asked for is answered from its
  // stored fields without a search.
  if (time != cache->lastTime) {
    cache->lastTime = time;
    // The search may leave the fraction unwritten, so both start from the stored values and are
    // stored back as a pair.
    s32 found = cache->lastKey;
    f32 f = cache->fraction;
    const u32 type = res::read32(track.accessor(0) + SChannelAccessor::kTimeType);
    // With another time type the stored key, fraction and answer are kept, and the assertion in
    // searchSampler is not reached.
    if (type == 1 || type == 3 || type == 4) {
      cache->between = searchTrack(track, time, &found, &f, hint);
      cache->lastKey = found;
      cache->fraction = f;
    }
  }
  *key = cache->lastKey;
  *fraction = cache->fraction;
  // The stored answer covers a fresh search and a repeated time alike, so both callers in this
  // family treat the two cases the same way.
  return cache->between;
}

// Records are 24 bytes long with a whole start time at byte 8, in ascending order. For starts 0,
// 100, 200 and time 150 the loop ends with low at 2, and record 1 is returned. A time before the
// first start gives 0, and so does an empty table, so the caller checks the count before using the
// index.
u32 findSegment(const u8* records, u32 count, f32 time) {
  // The first record starting after the time; the one before it holds it.
  u32 low = 0;
  // The upper bound is exclusive: low can end at `count`, meaning that every record has started,
  // and the result is then the last record.
  u32 high = count;
  while (low < high) {
    // Written as a difference so that the sum of two large indices cannot wrap.
    const u32 middle = low + (high - low) / 2;
    if (static_cast<f32>(res::readS32(records + middle * 24u + 8)) <= time)
      low = middle + 1;
    else
      high = middle;
  }
  return low == 0 ? 0 : low - 1;
}

// ---------------------------------------------------------------------------
// Rotation blends.

namespace {

// Value i of a packed array of x, y, z, w floats, 16 bytes each. The copy makes the buffer's
// alignment irrelevant; storeQuat writes the same order back.
core::quaternion quatAt(const void* values, int i) {
  f32 c[4];
  std::memcpy(c, static_cast<const u8*>(values) + static_cast<size_t>(i) * 16, 16);
  return {c[0], c[1], c[2], c[3]};
}

void storeQuat(const core::quaternion& q, void* out) {
  const f32 c[4] = {q.X, q.Y, q.Z, q.W};
  std::memcpy(out, c, 16);
}

}  // namespace

// A weighted average of rotations, folded in one value at a time: each step turns toward value i
// by that weight's share of the weights so far. Weights 1, 1, 2 give steps of 1/2 and then 2/4, so
// they need not add up to 1. With one value the result is that value, whatever its weight.
void blendQuaternions(const void* values, const f32* weights, int count, void* out) {
  // Nothing is written for an empty blend, so `out` keeps its previous content, unlike
  // composeQuaternions and the float sums, which write a result for no values.
  if (count <= 0) return;
  core::quaternion acc = quatAt(values, 0);
  f32 total = weights[0];
  for (int i = 1; i < count; ++i) {
    total += weights[i];
    // A zero running total would divide by zero: the step leaves acc as it is.
    if (total == 0.0f) continue;
    acc = core::quaternion::slerp(acc, quatAt(values, i), weights[i] / total);
  }
  // Written after the last value is read, so `out` may be the memory of one of the values.
  storeQuat(acc, out);
}

// Stacks rotations instead of averaging them. Each weight scales the angle of its own rotation and
// the results are multiplied in the order given. Quaternion products do not commute, so reordering
// the layers changes the pose. With no values the default quaternion is stored, the same one the
// rotation handler calls neutral.
void composeQuaternions(const void* values, const f32* weights, int count, void* out) {
  core::quaternion acc;
  for (int i = 0; i < count; ++i) {
    const core::quaternion q = quatAt(values, i);
    // A full weight skips the angle scaling, which spares its work and its rounding for the common
    // layer.
    acc = acc * (weights[i] == 1.0f ? q : q.scaleAngle(weights[i]));
  }
  storeQuat(acc, out);
}

// Two values give q0 * conj(q1); four give q0 * conj(q1) * q2 * conj(q3), from left to right. For
// unit quaternions the conjugate is the inverse, so two equal rotations leave no rotation.
void diffQuaternions(const void* values, int count, char mode, void* out) {
  TBX_ASSERT_MSG((count == 2 || count == 4) && mode == 'U', "quaternion difference of %d values, mode %c", count,
                 mode);
  core::quaternion r = quatAt(values, 0) * quatAt(values, 1).getConjugate();
  if (count == 4) {
    const core::quaternion s = r * quatAt(values, 2);
    r = s * quatAt(values, 3).getConjugate();
  }
  storeQuat(r, out);
}

// ---------------------------------------------------------------------------
// Handler base.

int getTrackComponentSize(int type) {
  // The type numbers group by width. The handlers here use 0 (bytes), 4 (32-bit integer) and 6
  // (float). An unknown type has size 0 and would give its handler an m_valueSize of 0.
  switch (type) {
    case 0:
    case 1:
      return 1;
    case 2:
    case 3:
      return 2;
    case 4:
    case 5:
    case 6:
      return 4;
    case 7:
    case 8:
    case 9:
      return 8;
    default:
      return 0;
  }
}

// The operations below assert unless a handler overrides them. Those that return an int also give
// 0, the same answer as an apply that has nothing to report.
void ITrackHandler::subtract(const void*, int, void*) const { unsupported(); }
void ITrackHandler::subtractMasked(const void*, int, u8, void*) const { unsupported(); }
int ITrackHandler::blendAndApply(const void*, const f32*, int, void*, const STrackTargetBinding*) const {
  unsupported();
  return 0;
}
int ITrackHandler::blendAdditiveAndApply(const void*, const f32*, int, void*, const STrackTargetBinding*) const {
  unsupported();
  return 0;
}
void ITrackHandler::unsupportedOperation(u32, u32, u32, u32) const { unsupported(); }
// The fallback decodes straight into `target`, which suits targets that are the value's own bytes.
// A handler whose target is an object has to override this and go through a setter.
int ITrackHandler::applyKeyValue(const STrack& track, int key, void* target, const STrackTargetBinding*) const {
  getKeyValue(track, key, target);
  return 0;
}
// Same assumption as applyKeyValue above: the blended value lands directly in the target's memory,
// and the binding is ignored.
int ITrackHandler::applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction, void* target,
                                         const STrackTargetBinding*) const {
  interpolateKeys(track, key, next, fraction, target);
  return 0;
}
int ITrackHandler::sampleAndApplyWithHint(const STrack&, f32, void*, const STrackTargetBinding*, int*, bool) const {
  unsupported();
  return 0;
}
int ITrackHandler::sampleAndApply(const STrack&, f32, void*, const STrackTargetBinding*, bool) const {
  unsupported();
  return 0;
}

// The value size is kept in one byte and follows from the type and count: five floats are 20
// bytes. Raw copies and neutral values use it as their length, so the type and count must describe
// what the handler's kernel really writes.
CTrackHandler::CTrackHandler(int componentType, u8 componentCount, SKeyLayout layout)
    : m_componentType(componentType),
      m_componentCount(componentCount),
      m_valueSize(static_cast<u8>(componentCount * getTrackComponentSize(componentType))),
      m_layout(layout) {}

void CTrackHandler::readTargetValue(const void* target, void* out) const { std::memcpy(out, target, m_valueSize); }

// Second value minus first, expressed as a weighted sum so that the handler's own additive blend
// does the arithmetic. For floats, the pair 3 and 5 gives 2. Handlers whose additive blend is not
// a sum need their own version, as the rotations have.
void CTrackHandler::getDelta(void* pair, void* out) const {
  const f32 weights[2] = {-1.0f, 1.0f};
  blendAdditive(pair, weights, 2, out);
}

// The hint is both input and output: the caller keeps one per playing track and passes it again
// next time. This path does not touch the track's cache, so several players can sample one track
// at different times.
void CTrackHandler::sampleWithHint(const STrack& track, f32 time, void* out, int* hint, bool interpolate) const {
  s32 key = 0;
  f32 fraction = 0.0f;
  // With `interpolate` false the search still runs, and the value of the key it ends on is read
  // unblended.
  if (searchTrack(track, time, &key, &fraction, *hint) && interpolate)
    interpolateKeys(track, key, key + 1, fraction, out);
  else
    getKeyValue(track, key, out);
  *hint = key;
}

void CTrackHandler::sample(const STrack& track, f32 time, void* out, bool interpolate) const {
  s32 key = 0;
  f32 fraction = 0.0f;
  // The last key found is a good guess for the next time. A hint left over from an unused cache
  // does no harm, because findKey clamps and verifies it.
  const s32 hint = track.cache ? track.cache->lastKey : 0;
  if (findKeyCached(track, time, &key, &fraction, hint) && interpolate)
    interpolateKeys(track, key, key + 1, fraction, out);
  else
    getKeyValue(track, key, out);
}

// sampleWithHint with the value sent to the target instead of a buffer. The returned number is the
// handler's applied result, which the material handlers use to report whether the parameter took
// the value.
int CTrackHandler::sampleAndApplyWithHint(const STrack& track, f32 time, void* target,
                                          const STrackTargetBinding* binding, int* hint, bool interpolate) const {
  s32 key = 0;
  f32 fraction = 0.0f;
  int result;
  if (searchTrack(track, time, &key, &fraction, *hint) && interpolate)
    result = applyInterpolatedKeys(track, key, key + 1, fraction, target, binding);
  else
    result = applyKeyValue(track, key, target, binding);
  *hint = key;
  return result;
}

// sample with the value sent to the target. It shares the cache with sample, so sampling and
// applying a track at the same time searches once.
int CTrackHandler::sampleAndApply(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                                  bool interpolate) const {
  s32 key = 0;
  f32 fraction = 0.0f;
  const s32 hint = track.cache ? track.cache->lastKey : 0;
  if (findKeyCached(track, time, &key, &fraction, hint) && interpolate)
    return applyInterpolatedKeys(track, key, key + 1, fraction, target, binding);
  return applyKeyValue(track, key, target, binding);
}

// ---------------------------------------------------------------------------
// Key kernels.

namespace {

// Indexed by the encoding number: 0 is 8-bit, 1 is 16-bit, 2 is 24-bit and 3 is float.
// getTrackHandler depends on the same numbering when it turns an encoding into a member.
constexpr int kStoredBytes[4] = {1, 2, 3, 4};

// The stored integer (or float) of component c of a key of encoding E.
template <u32 E>
f32 rawComponent(const u8* key, int c) {
  // The 8- and 16-bit forms are signed while the 24-bit form below is unsigned, so the same scale
  // and offset cannot serve both kinds.
  if constexpr (E == EKE_INT8) return static_cast<f32>(static_cast<s8>(key[c]));
  if constexpr (E == EKE_INT16) return static_cast<f32>(static_cast<s16>(res::read16(key + 2 * c)));
  // Three bytes, low byte first: 1, 2, 0 is 513. The largest value, 16777215, still fits an f32
  // exactly.
  if constexpr (E == EKE_UINT24) {
    const u8* p = key + 3 * c;
    return static_cast<f32>(static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16);
  }
  return readF(key + 4 * c);
}

// Decodes keys of encoding E with the channel's scale and offset vectors.
template <u32 E>
struct SKeyDequantizer {
  // Both stay null for float keys, which are read as they are and never look at them.
  const u8* scale = nullptr;
  const u8* offset = nullptr;

  explicit SKeyDequantizer(const CChannelKeyReader& reader) {
    if constexpr (E != EKE_FLOAT) {
      // Followed without a null test: checkChannelKeys refuses a quantized layout that has no
      // encoding record, or whose vectors leave the file.
      const u8* encoding = reader.encodingRecord();
      scale = CChannelKeyReader::follow(encoding + SChannelEncoding::kScale);
      offset = CChannelKeyReader::follow(encoding + SChannelEncoding::kOffset);
    }
  }
  // Component c of a key, scaled by entry s of the vectors.
  f32 component(const u8* key, int c, int s) const {
    // A quantized component is raw * scale + offset: raw 100 with scale 0.01 and offset -0.5 gives
    // 0.5. `c` picks the place in the key and `s` the entry of the vectors. They differ in meaning
    // for one-component keys, whose vectors hold a single entry whichever axis is driven.
    if constexpr (E == EKE_FLOAT) return readF(key + 4 * c);
    return rawComponent<E>(key, c) * readF(scale + 4 * s) + readF(offset + 4 * s);
  }
  // A rotation stored as x, y, z; w rebuilt (its sign the lowest bit of the
  // stored z for quantized keys).
  core::quaternion compressedQuaternion(const u8* key) const {
    // The missing component follows from unit length: x = 0.6 with y and z at 0 gives w = sqrt(1 -
    // 0.36) = 0.8. Float keys carry no sign bit, so their w is never negative; that loses nothing
    // if they were stored with that sign, as q and -q are the same rotation.
    const f32 x = component(key, 0, 0);
    const f32 y = component(key, 1, 1);
    f32 z;
    bool negative = false;
    if constexpr (E == EKE_FLOAT) {
      z = readF(key + 8);
    } else {
      // The third component begins two component widths into the key, and its first byte is the
      // lowest, so this is bit 0 of the stored z.
      negative = (key[kStoredBytes[E] * 2] & 1) != 0;
      f32 q;
      // The sign bit is cleared before scaling so that it does not leak into z. A stored byte of
      // 21 means a negative w and a z of 20. The wider encodings do the same on their low byte.
      if constexpr (E == EKE_INT8) q = static_cast<f32>(static_cast<s8>(key[2] & 0xFE));
      if constexpr (E == EKE_INT16) q = static_cast<f32>(static_cast<s16>(res::read16(key + 4) & 0xFFFE));
      if constexpr (E == EKE_UINT24)
        q = static_cast<f32>((static_cast<u32>(key[6]) | static_cast<u32>(key[7]) << 8 |
                              static_cast<u32>(key[8]) << 16) & 0xFFFFFEu);
      // Entry 2 of the vectors, at byte 8. The scaling is repeated here because component() would
      // read the raw value with the sign bit still in it.
      z = q * readF(scale + 8) + readF(offset + 8);
    }
    // Keys a rounding error off unit length have a negative radicand: w 0.
    const f32 s = 1.0f - (x * x + y * y + z * z);
    f32 w = s > 0.0f ? std::sqrt(s) : 0.0f;
    if (negative) w = -w;
    return {x, y, z, w};
  }
};

template <typename T>
void store(void* out, int index, T value) {
  std::memcpy(static_cast<u8*>(out) + index * sizeof(T), &value, sizeof(T));
}

// Whole vectors of N components (patterns 1 and 2).
template <u32 E, int N>
struct KWhole {
  // Key bytes, scaled components, default components and bytes per default element. Three 16-bit
  // components are 6 bytes with 3 scaled. checkChannelKeys measures the file against these numbers
  // alone, so they must cover every byte that key and between read.
  static constexpr SKeyLayout layout{static_cast<u8>(N * kStoredBytes[E]), static_cast<u8>(E == EKE_FLOAT ? 0 : N),
                                     0, 4};
  static void key(const STrack& t, int k, void* out) {
    const SKeyDequantizer<E> d(t);
    const u8* p = t.getKey(k);
    for (int c = 0; c < N; ++c) store(out, c, d.component(p, c, c));
  }
  static void between(const STrack& t, int k, int next, f32 f, void* out) {
    // getKeyPair takes the second key one stride after the first, so another `next` would be
    // silently ignored.
    TBX_ASSERT(next == k + 1);
    const SKeyDequantizer<E> d(t);
    const u8* a;
    const u8* b;
    t.getKeyPair(k, 0, &a, &b);
    // A two-weight sum, with both keys decoded first: 10 and 20 at fraction 0.25 give 7.5 + 5 =
    // 12.5. The one-component kernels use (b - a) * f + a instead, which can differ from this in
    // the last bit.
    const f32 w0 = 1.0f - f;
    for (int c = 0; c < N; ++c) {
      f32 acc = 0.0f;
      acc += w0 * d.component(a, c, c);
      acc += f * d.component(b, c, c);
      store(out, c, acc);
    }
  }
};

// Copies n elements out of the default record. The load-time check demands at least as many
// components as the layout declares, which is what makes this length valid.
void copyDefaults(const STrack& t, int n, int elementBytes, void* out) {
  std::memcpy(out, t.getDefaultValue(), static_cast<size_t>(n * elementBytes));
}

// One driven component C of an N-float vector, the others default
// (patterns 3 and 4).
template <u32 E, int N, int C>
struct KOne {
  static constexpr SKeyLayout layout{static_cast<u8>(kStoredBytes[E]), static_cast<u8>(E == EKE_FLOAT ? 0 : 1), N,
                                     4};
  // The defaults go in first and the driven component overwrites its place. In the other order the
  // default would replace the animated value.
  static void key(const STrack& t, int k, void* out) {
    copyDefaults(t, N, 4, out);
    store(out, C, SKeyDequantizer<E>(t).component(t.getKey(k), 0, 0));
  }
  // The undriven components come from the defaults at each sample, so whatever the caller had in
  // `out` is replaced in full.
  static void between(const STrack& t, int k, int next, f32 f, void* out) {
    copyDefaults(t, N, 4, out);
    const SKeyDequantizer<E> d(t);
    const f32 a = d.component(t.getKey(k), 0, 0);
    const f32 b = d.component(t.getKey(next), 0, 0);
    store(out, C, (b - a) * f + a);
  }
};

// Rotations (pattern 5): three stored components with w rebuilt, or four.
template <u32 E, bool NoW>
struct KQuat {
  // Without w the key and the scale vectors have three entries, with it four. In 16-bit form that
  // is 6 or 8 bytes a key.
  static constexpr SKeyLayout layout{static_cast<u8>((NoW ? 3 : 4) * kStoredBytes[E]),
                                     static_cast<u8>(E == EKE_FLOAT ? 0 : (NoW ? 3 : 4)), 0, 4};
  static core::quaternion decode(const SKeyDequantizer<E>& d, const u8* p) {
    if constexpr (NoW) return d.compressedQuaternion(p);
    return {d.component(p, 0, 0), d.component(p, 1, 1), d.component(p, 2, 2), d.component(p, 3, 3)};
  }
  static void key(const STrack& t, int k, void* out) { storeQuat(decode(SKeyDequantizer<E>(t), t.getKey(k)), out); }
  // Decoding comes before blending because a rebuilt w cannot be interpolated in stored form. The
  // weights 1 - f and f make blendQuaternions take a single slerp step of size f, so the turn
  // between the keys is even.
  static void between(const STrack& t, int k, int next, f32 f, void* out) {
    TBX_ASSERT(next == k + 1);
    const SKeyDequantizer<E> d(t);
    const u8* a;
    const u8* b;
    t.getKeyPair(k, 0, &a, &b);
    f32 values[8];
    storeQuat(decode(d, a), values);
    storeQuat(decode(d, b), values + 4);
    const f32 weights[2] = {1.0f - f, f};
    blendQuaternions(values, weights, 2, out);
  }
};

// An angle about the default axis (pattern 6); the axis is used as stored.
template <u32 E>
struct KAngle {
  // The three default components are the axis, so a channel without a default value is refused for
  // this kernel.
  static constexpr SKeyLayout layout{static_cast<u8>(kStoredBytes[E]), static_cast<u8>(E == EKE_FLOAT ? 0 : 1), 3, 4};
  // The usual half-angle form, with the angle in radians: a half turn about (0, 0, 1) gives z = 1
  // and w close to 0. A unit axis is needed for a unit quaternion.
  static void rotation(const STrack& t, f32 angle, void* out) {
    const u8* axis = t.getDefaultValue();
    const f32 s = std::sin(angle / 2.0f);
    storeQuat({readF(axis) * s, readF(axis + 4) * s, readF(axis + 8) * s, std::cos(angle / 2.0f)}, out);
  }
  static void key(const STrack& t, int k, void* out) {
    rotation(t, SKeyDequantizer<E>(t).component(t.getKey(k), 0, 0), out);
  }
  // The angles are blended before the rotation is built. Keys of 0 and a full turn therefore sweep
  // the whole circle, where a blend of the two finished quaternions would hardly move.
  static void between(const STrack& t, int k, int next, f32 f, void* out) {
    const SKeyDequantizer<E> d(t);
    const f32 a = d.component(t.getKey(k), 0, 0);
    const f32 b = d.component(t.getKey(next), 0, 0);
    rotation(t, (b - a) * f + a, out);
  }
};

// Whole byte colours of N bytes (pattern 7).
template <int N>
struct KBytes {
  // Bytes are used as stored, so no scale vectors are asked for, whatever the channel's encoding
  // record says.
  static constexpr SKeyLayout layout{N, 0, 0, 1};
  static void key(const STrack& t, int k, void* out) { std::memcpy(out, t.getKey(k), N); }
  static void between(const STrack& t, int k, int next, f32 f, void* out) {
    TBX_ASSERT(next == k + 1);
    const u8* a;
    const u8* b;
    t.getKeyPair(k, 0, &a, &b);
    // Each channel is cut, not rounded, to a byte: 10 and 21 at fraction 0.5 sum to 15.5 and give
    // 15.
    for (int c = 0; c < N; ++c) {
      f32 acc = 0.0f;
      acc += static_cast<f32>(a[c]) * (1.0f - f);
      acc += static_cast<f32>(b[c]) * f;
      static_cast<u8*>(out)[c] = static_cast<u8>(static_cast<s32>(acc));
    }
  }
};

// One channel C of a 4-byte colour, the others default (pattern 8).
template <int C>
struct KByteChannel {
  // One stored byte and four default bytes. The element size of 1 is what makes the load-time
  // check measure the default as four bytes rather than four floats.
  static constexpr SKeyLayout layout{1, 0, 4, 1};
  static void key(const STrack& t, int k, void* out) {
    copyDefaults(t, 4, 1, out);
    static_cast<u8*>(out)[C] = *t.getKey(k);
  }
  static void between(const STrack& t, int k, int next, f32 f, void* out) {
    copyDefaults(t, 4, 1, out);
    // Signed integers, so that a falling channel has a negative difference: from 200 to 100 at
    // fraction 0.25 is -25 + 200 = 175.
    const s32 a = *t.getKey(k);
    const s32 b = *t.getKey(next);
    static_cast<u8*>(out)[C] = static_cast<u8>(static_cast<s32>(static_cast<f32>(b - a) * f + static_cast<f32>(a)));
  }
};

// What a handler's values go to.
enum class ETarget {
  Rotation,     // scene node
  Position,     // scene node
  Scale,        // scene node
  CameraFov,    // camera
  CameraOrtho,  // camera: half height of the orthographic view
  CameraNear,
  CameraFar,
  MorphWeight,  // morphing mesh, weight `index`
  RecordColor,  // four floats at byte 20 of a record
  RecordFloat36,
  RecordFloat76,
  RecordFloat84,
  Memory,    // the value's bytes at the target address
  Material,  // material parameter `parameterId`, element 0
  Binding,   // node-binding anchor `index`
};

// Component c of value i of `values` (N components of T each).
template <typename T, int N>
T componentOf(const void* values, int i, int c) {
  // Values are packed without gaps: for three components, component 2 of value 1 is element 5, at
  // byte 20 for floats.
  T v;
  std::memcpy(&v, static_cast<const u8*>(values) + (static_cast<size_t>(i) * N + c) * sizeof(T), sizeof(T));
  return v;
}

using f32x2 = f32 __attribute__((vector_size(8)));
using f64x2 = f64 __attribute__((vector_size(16)));

// One step of a float sum: computed in double, stored as float.
inline f32 addStep(f32 acc, f64 term) { return static_cast<f32>(static_cast<f64>(acc) + term); }

// The low byte of a float sum cut toward zero to a 32-bit integer; a sum
// outside that range (or NaN) has no integer and gives 0, like the
// conversion's "integer indefinite" value.
inline u8 lowByteTowardZero(f32 sum) {
  // The lower bound rounds to -2147483648 as a float, so that value also leaves here. Its low byte
  // is 0 anyway, so the result is the same.
  if (!(sum > -2147483649.0f && sum < 2147483648.0f)) return 0;
  // Only the low byte survives, so sums wrap instead of saturating: 300 gives 44 and -1.5 gives
  // 255. Colour differences rely on this to undo themselves when they are added back.
  return static_cast<u8>(static_cast<u32>(static_cast<s32>(sum)) & 0xFFu);
}

// Stores component `c` of a result of element type T from a float sum: float
// components as they are, integer ones (colour bytes, visibility) cut toward
// zero, bytes keeping the low byte.
template <typename T>
T fromSum(f32 sum) {
  // The three tests are resolved at compile time; a handler's T decides which return remains.
  if constexpr (std::is_same_v<T, f32>) return sum;
  if constexpr (std::is_same_v<T, u8>) return lowByteTowardZero(sum);
  if constexpr (std::is_same_v<T, s32>) {
    // The conversion is undefined outside the range of s32, so the test must come first. The
    // constant is the smallest s32, which is also the right answer for that exact sum.
    if (!(sum > -2147483649.0f && sum < 2147483648.0f)) return static_cast<s32>(0x80000000u);
    return static_cast<s32>(sum);
  }
}

// The weighted sum of `count` values of N components of T. Count 1 is the
// value itself, its weight ignored; count 0 (or less) all zeros. With
// `singlePrecision` each product and sum is a float step (the hand-over
// blends of the float members of materials, morph weights and bindings);
// otherwise every step is computed in double and rounded when stored.
template <typename T, int N, bool singlePrecision = false>
[[gnu::always_inline]] inline void weightedSum(const void* values, const f32* weights, int count, void* out) {
  // A single layer passes through unchanged, so integers and bytes avoid the trip through float.
  // memmove allows `out` to be the value itself.
  if (count == 1) {
    std::memmove(out, values, sizeof(T) * N);
    return;
  }
  if constexpr (std::is_same_v<T, f32> && !singlePrecision) {
    // Two layers, the blenders' common case, without the loop over values.
    if (count == 2) {
      const auto* v = static_cast<const f32*>(values);
      const f32 w0 = weights[0];
      const f64 w1 = weights[1];
      // The first product is exact in double: rounding it once is the float
      // product. The components go two at a time through packed float and
      // double lanes (the same roundings as one at a time, a third of the
      // conversions). `out` may be one of the values: all are read first.
      const auto pair = [&](int c) {
        f32x2 a, b;
        std::memcpy(&a, v + c, sizeof(a));
        std::memcpy(&b, v + N + c, sizeof(b));
        const f64x2 sum = __builtin_convertvector(a * w0, f64x2) + __builtin_convertvector(b, f64x2) * w1;
        return __builtin_convertvector(sum, f32x2);
      };
      // Serves the last component of an odd count, with the same mix of a float first product and
      // a double second one as the pairs.
      const auto single = [&](int c) {
        return static_cast<f32>(static_cast<f64>(v[c] * w0) + v[N + c] * w1);
      };
      // The pack P unrolls the pairs at compile time. Five components become pairs at 0 and 2 plus
      // a single at 4. The lambda's name hides the free function `store` within this block.
      const auto store = [&]<int... P>(std::integer_sequence<int, P...>) {
        // The extra element keeps the array legal for one component, which has no pairs. The
        // initializer computes every pair before the first memcpy below writes to `out`.
        [[maybe_unused]] const f32x2 pairs[sizeof...(P) + 1] = {pair(2 * P)...};
        [[maybe_unused]] f32 last = 0.0f;
        // Read before the pairs are stored, for the same reason: `out` may overlay the values.
        if constexpr (N % 2 != 0) last = single(N - 1);
        ((std::memcpy(static_cast<f32*>(out) + 2 * P, &pairs[P], sizeof(f32x2))), ...);
        if constexpr (N % 2 != 0) static_cast<f32*>(out)[N - 1] = last;
      };
      store(std::make_integer_sequence<int, N / 2>());
      return;
    }
  }
  // The result is built apart from `out`, as later components still have to be read from values
  // that `out` may cover. With a count of 0 the inner loop never runs and zeros are stored.
  T result[N];
  for (int c = 0; c < N; ++c) {
    f32 acc = 0.0f;
    for (int i = 0; i < count; ++i) {
      const f32 v = static_cast<f32>(componentOf<T, N>(values, i, c));
      if constexpr (singlePrecision)
        acc += v * weights[i];
      else
        acc = addStep(acc, static_cast<f64>(v) * static_cast<f64>(weights[i]));
    }
    result[c] = fromSum<T>(acc);
  }
  std::memcpy(out, result, sizeof(result));
}

// a - b of one component: a float step, or bytes modulo 256.
template <typename T>
T difference(T a, T b) {
  // Bytes wrap: 5 - 10 is 251, and adding 251 to 10 in a later sum gives 261, whose low byte is 5
  // again.
  if constexpr (std::is_same_v<T, f32>) return static_cast<f32>(static_cast<f64>(a) - static_cast<f64>(b));
  return static_cast<T>(a - b);
}
// (a - b) + (c - d) of one component.
template <typename T>
T twoDifferences(T a, T b, T c, T d) {
  // Both float differences are taken in double and rounded once at the end, so subtracting two
  // pairs costs no more rounding than one.
  if constexpr (std::is_same_v<T, f32>)
    return static_cast<f32>((static_cast<f64>(a) - static_cast<f64>(b)) + (static_cast<f64>(c) - static_cast<f64>(d)));
  return static_cast<T>(static_cast<T>(a - b) + static_cast<T>(c - d));
}

// The material's parameter `parameterId`, element 0, from N floats or a
// colour; the setter's answer whether the parameter took the value.
template <typename T, int N>
int setMaterialValue(video::CMaterial& material, u16 id, const void* value) {
  if constexpr (std::is_same_v<T, u8>) {
    // The array starts as opaque black, so a three-byte colour reaches the material with alpha 255
    // and a four-byte one replaces it.
    u8 bytes[4] = {0, 0, 0, 255};
    std::memcpy(bytes, value, N);
    u32 rgba;
    std::memcpy(&rgba, bytes, 4);
    // SColor keeps red, green, blue, alpha in memory order.
    return material.setParameterConverted(id, 0, video::SColor(rgba));
  } else {
    f32 v[4] = {};
    std::memcpy(v, value, sizeof(f32) * N);
    // The number of components picks the vector type and with it the setter's overload. Its answer
    // is passed up through applyValue to the caller of the blend or sample.
    if constexpr (N == 1) return material.setParameterConverted(id, 0, v[0]);
    if constexpr (N == 2) return material.setParameterConverted(id, 0, core::vector2df(v[0], v[1]));
    if constexpr (N == 3) return material.setParameterConverted(id, 0, core::vector3df(v[0], v[1], v[2]));
    if constexpr (N == 4) return material.setParameterConverted(id, 0, core::vector4df(v[0], v[1], v[2], v[3]));
  }
}

f32 floatAt(const void* p) {
  f32 v;
  std::memcpy(&v, p, 4);
  return v;
}

// A handler of the family: its kernels, value description, target category
// and target. Values of `Count` components of type T (floats, colour bytes,
// the visibility integer) blend, difference and reach their target by the
// rules of their value type; the target decides what applying writes.
// `Tag` tells apart handlers that share everything else.
template <typename Kernel, int Type, int Count, int Category, ETarget Target, int Tag = 0>
class TTrackHandler : public CTrackHandler {
 public:
  using T = std::conditional_t<Type == 6, f32, std::conditional_t<Type == 4, s32, u8>>;
  static constexpr bool kBytes = std::is_same_v<T, u8>;
  // The float members whose blend-and-apply sums in single precision.
  static constexpr bool kSingleHandOver =
      Target == ETarget::MorphWeight || Target == ETarget::Binding || (Target == ETarget::Material && Count == 1);

  TTrackHandler() : CTrackHandler(Type, Count, Kernel::layout) {}

  // All bytes zero is the neutral element of a weighted sum. That holds for scales too, since
  // additive layers carry differences here and not factors.
  void getNeutralValue(void* out) const override { std::memset(out, 0, m_valueSize); }
  // Called once a track by the blenders: the two-layer path starts a cache
  // line, wherever the linker puts the rest (placed 16 bytes into a line it
  // took an eighth longer).
  [[gnu::aligned(64)]] void blend(const void* values, const f32* weights, int count,
                                  void* out) const override {
    weightedSum<T, Count>(values, weights, count, out);
  }
  // The same sum as blend: for these values the two differ only in the weights the caller passes.
  // The rotation handlers are where the two operations part.
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override {
    weightedSum<T, Count>(values, weights, count, out);
  }
  // Two values give v0 - v1; four give (v0 - v1) + (v2 - v3). Floats take the first form for a
  // count other than 4.
  void subtract(const void* values, int count, void* out) const override {
    TBX_ASSERT_MSG(!kBytes || count == 2 || count == 4, "difference of %d colours", count);
    T result[Count];
    for (int c = 0; c < Count; ++c) {
      const auto v = [values, c](int i) { return componentOf<T, Count>(values, i, c); };
      result[c] = count == 4 ? twoDifferences(v(0), v(1), v(2), v(3)) : difference(v(0), v(1));
    }
    std::memcpy(out, result, sizeof(result));
  }
  // Two bits of `modes` per component, lowest first: 0 copies, 1 takes the difference, 2 and 3
  // leave `out` alone. The byte 0x24 copies components 0 and 3, subtracts component 1 and keeps
  // component 2.
  void subtractMasked(const void* values, int count, u8 modes, void* out) const override {
    TBX_ASSERT_MSG(!kBytes || count == 2 || count == 4, "masked difference of %d colours", count);
    for (int c = 0; c < Count; ++c) {
      // The byte has room for four components; a fifth falls back to mode 0 and is copied.
      const u32 mode = c < 4 ? (modes >> (2 * c)) & 3u : 0u;
      if (mode >= 2) continue;  // the caller's component stays
      const auto v = [values, c](int i) { return componentOf<T, Count>(values, i, c); };
      T r;
      // With four values the second pair is the base: copying takes value 2, and the difference
      // adds v2 - v3 to v0 - v1. With two values there is only the first pair.
      if (mode == 0)
        r = count == 2 ? v(0) : v(2);
      else
        r = count == 2 ? difference(v(0), v(1)) : twoDifferences(v(2), v(3), v(0), v(1));
      std::memcpy(static_cast<u8*>(out) + c * sizeof(T), &r, sizeof(T));
    }
  }
  // Second minus first. For colour bytes the sum wraps: from 10 to 5 gives -5, stored as 251,
  // which brings 10 back to 5 when added at full weight.
  void getDelta(void* pair, void* out) const override {
    const f32 weights[2] = {-1.0f, 1.0f};
    weightedSum<T, Count>(pair, weights, 2, out);
  }
  int blendAndApply(const void* values, const f32* weights, int count, void* target,
                    const STrackTargetBinding* binding) const override {
    // Room for the largest value of the family, five floats in 20 bytes. A handler with more than
    // eight four-byte components would overrun this buffer and its twins below.
    u8 value[32];
    if constexpr (kSingleHandOver)
      weightedSum<T, Count, true>(values, weights, count, value);
    else
      weightedSum<T, Count>(values, weights, count, value);
    return applyValue(value, target, binding);
  }
  // Goes through the virtual blendAndApply. The rotation class overrides both, because its
  // additive form is not this sum.
  int blendAdditiveAndApply(const void* values, const f32* weights, int count, void* target,
                            const STrackTargetBinding* binding) const override {
    return blendAndApply(values, weights, count, target, binding);
  }
  void getKeyValue(const STrack& track, int key, void* out) const override { Kernel::key(track, key, out); }
  void interpolateKeys(const STrack& track, int key, int next, f32 fraction, void* out) const override {
    Kernel::between(track, key, next, fraction, out);
  }
  // Decodes into a buffer and lets applyValue reach the target, since for most targets the value
  // has to pass through a setter.
  int applyKeyValue(const STrack& track, int key, void* target, const STrackTargetBinding* binding) const override {
    u8 value[32];
    Kernel::key(track, key, value);
    return applyValue(value, target, binding);
  }
  int applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction, void* target,
                            const STrackTargetBinding* binding) const override {
    u8 value[32];
    Kernel::between(track, key, next, fraction, value);
    return applyValue(value, target, binding);
  }

  // The one place where a value meets its target. `target` arrives as void*, so the caller must
  // have converted it to exactly the class named in the branch; no base-class adjustment happens
  // here. The binding is read for morph weights, materials and anchors and may be null for the
  // rest. Targets other than materials answer 0.
  int applyValue(const void* value, void* target, const STrackTargetBinding* binding) const override {
    if constexpr (Target == ETarget::Rotation) {
      static_cast<scene::ISceneNode*>(target)->setRotation(quatAt(value, 0));
    } else if constexpr (Target == ETarget::Position || Target == ETarget::Scale) {
      const core::vector3df v(floatAt(value), floatAt(static_cast<const u8*>(value) + 4),
                              floatAt(static_cast<const u8*>(value) + 8));
      auto* node = static_cast<scene::ISceneNode*>(target);
      if constexpr (Target == ETarget::Position)
        node->setPosition(v);
      else
        node->setScale(v);
    } else if constexpr (Target == ETarget::CameraFov) {
      static_cast<scene::CCameraSceneNode*>(target)->setFOV(floatAt(value));
    } else if constexpr (Target == ETarget::CameraOrtho) {
      static_cast<scene::CCameraSceneNode*>(target)->setOrthoHalfHeight(floatAt(value));
    } else if constexpr (Target == ETarget::CameraNear) {
      static_cast<scene::CCameraSceneNode*>(target)->setNearValue(floatAt(value));
    } else if constexpr (Target == ETarget::CameraFar) {
      static_cast<scene::CCameraSceneNode*>(target)->setFarValue(floatAt(value));
    } else if constexpr (Target == ETarget::MorphWeight) {
      static_cast<CMorphingMesh*>(target)->setWeight(binding->index, floatAt(value));
    } else if constexpr (Target == ETarget::RecordColor) {
      const auto* c = static_cast<const u8*>(value);
      // Three bytes become four floats with a fixed alpha of 1, filling bytes 20 to 35 of the
      // record. A channel byte of 51 is stored as 0.2.
      const f32 colour[4] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f};
      std::memcpy(static_cast<u8*>(target) + 20, colour, sizeof(colour));
    } else if constexpr (Target == ETarget::RecordFloat36 || Target == ETarget::RecordFloat76 ||
                         Target == ETarget::RecordFloat84) {
      std::memcpy(static_cast<u8*>(target) + recordOffset(), value, 4);
    } else if constexpr (Target == ETarget::Memory) {
      std::memcpy(target, value, m_valueSize);
    } else if constexpr (Target == ETarget::Material) {
      return setMaterialValue<T, Count>(*static_cast<video::CMaterial*>(target), binding->parameterId, value);
    } else if constexpr (Target == ETarget::Binding) {
      // The node pointer passed by value holds one reference for the call.
      scene::CNodeBindingsManager::setAnchorValue(
          scene::CNodeBindingsManager::NodePtr(static_cast<scene::ISceneNode*>(target)), binding->index,
          floatAt(value));
    }
    return 0;
  }

  // The reverse of applyValue for targets that can be read back, producing the same layout that
  // getKeyValue would write.
  void readTargetValue(const void* target, void* out) const override {
    if constexpr (Target == ETarget::Rotation) {
      storeQuat(static_cast<const scene::ISceneNode*>(target)->getRotation(), out);
    } else if constexpr (Target == ETarget::Position || Target == ETarget::Scale) {
      const auto* node = static_cast<const scene::ISceneNode*>(target);
      const core::vector3df& v = Target == ETarget::Position ? node->getPosition() : node->getScale();
      const f32 c[3] = {v.X, v.Y, v.Z};
      std::memcpy(out, c, sizeof(c));
    } else if constexpr (Target == ETarget::CameraFov || Target == ETarget::CameraOrtho ||
                         Target == ETarget::CameraNear || Target == ETarget::CameraFar) {
      const auto* camera = static_cast<const scene::CCameraSceneNode*>(target);
      const f32 v = Target == ETarget::CameraFov     ? camera->getFOV()
                    : Target == ETarget::CameraOrtho ? camera->getOrthoHalfHeight()
                    : Target == ETarget::CameraNear  ? camera->getNearValue()
                                                     : camera->getFarValue();
      std::memcpy(out, &v, 4);
    } else if constexpr (Target == ETarget::RecordColor) {
      const auto* colour = static_cast<const u8*>(target) + 20;
      // Only three channels are read; the stored alpha is not part of the value. The product is
      // cut and not rounded, so 0.5 gives 127.
      for (int c = 0; c < 3; ++c)
        static_cast<u8*>(out)[c] = lowByteTowardZero(floatAt(colour + 4 * c) * 255.0f);
    } else if constexpr (Target == ETarget::RecordFloat36 || Target == ETarget::RecordFloat76 ||
                         Target == ETarget::RecordFloat84) {
      std::memcpy(out, static_cast<const u8*>(target) + recordOffset(), 4);
    } else if constexpr (Target == ETarget::Memory) {
      std::memcpy(out, target, m_valueSize);
    } else {
      // Materials keep no value to read back; morph weights and anchor
      // values need the binding's index, which this operation is not given.
      unsupported();
    }
  }
  int getTargetCategory() const override { return Category; }

 private:
  // A target other than the first two falls through to 84, so this is called only inside the
  // branches for the three record floats.
  static constexpr u32 recordOffset() {
    return Target == ETarget::RecordFloat36 ? 36 : Target == ETarget::RecordFloat76 ? 76 : 84;
  }
};

// The rotation members blend, compose and difference quaternions.
template <typename Kernel>
class TRotationTrackHandler final : public TTrackHandler<Kernel, 6, 4, 64, ETarget::Rotation> {
 public:
  // Four zeros are no rotation, so the neutral value of the base class cannot serve here.
  void getNeutralValue(void* out) const override { storeQuat(core::quaternion(), out); }
  // Summing components would not leave a unit quaternion, hence the slerp blend in place of
  // weightedSum.
  void blend(const void* values, const f32* weights, int count, void* out) const override {
    blendQuaternions(values, weights, count, out);
  }
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override {
    composeQuaternions(values, weights, count, out);
  }
  // Rotation differences go through subtractMasked, which carries the mode diffQuaternions insists
  // on.
  void subtract(const void*, int, void*) const override { unsupported(); }
  // Here `modes` is a single letter, not two bits per component as in the base class:
  // diffQuaternions accepts 'U' and asserts on others.
  void subtractMasked(const void* values, int count, u8 modes, void* out) const override {
    diffQuaternions(values, count, static_cast<char>(modes), out);
  }
  // The pair buffer keeps conj(a).
  void getDelta(void* pair, void* out) const override {
    storeQuat(quatAt(pair, 0).getConjugate(), pair);
    // conj(a) * b is the turn that leads from a to b when multiplied on the right, which is the
    // side composeQuaternions multiplies on. For unit quaternions a * delta is b.
    core::quaternion delta = quatAt(pair, 0) * quatAt(pair, 1);
    // q and -q are the same rotation. Choosing the one with positive w keeps the delta on the
    // short way round, which matters once an additive weight scales its angle.
    storeQuat(delta.makeWPositive(), out);
  }
  // Repeated here because the base version calls weightedSum directly and would add the components
  // of the rotations.
  int blendAndApply(const void* values, const f32* weights, int count, void* target,
                    const STrackTargetBinding* binding) const override {
    f32 value[4];
    blendQuaternions(values, weights, count, value);
    return this->applyValue(value, target, binding);
  }
  // The base version forwards to blendAndApply, which would average additive layers instead of
  // stacking them.
  int blendAdditiveAndApply(const void* values, const f32* weights, int count, void* target,
                            const STrackTargetBinding* binding) const override {
    f32 value[4];
    composeQuaternions(values, weights, count, value);
    return this->applyValue(value, target, binding);
  }
};

// One object per handler type, built on the first request and kept for the life of the program, so
// callers hold the pointer without owning it. The language makes the first construction of a local
// static thread-safe.
template <typename H>
CTrackHandler* instance() {
  static H handler;
  return &handler;
}

template <u32 E>
using Position = TTrackHandler<KWhole<E, 3>, 6, 3, 7, ETarget::Position>;
// C is the driven axis: 0, 1 or 2. The value is still a full vector, with the other two axes
// filled from the channel's default.
template <u32 E, int C>
using PositionOne = TTrackHandler<KOne<E, 3, C>, 6, 3, 7, ETarget::Position>;
template <u32 E>
using Scale = TTrackHandler<KWhole<E, 3>, 6, 3, 56, ETarget::Scale>;
template <u32 E, int C>
using ScaleOne = TTrackHandler<KOne<E, 3, C>, 6, 3, 56, ETarget::Scale>;
template <ETarget Target>
using Float = TTrackHandler<KWhole<EKE_FLOAT, 1>, 6, 1, 57, Target>;
template <int N, ETarget Target>
using Floats = TTrackHandler<KWhole<EKE_FLOAT, N>, 6, N, 57, Target>;
template <int N, int C, ETarget Target>
using FloatOne = TTrackHandler<KOne<EKE_FLOAT, N, C>, 6, N, 57, Target>;
template <int N, ETarget Target>
using Bytes = TTrackHandler<KBytes<N>, 0, N, 57, Target>;
template <int C>
using ByteChannel = TTrackHandler<KByteChannel<C>, 0, 4, 57, ETarget::Material>;
constexpr ETarget kMemory = ETarget::Memory;
constexpr ETarget kMaterial = ETarget::Material;

using Accessor = CTrackHandler* (*)();

// The family, by member number; 81 and 82 drive component 1 and 2 of a
// three-float material parameter.
constexpr Accessor kMembers[] = {
    &instance<TRotationTrackHandler<KQuat<EKE_FLOAT, true>>>,   // 0
    &instance<TRotationTrackHandler<KQuat<EKE_UINT24, true>>>,  // 1
    &instance<TRotationTrackHandler<KQuat<EKE_INT16, true>>>,   // 2
    &instance<TRotationTrackHandler<KQuat<EKE_INT8, true>>>,    // 3
    &instance<TRotationTrackHandler<KQuat<EKE_FLOAT, false>>>,  // 4
    &instance<TRotationTrackHandler<KQuat<EKE_UINT24, false>>>,
    &instance<TRotationTrackHandler<KQuat<EKE_INT16, false>>>,
    &instance<TRotationTrackHandler<KQuat<EKE_INT8, false>>>,
    &instance<TRotationTrackHandler<KAngle<EKE_FLOAT>>>,  // 8
    &instance<TRotationTrackHandler<KAngle<EKE_UINT24>>>,
    &instance<TRotationTrackHandler<KAngle<EKE_INT16>>>,
    &instance<TRotationTrackHandler<KAngle<EKE_INT8>>>,
    &instance<Position<EKE_FLOAT>>,  // 12
    &instance<Position<EKE_UINT24>>,
    &instance<Position<EKE_INT16>>,
    &instance<Position<EKE_INT8>>,
    &instance<PositionOne<EKE_FLOAT, 0>>,  // 16
    &instance<PositionOne<EKE_UINT24, 0>>,
    &instance<PositionOne<EKE_INT16, 0>>,
    &instance<PositionOne<EKE_INT8, 0>>,
    &instance<PositionOne<EKE_FLOAT, 1>>,  // 20
    &instance<PositionOne<EKE_UINT24, 1>>,
    &instance<PositionOne<EKE_INT16, 1>>,
    &instance<PositionOne<EKE_INT8, 1>>,
    &instance<PositionOne<EKE_FLOAT, 2>>,  // 24
    &instance<PositionOne<EKE_UINT24, 2>>,
    &instance<PositionOne<EKE_INT16, 2>>,
    &instance<PositionOne<EKE_INT8, 2>>,
    &instance<Scale<EKE_FLOAT>>,  // 28
    &instance<Scale<EKE_UINT24>>,
    &instance<Scale<EKE_INT16>>,
    &instance<Scale<EKE_INT8>>,
    &instance<ScaleOne<EKE_FLOAT, 0>>,  // 32
    &instance<ScaleOne<EKE_UINT24, 0>>,
    &instance<ScaleOne<EKE_INT16, 0>>,
    &instance<ScaleOne<EKE_INT8, 0>>,
    &instance<ScaleOne<EKE_FLOAT, 1>>,  // 36
    &instance<ScaleOne<EKE_UINT24, 1>>,
    &instance<ScaleOne<EKE_INT16, 1>>,
    &instance<ScaleOne<EKE_INT8, 1>>,
    &instance<ScaleOne<EKE_FLOAT, 2>>,  // 40
    &instance<ScaleOne<EKE_UINT24, 2>>,
    &instance<ScaleOne<EKE_INT16, 2>>,
    &instance<ScaleOne<EKE_INT8, 2>>,
    // 44 to 48: camera field of view, ortho size, near, far; morph weight.
    &instance<Float<ETarget::CameraFov>>,
    &instance<Float<ETarget::CameraOrtho>>,
    &instance<Float<ETarget::CameraNear>>,
    &instance<Float<ETarget::CameraFar>>,
    &instance<Float<ETarget::MorphWeight>>,
    &instance<Bytes<3, ETarget::RecordColor>>,  // 49: colour of a record
    // 50 to 52: floats at bytes 36, 76 and 84 of a record.
    &instance<Float<ETarget::RecordFloat36>>,
    &instance<Float<ETarget::RecordFloat76>>,
    &instance<Float<ETarget::RecordFloat84>>,
    &instance<Floats<3, kMemory>>,  // 53: 3-vector
    &instance<FloatOne<3, 0, kMemory>>,
    &instance<FloatOne<3, 1, kMemory>>,
    &instance<FloatOne<3, 2, kMemory>>,
    &instance<Bytes<4, kMaterial>>,  // 57: material colour
    &instance<Floats<5, kMemory>>,   // 58
    &instance<Floats<4, kMemory>>,   // 59
    &instance<FloatOne<4, 0, kMemory>>,
    &instance<FloatOne<4, 1, kMemory>>,
    &instance<FloatOne<4, 2, kMemory>>,
    &instance<FloatOne<4, 3, kMemory>>,
    &instance<Float<kMaterial>>,       // 64: material float
    &instance<Floats<2, kMaterial>>,  // 65
    &instance<FloatOne<2, 0, kMaterial>>,
    &instance<FloatOne<2, 1, kMaterial>>,
    &instance<Floats<3, kMaterial>>,  // 68
    &instance<FloatOne<3, 0, kMaterial>>,
    &instance<Floats<4, kMaterial>>,  // 70
    &instance<FloatOne<4, 0, kMaterial>>,
    &instance<FloatOne<4, 1, kMaterial>>,
    &instance<FloatOne<4, 2, kMaterial>>,
    &instance<FloatOne<4, 3, kMaterial>>,
    &instance<ByteChannel<0>>,  // 75
    &instance<ByteChannel<1>>,
    &instance<ByteChannel<2>>,
    &instance<ByteChannel<3>>,
    &instance<Bytes<3, kMaterial>>,         // 79
    &instance<Float<ETarget::Binding>>,     // 80: node binding
    &instance<FloatOne<3, 1, kMaterial>>,  // 81
    &instance<FloatOne<3, 2, kMaterial>>,  // 82
};
// Taken from the table itself, so a member appended to it becomes reachable without a second edit.
constexpr int kMemberCount = static_cast<int>(sizeof(kMembers) / sizeof(kMembers[0]));

}  // namespace

// The number is a position in kMembers, and the selection code below holds such positions as plain
// numbers. New members therefore belong at the end; inserting one would shift every number after
// it. Out-of-range numbers, including the -1 the tables use for "none", give null.
CTrackHandler* getTrackHandlerMember(int member) {
  return member >= 0 && member < kMemberCount ? kMembers[member]() : nullptr;
}

// ---------------------------------------------------------------------------
// Float, visibility and texture-transform handlers.

namespace {

f32 floatOf(const void* values, int i) {
  f32 v;
  std::memcpy(&v, static_cast<const u8*>(values) + 4 * static_cast<size_t>(i), 4);
  return v;
}
s32 intOf(const void* values, int i) {
  s32 v;
  std::memcpy(&v, static_cast<const u8*>(values) + 4 * static_cast<size_t>(i), 4);
  return v;
}

// Exactly a at t = 0, while t = 1 can miss b by a rounding. The samplers do not meet that case,
// since computeKeyFactor moves to the next key instead.
f32 lerp(f32 a, f32 b, f32 t) {
  const f32 d = b - a;
  const f32 step = d * t;
  return a + step;
}

// The value a component has when no sampler drives it, and the point that blending measures
// changes from. The order matches codes 119 to 123.
constexpr f32 kTextureTransformDefault[5] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f};
constexpr s32 kFirstTextureTransformCode = 119;

}  // namespace

// Keys are unscaled four-byte floats without defaults, so the load-time check asks only that four
// bytes fit the record and that the key times have a known type.
CFloatTrackHandler::CFloatTrackHandler() : CTrackHandler(6, 1, SKeyLayout{4, 0, 0, 4}) {}

void CFloatTrackHandler::getNeutralValue(void* out) const { std::memset(out, 0, 4); }

// For plain floats, layers add up the same way in both modes; the weights make the difference.
void CFloatTrackHandler::blendAdditive(const void* values, const f32* weights, int count, void* out) const {
  blend(values, weights, count, out);
}

// The target is the float itself, so the sum is copied to it without a setter, and the binding is
// not needed.
int CFloatTrackHandler::blendAndApply(const void* values, const f32* weights, int count, void* target,
                                      const STrackTargetBinding*) const {
  const f32 sum = weightedSum(values, weights, count);
  std::memcpy(target, &sum, 4);
  return 0;
}

void CFloatTrackHandler::getKeyValue(const STrack& track, int key, void* out) const {
  std::memcpy(out, track.getKey(key), 4);
}

// A linear step between the two stored floats. `next` is looked up on its own, so unlike the
// kernels that read key pairs this one does not need it to be key + 1.
void CFloatTrackHandler::interpolateKeys(const STrack& track, int key, int next, f32 fraction,
                                         void* out) const {
  const f32 v = lerp(readF(track.getKey(key)), readF(track.getKey(next)), fraction);
  std::memcpy(out, &v, 4);
}

// Decodes straight into the target, as the value and the target have the same four-byte form.
int CFloatTrackHandler::applyKeyValue(const STrack& track, int key, void* target,
                                      const STrackTargetBinding*) const {
  getKeyValue(track, key, target);
  return 0;
}

int CFloatTrackHandler::applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction,
                                              void* target, const STrackTargetBinding*) const {
  interpolateKeys(track, key, next, fraction, target);
  return 0;
}

int CFloatTrackHandler::applyValue(const void* value, void* target, const STrackTargetBinding*) const {
  std::memcpy(target, value, 4);
  return 0;
}

void CFloatTrackHandler::readTargetValue(const void* target, void* out) const { std::memcpy(out, target, 4); }

// The value is a 32-bit integer of 0 or 1, but the keys are stored as floats; both take four
// bytes. getKeyValue does the conversion.
CVisibilityTrackHandler::CVisibilityTrackHandler() : CTrackHandler(4, 1, SKeyLayout{4, 0, 0, 4}) {}

// Visible is neutral because the ordinary blend below lets a single hidden layer win: a neutral
// layer must not hide anything.
void CVisibilityTrackHandler::getNeutralValue(void* out) const {
  const s32 visible = 1;
  std::memcpy(out, &visible, 4);
}

// Hidden wins: one layer with a non-zero weight and the value 0 hides the node, however small the
// weight. Values 1 and 0 with weights 0.9 and 0.1 give 0. No layers, or layers of weight 0, give
// visible.
void CVisibilityTrackHandler::blend(const void* values, const f32* weights, int count, void* out) const {
  s32 result = 1;
  for (int i = 0; i < count; ++i)
    if (weights[i] != 0.0f && intOf(values, i) == 0) {
      result = 0;
      break;
    }
  std::memcpy(out, &result, 4);
}

// The mirror image: nothing shows unless a layer with a non-zero weight holds exactly 1. No layers
// give 0.
void CVisibilityTrackHandler::blendAdditive(const void* values, const f32* weights, int count,
                                            void* out) const {
  s32 result = 0;
  for (int i = 0; i < count; ++i)
    if (weights[i] != 0.0f && intOf(values, i) == 1) {
      result = 1;
      break;
    }
  std::memcpy(out, &result, 4);
}

// The rule of blend, applied to the node directly. The node is first set visible and then hidden
// if a layer asks for it, so the setter may run twice in one call.
int CVisibilityTrackHandler::blendAndApply(const void* values, const f32* weights, int count, void* target,
                                           const STrackTargetBinding*) const {
  auto* node = static_cast<scene::ISceneNode*>(target);
  node->setVisible(true);
  for (int i = 0; i < count; ++i)
    if (weights[i] != 0.0f && intOf(values, i) == 0) {
      node->setVisible(false);
      break;
    }
  return 0;
}

// The additive rule on the node: hidden first, then shown if a weighted layer holds 1.
int CVisibilityTrackHandler::blendAdditiveAndApply(const void* values, const f32* weights, int count,
                                                   void* target, const STrackTargetBinding*) const {
  auto* node = static_cast<scene::ISceneNode*>(target);
  node->setVisible(false);
  for (int i = 0; i < count; ++i)
    if (weights[i] != 0.0f && intOf(values, i) == 1) {
      node->setVisible(true);
      break;
    }
  return 0;
}

// The threshold is 1.0 and there is no rounding, so a stored 0.99 is hidden. The result is 0 or 1,
// the two values the blends test for.
void CVisibilityTrackHandler::getKeyValue(const STrack& track, int key, void* out) const {
  const s32 visible = readF(track.getKey(key)) >= 1.0f ? 1 : 0;
  std::memcpy(out, &visible, 4);
}

// Visibility does not blend: the earlier key holds until the next one is reached, so the fraction
// is ignored.
void CVisibilityTrackHandler::interpolateKeys(const STrack& track, int key, int, f32, void* out) const {
  getKeyValue(track, key, out);
}

int CVisibilityTrackHandler::applyKeyValue(const STrack& track, int key, void* target,
                                           const STrackTargetBinding*) const {
  static_cast<scene::ISceneNode*>(target)->setVisible(readF(track.getKey(key)) >= 1.0f);
  return 0;
}

int CVisibilityTrackHandler::applyInterpolatedKeys(const STrack& track, int key, int, f32, void* target,
                                                   const STrackTargetBinding* binding) const {
  return applyKeyValue(track, key, target, binding);
}

// Non-zero is visible here, which for the 0 and 1 that the blends and keys produce agrees with
// their tests.
int CVisibilityTrackHandler::applyValue(const void* value, void* target, const STrackTargetBinding*) const {
  static_cast<scene::ISceneNode*>(target)->setVisible(intOf(value, 0) != 0);
  return 0;
}

// Both flags must be set, the node's own and the one for its ancestors. A visible node below a
// hidden parent therefore reads as 0.
void CVisibilityTrackHandler::readTargetValue(const void* target, void* out) const {
  constexpr u32 kVisibleBits = scene::ESNF_VISIBLE | scene::ESNF_ANCESTORS_VISIBLE;
  const s32 visible =
      (static_cast<const scene::ISceneNode*>(target)->getFlags() & kVisibleBits) == kVisibleBits;
  std::memcpy(out, &visible, 4);
}

// The value has five floats, but the layout describes one key of one sampler: a single float. Each
// component has a sampler with its own times, and checkChannelKeys applies the layout to each of
// them.
CTextureTransformTrackHandler::CTextureTransformTrackHandler()
    : CTrackHandler(6, 5, SKeyLayout{4, 0, 0, 4}) {}

// Capped so that the loops below stay bounded even for a larger count in the file;
// checkChannelKeys refuses such a channel with a message.
u32 CTextureTransformTrackHandler::samplerCount(const u8* channel) {
  return std::min(res::read32(channel + SAnimationChannel::kSamplers), kMaxSamplers);
}

// Which of the five components a sampler drives, or -1. A sampler may name its own code; a code of
// 0 means the channel's target kind speaks for it, as with a channel that drives a single
// component. Code 121 gives 121 - 119 = 2.
int CTextureTransformTrackHandler::componentOf(const u8* channel, u32 sampler) {
  // Only the accessor is read, so no key table is needed and the check can call this before key
  // data is available.
  const CChannelKeyReader reader{channel, nullptr};
  s32 code = res::readS32(reader.accessor(sampler) + SChannelAccessor::kTargetCode);
  if (code == 0) {
    const u8* target = CChannelKeyReader::follow(channel + SAnimationChannel::kTarget);
    code = target ? res::readS32(target + SChannelTarget::kKind) : 0;
  }
  return code >= kFirstTextureTransformCode && code < kFirstTextureTransformCode + 5
             ? code - kFirstTextureTransformCode
             : -1;
}

void CTextureTransformTrackHandler::getNeutralValue(void* out) const {
  std::memcpy(out, kTextureTransformDefault, sizeof(kTextureTransformDefault));
}

// Sums the weighted changes from the default rather than the values. The component with default 1
// and values 2 and 3 at weights 0.5 each gives 1 + 0.5 + 1 = 2.5. Weights adding up to less than 1
// leave the rest at the default, where a plain sum would shrink a scale toward 0, and no layers
// give the default itself.
void CTextureTransformTrackHandler::blend(const void* values, const f32* weights, int count,
                                          void* out) const {
  f32 result[5];
  for (int c = 0; c < 5; ++c) {
    const f32 d = kTextureTransformDefault[c];
    f32 sum = d;
    for (int i = 0; i < count; ++i) {
      const f32 change = floatOf(values, 5 * i + c) - d;
      const f32 weighted = change * weights[i];
      sum += weighted;
    }
    result[c] = sum;
  }
  // Stored at the end, so `out` may be one of the values.
  std::memcpy(out, result, sizeof(result));
}

void CTextureTransformTrackHandler::blendAdditive(const void* values, const f32* weights, int count,
                                                  void* out) const {
  blend(values, weights, count, out);
}

int CTextureTransformTrackHandler::blendAndApply(const void* values, const f32* weights, int count,
                                                 void* target, const STrackTargetBinding* binding) const {
  f32 value[5];
  blend(values, weights, count, value);
  return applyValue(value, target, binding);
}

int CTextureTransformTrackHandler::blendAdditiveAndApply(const void*, const f32*, int, void*,
                                                         const STrackTargetBinding*) const {
  unsupported();
  return 0;
}

// One key index is used for every sampler, so it has to exist in each of them. Components without
// a sampler keep their default. If two samplers name the same component, the later one stays.
void CTextureTransformTrackHandler::getKeyValue(const STrack& track, int key, void* out) const {
  f32 value[5];
  std::memcpy(value, kTextureTransformDefault, sizeof(value));
  const u32 samplers = samplerCount(track.channel);
  for (u32 s = 0; s < samplers; ++s) {
    const int c = componentOf(track.channel, s);
    if (c >= 0) value[c] = readF(track.getKey(key, s));
  }
  std::memcpy(out, value, sizeof(value));
}

// As getKeyValue, with the same key pair and fraction for every sampler. sample below does not use
// it, because samplers may have different key times.
void CTextureTransformTrackHandler::interpolateKeys(const STrack& track, int key, int next, f32 fraction,
                                                    void* out) const {
  f32 value[5];
  std::memcpy(value, kTextureTransformDefault, sizeof(value));
  const u32 samplers = samplerCount(track.channel);
  for (u32 s = 0; s < samplers; ++s) {
    const int c = componentOf(track.channel, s);
    if (c >= 0) value[c] = lerp(readF(track.getKey(key, s)), readF(track.getKey(next, s)), fraction);
  }
  std::memcpy(out, value, sizeof(value));
}

int CTextureTransformTrackHandler::applyKeyValue(const STrack& track, int key, void* target,
                                                 const STrackTargetBinding* binding) const {
  f32 value[5];
  getKeyValue(track, key, value);
  return applyValue(value, target, binding);
}

int CTextureTransformTrackHandler::applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction,
                                                         void* target,
                                                         const STrackTargetBinding* binding) const {
  f32 value[5];
  interpolateKeys(track, key, next, fraction, value);
  return applyValue(value, target, binding);
}

// A single hint cannot follow several samplers with their own times, so it is neither used nor
// updated.
void CTextureTransformTrackHandler::sampleWithHint(const STrack& track, f32 time, void* out, int*,
                                                   bool interpolate) const {
  sample(track, time, out, interpolate);
}

// Each sampler is searched on its own time line, starting from key 0, and the track's cache is
// left alone because it holds one key only. Components that no sampler drives come out as
// defaults, so the five values are complete in any case.
void CTextureTransformTrackHandler::sample(const STrack& track, f32 time, void* out, bool interpolate) const {
  f32 value[5];
  std::memcpy(value, kTextureTransformDefault, sizeof(value));
  const u32 samplers = samplerCount(track.channel);
  for (u32 s = 0; s < samplers; ++s) {
    const int c = componentOf(track.channel, s);
    if (c < 0) continue;  // refused with a line when the channel was loaded
    s32 key = 0;
    f32 fraction = 0.0f;
    // Key + 1 exists in this sampler when the search answers true; another sampler of the same
    // channel may have fewer keys.
    if (searchSampler(track, s, time, &key, &fraction, 0) && interpolate)
      value[c] = lerp(readF(track.getKey(key, s)), readF(track.getKey(key + 1, s)), fraction);
    else
      value[c] = readF(track.getKey(key, s));
  }
  std::memcpy(out, value, sizeof(value));
}

int CTextureTransformTrackHandler::sampleAndApplyWithHint(const STrack& track, f32 time, void* target,
                                                          const STrackTargetBinding* binding, int*,
                                                          bool interpolate) const {
  return sampleAndApply(track, time, target, binding, interpolate);
}

int CTextureTransformTrackHandler::sampleAndApply(const STrack& track, f32 time, void* target,
                                                  const STrackTargetBinding* binding,
                                                  bool interpolate) const {
  f32 value[5];
  sample(track, time, value, interpolate);
  return applyValue(value, target, binding);
}

// The five components act together, so they are turned into one matrix and set as element 0 of the
// bound parameter. The answer is 1 when the material took it and 0 when it did not. The binding
// must not be null.
int CTextureTransformTrackHandler::applyValue(const void* value, void* target,
                                              const STrackTargetBinding* binding) const {
  f32 v[5];
  std::memcpy(v, value, sizeof(v));
  auto* material = static_cast<video::CMaterial*>(target);
  return material->setParameter(binding->parameterId, 0, video::buildTextureMatrix(v)) ? 1 : 0;
}

CTrackHandler* getVisibilityTrackHandler() {
  static CVisibilityTrackHandler handler;
  return &handler;
}
CTrackHandler* getFloatTrackHandler() {
  static CFloatTrackHandler handler;
  return &handler;
}
// checkChannelKeys recognises this handler by comparing addresses, so there must be just this one
// instance in use.
CTrackHandler* getTextureTransformTrackHandler() {
  static CTextureTransformTrackHandler handler;
  return &handler;
}

// ---------------------------------------------------------------------------
// Selection.

namespace {

// The float single-component material table by count (0 to 4) and mask
// class (other, 1, 2, 4, 8): member numbers, -1 for none.
constexpr int kMaterialFloatTable[5][5] = {
    {-1, -1, -1, -1, -1},
    {64, 64, -1, -1, -1},
    {65, 66, 67, -1, -1},
    {68, 69, 81, 82, -1},
    {70, 71, 72, 73, 74},
};

CTrackHandler* materialFloatHandler(u32 count, u32 mask) {
  // Handler pointers looked up once and then only read. call_once makes concurrent first calls
  // wait until the table is complete.
  static CTrackHandler* table[5][5];
  static std::once_flag filled;
  std::call_once(filled, [] {
    for (int n = 0; n < 5; ++n)
      for (int m = 0; m < 5; ++m) table[n][m] = getTrackHandlerMember(kMaterialFloatTable[n][m]);
  });
  // The count comes from the file and indexes the table, so larger ones stop here.
  if (count > 4) return nullptr;
  // A mask with exactly one of the low four bits maps to that component plus 1; other masks map to
  // 0, the member for the whole value. Count 3 with mask 4 gives class 3 and member 82, which
  // drives component 2 of three.
  const int maskClass = mask == 1 ? 1 : mask == 2 ? 2 : mask == 4 ? 3 : mask == 8 ? 4 : 0;
  return table[count][maskClass];
}

// A material channel's kind says nothing about its value, so the handler follows from the stored
// value type, the components per key and, for one component, the default record's count and mask.
// Null means that no member fits.
CTrackHandler* materialHandler(const CChannelKeyReader& reader) {
  const u8* a = reader.accessor(0);
  const u32 valueType = res::read32(a + SChannelAccessor::kValueType);
  const u32 perKey = res::read32(a + SChannelAccessor::kComponentsPerKey);
  const u8* defaults = reader.defaultRecord();
  // Without a default record both stay 0. For floats this means a plain one-float parameter, for
  // bytes that the channel has no handler.
  const u32 mask = defaults ? res::read32(defaults + SChannelDefault::kComponentMask) : 0;
  const u32 count = defaults ? res::read32(defaults + SChannelDefault::kComponentCount) : 0;
  if (valueType == 6) {
    if (perKey == 2) return getTrackHandlerMember(65);
    if (perKey == 3) return getTrackHandlerMember(68);
    if (perKey == 4) return getTrackHandlerMember(70);
    if (perKey != 1) return nullptr;
    // One float per key and nothing to fill in: the parameter itself is a single float.
    if (!defaults) return getTrackHandlerMember(64);
    return materialFloatHandler(count, mask);
  }
  if (valueType == 1) {
    if (perKey == 3) return getTrackHandlerMember(79);
    if (perKey == 4) return getTrackHandlerMember(57);
    // One byte a key: a channel of a four-byte colour only.
    if (perKey != 1 || !defaults || count != 4) return nullptr;
    switch (mask) {
      case 1:
        return getTrackHandlerMember(75);
      case 2:
        return getTrackHandlerMember(76);
      case 4:
        return getTrackHandlerMember(77);
      case 8:
        return getTrackHandlerMember(78);
      // A mask of all four channels selects the whole-colour member. Its layout asks for four
      // bytes a key, which checkSamplerKeys then measures against the stride.
      case 15:
        return getTrackHandlerMember(57);
      default:
        return nullptr;
    }
  }
  return nullptr;
}

// The first member of the four encoded handlers of a kind (float, 24, 16,
// 8-bit in that order), -1 for a kind without them.
int encodedGroup(s32 kind, bool noW) {
  // The returned number is the float member; the three after it are the quantized forms. Only kind
  // 5 looks at `noW`, and kinds 6 to 9 share the angle handlers because the axis comes from the
  // default value.
  switch (kind) {
    case 1:
      return 12;
    case 2:
      return 16;
    case 3:
      return 20;
    case 4:
      return 24;
    case 5:
      return noW ? 0 : 4;
    case 6:
    case 7:
    case 8:
    case 9:
      return 8;
    case 10:
      return 28;
    case 11:
      return 32;
    case 12:
      return 36;
    case 13:
      return 40;
    default:
      return -1;
  }
}

// Kinds with one handler whatever the channel's encoding. Ranges map by distance: kind 16 is 44 +
// 2 = member 46, and kind 94 is 59 + 2 = member 61.
int plainMember(s32 kind) {
  if (kind >= 14 && kind <= 18) return 44 + (kind - 14);
  if (kind >= 19 && kind <= 21) return 49;
  if (kind >= 22 && kind <= 24) return 50 + (kind - 22);
  if (kind == 81) return 58;
  if (kind == 87) return 57;
  if (kind >= 92 && kind <= 96) return 59 + (kind - 92);
  if (kind == 124) return 80;
  // Each row holds the kinds that share a member: row 0 the whole 3-vector in member 53, rows 1 to
  // 3 its single components in 54 to 56. Kind 49 stands in row 1 and gives 54.
  const int vectors[4][7] = {{40, 44, 48, 55, 59, 72, 98},
                             {41, 45, 49, 56, 60, 73, 99},
                             {42, 46, 50, 57, 61, 74, 100},
                             {43, 47, 51, 58, 62, 75, 101}};
  for (int v = 0; v < 4; ++v)
    for (const int k : vectors[v])
      if (k == kind) return 53 + v;
  // Passed on to getTrackHandlerMember, which turns it into null.
  return -1;
}

// Kinds whose target is one plain float in memory. They share a single handler, as nothing but the
// target address differs.
bool isFloatKind(s32 kind) {
  return (kind >= 36 && kind <= 39) || (kind >= 52 && kind <= 54) || (kind >= 63 && kind <= 71) ||
         (kind >= 76 && kind <= 80) || kind == 97 || kind == 102;
}

}  // namespace

// Picks the handler from the channel's target kind, trying the groups in turn; null means the
// channel cannot be animated. Offsets are followed without bounds tests, so checkChannelRecords
// has to accept the channel first. Key data is not read, hence the null key table.
CTrackHandler* getTrackHandler(const u8* channel) {
  if (!channel) return nullptr;
  const CChannelKeyReader reader{channel, nullptr};
  const u8* target = CChannelKeyReader::follow(channel + SAnimationChannel::kTarget);
  if (!target) return nullptr;
  const s32 kind = res::readS32(target + SChannelTarget::kKind);
  if (kind <= 0 || kind > 124) return nullptr;
  const u32 word = reader.getEncoding();
  const int group = encodedGroup(kind, (word & SChannelEncoding::EF_NO_W) != 0);
  if (group >= 0) {
    // Encoding 3 (floats) is the first of the four, 0 (8-bit) the last.
    const u32 encoding = word & 0xF;
    // Members run from float to 8-bit while encodings count the other way. Kind 1 with encoding 1
    // gives 12 + (3 - 1) = 14, the 16-bit position. Encodings above 3 have no member.
    return encoding <= EKE_FLOAT ? getTrackHandlerMember(group + static_cast<int>(EKE_FLOAT - encoding)) : nullptr;
  }
  if (kind == 28) return getVisibilityTrackHandler();
  if (isFloatKind(kind)) return getFloatTrackHandler();
  if (kind >= 119 && kind <= 123) return getTextureTransformTrackHandler();
  if (kind == 118) return materialHandler(reader);
  return getTrackHandlerMember(plainMember(kind));
}

// Names the material layout of one byte a key for a colour of two or three components, for which
// materialHandler has no member, so that a caller can say why the channel stays still. Null for
// other channels, including those that do have a handler.
const char* unanimatedLayout(const u8* channel) {
  const CChannelKeyReader reader{channel, nullptr};
  const u8* target = CChannelKeyReader::follow(channel + SAnimationChannel::kTarget);
  if (!target || res::readS32(target + SChannelTarget::kKind) != 118) return nullptr;
  const u8* a = reader.accessor(0);
  const u8* defaults = reader.defaultRecord();
  if (res::read32(a + SChannelAccessor::kValueType) != 1 || res::read32(a + SChannelAccessor::kComponentsPerKey) != 1 ||
      !defaults)
    return nullptr;
  const u32 count = res::read32(defaults + SChannelDefault::kComponentCount);
  return count == 2 || count == 3 ? "one byte a key for a colour of two or three components" : nullptr;
}

// ---------------------------------------------------------------------------
// Load-time check.

const char* checkChannelRecords(const res::view& view, const u8* channel) {
  // The first of the checks, as the later ones and the selection read through these records. The
  // order inside matters too: the channel's own bytes must lie in the file before its fields are
  // read. Returns null for a sound channel, else the reason as text.
  if (!view.holds(channel, SAnimationChannel::kSize)) return "the channel lies outside the file";
  if (view.arrayOf(channel + SAnimationChannel::kSamplers, SChannelAccessor::kSize).count == 0)
    return "no sampler";
  if (!view.reference(channel + SAnimationChannel::kTarget, SChannelTarget::kSize)) return "no target";
  // An offset of 0 means that the record is absent, which is allowed here. Whether the chosen
  // handler can do without it is decided in checkChannelKeys.
  if (res::readS32(channel + SAnimationChannel::kEncoding) != 0 &&
      !view.reference(channel + SAnimationChannel::kEncoding, SChannelEncoding::kSize))
    return "the encoding record lies outside the file";
  if (res::readS32(channel + SAnimationChannel::kDefaultValue) != 0 &&
      !view.reference(channel + SAnimationChannel::kDefaultValue, SChannelDefault::kSize))
    return "the default record lies outside the file";
  return nullptr;
}

namespace {

// Whether the channel's target kind is a texture transform's (its samplers
// are its components).
bool isTextureTransformChannel(const u8* channel) {
  const u8* target = CChannelKeyReader::follow(channel + SAnimationChannel::kTarget);
  const s32 kind = target ? res::readS32(target + SChannelTarget::kKind) : 0;
  return kind >= 119 && kind <= 123;
}

// The samplers the handler of the channel reads: all of a texture
// transform's, else the first.
u32 samplersRead(const u8* channel) {
  // Matches what the handlers read, so checkKeySources covers the data they will touch and does
  // not refuse a channel for a sampler nobody uses.
  return isTextureTransformChannel(channel) ? CTextureTransformTrackHandler::samplerCount(channel) : 1;
}

const char* checkSamplerKeys(const u8* accessor, const SKeyLayout& layout) {
  const u32 stride = res::read16(accessor + SChannelAccessor::kStride);
  // A stride of 8 with an offset of 4 and a 6-byte value is refused, as 10 exceeds 8. Together
  // with the test of keys times stride in checkKeySources, this puts the last key's value inside
  // the data.
  if (res::read16(accessor + SChannelAccessor::kByteOffset) + static_cast<u32>(layout.keyBytes) > stride)
    return "a key's value does not fit its record";
  const u32 timeType = res::read32(accessor + SChannelAccessor::kTimeType);
  if (timeType != 1 && timeType != 3 && timeType != 4) return "key times of an unknown type";
  return nullptr;
}

}  // namespace

// Measures the channel against the layout of the handler chosen for it, so it runs after
// checkChannelRecords and getTrackHandler. Key data itself is left to checkKeySources.
const char* checkChannelKeys(const res::view& view, const u8* channel, const CTrackHandler& handler) {
  const CChannelKeyReader reader{channel, nullptr};
  const SKeyLayout& layout = handler.getKeyLayout();
  if (&handler == getTextureTransformTrackHandler()) {
    // The raw count, not samplerCount, which would cap it and hide the surplus.
    const u32 samplers = res::read32(channel + SAnimationChannel::kSamplers);
    if (samplers > CTextureTransformTrackHandler::kMaxSamplers)
      return "more than five texture-transform samplers";
    for (u32 s = 0; s < samplers; ++s) {
      if (const char* fault = checkSamplerKeys(reader.accessor(s), layout)) return fault;
      // Not a reason to refuse the channel: the samplers with known codes still play, and this one
      // is passed over at each sample.
      if (CTextureTransformTrackHandler::componentOf(channel, s) < 0)
        os::logf(ELL_ERROR, "Texture-transform sampler %u has code %d, not one of 119 to 123: it is skipped",
                 s, res::readS32(reader.accessor(s) + SChannelAccessor::kTargetCode));
    }
  }
  // The sampler that the other handlers read. For a texture transform it repeats the first turn of
  // the loop above.
  if (const char* fault = checkSamplerKeys(reader.accessor(0), layout)) return fault;
  // Non-zero only for layouts of quantized kernels, which follow the encoding record without
  // testing it.
  if (layout.scaledComponents) {
    const u8* encoding = reader.encodingRecord();
    if (!encoding) return "quantized keys without an encoding record";
    // One float per scaled component in each vector: 12 bytes for three.
    const size_t bytes = layout.scaledComponents * 4u;
    if (!view.reference(encoding + SChannelEncoding::kScale, bytes) ||
        !view.reference(encoding + SChannelEncoding::kOffset, bytes))
      return "the key scale or offset lies outside the file";
  }
  if (layout.defaultComponents) {
    const u8* defaults = reader.defaultRecord();
    if (!defaults) return "no default value";
    const u32 count = res::read32(defaults + SChannelDefault::kComponentCount);
    // The count must cover what the kernel copies, and the upper limit keeps a damaged count from
    // asking for a huge range below.
    if (count < 1 || count > 4 || count < layout.defaultComponents) return "a default value of the wrong size";
    if (!view.reference(defaults + SChannelDefault::kData, count * static_cast<size_t>(layout.defaultBytes)))
      return "the default value lies outside the file";
  }
  return nullptr;
}

// Checks key data against its own view, which may differ from the one holding the channel. It
// proves what the search and getKey take for granted: valid source indices, at least one key, and
// a value record for every key time. It needs the samplers to be inside the file already.
const char* checkKeySources(const res::view& keyView, const u8* channel, const u8* keySources, u32 sourceCount) {
  const CChannelKeyReader reader{channel, keySources};
  if (!keySources || !keyView.holds(keySources, static_cast<size_t>(sourceCount) * SKeySource::kSize))
    return "no key data table";
  const u32 samplers = samplersRead(channel);
  for (u32 s = 0; s < samplers; ++s) {
    const u8* a = reader.accessor(s);
    const u32 stride = res::read16(a + SChannelAccessor::kStride);
    const u32 timeType = res::read32(a + SChannelAccessor::kTimeType);
    // Tested here as well, because the division into keys below depends on the type.
    if (timeType != 1 && timeType != 3 && timeType != 4) return "key times of an unknown type";
    const u32 timeSource = res::read32(a + SChannelAccessor::kTimeSource);
    const u32 valueSource = res::read32(a + SChannelAccessor::kValueSource);
    // Must come before sourceSize and the data references, which index the key table with these
    // numbers.
    if (timeSource >= sourceCount || valueSource >= sourceCount) return "a key source outside the key table";
    const u32 timeBytes = reader.sourceSize(timeSource);
    const u32 valueBytes = reader.sourceSize(valueSource);
    if (!keyView.reference(keySources + timeSource * SKeySource::kSize + SKeySource::kData, timeBytes) ||
        !keyView.reference(keySources + valueSource * SKeySource::kSize + SKeySource::kData, valueBytes))
      return "key data outside the file";
    // The same division as in searchSampler, so the count checked here is the count searched
    // later. Five bytes of 16-bit times are two keys.
    const u32 keys = timeBytes / static_cast<u32>(timeType == 1 ? 1 : timeType == 3 ? 2 : 4);
    if (keys < 1) return "no keys";
    // Multiplied in 64 bits, because 70000 keys of stride 65535 already exceed 32 bits and a
    // wrapped product could pass the test. More values than times are allowed; the surplus is
    // never reached.
    if (static_cast<u64>(keys) * stride > valueBytes) return "fewer key values than key times";
  }
  return nullptr;
}

}  // namespace orvane::collada
