// Evaluation and the attribute and binary forms of the keyframe tracks.
#include "ParticlesSystem/Animation/PSAnimTrack.h"

#include <algorithm>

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

void CPSAnimTrack::copyKeys(const CPSAnimTrack& other) {
  m_count = other.m_count;
  m_times = other.m_times;
  m_values = other.m_values;
}

void CPSAnimTrack::serializeAttributes(const boost::intrusive_ptr<orvane::io::CAttributes>& out) const {
  out->addInt("NumKeyFrames", m_count);
  const std::vector<float> zeros(static_cast<size_t>(m_components), 0.0f);
  for (int32_t key = 0; key < m_count; ++key) {
    out->addFloat("KFTime", m_times[key]);
    addValueAttribute(*out, key < 2 ? zeros.data() : valueOf(key));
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
  for (int32_t key = 0; key < m_count; ++key) {
    out.WriteFloat(m_times[key]);
    for (int c = 0; c < m_components; ++c) out.WriteFloat(key < 2 ? 0.0f : valueOf(key)[c] * k);
  }
}

bool CPSAnimTrack::deserialize(CMemoryStream& in) {
  const float s = m_lengths ? SEffectReadAxes::Current().s : 1.0f;
  CEffectBodyReader reader(in);
  setNumKeyFrames(reader.ReadCount(4 * (1 + m_components), "keyframe track"));
  for (int32_t key = 0; key < m_count; ++key) {
    m_times[key] = reader.ReadFloat();
    for (int c = 0; c < m_components; ++c) {
      const float v = reader.ReadFloat();
      valueOf(key)[c] = key < 2 ? 0.0f : v * s;
    }
  }
  return reader.Ok();
}

}  // namespace cindel
