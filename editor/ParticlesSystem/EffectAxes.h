// Axis and unit conversions shared by every writer and reader of effect
// bodies: the model is Z up in metres; the data written follows the editor
// manager's export settings, the data read its file's flags.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "IO/MemoryStream.h"
#include "orvane/core/vector3d.h"

namespace cindel {

// k = 100 with the export setting ExportCm, else 1; ZUp off writes Y up.
struct SEffectWriteAxes {
  bool zUp = true;
  float k = 1.0f;

  static SEffectWriteAxes Current();
  orvane::core::vector3df position(const orvane::core::vector3df& v) const;
  orvane::core::vector3df size(const orvane::core::vector3df& v) const;
  float length(float v) const { return v * k; }
};

// s = 0.01 for a file in centimetres, else 1; a file not Z up is Y up.
struct SEffectReadAxes {
  bool zUp = true;
  float s = 1.0f;

  static SEffectReadAxes Current();
  // From the stored values a, b, c in order.
  orvane::core::vector3df position(const orvane::core::vector3df& stored) const;
  orvane::core::vector3df size(const orvane::core::vector3df& stored) const;
  float length(float v) const { return v * s; }
};

// The version of the data being read; the newest without a manager.
int32_t EffectDataVersion();

// n little-endian floats from bytes, bit for bit, or 0 where one is not
// finite; false when any was not.
inline bool DecodeFiniteFloats(const unsigned char* in, float* out, int n) {
  // A float is finite unless its exponent bits are all set. Four at a time
  // and without branches: the sets and keys of a record come a few dozen at
  // a time.
  constexpr uint32_t kExponent = 0x7F800000u;
  uint32_t notFinite = 0;
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    using SLanes = uint32_t __attribute__((vector_size(16)));
    const SLanes exponent = {kExponent, kExponent, kExponent, kExponent};
    SLanes bad = {0, 0, 0, 0};
    for (; i + 4 <= n; i += 4) {
      SLanes bits;
      std::memcpy(&bits, in + 4 * i, sizeof(bits));
      const SLanes lanesBad = reinterpret_cast<SLanes>((bits & exponent) == exponent);
      bad |= lanesBad;
      bits &= ~lanesBad;
      std::memcpy(out + i, &bits, sizeof(bits));
    }
    notFinite = bad[0] | bad[1] | bad[2] | bad[3];
  }
  for (; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, in + 4 * i, 4);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    const uint32_t bad = (bits & kExponent) == kExponent ? 1u : 0u;
    notFinite |= bad;
    bits &= bad - 1u;
    std::memcpy(out + i, &bits, 4);
  }
  return notFinite == 0;
}

// Readers of effect bodies: every value is checked, a damaged one is noted
// and read as 0 so that no NaN or infinity reaches the model.
class CEffectBodyReader {
 public:
  explicit CEffectBodyReader(CMemoryStream& stream) : m_stream(stream) {}

  float ReadFloat() {
    const float v = m_stream.ReadFloat();
    if (std::isfinite(v)) return v;
    m_damaged = true;
    return 0.0f;
  }
  orvane::core::vector3df ReadVector();
  // n floats, each as ReadFloat reads it (bit for bit, or 0 and noted when
  // not finite), with one check of the bytes left and the finiteness checks
  // in one pass.
  void ReadFloats(float* out, int n);
  // n floats from bytes already taken from the stream, as ReadFloats reads them.
  void DecodeFloats(const unsigned char* in, float* out, int n) {
    if (!DecodeFiniteFloats(in, out, n)) m_damaged = true;
  }
  // count keys of perKey floats each (1 to 64), read as ReadFloats reads
  // them and handed to take(key, values) in order.
  template <typename Take>
  void ReadKeys(int32_t count, int perKey, Take&& take) {
    constexpr int kChunkFloats = 64;
    float chunk[kChunkFloats];
    if (perKey < 1 || perKey > kChunkFloats) return;
    const int32_t keysPerChunk = kChunkFloats / perKey;
    for (int32_t first = 0; first < count; first += keysPerChunk) {
      const int32_t keys = count - first < keysPerChunk ? count - first : keysPerChunk;
      ReadFloats(chunk, static_cast<int>(keys) * perKey);
      for (int32_t k = 0; k < keys; ++k) take(first + k, chunk + k * perKey);
    }
  }
  int32_t ReadInt() { return m_stream.ReadInt(); }
  // A flag byte is true only when it is 1.
  bool ReadFlag() { return m_stream.ReadChar() == 1; }
  // A key count: 0 or less is no keys; one whose keys (bytesPerKey each)
  // would pass the end of the data is refused with an error line and read as 0.
  int32_t ReadCount(int bytesPerKey, const char* what);
  // False when the data ended early or held a value that is not finite.
  bool Ok() const;

 private:
  CMemoryStream& m_stream;
  bool m_damaged = false;
};

// Three floats, X, Y, Z, as they stand (convert them first).
void WriteEffectVector(CMemoryStream& out, const orvane::core::vector3df& v);

// A value read from an attribute set: non-finite ones become 0.
float FiniteOrZero(float v);
orvane::core::vector3df FiniteOrZero(const orvane::core::vector3df& v);

}  // namespace cindel
