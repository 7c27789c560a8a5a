// Track handlers: the stateless objects that decode, blend and apply one kind
// of animation channel, the channel records they read keys through and the
// key-time search that finds the keys around a sample time.
#pragma once

#include <cfloat>
#include <cstring>

#include "orvane/core/orvaneTypes.h"
#include "resAccess.h"

namespace orvane::collada {

// Milliseconds of one frame of key times and events (30 frames a second).
inline constexpr f32 kFrameMilliseconds = 33.33333206176758f;

// One sampler entry of a channel.
struct SChannelAccessor {
  static constexpr u32 kInterpolation = 0;  // 0: stepped
  static constexpr u32 kTimeType = 4;       // 1 bytes, 3 shorts (frames), 4 ints (milliseconds)
  // Texture-transform channels: the component this sampler drives, 119 to
  // 123 (translation u, v, rotation, scale u, v); 0 for the channel's kind.
  static constexpr u32 kTargetCode = 8;
  static constexpr u32 kTimeSource = 12;
  static constexpr u32 kValueType = 16;  // 1 bytes (colours), 6 floats
  static constexpr u32 kComponentsPerKey = 20;
  static constexpr u32 kValueSource = 24;
  static constexpr u32 kByteOffset = 28;  // u16, inside one key record
  static constexpr u32 kStride = 30;      // u16, bytes of one key record
  static constexpr u32 kSize = 32;
};

// What a channel animates.
struct SChannelTarget {
  static constexpr u32 kName = 0;           // text
  static constexpr u32 kKind = 8;
  static constexpr u32 kSubId = 16;         // first byte; for kind 118 the parameter name (text)
  static constexpr u32 kParameterName = 16;
  static constexpr u32 kSize = 24;
};

// The value a channel's keys partly drive.
struct SChannelDefault {
  static constexpr u32 kComponentMask = 0;  // 1, 2, 4, 8: one component; any other value: all
  static constexpr u32 kComponentCount = 4;
  static constexpr u32 kData = 8;  // reference to the components (floats, or bytes for colours)
  static constexpr u32 kSize = 12;
};

// How the keys are quantized.
struct SChannelEncoding {
  static constexpr u32 kWord = 0;    // bits 0-3 the encoding, bit 4 rotations without w
  static constexpr u32 kScale = 4;   // reference to one float per stored component
  static constexpr u32 kOffset = 8;  // likewise
  static constexpr u32 kSize = 12;
  static constexpr u32 EF_NO_W = 0x10;
};

// An entry of the key data table: the bytes of a source and where they lie.
struct SKeySource {
  static constexpr u32 kByteSize = 0;
  static constexpr u32 kData = 4;  // self-relative offset
  static constexpr u32 kSize = 8;
};

enum EKeyEncoding : u32 { EKE_INT8 = 0, EKE_INT16 = 1, EKE_UINT24 = 2, EKE_FLOAT = 3 };

// Reads the keys of a channel: the channel record and the key data table
// (its first entry). Nothing is checked here: the channel was checked once
// when its handler was chosen.
struct CChannelKeyReader {
  const u8* channel = nullptr;
  const u8* keySources = nullptr;

