// The remote debugger's packet reader and writer.
#include "tbx/debugger/packet.h"

#include <cstring>

#include "tbx/core/assert.h"
#include "tbx/core/bytearray.h"

namespace tbx::debugger {
namespace {

// Writes the value's low `size` bytes, least significant first.
void WriteLe(PacketWriter& writer, uint64_t value, uint32_t size) {
  uint8_t bytes[8];
  // For example, 0x01020304 with size 4 becomes 04 03 02 01. The buffer limits size to 8.
  for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  writer.Write(bytes, size);
}

}  // namespace

uint32_t PacketReader::Read(void* destination, uint32_t size) {
  TBX_ASSERT_MSG(Available() >= size, "Available() >= size");
  // A short read copies nothing and leaves the position where it was.
  if (Available() < size) return 0;
  // An empty reader may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (size) std::memcpy(destination, mData, size);
  mData += size;
  return size;
}

uint8_t PacketReader::ReadUInt8() {
  TBX_ASSERT_MSG(Available() >= 1, "mData + 1 <= mEnd");
  if (Available() < 1) return 0;
  return *mData++;
}

uint32_t PacketReader::ReadUInt32() {
  TBX_ASSERT_MSG(Available() >= 4, "mData + 4 <= mEnd");
  if (Available() < 4) {
    // Skips the leftover bytes, so that later reads fail too instead of starting in the middle of
    // a value.
    mData = mEnd;
    return 0;
  }
  const uint32_t value = LoadLe32(mData);
  mData += 4;
  return value;
}

std::string PacketReader::ReadString() { return TakeNulTerminated(mData, mEnd); }

void PacketWriter::Write(const void* bytes, uint32_t count) {
  if (count == 0) return;
  // The storage may be larger than mUsed, which alone gives the packet's length.
  if (mStorage.size() < static_cast<size_t>(mUsed) + count) mStorage.resize(static_cast<size_t>(mUsed) + count);
  std::memcpy(mStorage.data() + mUsed, bytes, count);
  mUsed += count;
}

uint8_t* PacketWriter::Extend(uint32_t count) {
  if (mStorage.size() < static_cast<size_t>(mUsed) + count) mStorage.resize(static_cast<size_t>(mUsed) + count);
  // The caller fills these bytes in place, and must do so before another write, which can move the
  // storage.
  uint8_t* start = mStorage.data() + mUsed;
  mUsed += count;
  return start;
}

void PacketWriter::WriteUInt16(uint16_t value) { WriteLe(*this, value, 2); }

void PacketWriter::WriteUInt32(uint32_t value) { WriteLe(*this, value, 4); }

void PacketWriter::WriteUInt64(uint64_t value) { WriteLe(*this, value, 8); }

void PacketWriter::WriteFloat(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  WriteLe(*this, bits, 4);
}

void PacketWriter::WriteString(const char* text) {
  if (text == nullptr) text = "";
  // The terminator is sent too, so an empty or null text takes one byte.
  Write(text, static_cast<uint32_t>(std::strlen(text)) + 1);
}

}  // namespace tbx::debugger
