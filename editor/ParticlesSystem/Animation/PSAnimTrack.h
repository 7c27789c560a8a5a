// The keyframe track shared by the colour, size and direction animations:
// times as life fractions and values of a few float components. Keys 0 and
// 1 stand for the particle's own start value: evaluation uses that instead.
// The binary form writes zeros for their values; the attribute form, which
// the effects project keeps, writes them as held.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include "orvane/io/CAttributes.h"

class CMemoryStream;

namespace cindel {

class CPSAnimTrack {
 public:
  virtual ~CPSAnimTrack() = default;

  // Four components as one vector of lanes.
  using SLanes4 = float __attribute__((vector_size(16)));

  // The most float components a key's value has.
  static constexpr int kMostComponents = 4;

  int32_t getNumKeyFrames() const { return m_count; }
  // The key that starts t's segment: the last at or before t; -1 for none.
  int32_t segmentAt(float t) const {
    int32_t c = m_count - 1;
    while (c >= 0 && !(m_times[c] <= t)) --c;
    return c;
  }
  // The most segments fillInverseSteps writes.
  static constexpr int32_t kMostInverseSteps = 16;
  // Writes 1 / (time[c + 1] - time[c]) for each segment c that has a next
  // key, 0 where that length is not above 0 (such a segment takes the later
  // key's value); answers false, writing nothing, for a track of more than
  // kMostInverseSteps segments. A frame of particles takes them once.
  bool fillInverseSteps(float (&inverseSteps)[kMostInverseSteps]) const;
  // The most key times fillKeyTimes writes.
  static constexpr int32_t kMostKeyTimes = 8;
  // Writes the key times followed by NaNs up to kMostKeyTimes: t's segment
  // is then the last of them at or before t, which no NaN is. Answers false,
  // writing nothing, for a track of more keys.
  bool fillKeyTimes(float (&times)[kMostKeyTimes]) const;
  // Whether the other track's key times are these, bit for bit: every t
  // then starts its segment at the same key in both, and finds the same
  // place in it (SSegmentPoint).
  // Compared two keys at a time in place: a lone particle step asks it for
  // tracks of a few keys, where a call of memcmp costs more than the words.
  bool hasKeyTimesOf(const CPSAnimTrack& other) const {
    if (m_count != other.m_count) return false;
    const float* mine = m_times.data();
    const float* theirs = other.m_times.data();
    int32_t k = 0;
    for (; k + 2 <= m_count; k += 2) {
      uint64_t a;
      uint64_t b;
      std::memcpy(&a, mine + k, sizeof(a));
      std::memcpy(&b, theirs + k, sizeof(b));
      if (a != b) return false;
    }
    return k == m_count || std::bit_cast<uint32_t>(mine[k]) == std::bit_cast<uint32_t>(theirs[k]);
  }
  // Where t falls among the keys: what an evaluation takes of the key times
  // alone, so that tracks of the same times (hasKeyTimesOf) work it out once.
  struct SSegmentPoint {
    enum EValue : int32_t { kStart, kSegmentKey, kNextKey, kBetween };
    // The key that starts t's segment (segmentAt).
    int32_t segment = -1;
    // The start value (no key at or before t), the segment key's value (the
    // last key), the next key's (a segment of no length), or between the two.
    EValue value = kStart;
    // For kBetween: the reciprocal of the segment's length and the way into it.
    float inverse = 0.0f;
    float into = 0.0f;
  };
  // The point of t in segment c, with the reciprocals of the segments'
  // lengths (fillInverseSteps) unless null.
  [[gnu::always_inline]] SSegmentPoint pointIn(int32_t c, float t, const float* inverseSteps) const {
    if (c < 0) return SSegmentPoint{c, SSegmentPoint::kStart};
    if (c == m_count - 1) return SSegmentPoint{c, SSegmentPoint::kSegmentKey};
    const float* times = m_times.data();
    const float step = times[c + 1] - times[c];
    // Two keys at one time have no slope between them: the later one holds.
    if (!(step > 0.0f)) return SSegmentPoint{c, SSegmentPoint::kNextKey};
    const float into = t - times[c];
    const float inverse = inverseSteps ? inverseSteps[c] : 1.0f / step;
    return SSegmentPoint{c, SSegmentPoint::kBetween, inverse, into};
  }
  // Discards every key and makes that many (0 for a count of 0 or less),
  // times and values 0.
  void setNumKeyFrames(int32_t count);

  // Appends "NumKeyFrames", then "KFTime" and "KFValue" per key, every key
  // with its own value.
  void serializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& out) const;
  // Reads by position after the marker attribute at `index`; returns the
  // index after the last value read. A negative count, or one with more keys
  // than attributes remain, is refused with an error line: no keys.
  int32_t deserializeAttributes(int32_t index, const boost::intrusive_ptr<orvane::io::CAttributes>& in);
  void serialize(CMemoryStream& out) const;
  // False when the body was short, held values that are not finite (read as
  // 0) or a key count beyond the data (refused: no keys).
  bool deserialize(CMemoryStream& in);