  static const u8* follow(const u8* field) {
    s32 offset;
    std::memcpy(&offset, field, 4);
    return offset ? field + offset : nullptr;
  }
  const u8* accessor(u32 sampler = 0) const;
  const u8* sourceData(u32 source) const;
  u32 sourceSize(u32 source) const;
  const u8* encodingRecord() const;
  const u8* defaultRecord() const;
  // The encoding word: the record's first word, 3 when the keys are raw floats.
  u32 getEncoding() const;
  const u8* getKey(s32 key, u32 sampler = 0) const;
  void getKeyPair(s32 key, u32 sampler, const u8** first, const u8** second) const;
  const u8* getDefaultValue() const;
};

// The last answer of a track's key search.
struct STrackSampleCache {
  f32 fraction = 0.0f;
  f32 lastTime = -FLT_MAX;
  s32 lastKey = 0;
  bool between = false;
  bool enabled = true;
};

// A channel being sampled: its key reader and its sample cache.
struct STrack : CChannelKeyReader {
  STrackSampleCache* cache = nullptr;
};

// The index or parameter id some targets need.
struct STrackTargetBinding {
  u32 reserved = 0;
  s32 index = 0;
  u16 parameterId = 0;
};

class ITrackHandler {
 public:
  virtual ~ITrackHandler() = default;
  virtual int getValueSize() const = 0;
  virtual void getNeutralValue(void* out) const = 0;
  virtual void blend(const void* values, const f32* weights, int count, void* out) const = 0;
  virtual void subtract(const void* values, int count, void* out) const;
  virtual void subtractMasked(const void* values, int count, u8 modes, void* out) const;
  virtual void blendAdditive(const void* values, const f32* weights, int count, void* out) const = 0;
  virtual int blendAndApply(const void* values, const f32* weights, int count, void* target,
                            const STrackTargetBinding* binding) const;
  virtual int blendAdditiveAndApply(const void* values, const f32* weights, int count, void* target,
                                    const STrackTargetBinding* binding) const;
  virtual void unsupportedOperation(u32, u32, u32, u32) const;
  virtual void getKeyValue(const STrack& track, int key, void* out) const = 0;
  virtual void interpolateKeys(const STrack& track, int key, int next, f32 fraction, void* out) const = 0;
  virtual int applyKeyValue(const STrack& track, int key, void* target, const STrackTargetBinding* binding) const;
  virtual int applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction, void* target,
                                    const STrackTargetBinding* binding) const;
  virtual void sampleWithHint(const STrack& track, f32 time, void* out, int* hint, bool interpolate) const = 0;
  virtual void sample(const STrack& track, f32 time, void* out, bool interpolate) const = 0;
  virtual int applyValue(const void* value, void* target, const STrackTargetBinding* binding) const = 0;
  virtual int sampleAndApplyWithHint(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                                     int* hint, bool interpolate) const;
  virtual int sampleAndApply(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                             bool interpolate) const;
  virtual int getTargetCategory() const { return 57; }
};

// What the load-time check needs to know of the keys a handler reads.
struct SKeyLayout {
  u8 keyBytes = 0;           // stored bytes of one key's value
  u8 scaledComponents = 0;   // scale and offset floats the decode reads (0: raw keys)
  u8 defaultComponents = 0;  // default components the kernel reads
  u8 defaultBytes = 4;       // bytes of one default component
};

class CTrackHandler : public ITrackHandler {
 public:
  CTrackHandler(int componentType, u8 componentCount, SKeyLayout layout = {});

  int getValueSize() const override { return m_valueSize; }
  // The target's current value, as applying would write it (not every
  // target can be read back).
  virtual void readTargetValue(const void* target, void* out) const;
  // b - a of a pair of values laid end to end; for rotations conj(a) * b
  // with w made non-negative, and the pair's first value becomes conj(a).
  virtual void getDelta(void* pair, void* out) const;

  void sampleWithHint(const STrack& track, f32 time, void* out, int* hint, bool interpolate) const override;
  void sample(const STrack& track, f32 time, void* out, bool interpolate) const override;
  int sampleAndApplyWithHint(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                             int* hint, bool interpolate) const override;
  int sampleAndApply(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                     bool interpolate) const override;

  int getComponentType() const { return m_componentType; }
  int getComponentCount() const { return m_componentCount; }
  const SKeyLayout& getKeyLayout() const { return m_layout; }

 protected:
  int m_componentType;
  u8 m_componentCount;
  u8 m_valueSize;
  SKeyLayout m_layout;
};

