// Byte buffers of the framework's wire data: the growable writer and the
// reader over a borrowed block. Little-endian integers, floats as their
// IEEE-754 single bits, text as its bytes and one NUL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tbx {

class ByteArray {
 public:
  virtual ~ByteArray() = default;
  virtual uint8_t* GetData() = 0;
  virtual const uint8_t* GetData() const = 0;
  virtual uint32_t GetSize() const = 0;
};

class DynamicByteArray : public ByteArray {
 public:
  // Null while nothing was written.
  uint8_t* GetData() override { return mSize ? mStorage.data() : nullptr; }
  const uint8_t* GetData() const override { return mSize ? mStorage.data() : nullptr; }
  // The highest position ever written.
  uint32_t GetSize() const override { return mSize; }

  void Write(const void* bytes, uint32_t count);
  void WriteUInt8(uint8_t value) { Write(&value, 1); }
  void WriteUInt16(uint16_t value);
  void WriteUInt32(uint32_t value);
  void WriteFloat(float value);
  void WriteString(const char* text);
  // Moves the write position inside what was written (or to its end); later
  // writes overwrite from there.
  void SetPos(uint32_t pos);
  uint32_t GetPos() const { return mPos; }

 private:
  std::vector<uint8_t> mStorage;
  uint32_t mPos = 0;
  uint32_t mSize = 0;
};

class ByteArrayReader : public ByteArray {
 public:
  ByteArrayReader(const void* data, uint32_t size)
      : mStart(static_cast<const uint8_t*>(data)), mPos(mStart), mEnd(mStart + size) {}

  // The read position; the block is read-only, the writable form only casts.
  uint8_t* GetData() override { return const_cast<uint8_t*>(mPos); }
  const uint8_t* GetData() const override { return mPos; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(mEnd - mStart); }
  uint32_t Size() const { return GetSize(); }

  // A read past the end asserts, then answers 0 and stays at the end.
  uint8_t ReadUInt8();
  uint16_t ReadUInt16();
  uint32_t ReadUInt32();
  float ReadFloat();
  ByteArrayReader& ReadUInt8(uint8_t& value) { value = ReadUInt8(); return *this; }
  ByteArrayReader& ReadUInt16(uint16_t& value) { value = ReadUInt16(); return *this; }
  ByteArrayReader& ReadUInt32(uint32_t& value) { value = ReadUInt32(); return *this; }
  ByteArrayReader& ReadFloat(float& value) { value = ReadFloat(); return *this; }
  // Copies count bytes; fewer than available asserts and copies nothing.
  uint32_t Read(void* destination, uint32_t size);
  // Up to a NUL (consumed) or the end.
  std::string ReadString();
  ByteArrayReader& ReadString(std::string& text) { text = ReadString(); return *this; }

  uint32_t Available() const { return static_cast<uint32_t>(mEnd - mPos); }
  void SetPos(uint32_t pos);
  uint32_t GetPos() const { return static_cast<uint32_t>(mPos - mStart); }

 private:
  // Whether n more bytes can be read; asserts with the given text when not.
  bool Has(uint32_t n, const char* text);

  const uint8_t* mStart;
  const uint8_t* mPos;
  const uint8_t* mEnd;
};

// Little-endian helpers shared by the byte arrays and the debugger packets.
inline uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Takes text up to a NUL (consumed) or `end`, whichever comes first.
std::string TakeNulTerminated(const uint8_t*& pos, const uint8_t* end);

}  // namespace tbx
