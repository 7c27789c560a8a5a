// The remote debugger's packets: the reader over a received body and the
// writer that builds an outgoing one (little-endian, text NUL-terminated).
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
  // Fewer bytes than asked assert and copy nothing; the answer is then 0.
  uint32_t Read(void* destination, uint32_t size);
  // Past the end: asserts and answers 0, the position stays at the end.
  uint32_t ReadUInt32();
  // Up to a NUL (consumed) or the end.
  std::string ReadString();

 private:
  const uint8_t* mData;
  const uint8_t* mEnd;
};

class PacketWriter {
 public:
  // Keeps the storage's capacity.
  void Reset(int32_t type) {
    mType = type;
    mUsed = 0;
  }
  void Write(const void* bytes, uint32_t count);
  void WriteUInt8(uint8_t value) { Write(&value, 1); }
  void WriteUInt32(uint32_t value);
  void WriteString(const char* text);

  int32_t GetType() const { return mType; }
  uint32_t GetSize() const { return mUsed; }
  const uint8_t* GetData() const { return mStorage.data(); }

 private:
  std::vector<uint8_t> mStorage;
  uint32_t mUsed = 0;
  int32_t mType = 0;
};

}  // namespace tbx::debugger