// One float at the target address (a particle or controller parameter).
class CFloatTrackHandler final : public CTrackHandler {
 public:
  CFloatTrackHandler();
  void getNeutralValue(void* out) const override;
  // Σ values[i] * weights[i] in index order, every step a float.
  void blend(const void* values, const f32* weights, int count, void* out) const override {
    const f32 sum = weightedSum(values, weights, count);
    std::memcpy(out, &sum, 4);
  }
  // The sum above, four terms a round; inline, so that callers who know
  // the handler blend without a call.
  static f32 weightedSum(const void* values, const f32* weights, int count) {
    const auto* bytes = static_cast<const u8*>(values);
    const auto at = [bytes](int i) {
      f32 v;
      std::memcpy(&v, bytes + 4 * static_cast<size_t>(i), 4);
      return v;
    };
    f32 sum = 0.0f;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
      const f32 p0 = at(i) * weights[i];
      const f32 p1 = at(i + 1) * weights[i + 1];
      const f32 p2 = at(i + 2) * weights[i + 2];
      const f32 p3 = at(i + 3) * weights[i + 3];
      sum += p0;
      sum += p1;
      sum += p2;
      sum += p3;
    }
    for (; i < count; ++i) {
      const f32 p = at(i) * weights[i];
      sum += p;
    }
    return sum;
  }
  void subtract(const void*, int, void*) const override {}
  void subtractMasked(const void*, int, u8, void*) const override {}
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override;
  int blendAndApply(const void* values, const f32* weights, int count, void* target,
                    const STrackTargetBinding* binding) const override;
  int blendAdditiveAndApply(const void*, const f32*, int, void*, const STrackTargetBinding*) const override {
    return 0;
  }
  void unsupportedOperation(u32, u32, u32, u32) const override {}
  void getKeyValue(const STrack& track, int key, void* out) const override;
  void interpolateKeys(const STrack& track, int key, int next, f32 fraction, void* out) const override;
  int applyKeyValue(const STrack& track, int key, void* target,
                    const STrackTargetBinding* binding) const override;
  int applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction, void* target,
                            const STrackTargetBinding* binding) const override;
  int applyValue(const void* value, void* target, const STrackTargetBinding* binding) const override;
  void readTargetValue(const void* target, void* out) const override;
};

// A scene node's visibility: a 32-bit 1 (visible) or 0. The first blend
// hides when any weighted value hides, the second shows when any shows.
class CVisibilityTrackHandler final : public CTrackHandler {
 public:
  CVisibilityTrackHandler();
  void getNeutralValue(void* out) const override;
  void blend(const void* values, const f32* weights, int count, void* out) const override;
  void subtract(const void*, int, void*) const override {}
  void subtractMasked(const void*, int, u8, void*) const override {}
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override;
  int blendAndApply(const void* values, const f32* weights, int count, void* target,
                    const STrackTargetBinding* binding) const override;
  int blendAdditiveAndApply(const void* values, const f32* weights, int count, void* target,
                            const STrackTargetBinding* binding) const override;
  void unsupportedOperation(u32, u32, u32, u32) const override {}
  // A key of 1.0 or more is visible.
  void getKeyValue(const STrack& track, int key, void* out) const override;
  // Between two keys the first holds.
  void interpolateKeys(const STrack& track, int key, int next, f32 fraction, void* out) const override;
  int applyKeyValue(const STrack& track, int key, void* target,
                    const STrackTargetBinding* binding) const override;
  int applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction, void* target,
                            const STrackTargetBinding* binding) const override;
  int applyValue(const void* value, void* target, const STrackTargetBinding* binding) const override;
  // 1 when the node and its ancestors are visible (flags 0x18), else 0.
  void readTargetValue(const void* target, void* out) const override;
};

// A material's texture transform: translation u, v, rotation in degrees,
// scale u, v, applied as the texture matrix of the material parameter the
// binding names. A channel's samplers drive one component each, chosen by
// their code (119 to 123); the others keep (0, 0, 0, 1, 1).
class CTextureTransformTrackHandler final : public CTrackHandler {
 public:
  static constexpr u32 kMaxSamplers = 5;

