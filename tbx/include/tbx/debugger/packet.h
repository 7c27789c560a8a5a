// The remote debugger's packets: the reader over a received body and the
// writer that builds an outgoing one. Integers are little-endian, texts end
// with one zero byte, floats are their IEEE-754 single-precision bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tbx::debugger {

class PacketReader {
 public:
  PacketReader(const void* data, uint32_t size)
      : mData(static_cast<const uint8_t*>(data)), mEnd(mData + size) {}

  uint32_t Available() const { return static_cast<uint32_t>(mEnd - mData); }
  const uint8_t* GetData() const { return mData; }
  // Fewer bytes than asked assert and copy nothing; the answer is then 0.
  uint32_t Read(void* destination, uint32_t size);
  // Past the end: asserts and answers 0, the position stays at the end.
  uint8_t ReadUInt8();
  uint32_t ReadUInt32();
  // Up to a NUL (consumed) or the end.
  std::string ReadString();

 private:
  const uint8_t* mData;
  const uint8_t* mEnd;
};

class PacketWriter {
 public:
  // Starts the next packet; the storage keeps its capacity.
  void Begin(uint32_t type) {
    mType = type;
    mUsed = 0;
  }
  void Write(const void* bytes, uint32_t count);
  void WriteUInt8(uint8_t value) { Write(&value, 1); }
  void WriteBool(bool value) { WriteUInt8(value ? 1 : 0); }
  void WriteUInt16(uint16_t value);
  void WriteUInt32(uint32_t value);
  void WriteUInt64(uint64_t value);
  void WriteFloat(float value);
  // The characters, then one zero byte; null writes an empty text.
  void WriteString(const char* text);
  // Appends `count` bytes for the caller to fill in place (their values
  // are unset) and answers where they start; valid until the next write.
  uint8_t* Extend(uint32_t count);
  // Drops the bytes from `size` on (a larger size changes nothing).
  void Truncate(uint32_t size) {
    if (size < mUsed) mUsed = size;
  }

  uint32_t GetType() const { return mType; }
  uint32_t GetSize() const { return mUsed; }
  size_t GetCapacity() const { return mStorage.size(); }
  const uint8_t* GetData() const { return mStorage.data(); }

 private:
  std::vector<uint8_t> mStorage;
  uint32_t mUsed = 0;
  uint32_t mType = 0;
};

}  // namespace tbx::debugger
