// Evaluation and the attribute and binary forms of the keyframe tracks.
#include "ParticlesSystem/Animation/PSAnimTrack.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "IO/MemoryStream.h"
#include "ParticlesSystem/EffectAxes.h"
#include "orvane/os.h"

namespace cindel {

namespace {
// The last version whose attribute form lacks key 1.
constexpr int32_t kVersionWithoutKey1 = 0x2000e;
}  // namespace

void CPSAnimTrack::setNumKeyFrames(int32_t count) {
  m_count = std::max(count, 0);
  m_times.assign(static_cast<size_t>(m_count), 0.0f);
  m_values.assign(static_cast<size_t>(m_count) * m_components, 0.0f);
}

bool CPSAnimTrack::fillInverseSteps(float (&inverseSteps)[kMostInverseSteps]) const {
  if (m_count - 1 > kMostInverseSteps) return false;
  for (int32_t c = 0; c + 1 < m_count; ++c) {
    const float step = m_times[c + 1] - m_times[c];
    inverseSteps[c] = step > 0.0f ? 1.0f / step : 0.0f;
  }
  return true;
}

bool CPSAnimTrack::fillKeyTimes(float (&times)[kMostKeyTimes]) const {
  if (m_count > kMostKeyTimes) return false;
  std::fill(std::copy(m_times.begin(), m_times.end(), times), times + kMostKeyTimes,
            std::numeric_limits<float>::quiet_NaN());
  return true;
}

void CPSAnimTrack::copyKeys(const CPSAnimTrack& other) {
  m_count = other.m_count;
  m_times = other.m_times;
  m_values = other.m_values;
}

void CPSAnimTrack::serializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& out) const {
  out->addInt("NumKeyFrames", m_count);
  // Every key as it is held, the two start keys included: evaluation does
  // not use their values, but the project file is the user's only copy of
  // them.
  for (int32_t key = 0; key < m_count; ++key) {
    out->addFloat("KFTime", m_times[key]);
    addValueAttribute(*out, valueOf(key));
  }
}

int32_t CPSAnimTrack::deserializeAttributes(int32_t index, const boost::intrusive_ptr<orvane::io::CAttributes>& in) {
  int32_t at = index + 1;
  const int32_t stored = in->getAttributeAsInt(at++);
  const bool withoutKey1 = EffectDataVersion() < kVersionWithoutKey1;
  const int64_t count = static_cast<int64_t>(stored) + (withoutKey1 ? 1 : 0);
  const int64_t left = static_cast<int64_t>(in->getAttributeCount()) - at;
  const int64_t storedKeys = withoutKey1 ? count - 1 : count;
  if (count < 0 || storedKeys * 2 > left) {
    orvane::os::logf(orvane::ELL_ERROR, "NumKeyFrames %d refused: %lld attributes follow", stored,
                     static_cast<long long>(left));
    setNumKeyFrames(0);
    return at;
  }
  setNumKeyFrames(static_cast<int32_t>(count));
  for (int32_t key = 0; key < m_count; ++key) {
    if (withoutKey1 && key == 1) {
      m_times[1] = m_times[0];
      std::copy(valueOf(0), valueOf(0) + m_components, valueOf(1));
      continue;
    }
    m_times[key] = FiniteOrZero(in->getAttributeAsFloat(at++));
    readValueAttribute(*in, at++, valueOf(key));
    for (int k = 0; k < m_components; ++k) valueOf(key)[k] = FiniteOrZero(valueOf(key)[k]);
  }
  return at;
}

void CPSAnimTrack::serialize(CMemoryStream& out) const {
  const float k = m_lengths ? SEffectWriteAxes::Current().k : 1.0f;
  out.WriteInt(m_count);
  // The keys go to the stream a chunk at a time, in the bytes WriteFloat
  // would store.
  constexpr int kChunkBytes = 256;
  unsigned char chunk[kChunkBytes];
  int used = 0;
  const auto put = [&](float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) chunk[used++] = static_cast<unsigned char>(bits >> (8 * i));
  };
  const int keyBytes = 4 * (1 + m_components);
  for (int32_t key = 0; key < m_count; ++key) {
    if (used + keyBytes > kChunkBytes) {
      out.Write(chunk, used);
      used = 0;
    }
    put(m_times[key]);
    for (int c = 0; c < m_components; ++c) put(key < 2 ? 0.0f : valueOf(key)[c] * k);
  }
  if (used > 0) out.Write(chunk, used);
}

namespace {

// Keys of N components from bytes known to be there: the floats of a chunk
// of keys decoded in one pass, then split into times and values. The values
// of keys 0 and 1 are the start value's place holders: read as 0.
template <int N>
void DecodeKeys(CEffectBodyReader& reader, const unsigned char* bytes, int32_t count, float scale, float* times,
                float* values) {
  constexpr int kPerKey = 1 + N;
  constexpr int32_t kChunkKeys = 16;
  float chunk[kChunkKeys * kPerKey];
  for (int32_t first = 0; first < count; first += kChunkKeys) {
    const int32_t keys = std::min(count - first, kChunkKeys);
    reader.DecodeFloats(bytes + 4 * kPerKey * first, chunk, keys * kPerKey);
    for (int32_t k = 0; k < keys; ++k) {
      const int32_t key = first + k;
      const float* stored = chunk + k * kPerKey;
      times[key] = stored[0];
      float* value = values + key * N;
      if (key < 2) {
        for (int c = 0; c < N; ++c) value[c] = 0.0f;
      } else {
        for (int c = 0; c < N; ++c) value[c] = stored[1 + c] * scale;
      }
    }
  }
}

}  // namespace

bool CPSAnimTrack::deserialize(CMemoryStream& in) {
  const float s = m_lengths ? SEffectReadAxes::Current().s : 1.0f;
  CEffectBodyReader reader(in);
  const int perKey = 1 + m_components;
  // The count is checked against the bytes left: the keys are decoded in place.
  m_count = reader.ReadCount(4 * perKey, "keyframe track");
  m_times.resize(static_cast<size_t>(m_count), boost::container::default_init);
  m_values.resize(static_cast<size_t>(m_count) * m_components, boost::container::default_init);
  if (m_count == 0) return reader.Ok();
  const unsigned char* bytes = in.Advance(4 * perKey * m_count);
  float* times = m_times.data();
  float* values = m_values.data();
  switch (m_components) {
    case 1:
      DecodeKeys<1>(reader, bytes, m_count, s, times, values);
      break;
    case 2:
      DecodeKeys<2>(reader, bytes, m_count, s, times, values);
      break;
    case 3:
      DecodeKeys<3>(reader, bytes, m_count, s, times, values);
      break;
    default:
      DecodeKeys<kMostComponents>(reader, bytes, m_count, s, times, values);
      break;
  }
  return reader.Ok();
}

}  // namespace cindel