  CTextureTransformTrackHandler();
  void getNeutralValue(void* out) const override;
  // default + Σ weights[i] * (values[i] - default); the values stay as they
  // are. Weights summing to 1 over equal values give that value.
  void blend(const void* values, const f32* weights, int count, void* out) const override;
  void subtract(const void*, int, void*) const override {}
  void subtractMasked(const void*, int, u8, void*) const override {}
  void blendAdditive(const void* values, const f32* weights, int count, void* out) const override;
  int blendAndApply(const void* values, const f32* weights, int count, void* target,
                    const STrackTargetBinding* binding) const override;
  // Not given the material parameter: an internal error, nothing written.
  int blendAdditiveAndApply(const void* values, const f32* weights, int count, void* target,
                            const STrackTargetBinding* binding) const override;
  void unsupportedOperation(u32, u32, u32, u32) const override {}
  void getKeyValue(const STrack& track, int key, void* out) const override;
  void interpolateKeys(const STrack& track, int key, int next, f32 fraction, void* out) const override;
  int applyKeyValue(const STrack& track, int key, void* target,
                    const STrackTargetBinding* binding) const override;
  int applyInterpolatedKeys(const STrack& track, int key, int next, f32 fraction, void* target,
                            const STrackTargetBinding* binding) const override;
  // Every sampler searched for the time on its own key times.
  void sampleWithHint(const STrack& track, f32 time, void* out, int* hint, bool interpolate) const override;
  void sample(const STrack& track, f32 time, void* out, bool interpolate) const override;
  int sampleAndApplyWithHint(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                             int* hint, bool interpolate) const override;
  int sampleAndApply(const STrack& track, f32 time, void* target, const STrackTargetBinding* binding,
                     bool interpolate) const override;
  int applyValue(const void* value, void* target, const STrackTargetBinding* binding) const override;
  // The matrix cannot be read back: nothing is written.
  void readTargetValue(const void*, void*) const override {}

  // The component (0 to 4) sampler `sampler` of the channel drives, -1 for
  // a code outside 119 to 123.
  static int componentOf(const u8* channel, u32 sampler);
  static u32 samplerCount(const u8* channel);
};

// Bytes of one component of an engine value type; 0 for an unknown code.
int getTrackComponentSize(int type);

// The handler of a channel record, or null when the channel cannot be
// animated (a kind without a handler, an unsupported encoding or layout).
CTrackHandler* getTrackHandler(const u8* channel);
// The handler numbered `member` of the family (0 to 82), or null.
CTrackHandler* getTrackHandlerMember(int member);
CTrackHandler* getVisibilityTrackHandler();
CTrackHandler* getFloatTrackHandler();
CTrackHandler* getTextureTransformTrackHandler();

// The reason a channel of the image the view reads cannot be animated (null:
// it can): its records lie in the view, and the records `handler` reads
// fit its keys.
const char* checkChannelRecords(const res::view& view, const u8* channel);
const char* checkChannelKeys(const res::view& view, const u8* channel, const CTrackHandler& handler);
// The reason the key data table of a clip (its first entry and `sourceCount`
// entries, with their data in `keyView`) cannot drive the channel: sources
// outside the table or their data, no key times, fewer values than times.
const char* checkKeySources(const res::view& keyView, const u8* channel, const u8* keySources, u32 sourceCount);

// Why the selection left a channel without a handler when its layout, not
// its kind, is at fault (a one-byte channel of a colour of two or three
// components); null otherwise.
const char* unanimatedLayout(const u8* channel);

// Key search over key times of element type T (u8 and u16 frames, s32
// milliseconds): the last key at or before `time`, looked for from `hint`
// on (any hint gives the same key); answers true when the value lies
// strictly between that key and the next, never at the last key.
template <typename T>
bool findKey(const u8* times, s32 count, f32 time, s32* key, s32 hint);
template <typename T>
bool computeKeyFactor(const u8* times, s32 count, bool interpolated, f32 time, s32* key, f32* fraction, s32 hint);
// The key search of a track's first sampler, through the track's sample
// cache when it has one that is enabled.
bool findKeyCached(const STrack& track, f32 time, s32* key, f32* fraction, s32 hint);

// The index of the segment that holds `time` among `count` 24-byte segment
// records sorted by start time (s32 milliseconds at byte 8): the last one
// starting at or before the time, the first one for an earlier time.
u32 findSegment(const u8* records, u32 count, f32 time);

// Rotation blends over `count` quaternions laid end to end.
void blendQuaternions(const void* values, const f32* weights, int count, void* out);
void composeQuaternions(const void* values, const f32* weights, int count, void* out);
void diffQuaternions(const void* values, int count, char mode, void* out);

}  // namespace orvane::collada