 protected:
  CPSAnimTrack(int components, bool lengths) : m_components(components), m_lengths(lengths) {}
  CPSAnimTrack(const CPSAnimTrack&) = default;
  CPSAnimTrack& operator=(const CPSAnimTrack&) = default;

  // The value at t from the start value (both N floats, N the track's
  // component count): key c, the last at or before t (segmentAt), joined
  // linearly to the next, the difference of the two keys times the
  // reciprocal of the segment's length times the way into it. The
  // reciprocals come from `inverseSteps` (fillInverseSteps) when given,
  // else each is worked out here. Always inline and written out component by
  // component: every live particle takes it for each track every frame, and
  // results that pass through memory a float at a time stall when read back
  // wider.
  template <int N>
  [[gnu::always_inline]] void evaluateComponents(int32_t c, float t, const float* inverseSteps, float* out,
                                                 const float* start) const {
    evaluateComponents<N>(pointIn(c, t, inverseSteps), out, start);
  }
  // The same at a point found beforehand (pointIn), of this track or of one
  // of the same key times.
  template <int N>
  [[gnu::always_inline]] void evaluateComponents(const SSegmentPoint& point, float* out, const float* start) const {
    const auto eachComponent = [](auto&& f) {
      [&]<int... K>(std::integer_sequence<int, K...>) { (f(K), ...); }
      (std::make_integer_sequence<int, N>());
    };
    // Keys 0 and 1 are the start value itself. Each branch reads the start or
    // the keys it needs at fixed places, never through a pointer that may be
    // either: the caller's start then stays in registers.
    const auto copy = [&](const float* v) { eachComponent([&](int k) { out[k] = v[k]; }); };
    const auto blend = [&](const float* v0, const float* v1) {
      const float inverse = point.inverse;
      const float into = point.into;
      eachComponent([&](int k) { out[k] = v0[k] + (v1[k] - v0[k]) * inverse * into; });
    };
    const int32_t c = point.segment;
    if (point.value != SSegmentPoint::kBetween) {
      const int32_t key = point.value == SSegmentPoint::kStart        ? -1
                          : point.value == SSegmentPoint::kSegmentKey ? c
                                                                      : c + 1;
      if (key < 2) {
        copy(start);
      } else {
        copy(keyValueOf<N>(key));
      }
      return;
    }
    if (c >= 2) {
      blend(keyValueOf<N>(c), keyValueOf<N>(c + 1));
    } else if (c == 1) {
      blend(start, keyValueOf<N>(c + 1));
    } else {
      blend(start, start);
    }
  }
  // evaluateComponents<4> in vector lanes: the same operations on each lane.
  [[gnu::always_inline]] SLanes4 evaluateLanes4(int32_t c, float t, const float* inverseSteps, SLanes4 start) const {
    return evaluateLanes4(pointIn(c, t, inverseSteps), start);
  }
  [[gnu::always_inline]] SLanes4 evaluateLanes4(const SSegmentPoint& point, SLanes4 start) const {
    const auto value = [&](int32_t key) {
      if (key < 2) return start;
      SLanes4 v;
      std::memcpy(&v, keyValueOf<4>(key), sizeof(v));
      return v;
    };
    const int32_t c = point.segment;
    switch (point.value) {
      case SSegmentPoint::kStart:
        return start;
      case SSegmentPoint::kSegmentKey:
        return value(c);
      case SSegmentPoint::kNextKey:
        return value(c + 1);
      case SSegmentPoint::kBetween:
        break;
    }
    const SLanes4 v0 = value(c);
    const SLanes4 v1 = value(c + 1);
    return v0 + (v1 - v0) * point.inverse * point.into;
  }
  bool hasKey(int32_t key) const { return key >= 0 && key < m_count; }
  float* valueOf(int32_t key) { return &m_values[static_cast<size_t>(key) * m_components]; }
  const float* valueOf(int32_t key) const { return &m_values[static_cast<size_t>(key) * m_components]; }
  // The same for a track of N components, the count known where the
  // evaluation is compiled rather than read from the track.
  template <int N>
  [[gnu::always_inline]] const float* keyValueOf(int32_t key) const {
    return m_values.data() + static_cast<size_t>(key) * N;
  }
  void copyKeys(const CPSAnimTrack& other);

  virtual void addValueAttribute(orvane::io::CAttributes& out, const float* value) const = 0;
  virtual void readValueAttribute(const orvane::io::CAttributes& in, int32_t index, float* value) const = 0;

  int32_t m_count = 0;
  // Room in place for the keys of a short track (eight keys of four
  // components), so that reading one takes no memory of its own.
  boost::container::small_vector<float, 8> m_times;
  boost::container::small_vector<float, 32> m_values;

 private:
  int m_components;
  // Values are lengths: scaled by the units factor, never axis-converted.
  bool m_lengths;
};

}  // namespace cindel
