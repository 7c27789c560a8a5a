// The editor's binary stream: little-endian values without alignment or tags,
// shared by undo payloads, property records, copies and the game exports.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <wx/string.h>

#include "orvane/core/vector3d.h"

// A byte buffer with one read/write position. Strings are written inline as
// UTF-16LE blocks, or, between BeginStringTable and EndStringTable, as indices
// into a table of distinct strings appended at the end of the stream.
//
// A read that would pass the end of the data, a seek past it and a malformed
// string table do not touch memory outside the data: they yield zero values
// (empty strings) and set an error state that a reader of a file checks with
// HasError once it is done.
class CMemoryStream {
 public:
  // "TCID" at offset 0 announces a string table.
  static constexpr int kStringTableMagic = 0x44494354;
  static constexpr int kStringTableHeaderSize = 9;

  // An owned buffer of that many bytes, empty. With a capacity of 0 the stream
  // owns nothing and cannot be written.
  explicit CMemoryStream(int capacity);
  // A stream over existing bytes, positioned at the start. With takeOwnership
  // the stream adopts the buffer, which must come from AllocateMemory: it may
  // grow it and frees it. Without it the stream only reads the bytes.
  CMemoryStream(void* data, int size, bool takeOwnership);
  ~CMemoryStream();
  CMemoryStream(const CMemoryStream&) = delete;
  CMemoryStream& operator=(const CMemoryStream&) = delete;

  // Replaces the buffer by a new owned, empty one of that many bytes.
  void Reset(int capacity);
  // Forgets the data (and the error state); the buffer stays.
  void Clear();

  unsigned char* GetBuffer() const { return m_pBuffer; }
  int GetSize() const { return m_size; }
  int GetPosition() const { return m_position; }
  int GetCapacity() const { return m_capacity; }
  bool HasError() const { return m_error; }

  // Moves the position; a position outside 0..size is refused and sets the error.
  void Seek(int position);
  // Makes room for n bytes at the position; false when the stream does not
  // own its buffer or the memory cannot be had.
  bool Reserve(int n);
  // The bytes at the position, which then moves n bytes on: hands a reader the
  // rest of a payload in place. Null (the error set, the position at the end)
  // when fewer than n bytes remain.
  const unsigned char* Advance(int n);

  void WriteBool(bool value) { WriteFixedLE<1>(value ? 1 : 0); }
  void WriteChar(char value) { WriteFixedLE<1>(static_cast<unsigned char>(value)); }
  void WriteSChar(signed char value) { WriteFixedLE<1>(static_cast<unsigned char>(value)); }
  void WriteUChar(unsigned char value) { WriteFixedLE<1>(value); }
  void WriteShort(short value) { WriteFixedLE<2>(static_cast<uint16_t>(value)); }
  void WriteInt16(short value) { WriteFixedLE<2>(static_cast<uint16_t>(value)); }
  void WriteUShort(unsigned short value) { WriteFixedLE<2>(value); }
  void WriteInt(int value) { WriteFixedLE<4>(static_cast<uint32_t>(value)); }
  void WriteUInt(unsigned int value) { WriteFixedLE<4>(value); }
  void WriteFloat(float value) { WriteFixedLE<4>(std::bit_cast<uint32_t>(value)); }
  void WriteFloat32(float value) { WriteFloat(value); }
  void WriteVector3(const orvane::core::vector3df& value);
  void Write(const void* data, int n);

  // Any nonzero byte reads as true.
  void ReadBool(bool& out) { out = ReadFixedLE<1>() != 0; }
  char ReadChar() { return static_cast<char>(ReadFixedLE<1>()); }
  void ReadUChar(unsigned char& out) { out = static_cast<unsigned char>(ReadFixedLE<1>()); }
  short ReadShort() { return static_cast<short>(ReadFixedLE<2>()); }
  int ReadInt() { return static_cast<int>(ReadFixedLE<4>()); }
  float ReadFloat() { return std::bit_cast<float>(ReadFixedLE<4>()); }
  void ReadVector3(orvane::core::vector3df& out);
  // Fills the n bytes with zeros when fewer remain.
  void Read(void* data, int n);

  // Blocks: a 32-bit byte count, then the bytes (narrow) or the UTF-16LE code
  // units (wide), without terminator.
  void WriteBlock(const std::string& text);
  void WriteBlock(const std::u16string& text);
  void ReadBlock(std::string& text);
  void ReadBlock(std::u16string& text);

