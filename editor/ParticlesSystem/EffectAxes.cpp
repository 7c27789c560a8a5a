// Axis and unit conversions of effect bodies and the checked body reader.
#include "ParticlesSystem/EffectAxes.h"

#include <bit>
#include <cmath>

#include "IO/MemoryStream.h"
#include "ParticleSystem_CQE/EffectsManagerCQE.h"
#include "orvane/os.h"

namespace cindel {

using orvane::core::vector3df;

// Takes a copy of the settings, so a change to the manager afterwards does not reach axes already
// handed out. Without a manager the defaults hold: Z up, in metres.
SEffectWriteAxes SEffectWriteAxes::Current() {
  SEffectWriteAxes axes;
  if (const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) {
    axes.zUp = manager->ZUp;
    axes.k = manager->ExportCm ? 100.0f : 1.0f;
  }
  return axes;
}

vector3df SEffectWriteAxes::position(const vector3df& v) const {
  if (zUp) return vector3df(v.X * k, v.Y * k, v.Z * k);
  // Turns Z up into Y up: with k = 100, (1, 2, 3) is written as (100, 300, -200).
  return vector3df(v.X * k, v.Z * k, -(v.Y * k));
}

vector3df SEffectWriteAxes::size(const vector3df& v) const {
  if (zUp) return vector3df(v.X * k, v.Y * k, v.Z * k);
  // An extent has no direction, so the axes swap without a sign change: with k = 100, (1, 2, 3)
  // gives (100, 300, 200).
  return vector3df(v.X * k, v.Z * k, v.Y * k);
}

SEffectReadAxes SEffectReadAxes::Current() {
  SEffectReadAxes axes;
  if (const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton()) {
    // CEffectsManager::Deserialize sets these two from the file's header, so the header must be
    // read before the bodies are converted.
    axes.zUp = manager->FileZUp;
    axes.s = manager->FileInCm ? 0.01f : 1.0f;
  }
  return axes;
}

vector3df SEffectReadAxes::position(const vector3df& stored) const {
  if (zUp) return vector3df(stored.X * s, stored.Y * s, stored.Z * s);
  // Undoes SEffectWriteAxes::position: with s = 0.01, the stored (100, 300, -200) comes back as
  // (1, 2, 3).
  return vector3df(stored.X * s, -(stored.Z * s), stored.Y * s);
}

vector3df SEffectReadAxes::size(const vector3df& stored) const {
  if (zUp) return vector3df(stored.X * s, stored.Y * s, stored.Z * s);
  return vector3df(stored.X * s, stored.Z * s, stored.Y * s);
}

int32_t EffectDataVersion() {
  const CEffectsManagerCQE* manager = CEffectsManagerCQE::GetSingleton();
  return manager ? manager->GetVersion() : CEffectsManager::kCurrentVersion;
}

vector3df CEffectBodyReader::ReadVector() {
  // Separate statements fix the order of the reads; as arguments of a single call they could be
  // evaluated in any order.
  const float x = ReadFloat();
  const float y = ReadFloat();
  const float z = ReadFloat();
  return vector3df(x, y, z);
}

void CEffectBodyReader::ReadFloats(float* out, int n) {
  if (n <= 0) return;
  const int64_t left = static_cast<int64_t>(m_stream.GetSize()) - m_stream.GetPosition();
  if (left < static_cast<int64_t>(n) * 4) {
    // A short read: value by value, so that what ends early reads as before.
    for (int i = 0; i < n; ++i) out[i] = ReadFloat();
    return;
  }
  DecodeFloats(m_stream.Advance(4 * n), out, n);
}

int32_t CEffectBodyReader::ReadCount(int bytesPerKey, const char* what) {
  const int32_t count = m_stream.ReadInt();
  // A negative count is taken as no keys and does not mark the data as damaged.
  if (count <= 0) return 0;
  const int64_t left = static_cast<int64_t>(m_stream.GetSize()) - m_stream.GetPosition();
  // With 12 bytes per key, a count of 10 needs 120 bytes and is refused when 100 are left. The
  // 64-bit product keeps a huge count from wrapping past the test.
  if (static_cast<int64_t>(count) * bytesPerKey > left) {
    orvane::os::logf(orvane::ELL_ERROR, "%s: %d keys do not fit in the %lld bytes left", what, count,
                     static_cast<long long>(left));
    m_damaged = true;
    // Goes to the end so that the bytes of the refused keys are not taken for the fields that
    // follow them.
    m_stream.Seek(m_stream.GetSize());
    return 0;
  }
  return count;
}

// Two sources are joined: m_damaged covers values and counts this reader refused, HasError() what
// the stream itself noted.
bool CEffectBodyReader::Ok() const { return !m_damaged && !m_stream.HasError(); }

void WriteEffectVector(CMemoryStream& out, const vector3df& v) {
  out.WriteFloat(v.X);
  out.WriteFloat(v.Y);
  out.WriteFloat(v.Z);
}

float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

vector3df FiniteOrZero(const vector3df& v) { return vector3df(FiniteOrZero(v.X), FiniteOrZero(v.Y), FiniteOrZero(v.Z)); }

}  // namespace cindel
