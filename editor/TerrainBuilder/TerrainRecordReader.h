// A read cursor over tile records held in one buffer (a ".terr" file read
// whole): the CMemoryStream reads the records use, in line and without a
// stream object, strings only as plain wide blocks.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "orvane/core/vector3d.h"

class CTerrainRecordReader {
 public:
  CTerrainRecordReader(const unsigned char* data, size_t size) : m_At(data), m_End(data + size) {}

  // As with the stream, a read past the end yields zeros, leaves the cursor
  // at the end and sets the error.
  bool HasError() const { return m_Error; }
  size_t Remaining() const { return static_cast<size_t>(m_End - m_At); }
  // The next n bytes where they stand, or null when fewer remain; Skip then
  // steps over them.
  const unsigned char* Peek(size_t n) const { return Remaining() >= n ? m_At : nullptr; }
  void Skip(size_t n) { m_At += n; }

  char ReadChar() { return static_cast<char>(Fixed<1>()); }
  short ReadShort() { return static_cast<short>(Fixed<2>()); }
  int ReadInt() { return static_cast<int>(Fixed<4>()); }
  float ReadFloat() { return std::bit_cast<float>(Fixed<4>()); }
  void ReadVector3(orvane::core::vector3df& out) {
    if (Remaining() < 12) {
      out.X = ReadFloat();
      out.Y = ReadFloat();
      out.Z = ReadFloat();
      return;
    }
    float xyz[3];
    std::memcpy(xyz, m_At, 12);
    m_At += 12;
    out.set(xyz[0], xyz[1], xyz[2]);
  }
  // A wide block (32-bit byte count, UTF-16LE units) narrowed to the low
  // byte of each unit; the last byte of an odd count is skipped.
  void ReadString(std::string& text) {
    text.clear();
    const int n = ReadInt();
    if (n <= 0) return;
    if (static_cast<size_t>(n) > Remaining()) {
      Fail();
      return;
    }
    text.resize(static_cast<size_t>(n) / 2);
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(m_At[2 * i]);
    m_At += n;
  }

 private:
  void Fail() {
    m_Error = true;
    m_At = m_End;
  }
  template <int Bytes>
  uint32_t Fixed() {
    if (Remaining() < static_cast<size_t>(Bytes)) {
      Fail();
      return 0;
    }
    uint32_t value = 0;
    if constexpr (Bytes == 1) {
      value = m_At[0];
    } else if constexpr (std::endian::native == std::endian::little) {
      std::conditional_t<Bytes == 2, uint16_t, uint32_t> word;
      std::memcpy(&word, m_At, Bytes);
      value = word;
    } else {
      for (int i = 0; i < Bytes; ++i) value |= static_cast<uint32_t>(m_At[i]) << (8 * i);
    }
    m_At += Bytes;
    return value;
  }

  const unsigned char* m_At;
  const unsigned char* m_End;
  bool m_Error = false;
};