  // Plain mode: a wide block (narrow text widened byte by byte). Table mode:
  // the 32-bit index of the text in the table of the current kind.
  void WriteString(const std::string& text);
  void WriteString(const std::u16string& text);
  void WriteString(const wxString& text);
  void WriteString(const char* text);
  void ReadString(std::string& text);
  void ReadString(std::u16string& text);
  void ReadString(wxString& text);
  // Table mode with a narrow table only: the entry of the index read.
  const std::string& ReadString();

  // Starts table mode at the start of the stream with the nine-byte header.
  void BeginStringTable(bool wide);
  // Appends the table, writes its offset into the header and leaves table mode.
  void EndStringTable();
  // Reads the table of a stream that has one and positions the stream on its
  // payload; a stream without the magic is read as a plain stream from 0.
  // False (and the error set) when the table is malformed.
  bool ReadStringTable();
  // Forgets the current kind's table and leaves table mode.
  void ClearStringTable();

  // Index of the text in that kind's table, appended when new; -1 for an empty
  // text or one whose first character is NUL.
  int AddNarrowString(const std::string& text);
  int AddWideString(const std::u16string& text);
  // The entry, or an empty string when the index is out of range.
  const std::string& GetNarrowString(int index) const;
  const std::u16string& GetWideString(int index) const;

  bool IsStringTableMode() const { return m_tableMode; }
  bool IsWide() const { return m_wide; }

  // Conversions between narrow and wide text used by the stream: bytes widen by
  // sign extension and units narrow to their low eight bits; a wxString goes
  // to UTF-16 and back up to its first NUL.
  static std::u16string Widen(const std::string& text);
  static std::string Narrow(const std::u16string& text);
  static std::u16string ToUtf16(const wxString& text);
  static wxString FromUtf16(const std::u16string& text);

 private:
  // Claims n bytes at the position for a write; null when the write is skipped.
  unsigned char* BeginWrite(int n);
  void EndWrite(int n);
  void FreeBuffer();
  void WriteLE(uint32_t value, int bytes);
  uint32_t ReadLE(int bytes);
  // ReadLE of a fixed width, in line for the common case of enough bytes left;
  // a short read goes through ReadLE, which sets the error.
  template <int Bytes>
  uint32_t ReadFixedLE() {
    if (Bytes > m_size - m_position) return ReadLE(Bytes);
    const unsigned char* in = m_pBuffer + m_position;
    m_position += Bytes;
    if constexpr (Bytes == 1) {
      return in[0];
    } else if constexpr (std::endian::native == std::endian::little) {
      std::conditional_t<Bytes == 2, uint16_t, uint32_t> value;
      std::memcpy(&value, in, Bytes);
      return value;
    } else {
      uint32_t value = 0;
      for (int i = 0; i < Bytes; ++i) value |= static_cast<uint32_t>(in[i]) << (8 * i);
      return value;
    }
  }
  // WriteLE of a fixed width, in line for the common case of an owned buffer
  // with room left; anything else goes through WriteLE, which grows the
  // buffer or skips the write.
  template <int Bytes>
  void WriteFixedLE(uint32_t value) {
    if (m_capacity == 0 || Bytes > m_capacity - m_position) {
      WriteLE(value, Bytes);
      return;
    }
    unsigned char* out = m_pBuffer + m_position;
    if constexpr (Bytes == 1) {
      out[0] = static_cast<unsigned char>(value);
    } else if constexpr (std::endian::native == std::endian::little) {
      const auto narrowed = static_cast<std::conditional_t<Bytes == 2, uint16_t, uint32_t>>(value);
      std::memcpy(out, &narrowed, Bytes);
    } else {
      for (int i = 0; i < Bytes; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
    m_position += Bytes;
    if (m_position > m_size) m_size = m_position;
  }
  // The tables changed other than by Add*String: the look-up index is built
  // again from them when a text is next added.
  void ForgetStringIndex();

  unsigned char* m_pBuffer;
  int m_capacity;  // 0: the buffer is not the stream's
  int m_size;
  int m_position;
  std::vector<std::string> m_narrowTable;
  std::vector<std::u16string> m_wideTable;
  // Position of each text in its table (the first, should a table read from
  // a file repeat one), for the entries before the *Indexed count.
  std::unordered_map<std::string, int> m_narrowIndex;
  std::unordered_map<std::u16string, int> m_wideIndex;
  size_t m_narrowIndexed = 0;
  size_t m_wideIndexed = 0;
  bool m_tableMode;
  bool m_wide;
  bool m_error;
};
